#include "dnmc/shell/tabstrip.h"

#include "dnmc/case/formplacement.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>

namespace dnmc {
namespace {

// A tab's width: its caption, the padding on either side and a pixel of frame on each.
int tabWidth(const QFontMetrics& metrics, const QString& caption, int padding) {
    return metrics.horizontalAdvance(caption) + 2 * padding + 2;
}

} // namespace

TabStrip::TabStrip(std::span<const char* const> tabs, QWidget* parent) : QTabBar(parent) {
    setDrawBase(false);
    setShape(QTabBar::RoundedSouth);
    setAttribute(Qt::WA_Hover); // a repaint when the pointer moves onto another tab
    setExpanding(false);
    setUsesScrollButtons(true);
    setFocusPolicy(Qt::NoFocus); // the grid keeps the keyboard
    setElideMode(Qt::ElideNone);
    m_designFont = font();
    for (const char* caption : tabs) {
        addTab(QString::fromUtf8(caption));
    }
    // Connected after the tabs exist, so adding the first tab raises nothing.
    connect(this, &QTabBar::currentChanged, this, [this](int) {
        if (TabClick) {
            TabClick();
        }
    });
}

void TabStrip::CurrentTab(int tab) {
    setCurrentIndex(tab);
}

void TabStrip::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

int TabStrip::Left() const {
    return pixelsToTwips(x());
}
void TabStrip::Left(int twips) {
    move(twipsToPixels(twips), y());
}
int TabStrip::Top() const {
    return pixelsToTwips(y());
}
void TabStrip::Top(int twips) {
    move(x(), twipsToPixels(twips));
}
int TabStrip::Width() const {
    return pixelsToTwips(width());
}
void TabStrip::Width(int twips) {
    resize(twipsToPixels(twips), height());
}
int TabStrip::Height() const {
    return pixelsToTwips(height());
}
void TabStrip::Height(int twips) {
    const int pixels = twipsToPixels(twips);
    setFixedHeight(pixels);
    // The tabs fit the strip's design height: a font that fits it.
    QFont small = font();
    while (small.pixelSize() > 8 || small.pointSizeF() > 6) {
        if (QFontMetrics(small).height() + 3 <= pixels) {
            break;
        }
        if (small.pixelSize() > 0) {
            small.setPixelSize(small.pixelSize() - 1);
        } else {
            small.setPointSizeF(small.pointSizeF() - 0.5);
        }
    }
    m_designFont = small;
    setFont(small);
    m_captions.clear();
    fitCaptions();
}

int TabStrip::captionsWidth(const QFont& font, int padding) const {
    const QFontMetrics metrics(font);
    int total = 0;
    for (int i = 0; i < count(); ++i) {
        total += tabWidth(metrics, tabText(i), padding);
    }
    return total;
}

void TabStrip::fitCaptions() {
    if (count() == 0 || width() <= 0) {
        return;
    }
    const int room = width();
    QFont font = m_designFont;
    int padding = kPadding;
    if (captionsWidth(font, padding) > room) {
        // The spare room shared out between the captions, down to the least padding.
        const int text = captionsWidth(font, 0) - 2 * count();
        padding = std::max(kMinPadding, (room - text - 2 * count()) / (2 * count()));
    }
    // The smallest font that stays legible, in points or in pixels as the font is given.
    constexpr double kSmallestPoints = 6.5;
    constexpr int kSmallestPixels = 9;
    while (captionsWidth(font, padding) > room) {
        if (font.pixelSize() > kSmallestPixels) {
            font.setPixelSize(font.pixelSize() - 1);
        } else if (font.pixelSize() <= 0 && font.pointSizeF() > kSmallestPoints) {
            font.setPointSizeF(font.pointSizeF() - 0.25);
        } else {
            break;
        }
    }
    if (padding != m_padding || font != this->font()) {
        m_padding = padding;
        setFont(font);
        m_captions.clear();
        updateGeometry();
        update();
    }
}

void TabStrip::resizeEvent(QResizeEvent* event) {
    fitCaptions();
    QTabBar::resizeEvent(event);
}

void TabStrip::prepareCaptions() {
    if (static_cast<int>(m_captions.size()) == count()) {
        return;
    }
    m_captions.clear();
    for (int i = 0; i < count(); ++i) {
        QStaticText caption(tabText(i));
        caption.setTextFormat(Qt::PlainText);
        caption.prepare(QTransform(), font());
        m_captions.push_back(caption);
    }
}

QSize TabStrip::tabSizeHint(int index) const {
    return QSize(tabWidth(fontMetrics(), tabText(index), m_padding), height());
}

QSize TabStrip::minimumTabSizeHint(int index) const {
    return tabSizeHint(index);
}

// Index tabs hanging from the grid above them: each a box open at the top, the selected one
// white so that it joins the grid. Drawn here rather than by the style: a strip repaints at
// every sheet switch, and the captions keep their laid-out text.
void TabStrip::paintEvent(QPaintEvent* event) {
    prepareCaptions();
    QPainter painter(this);
    painter.setFont(font());
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    for (int i = 0; i < count(); ++i) {
        const QRect box = tabRect(i).adjusted(0, 0, -2, -1);
        if (!box.intersects(event->rect())) {
            continue;
        }
        const bool selected = i == currentIndex();
        const bool hovered = !selected && underMouse() && box.contains(mouse);
        painter.setPen(QColor(selected ? 0x5a5a5a : 0x8a8a8a));
        painter.setBrush(QColor(selected ? 0xffffff : (hovered ? 0xe8e8e8 : 0xd8d8d8)));
        painter.drawRect(box.adjusted(0, -1, 0, 0)); // the top edge lies above the strip
        painter.setPen(QColor(selected ? 0x000000 : 0x202020));
        const QSizeF text = m_captions[static_cast<std::size_t>(i)].size();
        painter.drawStaticText(
            QPointF(box.left() + m_padding + 1, box.top() + (box.height() - text.height()) / 2.0),
            m_captions[static_cast<std::size_t>(i)]);
    }
}

} // namespace dnmc
