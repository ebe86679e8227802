#include "wbview/chart.h"

#include "wbcore/numberformat.h"
#include "wbcore/reftext.h"
#include "wbcore/workbook.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace wbview {

namespace {

// The sheet and cells of a range text, the object's own sheet when it names none.
struct SheetRange {
    int sheet = 0;
    wb::CellRange cells;
};

std::optional<SheetRange> readRange(const wb::Workbook& book, int sheet, const std::string& text) {
    if (text.empty())
        return std::nullopt;
    const auto [sheetName, ref] = wb::splitSheetRef(text);
    SheetRange range{sheet, {}};
    if (sheetName) {
        range.sheet = 0;
        for (int s = 1; s <= book.SheetCount(); ++s) {
            if (book.SheetName(s) == *sheetName)
                range.sheet = s;
        }
        if (range.sheet == 0)
            return std::nullopt;
    }
    const auto cells = wb::readRangeRef(ref);
    if (!cells)
        return std::nullopt;
    const std::int64_t count = (std::int64_t{cells->row2} - cells->row1 + 1) *
                               (std::int64_t{cells->col2} - cells->col1 + 1);
    if (count > kMaxChartCells)
        return std::nullopt;
    range.cells = *cells;
    return range;
}

int cellCount(const std::optional<SheetRange>& range) {
    return range ? (range->cells.row2 - range->cells.row1 + 1) *
                       (range->cells.col2 - range->cells.col1 + 1)
                 : 0;
}

// A text cut to its first `chars` characters (UTF-8), whole characters only.
std::string firstChars(std::string text, std::size_t chars) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte that begins a character: not one that goes on the one before.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == chars) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// Calls fn(sheet, row, col) for the cells of a range, row by row.
template <typename Fn> void forEachCell(const SheetRange& range, Fn&& fn) {
    for (int row = range.cells.row1; row <= range.cells.row2; ++row) {
        for (int col = range.cells.col1; col <= range.cells.col2; ++col)
            fn(range.sheet, row, col);
    }
}

} // namespace

PieData pieData(const wb::Workbook& book, int sheet, const wb::DrawingObject& chart) {
    PieData data;
    data.title = firstChars(chart.caption, kMaxChartTextChars);
    if (const auto values = readRange(book, sheet, chart.chartValues)) {
        forEachCell(*values, [&](int s, int row, int col) {
            const wb::CellValue value = book.cellValue(s, row, col);
            data.values.push_back(value.isNumber() ? value.number() : 0.0);
        });
    }
    if (const auto labels = readRange(book, sheet, chart.chartLabels)) {
        forEachCell(*labels, [&](int s, int row, int col) {
            data.labels.push_back(firstChars(book.TextSRC(s, row, col), kMaxChartTextChars));
        });
    }
    return data;
}

int chartCells(const wb::Workbook& book, int sheet, const wb::DrawingObject& chart) {
    return cellCount(readRange(book, sheet, chart.chartValues)) +
           cellCount(readRange(book, sheet, chart.chartLabels));
}

std::vector<wb::ObjectId> drawnCharts(const wb::Workbook& book, int sheet,
                                      const std::vector<const wb::DrawingObject*>& objects) {
    std::vector<wb::ObjectId> drawn;
    int charts = 0;
    int cellsLeft = kMaxSheetChartCells;
    for (const wb::DrawingObject* object : objects) {
        if (object->kind != wb::DrawingObject::Kind::Chart || !object->visible)
            continue;
        if (++charts > kMaxSheetCharts)
            break;
        const int cells = chartCells(book, sheet, *object);
        if (cells <= cellsLeft) {
            cellsLeft -= cells;
            drawn.push_back(object->id);
        }
    }
    return drawn;
}

QColor pieSliceColor(int index) {
    static constexpr std::array<QRgb, 10> kColors = {
        0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd,
        0x8c564b, 0xe377c2, 0xbcbd22, 0x17becf, 0x7f7fff,
    };
    return QColor::fromRgb(kColors[static_cast<std::size_t>(std::abs(index)) % kColors.size()]);
}

void drawPieChart(QPainter& painter, const QRect& rect, const PieData& data, double scale) {
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    QFont font("Arial");
    font.setPointSizeF(std::max(1.0, 8 * scale));
    QFont titleFont = font;
    titleFont.setPointSizeF(std::max(1.0, 10 * scale));
    titleFont.setBold(true);
    const QFontMetrics metrics(font, painter.device());
    const int line = metrics.height();
    const int pad = std::max(2, line / 2);

    QRect area = rect.adjusted(pad, pad, -pad, -pad);
    if (!data.title.empty()) {
        painter.setFont(titleFont);
        const QRect title(area.left(), area.top(), area.width(),
                          QFontMetrics(titleFont, painter.device()).height());
        painter.drawText(title, Qt::AlignCenter, QString::fromStdString(data.title));
        area.setTop(title.bottom() + pad);
    }

    // The slices: the values above zero, in order, with their shares of the whole.
    double total = 0;
    for (const double v : data.values)
        total += std::max(v, 0.0);
    struct Slice {
        int index;
        double share;
    };
    std::vector<Slice> slices;
    for (std::size_t i = 0; i < data.values.size(); ++i) {
        if (data.values[i] > 0)
            slices.push_back({static_cast<int>(i), data.values[i] / total});
    }
    // A share reads as a sheet shows the same sum rounded to one place (ROUND(v/total*100, 1)
    // under "0.0"): on the decimal value, half away from zero, so a table beside the chart
    // and its legend agree to the last digit.
    static const auto percent = wb::NumberFormat::parse("0.0");
    const auto legendText = [&](const Slice& s) {
        const auto i = static_cast<std::size_t>(s.index);
        const std::string label = i < data.labels.size() ? data.labels[i] : std::string();
        return QString::fromStdString(label) + QStringLiteral("  ") +
               QString::fromStdString(percent->formatNumber(s.share * 100)) + QLatin1Char('%');
    };
    const int swatch = line * 2 / 3;
    const int legendHeight = static_cast<int>(slices.size()) * line;
    // The pie with a legend `legendWidth` wide beside it, or with the legend below it.
    const auto pieWith = [&](bool beside, int legendWidth) {
        QRect pieArea = area;
        if (beside)
            pieArea.setRight(area.right() - legendWidth - pad);
        else
            pieArea.setBottom(area.bottom() - legendHeight - pad);
        const int side = std::max(0, std::min(pieArea.width(), pieArea.height()));
        return QRect(pieArea.left() + (pieArea.width() - side) / 2,
                     pieArea.top() + (pieArea.height() - side) / 2, side, side);
    };
    // A legend taller than the chart is cut at its frame: only the lines that show there, the
    // legend beside the pie or below it, are measured and drawn.
    const int besideTop = area.top() + (area.height() - legendHeight) / 2;
    const int belowTop = pieWith(false, 0).bottom() + pad;
    const auto shows = [&](int top, std::size_t i) {
        const int y = top + static_cast<int>(i) * line;
        return y + line > rect.top() && y <= rect.bottom();
    };
    int legendWidth = 0;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (shows(besideTop, i) || shows(belowTop, i))
            legendWidth = std::max(legendWidth,
                                   swatch + pad + metrics.horizontalAdvance(legendText(slices[i])));
    }

    // The legend goes where it leaves the pie the larger circle.
    const int besideSide = std::min(area.width() - legendWidth - pad, area.height());
    const int belowSide = std::min(area.width(), area.height() - legendHeight - pad);
    const bool beside = besideSide >= belowSide;
    const QRect pie = pieWith(beside, legendWidth);
    const QPoint legend =
        beside ? QPoint(pie.right() + 2 * pad, besideTop)
               : QPoint(area.left() + (area.width() - legendWidth) / 2, pie.bottom() + pad);

    // QPainter's angles are sixteenths of a degree counter-clockwise from three o'clock.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // Each slice ends where the next begins, so rounding leaves neither gap nor overlap.
    double before = 0;
    int start = 90 * 16;
    for (const Slice& s : slices) {
        before += s.share;
        const int end = 90 * 16 - static_cast<int>(std::lround(before * 360 * 16));
        painter.setBrush(pieSliceColor(s.index));
        if (slices.size() == 1)
            painter.drawEllipse(pie);
        else
            painter.drawPie(pie, start, end - start);
        start = end;
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(pie);
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.setFont(font);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (!shows(legend.y(), i))
            continue;
        const int y = legend.y() + static_cast<int>(i) * line;
        const QRect box(legend.x(), y + (line - swatch) / 2, swatch, swatch);
        painter.fillRect(box, pieSliceColor(slices[i].index));
        painter.drawText(QRect(box.right() + pad, y, legendWidth, line),
                         Qt::AlignLeft | Qt::AlignVCenter, legendText(slices[i]));
    }
    painter.restore();
}

} // namespace wbview
