// The case context: the state that the program's windows and subsystems share, and the calls
// by which a lower subsystem reaches the main window or a higher neighbour.
//
// One CaseContext lives for the whole run; frmMain makes it, owns the grid F1Book1 it points
// to, and fills in every entry of `calls` when it is created, then checks that none is left
// empty (an entry nobody filled would otherwise do nothing in silence). Each subsystem is an
// object that takes the CaseContext& and keeps its own state; it reaches the main window and
// the other subsystems only through `calls`, so the folders include the case context and
// nothing of one another. A headless test fills in only the calls it drives; call() runs an
// entry that a test may have left empty.
//
// The names of the fields are the program's own (DirtyFlag, CurrentFile, ...), kept as they
// are spelt throughout its routines and messages.
#pragma once

#include "dnmc/case/drilldown.h"
#include "dnmc/case/recentfiles.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/case/workbooknames.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class UiServices;
}
namespace wbview {
class F1Book;
}

namespace dnmc {

/// The program's title: message boxes without a title of their own show it.
inline constexpr const char* kAppTitle = "Dunmarrow";

/// The four trust sheets whose commutation values are recomputed on demand.
enum class CommutationSheet { CRA_One = 0, CRA_Two = 1, CLA_One = 2, CLA_Two = 3 };

/// The entry points by which one part of the program reaches another: the main window's own
/// and those of the subsystems that others call. frmMain fills them in from the objects it
/// owns; a subsystem calls any other only through them, so each folder includes no other
/// subsystem's headers and tests can put their own functions in their place.
struct CaseCalls {
    /// The names of the entries nobody filled in, in the order of the table.
    std::vector<std::string> unset() const;

    // --- the main window (frmMain) ---
    /// The load routine as a plain call: reloads the file named by CurrentFile (the template
    /// when it equals TemplatePath) with the new-case set-up.
    std::function<void()> Load;
    /// Shows and activates the main window.
    std::function<void()> Show;
    /// Closes the main window, which ends the program after its own closing steps.
    std::function<void()> Unload;
    /// Sets the caption from CurrentFile ("Dunmarrow - <Untitled>" or "Dunmarrow - path").
    std::function<void()> UpdateCaption;
    /// Arms the one-shot focus timer tmrMain with `ms` milliseconds.
    std::function<void(int ms)> ArmFocusTimer;
    /// Closes the splash window when it is shown.
    std::function<void()> CloseSplash;
    /// Shows or hides the "Click Here to Recalc" button btnRecalcTrust.
    std::function<void(bool visible)> ShowRecalcButton;
    /// Hides every tab strip (the general strip stays hidden until the focus timer shows it).
    std::function<void()> HideTabStrips;
    /// Selects a tab of the general strip SSGeneralTabs, raising its click handler.
    std::function<void(int tab)> SelectGeneralTab;
    /// Enables or disables Reinstate Formula (menu item, F7 and toolbar tool 4).
    std::function<void(bool enabled)> EnableReinstateFormula;
    /// Enables or disables Recalc Trust (menu item, F9 and toolbar tool 5).
    std::function<void(bool enabled)> EnableRecalcTrust;
    /// Shows the recent-file items as recentFiles and recentFilesBarVisible hold them.
    std::function<void()> RefreshRecentFileMenu;
    /// Shows the help topic of a context number in the program's help file.
    std::function<void(int context)> ShowHelpContext;

    // --- the worksheet ---
    std::function<void()> SetSheetProperties;
    std::function<void()> SetMaritalSheet;
    std::function<void()> SetStateDeathTaxSheet;
    std::function<void()> DisplayAll_F1_Objects;
    std::function<void()> ShowOverrideWarning;
    std::function<void()> MenuEnableCheck;

    // --- the trust valuation ---
    std::function<void()> ResetTrustSheets;
    /// After a case from before is read into the grid and brought up to the template: counts
    /// the months to the first payment again, marks every trust sheet in use whose stored sums
    /// rest on another mortality table or month count, and shows the "Click Here to Recalc"
    /// button while a trust sheet is marked. Returns the trust sheets in use whose table or
    /// month count changed, ascending. (Every read of a case shows the button by its marks.)
    std::function<std::vector<TrustSheetChange>(const TrustBasis& basis)> TrustSheetsRead;
    /// (the edited cell's reference text, the entry) at the end of an edit.
    std::function<void(const std::string&, const std::string&)> TrustDirtCheck;
    /// Recalc Trust on each of these sheets (from 1) that is marked "Recalculation Needed!!",
    /// so that a report printed from it rests on its current inputs. Shows no message: returns
    /// the marked sheets it did not value (their sums are stale), and the term unitrusts whose
    /// Table F factor reads months their dates do not give, in the order given, each with why.
    std::function<std::vector<TrustSheetRefusal>(const std::vector<int>& sheets)>
        RecalcMarkedTrustSheets;

    // --- the estate screens ---
    // Each opener learns whose line of the estate worksheet opened its screen, on which the
    // screen starts, and whether a key typed on the line opened it: such a screen takes no
    // typed key until the preparer chooses one of its lines.
    std::function<void(Spouse, OpenedBy)> FuneralAdmin;
    std::function<void(Spouse, OpenedBy)> GrossEstate;
    /// The Gross Estate Detail with the active cell on one schedule's line (1 to 9: schedules
    /// A to I) of a spouse's column, so that what the user types there lands on it.
    std::function<void(int schedule, Spouse, OpenedBy)> GrossEstateSchedule;
    std::function<void(Spouse, OpenedBy)> Marital;
    std::function<void(Spouse, OpenedBy)> Charitable;
    std::function<void(Spouse, OpenedBy)> PriorTrans;
    std::function<void(Spouse, OpenedBy)> State;
};

/// The number of entries of CaseCalls, kept by hand. The check below fails the build when the
/// struct holds another number; the table's test fails when forEachCall lists another number.
/// A new entry is counted here and listed in forEachCall.
inline constexpr std::size_t kCaseCallCount = 30;
static_assert(sizeof(CaseCalls) == kCaseCallCount * sizeof(std::function<void()>),
              "CaseCalls holds kCaseCallCount entries: count a new one and list it in forEachCall");

/// Calls `visit(name, entry)` for every entry of the table, in the order of its declaration.
template <typename Table, typename Visit> void forEachCall(Table& table, Visit&& visit) {
    visit("Load", table.Load);
    visit("Show", table.Show);
    visit("Unload", table.Unload);
    visit("UpdateCaption", table.UpdateCaption);
    visit("ArmFocusTimer", table.ArmFocusTimer);
    visit("CloseSplash", table.CloseSplash);
    visit("ShowRecalcButton", table.ShowRecalcButton);
    visit("HideTabStrips", table.HideTabStrips);
    visit("SelectGeneralTab", table.SelectGeneralTab);
    visit("EnableReinstateFormula", table.EnableReinstateFormula);
    visit("EnableRecalcTrust", table.EnableRecalcTrust);
    visit("RefreshRecentFileMenu", table.RefreshRecentFileMenu);
    visit("ShowHelpContext", table.ShowHelpContext);
    visit("SetSheetProperties", table.SetSheetProperties);
    visit("SetMaritalSheet", table.SetMaritalSheet);
    visit("SetStateDeathTaxSheet", table.SetStateDeathTaxSheet);
    visit("DisplayAll_F1_Objects", table.DisplayAll_F1_Objects);
    visit("ShowOverrideWarning", table.ShowOverrideWarning);
    visit("MenuEnableCheck", table.MenuEnableCheck);
    visit("ResetTrustSheets", table.ResetTrustSheets);
    visit("TrustSheetsRead", table.TrustSheetsRead);
    visit("TrustDirtCheck", table.TrustDirtCheck);
    visit("RecalcMarkedTrustSheets", table.RecalcMarkedTrustSheets);
    visit("FuneralAdmin", table.FuneralAdmin);
    visit("GrossEstate", table.GrossEstate);
    visit("GrossEstateSchedule", table.GrossEstateSchedule);
    visit("Marital", table.Marital);
    visit("Charitable", table.Charitable);
    visit("PriorTrans", table.PriorTrans);
    visit("State", table.State);
}

inline std::vector<std::string> CaseCalls::unset() const {
    std::vector<std::string> names;
    forEachCall(*this, [&](const char* name, const auto& entry) {
        if (!entry)
            names.emplace_back(name);
    });
    return names;
}

class CaseContext {
public:
    CaseContext(ui::UiServices& services, wbview::F1Book& book) : ui(services), F1Book1(book) {}
    CaseContext(const CaseContext&) = delete;
    CaseContext& operator=(const CaseContext&) = delete;

    ui::UiServices& ui;
    /// The main window's grid; its workbook is the open case.
    wbview::F1Book& F1Book1;
    CaseCalls calls;

    // --- the case ---
    /// The case has unsaved changes.
    bool DirtyFlag = false;
    /// The path of the open case; equal to TemplatePath while the case is untitled.
    std::string CurrentFile;
    /// The template DNMC.BDF in the program folder.
    std::string TemplatePath;
    /// Whether the open case is untitled (CurrentFile is the template).
    bool isUntitled() const { return CurrentFile == TemplatePath; }

    // --- the program and the user ---
    /// The folder of the program file, ending in "/".
    std::string AppFolder;
    /// Where Save As of an untitled case starts.
    std::string UserDataFolder;
    std::string RegisteredUserName;
    std::string RegisteredCompanyName;
    /// The program was started with a case path (the command tail was not empty).
    bool StartedWithCommandTail = false;
    /// The File menu's recent-file items mnuFileCurrentFiles(0 to 3) and their separator.
    RecentFileItems recentFiles{};
    bool recentFilesBarVisible = false;
    /// The program's help file (QVDNMC32.HLP in the program folder), set by the template
    /// check at start; the help calls and the case-file dialogs' Help buttons use it.
    std::string HelpFile;

    // --- the window's shared switches ---
    /// The splash window is still shown.
    bool SplashShowing = false;
    /// The load routine has run its first-time part.
    bool MainFormInitialised = false;
    /// Edit (F2) opened an edit of a yellow input cell.
    bool YellowCellEditing = false;

    // --- versions and the evaluation cell ---
    /// The major and minor data version of the last case file checked; 0 until one is.
    double FileDataVerMajor = 0;
    double FileDataVerMinor = 0;
    /// The last file read was refused by the data-version check.
    bool FileRejected = false;
    /// File > Open or the recent-file command holds the case that was open aside while it
    /// opens another, and puts it back should the open fail: a refusal then leaves the
    /// workbook to it instead of reading the template in the refused file's place.
    bool OpenCaseKept = false;
    /// Where dcFormulaCell lies; noted by every run of the load routine.
    FormulaCell formulaCell;

    // --- state death tax ---
    /// The method 0 to 3, as the workbook name dStateDeathTaxMethod holds it.
    int StateDeathTaxMethod = 0;
    int StateTableFirstCol = 0;
    int StateTableFirstRow = 0;
    int StateTableLastRow = 0;

    // --- trust recalculation ---
    /// Per sheet of CommutationSheet: its commutation values need recomputing.
    std::array<bool, 4> HRecalcNeeded{};
    bool& hRecalcNeeded(CommutationSheet sheet) { return HRecalcNeeded[static_cast<int>(sheet)]; }
};

/// Runs a call of the table when it is filled in; an empty one does nothing.
template <typename F, typename... Args> void call(const std::function<F>& fn, Args&&... args) {
    if (fn) {
        fn(std::forward<Args>(args)...);
    }
}

} // namespace dnmc
