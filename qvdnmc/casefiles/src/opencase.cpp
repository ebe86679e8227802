// File > Open, the recent-file command, the data-version check, putting the open case back
// after a failed open, and the refusal of DOS-edition files.
#include "casefilesupport.h"
#include "dnmc/case/casecontext.h"
#include "dnmc/case/gridguards.h"
#include "dnmc/case/newcase.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/recentfiles.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/strings.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/casefiles/casefiles.h"
#include "dnmc/casefiles/caserefresh.h"
#include "dnmc/casefiles/conversion.h"
#include "dnmc/casefiles/dataversion.h"
#include "dnmc/casefiles/dosfiles.h"
#include "dnmc/casefiles/upgradenotice.h"
#include "wbcore/errornumbers.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

namespace dnmc {

namespace {

const char* const kDosRefusal = "This data file was created in a DOS version of the "
                                "Dunmarrow\r\n\r\n"
                                "Files created in DOS versions of this program "
                                "are no longer readable by Windows versions "
                                "of the program. ";

std::string unknownVersionText(double major) {
    return "This data file carries the data version " + VersionText(major) +
           ", which this version of the Dunmarrow cannot open.";
}

} // namespace

// --- the data-version check ---------------------------------------------------------------------

void CaseFiles::CheckDataVer(int& fileType) {
    wbview::F1Book& book = m_ctx.F1Book1;
    m_ctx.FileRejected = false;
    book.UpdateSwitch(wbview::kUpdateBulkChange, false);
    book.Repaint(false);
    book.ViewOption(wbview::kViewStored109, false);
    const int pointer = book.MousePointer();
    book.Sheet(sheets::Info);

    if (fileType != wb::kFileTypeWorkbook) {
        if (m_ctx.SplashShowing)
            call(m_ctx.calls.CloseSplash);
        message(NotACaseFileText(m_ctx.CurrentFile), ui::Icon::Exclamation);
        fileType = ReplaceRefusedFile(m_ctx, fileType);
        book.Repaint(false);
        book.ViewOption(wbview::kViewStored109, false);
        book.MousePointer(pointer);
        book.Sheet(sheets::Info);
        m_ctx.FileRejected = true;
        return;
    }

    // A workbook without the version cells is no case of this program's.
    for (const char* name : {"dvDataVerMajor", "dvDataVerMinor"}) {
        if (book.DefinedName(name).empty()) {
            throw ProgramError(RunTimeError::BadFileContent,
                               "The workbook defines no cell named " + std::string(name));
        }
    }
    // The version cells lie on sheet 1 whatever sheet their names' texts give.
    const auto [majorRow, majorCol] = NamedCell(book.workbook(), "dvDataVerMajor");
    const auto [minorRow, minorCol] = NamedCell(book.workbook(), "dvDataVerMinor");
    m_ctx.FileDataVerMajor = book.NumberSRC(1, majorRow, majorCol);
    m_ctx.FileDataVerMinor = book.NumberSRC(1, minorRow, minorCol);
    const double major = m_ctx.FileDataVerMajor;

    const DataVersionAction action = ClassifyDataVersion(major);
    if (action == DataVersionAction::Refresh || action == DataVersionAction::Accept) {
        // The program reads every sheet by its number: a case whose sheets stand elsewhere
        // would lose its entries to the wrong sheets, and saving would make the loss final.
        const std::vector<std::string_view> names(std::begin(sheets::kNames) + 1,
                                                  std::end(sheets::kNames));
        std::optional<std::string> fault = SheetsFault(book.workbook(), names);
        // Nor can a case of this version that lacks a cell, value or drawing object the
        // program reads by name: it is refused before any sheet is set up. A case from before
        // takes them from the template.
        if (!fault && action == DataVersionAction::Accept)
            fault = NamesFault(book.workbook());
        if (fault) {
            if (action == DataVersionAction::Refresh) {
                OlderCaseFailed(m_ctx, kEarlierVersionMajor, OlderCaseStep::Refresh, *fault);
            } else {
                RefuseCase(m_ctx, "This case cannot be opened: " + *fault + ".");
            }
            return;
        }
    }
    switch (action) {
    case DataVersionAction::Convert:
        convertOlderCase(static_cast<int>(major));
        break;
    case DataVersionAction::Refresh:
        refreshOlderCase();
        break;
    case DataVersionAction::Accept:
        break;
    case DataVersionAction::RefuseLater:
        refuseVersion(major, true, fileType, pointer);
        return;
    case DataVersionAction::RefuseUnknown:
        refuseVersion(major, false, fileType, pointer);
        return;
    }
    book.Sheet(sheets::Info);
    book.MousePointer(pointer);
}

std::vector<TrustSheetChange> CaseFiles::trustSheetsRead(const TrustBasis& basis) {
    return m_ctx.calls.TrustSheetsRead ? m_ctx.calls.TrustSheetsRead(basis)
                                       : std::vector<TrustSheetChange>{};
}

// A case of an older data version is converted into the current worksheets. The tables its
// trust sheets were valued on are read before the copies, which carry no list of the table
// chosen for May and June 1999; a sheet whose old case names no valuation date takes them
// from the converted case. The conversion reads what else its copies do not carry: the sheets
// the old case marked and the dates it held that were no dates. The conversion never changes
// FileDataVerMajor, so a case is converted only once. A conversion that fails has put the
// template in the case's place, said why and rejected the file.
void CaseFiles::convertOlderCase(int version) {
    TrustBasis basis;
    try {
        basis.tables = TablesValuedOn(m_ctx.F1Book1.workbook(), false);
    } catch (const std::exception& e) {
        OlderCaseFailed(m_ctx, version, OlderCaseStep::Convert, PlainReason(e));
        return;
    }
    std::vector<TypedOverLine> typedOver;
    if (!Convert(m_ctx, version, &typedOver, &basis)) {
        return;
    }
    try {
        basis.tables.merge(TablesValuedOn(m_ctx.F1Book1.workbook(), false));
        const std::vector<TrustSheetChange> trustChanges = trustSheetsRead(basis);
        // Compared only now: the months counted again change what the formulas give.
        tellOlderCaseChanges(UpgradeKind::Converted, version, {}, trustChanges,
                             FormulasThatTookOver(m_ctx.F1Book1.workbook(), typedOver));
    } catch (const std::exception& e) {
        OlderCaseFailed(m_ctx, version, OlderCaseStep::Convert, PlainReason(e));
    }
}

// A case of the earlier data version takes the template's formulas, labels and layout, keeping
// what was put into it; the preparer is told which figures that changed and why. Whatever
// fails on the way (a fault of the case, the memory running out) refuses the file unchanged.
void CaseFiles::refreshOlderCase() {
    wb::Workbook& book = m_ctx.F1Book1.workbook();
    try {
        const CaseFigures saved(book);
        const TrustBasis basis{TablesValuedOn(book, !book.DefinedName("dtLifeTables").empty())};
        wb::Workbook templ;
        int templateType = 0;
        templ.ReadFile(m_ctx.TemplatePath, templateType);
        RefreshFromTemplate(book, templ);
        const std::vector<TrustSheetChange> trustChanges = trustSheetsRead(basis);
        book.Recalc();
        tellOlderCaseChanges(UpgradeKind::Refreshed, kEarlierVersionMajor,
                             saved.changedSheets(book), trustChanges, {});
    } catch (const std::exception& e) {
        OlderCaseFailed(m_ctx, kEarlierVersionMajor, OlderCaseStep::Refresh, PlainReason(e));
    }
}

void CaseFiles::tellOlderCaseChanges(UpgradeKind kind, int version,
                                     const std::vector<int>& changedSheets,
                                     const std::vector<TrustSheetChange>& trustChanges,
                                     const std::vector<FormulaKept>& formulasKept) {
    const std::string text =
        UpgradeNoticeText(kind, version, changedSheets, trustChanges, formulasKept);
    if (text.empty()) {
        return;
    }
    if (m_ctx.SplashShowing)
        call(m_ctx.calls.CloseSplash);
    message(text, ui::Icon::Information);
    m_ctx.DirtyFlag = true;
}

void CaseFiles::refuseVersion(double major, bool later, int& fileType, int pointer) {
    wbview::F1Book& book = m_ctx.F1Book1;
    m_ctx.ui.beep();
    if (!m_ctx.MainFormInitialised && m_ctx.StartedWithCommandTail) {
        // The case named on the command line at start-up: the program ends.
        message(later ? LoadResString(8) : unknownVersionText(major), ui::Icon::Exclamation);
        m_ctx.FileRejected = true;
        call(m_ctx.calls.Unload);
        return;
    }
    message(later ? LoadResString(8) : unknownVersionText(major), ui::Icon::Exclamation);
    fileType = ReplaceRefusedFile(m_ctx, fileType);
    book.MousePointer(pointer);
    book.ViewOption(wbview::kViewStored109, false);
    m_ctx.FileRejected = true;
}

// --- File > Open and the recent-file command ----------------------------------------------------

// File > Open and the recent-file command answer every failure, from the prompt on, with one
// message; the case that was open stays, or comes back whole (openCase).
void CaseFiles::mnuFileOpen_Click() {
    std::string chosen;
    try {
        const std::string former = m_ctx.CurrentFile;
        if (m_ctx.DirtyFlag && ProcessDirtyFlag() == "Cancel")
            return;
        m_dialog.fileName.clear();
        m_dialog.helpContext = 800;
        SetupWorksheetDialog("open", m_dialog);
        m_dialog.mode = ui::FileDialogMode::Open;
        m_dialog.initialFolder = m_folder.startIn(m_ctx.UserDataFolder);
        chosen = m_ctx.ui.fileDialog(m_dialog);
        if (chosen.empty() || SameFile(chosen, former))
            return;
        // The template through another spelling or a link is the template: an untitled case.
        if (isTemplate(chosen))
            chosen = m_ctx.TemplatePath;
        else
            m_folder.chose(chosen);
        if (IsDosDataFile(chosen)) {
            refuseDosFile();
            return;
        }
        openCase(chosen, former, OpenSource::Dialog);
    } catch (const std::exception& e) {
        openFailed(chosen, nullptr, false, e);
    }
}

void CaseFiles::mnuFileCurrentFiles_Click(int index) {
    if (index < 0 || index >= static_cast<int>(m_ctx.recentFiles.size()))
        return;
    std::string chosen;
    try {
        chosen = RecentFilePath(m_ctx.recentFiles[static_cast<std::size_t>(index)]);
        if (chosen.empty())
            return;
        const std::string former = m_ctx.CurrentFile;
        if (m_ctx.DirtyFlag && ProcessDirtyFlag() == "Cancel")
            return;
        if (!FileExists(chosen)) {
            message(LoadResString(6), ui::Icon::Exclamation);
            return;
        }
        if (IsDosDataFile(chosen)) {
            // Refused as File > Open refuses it: the open case stays.
            refuseDosFile();
            return;
        }
        openCase(isTemplate(chosen) ? m_ctx.TemplatePath : chosen, former, OpenSource::RecentFile);
    } catch (const std::exception& e) {
        openFailed(chosen, nullptr, false, e);
    }
}

void CaseFiles::openCase(const std::string& path, const std::string& former, OpenSource source) {
    wbview::F1Book& book = m_ctx.F1Book1;
    const bool fromDialog = source == OpenSource::Dialog;
    std::unique_ptr<BusyCursor> cursor;
    // Until the new case is set up, the open one is kept whole: a failed open, whatever fails,
    // puts it back.
    std::optional<OpenCase> kept;
    bool replaced = false;
    const OnExit released([this] { m_ctx.OpenCaseKept = false; });
    try {
        if (fromDialog)
            cursor = std::make_unique<BusyCursor>();
        kept.emplace(keepOpenCase());
        m_ctx.OpenCaseKept = true;
        int fileType = 0;
        m_ctx.CurrentFile = path;
        // The scroll modes are set once the new case is in: they belong to the workbook, and
        // setting them now would change the open case should the read fail.
        if (fromDialog)
            book.UpdateSwitch(wbview::kUpdateBulkChange, false);
        // The file is read aside: a read that fails leaves the open case untouched. Read, it
        // changes places with the open case, which `kept` holds from then on. The workbooks
        // have changed places before the swap tells the grid, which may fail.
        kept->content.ReadFile(path, fileType);
        book.CancelEdit();
        replaced = true;
        book.workbook().swapContent(kept->content);
        // The case the prompt asked about is gone now; a conversion marks the new one changed.
        m_ctx.DirtyFlag = false;
        if (fromDialog) {
            book.Repaint(false);
            book.ViewOption(wbview::kViewStored59, false);
            book.ViewOption(wbview::kViewStored14, false);
            book.ViewOption(wbview::kViewStored110, false);
            book.HScrollMode(0);
            book.ViewOption(wbview::kViewStored15, false);
            book.ViewOption(wbview::kViewStored109, false);
            book.VScrollMode(0);
            book.MousePointer(wbview::kPointerHourglass);
            book.Sheet(sheets::Info);
        } else {
            book.ViewOption(wbview::kViewStored109, false);
            book.Repaint(false);
            book.MousePointer(wbview::kPointerHourglass);
            book.Sheet(sheets::Info);
            book.UpdateSwitch(wbview::kUpdateBulkChange, false);
        }

        CheckDataVer(fileType);
        if (m_ctx.FileRejected) {
            // Another kind of file, or a case of a version this program cannot open: the check
            // has said so, and the case that was open comes back.
            cursor.reset();
            restoreOpenCase(*kept);
            return;
        }
        call(m_ctx.calls.SetSheetProperties);
        book.Sheet(sheets::Info);
        if (fromDialog) {
            book.MousePointer(wbview::kPointerHourglass);
            book.UpdateSwitch(wbview::kUpdateBulkChange, false);
            book.Repaint(false);
        }

        call(m_ctx.calls.UpdateCaption);
        if (m_ctx.isUntitled()) {
            enterNewCaseDates(NewCaseDates::UntitledOpen);
            call(m_ctx.calls.ResetTrustSheets);
        }
        book.Sheet(sheets::Info);
        readStateDeathTaxMethod();
        book.Recalc();
        book.UpdateSwitch(wbview::kUpdateBulkChange, true);
        book.MousePointer(wbview::kPointerArrow);
        book.Repaint(true);
        book.HelpContextID(1000);
    } catch (const std::exception& e) {
        cursor.reset();
        openFailed(path, kept ? &*kept : nullptr, replaced, e);
        return;
    }
    // The case is open and set up, and the one that was open goes. What follows is the
    // window's, which follows the case whatever it meets.
    kept.reset();
    carryOn([&] {
        if (!m_ctx.isUntitled() && !SameFile(m_ctx.CurrentFile, former))
            DoFileMenu();
    });
    carryOn([&] { call(m_ctx.calls.HideTabStrips); });
    cursor.reset();
    carryOn([&] { call(m_ctx.calls.SelectGeneralTab, 0); });
    carryOn([&] { call(m_ctx.calls.MenuEnableCheck); });
    carryOn([&] { call(m_ctx.calls.ArmFocusTimer, 10); });
}

std::string CaseFiles::NotACaseFileText(const std::string& path) {
    return LoadResString(9) + "\r\n\r\n\"" + path + "\"" + kNotACaseFile;
}

void CaseFiles::ShowOpenFailure(const std::string& path, const std::exception& error) {
    m_ctx.ui.beep();
    message(LoadResString(9) + "\r\n\r\n" + OpenFailureText(error, path), ui::Icon::Exclamation);
    // An empty case file is what an interrupted save of an earlier edition left behind: it is
    // removed, but only as the plain file it was found to be, never through a link.
    const auto* e = dynamic_cast<const wb::WorkbookError*>(&error);
    if (e != nullptr && e->number() == wb::ErrorNumber::EmptyFile && !path.empty()) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(path, ec)) && fs::file_size(path, ec) == 0 &&
            !ec) {
            fs::remove(path, ec);
        }
    }
}

void CaseFiles::openFailed(const std::string& path, OpenCase* kept, bool replaced,
                           const std::exception& error) {
    // The open case comes back even when the message cannot be shown.
    carryOn([&] { ShowOpenFailure(path, error); });
    if (kept != nullptr && replaced) {
        // The file got into the workbook before the open failed: the case that was open comes
        // back in its place.
        restoreOpenCase(*kept);
        return;
    }
    // The workbook is the open case's still; its path and the switches the open changed come
    // back.
    if (kept != nullptr)
        m_ctx.CurrentFile = std::move(kept->file);
    wbview::F1Book& book = m_ctx.F1Book1;
    carryOn([&] { book.MousePointer(wbview::kPointerArrow); });
    carryOn([&] { book.UpdateSwitch(wbview::kUpdateBulkChange, true); });
    carryOn([&] { call(m_ctx.calls.MenuEnableCheck); });
}

namespace {

// What the program keeps of the open case beside its workbook, field by field: `visit` gets
// each field of the kept case with its field of the case context.
template <typename Kept, typename Visit>
void forEachKeptField(Kept& kept, CaseContext& ctx, Visit&& visit) {
    visit(kept.dirty, ctx.DirtyFlag);
    visit(kept.stateDeathTaxMethod, ctx.StateDeathTaxMethod);
    visit(kept.stateTableFirstCol, ctx.StateTableFirstCol);
    visit(kept.stateTableFirstRow, ctx.StateTableFirstRow);
    visit(kept.stateTableLastRow, ctx.StateTableLastRow);
    visit(kept.hRecalcNeeded, ctx.HRecalcNeeded);
}

} // namespace

CaseFiles::OpenCase CaseFiles::keepOpenCase() const {
    OpenCase kept;
    kept.file = m_ctx.CurrentFile;
    forEachKeptField(kept, m_ctx, [](auto& field, const auto& now) { field = now; });
    kept.sheet = m_ctx.F1Book1.Sheet();
    kept.helpContext = m_ctx.F1Book1.HelpContextID();
    return kept;
}

void CaseFiles::restoreOpenCase(OpenCase& kept) {
    wbview::F1Book& book = m_ctx.F1Book1;
    carryOn([&] { book.CancelEdit(); });
    // The case comes back as it was, with its own sheets' view settings, its path, its changed
    // mark and what else the program keeps of it beside the workbook, by steps that cannot
    // fail: the workbooks change places before the swap tells the grid, which may fail.
    bool gridTold = true;
    try {
        book.workbook().swapContent(kept.content);
    } catch (const std::exception&) {
        gridTold = false;
    }
    m_ctx.CurrentFile = std::move(kept.file);
    forEachKeptField(kept, m_ctx, [](const auto& field, auto& now) { now = field; });
    // The grid and the window follow it.
    if (!gridTold)
        carryOn([&] { book.workbook().reportChange({wb::WorkbookChange::What::Workbook}); });
    carryOn([&] { book.Sheet(std::clamp(kept.sheet, 1, book.SheetCount())); });
    carryOn([&] { book.HelpContextID(kept.helpContext); });
    carryOn([&] { book.UpdateSwitch(wbview::kUpdateBulkChange, true); });
    carryOn([&] { book.MousePointer(wbview::kPointerArrow); });
    carryOn([&] { book.Repaint(true); });
    carryOn([&] { call(m_ctx.calls.UpdateCaption); });
    carryOn([&] { call(m_ctx.calls.MenuEnableCheck); });
    carryOn([&] { call(m_ctx.calls.ArmFocusTimer, 10); });
}

void CaseFiles::refuseDosFile() {
    m_ctx.ui.beep();
    message(kDosRefusal, ui::Icon::Exclamation);
    RemoveDosConverterFiles();
}

// --- new-case set-up -----------------------------------------------------------------------------

void CaseFiles::enterNewCaseDates(NewCaseDates set) {
    const ui::Date today = m_ctx.ui.today();
    EnterNewCaseDates(m_ctx.F1Book1.workbook(), {today.year, today.month, today.day}, set);
}

void CaseFiles::readStateDeathTaxMethod() {
    m_ctx.StateDeathTaxMethod = StateDeathTaxMethodOf(m_ctx.F1Book1.workbook());
}

} // namespace dnmc
