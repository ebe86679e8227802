#include "dnmc/case/formplacement.h"

#include "dnmc/case/gridguards.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace dnmc {

void CenterForm(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    const QRect frame = window.frameGeometry();
    // Halves of odd differences round towards the top left, as a move by whole pixels must.
    const int left = area.x() + (area.width() - frame.width()) / 2;
    const int top = area.y() + (area.height() - frame.height()) / 2;
    window.move(left, top);
}

void SetTopmost(QWidget& window, bool topmost) {
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost) {
        return;
    }
    // Changing a window's flags hides it; show it again where it was.
    const bool shown = window.isVisible();
    const QPoint place = window.pos();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (shown) {
        window.move(place);
        window.show();
    }
}

void OnHelpKey(QWidget& window, std::function<void()> showHelp) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    QObject::connect(key, &QShortcut::activated, &window, std::move(showHelp));
}

HiddenOnFailure::~HiddenOnFailure() {
    if (std::uncaught_exceptions() > m_failures) {
        carryOn([this] { m_window.hide(); });
    }
}

} // namespace dnmc
