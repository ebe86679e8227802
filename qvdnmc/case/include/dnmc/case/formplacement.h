// Placing the program's windows: centring a dialog on the screen and keeping a window above
// the others; the frame of a fixed-size dialog, its F1 key and its modal showing, which keeps
// the keys typed for the window behind it out of it. Places and sizes are given in twips and
// converted by wb::twipsToPixels.
#pragma once

#include "wbcore/twips.h"

#include <QObject>
#include <Qt>
#include <cstdint>
#include <functional>

class QDialog;
class QWidget;

namespace ui {
class UiServices;
}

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

/// The line a screen shows at its foot when it has dropped keys typed on the worksheet.
inline constexpr const char* kKeysDroppedNote =
    "The amount typed on the worksheet was not taken; type amounts here.";

/// The pause, in milliseconds on the UI services' clock, that parts the preparer's own typing
/// into a screen from the burst of typing whose first key opened it.
inline constexpr std::int64_t kTypingPauseMs = 500;

/// Tells, while it lives, whether the code running now was started by a key the user typed:
/// a key going down in any window of the program, or the shortcut it set off, until the event
/// loop turns again; a mouse button going down ends it at once. It watches the application's
/// events; the program keeps one for its run, and the one made last is the one asked.
class TypedKeyWatch : public QObject {
public:
    TypedKeyWatch();
    ~TypedKeyWatch() override;
    TypedKeyWatch(const TypedKeyWatch&) = delete;
    TypedKeyWatch& operator=(const TypedKeyWatch&) = delete;

    /// Whether a typed key is being handled now.
    bool handlingKey() const { return m_handlingKey; }
    /// Whether a typed key is being handled now, by the watch that lives; false without one.
    static bool typedKeyBeingHandled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TypedKeyWatch* m_previous = nullptr;
    bool m_handlingKey = false;
    bool m_endPosted = false;
};

/// Shows a dialog modally, as QDialog::exec does, and returns its result.
///
/// When a typed key opened it (TypedKeyWatch), that key began a burst of typing meant for the
/// window behind, such as a number typed on a worksheet line: the keys already waiting when
/// the dialog is on view, and those that follow without a pause of kTypingPauseMs on the
/// services' clock, up to and including the Enter or Tab that ends the number, are dropped,
/// with their key releases. A pause, a mouse click or an arrow key ends the burst, and that key
/// and every later one are the user's typing into the dialog. When it has dropped a key, the
/// dialog shows kKeysDroppedNote in a line at its foot, growing by that line, until it closes;
/// its size is then as before. Opened otherwise, the dialog takes every key.
int ExecDroppingTypeahead(QDialog& dialog, ui::UiServices& ui);

} // namespace dnmc
