// The facts of the trust sheets: the table the earlier data versions valued a date on, a date
// cell read as a date of the calendar or not at all, and a sheet valued or never valued.
#include "dnmc/case/trustsheets.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(TrustSheets, TheEarlierTableOfADate) {
    const struct {
        double date;
        double choice;
        const char* table;
    } cases[] = {
        {36280, 2, "80CNSMT"}, // 30 April 1999
        {36281, 2, "90CM"},    // May 1999: the list's choice
        {36281, 1, "80CNSMT"}, //
        {36341, 1, "80CNSMT"}, // 30 June 1999
        {36342, 1, "90CM"},    // July 1999
        {45397, 1, "90CM"},    // 2024: 90CM was the last table the earlier version knew
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dnmc::EarlierLifeTable(c.date, c.choice), c.table) << c.date << " " << c.choice;
    }
}

// The list that chooses the table shows on every sheet valued on a mortality table, for a
// transfer in May or June 1999 only.
TEST(TrustSheets, TheLifeTableListAndItsWindow) {
    for (const int sheet : {13, 16, 19, 22, 31}) {
        EXPECT_EQ(dnmc::trustSheet(sheet)->lifeTableList, "") << "sheet " << sheet;
    }
    EXPECT_EQ(dnmc::trustSheet(30)->lifeTableList, "lstRetLifeEstate_LifeTable");
    EXPECT_EQ(std::ranges::count_if(dnmc::trustSheets(),
                                    [](const dnmc::TrustSheet& t) { return t.builder; }),
              15);
    for (const dnmc::TrustSheet& t : dnmc::trustSheets()) {
        EXPECT_EQ(t.lifeTableList.empty(), t.lifeTable.empty()) << "sheet " << t.sheet;
    }
    EXPECT_FALSE(dnmc::isLifeTableChoiceDate(36280));
    EXPECT_TRUE(dnmc::isLifeTableChoiceDate(36281));
    EXPECT_TRUE(dnmc::isLifeTableChoiceDate(36341));
    EXPECT_FALSE(dnmc::isLifeTableChoiceDate(36341.25));
    EXPECT_FALSE(dnmc::isLifeTableChoiceDate(36342));
}

// A workbook with the sheets up to CRA_One, whose valuation date D38 is named.
wb::Workbook craOne() {
    std::vector<std::string> names;
    for (int s = 1; s <= 11; ++s) {
        names.push_back(s == 11 ? "CRA_One" : "S" + std::to_string(s));
    }
    wb::Workbook book(names);
    book.DefinedName("dcCRA_OneTDate", "CRA_One!$D$38");
    book.DefinedName("dCRA_OneSigma", "0");
    return book;
}

TEST(TrustSheets, ADateCellHoldsADateOfTheCalendarOrNone) {
    const struct {
        const char* entry;
        std::optional<double> date;
    } cases[] = {
        {"5/14/1999", 36294},     {"", std::nullopt},         {"soon", std::nullopt},
        {"=NA()", std::nullopt},  {"10000000", std::nullopt}, {"-700000", std::nullopt},
        {"1E+300", std::nullopt}, {"2958465", 2958465}, // 31 December 9999
    };
    for (const auto& c : cases) {
        wb::Workbook book = craOne();
        book.EntrySRC(11, 38, 4, c.entry);
        EXPECT_EQ(dnmc::DateOfCell(book, "dcCRA_OneTDate"), c.date) << c.entry;
    }
    EXPECT_EQ(dnmc::DateOfCell(craOne(), "dcNoSuchDate"), std::nullopt);
}

TEST(TrustSheets, ASheetIsValuedOnceItHoldsASum) {
    wb::Workbook book = craOne();
    EXPECT_FALSE(dnmc::IsTrustSheetValued(book, 11)) << "a new case's zero";
    book.DefinedName("dCRA_OneSigma", "0.4321");
    EXPECT_TRUE(dnmc::IsTrustSheetValued(book, 11));
    EXPECT_FALSE(dnmc::IsTrustSheetValued(book, 13)) << "the term sheet stores no sums";
    EXPECT_FALSE(dnmc::IsTrustSheetValued(book, 2)) << "no trust sheet";
    EXPECT_FALSE(dnmc::isTrustSheet(28));
    EXPECT_TRUE(dnmc::isTrustSheet(32));
}

} // namespace
