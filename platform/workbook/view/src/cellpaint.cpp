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
    // A laid-out line is drawn at the place drawText would give it; wrapped, decorated and
    // multi-line texts keep drawText, which lays them out itself.
    if (onScreen && !format.alignment().wrap && !font.underline && !font.strikeout &&
        !text.contains(u'\n')) {
        const QStaticText& line = fonts.line(font, text);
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
        painter.drawText(inner, flags, text);
    }
    painter.restore();
}

} // namespace wbview
