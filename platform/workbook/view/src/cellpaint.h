// Drawing one cell's look, shared by the screen and the printout so both show a cell alike.
#pragma once

#include "wbcore/cellformat.h"
#include "wbcore/cellvalue.h"
#include "wbcore/pagelayout.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wb {
class Workbook;
}

namespace wbview {

/// One row or column as drawn, on screen as on paper (the printout's page layout gives them).
using Band = wb::Band;

/// A colour &H00BBGGRR as a QColor.
inline QColor colorOf(std::int64_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

/// The QFont of a cell font (size in points from its twentieths).
QFont qtFontOf(const wb::Font& font);

/// The QFonts of the cell fonts a view or a printout draws with, each made
/// once, and for a view the laid-out lines of its texts. Making a QFont from a family name
/// looks the face up in the font database again, and laying a text out shapes it again: when
/// every cell did both on every paint, that cost more than the drawing itself. A workbook
/// uses a handful of fonts, so a short list searched in order is enough; it starts again
/// should it ever hold more than `kMaxFonts`, and a font's lines start again past `kMaxLines`.
class FontCache {
public:
    const QFont& font(const wb::Font& font) { return entry(font).qfont; }
    /// A single line of text laid out in the font, for drawing on the screen.
    const QStaticText& line(const wb::Font& font, const QString& text);

private:
    static constexpr std::size_t kMaxFonts = 64;
    static constexpr std::size_t kMaxLines = 4096;
    struct Entry {
        wb::Font font;
        QFont qfont;
        std::unordered_map<QString, QStaticText> lines;
    };
    Entry& entry(const wb::Font& font);
    std::deque<Entry> m_entries; // a deque: an entry stays where it is while others are added
};

/// Whether a cell's text is drawn from the left edge (and may run over empty cells to its
/// right): text under General alignment, or any value aligned left.
bool runsLeft(const wb::CellFormat& format, const wb::CellValue& value);

/// Whether a cell takes the preparer's input: it is unlocked. The grid frames an input so
/// that it reads as one, no text runs over an empty one, and a printout shows it plain.
inline bool isInput(const wb::CellFormat& format) {
    return !format.protection().locked;
}

/// A cell's text placed for drawing.
struct PlacedText {
    QRect rect; ///< the cell, or the cell and the empty cells its text runs over
    const wb::CellFormat* format = nullptr;
    wb::CellValue value;
    QString text;
    bool runsOver = false; ///< the text runs over at least one empty cell
};

/// The texts of the cells of a grid, and the gridlines they cover.
struct PlacedTexts {
    std::vector<PlacedText> texts;
    /// Row by row over the bands: 1 where the gridline right of a cell lies under a text.
    std::vector<char> underText;
};

/// Places the displayed texts of a sheet's cells in the grid that `rows` and `cols` make: a
/// text that runs left goes on over the empty cells to its right as far as its width (by
/// `textWidth`, in device units, plus `padding` at both sides) needs; it stops at a cell with
/// a value and at an empty input, which stays visible. `formatAt(row, col)` gives a cell's
/// format.
PlacedTexts placeTexts(
    const wb::Workbook& book, int sheet, const std::vector<Band>& rows,
    const std::vector<Band>& cols, const std::function<const wb::CellFormat&(int, int)>& formatAt,
    const std::function<double(const wb::CellFormat&, const QString&)>& textWidth, int padding);

/// Draws the gridlines of a grid of bands as lines `thickness` units wide: the one below each
/// row, and the one right of each column in pieces between the texts that cover it, so that a
/// text running over empty cells reads whole. `outline` adds the lines above the first row
/// and left of the first column.
void drawGridlines(QPainter& painter, const std::vector<Band>& rows, const std::vector<Band>& cols,
                   const std::vector<char>& underText, int thickness, const QColor& color,
                   bool outline);

/// Draws a cell's text inside `rect` (the cell, or the cell and the empty cells its text runs
/// over), with the cell's font, colour and alignment. `padding` is kept free at both sides.
/// A number too wide for the room shows as "#" marks filling it, as a number cut at one side
/// would read as another. `onScreen` draws a single-line text from the cache's laid-out lines;
/// a printout lays its texts out for the printer's resolution each time.
void drawCellText(QPainter& painter, FontCache& fonts, const QRect& rect, int padding,
                  const wb::CellFormat& format, const wb::CellValue& value, const QString& text,
                  bool onScreen);

} // namespace wbview
