// The standard view of a sheet: the one list of settings that every grid of the program gives
// the sheet it shows (the main window's sheets, the estate sub-screens' grid and the state
// death tax dialog's grid), and the one routine that applies it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace wbview {
class F1Book;
}

namespace dnmc {

/// The background colour of every configured view: white (&H00BBGGRR).
inline constexpr std::int64_t kStandardBackColor = 0xFFFFFF;

/// What differs between the views that take the standard view; every other setting of the
/// list is the same in all of them. The defaults are those of the main window's sheets.
struct StandardView {
    bool stored21 = true;          ///< wbview::kViewStored21 (off in the dialogs' grids)
    bool reinstateFormula = false; ///< wbview::kViewReinstateFormula
    bool gridlines = false;        ///< wbview::kViewGridlines
    bool stored58On = false;       ///< wbview::kViewStored58 turned on (sheet 2 only)
    bool stored86 = true;          ///< wbview::kViewStored86
    /// wbview::kViewStored110 turned off among the scroll settings (sheets 1 and 2).
    bool stored110Off = false;
    std::optional<int> hScrollMode = 2; ///< HScrollMode; none leaves the sheet's own
    int vScrollMode = 2;                ///< VScrollMode
};

/// Runs one setting of the view. A caller that reports a failed setting and goes on with the
/// next passes its own; by default a failure ends the view there.
using ViewStep = std::function<void(const std::function<void()>& setting)>;

/// Applies the standard view to the sheet shown, in the order the grid has always taken it:
/// ViewOption63 on; 67, the row and column headings, 26, Reinstate Formula's 23 and 27 off
/// (23 as `view` says); 21; the gridlines; 22 on; 58 when on; Protection on; 86; the white
/// background; then `limits`, the view's own rows and columns (MaxRow, FixedRows, ...), each
/// made by the caller; then 100 and 59 off, 110 when off, 14 off, HScrollMode, 15 off,
/// VScrollMode. A setting that fails throws WorkbookError, unless `step` handles it.
void ApplyStandardView(wbview::F1Book& book, const StandardView& view,
                       const std::function<void()>& limits = {}, const ViewStep& step = {});

} // namespace dnmc
