/*
 * Reads the five window values from the settings store, works out where the stored placement puts
 * the window on the screens now present, and turns a placement back into settings. readWhole
 * brings each stored value to a whole number and keeps text values within kFarAway, so
 * PlanPlacement's pixel sums stay in range. Top and Left are stored in twips and are converted to
 * pixels on the way in and back to twips on the way out, while Height and Width stay in pixels.
 */
#include "dnmc/shell/placement.h"

#include "dnmc/case/settingsstore.h"
#include "dnmc/case/wholenumber.h"
#include "wbcore/twips.h"

#include <algorithm>
#include <string>

namespace dnmc {

namespace {

// Stored numbers beyond this are far off every screen; keeping them within it keeps the
// arithmetic in range.
constexpr std::int64_t kFarAway = 1'000'000'000;

// A value stored as a 32-bit number is used as is. An empty text reads as 0, and any other text is
// rounded and clamped to plus or minus kFarAway.
std::int64_t readWhole(const char* name, std::vector<ProgramError>& errors) {
    RegValue value;
    GetRegSetting(settings::HKEY_CURRENT_USER, kWindowSizeKey, name, value);
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return *number;
    }
    const std::string text = RegText(value);
    if (text.empty()) {
        return 0;
    }
    try {
        return std::clamp(ToWholeNumber(text, INT64_MIN, INT64_MAX), -kFarAway, kFarAway);
    } catch (const ProgramError& error) {
        // Overflow is not reported: the value lands at the far edge on the side a '-' in the text
        // shows. Any other conversion error is recorded, and the value reads as 0.
        if (error.number() == RunTimeError::Overflow) {
            return text.find('-') == std::string::npos ? kFarAway : -kFarAway;
        }
        errors.push_back(error);
        return 0;
    }
}

// The length of the intersection of [a1, a2) and [b1, b2), and 0 when they are apart; for example,
// overlap(0, 800, 600, 1880) is 200.
std::int64_t overlap(std::int64_t a1, std::int64_t a2, std::int64_t b1, std::int64_t b2) {
    return std::max<std::int64_t>(0, std::min(a2, b2) - std::max(a1, b1));
}

} // namespace

// The read order fixes the order of the errors, Top's first.
StoredPlacement ReadFormMeasurements() {
    StoredPlacement stored;
    stored.top = readWhole("Top", stored.errors);
    stored.left = readWhole("Left", stored.errors);
    stored.height = readWhole("Height", stored.errors);
    stored.width = readWhole("Width", stored.errors);
    stored.windowState = readWhole("WindowState", stored.errors);
    return stored;
}

Placement PlanPlacement(const StoredPlacement& stored, const std::vector<PixelRect>& screens,
                        std::size_t primary, int minimumWidth, int minimumHeight) {
    // A primary index beyond the list (for example, with no screens) gives an empty home: the
    // height cap is skipped, and a move goes to 0, 0.
    const PixelRect home = primary < screens.size() ? screens[primary] : PixelRect{0, 0, 0, 0};
    std::int64_t height = stored.height;
    // For example, a stored height of 1200 on a primary screen 1080 high becomes 1077, before the
    // minimum is applied.
    if (home.height > 0 && height > home.height) {
        height = home.height - 3;
    }
    height = std::max<std::int64_t>(height, minimumHeight);
    const std::int64_t width = std::clamp<std::int64_t>(stored.width, minimumWidth, kFarAway);
    height = std::min(height, kFarAway);
    std::int64_t left = wb::twipsToPixelsTruncated(stored.left);
    std::int64_t top = wb::twipsToPixelsTruncated(stored.top);

    // With no screens to test against, the stored position is kept.
    bool reachable = screens.empty();
    for (const PixelRect& screen : screens) {
        const std::int64_t across =
            overlap(left, left + width, screen.left, std::int64_t(screen.left) + screen.width);
        const std::int64_t down =
            overlap(top, top + height, screen.top, std::int64_t(screen.top) + screen.height);
        // The window needs at least 100 pixels across and 50 down on one screen; a window 80 wide
        // needs all 80.
        if (across >= std::min<std::int64_t>(width, 100) &&
            down >= std::min<std::int64_t>(height, 50)) {
            reachable = true;
            break;
        }
    }
    if (!reachable) {
        left = home.left;
        top = home.top;
    }
    Placement placement;
    placement.normal = PixelRect{static_cast<int>(left), static_cast<int>(top),
                                 static_cast<int>(width), static_cast<int>(height)};
    // Only a stored 2 means maximised, and any other value gives the normal state.
    placement.maximised = stored.windowState == 2;
    return placement;
}

std::vector<RegSetting> WindowPlacementSettings(const Placement& placement) {
    const auto setting = [](const char* name, std::int64_t number) {
        return RegSetting{kWindowSizeKey, name, std::to_string(number)};
    };
    // The pixel positions go back to twips, while Height and Width are written in pixels, as they
    // are read.
    return {setting("Top", wb::pixelsToTwips(std::int64_t(placement.normal.top))),
            setting("Height", placement.normal.height), setting("Width", placement.normal.width),
            setting("WindowState", placement.maximised ? 2 : 0),
            setting("Left", wb::pixelsToTwips(std::int64_t(placement.normal.left)))};
}

} // namespace dnmc
