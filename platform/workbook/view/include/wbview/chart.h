// The pie chart of a chart drawing object: the values of a range with their labels and the
// object's title, drawn the same way on screen and on paper.
#pragma once

#include "wbcore/drawingobject.h"

#include <QColor>
#include <QRect>
#include <cstddef>
#include <string>
#include <vector>

class QPainter;

namespace wb {
class Workbook;
}

namespace wbview {

/// What a pie chart shows: a title and one slice per value above zero, with its label.
struct PieData {
    std::string title;
    std::vector<std::string> labels; ///< by value; a missing label reads as empty
    std::vector<double> values;
};

/// The most cells a chart's range is read from. A pie of more slices tells nothing, and a file
/// may name a whole sheet (736 million cells), which every paint and print would read.
inline constexpr int kMaxChartCells = 100;

/// What the charts of one sheet read altogether at every paint and print: at most
/// kMaxSheetCharts charts are drawn, reading at most kMaxSheetChartCells cells together (values
/// and labels). A file may hold thousands of charts on a sheet; the worksheets hold one of 14
/// cells.
inline constexpr int kMaxSheetCharts = 10;
inline constexpr int kMaxSheetChartCells = 400;

/// The most characters of a chart's title or label that are read: more than a legend line as
/// wide as a page shows at its 8 points (about 140), and a label of 60 KB would take seconds
/// to measure at every paint.
inline constexpr std::size_t kMaxChartTextChars = 200;

/// The data of a chart object on `sheet` as the workbook holds it now: its caption as the title,
/// the values of its chartValues range (a cell that holds no number counts 0) and the displayed
/// texts of its chartLabels range, both read row by row. A range text that does not read, that
/// names a sheet the workbook lacks, or that spans more than kMaxChartCells cells gives no
/// values (no labels). The title and each label are cut to their first kMaxChartTextChars
/// characters.
PieData pieData(const wb::Workbook& book, int sheet, const wb::DrawingObject& chart);

/// The cells pieData reads for a chart on `sheet`: those of its ranges that it reads.
int chartCells(const wb::Workbook& book, int sheet, const wb::DrawingObject& chart);

/// The charts of a sheet that are drawn, on screen and on paper: of the visible charts among
/// `objects` (the sheet's objects in the order they take the sheet's share), the first
/// kMaxSheetCharts, each where its cells fit what those before it left of
/// kMaxSheetChartCells. Any other chart draws nothing.
std::vector<wb::ObjectId> drawnCharts(const wb::Workbook& book, int sheet,
                                      const std::vector<const wb::DrawingObject*>& objects);

/// The fill of the slice of value `index` (from 0); the colours repeat after the tenth.
QColor pieSliceColor(int index);

/// Draws a pie chart into `rect` on a white ground with a thin frame: the title at the top in
/// bold, the pie, and a legend with each slice's colour, label and share in per cent, beside a
/// wide chart and below a tall one. Only values above zero get a slice and a legend line; with
/// none, the pie is an empty circle; a legend taller than the chart shows the lines that fall
/// within its frame. Slices start at twelve o'clock and run clockwise in the order of the
/// values. Texts are `scale` times their screen size (8 points, the title 10).
void drawPieChart(QPainter& painter, const QRect& rect, const PieData& data, double scale);

} // namespace wbview
