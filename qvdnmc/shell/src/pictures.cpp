/*
 * Paints the program's pictures into pixmaps sized by the caller: the square icon, the splash
 * screen, and the navigator's background and buttons. Most positions, sizes and fonts are
 * fractions of the requested size, so one routine serves any scale. The icon, splash and navigator
 * background share the drawColumns motif. The splash embeds a smaller icon, and ProgramIconPng
 * encodes the icon as PNG bytes.
 */
#include "dnmc/shell/pictures.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/version.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace dnmc {

namespace {

// Shared colours: the navy ends the icon's gradient and sets the navigator title, and the gold
// fills the icon's columns and the splash's trailing footer text.
const QColor kNavy(16, 42, 84);
const QColor kGold(214, 168, 60);

// Starts from a fully transparent pixmap, so only what is painted afterwards is opaque; the icon's
// rounded corners depend on this.
QPixmap canvas(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Ledger lines and a rising column chart: the program's motif.
void drawColumns(QPainter& p, const QRectF& area, const QColor& colour) {
    // Each bar's height as a fraction of the area's height, measured up from the bottom edge, for
    // five bars from left to right.
    const double heights[] = {0.35, 0.55, 0.45, 0.75, 0.95};
    // Each bar takes the middle 70% of its fifth of the width, leaving 15% on either side: for a
    // 100-wide area the step is 20, so the first bar starts 3 in and is 14 wide.
    const double step = area.width() / 5.0;
    for (int i = 0; i < 5; ++i) {
        const double h = area.height() * heights[i];
        p.fillRect(QRectF(area.left() + i * step + step * 0.15, area.bottom() - h, step * 0.7, h),
                   colour);
    }
}

} // namespace

QPixmap ProgramIcon(int size) {
    QPixmap pixmap = canvas(QSize(size, size));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, QColor(40, 80, 150));
    fill.setColorAt(1, kNavy);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.16, s * 0.16);
    drawColumns(p, QRectF(s * 0.52, s * 0.30, s * 0.36, s * 0.52), kGold);
    QFont font("Serif");
    font.setBold(true);
    // The pixel size truncates: a 32-pixel icon gets a 19-pixel letter, since 32 × 0.62 = 19.84.
    font.setPixelSize(static_cast<int>(s * 0.62));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(s * 0.08, s * 0.08, s * 0.5, s * 0.84), Qt::AlignCenter, "D");
    return pixmap;
}

// The QBuffer writes into png itself, so the array holds the encoded bytes once save returns.
QByteArray ProgramIconPng(int size) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ProgramIcon(size).save(&buffer, "PNG");
    return png;
}

QPixmap SplashPicture(QSize size) {
    // Left unfilled because the gradient below covers the whole rect before anything else is
    // drawn.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double w = size.width();
    const double h = size.height();

    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(22, 58, 112));
    sky.setColorAt(1, QColor(8, 24, 52));
    p.fillRect(pixmap.rect(), sky);
    // Ledger lines across the lower part.
    p.setPen(QPen(QColor(255, 255, 255, 22), 1));
    // Draws a line every 14 px, from 55% of the height down to the bottom, whatever the picture's
    // size.
    for (double y = h * 0.55; y < h; y += 14) {
        p.drawLine(QPointF(0, y), QPointF(w, y));
    }
    drawColumns(p, QRectF(w * 0.62, h * 0.42, w * 0.30, h * 0.42), QColor(214, 168, 60, 150));
    p.fillRect(QRectF(0, h * 0.86, w, h * 0.14), QColor(0, 0, 0, 60));

    // The embedded icon is 18% of the splash height, so its own geometry scales with the splash.
    p.drawPixmap(QPointF(w * 0.07, h * 0.12), ProgramIcon(static_cast<int>(h * 0.18)));

    QFont title("Serif");
    title.setBold(true);
    title.setPixelSize(static_cast<int>(h * 0.13));
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(w * 0.07, h * 0.33, w * 0.86, h * 0.16), Qt::AlignLeft | Qt::AlignVCenter,
               kAppTitle);

    QFont subtitle("Sans");
    subtitle.setPixelSize(static_cast<int>(h * 0.042));
    p.setFont(subtitle);
    p.setPen(QColor(220, 228, 240));
    p.drawText(QRectF(w * 0.07, h * 0.50, w * 0.6, h * 0.07), Qt::AlignLeft | Qt::AlignVCenter,
               "Estate, gift and generation-skipping tax");
    p.drawText(QRectF(w * 0.07, h * 0.57, w * 0.6, h * 0.07), Qt::AlignLeft | Qt::AlignVCenter,
               "Split-interest trust valuation");

    QFont small("Sans");
    small.setPixelSize(static_cast<int>(h * 0.034));
    p.setFont(small);
    p.setPen(QColor(200, 210, 225));
    p.drawText(QRectF(w * 0.07, h * 0.86, w * 0.5, h * 0.14), Qt::AlignLeft | Qt::AlignVCenter,
               QString("Version %1.%2").arg(kVersionMajor).arg(kVersionMinor));
    p.setPen(kGold);
    p.drawText(QRectF(w * 0.45, h * 0.86, w * 0.48, h * 0.14), Qt::AlignRight | Qt::AlignVCenter,
               "Quorvane");
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.setBrush(Qt::NoBrush);
    // Offset by half a pixel so the 1-px border falls on pixel centres and stays sharp just inside
    // the edges.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    return pixmap;
}

QPixmap NavigatorBackground(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    QLinearGradient fill(0, 0, w, 0);
    fill.setColorAt(0, QColor(232, 238, 246));
    fill.setColorAt(1, QColor(200, 214, 234));
    p.fillRect(pixmap.rect(), fill);
    // The column motif again, with low alpha so it sits behind the title and the note.
    drawColumns(p, QRectF(w * 0.62, h * 0.30, w * 0.30, h * 0.45), QColor(16, 42, 84, 40));
    QFont title("Serif");
    title.setBold(true);
    title.setPixelSize(static_cast<int>(h * 0.06));
    p.setFont(title);
    p.setPen(kNavy);
    p.drawText(QRectF(w * 0.03, h * 0.02, w * 0.94, h * 0.09), Qt::AlignLeft | Qt::AlignVCenter,
               "Presentations");
    QFont note("Sans");
    note.setPixelSize(static_cast<int>(h * 0.034));
    p.setFont(note);
    p.setPen(QColor(60, 70, 90));
    p.drawText(QRectF(w * 0.45, h * 0.14, w * 0.52, h * 0.16), Qt::AlignLeft | Qt::TextWordWrap,
               "Show a client how a plan works, or take the guided tour of the program.");
    return pixmap;
}

QPixmap NavigatorButtonPicture(QSize size, const QString& label, QColor accent) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0.5, 0.5, size.width() - 1, size.height() - 1);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, accent.lighter(125));
    fill.setColorAt(1, accent);
    p.setPen(QPen(accent.darker(150), 1));
    p.setBrush(fill);
    p.drawRoundedRect(area, 4, 4);
    QFont font("Sans");
    font.setBold(true);
    // Half the button height, never below 10 px: a 16-px button gets 10, and a 30-px button gets
    // 15.
    font.setPixelSize(std::max(10, size.height() / 2));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(area.adjusted(10, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    return pixmap;
}

} // namespace dnmc
