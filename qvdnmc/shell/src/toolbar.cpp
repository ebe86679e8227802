/*
 * Builds a fixed, icon-only toolbar from the tool definitions in nav::placedTools(), painting each
 * button's picture in code with toolIcon. Each action is stored in m_tools at its definition's
 * position, so Tool() looks buttons up by place. toolNumber() maps a tool's number to its place
 * through the same definition list. Clicks are passed on through the ToolClick callback with the
 * tool's number, and the bar's geometry is read and set in twips.
 */
#include "dnmc/shell/toolbar.h"

#include "dnmc/case/formplacement.h"
#include "dnmc/shell/navigation.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dnmc {

namespace {

constexpr int kIcon = 20;

// The tools' pictures, drawn rather than shipped: each is a few strokes on 20 x 20 pixels.
QIcon toolIcon(int number) {
    QPixmap pixmap(kIcon * 2, kIcon * 2); // drawn at twice the size for sharp scaling
    // With a ratio of 2, the painter works in 20 x 20 logical units on the 40 x 40 pixmap, so
    // every coordinate below lies between 0 and 20.
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined, so it is cleared first; the parts no stroke covers
    // stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    const QColor paper(250, 250, 250);
    const QColor blue(0, 70, 160);
    p.setPen(QPen(ink, 1.2));
    switch (number) {
    case nav::Tool::New: {
        QPainterPath page;
        page.moveTo(5, 2);
        page.lineTo(12, 2);
        page.lineTo(16, 6);
        page.lineTo(16, 18);
        page.lineTo(5, 18);
        page.closeSubpath();
        p.setBrush(paper);
        p.drawPath(page);
        p.drawLine(QPointF(12, 2), QPointF(12, 6));
        p.drawLine(QPointF(12, 6), QPointF(16, 6));
        break;
    }
    case nav::Tool::Open: {
        p.setBrush(QColor(235, 190, 80));
        p.drawRect(QRectF(2, 6, 14, 11));
        QPainterPath flap;
        flap.moveTo(4, 17);
        flap.lineTo(7, 9);
        flap.lineTo(19, 9);
        flap.lineTo(16, 17);
        flap.closeSubpath();
        p.setBrush(QColor(250, 215, 120));
        p.drawPath(flap);
        break;
    }
    case nav::Tool::Save:
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(3, 3, 14, 14), 1.5, 1.5);
        p.setBrush(paper);
        p.drawRect(QRectF(6, 3.5, 8, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(6, 11, 8, 6));
        break;
    case nav::Tool::Print:
        p.setBrush(paper);
        p.drawRect(QRectF(6, 2, 8, 6));
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(2, 7, 16, 7), 1.5, 1.5);
        p.setBrush(paper);
        p.drawRect(QRectF(5, 12, 10, 6));
        break;
    case nav::Tool::ReinstateFormula: {
        QFont font("Serif");
        font.setItalic(true);
        font.setBold(true);
        font.setPixelSize(12);
        p.setFont(font);
        p.setPen(blue);
        p.drawText(QRectF(0, 0, 14, 14), Qt::AlignCenter, "fx");
        p.setPen(QPen(QColor(0, 130, 0), 1.6));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at the top of its circle and sweeps
        // 270 degrees counterclockwise.
        p.drawArc(QRectF(8, 9, 9, 9), 90 * 16, 270 * 16);
        // Both strokes start from the arc's starting point: the circle's centre is (12.5, 13.5)
        // and its radius 4.5, so the top is (12.5, 9). Together they form the arrowhead.
        p.drawLine(QPointF(12.5, 9), QPointF(15, 7.5));
        p.drawLine(QPointF(12.5, 9), QPointF(15, 11));
        break;
    }
    case nav::Tool::RecalcTrust:
        p.setBrush(QColor(225, 225, 225));
        p.drawRoundedRect(QRectF(4, 2, 12, 16), 1.5, 1.5);
        p.setBrush(QColor(160, 200, 160));
        p.drawRect(QRectF(6, 4, 8, 4));
        p.setBrush(ink);
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                // The keys form three columns at x = 6, 9 and 12 and two rows at y = 10 and 13.5,
                // each 1.6 units square.
                p.drawRect(QRectF(6 + col * 3, 10 + row * 3.5, 1.6, 1.6));
            }
        }
        break;
    case nav::Tool::Navigator:
        p.setBrush(paper);
        p.drawRect(QRectF(2, 3, 16, 10));
        p.drawLine(QPointF(10, 13), QPointF(6, 18));
        p.drawLine(QPointF(10, 13), QPointF(14, 18));
        p.setPen(QPen(blue, 2));
        p.drawLine(QPointF(5, 10), QPointF(8, 7));
        p.drawLine(QPointF(8, 7), QPointF(11, 9));
        p.drawLine(QPointF(11, 9), QPointF(15, 5));
        break;
    case nav::Tool::Help: {
        p.setBrush(blue);
        // The disc has no outline; the pen is set back to white for the question mark.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2, 2, 16, 16));
        QFont font("Sans");
        font.setBold(true);
        font.setPixelSize(13);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 16, 16), Qt::AlignCenter, "?");
        break;
    }
    // A number with no picture gets the cleared, blank pixmap.
    default:
        break;
    }
    return QIcon(pixmap);
}

} // namespace

ToolBar::ToolBar(QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(kIcon, kIcon));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContentsMargins(0, 0, 0, 0);
    for (const nav::ToolDef& def : nav::placedTools()) {
        QAction* action = addAction(toolIcon(def.number), QString::fromUtf8(def.caption));
        // The name is the number padded to four digits; tool 7, for example, becomes "TOOL0007".
        action->setObjectName(QString::asprintf("TOOL%04d", def.number));
        action->setToolTip(QString::fromUtf8(def.caption));
        // The number is copied so the lambda holds its own int and not a reference into the loop's
        // definition.
        const int number = def.number;
        connect(action, &QAction::triggered, this, [this, number] {
            // The callback is checked at each click, so a click made before ToolClick is set does
            // nothing.
            if (ToolClick) {
                ToolClick(number);
            }
        });
        // Actions are filed by their definition's position, not by their order in the list.
        m_tools[static_cast<std::size_t>(def.position)] = action;
    }
}

// Any position outside the array, negative or too large, gives null.
QAction* ToolBar::Tool(int position) const {
    return position >= 0 && position < static_cast<int>(m_tools.size())
               ? m_tools[static_cast<std::size_t>(position)]
               : nullptr;
}

QAction* ToolBar::toolNumber(int number) const {
    // The first definition with this number decides the position; a number with no definition
    // gives null.
    for (const nav::ToolDef& def : nav::placedTools()) {
        if (def.number == number) {
            return Tool(def.position);
        }
    }
    return nullptr;
}

int ToolBar::Height() const {
    return pixelsToTwips(height());
}

void ToolBar::setGeometryTwips(int left, int top, int width, int height) {
    // Each twip value is converted to pixels on its own.
    setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                twipsToPixels(height));
}

} // namespace dnmc
