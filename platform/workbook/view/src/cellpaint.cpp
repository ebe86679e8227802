#include "cellpaint.h"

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

const FontCache::Entry& FontCache::entry(const wb::Font& font) {
    // The colour is drawn with the pen; the outline and shadow flags have no QFont equivalent.
    const auto same = [&font](const Entry& e) {
        return e.font.name == font.name && e.font.size == font.size && e.font.bold == font.bold &&
               e.font.italic == font.italic && e.font.underline == font.underline &&
               e.font.strikeout == font.strikeout;
    };
    for (const Entry& e : m_entries) {
        if (same(e)) {
            return e;
        }
    }
    if (m_entries.size() >= kMaxFonts) {
        m_entries.clear();
    }
    QFont qfont = qtFontOf(font);
    QFontMetrics metrics(qfont);
    return m_entries.emplace_back(Entry{font, std::move(qfont), std::move(metrics)});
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

void drawCellText(QPainter& painter, FontCache& fonts, const QRect& rect, int padding,
                  const wb::CellFormat& format, const wb::CellValue& value,
                  const std::string& text) {
    const H h = effectiveHorizontal(format, value);
    int flags = h == H::Right
                    ? Qt::AlignRight
                    : (h == H::Center || h == H::CenterAcross ? Qt::AlignHCenter : Qt::AlignLeft);
    using V = wb::Alignment::Vertical;
    const V v = format.alignment().vertical;
    flags |= v == V::Top ? Qt::AlignTop : (v == V::Center ? Qt::AlignVCenter : Qt::AlignBottom);
    flags |= format.alignment().wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    painter.save();
    painter.setFont(fonts.font(format.font()));
    painter.setPen(colorOf(format.font().color));
    painter.setClipRect(rect);
    painter.drawText(rect.adjusted(padding, 0, -padding, 0), flags, QString::fromStdString(text));
    painter.restore();
}

} // namespace wbview
