// Placing the program's windows: centring a dialog on the screen and keeping a window above
// the others; the frame of a fixed-size dialog, its F1 key and its modal showing. Places and
// sizes are given in twips and converted by wb::twipsToPixels.
#pragma once

#include "wbcore/twips.h"

#include <Qt>
#include <functional>

class QDialog;
class QWidget;

namespace dnmc {

using wb::pixelsToTwips;
using wb::twipsToPixels;

/// Centres a window on its screen (the whole screen, not only its work area); its size does
/// not change. A window larger than the screen gets a negative left or top edge. Every
/// dialog of the program calls it when it loads.
void CenterForm(QWidget& window);

/// Puts a window above every window that is not kept on top, or takes that away again; its
/// place and size do not change.
void SetTopmost(QWidget& window, bool topmost);

/// The window flags of a fixed-size dialog: a title and a close box, no minimise or maximise
/// box. Its closeEvent decides what the close box does.
inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
    Qt::MSWindowsFixedSizeDialogHint;

/// Makes F1 run `showHelp` while the window (or any of its children) is in front, whichever
/// of its controls has the focus.
void OnHelpKey(QWidget& window, std::function<void()> showHelp);

/// Shows a dialog modally, as QDialog::exec does, and returns its result. The keys still
/// waiting to be handled when it comes on view were typed for the window behind it (a burst
/// of typing whose first key opened the dialog): they are dropped, so that they change
/// nothing in the dialog. Timers do not run before the dialog's own event loop does.
int ExecDroppingTypeahead(QDialog& dialog);

} // namespace dnmc
