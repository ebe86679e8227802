// Printing a sheet's print area as a paginated report: page header and footer from the page
// texts, the sheet's margins, the cells' own look, and the print options. Which rows and
// columns go on which page, and where, is worked out by wb::layOutPages; this file opens the
// printer and paints the pages. Nothing of the screen (selection, scroll bars, frozen panes)
// reaches the paper.

#include "bookdata.h"
#include "cellpaint.h"
#include "pagetext.h"
#include "paper.h"
#include "uiservices/uiservices.h"
#include "wbcore/dateserial.h"
#include "wbcore/error.h"
#include "wbcore/numberformat.h"
#include "wbcore/pagelayout.h"
#include "wbcore/reftext.h"
#include "wbview/chart.h"
#include "wbview/f1book.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <utility>

namespace wbview {

namespace {

struct PrintRange {
    int row1 = 1, col1 = 1, row2 = 0, col2 = 0;
};

// The rectangle of the sheet's Print_Area, or its used range when the name is not defined.
PrintRange printRange(const F1Book& book) {
    const std::string definition = book.DefinedName("Print_Area");
    if (definition.empty()) {
        return {1, 1, book.LastRow(), book.LastCol()};
    }
    const auto fail = [&](const std::string& why) {
        throw wb::WorkbookError(wb::ErrorNumber::ControlState,
                                "Print_Area \"" + definition + "\" " + why, "F1Book");
    };
    const auto [sheetName, ref] = wb::splitSheetRef(definition);
    if (sheetName && *sheetName != book.SheetName(book.Sheet())) {
        fail("is not on the sheet shown");
    }
    const auto cells = wb::readRangeRef(ref);
    if (!cells)
        fail("is not a range");
    return {cells->row1, cells->col1, cells->row2, cells->col2};
}

// The font of one run of a page text.
QFont pageTextFont(const PageTextRun& run) {
    QFont font("Arial");
    font.setPointSizeF(run.points);
    font.setBold(run.bold);
    return font;
}

// The height of one line of a page text on `device`: its tallest run, or the plain font's
// for an empty line.
int pageTextLineHeight(QPaintDevice* device, const std::vector<PageTextRun>& line) {
    if (line.empty())
        return QFontMetrics(pageTextFont({}), device).height();
    int height = 0;
    for (const auto& run : line)
        height = std::max(height, QFontMetrics(pageTextFont(run), device).height());
    return height;
}

// The height of a page text block on `device`: that of its tallest section.
int pageTextHeight(QPaintDevice* device, const PageText& page) {
    const auto blockHeight = [&](const PageTextSection& section) {
        int height = 0;
        for (const auto& line : section.lines)
            height += pageTextLineHeight(device, line);
        return height;
    };
    return std::max({blockHeight(page.left), blockHeight(page.center), blockHeight(page.right)});
}

// One page text block drawn between `left` and `right` from `top` down (or up from `top` when
// `fromBottom`).
void drawPageText(QPainter& painter, const PageText& page, int left, int right, int top,
                  bool fromBottom) {
    QPaintDevice* device = painter.device();
    const int origin = fromBottom ? top - pageTextHeight(device, page) : top;
    const auto drawSection = [&](const PageTextSection& section, int align) {
        int y = origin;
        for (const auto& line : section.lines) {
            int width = 0;
            for (const auto& run : line) {
                width += QFontMetrics(pageTextFont(run), device)
                             .horizontalAdvance(QString::fromStdString(run.text));
            }
            int x = align == 0 ? left : (align == 1 ? (left + right - width) / 2 : right - width);
            const int h = pageTextLineHeight(device, line);
            for (const auto& run : line) {
                const QFont font = pageTextFont(run);
                painter.setFont(font);
                const QString text = QString::fromStdString(run.text);
                const QFontMetrics metrics(font, device);
                painter.drawText(x, y + h - metrics.descent(), text);
                x += metrics.horizontalAdvance(text);
            }
            y += h;
        }
    };
    painter.setPen(Qt::black);
    drawSection(page.left, 0);
    drawSection(page.center, 1);
    drawSection(page.right, 2);
}

// A drawing object of `sheet` as the report shows it, drawn into `rect` with its text `scale`
// times the screen size: a choice (a list or combo box) as the item chosen and a check box
// with its mark and caption, each as a cell's text of the row the object begins in (`row`:
// its top and height), so that they read on one line with the labels beside them; an option
// group as its caption over the item chosen; a chart as its pie of the workbook's values. A
// button is a control of the screen and prints nothing.
void drawObject(QPainter& painter, const wb::Workbook& book, int sheet,
                const wb::DrawingObject& object, const QRect& rect, Band row, int padding,
                double scale) {
    using Kind = wb::DrawingObject::Kind;
    QFont font("Arial");
    font.setPointSizeF(std::max(1.0, (object.kind == Kind::Chart ? 8 : 10) * scale));
    painter.setFont(font);
    const QFontMetrics metrics(font, painter.device());
    const int line = metrics.height();
    const int pad = std::max(1, line / 5);
    const QPen pen(Qt::black, 0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    const auto chosen = object.chosenItem();
    const QString chosenItem = chosen ? text(object.items[*chosen]) : QString();
    const auto drawLine = [&](int y, const QString& s) {
        painter.drawText(QRect(rect.left() + pad, y, rect.width() - 2 * pad, line),
                         Qt::AlignLeft | Qt::AlignVCenter, s);
    };
    // The line of a cell's text in the object's first row: at its foot, as cells align.
    const QRect cellLine(rect.left() + padding, row.pos, rect.width() - 2 * padding, row.size);
    switch (object.kind) {
    case Kind::Button:
        break;
    case Kind::CheckBox: {
        const int box = line * 2 / 3;
        const int middle = row.pos + row.size - line / 2;
        const QRect mark(cellLine.left(), middle - box / 2, box, box);
        painter.drawRect(mark);
        if (object.value != 0) {
            painter.drawLine(mark.topLeft(), mark.bottomRight());
            painter.drawLine(mark.topRight(), mark.bottomLeft());
        }
        painter.drawText(cellLine.adjusted(box + padding, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom,
                         text(object.caption));
        break;
    }
    case Kind::ListBox:
    case Kind::ComboBox:
        painter.drawText(cellLine, Qt::AlignLeft | Qt::AlignBottom, chosenItem);
        break;
    case Kind::OptionGroup:
        if (!object.caption.empty()) {
            drawLine(rect.top(), text(object.caption));
        }
        drawLine(rect.top() + (object.caption.empty() ? 0 : line), chosenItem);
        break;
    case Kind::Chart:
        drawPieChart(painter, rect, pieData(book, sheet, object), scale);
        break;
    }
}

// The cells, headings and drawing objects of one print's pages, each page painted at the places
// its layout gives.
struct PagePainter {
    QPainter& painter;
    QPaintDevice& printer; // the resolution texts are measured at
    const wb::Workbook& book;
    int sheet = 0;
    const wb::SheetLayout& sheetLayout; // the sheet's own twips, where the objects lie
    const wb::ObjectList& objects;
    std::vector<wb::ObjectId> charts; // the sheet's charts that are drawn (drawnCharts)
    std::function<const wb::CellFormat&(int, int)> formatOf;
    const wb::PageLayout& pages;
    int left = 0; // the left edge of the row headings
    bool headings = false;
    int gridline = 0; // the gridlines' thickness, 0 where none print
    int padding = 0;  // kept free at both sides of a cell's text
    FontCache fonts{};

    void paint(const wb::PrintedPage& page) {
        if (headings)
            paintHeadings(page);
        // Fills, but not those of the inputs: the colours that mark an input or a default
        // on screen are no part of the report.
        for (const Band& r : page.rows) {
            for (const Band& c : page.cols) {
                const wb::CellFormat& format = formatOf(r.index, c.index);
                if (format.pattern().pattern != 0 && !isInput(format)) {
                    painter.fillRect(QRect(c.pos, r.pos, c.size, r.size),
                                     colorOf(format.pattern().fore));
                }
            }
        }
        const auto textWidth = [&](const wb::CellFormat& format, const QString& text) {
            return QFontMetricsF(fonts.font(printedFont(format)), &printer).horizontalAdvance(text);
        };
        const PlacedTexts placed =
            placeTexts(book, sheet, page.rows, page.cols, formatOf, textWidth, padding);
        if (gridline > 0) {
            drawGridlines(painter, page.rows, page.cols, placed.underText, gridline, Qt::gray,
                          true);
        }
        for (const PlacedText& t : placed.texts) {
            const wb::Font font = printedFont(*t.format);
            drawCellText(painter, fonts, t.rect, padding,
                         font == t.format->font() ? *t.format : t.format->withFont(font), t.value,
                         t.text, false);
        }
        paintObjects(page);
    }

    // A cell's font as printed: scaled with the page, and black for an input, whose colours
    // (a default's override marks) belong to the screen.
    wb::Font printedFont(const wb::CellFormat& format) const {
        wb::Font font = format.font();
        if (pages.scale != 1.0) {
            font.size = std::max(1, static_cast<int>(std::lround(font.size * pages.scale)));
        }
        if (isInput(format)) {
            font.color = 0;
        }
        return font;
    }

    // The column letters above the page's columns and the row numbers left of its rows.
    void paintHeadings(const wb::PrintedPage& page) {
        painter.setPen(Qt::black);
        QFont font("Arial");
        font.setPointSizeF(9 * pages.scale);
        painter.setFont(font);
        for (const Band& c : page.cols) {
            const QRect rect(c.pos, page.span.top, c.size, pages.headingHeight);
            painter.drawRect(rect);
            painter.drawText(rect, Qt::AlignCenter,
                             QString::fromStdString(wb::columnLetters(c.index)));
        }
        for (const Band& r : page.rows) {
            const QRect rect(left, r.pos, pages.headingWidth, r.size);
            painter.drawRect(rect);
            painter.drawText(rect, Qt::AlignCenter, QString::number(r.index));
        }
    }

    // The visible drawing objects over the page's own rows (below any headings it repeats), of
    // the charts those the sheet draws, placed in sheet twips from the page's first cell and
    // scaled like the cells; cut at the page's cells. Whether an object lies over the page, and the
    // row it begins in, are decided in sheet twips, where an object that begins on a row boundary
    // begins in that row.
    void paintObjects(const wb::PrintedPage& page) {
        const std::span<const Band> cols = page.cols;
        const std::span<const Band> rows = std::span(page.rows).subspan(page.titleRows);
        if (cols.empty() || rows.empty())
            return;
        const QRect cells(cols.front().pos, rows.front().pos,
                          cols.back().pos + cols.back().size - cols.front().pos,
                          rows.back().pos + rows.back().size - rows.front().pos);
        const std::int64_t originX = sheetLayout.colLeft(cols.front().index);
        const std::int64_t originY = sheetLayout.rowTop(rows.front().index);
        const std::int64_t endX =
            sheetLayout.colLeft(cols.back().index) + sheetLayout.colWidth(cols.back().index);
        const std::int64_t endY =
            sheetLayout.rowTop(rows.back().index) + sheetLayout.rowHeight(rows.back().index);
        for (const auto& object : objects.objects()) {
            const auto& p = object.position;
            // In 64 bits: a place and a size may each come near 2^31 twips.
            if (!object.visible || p.left >= endX || std::int64_t{p.left} + p.width <= originX ||
                p.top >= endY || std::int64_t{p.top} + p.height <= originY)
                continue;
            if (object.kind == wb::DrawingObject::Kind::Chart &&
                std::ranges::find(charts, object.id) == charts.end())
                continue;
            const QRect place(cells.left() + pages.dots(p.left - originX),
                              cells.top() + pages.dots(p.top - originY), pages.dots(p.width),
                              pages.dots(p.height));
            // The row the object begins in (the page's first when it begins above).
            Band row = rows.front();
            for (const Band& r : rows) {
                if (sheetLayout.rowTop(r.index) <= p.top)
                    row = r;
            }
            painter.save();
            painter.setClipRect(cells);
            drawObject(painter, book, sheet, object, place, row, padding, pages.scale);
            painter.restore();
        }
    }
};

} // namespace

// The document that the pages of one or more print areas go into: the chosen printer and the
// painter open on it.
struct PrintDocument {
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    bool open = false;      // the printer is chosen and the painter is on it
    bool cancelled = false; // the user cancelled the print dialog
    bool firstPage = true;
    // Where the last print ended on its last page (device units: the place below its last row
    // and the bottom of that page's room), and whether the next print goes on there
    // (continueOnPage).
    wb::PageSpan end;
    bool continueNext = false;
};

void F1Book::PrintDocumentDeleter::operator()(PrintDocument* document) const {
    if (document->painter.isActive()) {
        document->painter.end();
    }
    delete document;
}

void F1Book::beginPrintDocument() {
    if (m_printDocument) {
        throw wb::WorkbookError(wb::ErrorNumber::ControlState, "a print document is already open",
                                "F1Book");
    }
    m_printDocument.reset(new PrintDocument);
}

void F1Book::endPrintDocument() {
    m_printDocument.reset();
}

void F1Book::continueOnPage() {
    if (m_printDocument) {
        m_printDocument->continueNext = true;
    }
}

bool F1Book::FilePrint(bool showDialog) {
    EndEdit();
    const PrintRange range = printRange(*this);
    const wb::PageSetup& setup = pageSetupOf(m_sheet);

    // Outside a document this print is a document of its own.
    std::unique_ptr<PrintDocument, PrintDocumentDeleter> single;
    if (!m_printDocument) {
        single.reset(new PrintDocument);
    }
    PrintDocument& document = single ? *single : *m_printDocument;
    if (document.cancelled) {
        return false;
    }
    QPrinter& printer = document.printer;
    QPainter& painter = document.painter;
    if (!document.open) {
        printer.setFullPage(true);
        printer.setDocName(QString::fromStdString(SheetName(m_sheet)));
        if (!m_printFile.empty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(m_printFile.string()));
        }
        // A printer names its own paper; a file, or a system without a printer, starts on the
        // paper of the system's locale, and on US Letter where the locale names none.
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            const PaperMm paper = defaultPaper();
            printer.setPageSize(QPageSize(QSizeF(paper.width, paper.height), QPageSize::Millimeter,
                                          QString(), QPageSize::FuzzyMatch));
        }
        // The dialog only chooses the printer: from here on the printout is the same as the
        // one printed to a file.
        if (showDialog) {
            const QString proposed = QString::fromStdString(m_proposedPrintFile.string());
            const bool propose = m_printFile.empty() && !proposed.isEmpty();
            if (propose && printer.outputFormat() == QPrinter::PdfFormat) {
                printer.setOutputFileName(proposed);
            }
            QPrintDialog dialog(&printer, this);
            // Print to File of a dialog that starts on a printer offers the same file.
            if (auto* field = dialog.findChild<QLineEdit*>("filename"); propose && field) {
                field->setText(proposed);
            }
            if (dialog.exec() != QDialog::Accepted) {
                document.cancelled = true;
                return false;
            }
        }
        if (!printer.isValid()) {
            throw wb::WorkbookError(wb::ErrorNumber::ControlState, "no printer is available",
                                    "F1Book");
        }
        if (!painter.begin(&printer)) {
            throw wb::WorkbookError(wb::ErrorNumber::ControlState, "the printer cannot be opened",
                                    "F1Book");
        }
        document.open = true;
    }

    // Device units: the printer's dots; a twip is 1/1440 inch.
    const double dpi = printer.resolution();
    const auto inch = [&](double inches) { return static_cast<int>(std::lround(inches * dpi)); };
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    const int marginTop = inch(setup.printMargin(43));
    const int marginBottom = inch(setup.printMargin(45));

    // Today's date comes from the UI services, so a test can pin the date a page shows.
    const ui::Date today = m_services.today();
    const std::string date =
        wb::shortDateText(wb::serialFromDate(today.year, today.month, today.day).value_or(0));
    const std::string time = QTime::currentTime().toString("h:mm AP").toStdString();
    const PageText header = parsePageText(setup.printText(40), date, time);
    const PageText footer = parsePageText(setup.printText(41), date, time);
    // The page header keeps to the top margin and pushes the cells down if it is taller; the
    // footer likewise at the foot.
    const int headerTop = paper.top() + std::min(inch(0.3), marginTop / 2);
    const int footerBottom = paper.bottom() - std::min(inch(0.3), marginBottom / 2);

    // The rows and columns of the print range with their sizes, laid out on pages.
    const bool headings = setup.printOption(35);
    const wb::SheetLayout& layout = layoutOf(m_sheet);
    wb::PageLayoutInput in;
    for (int r = range.row1; r <= range.row2; ++r)
        in.rows.push_back({r, layout.rowHeight(r)});
    for (int c = range.col1; c <= range.col2; ++c)
        in.cols.push_back({c, layout.colWidth(c)});
    in.headingWidth = headings ? 600 : 0;
    in.headingHeight = headings ? layout.defaultRowHeight() : 0;
    in.titles = m_printTitles;
    in.fitWidth = setup.printOption(48);
    in.dotsPerInch = dpi;
    in.left = paper.left() + inch(setup.printMargin(42));
    in.right = paper.right() - inch(setup.printMargin(44));
    in.body = {std::max(paper.top() + marginTop,
                        headerTop + pageTextHeight(painter.device(), header) + inch(0.1)),
               std::min(paper.bottom() - marginBottom,
                        footerBottom - pageTextHeight(painter.device(), footer) - inch(0.1))};
    // A print that goes on below the last one starts on its page when its first row fits.
    if (std::exchange(document.continueNext, false) && !document.firstPage)
        in.goOnAt = document.end;
    const wb::PageLayout pages = wb::layOutPages(in);

    PagePainter pagePainter{
        .painter = painter,
        .printer = printer,
        .book = workbook(),
        .sheet = m_sheet,
        .sheetLayout = layout,
        .objects = objectsOf(m_sheet),
        .charts = drawnCharts(workbook(), m_sheet, objectsInShareOrder(m_sheet)),
        .formatOf = [this](int row, int col) -> const wb::CellFormat& {
            return formatAt(m_sheet, row, col);
        },
        .pages = pages,
        .left = in.left,
        .headings = headings,
        .gridline =
            setup.printOption(37) ? std::max(1, static_cast<int>(std::lround(dpi / 300))) : 0,
        .padding = inch(0.03),
    };
    for (const wb::PrintedPage& page : pages.pages) {
        if (page.newPage) {
            if (!document.firstPage)
                printer.newPage();
            document.firstPage = false;
            drawPageText(painter, header, in.left, in.right, headerTop, false);
            drawPageText(painter, footer, in.left, in.right, footerBottom, true);
        }
        pagePainter.paint(page);
        document.end = {page.end, page.span.bottom};
    }
    return true;
}

} // namespace wbview
