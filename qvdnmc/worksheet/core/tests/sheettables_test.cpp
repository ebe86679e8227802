#include "dnmc/worksheet/sheettables.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace dnmc::worksheet;

TEST(SheetTables, EverySheetButThreeFourAndTwentyEightIsConfiguredOnceInItsOrder) {
    const auto order = configureOrder();
    std::set<int> seen(order.begin(), order.end());
    EXPECT_EQ(seen.size(), order.size());
    EXPECT_EQ(order.size(), 36u);
    EXPECT_FALSE(seen.contains(4));
    EXPECT_FALSE(seen.contains(28));
    // 32 before 31, 29 right after 27, and the run ends on 38.
    const auto at = [&](int sheet) { return std::find(order.begin(), order.end(), sheet); };
    EXPECT_LT(at(32), at(31));
    EXPECT_EQ(at(29), at(27) + 1);
    EXPECT_EQ(order.back(), 38);
    for (const int sheet : order) {
        EXPECT_EQ(sheetSettings(sheet) == nullptr, sheet == 3) << "sheet " << sheet;
    }
    EXPECT_EQ(sheetSettings(4), nullptr);
    EXPECT_EQ(sheetSettings(28), nullptr);
}

TEST(SheetTables, HelpContextsByTheSheetOnView) {
    const std::pair<int, int> cases[] = {{1, 1000},   {3, 1220},   {11, 5000},  {13, 5000},
                                         {17, 3000},  {24, 7000},  {28, 7000},  {29, 1260},
                                         {33, 16000}, {34, 17000}, {35, 15000}, {36, 21000},
                                         {37, 19000}, {38, 20000}, {0, 0},      {39, 0}};
    for (const auto& [sheet, context] : cases) {
        EXPECT_EQ(helpContext(sheet), context) << "sheet " << sheet;
    }
}

TEST(SheetTables, ArrowKeysBottomIsOneRowOnShortSheetsAndEveryRowBelowOnTrustSheets) {
    EXPECT_TRUE(arrowKeyRule(2)->atBottom(48));
    EXPECT_FALSE(arrowKeyRule(2)->atBottom(49));
    EXPECT_TRUE(arrowKeyRule(11)->atBottom(100));
    EXPECT_TRUE(arrowKeyRule(11)->atBottom(150));
    EXPECT_FALSE(arrowKeyRule(11)->atBottom(99));
    for (const int sheet : {1, 3, 4, 6, 7, 28, 29, 36}) {
        EXPECT_EQ(arrowKeyRule(sheet), nullptr) << "sheet " << sheet;
    }
}

TEST(SheetTables, OverrideCellsAndWhatReinstatesThem) {
    const auto cells = overrideCells();
    // The 101 cells of the trust, annuity and GST sheets, and the section 303 redemption's 12.
    EXPECT_EQ(cells.size(), 113u);
    std::set<std::string_view> names;
    int donors = 0;
    for (const OverrideCell& cell : cells) {
        EXPECT_TRUE(names.insert(cell.cell).second) << cell.cell;
        if (cell.cell.ends_with("Donor")) {
            ++donors;
            EXPECT_EQ(reinstatedFormula(cell), kClientNameFormula) << cell.cell;
        }
    }
    EXPECT_EQ(donors, 20);
    const auto find = [&](std::string_view name) {
        return *std::find_if(cells.begin(), cells.end(),
                             [&](const OverrideCell& c) { return c.cell == name; });
    };
    EXPECT_EQ(reinstatedFormula(find("dcCRA_OneLn4")), "dc_doCRA_OneLn4");
    EXPECT_EQ(reinstatedFormula(find("dcRetLifeEstate_Age1")), "dc_doRetLifeEstateAge1");
    EXPECT_EQ(reinstatedFormula(find("dcRetLifeEstate_Ln2")), "dc_doRetLifeEstate_Ln2");
    EXPECT_EQ(reinstatedFormula(find("dcTGSTrate")), "dcTGSTrate_O");
    EXPECT_EQ(find("dcCRA_TwoAge2").message, OverrideMessage::None);
    EXPECT_EQ(find("dcAnnuPybl_OneAge1").message, OverrideMessage::FactorWarning);
    EXPECT_EQ(find("dcTGSTrate").message, OverrideMessage::OverrideWarning);
    EXPECT_EQ(reinstatedFormula(find("dcSec303GrossEst_W")), "dc_doSec303GrossEst_W");
    EXPECT_EQ(find("dcSec303FunAdm_H").message, OverrideMessage::OverrideWarning);
}

TEST(SheetTables, WarningTextsKeepTheirExactWording) {
    EXPECT_TRUE(factorWarningText().find("\"Donor\"and \"Age (nearest birthday)\", every") !=
                std::string_view::npos);
    EXPECT_TRUE(factorWarningText().ends_with("\"Reinstate formula\" toolbar button."));
    EXPECT_TRUE(overrideWarningText().starts_with(
        "You have chosen to override an automatic calculation.  This means"));
    EXPECT_TRUE(overrideWarningText().ends_with("pressing the F7 function key."));
    EXPECT_EQ(overrideWarningText().find("toolbar"), std::string_view::npos);
}

TEST(SheetTables, OnlySheetsWithATrustBuilderShowTheRecalcButton) {
    for (int sheet = 1; sheet <= kSheetCount; ++sheet) {
        const bool builder = (sheet >= 11 && sheet <= 27 && sheet != 13 && sheet != 16 &&
                              sheet != 19 && sheet != 22) ||
                             sheet == 30 || sheet == 32;
        const ValueChangeRule* rule = valueChangeRule(sheet);
        EXPECT_EQ(rule != nullptr && rule->showRecalcButton, builder) << "sheet " << sheet;
        EXPECT_EQ(rule != nullptr && rule->note, builder) << "sheet " << sheet;
    }
    EXPECT_EQ(valueChangeRule(17)->commutation, dnmc::CommutationSheet::CLA_One);
    EXPECT_FALSE(valueChangeRule(14)->commutation.has_value());
    EXPECT_TRUE(valueChangeRule(25)->shadeGratSchedule);
}

} // namespace
