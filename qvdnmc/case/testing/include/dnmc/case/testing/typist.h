// A preparer at the keyboard, for window tests: keys typed one at a time through the
// application's event loop, each after its gap on the scripted services' virtual clock, so that
// a window opened by one key meets the keys that follow as the user's own typing would.
//
//   Typist typist(ui, *main.F1Book1);
//   typist.type("375000{ENTER}", 60)          // the first key opens the screen
//       .pause(600)
//       .type("1234{ENTER}", 60)             // typed into the screen
//       .then([&] { okButton()->click(); });
//   typist.play();
#pragma once

#include "uiservices/scripteduiservices.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

class QEventLoop;
class QWidget;

namespace dnmc::testing {

class Typist : public QObject {
public:
    /// Keys go to the focus widget of the modal window in front, else to `idle` (the main
    /// window's grid, say).
    Typist(ui::ScriptedUiServices& ui, QWidget& idle);

    /// Types keys (the keystroke queue's notation), each `gapMs` after the step before it.
    Typist& type(const std::string& keys, int gapMs);
    /// Holds one key (the keystroke queue's notation, "{F2}" or "7") down for `heldMs`, its
    /// press `gapMs` after the step before it, as a keyboard does: from kRepeatDelayMs on it
    /// repeats every kRepeatIntervalMs, then it comes up. A repeat carries the repeat flag when
    /// `flagged`; without it, it comes as an X server's repeats may: the key let go and pressed
    /// again at once, neither marked.
    Typist& hold(const std::string& key, int gapMs, int heldMs, bool flagged);
    static constexpr int kRepeatDelayMs = 500;
    static constexpr int kRepeatIntervalMs = 40;

    /// Lets `ms` go by on the virtual clock before the next step.
    Typist& pause(int ms);
    /// Runs `act` as the next step, with no time going by (a click, a look at a window).
    Typist& then(std::function<void()> act);

    /// Plays the steps, each from the event loop (inside a modal window's own loop while one
    /// is open), and returns when every step has run or `timeoutMs` of real time have passed;
    /// whether every step has run.
    bool play(int timeoutMs = 10000);

    /// The widget the next key goes to.
    QWidget* target() const;

private:
    struct Step {
        std::int64_t gapMs = 0;
        std::function<void()> act;
    };
    void next();
    bool isDone() const;

    ui::ScriptedUiServices& m_ui;
    QPointer<QWidget> m_idle;
    std::deque<Step> m_steps;
    std::int64_t m_pendingGap = 0;
    int m_running = 0;            // steps under way (one opening a modal window runs on inside it)
    QEventLoop* m_loop = nullptr; // play()'s wait, while it lasts
};

} // namespace dnmc::testing
