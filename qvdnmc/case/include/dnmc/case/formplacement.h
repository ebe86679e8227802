// Placing the program's windows: centring a dialog on the screen and keeping a window above
// the others; the frame of a fixed-size dialog and its F1 key; a modal showing that fails
// leaving nothing shown. Places and sizes are given in twips and converted by
// wb::twipsToPixels.
#pragma once

#include "wbcore/twips.h"

#include <Qt>
#include <exception>
#include <functional>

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

/// Hides a window when the scope it guards ends by a failure: a modal showing that fails
/// halfway (the memory running out inside Qt's show) leaves no half-shown window behind, on
/// the screen or in the way of its next showing, which would then not be modal.
class HiddenOnFailure {
public:
    explicit HiddenOnFailure(QWidget& window)
        : m_window(window), m_failures(std::uncaught_exceptions()) {}
    ~HiddenOnFailure();
    HiddenOnFailure(const HiddenOnFailure&) = delete;
    HiddenOnFailure& operator=(const HiddenOnFailure&) = delete;

private:
    QWidget& m_window;
    int m_failures;
};

} // namespace dnmc
