// The printed report: a print area printed to PDF, read back with pdftotext.

#include "common/testing/pdftext.h"
#include "common/testing/tempfolder.h"
#include "paper.h"
#include "testsupport.h"
#include "wbcore/error.h"

#include <QDate>
#include <QFontMetricsF>
#include <QImage>
#include <QPrintDialog>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

namespace wbview::test {
namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

// The lines of a page's text that hold something, without the blanks around them.
std::vector<std::string> pageLines(const std::string& page) {
    std::vector<std::string> lines;
    std::stringstream in(page);
    for (std::string line; std::getline(in, line);) {
        if (const auto from = line.find_first_not_of(' '); from != std::string::npos)
            lines.push_back(line.substr(from, line.find_last_not_of(' ') - from + 1));
    }
    return lines;
}

class PrintTest : public GridFixture {
protected:
    std::filesystem::path pdf() const {
        return common::testing::testFilesRoot() / "wbview_print.pdf";
    }

    /// Prints the print area to a fresh PDF file, with side margins of `side` inches and a top
    /// margin of one inch, no page texts.
    std::filesystem::path printArea(double side = 0.5) {
        book->PrintMargin(42, side);
        book->PrintMargin(44, side);
        book->PrintMargin(43, 1.0);
        const auto path = pdf();
        std::filesystem::remove(path);
        book->printToFile(path);
        book->FilePrint(false);
        return path;
    }

    /// The first page of a PDF file rendered at `dpi` dots per inch.
    static QImage firstPage(const std::filesystem::path& path, int dpi) {
        const auto png = path.parent_path() / "wbview_page";
        run("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + path.string() + "' '" +
            png.string() + "'");
        return QImage(QString::fromStdString(png.string() + ".png"));
    }
};

TEST_F(PrintTest, PrintAreaToPdfGivesPagesWithHeaderFooterAndCellsInOrder) {
    auto& b = *book;
    b.workbook().SheetName(1, "Report");
    b.TextRC(1, 1, "Outside the area");
    for (int r = 2; r <= 121; ++r) {
        b.TextRC(r, 1, "Line " + std::to_string(r));
        b.NumberRC(r, 2, r * 1000.5);
    }
    b.SetActiveCell(2, 2);
    b.SetSelection(2, 2, 121, 2);
    b.NumberFormat("#,##0.00");
    b.DefinedName("Print_Area", "Report!$A$2:$B$121");
    b.PrintText(40,
                "&C&B&11DUNMARROW&R&8QVDNMC 08/02 v.2005.0&L&10\u00A0\r\n\u00A0\r\n"
                "Client: Jane Roe\r\nWorksheet completed by: Sam Poe\r\nDate completed: 5/1/2005");
    b.PrintText(41, "&L&10Printed: &D / &T");
    b.PrintMargin(43, 1.5);
    b.PrintMargin(45, 0.75);
    b.PrintMargin(42, 0.5);
    b.PrintMargin(44, 0.5);
    b.PrintOption(48, true);
    const auto path = pdf();
    std::filesystem::remove(path);
    b.printToFile(path);
    b.FilePrint(false);
    ASSERT_TRUE(std::filesystem::exists(path));

    const std::string text = run("pdftotext -layout '" + path.string() + "' -");
    std::vector<std::string> pages;
    std::stringstream in(text);
    for (std::string page; std::getline(in, page, '\f');) {
        if (page.find_first_not_of(" \n") != std::string::npos)
            pages.push_back(page);
    }
    ASSERT_GE(pages.size(), 2u) << "120 rows need more than one page:\n" << text;
    const std::string printed = "Printed: 1/3/2005"; // the scripted UI services' today
    std::size_t lastLine = 1;
    for (const auto& page : pages) {
        const auto title = page.find("DUNMARROW");
        const auto client = page.find("Client: Jane Roe");
        const auto footer = page.find(printed);
        ASSERT_NE(title, std::string::npos) << page;
        EXPECT_NE(page.find("v.2005.0"), std::string::npos);
        EXPECT_NE(page.find("Worksheet completed by: Sam Poe"), std::string::npos);
        EXPECT_NE(page.find("Date completed: 5/1/2005"), std::string::npos);
        ASSERT_NE(client, std::string::npos);
        ASSERT_NE(footer, std::string::npos) << page;
        // Cells between header and footer, in row order, continuing across pages.
        const auto first = page.find("Line ");
        ASSERT_NE(first, std::string::npos);
        EXPECT_LT(client, first);
        EXPECT_LT(page.rfind("Line "), footer);
        std::size_t pos = first;
        while ((pos = page.find("Line ", pos)) != std::string::npos) {
            const std::size_t line = std::stoul(page.substr(pos + 5));
            EXPECT_EQ(line, lastLine + 1) << "rows print in order";
            lastLine = line;
            pos += 5;
        }
        EXPECT_EQ(page.find("Outside the area"), std::string::npos);
    }
    EXPECT_EQ(lastLine, 121u);
    EXPECT_NE(text.find("121,060.50"), std::string::npos) << "cells print through their format";
    std::filesystem::remove(path);
}

TEST_F(PrintTest, DrawingObjectsOfThePrintAreaPrintAtTheirPlaceAndChoicesAsChosen) {
    auto& b = *book;
    b.TextRC(1, 1, "Top");
    b.TextRC(30, 1, "Bottom");
    b.DefinedName("Print_Area", "$A$1:$F$30");
    using Kind = wb::DrawingObject::Kind;
    const auto object = [](int id, Kind kind, std::string caption, std::vector<std::string> items,
                           double value, wb::Twips top, bool visible = true) {
        wb::DrawingObject o;
        o.id = id;
        o.name = "obj" + std::to_string(id);
        o.kind = kind;
        o.caption = std::move(caption);
        o.items = std::move(items);
        o.value = value;
        o.visible = visible;
        o.position = {1500, top, 2400, 900};
        return o;
    };
    wb::ObjectList objects;
    // Rows are 255 twips high by default: each object lies between "Top" and "Bottom".
    objects.add(object(1, Kind::Button, "Compute Tax", {}, 0, 600));
    objects.add(object(2, Kind::ComboBox, "", {"Alpha choice", "Beta choice"}, 2, 1800));
    objects.add(object(3, Kind::ListBox, "", {"First item", "Second item"}, 1, 3000));
    objects.add(object(4, Kind::OptionGroup, "Filing status", {"Single", "Married"}, 2, 4200));
    objects.add(object(5, Kind::CheckBox, "Include gifts", {}, 1, 5400));
    objects.add(object(6, Kind::Chart, "Estate chart", {}, 0, 6000));
    objects.add(object(7, Kind::Button, "Hidden button", {}, 0, 600, false));
    wb::DrawingObject outside = object(8, Kind::Button, "Far away", {}, 0, 600);
    outside.position.left = 40000; // beyond column F
    objects.add(outside);
    b.workbook().objects(1, objects);

    const auto path = pdf();
    std::filesystem::remove(path);
    b.printToFile(path);
    b.FilePrint(false);
    const std::string text = run("pdftotext -layout '" + path.string() + "' -");
    std::filesystem::remove(path);
    const auto at = [&](const char* what) { return text.find(what); };
    const std::vector<const char*> inOrder = {"Top",           "Beta choice", "First item",
                                              "Filing status", "Married",     "Include gifts",
                                              "Estate chart",  "Bottom"};
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        ASSERT_NE(at(inOrder[i]), std::string::npos) << inOrder[i] << " is printed:\n" << text;
        if (i > 0) {
            EXPECT_LT(at(inOrder[i - 1]), at(inOrder[i])) << inOrder[i] << " at its place";
        }
    }
    for (const char* unchosen : {"Alpha choice", "Second item", "Single"}) {
        EXPECT_EQ(at(unchosen), std::string::npos) << unchosen << ": a choice shows what is chosen";
    }
    EXPECT_EQ(at("Compute Tax"), std::string::npos) << "a button belongs to the screen";
    EXPECT_EQ(at("Hidden button"), std::string::npos);
    EXPECT_EQ(at("Far away"), std::string::npos) << "outside the print area";
    // Across the page too: the objects start in column B, right of column A's text.
    const auto column = [&](const char* what) {
        const auto pos = at(what);
        const auto lineStart = text.rfind('\n', pos);
        return pos - (lineStart == std::string::npos ? 0 : lineStart + 1);
    };
    EXPECT_GT(column("Beta choice"), column("Top"));
}

// An object placed or sized near 2^31 twips prints, or not, without passing an int: one that
// begins on the page and reaches far past it prints its choice; those that begin off the page
// print nothing.
TEST_F(PrintTest, ObjectsPlacedOrSizedNearTwoToThe31TwipsPrintOnlyOverTheirCells) {
    auto& b = *book;
    b.TextRC(1, 1, "Top");
    b.DefinedName("Print_Area", "$A$1:$F$30");
    constexpr wb::Twips kFar = std::numeric_limits<wb::Twips>::max();
    const auto list = [](int id, const char* item, wb::ObjectPosition position) {
        wb::DrawingObject o;
        o.id = id;
        o.name = "lst" + std::to_string(id);
        o.kind = wb::DrawingObject::Kind::ListBox;
        o.items = {item};
        o.value = 1;
        o.position = position;
        return o;
    };
    wb::ObjectList objects;
    objects.add(list(1, "Wide item", {1500, 600, kFar, kFar}));
    objects.add(list(2, "Right item", {kFar - 1, 600, 1800, 600}));
    objects.add(list(3, "Low item", {1500, kFar - 1, 1800, 600}));
    objects.add(list(4, "Far item", {kFar - 5, kFar - 5, kFar, kFar}));
    b.workbook().objects(1, objects);

    const std::string text = run("pdftotext -layout '" + printArea().string() + "' -");
    EXPECT_NE(text.find("Wide item"), std::string::npos) << text;
    for (const char* off : {"Right item", "Low item", "Far item"})
        EXPECT_EQ(text.find(off), std::string::npos) << off;
}

// On paper as on screen, a list or combo box whose value is no item number (from its linked
// cell or its own record) prints no choice, and no value overflows on the way.
TEST_F(PrintTest, AValueThatIsNoItemNumberPrintsNoChoice) {
    auto& b = *book;
    b.DefinedName("Print_Area", "$A$1:$F$40");
    using Kind = wb::DrawingObject::Kind;
    const struct {
        const char* tag; // the items are "<tag> one", "<tag> two" and "<tag> three"
        Kind kind;
        const char* link;
        std::function<void(int row)> write; // into the linked cell, in column H of `row`
        double record;
        bool chooses; // the second item
    } cases[] = {
        {"Typed", Kind::ListBox, "H", [&](int r) { b.EntryRC(r, 8, "2147483648"); }, 0, false},
        {"Formula", Kind::ComboBox, "H", [&](int r) { b.FormulaRC(r, 8, "2^31"); }, 0, false},
        {"Minus", Kind::ListBox, "H", [&](int r) { b.NumberRC(r, 8, -1); }, 0, false},
        {"Huge", Kind::ComboBox, "H", [&](int r) { b.NumberRC(r, 8, 1e300); }, 0, false},
        {"Half", Kind::ListBox, "H", [&](int r) { b.NumberRC(r, 8, 1.5); }, 0, false},
        {"Record", Kind::ListBox, "", nullptr, 2147483648.0, false},
        {"Far", Kind::ComboBox, "", nullptr, 1e300, false},
        {"Below", Kind::ListBox, "", nullptr, -1, false},
        {"Chosen", Kind::ListBox, "H", [&](int r) { b.NumberRC(r, 8, 2); }, 0, true},
    };
    wb::ObjectList objects;
    int id = 0;
    for (const auto& c : cases) {
        const int row = 3 + 3 * id; // each object over rows `row` and `row` + 1
        wb::DrawingObject o;
        o.id = ++id;
        o.name = c.tag;
        o.kind = c.kind;
        o.items = {c.tag + std::string(" one"), c.tag + std::string(" two"),
                   c.tag + std::string(" three")};
        o.value = c.record;
        o.linkedCell = *c.link ? "$H$" + std::to_string(row) : "";
        o.position = {1500, (row - 1) * 255, 2400, 500};
        objects.add(o);
    }
    b.workbook().objects(1, objects);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].write)
            cases[i].write(3 + 3 * static_cast<int>(i));
    }

    const std::string text = run("pdftotext -layout '" + printArea().string() + "' -");
    for (const auto& c : cases) {
        for (const char* item : {" one", " two", " three"}) {
            const bool printed = text.find(c.tag + std::string(item)) != std::string::npos;
            EXPECT_EQ(printed, c.chooses && std::string(item) == " two") << c.tag << item << "\n"
                                                                         << text;
        }
    }
}

using common::testing::pdfTextPages;

// Answers the system print dialog once it is open: accepts it (the file offered stays chosen)
// or cancels it; counts how often it was shown.
class PrintDialogAnswer {
public:
    explicit PrintDialogAnswer(bool accept) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, accept] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                accept ? dialog->accept() : dialog->reject();
            }
        });
        m_timer.start(5);
    }
    int shown = 0;

private:
    QTimer m_timer;
};

TEST_F(PrintTest, ADocumentTakesThePrintAreasOfSeveralPrintsInOrder) {
    auto& b = *book;
    b.workbook().SheetName(1, "First");
    b.workbook().SheetName(2, "Second");
    b.TextRC(1, 1, "Alpha report");
    b.DefinedName("Print_Area", "First!$A$1:$B$3");
    b.Sheet(2);
    b.TextRC(1, 1, "Beta report");
    const auto path = pdf();
    std::filesystem::remove(path);
    b.printToFile(path);
    PrintDialogAnswer answer(true);

    b.beginPrintDocument();
    EXPECT_THROW(b.beginPrintDocument(), wb::WorkbookError) << "one document at a time";
    b.Sheet(1);
    EXPECT_TRUE(b.FilePrint(true)) << "the first print chooses the printer";
    b.Sheet(2);
    b.DefinedName("Print_Area", "Second!$A$1:$B$3");
    EXPECT_TRUE(b.FilePrint(true)) << "later prints go to the same printer";
    b.Sheet(1);
    b.DefinedName("Print_Area", "First!$A$1:$B$3");
    EXPECT_TRUE(b.FilePrint(false));
    b.endPrintDocument();
    b.endPrintDocument(); // nothing open: nothing happens

    EXPECT_EQ(answer.shown, 1) << "the dialog shows once per document";
    const auto pages = pdfTextPages(path);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0].find("Alpha report"), std::string::npos);
    EXPECT_NE(pages[1].find("Beta report"), std::string::npos);
    EXPECT_NE(pages[2].find("Alpha report"), std::string::npos);
    std::filesystem::remove(path);
}

TEST_F(PrintTest, ACancelledDialogPrintsNothingForTheWholeDocument) {
    auto& b = *book;
    b.TextRC(1, 1, "Never printed");
    const auto path = pdf();
    std::filesystem::remove(path);
    b.printToFile(path);
    {
        PrintDialogAnswer cancel(false);
        EXPECT_FALSE(b.FilePrint(true)) << "a print of its own";
        b.beginPrintDocument();
        EXPECT_FALSE(b.FilePrint(true));
        EXPECT_FALSE(b.FilePrint(false)) << "the rest of a cancelled document prints nothing";
        b.endPrintDocument();
        EXPECT_EQ(cancel.shown, 2);
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    // A new document asks again.
    PrintDialogAnswer accept(true);
    b.beginPrintDocument();
    EXPECT_TRUE(b.FilePrint(true));
    b.endPrintDocument();
    EXPECT_EQ(pdfTextPages(path).size(), 1u);
    std::filesystem::remove(path);
}

TEST_F(PrintTest, APrintAreaOfAnotherSheetIsRefused) {
    book->workbook().SheetName(2, "Other");
    book->DefinedName("Print_Area", "Other!$A$1:$B$2");
    book->printToFile(pdf());
    EXPECT_THROW(book->FilePrint(false), wb::WorkbookError);
}

TEST_F(PrintTest, APrintAreaOfASheetWhoseNameNeedsQuotesPrints) {
    book->workbook().SheetName(1, "O'Brien Trust");
    book->TextRC(1, 1, "Remainder");
    book->DefinedName("Print_Area", "A1:B2");
    EXPECT_EQ(book->DefinedName("Print_Area"), "'O''Brien Trust'!$A$1:$B$2");
    book->printToFile(pdf());
    book->FilePrint(false);
    EXPECT_NE(run("pdftotext -layout '" + pdf().string() + "' -").find("Remainder"),
              std::string::npos);
}

TEST_F(PrintTest, ANumberTooWideForItsColumnPrintsAsMarksNeverCut) {
    // Each value in a column of its own; the label of its row in column A. Widths in twips,
    // chosen so that a text that fits does so in any sans-serif face of Arial's size or wider.
    struct Case {
        wb::Twips width;
        double value;
        const char* format;
        const char* shows; // "#" for marks filling the cell
    };
    const char* money = "#,##0 ;(#,##0 )";
    const Case cases[] = {
        {1900, -99999986000000, money, "#"}, // once cut to "99,999,986,000,000 )"
        {2800, -99999986000000, money, "(99,999,986,000,000 )"},
        {1900, 1500000, money, "1,500,000 "},
        {600, 123456, money, "#"},
        {400, 7, "0", "7"},
        {500, 38353, "m/d/yyyy", "#"},
        {1200, 38353, "m/d/yyyy", "1/1/2005"},
        {900, 0.123456789, "General", "#"},
    };
    auto& b = *book;
    const wb::Twips labelWidth = 600;
    b.ColWidth(1, labelWidth);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const int row = i + 1;
        const int col = i + 2;
        b.ColWidth(col, c.width);
        b.TextRC(row, 1, "row" + std::to_string(row));
        b.NumberRC(row, col, c.value);
        b.SetActiveCell(row, col);
        b.NumberFormat(c.format);
    }
    b.DefinedName("Print_Area", "$A$1:$I$8");
    const auto words = common::testing::pdfWords(printArea(0.25));

    wb::Twips left = labelWidth;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const std::string label = "row" + std::to_string(i + 1);
        const auto at = std::find_if(words.begin(), words.end(),
                                     [&](const auto& w) { return w.text == label; });
        ASSERT_NE(at, words.end()) << label << " (a number running into column A joins its word)";
        // Points from the page's edge: the margin of 0.25 inch, then the columns before.
        const double cellLeft = 18 + left / 20.0;
        const double cellRight = cellLeft + c.width / 20.0;
        std::string shown;
        for (const auto& w : words) {
            if (&w == &*at || w.page != at->page || std::abs(w.yMin - at->yMin) > 2)
                continue;
            shown += w.text;
            EXPECT_GE(w.xMin, cellLeft - 0.5) << c.value << " in " << c.width << ": " << w.text;
            EXPECT_LE(w.xMax, cellRight + 0.5) << c.value << " in " << c.width << ": " << w.text;
        }
        std::string expected = c.shows;
        std::erase(expected, ' ');
        if (expected == "#") {
            EXPECT_FALSE(shown.empty()) << c.value << " in " << c.width;
            EXPECT_EQ(shown.find_first_not_of('#'), std::string::npos)
                << c.value << " in " << c.width << " shows " << shown;
        } else {
            EXPECT_EQ(shown, expected) << c.value << " in " << c.width;
        }
        left += c.width;
    }
}

TEST_F(PrintTest, ANumberTooWideShowsAsMarksOnScreenToo) {
    // B1 holds an amount too wide for its column, B2 as many "#" marks as the column holds,
    // aligned as a number: the two cells look the same.
    auto& b = *book;
    b.ViewOption(1, false);
    b.ViewOption(72, false);
    b.ColWidth(1, 1500);
    b.ColWidth(2, 1500);
    b.NumberRC(1, 2, -99999986000000);
    b.SetActiveCell(1, 2);
    b.NumberFormat("#,##0 ;(#,##0 )");
    const int cellWidth = 1500 / 15;
    const QFontMetricsF metrics(QFont("Arial", 10), &b);
    const auto marks = static_cast<qsizetype>((cellWidth - 4) / metrics.horizontalAdvance(u'#'));
    b.TextRC(2, 2, QString(marks, u'#').toStdString());
    b.SetActiveCell(2, 2);
    wb::Alignment right;
    right.horizontal = wb::Alignment::Horizontal::Right;
    b.SetAlignment(right);
    b.SetActiveCell(5, 5);
    QApplication::processEvents();
    const QImage screen = b.grab().toImage();
    const int rowHeight = b.RowHeight(1) / 15;
    const QRect amount(cellWidth, 0, cellWidth - 1, rowHeight - 1);
    EXPECT_EQ(screen.copy(amount), screen.copy(amount.translated(0, rowHeight)));
}

// How many of the pixels of a vertical line from (x, top) to (x, bottom) are dark.
double darkShare(const QImage& image, int x, int top, int bottom) {
    int dark = 0;
    for (int y = top; y <= bottom; ++y)
        dark += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    return static_cast<double>(dark) / (bottom - top + 1);
}

// Whether some pixel column within `reach` of x holds a line down the band top to bottom.
bool lineNear(const QImage& image, int x, int top, int bottom, int reach) {
    for (int dx = -reach; dx <= reach; ++dx) {
        if (darkShare(image, x + dx, top, bottom) > 0.9)
            return true;
    }
    return false;
}

TEST_F(PrintTest, GridlinesLeaveATextThatRunsOverEmptyCellsWholeOnPaperAsOnScreen) {
    auto& b = *book;
    b.ViewOption(1, false);
    b.ViewOption(72, false);
    b.ViewOption(75, true);
    b.ColWidth(1, 1500);
    b.ColWidth(2, 1500);
    b.RowHeight(1, 600);
    b.RowHeight(2, 600);
    b.TextRC(1, 1, "A long title that runs on over the empty cells to its right");
    b.TextRC(2, 1, "Left");
    b.TextRC(2, 2, "Right");
    b.DefinedName("Print_Area", "$A$1:$D$2");
    b.PrintOption(37, true);

    // On paper at 100 dpi: column A ends 0.5 + 1500/1440 inch from the left, the rows start an
    // inch from the top, each 600 twips high; the bands leave out the horizontal gridlines.
    const QImage page = firstPage(printArea(), 100);
    ASSERT_FALSE(page.isNull());
    const int x = static_cast<int>(std::lround((0.5 + 1500.0 / 1440) * 100));
    const int row = 600 * 100 / 1440;
    EXPECT_FALSE(lineNear(page, x, 100 + 3, 100 + row - 3, 2)) << "on paper, under the title";
    EXPECT_TRUE(lineNear(page, x, 100 + row + 3, 100 + 2 * row - 3, 2))
        << "on paper, between two cells";

    b.SetActiveCell(5, 5); // the active cell's frame away from the lines looked at
    QApplication::processEvents();
    const QImage screen = b.grab().toImage();
    const int sx = 1500 / 15 - 1;
    const int srow = 600 / 15;
    EXPECT_FALSE(lineNear(screen, sx, 2, srow - 3, 1)) << "on screen, under the title";
    EXPECT_TRUE(lineNear(screen, sx, srow + 2, 2 * srow - 3, 1)) << "on screen, between cells";
}

TEST_F(PrintTest, InputsPrintPlainWhileTheReportsOwnShadingPrints) {
    auto& b = *book;
    b.ColWidth(1, 2000);
    b.ColWidth(2, 2000);
    b.RowHeight(1, 600);
    const wb::Color grey = wb::rgbColor(0xE0, 0xE0, 0xE0);
    const wb::Color yellow = wb::rgbColor(0xFF, 0xFF, 0x00);
    const wb::Color magenta = wb::rgbColor(0xFF, 0x00, 0xFF);
    b.NumberRC(1, 1, 1250);
    b.SetActiveCell(1, 1);
    b.SetPattern(1, grey, grey); // a worked-out amount, locked
    b.NumberRC(1, 2, 3500);
    b.SetActiveCell(1, 2);
    b.SetPattern(1, yellow, yellow); // a default typed over: an input
    b.SetFont("Arial", 10, false, true, false, false, magenta, false, false);
    b.SetProtection(false, false);
    b.DefinedName("Print_Area", "$A$1:$B$1");

    const QImage page = firstPage(printArea(), 100);
    ASSERT_FALSE(page.isNull());
    // Near the left edge of each cell, clear of its right-aligned amount.
    const int y = 100 + 300 * 100 / 1440;
    const QColor amount = page.pixelColor(static_cast<int>(0.5 * 100) + 8, y);
    const QColor input = page.pixelColor(static_cast<int>((0.5 + 2000.0 / 1440) * 100) + 8, y);
    EXPECT_EQ(qGray(amount.rgb()), 0xE0) << "the locked amount keeps its shade";
    EXPECT_EQ(input, QColor(Qt::white)) << "the input prints without its yellow";
    for (int py = 0; py < page.height(); ++py) {
        for (int px = 0; px < page.width(); ++px) {
            const QColor c = page.pixelColor(px, py);
            ASSERT_FALSE(c.red() > 150 && c.blue() > 150 && c.green() < 100)
                << "the override colour of the input prints black, at " << px << "," << py;
        }
    }
}

TEST_F(PrintTest, APrintGoesOnBelowTheLastOneWhenAskedAndItsFirstRowFits) {
    auto& b = *book;
    b.workbook().SheetName(1, "Report");
    for (int r = 1; r <= 70; ++r)
        b.TextRC(r, 1, "Line " + std::to_string(r));
    b.TextRC(80, 1, "Tall row");
    b.RowHeight(80, 12000); // more than a page's half
    const auto path = pdf();
    std::filesystem::remove(path);
    b.printToFile(path);
    const auto print = [&](const char* area, bool goOn) {
        b.DefinedName("Print_Area", area);
        if (goOn)
            b.continueOnPage();
        b.FilePrint(false);
    };
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, bool>> prints;
        std::vector<std::vector<const char*>> pages; // the first and last line of each page
    };
    const Case cases[] = {
        {"two parts, one page",
         {{"Report!$A$1:$A$3", false}, {"Report!$A$5:$A$6", true}},
         {{"Line 1", "Line 6"}}},
        {"a new page unless asked",
         {{"Report!$A$1:$A$3", false}, {"Report!$A$5:$A$6", false}},
         {{"Line 1", "Line 3"}, {"Line 5", "Line 6"}}},
        {"going on after a part of two pages",
         {{"Report!$A$1:$A$60", false}, {"Report!$A$61:$A$62", true}},
         {{"Line 1", ""}, {"", "Line 62"}}},
        {"a first row that does not fit goes to a new page",
         {{"Report!$A$1:$A$40", false}, {"Report!$A$80:$A$80", true}},
         {{"Line 1", "Line 40"}, {"Tall row", "Tall row"}}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path);
        b.beginPrintDocument();
        for (const auto& [area, goOn] : c.prints)
            print(area, goOn);
        b.endPrintDocument();
        const auto pages = pdfTextPages(path);
        ASSERT_EQ(pages.size(), c.pages.size()) << c.what;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const std::vector<std::string> lines = pageLines(pages[i]);
            ASSERT_FALSE(lines.empty()) << c.what;
            for (std::size_t end = 0; end < 2; ++end) {
                const std::string& line = end == 0 ? lines.front() : lines.back();
                if (*c.pages[i][end]) {
                    EXPECT_EQ(line, c.pages[i][end]) << c.what << ", page " << i + 1;
                }
            }
        }
    }
    b.continueOnPage(); // outside a document: nothing happens
    print("Report!$A$1:$A$1", false);
    EXPECT_EQ(pdfTextPages(path).size(), 1u);
}

// A page that begins inside a table begins with that table's heading rows; a page never ends
// on a heading whose table goes on, nor repeats a heading it begins with anyway.
TEST_F(PrintTest, APageThatBeginsInsideATableRepeatsItsHeadings) {
    auto& b = *book;
    b.workbook().SheetName(1, "Report");
    b.DefinedName("Print_Area", "Report!$A$1:$A$160");
    // Two tables: the first headed by row 2, the second by two rows from `secondHead`.
    const auto fill = [&](int secondHead) {
        b.TextRC(1, 1, "Report title");
        b.TextRC(2, 1, "First heading");
        for (int r = 3; r < secondHead; ++r)
            b.TextRC(r, 1, "First row " + std::to_string(r));
        b.TextRC(secondHead, 1, "Second heading");
        b.TextRC(secondHead + 1, 1, "Second heading, line 2");
        for (int r = secondHead + 2; r <= 160; ++r)
            b.TextRC(r, 1, "Second row " + std::to_string(r));
    };

    // Where the first page ends when nothing repeats.
    fill(70);
    const auto plainPages = pdfTextPages(printArea());
    ASSERT_GE(plainPages.size(), 3u);
    const std::vector<std::string> firstPage = pageLines(plainPages[0]);
    const int lastOnFirst = std::stoi(firstPage.back().substr(firstPage.back().rfind(' ') + 1));
    ASSERT_LT(lastOnFirst, 70);

    // The first table goes on at the top of the second page, under its heading.
    b.PrintTitles({{2, 2}, {70, 71}});
    const auto repeated = pdfTextPages(printArea());
    ASSERT_GE(repeated.size(), 3u);
    const std::vector<std::string> secondPage = pageLines(repeated[1]);
    ASSERT_GE(secondPage.size(), 2u);
    EXPECT_EQ(secondPage[0], "First heading");
    EXPECT_EQ(secondPage[1], "First row " + std::to_string(lastOnFirst + 1));

    // The second heading placed across the first page's foot (its second line would begin
    // the next page), then wholly at the foot.
    for (int secondHead : {lastOnFirst, lastOnFirst - 1}) {
        SCOPED_TRACE("the second heading on rows " + std::to_string(secondHead) + " and " +
                     std::to_string(secondHead + 1));
        fill(secondHead);
        b.PrintTitles({{2, 2}, {secondHead, secondHead + 1}});
        const auto pages = pdfTextPages(printArea());
        ASSERT_GE(pages.size(), 3u);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const std::vector<std::string> lines = pageLines(pages[i]);
            ASSERT_GE(lines.size(), 3u);
            if (i == 0) {
                EXPECT_EQ(lines[0], "Report title");
                EXPECT_EQ(lines[1], "First heading");
            } else {
                EXPECT_EQ(lines[0], "Second heading") << "page " << i + 1;
                EXPECT_EQ(lines[1], "Second heading, line 2") << "page " << i + 1;
                EXPECT_TRUE(lines[2].starts_with("Second row ")) << "page " << i + 1;
            }
            EXPECT_FALSE(lines.back().starts_with("Second heading")) << "page " << i + 1;
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "Second heading"), i == 0 ? 0 : 1)
                << "page " << i + 1;
        }
        // No row is lost or printed twice.
        int rows = 0;
        for (const auto& page : pages) {
            for (const std::string& line : pageLines(page))
                rows += line.starts_with("First row ") || line.starts_with("Second row ");
        }
        EXPECT_EQ(rows, 160 - 4);
    }
    b.PrintTitles({});
    EXPECT_EQ(pdfTextPages(printArea()).size(), plainPages.size());
}

// Without a printer the paper is the one the locale names, and US Letter where the locale names
// none: the C and POSIX locales give every system A4 only because they must give something.
TEST_F(PrintTest, WithoutAPrinterThePaperIsUSLetterUnlessTheLocaleNamesOne) {
    struct Env {
        const char* all;
        const char* paper;
        const char* lang;
    };
    const Env cases[] = {
        {nullptr, nullptr, "C"},
        {nullptr, nullptr, "POSIX"},
        {nullptr, nullptr, nullptr},
        {"C.UTF-8", nullptr, "de_DE.UTF-8"},
        {nullptr, "C", "en_GB.UTF-8"},
        {nullptr, "xx_NOWHERE.UTF-8", nullptr}, // a locale the system does not have
    };
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    const auto set = [](const char* name, const char* value) {
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    };
    book->TextRC(1, 1, "A line");
    book->DefinedName("Print_Area", "$A$1:$A$1");
    for (const Env& e : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + (e.all ? e.all : "") +
                     " LC_PAPER=" + (e.paper ? e.paper : "") + " LANG=" + (e.lang ? e.lang : ""));
        set("LC_ALL", e.all);
        set("LC_PAPER", e.paper);
        set("LANG", e.lang);
        const auto sizes = common::testing::pdfPageSizes(printArea());
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_NEAR(sizes[0].first, 612, 0.5);  // 8.5 inches
        EXPECT_NEAR(sizes[0].second, 792, 0.5); // 11 inches
    }
    for (const Saved& s : saved)
        set(s.name, s.value ? s.value->c_str() : nullptr);
}

TEST(Paper, TheLocaleOfThePaperAndWhetherItNamesOne) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* locale;
        bool namesNone;
    };
    const Case cases[] = {
        {{}, "", true},
        {{{"LANG", "C"}}, "C", true},
        {{{"LANG", "POSIX"}}, "POSIX", true},
        {{{"LANG", "C.UTF-8"}}, "C.UTF-8", true},
        {{{"LANG", "C.utf8"}}, "C.utf8", true},
        {{{"LANG", "en_US.UTF-8"}}, "en_US.UTF-8", false},
        {{{"LANG", "en_US.UTF-8"}, {"LC_PAPER", "de_DE.UTF-8"}}, "de_DE.UTF-8", false},
        {{{"LANG", "en_US.UTF-8"}, {"LC_PAPER", "de_DE"}, {"LC_ALL", "C"}}, "C", true},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_PAPER", ""}}, "fr_FR.UTF-8", false},
        {{{"LANG", "Catalan"}}, "Catalan", false},
    };
    for (const Case& c : cases) {
        static const std::map<std::string, std::string>* env = nullptr;
        env = &c.env;
        const std::string name = paperLocaleName([](const char* variable) -> const char* {
            const auto it = env->find(variable);
            return it == env->end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(name, c.locale);
        EXPECT_EQ(namesNoPaper(name), c.namesNone) << name;
    }
    EXPECT_EQ(kLetterMm, (PaperMm{216, 279}));
}

} // namespace
} // namespace wbview::test
