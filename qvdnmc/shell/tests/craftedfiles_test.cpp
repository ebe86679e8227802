// Crafted files through File > Open of the main window, as a preparer would meet them: each row
// builds a file that once ended or stalled the program, or met undefined behaviour on the way,
// opens it over a changed case, and says what comes of it: the case opens (its trust sheets
// marked, or not), or it is refused with one message and the case open before stays as it was,
// with its name, its content and its changed mark. What a row's file holds is then shown and,
// where it is printed, printed.
#include "common/testing/programfolder.h"
#include "common/testing/tempfolder.h"
#include "dnmc/case/casecontext.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/casefiles/testing/craftedcase.h"
#include "shellfixture.h"
#include "wbcore/limits.h"
#include "wbcore/numberformat.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookfile.h"

#include <QAbstractScrollArea>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dnmc::testing {
namespace {

constexpr const char* kNote = "Recalculation Needed!!";

// The file type that ReadFile reports through `type` is not looked at; the caller gets only the
// book as read.
wb::Workbook read(const fs::path& file) {
    wb::Workbook book;
    int type = 0;
    book.ReadFile(file, type);
    return book;
}

// The template, a whole case of the current data version, changed by `craft` and written to
// `folder` as `name`.dnm.
fs::path crafted(const fs::path& folder, const std::string& name,
                 const std::function<void(wb::Workbook&)>& craft) {
    // The template is read afresh on each call, so what one row's `craft` does never reaches
    // another row's file.
    wb::Workbook book = read(common::testing::builtTemplatePath());
    craft(book);
    const fs::path to = folder / (name + ".dnm");
    // The file is always written as kFileTypeWorkbook, whatever type ReadFile reported for the
    // template.
    book.WriteFile(to, wb::kFileTypeWorkbook);
    return to;
}

// A case the earlier version of the program wrote (data version 2005), changed by `craft`.
fs::path craftedEarlier(const fs::path& folder, const std::string& name,
                        const std::function<void(wb::Workbook&)>& craft) {
    // The case from before is found under the source tree named by this variable; without it the
    // row's file builder throws, and the test fails at that row rather than opening some other
    // file.
    const char* source = std::getenv("DNMC_SOURCE_DIR");
    if (source == nullptr) {
        throw std::runtime_error("DNMC_SOURCE_DIR is not set: run the test through ctest");
    }
    wb::Workbook book = read(fs::path(source) / "qvdnmc/shell/tests/oldcases/estate-2024.dnm");
    craft(book);
    const fs::path to = folder / (name + ".dnm");
    book.WriteFile(to, wb::kFileTypeWorkbook);
    return to;
}

// A chart whose values and labels are `range`, over the cells of `sheet` from C40 on.
void addChart(wb::Workbook& book, int sheet, const std::string& range) {
    // The name takes the sheet's number, so one chart on each of several sheets gets a name of its
    // own: sheet 5 gives "chtCrafted5".
    wb::DrawingObject chart;
    chart.kind = wb::DrawingObject::Kind::Chart;
    chart.name = "chtCrafted" + std::to_string(sheet);
    chart.caption = "Crafted chart";
    chart.chartValues = range;
    chart.chartLabels = range;
    const wb::SheetLayout& layout = book.sheetLayout(sheet);
    // The chart's top left is the left edge of column 3 (C) and the top of row 40, and it is 4500
    // by 3000 twips.
    chart.position = {static_cast<wb::Twips>(layout.colLeft(3)),
                      static_cast<wb::Twips>(layout.rowTop(40)), 4500, 3000};
    book.addObject(sheet, chart);
}

// A list of `sheet` at a place in twips.
void addList(wb::Workbook& book, int sheet, wb::ObjectPosition place) {
    wb::DrawingObject list;
    list.kind = wb::DrawingObject::Kind::ListBox;
    // The name takes the count of objects the sheet holds at the call, so the lists of a row are
    // told apart by the order in which they were added.
    list.name = "lstCrafted" + std::to_string(book.objects(sheet).objects().size());
    list.items = {"One", "Two"};
    list.value = 1;
    list.position = place;
    book.addObject(sheet, list);
}

// The chart of the estate distribution, read from book.
wb::DrawingObject& estateChart(wb::ObjectList& objects) {
    // The reference points into `objects`, which the callers hold as a copy of the sheet's list,
    // so a change through it reaches the book only once that list is written back with
    // book.objects(sheet, objects).
    return objects.object(objects.objectId("lstEstateDistribChart"));
}

class CraftedFiles : public ShellTest {
protected:
    // The trust sheets marked "Recalculation Needed!!".
    std::vector<int> marked() {
        // The sheets follow the order of trustSheets(), and a sheet counts only when its cell C35
        // (row 35, column 3) reads exactly kNote; the result is compared as a whole vector with
        // Row::marked.
        std::vector<int> sheets;
        for (const TrustSheet& trust : trustSheets()) {
            if (book().TextSRC(trust.sheet, 35, 3) == kNote)
                sheets.push_back(trust.sheet);
        }
        return sheets;
    }

    // Shows a sheet from its row `top` on, and paints the window as the screen would.
    void show(int sheet, int top = 1) {
        // The sheet is selected and scrolled before pending events run. grab() then renders the
        // whole window, so the drawing code meets the crafted objects even though the picture is
        // dropped.
        book().Sheet(sheet);
        book().TopRow(top);
        QApplication::processEvents();
        main().grab();
    }
};

// What the case open before a row is, to be found again after a refusal.
struct OpenCaseState {
    std::string file;
    bool dirty = false;
    std::string caption;
    std::string client;
    // The defaulted equality compares all four fields, so a refusal that changed any one of them
    // fails the check after the refusal.
    friend bool operator==(const OpenCaseState&, const OpenCaseState&) = default;
};

TEST_F(CraftedFiles, EachOpensMarkedOrIsRefusedWithOneMessageAndNothingEndsTheProgram) {
    const fs::path folder = common::testing::freshFolder("shell-crafted-files");
    startShown();
    // kFar is the largest value a Twips can hold. The lists placed at kFar - 1 or kFar - 5 and
    // given a width or height put their far edges past what a Twips can hold.
    constexpr wb::Twips kFar = std::numeric_limits<wb::Twips>::max();
    // The lower-case row's craft fills this in when its file is built, and its `then` reads it
    // afterwards; the loop calls row.file() before row.then(), so it is set in time.
    std::pair<int, int> upper; // the cell of a name spelled in capitals
    const auto state = [&] {
        return OpenCaseState{main().ctx.CurrentFile, main().ctx.DirtyFlag,
                             main().windowTitle().toStdString(), book().TextSRC(1, 9, 3)};
    };
    struct Row {
        std::string what;
        std::function<fs::path()> file;
        // Refused with one message holding this text; the case opens when there is none.
        std::optional<std::string> refusal;
        // The trust sheets the open case has marked.
        std::vector<int> marked;
        // Messages the open shows besides (a case from before tells what changed).
        std::size_t told = 0;
        // What the preparer then does with the case (shows its sheets, prints), and checks.
        std::function<void()> then;
    };
    const std::vector<Row> rows = {
        {"a pie chart over a whole sheet (736 million cells)",
         [&] {
             return crafted(folder, "chart-whole-sheet", [](wb::Workbook& book) {
                 wb::ObjectList objects = book.objects(sheets::EstateGraph);
                 wb::DrawingObject& chart =
                     objects.object(objects.objectId("lstEstateDistribChart"));
                 // The chained assignment gives both the values and the labels the whole range. ZZ
                 // is column 702, so the range is 702 × 1,048,576 = 736,100,352 cells.
                 chart.chartValues = chart.chartLabels = "$A$1:$ZZ$1048576";
                 book.objects(sheets::EstateGraph, objects);
             });
         },
         std::nullopt,
         {},
         0,
         [&] {
             // The sheet is shown from row 35 on, so the chart's area is in view when painted.
             show(sheets::EstateGraph, 35);
             const auto pages =
                 print(folder / "chart.pdf", "Estate Tax", {{"", "Estate Distribution Pie Chart"}});
             // print returns the text of each page printed; the whole sheet range must still come
             // out as a single page.
             ASSERT_EQ(pages.size(), 1u);
             EXPECT_NE(pages[0].find("Estate Distribution"), std::string::npos) << pages[0];
         }},
        {"9,990 charts of 100 cells over the estate distribution chart, listed before it",
         [&] {
             return crafted(folder, "charts-9990",
                            [](wb::Workbook& book) { addChartsFirst(book, 9990); });
         },
         std::nullopt,
         {},
         0,
         [&] {
             show(sheets::EstateGraph, 30);
             const auto pages = print(folder / "charts.pdf", "Estate Tax",
                                      {{"", "Estate Distribution Pie Chart"}});
             ASSERT_EQ(pages.size(), 1u);
             // The template's chart must still print even with 9,990 other charts listed ahead of
             // it.
             EXPECT_NE(pages[0].find("Estate Distribution"), std::string::npos)
                 << "the template's chart is drawn first";
         }},
        {"a chart of 100 labels of 60 KB",
         [&] {
             return crafted(folder, "chart-long-labels", [](wb::Workbook& book) {
                 // In rows 1 to 100, column Z (26) holds the row's number and column Y (25) a
                 // label of 61,440 copies of one letter, 'a' + row % 26: row 1 gives 'b' and row
                 // 26 gives 'a'. That makes about 6.1 million characters of labels in all.
                 for (int row = 1; row <= 100; ++row) {
                     book.NumberSRC(sheets::EstateGraph, row, 26, row);
                     book.TextSRC(sheets::EstateGraph, row, 25,
                                  std::string(60 * 1024, static_cast<char>('a' + row % 26)));
                 }
                 wb::ObjectList objects = book.objects(sheets::EstateGraph);
                 estateChart(objects).chartValues = "$Z$1:$Z$100";
                 estateChart(objects).chartLabels = "$Y$1:$Y$100";
                 book.objects(sheets::EstateGraph, objects);
             });
         },
         std::nullopt,
         {},
         0,
         [&] {
             show(sheets::EstateGraph, 35);
             const auto pages = print(folder / "labels.pdf", "Estate Tax",
                                      {{"", "Estate Distribution Pie Chart"}});
             ASSERT_EQ(pages.size(), 1u);
             EXPECT_NE(pages[0].find("Estate Distribution"), std::string::npos) << pages[0];
         }},
        {"100 option groups of 10,000 items listed before the charitable trust's own lists",
         [&] {
             return crafted(folder, "groups-first", [](wb::Workbook& book) {
                 // Each at a place of its own over the sheet's lists, in view with them, and 19
                 // pixels high: 25 of them, with their buttons, would take the whole share.
                 const wb::SheetLayout& layout = book.sheetLayout(sheets::CRA_One);
                 // The groups start at the left of column 2 and the top of row 40, in view with
                 // the charitable trust's own lists.
                 const auto left = static_cast<wb::Twips>(layout.colLeft(2));
                 const auto top = static_cast<wb::Twips>(layout.rowTop(40));
                 addObjectsFirst(book, sheets::CRA_One, 100, [&](int i) {
                     wb::DrawingObject group;
                     group.kind = wb::DrawingObject::Kind::OptionGroup;
                     group.name = "optMade" + std::to_string(i);
                     for (int item = 1; item <= 10000; ++item)
                         group.items.push_back("Choice " + std::to_string(item));
                     group.value = 1;
                     group.position = {left + 90 * (i % 10), top + 60 * (i / 10), 600, 285};
                     return group;
                 });
             });
         },
         std::nullopt,
         {},
         0,
         [&] {
             // Showing the top and then row 40 makes the grid build widgets for both views in
             // turn.
             show(sheets::CRA_One, 1);
             show(sheets::CRA_One, 40);
             // Widgets released with deleteLater are destroyed here, so only live widgets are
             // counted below.
             QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             QWidget* viewport = book().findChild<QAbstractScrollArea*>()->viewport();
             const auto lists = viewport->findChildren<QListWidget*>();
             // The trust's own lists are recognised by their first item, and only a visible one
             // counts.
             const auto shown = [&](const char* item) {
                 return std::ranges::any_of(lists, [&](const QListWidget* list) {
                     return list->isVisible() && list->count() > 0 && list->item(0)->text() == item;
                 });
             };
             EXPECT_TRUE(shown("Annual")) << "the payments made";
             EXPECT_TRUE(shown("End of period")) << "the timing of the payments";
             // The 100 groups hold 1,000,000 items between them, yet at most 500 radio buttons may
             // exist in the viewport.
             EXPECT_LE(viewport->findChildren<QRadioButton*>().size(), 500);
         }},
        {"the rates report over 100,010 rows, its headings over 100,000 rows of 32,767 twips",
         [&] {
             return crafted(folder, "rates-100010-rows", [](wb::Workbook& book) {
                 // Rows 1 to 100,010 get 32,767 twips each, about 3.3 billion twips in all, and
                 // the report and heading names are stretched to match.
                 book.SetRowHeight(sheets::UnifRate, 1, 100010, 32767);
                 book.DefinedName("dcUnifRateRpt", "UnifRate!$A$1:$H$100010");
                 // Only one message is allowed, and it must name dcUnifRateHead1, although Head2
                 // and Head3 are stretched too.
                 book.DefinedName("dcUnifRateHead1", "UnifRate!$B$2:$I$100001");
                 book.DefinedName("dcUnifRateHead2", "UnifRate!$B$32:$F$100031");
                 book.DefinedName("dcUnifRateHead3", "UnifRate!$B$45:$D$100044");
             });
         },
         "This case cannot be opened: its sheet \"UnifRate\" has the name dcUnifRateHead1 over "
         "B2:I100001, where Dunmarrow's worksheets have it within B2:I3.",
         {},
         0,
         nullptr},
        {"the main worksheet's report over the whole sheet",
         [&] {
             return crafted(folder, "estate-whole-sheet", [](wb::Workbook& book) {
                 book.DefinedName("dcEstateRpt", "EstateTax!$A$1:$ZZ$1048576");
             });
         },
         "its sheet \"EstateTax\" has the name dcEstateRpt over A1:ZZ1048576, where Dunmarrow's "
         "worksheets have it within A1:E48.",
         {},
         0,
         nullptr},
        {"a state death tax table of the 1,000 rows a table file loads",
         [&] {
             return crafted(folder, "state-table-1000", [](wb::Workbook& book) {
                 constexpr int sheet = sheets::MaxCredStTax;
                 // Rows 52 to 1051 make 1,000 rows. Each row's columns C to E take the format of
                 // row 53.
                 for (int row = 52; row <= 1051; ++row) {
                     for (int col = 3; col <= 5; ++col)
                         book.cellFormat(sheet, row, col, book.cellFormat(sheet, 53, col));
                     book.NumberSRC(sheet, row, 3, 1000.0 * (row - 52));
                     book.NumberSRC(sheet, row, 4, 0.01);
                     book.NumberSRC(sheet, row, 5, 10.0 * (row - 52));
                 }
                 // The table's names are widened to cover all 1,000 rows, and its report to
                 // B48:E1051.
                 book.DefinedName("dtStateDthTaxTbl", "MaxCredStTax!$C$52:$E$1051");
                 book.DefinedName("dcStDthTblCol1", "MaxCredStTax!$C$52:$C$1051");
                 book.DefinedName("dcStateTable_Rpt", "MaxCredStTax!$B$48:$E$1051");
             });
         },
         std::nullopt,
         {},
         0,
         [&] {
             const auto pages = print(folder / "state-table.pdf", "Estate Tax",
                                      {{"", "State Death/Inheritance Tax Table"}});
             // The table must print on more than ten pages, with its headings repeated on each
             // page.
             ASSERT_GT(pages.size(), 10u);
             for (const std::string& page : pages)
                 EXPECT_NE(page.find("Taxable Amount"), std::string::npos) << "its headings";
             EXPECT_NE(pages.back().find("999,000"), std::string::npos) << pages.back();
         }},
        {"a chart of 100,000 rows on each trust sheet",
         [&] {
             return crafted(folder, "charts-100000-rows", [](wb::Workbook& book) {
                 // Each trust sheet gets a chart over AA1:AA100000, named after its sheet by
                 // addChart.
                 for (const TrustSheet& trust : trustSheets())
                     addChart(book, trust.sheet, "$AA$1:$AA$100000");
             });
         },
         std::nullopt,
         {},
         0,
         [&] {
             for (const TrustSheet& trust : trustSheets())
                 show(trust.sheet);
             const auto pages = print(folder / "grantor.pdf", "Grantor Trusts",
                                      {{"", "Grantor Retained Annuity Trust"},
                                       {"", "Grantor Retained UniTrust"},
                                       {"", "Personal Residence Trust"}});
             // One page at least for each of the three reports asked for.
             EXPECT_GE(pages.size(), 3u);
         }},
        {"lists placed and sized near 2^31 twips, in a case of today",
         [&] {
             return crafted(folder, "far-objects", [&](wb::Workbook& book) {
                 // The first list has an ordinary place but a size of kFar on both sides. The
                 // second sits one twip inside the largest place. The third goes near the right
                 // edge with a width of kFar.
                 addList(book, sheets::EstateTax, {1500, 600, kFar, kFar});
                 addList(book, sheets::EstateTax, {kFar - 1, kFar - 1, 1800, 600});
                 addList(book, sheets::EstateTax, {kFar - 5, 600, kFar, kFar});
             });
         },
         std::nullopt,
         {},
         0,
         [&] {
             show(sheets::EstateTax);
             // The sheet is scrolled to its last row, so the lists are painted from that view too.
             show(sheets::EstateTax, wb::kMaxRows);
             const auto pages =
                 print(folder / "far.pdf", "Estate Tax", {{"", "Estate Tax: Main Worksheet"}});
             EXPECT_FALSE(pages.empty());
         }},
        {"lists placed and sized near 2^31 twips, in a case from before",
         [&] {
             // A case from before gets the same kind of lists, and opening it shows one more
             // message (told = 1), the one that tells what changed.
             return craftedEarlier(folder, "far-objects-2005", [&](wb::Workbook& book) {
                 addList(book, sheets::EstateTax, {1500, 600, kFar, kFar});
                 addList(book, sheets::EstateTax, {kFar - 1, kFar - 1, 1800, 600});
             });
         },
         std::nullopt,
         {},
         1,
         [&] { show(sheets::EstateTax); }},
        {"a fraction format on 500,000,000,000, and one of per cents that scale it past 2^63",
         [&] {
             return crafted(folder, "fraction", [](wb::Workbook& book) {
                 book.NumberSRC(sheets::EstateTax, 6, 4, 5e11);
                 book.cellNumberFormat(sheets::EstateTax, 6, 4,
                                       wb::NumberFormat::parse("?/????????"));
                 book.NumberSRC(sheets::EstateTax, 7, 4, 5e11);
                 book.cellNumberFormat(sheets::EstateTax, 7, 4,
                                       wb::NumberFormat::parse("# ?/?%%%%%%%%%%%%%%%%%%"));
             });
         },
         std::nullopt,
         {},
         0,
         [&] {
             show(sheets::EstateTax);
             EXPECT_EQ(book().TextSRC(sheets::EstateTax, 6, 4), "500000000000/1       ");
             EXPECT_EQ(book().TextSRC(sheets::EstateTax, 7, 4), "5E+11");
         }},
        {"a valuation date whose text holds $D$99999999999",
         [&] {
             return crafted(folder, "row-1e11", [](wb::Workbook& book) {
                 // The reference-like text sits inside a string joined to D10, and the expected
                 // refusal is that the sheet lacks the name.
                 book.DefinedName("dcCRU_OneTDate", "CRU_One!D10&\"$D$99999999999\"");
             });
         },
         "This case cannot be opened: its sheet \"CRU_One\" lacks the name dcCRU_OneTDate.",
         {},
         0,
         nullptr},
        {"a data version whose text holds $D$99999999999",
         [&] {
             return crafted(folder, "version-row-1e11", [](wb::Workbook& book) {
                 // The same string trick on the data version is refused with a message about a row
                 // past the sheet's last, 1,048,576.
                 book.DefinedName("dvDataVerMajor", "Info!C20&\"$D$99999999999\"");
             });
         },
         "names a row beyond a sheet's last, 1048576",
         {},
         0,
         nullptr},
        {"a valuation date spelled in lower case",
         [&] {
             return crafted(folder, "lower-case", [&](wb::Workbook& book) {
                 const std::string date = book.DefinedName("dcCRU_OneTDate");
                 // The row and column are taken from the definition as the template spells it,
                 // before it is lowered.
                 upper = {GetRow(date), GetCol(date)};
                 std::string lower = date;
                 // Everything after the first '!' is lowered, and the sheet name stays as written;
                 // with no '!', find gives npos and npos + 1 wraps to 0, so the whole text would
                 // be lowered. For example, "CRU_One!$D$10" would become "CRU_One!$d$10+0".
                 for (std::size_t i = lower.find('!') + 1; i < lower.size(); ++i)
                     lower[i] =
                         static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
                 book.DefinedName("dcCRU_OneTDate", lower + "+0");
             });
         },
         std::nullopt,
         {},
         0,
         [&] {
             EXPECT_NE(book().DefinedName("dcCRU_OneTDate").find("$d$"), std::string::npos);
             EXPECT_EQ(cellOf("dcCRU_OneTDate"), upper) << "the cell as capitals name it";
         }},
    };

    // The case open before each row: the template as a case, with a client, changed since.
    const fs::path before = crafted(
        folder, "open-before", [](wb::Workbook& book) { book.TextSRC(1, 9, 3, "Carl Reyes"); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An ASSERT here stops the whole test, not only this row, if the case open before cannot
        // be reopened cleanly.
        ASSERT_TRUE(opened(before).empty());
        // The typed change and the changed mark are what a refusal must leave in place; they are
        // captured in `kept` right after they are set.
        book().TextSRC(1, 9, 3, "Carl Reyes, changed");
        main().ctx.DirtyFlag = true;
        const OpenCaseState kept = state();

        // The row's file is built only now, after the case open before is set up, so `upper` is
        // set before the row's `then` runs.
        const fs::path file = row.file();
        const std::vector<std::string> told = opened(file);
        // `ended` must stay 0 for the program to count as still running; it is checked again after
        // `then`, since showing and printing can end it too.
        EXPECT_EQ(ended, 0) << "the program ended";
        // No message of any row may be an "Error #" message.
        for (const std::string& text : told)
            EXPECT_EQ(text.find("Error #"), std::string::npos) << text;
        if (row.refusal) {
            // A refused file must give exactly one message, and the state taken before the open
            // must be unchanged; `continue` then skips the checks made for an opened case.
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find(*row.refusal), std::string::npos) << told[0];
            EXPECT_EQ(state(), kept) << "the case open before stays as it was";
            continue;
        }
        // An opened case shows exactly row.told messages; when the count is off, the first one is
        // printed to help.
        EXPECT_EQ(told.size(), row.told) << (told.empty() ? "" : told[0]);
        EXPECT_EQ(main().ctx.CurrentFile, file.string());
        EXPECT_EQ(marked(), row.marked);
        if (row.then)
            row.then();
        EXPECT_EQ(ended, 0) << "the program ended";
    }
}

} // namespace
} // namespace dnmc::testing
