// The workbook's cell formats, sheet settings and drawing objects, kept as set and refused
// where a file could not hold them.
#include "wbcore/numberformat.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookfile.h"
#include "workbooktestsupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wb::test {
namespace {

TEST_F(WorkbookModelTest, NumberFormatIsTheCellFormatsCode) {
    Workbook book;
    book.NumberSRC(1, 1, 1, 1234.5);
    book.cellNumberFormat(1, 1, 1, NumberFormat::parse("#,##0.00"));
    EXPECT_EQ(book.cellFormat(1, 1, 1).numberFormat(), "#,##0.00");
    EXPECT_EQ(book.TextSRC(1, 1, 1), "1,234.50");
    // Setting the whole format changes what cellNumberFormat and the display see.
    book.cellFormat(1, 1, 1, book.cellFormat(1, 1, 1).withNumberFormat("0.0%"));
    EXPECT_EQ(book.cellNumberFormat(1, 1, 1)->code(), "0.0%");
    EXPECT_EQ(book.TextSRC(1, 1, 1), "123450.0%");
    // A date entry gives an unformatted cell the date format, keeping its other parts.
    book.cellFormat(1, 2, 1, CellFormat().withProtection({false, false}));
    book.EntrySRC(1, 2, 1, "3/15/2001");
    EXPECT_EQ(book.cellFormat(1, 2, 1).numberFormat(), "m/d/yyyy");
    EXPECT_FALSE(book.cellFormat(1, 2, 1).protection().locked);
    EXPECT_EQ(book.EntrySRC(1, 2, 1), "3/15/2001");
    book.cellNumberFormat(1, 1, 1, nullptr);
    EXPECT_EQ(book.cellNumberFormat(1, 1, 1), nullptr);
    EXPECT_EQ(book.TextSRC(1, 1, 1), "1234.5");

    std::vector<std::string> formatted;
    book.forEachFormattedCell(1, [&](int row, int col, const CellFormat& f) {
        formatted.push_back(book.RefText(row, col, false) + " " +
                            (f.protection().locked ? "locked" : "unlocked"));
    });
    EXPECT_EQ(formatted, (std::vector<std::string>{"A2 unlocked"}))
        << "A1 is back to the default format";
}

// The walk over what a sheet holds: content or a format, never a cell emptied again, and a
// far cell without the cells between.
TEST_F(WorkbookModelTest, UsedCellsAreThoseWithContentOrAFormat) {
    Workbook book;
    book.NumberSRC(1, 3, 2, 7);
    book.cellFormat(1, 1, 1, CellFormat().withProtection({false, false}));
    book.TextSRC(1, 5, 1, "gone");
    book.TextSRC(1, 5, 1, "");
    book.FormulaSRC(1, 1048576, 702, "1+1");
    std::vector<std::string> used;
    book.forEachUsedCell(1,
                         [&](int row, int col) { used.push_back(book.RefText(row, col, false)); });
    EXPECT_EQ(used, (std::vector<std::string>{"A1", "B3", "ZZ1048576"}));
}

TEST_F(WorkbookModelTest, ObjectIdsAreUniqueAcrossTheWorkbook) {
    Workbook book({"A", "B"});
    const ObjectId first = book.addObject(1, DrawingObject{});
    const ObjectId second = book.addObject(2, DrawingObject{});
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(book.sheetOfObject(second), 2);
    ObjectList stolen;
    DrawingObject copy;
    copy.id = first;
    stolen.add(copy);
    EXPECT_EQ(errorNumber([&] { book.objects(2, stolen); }), ErrorNumber::BadArgument);
    EXPECT_EQ(book.objects(2).objects().size(), 1u);
}

TEST_F(WorkbookModelTest, ViewSettingsAFileCouldNotHoldAreRefusedWhereTheyAreSet) {
    Workbook book;
    SheetView sound = book.sheetView(1);
    sound.selection = {{2, 2, 3, 3}};
    book.sheetView(1, sound);
    struct Case {
        const char* name;
        std::function<void(SheetView&)> spoil;
    };
    const Case cases[] = {
        {"empty selection", [](SheetView& v) { v.selection.clear(); }},
        {"selection upside down",
         [](SheetView& v) {
             v.selection = {{5, 1, 4, 1}};
         }},
        {"top row 0", [](SheetView& v) { v.topRow = 0; }},
        {"active column past ZZ", [](SheetView& v) { v.activeCol = kMaxCols + 1; }},
    };
    for (const Case& c : cases) {
        SheetView view = sound;
        c.spoil(view);
        EXPECT_EQ(errorNumber([&] { book.sheetView(1, view); }), ErrorNumber::BadArgument)
            << c.name;
        EXPECT_EQ(book.sheetView(1), sound) << c.name;
    }
    const std::string path = file("view.dnm").string();
    EXPECT_NO_THROW(book.WriteFile(path, kFileTypeWorkbook)) << "what was kept can be saved";
}

TEST_F(WorkbookModelTest, OneRowLimitForCellsAndLayout) {
    Workbook book;
    book.NumberSRC(1, kMaxRows, kMaxCols, 1);
    book.SetRowHeight(1, kMaxRows, kMaxRows, 0);
    EXPECT_EQ(book.sheetLayout(1).rowHeight(kMaxRows), 0);
    EXPECT_EQ(book.LastRow(1), kMaxRows);
    EXPECT_EQ(book.sheetView(1).maxRow, 65536) << "what a view shows stays a view setting";
}

TEST_F(WorkbookModelTest, OneFormulaTextReadsItsOwnSheetOnEverySheet) {
    Workbook book({"One", "Two"});
    book.NumberSRC(1, 1, 1, 1);
    book.NumberSRC(2, 1, 1, 2);
    book.FormulaSRC(1, 1, 2, "A1*2");
    book.FormulaSRC(2, 1, 2, "A1*2");
    EXPECT_EQ(book.NumberSRC(1, 1, 2), 2);
    EXPECT_EQ(book.NumberSRC(2, 1, 2), 4);
    book.FormulaSRC(1, 1, 3, "SUM(A1:One!A2)");
    EXPECT_EQ(errorNumber([&] { book.FormulaSRC(2, 1, 3, "SUM(A1:One!A2)"); }),
              ErrorNumber::BadFormula)
        << "on sheet Two the corners lie on two sheets";
}

} // namespace
} // namespace wb::test
