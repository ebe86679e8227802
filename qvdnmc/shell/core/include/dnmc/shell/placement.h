// The main window's placement between runs: read from and written to the "Initial Window
// Size" key (Top and Left in twips, Height and Width in pixels, WindowState "0" normal or "2"
// maximised), and where a stored placement puts the window on the screens there are now.
#pragma once

#include "dnmc/case/programerror.h"
#include "dnmc/case/settingsstore.h"

#include <cstdint>
#include <vector>

namespace dnmc {

/// A rectangle in logical pixels.
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

/// The five stored values as whole numbers, and the errors met reading them.
struct StoredPlacement {
    std::int64_t top = 0;    ///< twips
    std::int64_t left = 0;   ///< twips
    std::int64_t height = 0; ///< pixels
    std::int64_t width = 0;  ///< pixels
    std::int64_t windowState = 0;
    /// A value that is not a number (error 13, type mismatch) reads as 0 and is noted here,
    /// in the order read, for the caller's error report.
    std::vector<ProgramError> errors;
};

/// Reads Top, Left, Height, Width and WindowState in this order, each rounded to a whole
/// number (a half to the even neighbour). A missing or empty value is 0. Values of any size
/// are kept: a window last closed on a second screen keeps its place when that screen is there.
StoredPlacement ReadFormMeasurements();

/// The window's normal (not maximised) place and size, and whether it is maximised.
struct Placement {
    PixelRect normal;
    bool maximised = false;
    bool operator==(const Placement&) const = default;
};

/// Where a stored placement puts the window. A height above the primary screen's becomes
/// that height less 3; a size below the minimum grows to it; a window that would show less
/// than 100 x 50 pixels (or all of itself, when smaller) on every screen moves to the primary
/// screen's top left corner. `screens` lists every screen's geometry; it may be empty.
Placement PlanPlacement(const StoredPlacement& stored, const std::vector<PixelRect>& screens,
                        std::size_t primary, int minimumWidth, int minimumHeight);

/// The settings that store a placement: Top, Height, Width, WindowState and Left, in this
/// order, as texts. The shut-down writes them with the recent-file list, all at once
/// (PutRegSettings).
std::vector<RegSetting> WindowPlacementSettings(const Placement& placement);

} // namespace dnmc
