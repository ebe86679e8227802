// What the trust sheets of a case from before rest on once its sheets are the template's: the
// table it was valued on against the table of its date, the months counted again, the marks.
#include "dnmc/case/trustsheets.h"
#include "dnmc/trusts/trustbasis.h"
#include "trusttesting.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using trusttesting::TemplateBook;

constexpr const char* kNote = "Recalculation Needed!!";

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

// The tables the case's sheets were valued on, as the earlier versions chose them.
dnmc::TrustBasis earlierBasis(const wb::Workbook& book) {
    return {dnmc::TablesValuedOn(book, false)};
}

TEST(TrustBasis, AnOlderCaseIsMarkedWhereItsStoredSumsNoLongerHold) {
    RefreshedCase c;
    const std::vector<dnmc::TrustSheetChange> expected = {
        {.sheet = 11,
         .tableBefore = "90CM",
         .tableAfter = "2000CM",
         .monthsBefore = 0,
         .monthsAfter = 0,
         .noDate = "",
         .marked = true},
        {.sheet = 14,
         .tableBefore = "90CM",
         .tableAfter = "90CM",
         .monthsBefore = 2,
         .monthsAfter = 3,
         .noDate = "",
         .marked = true},
        {.sheet = 16,
         .tableBefore = "",
         .tableAfter = "",
         .monthsBefore = 2,
         .monthsAfter = 3,
         .noDate = "",
         .marked = false},
        {.sheet = 27,
         .tableBefore = "90CM",
         .tableAfter = "2010CM",
         .monthsBefore = 0,
         .monthsAfter = 0,
         .noDate = "",
         .marked = false},
    };
    EXPECT_EQ(dnmc::UpdateTrustBasis(c.book, earlierBasis(c.book)), expected);
    for (int sheet = 11; sheet <= 32; ++sheet) {
        if (sheet != 28 && sheet != 29) {
            EXPECT_EQ(c.note(sheet), sheet == 11 || sheet == 14 ? kNote : "") << sheet;
        }
    }
    EXPECT_EQ(c.book.DefinedName("dCRU_OneMonths"), "3");
    EXPECT_EQ(c.book.DefinedName("dCRU_TrmMonths"), "3");
    EXPECT_TRUE(dnmc::AnyTrustSheetMarked(c.book));

    // Done once: the months now stand, the tables are those the sheets name.
    EXPECT_TRUE(dnmc::UpdateTrustBasis(c.book, {dnmc::TablesValuedOn(c.book, true)}).empty());
}

TEST(TrustBasis, ACaseThatKnewTheLaterTablesOnlyCountsItsMonthsAgain) {
    RefreshedCase c;
    const std::vector<dnmc::TrustSheetChange> expected = {
        {.sheet = 14,
         .tableBefore = "90CM",
         .tableAfter = "90CM",
         .monthsBefore = 2,
         .monthsAfter = 3,
         .noDate = "",
         .marked = true},
        {.sheet = 16,
         .tableBefore = "",
         .tableAfter = "",
         .monthsBefore = 2,
         .monthsAfter = 3,
         .noDate = "",
         .marked = false},
    };
    EXPECT_EQ(dnmc::UpdateTrustBasis(c.book, {dnmc::TablesValuedOn(c.book, true)}), expected);
}

// A sheet whose valuation date or first payment is no date of the calendar is neither counted
// nor compared, but its stored figures stand for no valuation: a sheet with a builder is
// marked, valued or not, and says which date it is and what it holds; a term sheet, which
// cannot be marked, is told with the months its factor keeps, or with none where its figures
// rest on no date. The case opens, and Recalc Trust names the date when asked to value it.
TEST(TrustBasis, ASheetWhoseDateIsNoDateIsMarkedOrTold) {
    const struct {
        const char* what;
        const char* entry; // as the cell holds it
        std::function<void(wb::Workbook&, int sheet, int row, int col)> write;
    } odd[] = {
        {"text", "soon", [](wb::Workbook& b, int s, int r, int c) { b.TextSRC(s, r, c, "soon"); }},
        {"an error", "=NA()",
         [](wb::Workbook& b, int s, int r, int c) { b.FormulaSRC(s, r, c, "NA()"); }},
        {"a serial past 9999", "10000000",
         [](wb::Workbook& b, int s, int r, int c) { b.NumberSRC(s, r, c, 1e7); }},
        {"a serial before the year 1", "-700000",
         [](wb::Workbook& b, int s, int r, int c) { b.NumberSRC(s, r, c, -700000); }},
        {"1e300", "1E+300",
         [](wb::Workbook& b, int s, int r, int c) { b.NumberSRC(s, r, c, 1e300); }},
        {"nothing", "", [](wb::Workbook& b, int s, int r, int c) { b.EntrySRC(s, r, c, ""); }},
    };
    const struct {
        int sheet;
        const char* name;
        const char* noDate;
        const char* months; // the months name, which keeps what the case held
        bool marked;        // a builder's sheet; else told with the months its factor keeps
    } dates[] = {
        {14, "dcCRU_OneTDate", "valuation date", "dCRU_OneMonths", true},
        {14, "dcCRU_One1stPay", "date of the first payment", "dCRU_OneMonths", true},
        {12, "dcCRA_TwoTDate", "valuation date", nullptr, true}, // never valued
        {16, "dcCRU_Trm1stPay", "date of the first payment", "dCRU_TrmMonths", false},
        {16, "dcCRU_TrmTDate", "valuation date", "dCRU_TrmMonths", false},
        {13, "dcCRA_TrmTDate", "valuation date", nullptr, false},
    };
    for (const auto& o : odd) {
        for (const auto& d : dates) {
            SCOPED_TRACE(std::string(o.what) + " in " + d.name);
            RefreshedCase c;
            const dnmc::TrustBasis before = earlierBasis(c.book);
            const auto [row, col] = dnmc::NamedCell(c.book, d.name);
            o.write(c.book, d.sheet, row, col);
            std::vector<dnmc::TrustSheetChange> changes;
            ASSERT_NO_THROW(changes = dnmc::UpdateTrustBasis(c.book, before));
            const auto it =
                std::find_if(changes.begin(), changes.end(),
                             [&](const dnmc::TrustSheetChange& t) { return t.sheet == d.sheet; });
            ASSERT_NE(it, changes.end());
            dnmc::TrustSheetChange expected{
                .sheet = d.sheet, .noDate = d.noDate, .marked = d.marked, .held = o.entry};
            if (d.sheet == 16) {
                expected.monthsKept = "2";
                expected.leftOut = true;
            }
            EXPECT_EQ(*it, expected);
            EXPECT_EQ(c.note(d.sheet), d.marked ? kNote : "");
            if (d.months != nullptr) {
                EXPECT_EQ(c.book.DefinedName(d.months), "2");
            }
        }
    }
}

// What the case held that the sheet no longer shows, or the months cannot count: a date a
// converted case held as no date (its copy reads 12/30/1899 now), a first payment thousands of
// years ahead, a sheet the case was saved with marked. Each sheet is returned once, with all it
// has to tell, and marked where it has a builder; a term sheet, which cannot be marked, keeps
// its figures, and a term unitrust the months its factor reads, which a printout leaves out
// where its dates give others.
TEST(TrustBasis, WhatTheCaseHeldIsToldWithItsSheet) {
    using dnmc::TrustSheetChange;
    const struct {
        const char* what;
        std::function<void(RefreshedCase&, dnmc::TrustBasis&)> setUp;
        std::vector<TrustSheetChange> expected; // the changes of the sheets of `notes`
        std::vector<int> notes;                 // the sheets whose note is checked
    } cases[] = {
        {"a converted valuation date that was text",
         [](RefreshedCase& c, dnmc::TrustBasis& b) {
             c.setNumber("dcCRA_TwoTDate", 0);
             b.notDates[12] = {"valuation date", "soon"};
         },
         {{.sheet = 12,
           .noDate = "valuation date",
           .marked = true,
           .held = "soon",
           .shown = "12/30/1899"}},
         {12}},
        {"a converted first payment that was empty",
         [](RefreshedCase& c, dnmc::TrustBasis& b) {
             c.setNumber("dcCRU_One1stPay", 0);
             b.notDates[14] = {"date of the first payment", ""};
         },
         {{.sheet = 14,
           .noDate = "date of the first payment",
           .marked = true,
           .held = "",
           .shown = "12/30/1899"}},
         {14}},
        {"a first payment no month count reaches",
         [](RefreshedCase& c, dnmc::TrustBasis&) { c.setEntry("dcCRU_One1stPay", "12/31/9999"); },
         {{.sheet = 14, .marked = true, .tooFar = "12/31/9999"}},
         {14}},
        {"the same on a term unitrust",
         [](RefreshedCase& c, dnmc::TrustBasis&) { c.setEntry("dcCRU_Trm1stPay", "12/31/9999"); },
         {{.sheet = 16, .tooFar = "12/31/9999", .monthsKept = "2", .leftOut = true}},
         {16}},
        {"a term unitrust's converted first payment that was text",
         [](RefreshedCase& c, dnmc::TrustBasis& b) {
             c.setNumber("dcCRU_Trm1stPay", 0);
             b.notDates[16] = {"date of the first payment", "soon"};
         },
         {{.sheet = 16,
           .noDate = "date of the first payment",
           .held = "soon",
           .shown = "12/30/1899",
           .monthsKept = "2",
           .leftOut = true}},
         {16}},
        {"the same where the case counted the months 12/30/1899 gives",
         [](RefreshedCase& c, dnmc::TrustBasis& b) {
             c.setNumber("dcCLU_Trm1stPay", 0);
             b.notDates[22] = {"date of the first payment", "soon"};
         },
         {{.sheet = 22,
           .noDate = "date of the first payment",
           .held = "soon",
           .shown = "12/30/1899",
           .monthsKept = "0",
           .leftOut = false}},
         {22}},
        {"a term unitrust whose Table F factor is typed over",
         [](RefreshedCase& c, dnmc::TrustBasis&) {
             c.setEntry("dcCLU_Trm1stPay", "");
             c.setNumber("dcCLU_TrmLn3", 0.95);
         },
         {{.sheet = 22, .noDate = "date of the first payment", .held = ""}},
         {22}},
        {"a term annuity's converted valuation date that was empty",
         [](RefreshedCase& c, dnmc::TrustBasis& b) {
             c.setNumber("dcCLA_TrmTDate", 0);
             b.notDates[19] = {"valuation date", ""};
         },
         {{.sheet = 19, .noDate = "valuation date", .held = "", .shown = "12/30/1899"}},
         {19}},
        {"a sheet marked when saved, never valued",
         [](RefreshedCase& c, dnmc::TrustBasis& b) {
             c.book.TextSRC(21, 35, 3, kNote);
             b.marked = {21};
         },
         {{.sheet = 21,
           .tableBefore = "90CM",
           .tableAfter = "90CM",
           .marked = true,
           .markedWhenSaved = true}},
         {21}},
        {"a sheet marked when saved whose table changed too",
         [](RefreshedCase& c, dnmc::TrustBasis& b) {
             c.book.TextSRC(11, 35, 3, kNote);
             b.marked = {11};
         },
         {{.sheet = 11,
           .tableBefore = "90CM",
           .tableAfter = "2000CM",
           .marked = true,
           .markedWhenSaved = true}},
         {11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefreshedCase book;
        dnmc::TrustBasis before = earlierBasis(book.book);
        c.setUp(book, before);
        std::vector<TrustSheetChange> changes;
        ASSERT_NO_THROW(changes = dnmc::UpdateTrustBasis(book.book, before));
        std::erase_if(changes, [&](const TrustSheetChange& t) {
            return std::ranges::find(c.notes, t.sheet) == c.notes.end();
        });
        EXPECT_EQ(changes, c.expected);
        for (const TrustSheetChange& change : c.expected) {
            EXPECT_EQ(book.note(change.sheet), change.marked ? kNote : "") << change.sheet;
        }
        // Months are counted on the other sheets only.
        const auto months = [&](int sheet) { return c.notes == std::vector{sheet} ? "2" : "3"; };
        EXPECT_EQ(book.book.DefinedName("dCRU_OneMonths"), months(14));
        EXPECT_EQ(book.book.DefinedName("dCRU_TrmMonths"), months(16));
    }
}

TEST(TrustBasis, TheTableTheCaseWasReadWithCounts) {
    RefreshedCase c;
    // 17 valued on 80CNSMT in May 1999 by the sheet's own choice; the list then lost it.
    c.setEntry("dcCLA_OneTDate", "5/14/1999");
    c.book.NumberSRC(17, 14, 4, 1);
    const dnmc::TrustBasis before = earlierBasis(c.book);
    ASSERT_EQ(before.tables.at(17), "80CNSMT");
    c.book.NumberSRC(17, 14, 4, 2);
    const auto changes = dnmc::UpdateTrustBasis(c.book, before);
    const auto it = std::find_if(changes.begin(), changes.end(),
                                 [](const dnmc::TrustSheetChange& t) { return t.sheet == 17; });
    ASSERT_NE(it, changes.end());
    EXPECT_EQ(it->tableBefore, "80CNSMT");
    EXPECT_EQ(it->tableAfter, "90CM");
    EXPECT_TRUE(it->marked);
    EXPECT_EQ(c.note(17), kNote);
}

} // namespace
