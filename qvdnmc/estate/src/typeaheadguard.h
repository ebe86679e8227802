// Keeping a preparer's typing meant for the worksheet out of the estate screen it opened.
//
// A key typed on a drill-down line of the worksheet (a digit, any key that starts an edit of
// the line, or F2) opens the line's screen, and a preparer typing figures off paper heads down
// goes on typing for the worksheet: a column of amounts with their Enters, arrow keys or F2,
// a key held down until it repeats. Such a screen drops every key until the keyboard has
// rested, and after that takes no typed key until the preparer chooses one of its lines; it says
// so at its foot. A screen opened with the mouse takes every key.
#pragma once

#include "dnmc/case/drilldown.h"

#include <vector>

class QDialog;
class QWidget;

namespace ui {
class UiServices;
}

namespace dnmc::estate {

/// The line at the foot of a screen that a key typed on the worksheet opened.
inline constexpr const char* kTypeaheadNote =
    "Keys typed on the worksheet are not taken here. Click a line, or press F2 to type on the "
    "highlighted one.";

/// How long, in milliseconds, the keyboard rests before a screen that a typed key opened
/// answers a key: longer than the gap between two keys typed heads down. A held key may wait
/// longer before it repeats; its repeats are no rest's end (see below).
inline constexpr int kTypeaheadRestMs = 500;

/// Shows `screen` modally, as QDialog::exec does, and returns its result.
///
/// Opened by a key (a key typed on a worksheet line opened it), the screen first drops every
/// typed key that goes to it, with its release, F2, the arrow keys and its shortcuts (F1, its
/// help) among them, until the keyboard has rested for kTypeaheadRestMs on the clock of `ui`:
/// no key pressed, repeated or let go, counted from the key that opened the screen. A key's
/// repeat (a press that carries the repeat flag) never ends that first burst, however late it
/// comes. The one key it answers meanwhile is Esc, which closes the screen by its reject(), as
/// its close box does.
///
/// After that rest the screen takes no typed key until the preparer chooses a line: F2 while
/// the focus is on one of `lines` (its grid, its amount boxes) and that is enabled. F2 itself
/// types nothing: the next key goes to the line as on a line chosen by a click, so that an
/// amount typed then replaces the line's amount. Until then the arrow and page keys go to the
/// screen, where they move the highlight and choose nothing; every other key is dropped with
/// its release, however long the pauses; Esc closes the screen, and its shortcuts work.
///
/// A mouse button pressed on one of `lines` while that is enabled chooses the line at any time,
/// in the first burst too. A click on a button does what the button does and chooses no line.
/// Keys the program sends itself (not typed ones) go to the screen as usual. Until a line is
/// chosen kTypeaheadNote stands in a line at the screen's foot, and the screen is that much
/// taller; then the screen is its own size again. Keys going to other windows (the help, a
/// message box) are not touched.
///
/// Opened with the mouse, the screen takes every key. A showing that fails leaves the screen
/// hidden (HiddenOnFailure).
int ExecDroppingTypeahead(QDialog& screen, const ui::UiServices& ui, OpenedBy openedBy,
                          const std::vector<QWidget*>& lines);

} // namespace dnmc::estate
