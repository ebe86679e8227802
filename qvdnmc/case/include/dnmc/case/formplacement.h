// Placing the program's windows: the conversion of the twips that places and sizes are given
// in, centring a dialog on the screen and keeping a window above the others.
#pragma once

class QWidget;

namespace dnmc {

/// Twips per logical pixel: 1440 twips make an inch at 96 pixels per inch. Qt scales logical
/// pixels by the screen's device pixel ratio.
inline constexpr int kTwipsPerPixel = 15;

/// Pixels of a place or size in twips, to the nearest pixel.
inline constexpr int TwipsToPixels(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}
inline constexpr int PixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

/// Centres a window on its screen (the whole screen, not only its work area); its size does
/// not change. A window larger than the screen gets a negative left or top edge. Every
/// dialog of the program calls it when it loads.
void CenterForm(QWidget& window);

/// Puts a window above every window that is not kept on top, or takes that away again; its
/// place and size do not change.
void SetTopmost(QWidget& window, bool topmost);

} // namespace dnmc
