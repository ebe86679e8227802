// The template as a preparer sees it in the main window's grid (9600 twips wide, a vertical
// scroll bar always shown), in the estate sub-screens (sheet 3) and in the state death tax
// dialog (the table of sheet 7): every text and amount of the rows and columns a view shows
// fits where the grid draws it, and every list shows all its items. Texts are measured in
// DejaVu Sans, a wide font that stands in for Arial where Arial is missing, so that the
// sheets read whole with whichever font the desktop supplies.
#include "templatesource/compiler.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace templatesource;

namespace {

std::filesystem::path templateDir() {
    const char* root = std::getenv("DNMC_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "template";
}

constexpr int kTwipsPerPixel = 15;
constexpr int kPadding = 2;                     // the grid's text margin on each side
constexpr int kGridWidth = 9600;                // twips, the main window's grid area
constexpr int kScrollBar = 20 * kTwipsPerPixel; // a vertical scroll bar, generously
const char* const kWideFont = "DejaVu Sans";
const char* const kWidestAmount = "(999,999,999 )"; // an amount in the money format

int pixels(int twips) {
    return (twips + 7) / kTwipsPerPixel; // as the grid converts
}

class LayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "template_layout_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) {
            new QApplication(argc, argv);
        }
        s_source = new TemplateSource(readTemplateSource(templateDir()));
    }
    static void TearDownTestSuite() { delete s_source; }

    void SetUp() override {
        if (QFontInfo(QFont(kWideFont)).family() != kWideFont) {
            GTEST_SKIP() << kWideFont << " is not installed (scripts/deps.sh installs it)";
        }
    }

    static QFont cellFont(bool bold) {
        QFont font(kWideFont);
        font.setPointSizeF(10);
        font.setBold(bold);
        return font;
    }

    static TemplateSource* s_source;
};

TemplateSource* LayoutTest::s_source = nullptr;

/// The sheets a preparer sees in the main window or in a sub-screen (3): all but 4 and 28.
bool shown(const Sheet& s) {
    return s.index != 4 && s.index != 28;
}

/// A part of a sheet as one grid shows it: rows and columns, and the grid's width.
struct Area {
    const char* grid;
    int firstRow, lastRow, firstCol, lastCol;
    int width; // twips
};

// The estate sub-screens show sheet 3 in a view 7495 twips wide, a part of rows 3 to 47 at a
// time, columns A to D. The state death tax dialog shows the table of sheet 7 from its title
// row 48 down in a grid 6090 twips wide, column B frozen beside columns C to E.
constexpr int kSubScreenWidth = 7495;
constexpr int kStateDialogWidth = 6090;

std::vector<Area> visibleAreas(const wb::Workbook& book, const Sheet& s) {
    if (s.index == 3) {
        return {{"the estate sub-screens", 1, 47, 1, 4, kSubScreenWidth}};
    }
    const wb::SheetView& v = book.sheetView(s.index);
    std::vector<Area> areas = {
        {"the main window", std::max(1, s.view.fixedRow), v.maxRow, 1, v.maxCol, kGridWidth}};
    if (s.index == 7) {
        areas.push_back(
            {"the state death tax dialog", 48, book.LastRow(7), 2, 5, kStateDialogWidth});
    }
    return areas;
}

bool inArea(const Area& a, CellRef at) {
    return at.row >= a.firstRow && at.row <= a.lastRow && at.col >= a.firstCol &&
           at.col <= a.lastCol;
}

// The columns that hold what a view shows fit its grid beside the scroll bar.
TEST_F(LayoutTest, ColumnsFitTheGrid) {
    const wb::Workbook book = buildWorkbook(*s_source);
    for (const auto& s : s_source->sheets) {
        if (!shown(s)) {
            continue;
        }
        for (const Area& a : visibleAreas(book, s)) {
            int lastCol = 0;
            for (const auto& c : s.cells) {
                if (inArea(a, c.at)) {
                    lastCol = std::max(lastCol, c.at.col);
                }
            }
            int width = 0;
            for (int col = a.firstCol; col <= lastCol; ++col) {
                width += book.sheetLayout(s.index).colWidth(col);
            }
            EXPECT_LE(width, a.width - kScrollBar)
                << s.name << " is " << width << " twips wide in " << a.grid;
        }
    }
}

// Every text and amount of the view fits: a text may run on over the unused cells to its
// right (not under a drawing object), an amount must fit its own column. Money cells are
// measured with the widest amount they may show, dates and notes with the texts they show for
// a transfer of 2025, a long client name and GST exemptions limited to the year's.
TEST_F(LayoutTest, TextsAndAmountsFitTheirCells) {
    wb::Workbook book = buildWorkbook(*s_source);
    book.EntrySRC(1, 9, 3, "Margaret Worthington-Smythe Estate");
    // GST exemptions above the year's (2005), so that the notes saying they were limited show.
    book.NumberSRC(33, 3, 3, 20000000);
    book.NumberSRC(33, 5, 3, 15000000);
    book.NumberSRC(36, 4, 4, 20000000);
    book.NumberSRC(36, 4, 5, 15000000);
    // Dates that do not fit together, so that the notes saying so show: a first payment before
    // the valuation date, and on the sheets without one a birth more than 109 years before it.
    for (const auto& s : s_source->sheets) {
        for (const auto& c : s.cells) {
            if (c.name.ends_with("TDate")) {
                book.EntrySRC(s.index, c.at.row, c.at.col, "12/31/2025");
            } else if (c.name.ends_with("BDate1") || c.name.ends_with("BDate2")) {
                book.EntrySRC(s.index, c.at.row, c.at.col, "1/1/1910");
            }
        }
    }
    for (const auto& s : s_source->sheets) {
        if (!shown(s)) {
            continue;
        }
        const wb::SheetLayout& layout = book.sheetLayout(s.index);
        std::set<std::pair<int, int>> covered; // cells under a drawing object
        for (const auto& o : s.objects) {
            for (int r = o.at.first.row; r <= o.at.last.row; ++r) {
                for (int col = o.at.first.col; col <= o.at.last.col; ++col) {
                    covered.insert({r, col});
                }
            }
        }
        for (const Area& a : visibleAreas(book, s)) {
            for (const auto& c : s.cells) {
                const int row = c.at.row;
                const int col = c.at.col;
                if (!inArea(a, c.at) || covered.contains({row, col})) {
                    continue;
                }
                const wb::CellValue value = book.cellValue(s.index, row, col);
                std::string text = book.TextSRC(s.index, row, col);
                const bool money = c.numberFormat.starts_with("#,##0 ;");
                if (money && !value.isText()) {
                    text = kWidestAmount;
                }
                if (text.empty()) {
                    continue;
                }
                int room = layout.colWidth(col);
                if (value.isText()) {
                    // On over cells the sheet does not use at all: an empty input will not stay
                    // empty.
                    for (int next = col + 1; next <= a.lastCol; ++next) {
                        if (s.cell({row, next}) || covered.contains({row, next})) {
                            break;
                        }
                        room += layout.colWidth(next);
                    }
                }
                const QFontMetrics metrics(cellFont(c.bold));
                const int needed =
                    metrics.horizontalAdvance(QString::fromStdString(text)) + 2 * kPadding;
                EXPECT_LE(needed, pixels(room))
                    << s.name << "!" << a1(c.at) << " \"" << text << "\" needs " << needed
                    << " pixels, has " << pixels(room) << " in " << a.grid;
            }
        }
    }
}

// Each list is tall enough for all its items and wide enough for the longest.
TEST_F(LayoutTest, ListsShowEveryItem) {
    const wb::Workbook book = buildWorkbook(*s_source);
    for (const auto& s : s_source->sheets) {
        const wb::ObjectList& objects = book.objects(s.index);
        for (wb::ObjectId id = objects.firstObject(); id != 0; id = objects.nextObject(id)) {
            const wb::DrawingObject& o = objects.object(id);
            if (o.kind != wb::DrawingObject::Kind::ListBox) {
                continue;
            }
            QListWidget list;
            for (const auto& item : o.items) {
                list.addItem(QString::fromStdString(item));
            }
            int height = 2 * list.frameWidth();
            for (int i = 0; i < list.count(); ++i) {
                height += list.sizeHintForRow(i);
            }
            const int width = list.sizeHintForColumn(0) + 2 * list.frameWidth();
            EXPECT_LE(height, pixels(o.position.height))
                << s.name << " " << o.name << " shows " << o.items.size() << " items";
            EXPECT_LE(width, pixels(o.position.width)) << s.name << " " << o.name;
        }
    }
}

} // namespace
