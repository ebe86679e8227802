// What the trust sheets of a case from before rest on once its sheets are the template's: the
// table it was valued on against the table of its date, the months counted again, the marks.
#include "dnmc/trusts/trustbasis.h"
#include "trusttesting.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using trusttesting::TemplateBook;

constexpr const char* kNote = "Recalculation Needed!!";

TEST(TrustBasis, TheEarlierTableOfADate) {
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

// A case from before as the refresh leaves it: the template's formulas, the case's dates,
// stored sums and month counts.
struct RefreshedCase : TemplateBook {
    RefreshedCase() {
        // 11: valued in 2015 on 90CM; 2000CM now.
        setEntry("dcCRA_OneTDate", "6/15/2015");
        book.DefinedName("dCRA_OneSigma", "0.4321");
        // 12: dated 2015 but never valued (a new case's zeros): no news.
        setEntry("dcCRA_TwoTDate", "6/15/2015");
        // 14: first payment at a month's end, counted 2 then; 90CM either way.
        setEntry("dcCRU_OneTDate", "1/1/2005");
        setEntry("dcCRU_One1stPay", "3/31/2005");
        book.DefinedName("dCRU_OneMonths", "2");
        book.DefinedName("dCRU_OneSigma1", "0.5");
        // 16: the same, with no sums to mark.
        setEntry("dcCRU_TrmTDate", "1/1/2005");
        setEntry("dcCRU_Trm1stPay", "3/31/2005");
        book.DefinedName("dCRU_TrmMonths", "2");
        // 17: valued in 1995 on 80CNSMT, as now.
        setEntry("dcCLA_OneTDate", "1/1/1995");
        book.DefinedName("dCLA_OneSigma", "0.25");
        // 23: May 1999, 80CNSMT chosen in the list, as now.
        setEntry("dcPIF_OneTDate", "5/15/1999");
        book.NumberSRC(23, 14, 4, 1);
        book.DefinedName("dPIF_OneSigma1", "0.3");
        // 27: a residence trust of 2024 (90CM then, 2010CM now): its figures follow at once.
        setEntry("dcPRT_TDate", "4/10/2024");
        book.NumberSRC(27, 46, 4, 1500000);
    }
    std::string note(int sheet) const { return book.TextSRC(sheet, 35, 3); }
};

TEST(TrustBasis, AnOlderCaseIsMarkedWhereItsStoredSumsNoLongerHold) {
    RefreshedCase c;
    const std::vector<dnmc::TrustSheetChange> expected = {
        {.sheet = 11,
         .tableBefore = "90CM",
         .tableAfter = "2000CM",
         .monthsBefore = 0,
         .monthsAfter = 0,
         .marked = true},
        {.sheet = 14,
         .tableBefore = "90CM",
         .tableAfter = "90CM",
         .monthsBefore = 2,
         .monthsAfter = 3,
         .marked = true},
        {.sheet = 16,
         .tableBefore = "",
         .tableAfter = "",
         .monthsBefore = 2,
         .monthsAfter = 3,
         .marked = false},
        {.sheet = 27,
         .tableBefore = "90CM",
         .tableAfter = "2010CM",
         .monthsBefore = 0,
         .monthsAfter = 0,
         .marked = false},
    };
    EXPECT_EQ(dnmc::UpdateTrustBasis(c.book, dnmc::TrustBasis::EarlierTables), expected);
    for (int sheet = 11; sheet <= 32; ++sheet) {
        if (sheet != 28 && sheet != 29) {
            EXPECT_EQ(c.note(sheet), sheet == 11 || sheet == 14 ? kNote : "") << sheet;
        }
    }
    EXPECT_EQ(c.book.DefinedName("dCRU_OneMonths"), "3");
    EXPECT_EQ(c.book.DefinedName("dCRU_TrmMonths"), "3");
    EXPECT_TRUE(dnmc::AnyTrustSheetMarked(c.book));

    // Done once: the months now stand, the tables are those of the case's dates.
    EXPECT_TRUE(dnmc::UpdateTrustBasis(c.book, dnmc::TrustBasis::LaterTables).empty());
}

TEST(TrustBasis, ACaseThatKnewTheLaterTablesOnlyCountsItsMonthsAgain) {
    RefreshedCase c;
    const std::vector<dnmc::TrustSheetChange> expected = {
        {.sheet = 14,
         .tableBefore = "90CM",
         .tableAfter = "90CM",
         .monthsBefore = 2,
         .monthsAfter = 3,
         .marked = true},
        {.sheet = 16,
         .tableBefore = "",
         .tableAfter = "",
         .monthsBefore = 2,
         .monthsAfter = 3,
         .marked = false},
    };
    EXPECT_EQ(dnmc::UpdateTrustBasis(c.book, dnmc::TrustBasis::LaterTables), expected);
}

TEST(TrustBasis, ACurrentCaseIsLeftAsItIs) {
    RefreshedCase c;
    EXPECT_TRUE(dnmc::UpdateTrustBasis(c.book, dnmc::TrustBasis::Current).empty());
    EXPECT_EQ(c.book.DefinedName("dCRU_OneMonths"), "2");
    EXPECT_FALSE(dnmc::AnyTrustSheetMarked(c.book));
}

} // namespace
