// Change notification: every listener hears every kind of change, whoever makes it.
#include "wbcore/workbook.h"
#include "wbcore/workbookfile.h"
#include "workbooktestsupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wb::test {
namespace {

TEST_F(WorkbookModelTest, EveryListenerHearsEveryKindOfChange) {
    Workbook book;
    std::vector<WorkbookChange> first, second;
    const int token = book.addChangeListener([&](const WorkbookChange& c) { first.push_back(c); });
    book.addChangeListener([&](const WorkbookChange& c) { second.push_back(c); });
    using W = WorkbookChange::What;
    const auto last = [&] { return second.empty() ? W::Value : second.back().what; };

    book.NumberSRC(1, 3, 4, 1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second.back().what, W::Value);
    EXPECT_EQ(second.back().sheet, 1);
    EXPECT_EQ(second.back().row1, 3);
    EXPECT_EQ(second.back().col2, 4);
    book.FormulaSRC(1, 1, 1, "D3+1");
    EXPECT_EQ(last(), W::Formula);
    book.cellFormat(1, 1, 1, CellFormat().withNumberFormat("0.00"));
    EXPECT_EQ(last(), W::Format);
    book.SetRowHeight(1, 2, 3, 400);
    EXPECT_EQ(last(), W::Format);
    SheetView view = book.sheetView(1);
    view.fixedRows = 1;
    book.sheetView(1, view);
    EXPECT_EQ(last(), W::View);
    book.DefinedName("x", "1");
    EXPECT_EQ(last(), W::Formula);
    book.SheetCount(3);
    EXPECT_EQ(last(), W::Structure);
    book.Recalc();
    EXPECT_EQ(last(), W::Recalc);
    book.WriteFile(file("c.dnm"), kFileTypeWorkbook);
    int fileType = 0;
    book.ReadFile(file("c.dnm"), fileType);
    EXPECT_EQ(last(), W::Workbook);
    EXPECT_EQ(first.size(), second.size());

    book.removeChangeListener(token);
    book.NumberSRC(1, 1, 2, 1);
    EXPECT_EQ(first.size() + 1, second.size()) << "a removed listener hears nothing";
}

// A file read aside and swapped in: the content changes hands, the listeners and today's
// source stay with their workbook, and both hear the change; swapping back restores.
TEST_F(WorkbookModelTest, SwappedContentChangesHandsWithoutTheListeners) {
    Workbook open;
    open.TextSRC(1, 9, 3, "Jones");
    open.setTodaySource([] { return 40000.0; });
    Workbook aside;
    aside.SheetCount(2);
    aside.TextSRC(2, 1, 1, "Smith");
    std::vector<std::string> heard;
    open.addChangeListener([&](const WorkbookChange& c) {
        if (c.what == WorkbookChange::What::Workbook)
            heard.push_back("open");
    });
    aside.addChangeListener([&](const WorkbookChange& c) {
        if (c.what == WorkbookChange::What::Workbook)
            heard.push_back("aside");
    });

    open.swapContent(aside);
    EXPECT_EQ(open.SheetCount(), 2);
    EXPECT_EQ(open.TextSRC(2, 1, 1), "Smith");
    EXPECT_EQ(aside.TextSRC(1, 9, 3), "Jones");
    EXPECT_EQ(heard, (std::vector<std::string>{"open", "aside"}));
    open.FormulaSRC(1, 1, 1, "TODAY()");
    EXPECT_EQ(open.NumberSRC(1, 1, 1), 40000) << "today's source stays with its workbook";

    heard.clear();
    open.swapContent(aside);
    EXPECT_EQ(open.SheetCount(), 1);
    EXPECT_EQ(open.TextSRC(1, 9, 3), "Jones");
    EXPECT_EQ(heard, (std::vector<std::string>{"open", "aside"}));
    open.NumberSRC(1, 1, 2, 5);
    EXPECT_EQ(heard.size(), 2u) << "a value change is no Workbook change";
}

} // namespace
} // namespace wb::test
