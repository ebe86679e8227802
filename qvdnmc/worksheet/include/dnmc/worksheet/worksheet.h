// Worksheet presentation and cell editing: the sheets' view settings and help contexts, the
// events of the main grid F1Book1, overrides and their reinstatement, command enabling, the
// messages of refused entries and the cells that follow an edited input.
//
// frmMain owns one Worksheet for the run, made after the case context; its constructor installs
// the handlers of F1Book1's events and its destructor removes them. Everything it asks of the
// main window or another subsystem goes through ctx.calls: CloseSplash, ShowRecalcButton,
// EnableReinstateFormula, EnableRecalcTrust, TrustDirtCheck and the estate openers FuneralAdmin,
// GrossEstate, Marital, Charitable, PriorTrans and State.
#pragma once

#include "dnmc/case/drilldown.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace wb {
class WorkbookError;
}
namespace wbview {
class F1Book;
}

namespace dnmc {

class CaseContext;
struct TrustSheet;

namespace worksheet {
struct SheetSettings;
struct OverrideCell;
} // namespace worksheet

class Worksheet {
public:
    /// Installs the handlers of F1Book1's events: the clicks, the selection, the keys, the
    /// edit start and end, refused entries, drawing-object changes, focus and recalculation.
    explicit Worksheet(CaseContext& ctx);
    /// Removes the handlers it installed.
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    // --- sheet settings and view restores ------------------------------------------------------

    /// Applies the main view's settings to every configured sheet after a workbook load and
    /// leaves sheet 38 current with C3 active. A step that fails is reported in the error
    /// report labelled " (SetSheetProperties)", and the run goes on with the next step; a run
    /// reports its first failure only, so that a damaged case shows one box, not one a sheet.
    /// A transfer date that is no date hides the sheet's list of tables, as any date outside
    /// May and June 1999 does: the sheet's own note and Recalc Trust speak for the date.
    void SetSheetProperties();
    /// Applies the main view's settings of one configured sheet, its row of the sheet-settings
    /// table, and leaves that sheet current with its starting cell active: the main window's
    /// load routine does so for sheet 1. The first setting that fails throws WorkbookError;
    /// a sheet without settings (3, 4, 28) throws RunTimeError::InvalidCall.
    void ApplySheetSettings(int sheet);
    /// Puts back the main view's settings of sheet 29 (after an estate sub-screen's OK); the
    /// current sheet, Repaint and UpdateSwitch62 (the bulk-change switch) are as before.
    void SetMaritalSheet();
    /// Puts back the main view's settings of sheet 7 (after the state death tax dialog's OK).
    void SetStateDeathTaxSheet();
    /// Sets the grid's help context to the topic of the sheet on view.
    void SetHelpIDs();
    /// Shows every drawing object of the sheet on view; the first error ends the walk quietly.
    void DisplayAll_F1_Objects();

    // --- commands --------------------------------------------------------------------------------

    /// Enables Reinstate Formula (on a yellow cell) and Recalc Trust for the sheet and cell
    /// shown, and sets ViewOption23 with Reinstate Formula.
    void MenuEnableCheck();
    /// Edit > Edit (F2): starts the in-cell edit and notes whether it is of a yellow cell.
    /// `openedBy`: the key F2 or the menu chosen with the mouse. On a drill-down line it opens
    /// the line's screen instead, telling it so: a screen that F2 opened takes no typed key
    /// until the preparer chooses one of its lines, as after any key typed on the line.
    void mnuEditEditF2_Click(OpenedBy openedBy);
    /// Edit > Reinstate Formula (F7, toolbar tool 4): nothing on sheets 1 to 10, 28 and 29;
    /// elsewhere DeOverride and a recalculation.
    void mnuEditDeOverride_Click();

    // --- overrides of default formulas -----------------------------------------------------------

    /// Whether the active cell has the yellow fill of an overridable input (&H00FFFF).
    bool IsYellowCell() const;
    /// After a changed edit of the active cell: when it is an overridable cell, its message and
    /// the typed-over mark (magenta, italic); nothing for any other cell.
    void Override();
    /// Reinstates the default formula of the active cell with the reinstated mark (green), and
    /// reports the cell to the trust tracking; a cell that has none gets a beep.
    void DeOverride();
    /// Beeps and shows the warning for a typed-over calculation.
    void ShowOverrideWarning();

    // --- cells that follow an edited input -------------------------------------------------------

    /// After an edit of a sheet's transfer date (reference text, entry): shows the sheet's
    /// life-table choice only for dates in May and June 1999. Fails silently.
    void EnableLifeTableChoice(const std::string& reference, const std::string& entry);
    /// After an edit of a date of death: each spouse's family business deduction is an input
    /// for a death before 2004 and a locked 0 from 2004 on.
    void SetFamilyBizRows(const std::string& reference, const std::string& entry);
    /// Fills the GRAT payment schedule B52:E61 of sheet 25 as its check box chooses.
    void ShadeGratSchedule();

    /// The content the active cell held when its in-cell edit began, as typed.
    const std::string& EditStartValue() const { return m_editStartValue; }

private:
    // Handlers of F1Book1's events.
    void CellClick(int row, int col);
    void CellDblClick(int row, int col);
    void SelectionMoved();
    void CellKeyDown(int& keyCode, int shift);
    void CellKeyPress(int& keyAscii);
    void CellEditStarting(bool& cancel);
    void CellEditEnding(std::string& entry);
    void EntryRejected(std::string& entry, int sheet, int row, int col, const std::string& tag,
                       int& action);
    void TrustInputChanged();
    void LostFocus();
    // Hands a changed entry of the active cell on to the routines that follow an edit: the
    // trust tracking, the life-table choice, the override mark and the family business rows.
    void handOn(const std::string& entry);
    void closeSplashOnFirstAction();

    // Runs a handler, reporting a failure of the grid in the error report under the handler's
    // routine name.
    void guarded(const char* routine, const std::function<void()>& handler);
    // Runs the drill-down for a reference text, telling the screen how the line opened it;
    // whether a window was opened.
    bool drillDown(const std::string& reference, OpenedBy openedBy);
    // Whether the active cell is a drill-down line: the grid's edit of it opens its screen.
    bool onDrillDownLine() const;
    std::string activeReference() const;
    bool activeCellLocked() const;
    const worksheet::OverrideCell* findOverride() const;
    void markActiveCell(unsigned color, bool typedOver);
    void message(const std::string& text);

    void applySheetSettings(const worksheet::SheetSettings& settings, bool reportEachStep);
    void configureEstateSubSheet();
    void applyMaritalSheet();
    void applyStateDeathTaxSheet();
    void applyLifeTableList(const TrustSheet& facts);
    void reportError(const wb::WorkbookError& error, const char* routine);

    CaseContext& m_ctx;
    wbview::F1Book& m_book;
    std::string m_editStartValue;
    /// The last selection on an unlocked cell, per sheet (index = sheet).
    std::array<std::string, 39> m_lastGoodSelection{}; // sheets 1 to 38
    /// A cell whose detail window a double-click or digit key has just opened: the edit that
    /// the same gesture starts on it next opens nothing more.
    struct CellAddress {
        int sheet = 0, row = 0, col = 0;
        bool operator==(const CellAddress&) const = default;
    };
    std::optional<CellAddress> m_justDrilled;
    /// True while the grid ends an edit through CellEditEnding or EntryRejected: a loss of the
    /// focus then comes from the program's own message box, not from the user leaving the grid.
    bool m_endingEdit = false;
    /// The cell whose changed entry the end of the edit held back because the cell refuses it:
    /// EntryRejected hands it on only if the refusal takes an entry after all.
    std::optional<CellAddress> m_heldBack;
    /// While SetSheetProperties runs: whether it has reported a failure (it reports one).
    std::optional<bool> m_sheetPropertiesReported;
};

} // namespace dnmc
