// The refresh of a case saved before the trust sheets knew 2000CM and 2010CM, on the built
// template made into such a case.
#include "dnmc/case/casecontext.h"
#include "dnmc/trusts/trustrefresh.h"
#include "trusttesting.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using trusttesting::TemplateBook;

constexpr const char* kNote = "Recalculation Needed!!";

struct OlderCase : TemplateBook {
    OlderCase() { trusttesting::asSavedByAnEarlierBuild(book); }
    std::string text(const std::string& name) const {
        const Cell c = cell(name);
        return book.TextSRC(c.sheet, c.row, c.col);
    }
    std::string note(int sheet) const { return book.TextSRC(sheet, 35, 3); }
};

TEST(TrustRefresh, OnlyACurrentCaseWithoutTheLaterTablesNeedsIt) {
    TemplateBook current;
    EXPECT_FALSE(dnmc::needsTrustRefresh(current.book));
    OlderCase older;
    EXPECT_TRUE(dnmc::needsTrustRefresh(older.book));
    // A case of an earlier data version is converted into the template instead.
    older.setNumber("dvDataVerMajor", 2004);
    EXPECT_FALSE(dnmc::needsTrustRefresh(older.book));
    // A version cell named without "$" is no cell of a case of ours, and no reason to throw.
    older.book.DefinedName("dvDataVerMajor", "Info!C5");
    EXPECT_FALSE(dnmc::needsTrustRefresh(older.book));
}

// A case with a cell far out on a trust sheet is refreshed in what the sheets hold, not in the
// rectangle up to that cell: its label, which the template has not, goes; its number stays.
TEST(TrustRefresh, AFarCellCostsNoMoreThanItself) {
    OlderCase c;
    c.book.TextSRC(11, 1048576, 702, "stray");
    c.book.NumberSRC(12, 1048576, 702, 5);
    dnmc::RefreshTrustSheets(c.book, TemplateBook().book);
    EXPECT_EQ(c.book.TextSRC(11, 1048576, 702), "");
    EXPECT_EQ(c.book.NumberSRC(12, 1048576, 702), 5);
}

// What the preparer and the program put into the case stays; the sheets take the template's
// formulas; a sheet whose stored sums were made on another table, or with another month
// count, is marked.
TEST(TrustRefresh, AnOlderCaseTakesTheTablesOfItsDatesAndKeepsWhatWasPutIntoIt) {
    OlderCase c;
    // Sheet 11 valued in 2015: 90CM then, 2000CM now. Its age and line 6 typed over, paid
    // quarterly, its sum stored.
    c.setEntry("dcCRA_OneTDate", "6/15/2015");
    ASSERT_EQ(c.text("dcCRA_OneLifeTable"), "90CM");
    ASSERT_NE(c.book.DefinedName("dc_doCRA_OneLn7b").find("dtTbl80CNSMT"), std::string::npos);
    c.setNumber("dcCRA_OneAge1", 70);
    c.setNumber("dcCRA_OneRate", 2.2);
    c.setNumber("dcCRA_OneLn1", 1000000);
    c.setNumber("dcCRA_OneLn6", 0.012345);
    const TemplateBook::Cell ln6 = c.cell("dcCRA_OneLn6");
    wb::Font italic = c.book.cellFormat(11, ln6.row, ln6.col).font();
    italic.italic = true;
    c.book.cellFormat(11, ln6.row, ln6.col,
                      c.book.cellFormat(11, ln6.row, ln6.col).withFont(italic));
    c.book.NumberSRC(11, 10, 4, 3); // quarterly, from the list
    c.book.DefinedName("dCRA_OneSigma", "0.4321");
    // Sheet 12 marked before it was saved, on a table that stays.
    c.book.TextSRC(12, 35, 3, kNote);
    // Sheet 14 valued on 90CM either way, its first payment at the end of the third month,
    // counted 2 then.
    c.setEntry("dcCRU_OneTDate", "1/1/2005");
    c.setEntry("dcCRU_One1stPay", "3/31/2005");
    c.book.DefinedName("dCRU_OneMonths", "2");
    // Sheet 16 the same: no sums, so no note.
    c.setEntry("dcCRU_TrmTDate", "1/1/2009");
    c.setEntry("dcCRU_Trm1stPay", "3/31/2009");
    c.book.DefinedName("dCRU_TrmMonths", "2");
    // Sheet 17 valued in 1995: 80CNSMT either way. Sheet 27 in 2015: no stored sums.
    c.setEntry("dcCLA_OneTDate", "1/1/1995");
    c.setEntry("dcPRT_TDate", "1/1/2015");
    // Sheet 25's schedule shaded by its check box.
    wb::Pattern shade{1, 0xC0C0C0, 0xFFFFFF};
    c.book.cellFormat(25, 55, 3, c.book.cellFormat(25, 55, 3).withPattern(shade));

    TemplateBook templ;
    EXPECT_EQ(dnmc::RefreshTrustSheets(c.book, templ.book), (std::vector<int>{11, 14}));

    EXPECT_FALSE(dnmc::needsTrustRefresh(c.book));
    EXPECT_EQ(c.text("dcCRA_OneLifeTable"), "2000CM");
    EXPECT_EQ(c.text("dcCLA_OneLifeTable"), "80CNSMT");
    EXPECT_EQ(c.text("dcPRT_LifeTable"), "2000CM");
    for (const auto& [sheet, note] : std::vector<std::pair<int, std::string>>{
             {11, kNote}, {12, kNote}, {14, kNote}, {16, ""}, {17, ""}, {27, ""}}) {
        EXPECT_EQ(c.note(sheet), note) << sheet;
    }
    EXPECT_EQ(c.book.DefinedName("dCRA_OneSigma"), "0.4321");
    EXPECT_EQ(c.book.DefinedName("dCRU_OneMonths"), "3");
    EXPECT_EQ(c.book.DefinedName("dCRU_TrmMonths"), "3");
    EXPECT_EQ(c.formula("dcCRA_OneAge1"), "");
    EXPECT_EQ(c.book.NumberSRC(11, c.cell("dcCRA_OneAge1").row, 4), 70);
    EXPECT_EQ(c.book.NumberSRC(11, ln6.row, ln6.col), 0.012345);
    EXPECT_TRUE(c.book.cellFormat(11, ln6.row, ln6.col).font().italic);
    EXPECT_EQ(c.book.NumberSRC(11, 10, 4), 3);
    EXPECT_EQ(c.book.cellFormat(25, 55, 3).pattern(), shade);
    // The box the case lacked is added, with the template's choice in its cell.
    const wb::ObjectId box = c.book.objects(25).objectId("chkGRA_TrmToEstate");
    ASSERT_NE(box, 0);
    int s = 0, r = 0, col = 0;
    ASSERT_TRUE(c.book.linkedCell(box, s, r, col));
    EXPECT_EQ(c.book.NumberSRC(s, r, col), 1);

    // Everything else of the trust sheets is the template's: the formulas (the default formulas
    // of yellow cells through their names), the labels and the formats; sheet 28 whole but for
    // the scratch area.
    for (int sheet :
         {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32}) {
        for (int r = 1; r <= templ.book.LastRow(sheet); ++r) {
            for (int col = 1; col <= templ.book.LastCol(sheet); ++col) {
                if ((sheet == 28 && r >= 8 && col >= 3 && col <= 9) ||
                    (sheet == 11 && (r == ln6.row || r == 42))) {
                    continue;
                }
                EXPECT_EQ(c.book.FormulaSRC(sheet, r, col), templ.book.FormulaSRC(sheet, r, col))
                    << sheet << " " << r << " " << col;
            }
        }
    }
    for (const std::string& name : templ.book.definedNames()) {
        if (name.starts_with("dc_do") || name.starts_with("dt")) {
            EXPECT_EQ(c.book.DefinedName(name), templ.book.DefinedName(name)) << name;
        }
    }

    // Done once: a second refresh finds nothing to mark.
    EXPECT_TRUE(dnmc::RefreshTrustSheets(c.book, templ.book).empty());
}

} // namespace
