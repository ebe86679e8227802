// Placing the program's windows: centring a dialog on the screen and keeping a window above
// the others. Places and sizes are given in twips and converted by wb::twipsToPixels.
#pragma once

#include "wbcore/twips.h"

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

} // namespace dnmc
