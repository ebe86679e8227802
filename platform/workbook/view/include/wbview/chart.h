// The pie chart of a chart drawing object: the values of a range with their labels and the
// object's title, drawn the same way on screen and on paper.
#pragma once

#include "wbcore/drawingobject.h"

#include <QColor>
#include <QRect>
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

/// The data of a chart object on `sheet` as the workbook holds it now: its caption as the title,
/// the values of its chartValues range (a cell that holds no number counts 0) and the displayed
/// texts of its chartLabels range, both read row by row. A range text that does not read, that
/// names a sheet the workbook lacks, or that spans more than kMaxChartCells cells gives no
/// values (no labels).
PieData pieData(const wb::Workbook& book, int sheet, const wb::DrawingObject& chart);

/// The fill of the slice of value `index` (from 0); the colours repeat after the tenth.
QColor pieSliceColor(int index);

/// Draws a pie chart into `rect` on a white ground with a thin frame: the title at the top in
/// bold, the pie, and a legend with each slice's colour, label and share in per cent, beside a
/// wide chart and below a tall one. Only values above zero get a slice and a legend line; with
/// none, the pie is an empty circle. Slices start at twelve o'clock and run clockwise in the
/// order of the values. Texts are `scale` times their screen size (8 points, the title 10).
void drawPieChart(QPainter& painter, const QRect& rect, const PieData& data, double scale);

} // namespace wbview
