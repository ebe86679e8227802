// Case files: New, Open, the recent-file list, Save, Save As, the unsaved-changes prompt and
// the data-version check.
//
// A case is the whole workbook of F1Book1, written by the workbook component as file type 5
// with the program's data version stamped into the cells dvDataVerMajor and dvDataVerMinor.
// frmMain owns one CaseFiles and calls its commands from the File menu and the toolbar; the
// commands reach the main window and the other subsystems only through ctx.calls.
//
// What the commands promise about a case:
// - No failure ends Save, Save As, File > Open or the recent-file command: each answers every
//   std::exception in one message in plain words ("there is not enough memory"), or says
//   nothing once its work is done (a failure telling "saved." or setting up the menus).
// - A save never damages the previous file (the write is atomic). A save that fails before the
//   file is written (the dialog, the write, the memory running out) is reported with its
//   reason, and the case, CurrentFile, the caption, the recent-file list and DirtyFlag stay as
//   they were; once the file is written the case is saved under its path.
// - A file that cannot be opened (missing, unreadable, damaged, not a workbook, another kind of
//   file, a case of a version this program cannot open, a workbook of the worksheets' sheets
//   without the names the program reads, or a case whose set-up fails, the memory running out
//   included) is reported in one message naming it and the reason, and the case that was open
//   stays open, unchanged: its content, CurrentFile, DirtyFlag, the caption and the commands.
//   So does a failure of the prompt or the dialog before a file is chosen.
// - File > New keeps the case that was open whole until the template is loaded and set up as
//   the new case, and only then names it untitled: a New that fails (the memory running out
//   included) puts the case back with its name and changed mark, and its failure goes on to the
//   application's one message (dnmc::Application).
// - DirtyFlag is cleared only by a save or when the case is actually replaced; a command that
//   stops after the prompt's "No" leaves the changes flagged.
#pragma once

#include "dnmc/case/dialogfolder.h"
#include "dnmc/case/newcase.h"
#include "dnmc/casefiles/upgradenotice.h"
#include "uiservices/uiservices.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookfile.h"

#include <array>
#include <exception>
#include <string>
#include <vector>

namespace dnmc {

class CaseContext;

class CaseFiles {
public:
    explicit CaseFiles(CaseContext& ctx);

    /// The unsaved-changes prompt (Yes, No, Cancel): "" to go on, "Cancel" to stop. Yes saves
    /// (Save As for an untitled case) and gives "Cancel" when that save did not happen
    /// (cancelled or failed). No leaves DirtyFlag set: the caller's replacing the case clears
    /// it. Call it only while DirtyFlag is set.
    std::string ProcessDirtyFlag();

    /// Checks the data version of the workbook just read into F1Book1 from CurrentFile, with the
    /// file type that read reported. A case of this program's data version is accepted; one of
    /// the earlier version (2005) is brought up to the template (RefreshFromTemplate); 97 to
    /// 2004 is converted into the current layout (dnmc::Convert). Either way the trust sheets
    /// then go through ctx.calls.TrustSheetsRead, and a case from before whose figures changed
    /// or whose trust sheets were marked tells the preparer in one message and counts as
    /// changed; a case from before that cannot be brought up is refused as below, with a
    /// message that says why (OlderCaseFailed). So is a case of either version whose sheets are
    /// not the worksheets' (SheetsFault), and one of this version without a name or drawing
    /// object the program reads (NamesFault), before any sheet is set up (RefuseCase). A later or
    /// unknown version, and any other type, is refused: the template takes its place as an
    /// untitled case, fileType receives the template's type and FileRejected is set; while File
    /// > Open keeps the open case aside (ctx.OpenCaseKept) every refusal leaves the workbook and
    /// fileType as they are, for the open case to come back. At start-up
    /// (the load routine's first run for a command-line case: MainFormInitialised false and
    /// StartedWithCommandTail true) a refused version ends the program through ctx.calls.Unload.
    /// Throws ProgramError when the workbook has no version cells, WorkbookError when the
    /// template cannot be read back; the caller's failure handling applies.
    void CheckDataVer(int& fileType);

    /// Puts CurrentFile at the top of the recent-file items and refreshes the menu; the
    /// template (an untitled case) is never listed.
    void DoFileMenu();

    /// Sets up a case-file dialog: mode "open" or "saveas" (compared exactly) sets the filter,
    /// help, flags, title, cancel behaviour and for "saveas" the default extension; another
    /// mode sets only the filter and help. The dialog keeps what is not set here.
    void SetupWorksheetDialog(const std::string& mode, ui::FileDialogRequest& dialog);

    /// Deletes the DOS converter's leftover files from the program folder (AppFolder).
    void RemoveDosConverterFiles();

    /// The one message of a case file that could not be opened (a beep, "File cannot be
    /// opened.", the file's path and the reason in plain words); an empty file that the reader
    /// refused as such (error 20012) is deleted. For the load routine's read of a command-line
    /// case, which then goes on with the template.
    void ShowOpenFailure(const std::string& path, const std::exception& error);

    /// The message of a file that was read but is another kind of file than a case: "File
    /// cannot be opened." and the file's path with "is not a case file.".
    static std::string NotACaseFileText(const std::string& path);

    /// The File menu title: closes the splash window and ends an open edit.
    void mnuFile_Click();
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFileExit_Click();
    /// A recent-file item, 0 to 3.
    void mnuFileCurrentFiles_Click(int index);

    /// The system calls through which saves write the case file; empty ones are the system's
    /// own. Tests replace them to make a save meet a full disk or a failing device.
    void setWriteHooks(wb::FileWriteHooks hooks) { m_writeHooks = std::move(hooks); }

private:
    enum class OpenSource { Dialog, RecentFile };

    /// The case that was open while another is being opened, or a new one made: its workbook
    /// content (once the new case has taken its place), its path (as it is once the prompt has
    /// saved it) and what the program keeps of it beside the workbook.
    struct OpenCase {
        wb::Workbook content;
        std::string file;
        bool dirty = false;
        int stateDeathTaxMethod = 0;
        int stateTableFirstCol = 0, stateTableFirstRow = 0, stateTableLastRow = 0;
        std::array<bool, 4> hRecalcNeeded{};
        int sheet = 1;
        int helpContext = 0;
    };

    bool save();
    bool saveAs();
    /// The Save As dialog until it gives a path that is not the template's (which it refuses
    /// with string 10); "" when cancelled. Throws what the dialog throws otherwise.
    std::string chooseSaveAsPath();
    void writeCase(const std::string& path);
    void reportSaveFailure(const std::string& path, const std::exception& error);
    void newCase();
    void openCase(const std::string& path, const std::string& former, OpenSource source);
    /// The failure of an open: its message, then the case that was open back in its place
    /// (`kept` is null when the failure came before it was kept; `replaced` tells whether the
    /// file got into the workbook). Nothing it meets goes further.
    void openFailed(const std::string& path, OpenCase* kept, bool replaced,
                    const std::exception& error);
    OpenCase keepOpenCase() const;
    /// Puts the kept case back into F1Book1 with its path and changed mark, the caption and
    /// the commands following it. Cannot be cut short: the case, its path and what the program
    /// keeps beside it come back first, and a later step that fails leaves the rest to run.
    void restoreOpenCase(OpenCase& kept);
    void refuseDosFile();
    void refuseVersion(double major, bool later, int& fileType, int pointer);
    void convertOlderCase(int version);
    void refreshOlderCase();
    std::vector<TrustSheetChange> trustSheetsRead(const TrustBasis& basis);
    void tellOlderCaseChanges(UpgradeKind kind, int version, const std::vector<int>& changedSheets,
                              const std::vector<TrustSheetChange>& trustChanges,
                              const std::vector<FormulaKept>& formulasKept);
    void enterNewCaseDates(NewCaseDates set);
    void readStateDeathTaxMethod();
    bool isTemplate(const std::string& path) const;
    void message(const std::string& text, ui::Icon icon);

    CaseContext& m_ctx;
    /// The common dialog CMDLG1 that Open and Save As share; it keeps its settings between
    /// uses, as the control did.
    ui::FileDialogRequest m_dialog;
    /// Where Open and Save As of an untitled case start: the user data folder, then the
    /// folder last chosen in either.
    DialogFolder m_folder;
    wb::FileWriteHooks m_writeHooks;
};

} // namespace dnmc
