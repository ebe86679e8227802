// Printing a sheet's print area as a paginated report: page header and footer from the page
// texts, the sheet's margins, the cells' own look, and the print options. Nothing of the
// screen (selection, scroll bars, frozen panes) reaches the paper.

#include "bookdata.h"
#include "cellpaint.h"
#include "pagetext.h"
#include "paper.h"
#include "uiservices/uiservices.h"
#include "wbcore/dateserial.h"
#include "wbcore/error.h"
#include "wbcore/numberformat.h"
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

// One page text block drawn between `left` and `right` from `top` down (or up from `top` when
// `fromBottom`); returns its height in device units.
int drawPageText(QPainter& painter, const PageText& page, int left, int right, int top,
                 bool fromBottom) {
    const auto fontOf = [](const PageTextRun& run) {
        QFont font("Arial");
        font.setPointSizeF(run.points);
        font.setBold(run.bold);
        return font;
    };
    const auto lineHeight = [&](const std::vector<PageTextRun>& line) {
        int height = QFontMetrics(fontOf({}), painter.device()).height(); // an empty line
        if (!line.empty()) {
            height = 0;
            for (const auto& run : line) {
                height = std::max(height, QFontMetrics(fontOf(run), painter.device()).height());
            }
        }
        return height;
    };
    const auto blockHeight = [&](const PageTextSection& section) {
        int height = 0;
        for (const auto& line : section.lines)
            height += lineHeight(line);
        return height;
    };
    const int height =
        std::max({blockHeight(page.left), blockHeight(page.center), blockHeight(page.right)});
    const int origin = fromBottom ? top - height : top;
    const auto drawSection = [&](const PageTextSection& section, int align) {
        int y = origin;
        for (const auto& line : section.lines) {
            int width = 0;
            for (const auto& run : line) {
                width += QFontMetrics(fontOf(run), painter.device())
                             .horizontalAdvance(QString::fromStdString(run.text));
            }
            int x = align == 0 ? left : (align == 1 ? (left + right - width) / 2 : right - width);
            const int h = lineHeight(line);
            for (const auto& run : line) {
                const QFont font = fontOf(run);
                painter.setFont(font);
                const QString text = QString::fromStdString(run.text);
                const QFontMetrics metrics(font, painter.device());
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
    return height;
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
    const int chosen = static_cast<int>(std::lround(object.value)) - 1; // -1: none
    const QString chosenItem = chosen >= 0 && chosen < static_cast<int>(object.items.size())
                                   ? text(object.items[static_cast<std::size_t>(chosen)])
                                   : QString();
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

} // namespace

// The document that the pages of one or more print areas go into: the chosen printer and the
// painter open on it.
struct PrintDocument {
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    bool open = false;      // the printer is chosen and the painter is on it
    bool cancelled = false; // the user cancelled the print dialog
    bool firstPage = true;
    // Where the last print ended on its last page (device units), and whether the next print
    // goes on there (continueOnPage).
    int endY = 0;
    int endBottom = 0;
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
    const int marginLeft = inch(setup.printMargin(42));
    const int marginTop = inch(setup.printMargin(43));
    const int marginRight = inch(setup.printMargin(44));
    const int marginBottom = inch(setup.printMargin(45));

    // Today's date comes from the UI services, so a test can pin the date a page shows.
    const ui::Date today = m_services.today();
    const std::string date =
        wb::shortDateText(wb::serialFromDate(today.year, today.month, today.day).value_or(0));
    const std::string time = QTime::currentTime().toString("h:mm AP").toStdString();
    const PageText header = parsePageText(setup.printText(40), date, time);
    const PageText footer = parsePageText(setup.printText(41), date, time);

    const bool headings = setup.printOption(35);
    const bool gridlines = setup.printOption(37);
    const bool fitWidth = setup.printOption(48);

    // The rows and columns to print (hidden ones are left out) with their sizes in twips.
    std::vector<std::pair<int, int>> rows;
    std::vector<std::pair<int, int>> cols;
    const auto& layout = layoutOf(m_sheet);
    for (int r = range.row1; r <= range.row2; ++r) {
        if (const int h = layout.rowHeight(r); h > 0)
            rows.push_back({r, h});
    }
    for (int c = range.col1; c <= range.col2; ++c) {
        if (const int w = layout.colWidth(c); w > 0)
            cols.push_back({c, w});
    }
    const int headingWidthTw = headings ? 600 : 0;
    const int headingHeightTw = headings ? layout.defaultRowHeight() : 0;

    // The header keeps to the top margin and pushes the body down if it is taller.
    const int headerTop = std::min(inch(0.3), marginTop / 2);
    const int bodyLeft = paper.left() + marginLeft;
    const int bodyRight = paper.right() - marginRight;
    int bodyTop = paper.top() + marginTop;
    int bodyBottom = paper.bottom() - marginBottom;

    const int totalWidthTw = headingWidthTw + [&] {
        int w = 0;
        for (const auto& c : cols)
            w += c.second;
        return w;
    }();
    const double twip = dpi / 1440.0;
    double scale = 1.0;
    if (fitWidth && totalWidthTw * twip > bodyRight - bodyLeft && totalWidthTw > 0) {
        scale = (bodyRight - bodyLeft) / (totalWidthTw * twip);
    }
    const auto dev = [&](int twips) { return static_cast<int>(std::lround(twips * twip * scale)); };
    FontCache fonts;

    // Split the columns into page-wide strips and the rows into page-high runs; pages go down
    // each strip, then across.
    std::vector<std::pair<std::size_t, std::size_t>> strips;
    for (std::size_t i = 0; i < cols.size();) {
        std::size_t j = i;
        int width = dev(headingWidthTw);
        while (j < cols.size() && (j == i || width + dev(cols[j].second) <= bodyRight - bodyLeft)) {
            width += dev(cols[j].second);
            ++j;
        }
        strips.push_back({i, j});
        i = j;
    }
    if (strips.empty())
        strips.push_back({0, 0});

    const auto startPage = [&] {
        if (!document.firstPage)
            printer.newPage();
        document.firstPage = false;
        const int used =
            drawPageText(painter, header, bodyLeft, bodyRight, paper.top() + headerTop, false);
        bodyTop = std::max(paper.top() + marginTop, paper.top() + headerTop + used + inch(0.1));
        const int footerUsed =
            drawPageText(painter, footer, bodyLeft, bodyRight,
                         paper.bottom() - std::min(inch(0.3), marginBottom / 2), true);
        bodyBottom = std::min(paper.bottom() - marginBottom,
                              paper.bottom() - std::min(inch(0.3), marginBottom / 2) - footerUsed -
                                  inch(0.1));
    };

    const wb::Workbook& book = workbook();
    const wb::ObjectList& objects = objectsOf(m_sheet);
    const auto formatOf = [&](int row, int col) -> const wb::CellFormat& {
        return formatAt(m_sheet, row, col);
    };
    // A cell's font as printed: scaled with the page, and black for an input, whose colours
    // (a default's override marks) belong to the screen.
    const auto printedFont = [&](const wb::CellFormat& format) {
        wb::Font font = format.font();
        if (scale != 1.0) {
            font.size = std::max(1, static_cast<int>(std::lround(font.size * scale)));
        }
        if (isInput(format)) {
            font.color = 0;
        }
        return font;
    };
    const auto textWidth = [&](const wb::CellFormat& format, const QString& text) {
        return QFontMetricsF(fonts.font(printedFont(format)), &printer).horizontalAdvance(text);
    };
    const int gridline = std::max(1, static_cast<int>(std::lround(dpi / 300)));
    const int cellPadding = inch(0.03);

    // The heading rows of the tables (PrintTitles) as places in `rows`, top to bottom. A page
    // that begins below a block, before the next one starts, repeats that block above its rows.
    struct TitleBlock {
        std::size_t first = 0, last = 0;
    };
    std::vector<TitleBlock> titles;
    for (const auto& [firstRow, lastRow] : m_printTitles) {
        const auto inBlock = [&](const std::pair<int, int>& r) {
            return r.first >= firstRow && r.first <= lastRow;
        };
        const auto first = std::find_if(rows.begin(), rows.end(), inBlock);
        if (first != rows.end()) {
            const auto last = std::find_if_not(first, rows.end(), inBlock) - 1;
            titles.push_back({static_cast<std::size_t>(first - rows.begin()),
                              static_cast<std::size_t>(last - rows.begin())});
        }
    }
    std::sort(titles.begin(), titles.end(),
              [](const TitleBlock& a, const TitleBlock& b) { return a.first < b.first; });
    // The block to repeat on a page that begins with `rows[ri]`: none where the page begins
    // with (or inside) a block of its own.
    const auto titleAbove = [&](std::size_t ri) -> const TitleBlock* {
        const TitleBlock* above = nullptr;
        for (const TitleBlock& t : titles) {
            if (t.first > ri)
                break;
            above = t.last < ri ? &t : nullptr;
        }
        return above;
    };

    // A print that goes on below the last one starts on its page when its first row fits.
    const bool goOn = std::exchange(document.continueNext, false) && !document.firstPage;
    bool firstPageOfPrint = true;
    for (const auto& [c1, c2] : strips) {
        std::size_t ri = 0;
        do {
            const int firstRowHeight = ri < rows.size() ? dev(rows[ri].second) : 0;
            if (firstPageOfPrint && goOn &&
                document.endY + dev(headingHeightTw) + firstRowHeight <= document.endBottom) {
                bodyTop = document.endY;
                bodyBottom = document.endBottom;
            } else {
                startPage();
            }
            firstPageOfPrint = false;
            const TitleBlock* repeated = titleAbove(ri);
            int y = bodyTop + dev(headingHeightTw);
            if (repeated) {
                for (std::size_t k = repeated->first; k <= repeated->last; ++k)
                    y += dev(rows[k].second);
            }
            std::size_t rj = ri;
            while (rj < rows.size() && (rj == ri || y + dev(rows[rj].second) <= bodyBottom)) {
                y += dev(rows[rj].second);
                ++rj;
            }
            // Headings at the foot of a page go to the next one with the rows they head.
            for (const TitleBlock& t : titles) {
                if (rj < rows.size() && t.first > ri && t.first < rj && t.last + 1 >= rj) {
                    for (std::size_t k = t.first; k < rj; ++k)
                        y -= dev(rows[k].second);
                    rj = t.first;
                }
            }
            // The rows and columns of this page at their places.
            std::vector<Band> colBands;
            for (int x = bodyLeft + dev(headingWidthTw);
                 const auto& c : std::span(cols).subspan(c1, c2 - c1)) {
                colBands.push_back({c.first, x, dev(c.second)});
                x += dev(c.second);
            }
            std::vector<Band> rowBands;
            int top = bodyTop + dev(headingHeightTw);
            const auto addRows = [&](std::size_t from, std::size_t to) {
                for (const auto& r : std::span(rows).subspan(from, to - from)) {
                    rowBands.push_back({r.first, top, dev(r.second)});
                    top += dev(r.second);
                }
            };
            if (repeated)
                addRows(repeated->first, repeated->last + 1);
            const std::size_t bodyFrom = rowBands.size();
            addRows(ri, rj);
            // The page's own rows, below any headings it repeats: the drawing objects lie there.
            const std::span<const Band> bodyRows = std::span(rowBands).subspan(bodyFrom);
            if (headings) {
                painter.setPen(Qt::black);
                QFont font("Arial");
                font.setPointSizeF(9 * scale);
                painter.setFont(font);
                for (const Band& c : colBands) {
                    const QRect rect(c.pos, bodyTop, c.size, dev(headingHeightTw));
                    painter.drawRect(rect);
                    painter.drawText(rect, Qt::AlignCenter,
                                     QString::fromStdString(wb::columnLetters(c.index)));
                }
                for (const Band& r : rowBands) {
                    const QRect rect(bodyLeft, r.pos, dev(headingWidthTw), r.size);
                    painter.drawRect(rect);
                    painter.drawText(rect, Qt::AlignCenter, QString::number(r.index));
                }
            }
            // Fills, but not those of the inputs: the colours that mark an input or a default
            // on screen are no part of the report.
            for (const Band& r : rowBands) {
                for (const Band& c : colBands) {
                    const wb::CellFormat& format = formatOf(r.index, c.index);
                    if (format.pattern().pattern != 0 && !isInput(format)) {
                        painter.fillRect(QRect(c.pos, r.pos, c.size, r.size),
                                         colorOf(format.pattern().fore));
                    }
                }
            }
            const PlacedTexts placed =
                placeTexts(book, m_sheet, rowBands, colBands, formatOf, textWidth, cellPadding);
            if (gridlines) {
                drawGridlines(painter, rowBands, colBands, placed.underText, gridline, Qt::gray,
                              true);
            }
            for (const PlacedText& t : placed.texts) {
                const wb::Font font = printedFont(*t.format);
                drawCellText(painter, fonts, t.rect, cellPadding,
                             font == t.format->font() ? *t.format : t.format->withFont(font),
                             t.value, t.text, false);
            }
            // The visible drawing objects over this page's cells, placed in sheet twips from
            // the page's first cell and scaled like the cells; cut at the page's cells. Whether
            // an object lies over the page, and the row it begins in, are decided in sheet
            // twips, where an object that begins on a row boundary begins in that row.
            if (!colBands.empty() && !bodyRows.empty()) {
                const QRect cells(colBands.front().pos, bodyRows.front().pos,
                                  colBands.back().pos + colBands.back().size - colBands.front().pos,
                                  bodyRows.back().pos + bodyRows.back().size -
                                      bodyRows.front().pos);
                const std::int64_t originX = layout.colLeft(colBands.front().index);
                const std::int64_t originY = layout.rowTop(bodyRows.front().index);
                const std::int64_t endX =
                    layout.colLeft(colBands.back().index) + layout.colWidth(colBands.back().index);
                const std::int64_t endY =
                    layout.rowTop(bodyRows.back().index) + layout.rowHeight(bodyRows.back().index);
                const auto devLong = [&](std::int64_t twips) {
                    return static_cast<int>(std::lround(static_cast<double>(twips) * twip * scale));
                };
                for (const auto& object : objects.objects()) {
                    const auto& p = object.position;
                    if (!object.visible || p.left >= endX || p.left + p.width <= originX ||
                        p.top >= endY || p.top + p.height <= originY)
                        continue;
                    const QRect place(cells.left() + devLong(p.left - originX),
                                      cells.top() + devLong(p.top - originY), devLong(p.width),
                                      devLong(p.height));
                    // The row the object begins in (the page's first when it begins above).
                    Band row = bodyRows.front();
                    for (const Band& r : bodyRows) {
                        if (layout.rowTop(r.index) <= p.top)
                            row = r;
                    }
                    painter.save();
                    painter.setClipRect(cells);
                    drawObject(painter, book, m_sheet, object, place, row, cellPadding, scale);
                    painter.restore();
                }
            }
            document.endY = y;
            document.endBottom = bodyBottom;
            ri = rj;
        } while (ri < rows.size());
    }
    return true;
}

} // namespace wbview
