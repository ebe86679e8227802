// The state death tax table on the built template, without a window: references moved by the
// component, the row copy, Insert and Delete keeping the tax column's chain, the formula shape
// a table file may carry, and a load that either replaces the table whole or changes nothing.
#include "common/testing/programfolder.h"
#include "dnmc/case/programerror.h"
#include "dnmc/estate/statetable.h"
#include "dnmc/estate/testing/tablesnapshot.h"
#include "wbcore/workbook.h"

#include <gtest/gtest.h>

namespace dnmc {
namespace {

wb::Workbook templateBook() {
    wb::Workbook book;
    int fileType = 0;
    book.ReadFile(common::testing::builtTemplatePath(), fileType);
    return book;
}

constexpr int kSheet = 7;

class StateTableTest : public ::testing::Test {
protected:
    wb::Workbook book = templateBook();

    std::string entry(int row, int col) const { return book.EntrySRC(kSheet, row, col); }
    void names(const char* table, const char* col1, const char* report) const {
        EXPECT_EQ(book.DefinedName("dtStateDthTaxTbl"), table);
        EXPECT_EQ(book.DefinedName("dcStDthTblCol1"), col1);
        EXPECT_EQ(book.DefinedName("dcStateTable_Rpt"), report);
    }
    // A table of `rows` rows from row 52 with amounts 0, 100000, 200000, ... and a rate of
    // 1 % more in each row.
    void fillTable(int rows) {
        std::vector<StateTableRow> table;
        for (int k = 0; k < rows; ++k) {
            table.push_back({std::to_string(k * 100000), std::to_string(0.01 * (k + 1)),
                             k == 0 ? "0"
                                    : "=E" + std::to_string(51 + k) + "+(C" +
                                          std::to_string(52 + k) + "-C" + std::to_string(51 + k) +
                                          ")*D" + std::to_string(51 + k)});
        }
        LoadStateTableRows(book, table);
    }
};

TEST_F(StateTableTest, BoundsAndNamesOfTheTemplate) {
    const StateTableBounds table = ReadStateTableBounds(book);
    EXPECT_EQ(table.sheet, kSheet);
    EXPECT_EQ(table.firstRow, 52);
    EXPECT_EQ(table.firstCol, 3);
    EXPECT_EQ(table.lastRow, 53);
    EXPECT_EQ(table.lastCol, 5);

    DefineStateTableNames(book, {kSheet, 52, 3, 60, 5});
    names("MaxCredStTax!$C$52:$E$60", "MaxCredStTax!$C$52:$C$60", "MaxCredStTax!$B$48:$E$60");

    book.DefinedName("dtStateDthTaxTbl", "0");
    EXPECT_THROW(ReadStateTableBounds(book), ProgramError);
}

TEST_F(StateTableTest, AdjustRowReferencesMovesEveryRelativeReferenceThroughTheComponent) {
    struct Case {
        const char* text;
        int from, to;
        const char* expected;
    };
    const Case cases[] = {
        // Own-row references move with the others.
        {"=E59+(C60-C59)*D59", 60, 61, "=E60+(C61-C60)*D60"},
        {"=SUM(C59)", 60, 61, "=SUM(C60)"},
        {"=$C$59", 60, 61, "=$C$59"},
        {"=$C$59+C59", 60, 61, "=$C$59+C60"},
        // A row-absolute part stays, a column-absolute one moves.
        {"=C$59+$C59", 60, 61, "=C$59+$C60"},
        // Upwards, by more than one row, and without the "=".
        {"E59+(C60-C59)*D59", 60, 55, "E54+(C55-C54)*D54"},
        {"ISNUMBER(C53)", 53, 70, "ISNUMBER(C70)"},
        // Digits in names, texts and sheet names are not references.
        {"=dc59Amount+C59", 60, 61, "=dc59Amount+C60"},
        {"=\"C59\"&C59", 60, 61, "=\"C59\"&C60"},
        {"=MaxCredStTax!C59+c60", 60, 61, "=MaxCredStTax!C60+C61"},
        // A longer row number that begins with the same digits is a reference of its own.
        {"=C590+C59", 60, 61, "=C591+C60"},
        // A reference pushed off the sheet's top.
        {"=C1", 60, 58, "=#REF!"},
        // Tags and texts that are no formula come back as they are.
        {"PseudoProtected", 53, 54, "PseudoProtected"},
        {"=Nowhere!A1", 53, 54, "=Nowhere!A1"},
        {"=1+", 53, 54, "=1+"},
        {"", 53, 54, ""},
    };
    RowReferenceMover mover(book);
    for (const Case& c : cases) {
        EXPECT_EQ(mover.AdjustRowReferences(c.text, c.from, c.to), c.expected)
            << c.text << " from row " << c.from << " to row " << c.to;
    }
}

TEST_F(StateTableTest, CopyRowCarriesFormatsContentAndMovedValidationRules) {
    RowReferenceMover mover(book);
    CopyRow(book, mover, kSheet, 53, 60, 3, 5, 2);
    for (int row : {60, 61}) {
        for (int col = 3; col <= 5; ++col) {
            const wb::CellFormat& from = book.cellFormat(kSheet, 53, col);
            const wb::CellFormat& to = book.cellFormat(kSheet, row, col);
            EXPECT_EQ(to.numberFormat(), from.numberFormat());
            EXPECT_EQ(to.protection(), from.protection());
            EXPECT_EQ(to.font(), from.font());
            EXPECT_EQ(to.validation().text, from.validation().text);
        }
        EXPECT_EQ(book.cellFormat(kSheet, row, 3).validation().rule,
                  "ISNUMBER(C" + std::to_string(row) + ")");
        EXPECT_EQ(entry(row, 3), "0");
        const std::string above = std::to_string(row - 1);
        EXPECT_EQ(entry(row, 5),
                  "=E" + above + "+(C" + std::to_string(row) + "-C" + above + ")*D" + above);
    }
    // The moved rule checks the new cell itself: text refused there, a number accepted.
    EXPECT_FALSE(book.entryIsValid(kSheet, 61, 3, "abc"));
    EXPECT_TRUE(book.entryIsValid(kSheet, 61, 3, "1000"));
}

TEST_F(StateTableTest, InsertAfterTheLastRowExtendsTheNamesItself) {
    const StateTableBounds after = InsertStateTableRow(book, 53);
    EXPECT_EQ(after.lastRow, 54);
    names("MaxCredStTax!$C$52:$E$54", "MaxCredStTax!$C$52:$C$54", "MaxCredStTax!$B$48:$E$54");
    EXPECT_EQ(entry(54, 5), "=E53+(C54-C53)*D53");
    EXPECT_EQ(book.sheetLayout(kSheet).rowHeight(54), kStateTableRowHeight);
    EXPECT_THROW(InsertStateTableRow(book, 55), ProgramError);
    EXPECT_THROW(InsertStateTableRow(book, 51), ProgramError);
}

TEST_F(StateTableTest, InsertInsideKeepsEveryRowReadingItsRowAbove) {
    fillTable(4); // rows 52 to 55
    const StateTableBounds after = InsertStateTableRow(book, 53);
    EXPECT_EQ(after.lastRow, 56);
    names("MaxCredStTax!$C$52:$E$56", "MaxCredStTax!$C$52:$C$56", "MaxCredStTax!$B$48:$E$56");
    EXPECT_EQ(entry(54, 3), "100000"); // a copy of row 53
    EXPECT_EQ(entry(54, 5), "=E53+(C54-C53)*D53");
    EXPECT_EQ(entry(55, 5), "=E54+(C55-C54)*D54");
    EXPECT_EQ(entry(56, 5), "=E55+(C56-C55)*D55");

    // A bracket typed into the new row counts for the rows below it.
    book.EntrySRC(kSheet, 54, 3, "150000");
    book.EntrySRC(kSheet, 54, 4, "0.1");
    EXPECT_DOUBLE_EQ(book.NumberSRC(kSheet, 54, 5), 1000 + 50000 * 0.02);
    EXPECT_DOUBLE_EQ(book.NumberSRC(kSheet, 55, 5), 2000 + 50000 * 0.1);

    // Inserting below the first row gives the new row the tax formula, not the first row's 0.
    InsertStateTableRow(book, 52);
    EXPECT_EQ(entry(53, 5), "=E52+(C53-C52)*D52");
    EXPECT_EQ(entry(54, 5), "=E53+(C54-C53)*D53");
}

TEST_F(StateTableTest, DeleteShrinksTheNamesAndLeavesNoBrokenReference) {
    fillTable(4); // rows 52 to 55: tax 0, 1000, 3000, 6000
    StateTableBounds after = DeleteStateTableRow(book, 53);
    EXPECT_EQ(after.lastRow, 54);
    names("MaxCredStTax!$C$52:$E$54", "MaxCredStTax!$C$52:$C$54", "MaxCredStTax!$B$48:$E$54");
    EXPECT_EQ(entry(53, 3), "200000");
    EXPECT_EQ(entry(53, 5), "=E52+(C53-C52)*D52");
    EXPECT_DOUBLE_EQ(book.NumberSRC(kSheet, 53, 5), 200000 * 0.01);
    EXPECT_DOUBLE_EQ(book.NumberSRC(kSheet, 54, 5), 2000 + 100000 * 0.03);

    // The first row deleted: the next one becomes a first row, its tax the constant 0.
    after = DeleteStateTableRow(book, 52);
    EXPECT_EQ(after.lastRow, 53);
    EXPECT_EQ(entry(52, 5), "0");
    EXPECT_EQ(entry(53, 5), "=E52+(C53-C52)*D52");

    // The last row deleted; then the one row left stays.
    after = DeleteStateTableRow(book, 53);
    EXPECT_EQ(after.lastRow, 52);
    names("MaxCredStTax!$C$52:$E$52", "MaxCredStTax!$C$52", "MaxCredStTax!$B$48:$E$52");
    EXPECT_THROW(DeleteStateTableRow(book, 52), ProgramError);
    EXPECT_THROW(DeleteStateTableRow(book, 53), ProgramError);
}

TEST_F(StateTableTest, TableFormulaShapes) {
    const StateTableBounds table{kSheet, 52, 3, 60, 5};
    struct Case {
        const char* formula;
        int row;
        const char* fault; // "" when the shape is a table's own
    };
    const Case cases[] = {
        {"E52+(C53-C52)*D52", 53, ""},
        {"$E$52 + ( c53 - C$52 ) * -D52 / 2 ^ 1.5e0", 53, ""},
        {"1000", 52, ""},
        {"C52*0.5", 52, ""},
        {"E51+(C52-C51)*D51", 52, "it reads E51, which is not a cell"},
        {"E52+C54", 53, "it reads C54, which is not a cell"},
        {"B53", 53, "it reads B53, which is not a cell"},
        {"F53", 53, "it reads F53, which is not a cell"},
        {"SUM(C52)", 53, "it calls a function"},
        {"MaxCredStTax!C52", 53, "it names another sheet"},
        {"'Info'!C52", 53, "it holds something other than arithmetic"},
        {"C52:C53", 53, "it names a range"},
        {"dStDthCnst_H", 53, "it names something other than a cell (dStDthCnst_H)"},
        {"C52&\"x\"", 53, "it holds something other than arithmetic"},
        {"C52>1", 53, "it holds something other than arithmetic"},
        {"C52+", 53, "it is incomplete"},
        {"", 53, "it is incomplete"},
        {"(C52", 53, "its parentheses do not match"},
        {"C52)", 53, "its parentheses do not match"},
        {"((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))", 53,
         "its parentheses nest too deep"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> fault = TableFormulaFault(c.formula, table, c.row);
        if (*c.fault == '\0') {
            EXPECT_FALSE(fault.has_value()) << c.formula << ": " << fault.value_or("");
        } else {
            ASSERT_TRUE(fault.has_value()) << c.formula;
            EXPECT_EQ(fault->rfind(c.fault, 0), 0u) << c.formula << ": " << *fault;
        }
    }
}

TEST_F(StateTableTest, LoadGrowsAndShrinksTheTableWithItsNamesAndRows) {
    std::vector<StateTableRow> rows = {{"0", "0.01", "0"},
                                       {"100000", "0.02", "=E52+(C53-C52)*D52"},
                                       {"100000", "0.03", "=E53+(C54-C53)*D53"},
                                       {"250000", "0.04", "=E54+(C55-C54)*D54"}};
    StateTableBounds after = LoadStateTableRows(book, rows);
    EXPECT_EQ(after.lastRow, 55);
    names("MaxCredStTax!$C$52:$E$55", "MaxCredStTax!$C$52:$C$55", "MaxCredStTax!$B$48:$E$55");
    for (int row = 52; row <= 55; ++row) {
        EXPECT_EQ(book.sheetLayout(kSheet).rowHeight(row), kStateTableRowHeight) << row;
        EXPECT_EQ(book.cellFormat(kSheet, row, 3).validation().rule,
                  "ISNUMBER(C" + std::to_string(row) + ")");
        EXPECT_EQ(book.cellFormat(kSheet, row, 4).numberFormat(), "0.0000");
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(entry(row, 3 + j), rows[static_cast<std::size_t>(row - 52)][j]);
        }
    }
    EXPECT_DOUBLE_EQ(book.NumberSRC(kSheet, 55, 5), 1000 + 150000 * 0.03);
    EXPECT_EQ(StateTableRows(book), rows);

    // A shorter table deletes the rows left over.
    rows.resize(1);
    after = LoadStateTableRows(book, rows);
    EXPECT_EQ(after.lastRow, 52);
    names("MaxCredStTax!$C$52:$E$52", "MaxCredStTax!$C$52", "MaxCredStTax!$B$48:$E$52");
    EXPECT_EQ(book.LastRow(kSheet), 52);
}

TEST_F(StateTableTest, AFaultyLoadLeavesTheWorkbookAsItWas) {
    fillTable(3);
    const testing::TableSnapshot before = testing::TableSnapshot::of(book);
    struct Case {
        std::vector<StateTableRow> rows;
        const char* fault;
    };
    const Case cases[] = {
        {{}, "it holds no table rows"},
        {{{"0", "0", "0"}, {"200", "0", "0"}, {"100", "0", "0"}},
         "row 3, column 1 holds \"100\": the 'Taxable Amount' values in column 1 must be in "
         "ascending order"},
        // A formula's amount counts with its value, and so does a formula's rate.
        {{{"0", "0", "0"}, {"=C52-1", "0", "0"}},
         "row 2, column 1 holds \"=C52-1\": the 'Taxable Amount' values in column 1 must be in "
         "ascending order"},
        {{{"=2+3", "0", "0"}},
         "row 1, column 1 holds \"=2+3\": Taxable Amount on the first row of a tax table "
         "must be zero"},
        {{{"0", "0.5", "0"}, {"100", "=D52*3", "0"}},
         "row 2, column 2 holds \"=D52*3\": Rate on Excess must be a decimal fraction from 0 to "
         "1, such as 0.16 for 16 %"},
        // A row of titles counts as the file's first row.
        {{{"Taxable Amount", "Rate", "Tax"}, {"0", "0", "0"}, {"100", "12.5", "0"}},
         "row 3, column 2 holds \"12.5\": Rate on Excess must be a decimal fraction from 0 to 1, "
         "such as 0.16 for 16 %"},
        {{{"0", "0", "0"}, {"100", "=SUM(Info!A1:A9)", "0"}},
         "row 2, column 2 holds the formula \"=SUM(Info!A1:A9)\", which a table row cannot "
         "hold: it calls a function"},
        {{{"0", "0", "=dStDthCnst_H"}},
         "row 1, column 3 holds the formula \"=dStDthCnst_H\", which a table row cannot hold: "
         "it names something other than a cell (dStDthCnst_H)"},
    };
    for (const Case& c : cases) {
        try {
            LoadStateTableRows(book, c.rows);
            ADD_FAILURE() << "loaded: " << c.fault;
        } catch (const ProgramError& error) {
            EXPECT_EQ(error.description(), c.fault);
        }
        EXPECT_TRUE(testing::TableSnapshot::of(book) == before) << c.fault;
    }
    // Equal neighbours and a formula's own ascending value load.
    EXPECT_NO_THROW(
        LoadStateTableRows(book, {{"0", "0", "0"}, {"0", "0", "0"}, {"=C53+5", "0", "0"}}));
    EXPECT_DOUBLE_EQ(book.NumberSRC(kSheet, 54, 3), 5);
}

// A row of column titles holds texts only: a number, a date or a formula anywhere makes it a
// row of the table (to be checked as one), and so does a row of empty fields.
TEST(TitleRow, IsTextsOnly) {
    struct Case {
        StateTableRow row;
        bool titles;
    };
    const Case cases[] = {
        {{"Taxable Amount", "Rate on Excess", "Tax"}, true},
        {{"", "Rate", ""}, true},
        {{"", "", ""}, false},
        {{"Taxable Amount", "0.016", "Tax"}, false},
        {{"Over", "100%", "Tax"}, false},
        {{"From", "1/1/2005", "Tax"}, false},
        {{"From", "Rate", "=E52"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsStateTableTitleRow(c.row), c.titles)
            << c.row[0] << "," << c.row[1] << "," << c.row[2];
    }
}

TEST(TaxableAmount, ReadsEntriesAsTheWorkbookTakesThemElseTheirLeadingNumber) {
    struct Case {
        const char* entry;
        double value;
    };
    const Case cases[] = {
        {"100000", 100000},
        {"1,250,000", 1250000},
        {" -5 ", -5},
        {"2.5e3", 2500},
        {"50%", 0.5},
        {"12abc", 12},
        {"1,23", 1},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {".5x", 0.5},
        {"=C52+1", 0},
        {"7e", 7},
        {"1e999x", 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(TaxableAmountOf(c.entry), c.value) << c.entry;
    }
}

} // namespace
} // namespace dnmc
