// The worksheet's tables: one row per sheet, key, cell or tag, read by the handlers of the main
// grid F1Book1 (dnmc::Worksheet). Plain data, no Qt, so the rules they hold are tested alone.
//
// Sheets count from 1 in the template's order (1 Info ... 38 TaxTerm); rows and columns count
// from 1. Cells that the program reaches by workbook name are given by name; the rest by the
// row and column the main view's settings use.
#pragma once

#include "dnmc/case/casecontext.h"
#include "dnmc/case/cellmarks.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/trustsheets.h"

#include <optional>
#include <span>
#include <string_view>

namespace dnmc::worksheet {

/// The number of sheets of the template.
inline constexpr int kSheetCount = sheets::kCount;

// --- sheet display settings -------------------------------------------------------------------

/// A row height the main view gives a sheet, in twips.
struct RowHeight {
    int row = 0;
    int twips = 0;
};

/// The main view's settings of one sheet, made in the order of Worksheet::applySheetSettings.
struct SheetSettings {
    /// MaxRow taken from the sheet's last used row at the moment it is set.
    static constexpr int kLastRow = -1;

    int sheet = 0;
    int maxRow = 0; ///< a row, or kLastRow
    int maxCol = 0;
    int fixedCols = 0;
    std::optional<int> fixedRow{};  ///< not set when empty
    std::optional<int> fixedRows{}; ///< not set when empty
    bool hScrollMode = true;        ///< HScrollMode 2 is set (all but sheet 1)
    bool gridlines = true;          ///< ViewOption75
    bool viewOption86 = true;
    int cellRow = 0; ///< the cell made active (and selected, with selectCell)
    int cellCol = 0;
    bool selectCell = true; ///< Selection is set to the cell too
    std::optional<int> leftCol{};
    std::span<const RowHeight> rowHeights{};
    bool viewOption58 = false;     ///< ViewOption58 set True (sheet 2)
    bool viewOption110 = false;    ///< ViewOption110 set False (sheets 1 and 2)
    bool maxRowAfterFixed = false; ///< MaxRow made after FixedRows, not before MaxCol (sheet 7)
};

/// The settings of every sheet the main view configures; every sheet but 3, 4 and 28.
std::span<const SheetSettings> sheetSettingsTable();
/// The row of a sheet, or null for 3, 4, 28 and numbers outside the template.
const SheetSettings* sheetSettings(int sheet);

/// The order in which SetSheetProperties configures the sheets: 1, 2, 3, 5, 6, 7, 8 ... 27,
/// 29, 30, 32, 31, 33 ... 38. Sheet 7 is SetStateDeathTaxSheet's, 29 SetMaritalSheet's, and 3
/// gets the short set-up of the estate sub-screens' sheet.
std::span<const int> configureOrder();

// --- help contexts ----------------------------------------------------------------------------

/// The help topic of a sheet in the program's help file; 0 for a number outside the template,
/// which leaves the grid's context as it is.
int helpContext(int sheet);

// --- commands ---------------------------------------------------------------------------------

/// Whether Recalc Trust (and, on a yellow cell, Reinstate Formula) applies on a sheet: every
/// sheet but 1 to 10, 28 and 29.
bool trustCommandsApply(int sheet);

// --- selection guards -------------------------------------------------------------------------

/// Sheets on which a click may not leave the active cell on a locked cell (11 to 32).
bool clickGuardsLockedCells(int sheet);
/// Sheets on which a selection move may not land on a locked cell (2, 9 to 32).
bool selectionGuardsLockedCells(int sheet);

// --- arrow keys ---------------------------------------------------------------------------------

/// How Up, Down, Page Up and Page Down move on a sheet: on the top row Up is left to the grid,
/// where the bottom condition holds Down is; elsewhere both become Shift+Enter and Enter, which
/// move between input cells.
struct ArrowKeyRule {
    int sheet = 0;
    int topRow = 0;
    int bottomRow = 0;
    bool bottomAndBelow = false; ///< the bottom condition holds on bottomRow and every row below
    bool atBottom(int row) const { return bottomAndBelow ? row >= bottomRow : row == bottomRow; }
};

std::span<const ArrowKeyRule> arrowKeyRules();
/// The rule of a sheet; null for sheets without conversion (36 has moves of its own).
const ArrowKeyRule* arrowKeyRule(int sheet);

/// The exemption allocation sheet, whose keys follow rules of their own.
inline constexpr int kExemptionSheet = sheets::GSTexempt;

// --- drill-down -------------------------------------------------------------------------------

/// A calculated estate cell (by workbook name), the opener of its detail window, and whose
/// column the cell stands in.
struct DrillDown {
    std::string_view cell;
    std::function<void(Spouse, OpenedBy)> CaseCalls::*opener = nullptr;
    Spouse spouse;
};

/// In the order they are compared, the first spouse's name before the surviving spouse's.
std::span<const DrillDown> drillDowns();

// --- drawing-object value changes ---------------------------------------------------------------

/// What a changed drawing object (a list or check box) does on a sheet.
struct ValueChangeRule {
    int sheet = 0;
    std::optional<CommutationSheet> commutation{}; ///< the HRecalcNeeded flag it sets
    bool note = false;                             ///< "Recalculation Needed!!" into C35
    bool shadeGratSchedule = false;
    bool showRecalcButton = false;
};

/// The rule of a sheet; sheets without a row get nothing but the changed case.
const ValueChangeRule* valueChangeRule(int sheet);

/// Where a trust sheet shows "Recalculation Needed!!".
using dnmc::kRecalcNote;
using dnmc::kRecalcNoteCol;
using dnmc::kRecalcNoteRow;

// --- overridable default formulas ----------------------------------------------------------------

/// The message typing over a default formula shows.
enum class OverrideMessage { None, FactorWarning, OverrideWarning };

/// A yellow input cell whose default formula can be typed over and reinstated.
struct OverrideCell {
    int sheet = 0;
    std::string_view cell; ///< the cell's workbook name, "dc..."
    OverrideMessage message = OverrideMessage::None;
    /// The name of its saved default formula where it is not "dc_do" + the name without "dc".
    std::string_view defaultName = {};
};

/// The cells in the order they are searched: by sheet, then as the worksheet lists them.
std::span<const OverrideCell> overrideCells();

/// The formula text (without "=") that reinstates a cell: the client-name formula for a donor
/// cell, else the name of its saved default formula.
std::string reinstatedFormula(const OverrideCell& cell);

/// The client-name formula of the donor cells: the client's name, or nothing while none is
/// typed.
inline constexpr std::string_view kClientNameFormula = R"(IF(LEN(dcClient)=0,"",dcClient))";

/// The fill colour of a yellow input cell and the font colours of its two marks.
using dnmc::kOverriddenFontColor;
using dnmc::kReinstatedFontColor;
using dnmc::kYellowCellColor;

/// The factor warning, shown when an actuarial factor is typed over.
std::string_view factorWarningText();
/// The override warning (ShowOverrideWarning), shown when the GST rate is typed over.
std::string_view overrideWarningText();

} // namespace dnmc::worksheet
