// The navigation tables agree with one another, the rates page's address is only ever a plain
// web address, and texts turn into whole numbers as the settings read them.
#include "dnmc/case/settingsstore.h"
#include "dnmc/case/wholenumber.h"
#include "dnmc/shell/navigation.h"
#include "dnmc/shell/ratespage.h"
#include "settings/testing/settingsroot.h"

#include <gtest/gtest.h>
#include <set>

using namespace dnmc;

namespace {

TEST(NavigationTables, EveryVisibleSheetHasOneItemAndItsTabsLeadBackToIt) {
    std::set<int> sheets;
    for (const nav::SheetItem& item : nav::sheetItems()) {
        SCOPED_TRACE(item.control);
        EXPECT_TRUE(sheets.insert(item.sheet).second) << "sheet twice: " << item.sheet;
        EXPECT_EQ(nav::itemOfSheet(item.sheet), &item);
        switch (item.kind) {
        case nav::ItemKind::Info:
            EXPECT_EQ(item.generalTab, 0);
            break;
        case nav::ItemKind::TrustThree:
            EXPECT_EQ(nav::trustSheet(item.groupTab, item.shownSubTab), item.sheet);
            break;
        case nav::ItemKind::TrustTwo:
            EXPECT_EQ(item.groupTab, 2);
            EXPECT_EQ(nav::trustSheet(2, item.shownSubTab), item.sheet);
            break;
        default:
            EXPECT_EQ(nav::sheetOfGroupTab(nav::groupStripOf(item.generalTab), item.groupTab),
                      item.sheet);
        }
    }
    std::set<int> expected;
    for (int s = 1; s <= 38; ++s) {
        if (s != 3 && s != 4 && s != 28) {
            expected.insert(s);
        }
    }
    EXPECT_EQ(sheets, expected);
    EXPECT_EQ(nav::itemOfSheet(28), nullptr);

    // The general strip has a tab per group and the group strips a tab per sheet.
    EXPECT_EQ(nav::strip(nav::Strip::General).tabs.size(), 7u);
    EXPECT_EQ(nav::strip(nav::Strip::Gst).tabs[3], std::string("GST Calculation"));
    EXPECT_EQ(nav::sheetOfGroupTab(nav::Strip::Gst, 3), 33);
    EXPECT_EQ(nav::sheetOfGroupTab(nav::Strip::Annuity, 1), 32);
    EXPECT_EQ(nav::trustSheet(2, 2), 0); // pooled income funds have no term of years
    EXPECT_THROW(nav::sheetOfGroupTab(nav::Strip::Gift, 2), std::out_of_range);
}

TEST(NavigationTables, PlacedToolsReportTheirNumbersNotTheirPositions) {
    int previous = -1;
    for (const nav::ToolDef& tool : nav::placedTools()) {
        EXPECT_EQ(tool.position, previous + 1);
        previous = tool.position;
        EXPECT_LT(tool.number, nav::kToolDefinitions);
    }
    EXPECT_EQ(nav::placedTools()[4].number, 11);
    EXPECT_EQ(nav::placedTools()[5].number, 19);
}

TEST(RatesPage, OnlyPlainWebAddressesReachTheBrowser) {
    const struct {
        const char* text;
        bool web;
    } cases[] = {
        {kDefaultRatesPage, true},
        {"http://rates.example.com:8080/section7520Rates", true},
        {"https://www.irs.gov", true},
        {"-new-instance", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https://a b.example.com/", false},
        {"https://user@evil.example.com/", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWebAddress(c.text), c.web) << c.text;
    }
    EXPECT_EQ(WebHost(kDefaultRatesPage), "www.irs.gov");

    settings::testing::SettingsRoot root;
    EXPECT_EQ(RatesPageAddress(), kDefaultRatesPage);
    CreateRegKey(settings::HKEY_CURRENT_USER, kWebKey);
    PutRegSetting(settings::HKEY_CURRENT_USER, kWebKey, kRatesPageValue,
                  std::string("https://rates.example.com/7520"), settings::kRegSz);
    EXPECT_EQ(RatesPageAddress(), "https://rates.example.com/7520");
    PutRegSetting(settings::HKEY_CURRENT_USER, kWebKey, kRatesPageValue,
                  std::string("--remote-debugging-port=9222"), settings::kRegSz);
    EXPECT_EQ(RatesPageAddress(), kDefaultRatesPage);
}

TEST(WholeNumber, RoundsHalvesToEvenAndRefusesWhatIsNotANumber) {
    const struct {
        const char* text;
        std::int64_t value;
    } numbers[] = {{"0", 0},      {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {" 533.3333 ", 533},
                   {"1e3", 1000}, {"+7", 7}};
    for (const auto& n : numbers) {
        EXPECT_EQ(ToWholeNumber(n.text, -32768, 32767), n.value) << n.text;
    }
    for (const char* text : {"", "abc", "0x10", "inf", "nan", "1,5", "12abc"}) {
        try {
            ToWholeNumber(text, -32768, 32767);
            ADD_FAILURE() << text;
        } catch (const ProgramError& e) {
            EXPECT_EQ(e.number(), 13) << text;
        }
    }
    try {
        ToWholeNumber("32768", -32768, 32767);
        ADD_FAILURE();
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

} // namespace
