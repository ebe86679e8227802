// Twips, the unit of every place and size in a workbook and in the program's windows, and
// their one conversion to logical pixels: 1440 twips make an inch, so at 96 pixels an inch 15
// twips make a pixel. Qt scales logical pixels by the screen's device pixel ratio.
#pragma once

#include <concepts>

namespace wb {

/// Twentieths of a point (twips): font sizes, row heights, column widths, places of objects
/// and of windows.
using Twips = int;

/// Twips per logical pixel.
inline constexpr int kTwipsPerPixel = 15;

/// Logical pixels of a place or size in twips, to the nearest pixel (a half away from zero,
/// so a size and its negative convert alike). Every value of T converts: the whole pixels and
/// the rest are taken apart, so nothing passes T's range (2^31 - 1 twips included).
template <std::signed_integral T> constexpr T twipsToPixels(T twips) {
    constexpr T half = kTwipsPerPixel / 2;
    const T whole = twips / kTwipsPerPixel;
    const T rest = twips % kTwipsPerPixel; // of the sign of twips
    return rest > half ? whole + 1 : rest < -half ? whole - 1 : whole;
}

/// Logical pixels of a place in twips with any fraction of a pixel dropped (toward zero), as a
/// window restored at a place in twips stands on the pixel where that place begins.
template <std::integral T> constexpr T twipsToPixelsTruncated(T twips) {
    return twips / kTwipsPerPixel;
}

/// Twips of a place or size in logical pixels.
template <std::integral T> constexpr T pixelsToTwips(T pixels) {
    return pixels * kTwipsPerPixel;
}

} // namespace wb
