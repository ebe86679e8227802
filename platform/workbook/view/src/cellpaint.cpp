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

void drawCellText(QPainter& painter, const QRect& rect, int padding, const wb::CellFormat& format,
                  const wb::CellValue& value, const std::string& text) {
    const H h = effectiveHorizontal(format, value);
    int flags = h == H::Right
                    ? Qt::AlignRight
                    : (h == H::Center || h == H::CenterAcross ? Qt::AlignHCenter : Qt::AlignLeft);
    using V = wb::Alignment::Vertical;
    const V v = format.alignment().vertical;
    flags |= v == V::Top ? Qt::AlignTop : (v == V::Center ? Qt::AlignVCenter : Qt::AlignBottom);
    flags |= format.alignment().wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    painter.save();
    painter.setFont(qtFontOf(format.font()));
    painter.setPen(colorOf(format.font().color));
    painter.setClipRect(rect);
    painter.drawText(rect.adjusted(padding, 0, -padding, 0), flags, QString::fromStdString(text));
    painter.restore();
}

} // namespace wbview
