// Drawing one cell's look, shared by the screen and the printout so both show a cell alike.
#pragma once

#include "wbcore/cellformat.h"
#include "wbcore/cellvalue.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

namespace wbview {

/// A colour &H00BBGGRR as a QColor.
inline QColor colorOf(std::int64_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

/// The QFont of a cell font (size in points from its twentieths).
QFont qtFontOf(const wb::Font& font);

/// The QFonts and their metrics of the cell fonts a view or a printout draws with, each made
/// once. Making a QFont from a family name looks the face up in the font database again, which
/// cost more than drawing the text itself when every cell made its own. A workbook uses a
/// handful of fonts, so a short list searched in order is enough; it starts again should it
/// ever hold more than `kMaxFonts`.
class FontCache {
public:
    const QFont& font(const wb::Font& font) { return entry(font).qfont; }
    const QFontMetrics& metrics(const wb::Font& font) { return entry(font).metrics; }

private:
    static constexpr std::size_t kMaxFonts = 64;
    struct Entry {
        wb::Font font;
        QFont qfont;
        QFontMetrics metrics;
    };
    const Entry& entry(const wb::Font& font);
    std::vector<Entry> m_entries;
};

/// Whether a cell's text is drawn from the left edge (and may run over empty cells to its
/// right): text under General alignment, or any value aligned left.
bool runsLeft(const wb::CellFormat& format, const wb::CellValue& value);

/// Draws a cell's text inside `rect` (the cell, or the cell and the empty cells its text runs
/// over), with the cell's font, colour and alignment. `padding` is kept free at both sides.
void drawCellText(QPainter& painter, FontCache& fonts, const QRect& rect, int padding,
                  const wb::CellFormat& format, const wb::CellValue& value,
                  const std::string& text);

} // namespace wbview
