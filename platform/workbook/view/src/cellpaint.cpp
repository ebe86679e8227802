#include "cellpaint.h"

#include "wbcore/workbook.h"

#include <QFontMetricsF>
#include <cmath>

namespace wbview {

QFont qtFontOf(const wb::Font& font) {
    QFont qfont(QString::fromStdString(font.name));
    qfont.setPointSizeF(font.size / 20.0);
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeout);
    return qfont;
}

FontCache::Entry& FontCache::entry(const wb::Font& font) {
    // The colour is drawn with the pen; the outline and shadow flags have no QFont equivalent.
    const auto same = [&font](const Entry& e) {
        return e.font.name == font.name && e.font.size == font.size && e.font.bold == font.bold &&
               e.font.italic == font.italic && e.font.underline == font.underline &&
               e.font.strikeout == font.strikeout;
    };
    for (Entry& e : m_entries) {
        if (same(e)) {
            return e;
        }
    }
    if (m_entries.size() >= kMaxFonts) {
        m_entries.clear();
    }
    return m_entries.emplace_back(Entry{font, qtFontOf(font), {}});
}

const QStaticText& FontCache::line(const wb::Font& font, const QString& text) {
    Entry& e = entry(font);
    if (const auto it = e.lines.find(text); it != e.lines.end()) {
        return it->second;
    }
    if (e.lines.size() >= kMaxLines) {
        e.lines.clear();
    }
    QStaticText line(text);
    line.setTextFormat(Qt::PlainText);
    line.prepare(QTransform(), e.qfont);
    return e.lines.emplace(text, std::move(line)).first->second;
}

namespace {
using H = wb::Alignment::Horizontal;

// General alignment puts numbers right, texts left and the rest in the centre.
H effectiveHorizontal(const wb::CellFormat& format, const wb::CellValue& value) {
    const H h = format.alignment().horizontal;
    if (h != H::General) {
        return h;
    }
    return value.isNumber() ? H::Right : (value.isText() ? H::Left : H::Center);
}
} // namespace

bool runsLeft(const wb::CellFormat& format, const wb::CellValue& value) {
    return value.isText() && effectiveHorizontal(format, value) == H::Left &&
           !format.alignment().wrap;
}

PlacedTexts placeTexts(
    const wb::Workbook& book, int sheet, const std::vector<Band>& rows,
    const std::vector<Band>& cols, const std::function<const wb::CellFormat&(int, int)>& formatAt,
    const std::function<double(const wb::CellFormat&, const QString&)>& textWidth, int padding) {
    PlacedTexts placed;
    placed.underText.assign(rows.size() * cols.size(), 0);
    for (std::size_t ri = 0; ri < rows.size(); ++ri) {
        const Band& r = rows[ri];
        for (std::size_t ci = 0; ci < cols.size(); ++ci) {
            const Band& c = cols[ci];
            wb::CellValue value = book.cellValue(sheet, r.index, c.index);
            if (value.isEmpty()) {
                continue;
            }
            PlacedText t{QRect(c.pos, r.pos, c.size, r.size), &formatAt(r.index, c.index),
                         std::move(value),
                         QString::fromStdString(book.TextSRC(sheet, r.index, c.index))};
            if (runsLeft(*t.format, t.value)) {
                const int needed =
                    static_cast<int>(std::ceil(textWidth(*t.format, t.text))) + 2 * padding;
                for (std::size_t n = ci + 1; n < cols.size() && t.rect.width() < needed; ++n) {
                    if (!book.cellValue(sheet, r.index, cols[n].index).isEmpty() ||
                        isInput(formatAt(r.index, cols[n].index))) {
                        break;
                    }
                    placed.underText[ri * cols.size() + n - 1] = 1;
                    t.rect.setRight(cols[n].pos + cols[n].size - 1);
                    t.runsOver = true;
                }
            }
            placed.texts.push_back(std::move(t));
        }
    }
    return placed;
}

void drawGridlines(QPainter& painter, const std::vector<Band>& rows, const std::vector<Band>& cols,
                   const std::vector<char>& underText, int thickness, const QColor& color,
                   bool outline) {
    if (rows.empty() || cols.empty()) {
        return;
    }
    // Filled rectangles: the raster engine fills a rectangle far faster than it strokes a
    // line, and a grid has some hundred of them.
    const int left = cols.front().pos;
    const int right = cols.back().pos + cols.back().size;
    const int top = rows.front().pos;
    const int bottom = rows.back().pos + rows.back().size;
    for (const Band& r : rows) {
        painter.fillRect(left, r.pos + r.size - thickness, right - left, thickness, color);
    }
    for (std::size_t ci = 0; ci < cols.size(); ++ci) {
        const int x = cols[ci].pos + cols[ci].size - thickness;
        int from = top;
        for (std::size_t ri = 0; ri < rows.size(); ++ri) {
            if (underText[ri * cols.size() + ci]) {
                if (rows[ri].pos > from) {
                    painter.fillRect(x, from, thickness, rows[ri].pos - from, color);
                }
                from = rows[ri].pos + rows[ri].size;
            }
        }
        if (bottom > from) {
            painter.fillRect(x, from, thickness, bottom - from, color);
        }
    }
    if (outline) {
        painter.fillRect(left, top, right - left, thickness, color);
        painter.fillRect(left, top, thickness, bottom - top, color);
    }
}

void drawCellText(QPainter& painter, FontCache& fonts, const QRect& rect, int padding,
                  const wb::CellFormat& format, const wb::CellValue& value, const QString& text,
                  bool onScreen) {
    const H h = effectiveHorizontal(format, value);
    using V = wb::Alignment::Vertical;
    const V v = format.alignment().vertical;
    const wb::Font& font = format.font();
    const QRect inner = rect.adjusted(padding, 0, -padding, 0);
    painter.save();
    painter.setFont(fonts.font(font));
    painter.setPen(colorOf(font.color));
    painter.setClipRect(inner);
    const bool singleLine = !format.alignment().wrap && !text.contains(u'\n');
    QString shown = text;
    if (value.isNumber() && singleLine) {
        const auto metrics = [&] { return QFontMetricsF(painter.font(), painter.device()); };
        const double width =
            onScreen ? fonts.line(font, text).size().width() : metrics().horizontalAdvance(text);
        if (width > inner.width()) {
            const double marks = std::floor(inner.width() / metrics().horizontalAdvance(u'#'));
            shown = QString(static_cast<qsizetype>(std::max(0.0, marks)), u'#');
        }
    }
    // A laid-out line is drawn at the place drawText would give it; wrapped, decorated and
    // multi-line texts keep drawText, which lays them out itself.
    if (onScreen && singleLine && !font.underline && !font.strikeout) {
        const QStaticText& line = fonts.line(font, shown);
        const QSizeF size = line.size();
        const double x = h == H::Right ? inner.left() + inner.width() - size.width()
                         : (h == H::Center || h == H::CenterAcross)
                             ? inner.left() + (inner.width() - size.width()) / 2
                             : inner.left();
        const double y = v == V::Top      ? inner.top()
                         : v == V::Center ? inner.top() + (inner.height() - size.height()) / 2
                                          : inner.top() + inner.height() - size.height();
        painter.drawStaticText(QPointF(x, y), line);
    } else {
        int flags = h == H::Right ? Qt::AlignRight
                                  : (h == H::Center || h == H::CenterAcross ? Qt::AlignHCenter
                                                                            : Qt::AlignLeft);
        flags |= v == V::Top ? Qt::AlignTop : (v == V::Center ? Qt::AlignVCenter : Qt::AlignBottom);
        flags |= format.alignment().wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
        painter.drawText(inner, flags, shown);
    }
    painter.restore();
}

} // namespace wbview
