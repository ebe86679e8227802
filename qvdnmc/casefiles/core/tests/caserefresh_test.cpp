// The refresh of a case of the earlier data version, on the built template made into such a
// case: what the case keeps and what it takes from the template.
#include "dnmc/case/cellmarks.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/casefiles/caserefresh.h"
#include "dnmc/casefiles/copypasses.h"
#include "dnmc/casefiles/testing/oldcase.h"
#include "wbcore/workbook.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr const char* kNote = "Recalculation Needed!!";

const wb::Workbook& templ() {
    static const wb::Workbook book = dnmc::testing::readTemplate();
    return book;
}

struct Cell {
    int sheet, row, col;
};

struct OlderCase {
    wb::Workbook book = dnmc::testing::readTemplate();
    OlderCase() { dnmc::testing::asSavedByAnEarlierBuild(book); }

    Cell cell(const std::string& name) const {
        const std::string ref = book.DefinedName(name);
        return {dnmc::SheetOfReference(book, ref), dnmc::GetRow(ref), dnmc::GetCol(ref)};
    }
    void setNumber(const std::string& name, double value) {
        const Cell c = cell(name);
        book.NumberSRC(c.sheet, c.row, c.col, value);
    }
    void setEntry(const std::string& name, const std::string& entry) {
        const Cell c = cell(name);
        book.EntrySRC(c.sheet, c.row, c.col, entry);
    }
    std::string text(const std::string& name) const {
        const Cell c = cell(name);
        return book.TextSRC(c.sheet, c.row, c.col);
    }
    std::string formula(const std::string& name) const {
        const Cell c = cell(name);
        return book.FormulaSRC(c.sheet, c.row, c.col);
    }
};

// A case with a cell far out on a trust sheet is refreshed in what the sheets hold, not in the
// rectangle up to that cell: its label, which the template has not, goes; its number stays.
TEST(CaseRefresh, AFarCellCostsNoMoreThanItself) {
    OlderCase c;
    c.book.TextSRC(11, 1048576, 702, "stray");
    c.book.NumberSRC(12, 1048576, 702, 5);
    dnmc::RefreshFromTemplate(c.book, templ());
    EXPECT_EQ(c.book.TextSRC(11, 1048576, 702), "");
    EXPECT_EQ(c.book.NumberSRC(12, 1048576, 702), 5);
}

// What the preparer and the program put into the case stays; the sheets take the template's
// formulas, labels and formats.
TEST(CaseRefresh, AnOlderCaseTakesTheTemplateAndKeepsWhatWasPutIntoIt) {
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
    const Cell ln6 = c.cell("dcCRA_OneLn6");
    wb::Font italic = c.book.cellFormat(11, ln6.row, ln6.col).font();
    italic.italic = true;
    c.book.cellFormat(11, ln6.row, ln6.col,
                      c.book.cellFormat(11, ln6.row, ln6.col).withFont(italic));
    c.book.NumberSRC(11, 10, 4, 3); // quarterly, from the list
    c.book.DefinedName("dCRA_OneSigma", "0.4321");
    c.book.DefinedName("dCRU_OneMonths", "2");
    // The grantor annuity trust valued, the grantor unitrust never.
    c.book.DefinedName("dGRA_TrmInitAge_Sigma1", "12.5");
    // Sheet 12 marked before it was saved.
    c.book.TextSRC(12, 35, 3, kNote);
    // Sheet 25's schedule shaded by its check box.
    wb::Pattern shade{1, 0xC0C0C0, 0xFFFFFF};
    c.book.cellFormat(25, 55, 3, c.book.cellFormat(25, 55, 3).withPattern(shade));

    dnmc::RefreshFromTemplate(c.book, templ());

    EXPECT_EQ(c.text("dcCRA_OneLifeTable"), "2000CM");
    EXPECT_EQ(c.book.TextSRC(12, 35, 3), kNote);
    EXPECT_EQ(c.book.DefinedName("dCRA_OneSigma"), "0.4321");
    EXPECT_EQ(c.book.DefinedName("dCRU_OneMonths"), "2"); // counted again by the trust sheets
    EXPECT_EQ(c.formula("dcCRA_OneAge1"), "");
    EXPECT_EQ(c.book.NumberSRC(11, c.cell("dcCRA_OneAge1").row, 4), 70);
    EXPECT_EQ(c.book.NumberSRC(11, ln6.row, ln6.col), 0.012345);
    EXPECT_TRUE(c.book.cellFormat(11, ln6.row, ln6.col).font().italic);
    EXPECT_EQ(c.book.NumberSRC(11, 10, 4), 3);
    EXPECT_EQ(c.book.cellFormat(25, 55, 3).pattern(), shade);
    // The boxes the case lacked are added: unticked where the sheet was valued, for the term or
    // the grantor's earlier death, as every grantor trust then was; as in a new case where it
    // never was.
    for (const auto& [sheet, name, value] :
         {std::tuple{25, "chkGRA_TrmToEstate", 0}, std::tuple{26, "chkGRU_TrmToEstate", 1}}) {
        const wb::ObjectId box = c.book.objects(sheet).objectId(name);
        ASSERT_NE(box, 0) << name;
        EXPECT_EQ(c.book.objects(sheet).object(box).value, value) << name;
        int s = 0, r = 0, col = 0;
        ASSERT_TRUE(c.book.linkedCell(box, s, r, col));
        EXPECT_EQ(c.book.NumberSRC(s, r, col), value) << name;
    }

    // Everything else is the template's: the formulas (the default formulas of yellow cells
    // through their names), the labels and the formats.
    for (int sheet = 1; sheet <= templ().SheetCount(); ++sheet) {
        for (int r = 1; r <= templ().LastRow(sheet); ++r) {
            for (int col = 1; col <= templ().LastCol(sheet); ++col) {
                if (sheet == 11 && (r == ln6.row || r == 42)) {
                    continue;
                }
                EXPECT_EQ(c.book.FormulaSRC(sheet, r, col), templ().FormulaSRC(sheet, r, col))
                    << sheet << " " << r << " " << col;
            }
        }
    }
    for (const std::string& name : templ().definedNames()) {
        if (name.starts_with("dc_do") || name.starts_with("dt")) {
            EXPECT_EQ(c.book.DefinedName(name), templ().DefinedName(name)) << name;
        }
    }
}

// Beyond the trust sheets: a number typed into an input that is now a default stays and shows
// as typed over; an empty one takes the default; the program's own cells and the state death
// tax table stay the case's; a law table takes the template's figures.
TEST(CaseRefresh, EveryOtherSheetTakesTheTemplateAndKeepsTheCasesEntries) {
    wb::Workbook book = dnmc::testing::readTemplate();
    const auto cellOf = [&book](const char* name) {
        const std::string ref = book.DefinedName(name);
        return Cell{dnmc::SheetOfReference(book, ref), dnmc::GetRow(ref), dnmc::GetCol(ref)};
    };
    // Section 303 as the one-column sheet had it: typed amounts, the survivor's column empty
    // and locked.
    const Cell gross = cellOf("dcSec303GrossEst_H");
    const Cell deduct = cellOf("dcSec303Deduct_H");
    const Cell grossW = cellOf("dcSec303GrossEst_W");
    for (const Cell& at : {gross, deduct}) {
        book.NumberSRC(at.sheet, at.row, at.col, 0);
        book.cellFormat(at.sheet, at.row, at.col,
                        book.cellFormat(at.sheet, at.row, at.col).withPattern({}));
    }
    book.NumberSRC(gross.sheet, gross.row, gross.col, 5000000);
    book.FormulaSRC(deduct.sheet, deduct.row, deduct.col, "");
    book.FormulaSRC(grossW.sheet, grossW.row, grossW.col, "");
    book.cellFormat(grossW.sheet, grossW.row, grossW.col, wb::CellFormat());
    // The program's cells: the marital method, a family-owned business deduction open to a
    // death of 1999, and a state death tax table of four rows.
    const Cell method = cellOf("dcMaritalMethod");
    book.NumberSRC(method.sheet, method.row, method.col, 3);
    const Cell biz = cellOf("dcFamilyBiz_H");
    book.NumberSRC(biz.sheet, biz.row, biz.col, 250000);
    book.cellFormat(biz.sheet, biz.row, biz.col,
                    book.cellFormat(biz.sheet, biz.row, biz.col).withProtection({false, false}));
    const auto table = dnmc::namedRange(book, "dtStateDthTaxTbl");
    ASSERT_TRUE(table);
    const dnmc::StateTable rows{
        {{0, 0.008, 0}, {40000, 0.016, 320}, {90000, 0.024, 1120}, {140000, 0.032, 2320}}};
    dnmc::restoreStateTable(book, rows);
    // A law table's figure and a label as an older template had them.
    book.NumberSRC(6, 4, 3, 1);
    book.TextSRC(6, 3, 3, "Estate exclusion");
    // A new sheet's name of a range and a value the program stores.
    book.DefinedName("dStateDeathTaxMethod", "1");

    dnmc::RefreshFromTemplate(book, templ());

    EXPECT_EQ(book.NumberSRC(gross.sheet, gross.row, gross.col), 5000000);
    const wb::Font typed = book.cellFormat(gross.sheet, gross.row, gross.col).font();
    EXPECT_EQ(typed.color, dnmc::kOverriddenFontColor);
    EXPECT_TRUE(typed.italic);
    EXPECT_EQ(book.FormulaSRC(deduct.sheet, deduct.row, deduct.col),
              templ().FormulaSRC(deduct.sheet, deduct.row, deduct.col));
    EXPECT_EQ(book.FormulaSRC(grossW.sheet, grossW.row, grossW.col),
              templ().FormulaSRC(grossW.sheet, grossW.row, grossW.col));
    EXPECT_EQ(book.cellFormat(grossW.sheet, grossW.row, grossW.col),
              templ().cellFormat(grossW.sheet, grossW.row, grossW.col));

    EXPECT_EQ(book.NumberSRC(method.sheet, method.row, method.col), 3);
    EXPECT_EQ(book.NumberSRC(biz.sheet, biz.row, biz.col), 250000);
    EXPECT_FALSE(book.cellFormat(biz.sheet, biz.row, biz.col).protection().locked);
    const auto read = dnmc::readStateTable(book);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rows, rows.rows);
    EXPECT_EQ(book.DefinedName("dStateDeathTaxMethod"), "1");

    EXPECT_EQ(book.NumberSRC(6, 4, 3), templ().NumberSRC(6, 4, 3));
    EXPECT_EQ(book.TextSRC(6, 3, 3), templ().TextSRC(6, 3, 3));
}

// The residual estate on the marital screen was typed in cases from before; it follows the
// estate now. The case keeps its method, and its residual as typed over: a typed one with its
// amount, one never typed empty (the case took no deduction from it, and F7 puts the default
// back), so that the figures stay those the case was saved with.
TEST(CaseRefresh, TheMaritalMethodAndTheResidualStay) {
    const struct {
        const char* name;
        bool typed;
        double method;
    } cases[] = {
        {"the earlier template's method, no residual", false, 1},
        {"a dollar amount chosen, no residual", false, 2},
        {"a residual typed under the first method", true, 1},
        {"a residual typed under the percentage method", true, 3},
    };
    for (const auto& c : cases) {
        wb::Workbook book = dnmc::testing::readTemplate();
        const std::string residualRef = book.DefinedName("dcMaritalResidual");
        const Cell residual{dnmc::SheetOfReference(book, residualRef), dnmc::GetRow(residualRef),
                            dnmc::GetCol(residualRef)};
        const std::string methodRef = book.DefinedName("dcMaritalMethod");
        const Cell method{dnmc::SheetOfReference(book, methodRef), dnmc::GetRow(methodRef),
                          dnmc::GetCol(methodRef)};
        // The cell as the earlier template had it: a plain input.
        book.cellFormat(
            residual.sheet, residual.row, residual.col,
            book.cellFormat(residual.sheet, residual.row, residual.col).withPattern({}));
        book.FormulaSRC(residual.sheet, residual.row, residual.col, "");
        if (c.typed) {
            book.NumberSRC(residual.sheet, residual.row, residual.col, 2500000);
        }
        book.NumberSRC(method.sheet, method.row, method.col, c.method);

        dnmc::RefreshFromTemplate(book, templ());

        EXPECT_EQ(book.NumberSRC(method.sheet, method.row, method.col), c.method) << c.name;
        EXPECT_EQ(book.FormulaSRC(residual.sheet, residual.row, residual.col), "") << c.name;
        EXPECT_EQ(book.cellValue(residual.sheet, residual.row, residual.col),
                  c.typed ? wb::CellValue::number(2500000) : wb::CellValue())
            << c.name;
        const wb::CellFormat format = book.cellFormat(residual.sheet, residual.row, residual.col);
        EXPECT_EQ(format.font().color, dnmc::kOverriddenFontColor) << c.name;
        EXPECT_TRUE(format.font().italic) << c.name;
        EXPECT_EQ(format.pattern(),
                  templ().cellFormat(residual.sheet, residual.row, residual.col).pattern())
            << c.name << ": the yellow of a default that may be put back";
    }
}

// A case that is no case of this program's layout is refused, naming why: another number of
// sheets, or a sheet in another's place (the sheets are read by number). Letter case aside.
TEST(CaseRefresh, ACaseOfOtherSheetsIsRefused) {
    wb::Workbook two(std::vector<std::string>{"Info", "EstateTax"});
    wb::Workbook swapped = dnmc::testing::readTemplate();
    swapped.SheetName(2, "Swap");
    swapped.SheetName(3, "EstateTax");
    swapped.SheetName(2, "EstateSub");
    wb::Workbook lower = dnmc::testing::readTemplate();
    lower.SheetName(5, "proof");
    const struct {
        const char* name;
        wb::Workbook* book;
        const char* fault;
    } cases[] = {
        {"two sheets", &two, "it has 2 sheets where Dunmarrow's worksheets are 38"},
        {"sheets 2 and 3 swapped", &swapped,
         "its sheet 2 is named \"EstateSub\" where Dunmarrow's worksheets have \"EstateTax\""},
        {"a name in lower case", &lower, nullptr},
    };
    for (const auto& c : cases) {
        try {
            dnmc::RefreshFromTemplate(*c.book, templ());
            EXPECT_EQ(c.fault, nullptr) << c.name << ": no refusal";
        } catch (const wb::WorkbookError& e) {
            EXPECT_NE(c.fault, nullptr) << c.name << ": " << e.description();
            if (c.fault != nullptr) {
                EXPECT_EQ(e.description(), c.fault) << c.name;
            }
        }
    }
}

// A list that an earlier template linked to another cell takes the template's link and shows
// that cell's choice at once: a list on the last sheet with one, which no box added later
// brings up to date.
TEST(CaseRefresh, AListGivenTheTemplatesLinkShowsItsNewCell) {
    OlderCase c;
    constexpr int sheet = 32;
    const wb::ObjectId list = c.book.objects(sheet).objectId("lstAnnuPybl_OneFrequency");
    ASSERT_NE(list, 0);
    c.book.NumberSRC(sheet, 10, 4, 4); // D10, the template's link: monthly
    c.book.NumberSRC(sheet, 1, 8, 2);  // H1, the case's own link: semiannual
    c.book.editObjects(sheet).object(list).linkedCell = "$H$1";
    c.book.takeChoicesFromLinkedCells();
    ASSERT_EQ(c.book.objects(sheet).object(list).value, 2);

    dnmc::RefreshFromTemplate(c.book, templ());

    EXPECT_EQ(c.book.objects(sheet).object(list).linkedCell, "AnnuPybl_One!$D$10");
    EXPECT_EQ(c.book.objects(sheet).object(list).value, 4);
}

// A converted case's boxes are the template's: the conversion unticks the method box.
TEST(CaseRefresh, AConvertedCaseKeepsTheEarlierMethod) {
    wb::Workbook book = dnmc::testing::readTemplate();
    book.DefinedName("dGRU_TrmInitAge_Sigma1", "3.25"); // valued; the annuity trust never was
    dnmc::KeepEarlierMethods(book);
    for (const auto& [sheet, name, value] :
         {std::tuple{25, "chkGRA_TrmToEstate", 1}, std::tuple{26, "chkGRU_TrmToEstate", 0}}) {
        const wb::ObjectId box = book.objects(sheet).objectId(name);
        ASSERT_NE(box, 0) << name;
        int s = 0, r = 0, c = 0;
        ASSERT_TRUE(book.linkedCell(box, s, r, c));
        EXPECT_EQ(book.NumberSRC(s, r, c), value) << name;
        EXPECT_EQ(book.objects(sheet).object(box).value, value) << name;
    }
}

} // namespace
