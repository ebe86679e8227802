#include "dnmc/case/testing/typist.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <stdexcept>
#include <utility>
#include <vector>

namespace dnmc::testing {

namespace {

// The Qt key of a named key of the keystroke queue (by the platform's key code).
Qt::Key qtKeyOf(int keyCode) {
    switch (keyCode) {
    case 8:
        return Qt::Key_Backspace;
    case 9:
        return Qt::Key_Tab;
    case 13:
        return Qt::Key_Return;
    case 27:
        return Qt::Key_Escape;
    case 33:
        return Qt::Key_PageUp;
    case 34:
        return Qt::Key_PageDown;
    case 35:
        return Qt::Key_End;
    case 36:
        return Qt::Key_Home;
    case 37:
        return Qt::Key_Left;
    case 38:
        return Qt::Key_Up;
    case 39:
        return Qt::Key_Right;
    case 40:
        return Qt::Key_Down;
    case 46:
        return Qt::Key_Delete;
    default:
        if (keyCode >= 112 && keyCode <= 123) {
            return static_cast<Qt::Key>(Qt::Key_F1 + (keyCode - 112));
        }
        throw std::invalid_argument("the typist has no key for code " + std::to_string(keyCode));
    }
}

// The Qt key and the text of a keystroke.
std::pair<int, QString> qtKeyOf(const ui::KeyStroke& key) {
    if (key.character != 0) {
        return {QTest::asciiToKey(key.character), QString(QChar::fromLatin1(key.character))};
    }
    return {qtKeyOf(key.keyCode), QString()};
}

} // namespace

Typist::Typist(ui::ScriptedUiServices& ui, QWidget& idle) : m_ui(ui), m_idle(&idle) {}

Typist& Typist::type(const std::string& keys, int gapMs) {
    for (const ui::KeyStroke& key : ui::parseKeys(keys)) {
        then([this, key] {
            QWidget* widget = target();
            if (widget == nullptr) {
                return;
            }
            Qt::KeyboardModifiers modifiers;
            if (key.shift)
                modifiers |= Qt::ShiftModifier;
            if (key.control)
                modifiers |= Qt::ControlModifier;
            if (key.alt)
                modifiers |= Qt::AltModifier;
            if (key.character != 0) {
                QTest::keyClick(widget, key.character, modifiers);
            } else {
                QTest::keyClick(widget, qtKeyOf(key.keyCode), modifiers);
            }
        });
        m_steps.back().gapMs += gapMs;
    }
    return *this;
}

Typist& Typist::hold(const std::string& key, int gapMs, int heldMs, bool flagged) {
    const std::vector<ui::KeyStroke> keys = ui::parseKeys(key);
    if (keys.size() != 1) {
        throw std::invalid_argument("the typist holds one key, not \"" + key + "\"");
    }
    const auto [code, text] = qtKeyOf(keys.front());
    // Sends the key's press or release to the widget the keys go to now, as the keyboard does:
    // spontaneous, after the shortcuts had their look at a press.
    const auto send = [this, code, text](bool press, bool repeat) {
        if (QWidget* widget = target()) {
            QTest::simulateEvent(widget, press, code, Qt::NoModifier, text, repeat);
        }
    };
    pause(gapMs).then([send] { send(true, false); });
    int at = kRepeatDelayMs;
    int last = 0;
    for (; at < heldMs; last = at, at += kRepeatIntervalMs) {
        pause(at - last).then([send, flagged] {
            if (!flagged) {
                send(false, false);
            }
            send(true, flagged);
        });
    }
    return pause(heldMs - last).then([send] { send(false, false); });
}

Typist& Typist::pause(int ms) {
    m_pendingGap += ms;
    return *this;
}

Typist& Typist::then(std::function<void()> act) {
    m_steps.push_back({m_pendingGap, std::move(act)});
    m_pendingGap = 0;
    return *this;
}

QWidget* Typist::target() const {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
    }
    if (m_idle == nullptr) {
        return nullptr;
    }
    return m_idle->focusWidget() != nullptr ? m_idle->focusWidget() : m_idle.data();
}

void Typist::next() {
    if (m_steps.empty()) {
        return;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    // The next step is due from the event loop that runs when this one returns, or from the
    // loop of a modal window this one opens. A timer, not a posted call: like the keys of a
    // user, it waits while a window coming on view handles only what had arrived before.
    if (!m_steps.empty()) {
        QTimer::singleShot(1, this, [this] { next(); });
    }
    m_ui.advance(step.gapMs);
    ++m_running;
    step.act();
    --m_running;
    if (isDone() && m_loop != nullptr) {
        m_loop->quit();
    }
}

bool Typist::isDone() const {
    return m_steps.empty() && m_running == 0;
}

bool Typist::play(int timeoutMs) {
    QTimer::singleShot(1, this, [this] { next(); });
    // An event loop of its own, which the last step ends as it returns: a wait that slept
    // between its looks would hold back every step's timer by the length of its nap.
    QEventLoop loop;
    m_loop = &loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!isDone()) {
        loop.exec();
    }
    m_loop = nullptr;
    return isDone();
}

} // namespace dnmc::testing
