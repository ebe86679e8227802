// Drawing one cell's look, shared by the screen and the printout so both show a cell alike.
#pragma once

#include "wbcore/cellformat.h"
#include "wbcore/cellvalue.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <cstdint>
#include <string>

namespace wbview {

/// A colour &H00BBGGRR as a QColor.
inline QColor colorOf(std::int64_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

/// The QFont of a cell font (size in points from its twentieths).
QFont qtFontOf(const wb::Font& font);

/// Whether a cell's text is drawn from the left edge (and may run over empty cells to its
/// right): text under General alignment, or any value aligned left.
bool runsLeft(const wb::CellFormat& format, const wb::CellValue& value);

/// Draws a cell's text inside `rect` (the cell, or the cell and the empty cells its text runs
/// over), with the cell's font, colour and alignment. `padding` is kept free at both sides.
void drawCellText(QPainter& painter, const QRect& rect, int padding, const wb::CellFormat& format,
                  const wb::CellValue& value, const std::string& text);

} // namespace wbview
