#include "dnmc/case/formplacement.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace dnmc {

namespace {

// Swallows every key event while it is installed on the application.
class KeyDrop : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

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

int ExecDroppingTypeahead(QDialog& dialog) {
    dialog.show();
    {
        // What has arrived by now was typed before the dialog was on view. Timers wait: they
        // belong to the dialog's own loop, where whoever armed them expects them to run.
        KeyDrop drop;
        QCoreApplication::instance()->installEventFilter(&drop);
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
        QCoreApplication::instance()->removeEventFilter(&drop);
    }
    if (!dialog.isVisible()) {
        return dialog.result(); // closed by an event handled meanwhile
    }
    return dialog.exec();
}

} // namespace dnmc
