#include "typeaheadguard.h"

#include "dnmc/case/formplacement.h"
#include "uiservices/uiservices.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <set>

namespace dnmc::estate {

namespace {

// The keys that move the highlight of a screen: its active cell, or the focus between its
// boxes.
bool isMovingKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
           key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

bool within(const QWidget& outer, const QWidget& widget) {
    return &outer == &widget || outer.isAncestorOf(&widget);
}

// Watches the application's events while a screen that a typed key opened is shown: in the
// first burst it drops every key that goes to the screen but Esc; after the keyboard's rest it
// drops those keys but the ones that move the highlight until a line is chosen; and it shows
// the note at the screen's foot meanwhile. It watches on after that, so that the releases of the
// keys it dropped (of F2 that chose the line, of the key that opened the screen) are dropped
// too: a key's release goes where its press went.
class TypeaheadGuard : public QObject {
public:
    TypeaheadGuard(QDialog& screen, const ui::UiServices& ui, const std::vector<QWidget*>& lines)
        : m_screen(screen), m_ui(ui), m_minimum(screen.minimumSize()),
          m_maximum(screen.maximumSize()), m_size(screen.size()), m_lastKeyAt(ui.now()) {
        for (QWidget* line : lines) {
            m_lines.emplace_back(line);
        }
        showNote();
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TypeaheadGuard() override {
        QCoreApplication::instance()->removeEventFilter(this);
        // The note goes with the showing at the latest; the next showing starts as laid out.
        removeNote();
    }
    TypeaheadGuard(const TypeaheadGuard&) = delete;
    TypeaheadGuard& operator=(const TypeaheadGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !within(m_screen, *widget)) {
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (m_stage != Stage::Chosen && onLine(*widget)) {
                lineChosen();
            }
            return false;
        case QEvent::ShortcutOverride:
            // Asked before a key sets off a shortcut (F1): in the first burst the key is taken
            // as an ordinary one, which its press then drops. The program sends no key through
            // the shortcuts, so this one was typed.
            if (inBurst(static_cast<QKeyEvent&>(*event))) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // A key the program sends (the marital screen's Enter for an arrow key, say) was
            // not typed ahead.
            if (!event->spontaneous()) {
                return false;
            }
            if (event->type() == QEvent::KeyPress) {
                return keyPress(*widget, static_cast<QKeyEvent&>(*event));
            }
            // A release moves the keyboard too: the X server's repeats of a held key, when they
            // carry no repeat flag, come as a release and a press at once, and the press must
            // not read as one after a rest.
            m_lastKeyAt = m_ui.now();
            return !m_taken.contains(static_cast<QKeyEvent*>(event)->key());
        default:
            return false;
        }
    }

private:
    // Where the showing stands.
    enum class Stage {
        Burst,   // from the opening key until the keyboard rests: every key dropped but Esc
        Holding, // rested, no line chosen: the moving keys go to the screen, F2 chooses a line
        Chosen,  // a line chosen by F2 or a click: every key goes to the screen
    };

    // Whether `widget` belongs to a line the screen can take typing on now: a disabled grid
    // or box takes none, and the keys would go on to whatever holds the focus.
    bool onLine(const QWidget& widget) const {
        return widget.isEnabled() &&
               std::any_of(m_lines.begin(), m_lines.end(), [&](const QPointer<QWidget>& line) {
                   return line != nullptr && within(*line, widget);
               });
    }

    // Whether a key pressed now falls in the first burst: the keyboard has not rested since the
    // screen opened, or the key is a repeat of one held down.
    bool inBurst(const QKeyEvent& event) const {
        return m_stage == Stage::Burst &&
               (event.isAutoRepeat() || m_ui.now() - m_lastKeyAt < kTypeaheadRestMs);
    }

    // Whether the screen drops the key pressed on `widget`, the widget with the focus.
    bool keyPress(const QWidget& widget, const QKeyEvent& event) {
        const int key = event.key();
        const bool burst = inBurst(event);
        m_lastKeyAt = m_ui.now();
        if (burst) {
            if (key == Qt::Key_Escape) {
                m_screen.reject();
            }
            return true;
        }
        if (m_stage == Stage::Burst) {
            m_stage = Stage::Holding;
        }
        if (m_stage == Stage::Chosen || isMovingKey(key)) {
            m_taken.insert(key);
            return false;
        }
        if (key == Qt::Key_F2 && !event.isAutoRepeat() && onLine(widget)) {
            lineChosen();
        } else if (key == Qt::Key_Escape) {
            m_screen.reject();
        }
        return true;
    }

    void lineChosen() {
        m_stage = Stage::Chosen;
        removeNote();
    }

    void showNote() {
        auto* note = new QLabel(QString::fromUtf8(kTypeaheadNote), &m_screen);
        note->setObjectName(QStringLiteral("lblTypeahead"));
        note->setWordWrap(true);
        const int margin = twipsToPixels(90);
        const int width = std::max(1, m_size.width() - 2 * margin);
        const int height = note->heightForWidth(width);
        note->setGeometry(margin, m_size.height(), width, height);
        m_screen.setFixedSize(m_size.width(), m_size.height() + height + margin);
        note->show();
        m_note = note;
    }

    void removeNote() {
        if (m_note == nullptr) {
            return;
        }
        delete m_note.data();
        m_screen.setMinimumSize(m_minimum);
        m_screen.setMaximumSize(m_maximum);
        m_screen.resize(m_size);
        // A hidden window's new size stays with the widget; its window on the screen would
        // answer later with the size it last had, note and all.
        if (QWindow* window = m_screen.windowHandle()) {
            window->resize(m_size);
        }
    }

    QDialog& m_screen;
    const ui::UiServices& m_ui;
    std::vector<QPointer<QWidget>> m_lines;
    const QSize m_minimum;
    const QSize m_maximum;
    const QSize m_size;
    Stage m_stage = Stage::Burst;
    std::int64_t m_lastKeyAt; // when a key last went down, repeated or came up (the clock's ms)
    std::set<int> m_taken;    // the keys whose presses went to the screen
    QPointer<QLabel> m_note;
};

} // namespace

int ExecDroppingTypeahead(QDialog& screen, const ui::UiServices& ui, OpenedBy openedBy,
                          const std::vector<QWidget*>& lines) {
    const HiddenOnFailure hidden(screen);
    if (openedBy == OpenedBy::Mouse) {
        return screen.exec();
    }
    const TypeaheadGuard guard(screen, ui, lines);
    return screen.exec();
}

} // namespace dnmc::estate
