#include "dnmc/case/formplacement.h"

#include "uiservices/uiservices.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <set>

namespace dnmc {

namespace {

TypedKeyWatch* g_typedKeyWatch = nullptr;

bool isArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// The keys that end a number typed on a worksheet line.
bool endsNumber(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
           key == Qt::Key_Backtab;
}

// The burst of typing whose first key opened a dialog, watched on the application while the
// dialog is shown: its keys are dropped, and the dialog says so in a line at its foot.
class TypingBurst : public QObject {
public:
    TypingBurst(QDialog& dialog, ui::UiServices& ui)
        : m_dialog(dialog), m_ui(ui), m_minimum(dialog.minimumSize()),
          m_maximum(dialog.maximumSize()), m_size(dialog.size()) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TypingBurst() override {
        QCoreApplication::instance()->removeEventFilter(this);
        // The note goes with the showing; the dialog's next showing starts at its own size.
        if (m_note != nullptr) {
            delete m_note.data();
            m_dialog.setMinimumSize(m_minimum);
            m_dialog.setMaximumSize(m_maximum);
            m_dialog.resize(m_size);
        }
    }
    TypingBurst(const TypingBurst&) = delete;
    TypingBurst& operator=(const TypingBurst&) = delete;

    /// The keys waiting when the dialog came on view have been handled: from now on a pause
    /// ends the burst, counted from this moment.
    void drained() {
        m_draining = false;
        m_lastKey = m_ui.now();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_burst = false;
            return false;
        case QEvent::ShortcutOverride:
            // Dropped keys set off no shortcut either (F1 in the burst shows no help).
            return belongsToBurst(*static_cast<QKeyEvent*>(event));
        case QEvent::KeyPress:
            return keyPress(*static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            // A key's release goes where its press went: the releases of the dropped keys, and
            // of the key that opened the dialog, are dropped too.
            return !m_taken.contains(static_cast<QKeyEvent*>(event)->key());
        default:
            return false;
        }
    }

private:
    bool belongsToBurst(const QKeyEvent& key) const {
        if (!m_burst || isArrowKey(key.key())) {
            return false;
        }
        return m_draining || m_ui.now() - m_lastKey < kTypingPauseMs;
    }

    bool keyPress(const QKeyEvent& key) {
        if (!belongsToBurst(key)) {
            m_burst = false;
            m_taken.insert(key.key());
            return false;
        }
        m_lastKey = m_ui.now();
        if (endsNumber(key.key())) {
            m_burst = false;
        }
        showNote();
        return true;
    }

    void showNote() {
        if (m_note != nullptr) {
            return;
        }
        auto* note = new QLabel(QString::fromUtf8(kKeysDroppedNote), &m_dialog);
        note->setObjectName(QStringLiteral("lblKeysDropped"));
        note->setWordWrap(true);
        const int margin = twipsToPixels(90);
        const int width = std::max(1, m_size.width() - 2 * margin);
        const int height = note->heightForWidth(width);
        note->setGeometry(margin, m_size.height(), width, height);
        m_dialog.setFixedSize(m_size.width(), m_size.height() + height + margin / 2);
        note->show();
        m_note = note;
    }

    QDialog& m_dialog;
    ui::UiServices& m_ui;
    const QSize m_minimum;
    const QSize m_maximum;
    const QSize m_size;
    bool m_burst = true;
    bool m_draining = true;
    std::int64_t m_lastKey = 0;
    std::set<int> m_taken; // the keys whose presses went to the dialog
    QPointer<QLabel> m_note;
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

TypedKeyWatch::TypedKeyWatch() : m_previous(g_typedKeyWatch) {
    g_typedKeyWatch = this;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

TypedKeyWatch::~TypedKeyWatch() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
    if (g_typedKeyWatch == this) {
        g_typedKeyWatch = m_previous;
    }
}

bool TypedKeyWatch::typedKeyBeingHandled() {
    return g_typedKeyWatch != nullptr && g_typedKeyWatch->handlingKey();
}

bool TypedKeyWatch::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        m_handlingKey = true;
        // Whatever the key sets off runs before the event loop turns again; then it is over.
        if (!m_endPosted) {
            m_endPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_handlingKey = false;
                    m_endPosted = false;
                },
                Qt::QueuedConnection);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_handlingKey = false;
        break;
    default:
        break;
    }
    return false;
}

int ExecDroppingTypeahead(QDialog& dialog, ui::UiServices& ui) {
    if (!TypedKeyWatch::typedKeyBeingHandled()) {
        return dialog.exec();
    }
    // Shown modal from the start, as exec() shows it.
    const bool wasShowModal = dialog.testAttribute(Qt::WA_ShowModal);
    dialog.setAttribute(Qt::WA_ShowModal, true);
    const struct ModalityBack {
        QDialog& dialog;
        bool was;
        ~ModalityBack() { dialog.setAttribute(Qt::WA_ShowModal, was); }
    } modalityBack{dialog, wasShowModal};
    dialog.show();
    TypingBurst burst(dialog, ui);
    // What has arrived by now was typed before the dialog was on view, in the burst. Timers
    // wait: they belong to the dialog's own loop, where whoever armed them expects them to run.
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    burst.drained();
    if (!dialog.isVisible()) {
        return dialog.result(); // closed by an event handled meanwhile
    }
    return dialog.exec();
}

} // namespace dnmc
