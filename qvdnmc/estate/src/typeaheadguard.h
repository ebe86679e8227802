// Keeping a preparer's typing meant for the worksheet out of the estate screen it opened.
//
// A key typed on a drill-down line of the worksheet (a digit, or any key that starts an edit of
// the line) opens the line's screen, and a preparer typing figures off paper heads down goes on
// typing for the worksheet: a column of amounts with their Enters, with pauses of any length.
// Such a screen takes no typed key until the preparer chooses one of its lines, and says so at
// its foot. A screen opened by a double-click takes every key.
#pragma once

#include "dnmc/case/drilldown.h"

#include <vector>

class QDialog;
class QWidget;

namespace dnmc::estate {

/// The line at the foot of a screen that takes no typed key yet.
inline constexpr const char* kTypeaheadNote =
    "The amount typed on the worksheet was not taken. To type on this screen, click a line or "
    "press an arrow key.";

/// Shows `screen` modally, as QDialog::exec does, and returns its result.
///
/// Opened by a key (a key typed on a worksheet line opened it), the screen takes no typed
/// key until the preparer chooses a line: a mouse button pressed on one of `lines` (its grid,
/// its amount boxes) while that is enabled, or an arrow key, which the screen then takes as
/// usual. Every key before that is dropped, with its release, however long the pauses between
/// keys; but Esc closes the screen by its reject(), as its close box does, and a key that sets
/// off a shortcut of the screen (F1, its help) still does. A click on a button does what the
/// button does and chooses no line. Until a line is chosen kTypeaheadNote stands in a line at
/// the screen's foot, and the screen is that much taller; then the screen is its own size
/// again. Keys going to other windows (the help, a message box) are not touched.
///
/// Opened with the mouse, the screen takes every key.
int ExecDroppingTypeahead(QDialog& screen, OpenedBy openedBy, const std::vector<QWidget*>& lines);

} // namespace dnmc::estate
