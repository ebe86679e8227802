// The unsaved-changes prompt, Save, Save As and their dialog, New, Exit, the File menu title
// and the recent-file list.
#include "dnmc/casefiles/casefiles.h"

#include "casefilesupport.h"
#include "dnmc/case/casecontext.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/recentfiles.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/strings.h"
#include "dnmc/case/untitledcase.h"
#include "dnmc/case/version.h"
#include "dnmc/casefiles/dosfiles.h"
#include "wbcore/errornumbers.h"

#include <QGuiApplication>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace dnmc {

namespace {
constexpr int kDialogHelpContext = 800;
const char* const kCaseFileFilter = "DNMC Worksheet | *.dnm";
} // namespace

// --- helpers ------------------------------------------------------------------------------------

BusyCursor::BusyCursor() {
    if (QGuiApplication::instance() != nullptr) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_on = true;
    }
}

BusyCursor::~BusyCursor() {
    if (m_on)
        carryOn([] { QGuiApplication::restoreOverrideCursor(); });
}

std::string ErrorText(const std::exception& error, const std::string& path) {
    std::string description = PlainReason(error);
    if (!path.empty() && description.find(path) == std::string::npos)
        description = "\"" + path + "\": " + description;
    return description;
}

int ReplaceRefusedFile(CaseContext& ctx, int fileType) {
    return ctx.OpenCaseKept ? fileType : ReadTemplateAsUntitled(ctx);
}

std::string OpenFailureText(const std::exception& error, const std::string& path) {
    namespace fs = std::filesystem;
    const auto* e = dynamic_cast<const wb::WorkbookError*>(&error);
    if (path.empty() || e == nullptr) {
        std::string why = PlainReason(error);
        if (!why.ends_with('.'))
            why += '.';
        if (!path.empty())
            return "\"" + path + "\" cannot be opened: " + why;
        why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
        return why;
    }
    const std::string name = "\"" + path + "\"";
    switch (static_cast<wb::ErrorNumber>(e->number())) {
    case wb::ErrorNumber::EmptyFile:
        return name + " is empty: it holds no case.";
    case wb::ErrorNumber::FileDamaged:
        return name + " is damaged and cannot be read.";
    case wb::ErrorNumber::FileVersion:
        return name + " was written by a later version of the program.";
    case wb::ErrorNumber::FileTooLarge:
        return name + " is too large to be a case file.";
    case wb::ErrorNumber::FileOpen: {
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (!fs::exists(status))
            return name + " does not exist.";
        if (fs::is_directory(status))
            return name + " is a folder, not a case file.";
        if (!fs::is_regular_file(status))
            return name + kNotACaseFile;
        // The system's own reason closes the description ("Cannot open "...": Permission denied").
        const std::string& d = e->description();
        const auto colon = d.rfind(": ");
        std::string reason = colon == std::string::npos ? d : d.substr(colon + 2);
        if (!reason.empty())
            reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        return name + " cannot be read (" + reason + ").";
    }
    case wb::ErrorNumber::FileNotWorkbook:
        return name + kNotACaseFile;
    default:
        break;
    }
    // A workbook without a data version is no case; any other failure comes after the read.
    if (e->source() == kProgramSource && e->number() == RunTimeError::BadFileContent)
        return name + kNotACaseFile;
    const std::string& why = e->description();
    return name + " cannot be opened: " + why + (why.ends_with('.') ? "" : ".");
}

CaseFiles::CaseFiles(CaseContext& ctx) : m_ctx(ctx) {}

void CaseFiles::message(const std::string& text, ui::Icon icon) {
    m_ctx.ui.messageBox({text, kAppTitle, ui::Buttons::OK, icon});
}

bool CaseFiles::isTemplate(const std::string& path) const {
    return SameFile(path, m_ctx.TemplatePath);
}

// --- the prompt ----------------------------------------------------------------------------------

std::string CaseFiles::ProcessDirtyFlag() {
    const ui::Answer answer = m_ctx.ui.messageBox(
        {LoadResString(5), kAppTitle, ui::Buttons::YesNoCancel, ui::Icon::None});
    switch (answer) {
    case ui::Answer::Yes:
        // A save that did not happen (cancelled or failed) stops the command.
        return save() ? "" : "Cancel";
    case ui::Answer::No:
        // The changes stay flagged until the caller actually replaces the case.
        return "";
    default:
        return "Cancel";
    }
}

// --- saving -------------------------------------------------------------------------------------

void CaseFiles::SetupWorksheetDialog(const std::string& mode, ui::FileDialogRequest& dialog) {
    dialog.filter = kCaseFileFilter;
    dialog.helpFile = m_ctx.HelpFile;
    if (mode == "open") {
        dialog.flags = ui::kOfnHideReadOnly | ui::kOfnShowHelp;
        dialog.title = "Open Worksheet";
        dialog.cancelError = false;
    } else if (mode == "saveas") {
        dialog.flags = ui::kOfnOverwritePrompt | ui::kOfnHideReadOnly | ui::kOfnShowHelp |
                       ui::kOfnPathMustExist;
        dialog.defaultExt = "dnm";
        dialog.title = "Save Current Worksheet As";
        dialog.cancelError = true;
    }
}

void CaseFiles::writeCase(const std::string& path) {
    wbview::F1Book& book = m_ctx.F1Book1;
    const BusyPointer busy(book);
    // The version cells lie on sheet 1 whatever sheet their names' texts give.
    const auto [majorRow, majorCol] = NamedCell(book.workbook(), "dvDataVerMajor");
    const auto [minorRow, minorCol] = NamedCell(book.workbook(), "dvDataVerMinor");
    book.NumberSRC(1, majorRow, majorCol, kVersionMajor);
    book.NumberSRC(1, minorRow, minorCol, kVersionMinor);
    book.Recalc();
    if (m_writeHooks.write || m_writeHooks.fsync)
        wb::writeWorkbookFile(path, book.workbook().toDocument(), m_writeHooks);
    else
        book.WriteFile(path, wb::kFileTypeWorkbook);
}

void CaseFiles::reportSaveFailure(const std::string& path, const std::exception& error) {
    m_ctx.ui.beep();
    message(LoadResString(10) + "\r\n\r\n" + ErrorText(error, path), ui::Icon::Exclamation);
}

// Save and Save As never let a failure out: one that comes before the file is written leaves
// the case as it was (its path, its changed mark, the recent files) and is told; once the file
// is written the case is saved under its path, whatever telling it meets.
bool CaseFiles::save() {
    try {
        if (isTemplate(m_ctx.CurrentFile))
            return saveAs();
        writeCase(m_ctx.CurrentFile);
    } catch (const std::exception& e) {
        carryOn([&] { reportSaveFailure(m_ctx.CurrentFile, e); });
        return false;
    }
    m_ctx.DirtyFlag = false;
    carryOn([&] { message(m_ctx.CurrentFile + " " + LoadResString(11), ui::Icon::None); });
    return true;
}

std::string CaseFiles::chooseSaveAsPath() {
    for (;;) {
        m_dialog.helpContext = kDialogHelpContext;
        SetupWorksheetDialog("saveas", m_dialog);
        m_dialog.mode = ui::FileDialogMode::Save;
        m_dialog.fileName = m_ctx.CurrentFile;
        if (isTemplate(m_ctx.CurrentFile)) {
            m_dialog.initialFolder = m_folder.startIn(m_ctx.UserDataFolder);
            m_dialog.fileName.clear();
        }
        std::string chosen;
        try {
            chosen = m_ctx.ui.fileDialog(m_dialog);
        } catch (const ui::CancelError&) {
            return {};
        }
        if (chosen.empty() || !isTemplate(chosen))
            return chosen;
        // The template is never written, whatever spelling or link leads to it.
        message(LoadResString(10), ui::Icon::Exclamation);
    }
}

bool CaseFiles::saveAs() {
    std::string chosen;
    try {
        chosen = chooseSaveAsPath();
        if (chosen.empty()) {
            // Cancelled: the case keeps its path, and the caption says it again.
            call(m_ctx.calls.UpdateCaption);
            return false;
        }
        writeCase(chosen);
    } catch (const std::exception& e) {
        // Nothing was written (the dialog, or the write, failed): the case stays as it was.
        carryOn([&] { reportSaveFailure(chosen.empty() ? m_ctx.CurrentFile : chosen, e); });
        return false;
    }
    // Written: the case is saved under its new path.
    const std::string former = std::exchange(m_ctx.CurrentFile, std::move(chosen));
    m_ctx.DirtyFlag = false;
    const std::string& path = m_ctx.CurrentFile;
    carryOn([&] { m_folder.chose(path); });
    carryOn([&] {
        if (!SameFile(path, former))
            DoFileMenu();
    });
    carryOn([&] { message(path + " " + LoadResString(11), ui::Icon::None); });
    carryOn([&] { call(m_ctx.calls.UpdateCaption); });
    return true;
}

void CaseFiles::mnuFileSave_Click() {
    save();
}

void CaseFiles::mnuFileSaveAs_Click() {
    saveAs();
}

// --- New, Exit and the menu title ----------------------------------------------------------------

void CaseFiles::mnuFileNew_Click() {
    if (m_ctx.DirtyFlag && ProcessDirtyFlag() == "Cancel")
        return;
    newCase();
}

// Until the template is loaded and set up as a new case, the case that was open is kept whole
// aside: a New that fails, whatever fails, puts it back with its name and changed mark, and the
// failure goes on to be told (dnmc::Application). Only the loaded case is named untitled.
void CaseFiles::newCase() {
    wbview::F1Book& book = m_ctx.F1Book1;
    std::optional<OpenCase> kept;
    bool replaced = false;
    try {
        book.CancelEdit();
        kept.emplace(keepOpenCase());
        // The case changes places with an empty workbook, whose place the load routine's read
        // of the template takes. The workbooks have changed places before the swap tells the
        // grid, which may fail.
        replaced = true;
        book.workbook().swapContent(kept->content);
        m_ctx.CurrentFile = m_ctx.TemplatePath; // what the load routine reads
        book.UpdateSwitch(wbview::kUpdateBulkChange, false);
        call(m_ctx.calls.Load);
        call(m_ctx.calls.UpdateCaption);
        m_ctx.DirtyFlag = false;
        call(m_ctx.calls.SetSheetProperties);
        book.ViewOption(wbview::kViewStored111, false);
        book.Sheet(sheets::Info);
    } catch (...) {
        if (replaced)
            restoreOpenCase(*kept);
        throw;
    }
    // The new case is in, and the one that was open goes. The window follows it whatever it
    // meets.
    kept.reset();
    carryOn([&] { book.Repaint(true); });
    carryOn([&] { book.UpdateSwitch(wbview::kUpdateBulkChange, true); });
    carryOn([&] { call(m_ctx.calls.Show); });
    carryOn([&] { call(m_ctx.calls.SelectGeneralTab, 0); });
    carryOn([&] { call(m_ctx.calls.MenuEnableCheck); });
    carryOn([&] { call(m_ctx.calls.ArmFocusTimer, 10); });
}

void CaseFiles::mnuFileExit_Click() {
    call(m_ctx.calls.Unload);
}

void CaseFiles::mnuFile_Click() {
    if (m_ctx.SplashShowing)
        call(m_ctx.calls.CloseSplash);
    if (m_ctx.YellowCellEditing)
        m_ctx.F1Book1.CancelEdit();
    m_ctx.F1Book1.EndEdit();
}

// --- the recent-file list and the DOS converter --------------------------------------------------

void CaseFiles::DoFileMenu() {
    // The template is never listed: opening it gives a new untitled case, not that file.
    if (isTemplate(m_ctx.CurrentFile))
        return;
    if (PutOnTopOfRecentFiles(m_ctx.recentFiles, m_ctx.recentFilesBarVisible, m_ctx.CurrentFile))
        call(m_ctx.calls.RefreshRecentFileMenu);
}

void CaseFiles::RemoveDosConverterFiles() {
    dnmc::RemoveDosConverterFiles(m_ctx.AppFolder);
}

} // namespace dnmc
