// The main window: it owns the grid F1Book1 with the one open case, the case context and the
// objects of the program's subsystems, whose calls it fills into the context. Creating it
// sets up the settings; start() runs its load routine (template check, splash, recent files,
// the case named on the command line, placement, the case or the template); unloading it ends
// the program.
#pragma once

#include "dnmc/case/casecontext.h"
#include "dnmc/shell/navigation.h"
#include "uiservices/uiservices.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QMenu;
class QPushButton;

namespace wbview {
class F1Book;
}

namespace dnmc {

class CaseFiles;
class EstateScreens;
class Printing;
class TabStrip;
class ToolBar;
class Trusts;
class Worksheet;
class frmIntro;

/// How the program was started.
struct StartOptions {
    /// The program's folder, ending in "/": the template, the help files, the support library
    /// and the presentation pages lie there.
    std::string appFolder;
    /// The program file's absolute path, for the case-file type's open command.
    std::string programPath;
    /// The arguments after the program's name; joined by single blanks they are the case to
    /// open, so a path with blanks arrives whole whether it was quoted or not.
    std::vector<std::string> arguments;
    /// The desktop's documents folder, where the user data folder goes when the settings name
    /// no documents folder of their own.
    std::string documentsFolder;
    /// Whether a changed case-file registration also refreshes the desktop's caches.
    bool refreshDesktopCaches = true;
    /// Ends the process once the main window has unloaded; empty: leave the event loop.
    std::function<void()> endProgram;
};

/// The commands of the menus and the toolbar, filled in from the subsystems' objects; a test
/// may put its own in their place.
struct MenuCommands {
    std::function<void()> mnuFile_Click;
    std::function<void()> mnuFileNew_Click;
    std::function<void()> mnuFileOpen_Click;
    std::function<void()> mnuFileSave_Click;
    std::function<void()> mnuFileSaveAs_Click;
    std::function<void()> mnuFilePrint_Click;
    std::function<void()> mnuFileExit_Click;
    std::function<void(int index)> mnuFileCurrentFiles_Click;
    /// Whether its key F2 or the mouse chose it.
    std::function<void(OpenedBy)> mnuEditEditF2_Click;
    std::function<void()> mnuEditDeOverride_Click;
    std::function<void()> mnuEditRecalcTrust_Click;
    /// The "Click Here to Recalc" button.
    std::function<void()> btnRecalcTrust_Click;
};

class frmMain : public QMainWindow {
public:
    /// Creates the window (Form_Initialize): the settings' keys and defaults and the case-file
    /// type, and the focus timer armed. `services` must outlive the window.
    frmMain(ui::UiServices& services, StartOptions options);
    ~frmMain() override;
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;

    /// The load routine as the start-up's event. Afterwards the program either runs (show the
    /// window) or has ended (hasEnded): a failed template check, a refused or unreadable case.
    void start();
    /// The main window has unloaded: the program is over.
    bool hasEnded() const { return m_ended; }

    // --- the life cycle ----------------------------------------------------------------------

    /// The load routine; also the plain call of File > New and the conversion (CaseCalls::Load).
    void Form_Load();
    void Form_Activate();
    void Form_Click();
    void Form_QueryUnload(bool& cancel);
    void Form_Unload();
    /// The layout of the window's controls at every change of its size.
    void Form_Resize();
    /// The tick of the focus timer.
    void tmrMain_Timer();
    /// Unloads the main window: the request to close, then the unload, which ends the program.
    /// False when the request was cancelled at the save prompt.
    bool UnloadForm();

    // --- public methods of the main window -----------------------------------------------------

    /// The template check: false (after its one message, with the program ended) when the
    /// template is missing, unreadable, of another type or of another version.
    bool CheckBDF();
    /// Restores the stored window placement.
    void GetFormMeasurements();
    /// Stores the window placement and the recent-file list, in one write of the settings: the
    /// store keeps all of them or, when the write fails, what it held.
    void SaveWindowAndRecentFiles();
    /// Shows the presentation navigator modally.
    void mnuShowWordDocs();
    /// Closes the splash window when it is shown.
    void CloseSplash();
    /// The window's caption from CurrentFile.
    void UpdateCaption();
    /// The recent-file items of the File menu as ctx.recentFiles holds them.
    void RefreshRecentFileMenu();
    /// Hides every tab strip, the general strip with its tabs shown, as a load leaves them.
    void HideTabStrips();

    // --- handlers ----------------------------------------------------------------------------

    void mnuEdit_Click();
    void mnuHelp_Click();
    void mnuHelpContents_Click();
    void mnuHelpSearch_Click();
    void mnuHelpAbout_Click();
    /// F1 and the toolbar's Help: the help topic of the sheet on view.
    void ShowSheetHelp();
    /// A worksheet item of the Edit menu.
    void mnuEditItem_Click(const nav::SheetItem& item);
    void SSToolbar2_ToolClick(int tool);
    void btnLinkto7520Rates_Click();
    void SSGeneralTabs_TabClick();
    void SSTrustTabs_TabClick();
    void SSTrustThreeTabs_TabClick();
    void SSTrustTwoTabs_TabClick();
    /// The estate, gift, grantor, annuity and GST strips.
    void groupStrip_TabClick(nav::Strip strip);
    /// Runs the support library's dialog over `owner` (the About box's "Tech. Support").
    void CallGetAppInfo(QWidget* owner);

    // --- controls, by their names -------------------------------------------------------------

    TabStrip& strip(nav::Strip s) const;
    /// The Edit menu's worksheet item of a sheet.
    QAction* worksheetItem(int sheet) const;
    /// The splash window while it is shown.
    frmIntro* splash() const;

private:
    ui::UiServices& m_ui;
    StartOptions m_options;
    QWidget* m_client; // the window's inner area below the menu bar

public:
    wbview::F1Book* F1Book1;
    CaseContext ctx;
    MenuCommands commands;

    ToolBar* SSToolbar2;
    QPushButton* btnLinkto7520Rates;
    QPushButton* btnRecalcTrust;
    QFrame* Frame1;
    TabStrip* SSGeneralTabs;
    TabStrip* SSEstateTabs;
    TabStrip* SSGiftTabs;
    TabStrip* SSTrustTabs;
    TabStrip* SSGrantorTabs;
    TabStrip* SSAnnuityTabs;
    TabStrip* SSGstTabs;
    TabStrip* SSTrustThreeTabs;
    TabStrip* SSTrustTwoTabs;

    QMenu* mnuFile;
    QAction* mnuFileNew;
    QAction* mnuFileOpen;
    QAction* mnuFileSave;
    QAction* mnuFileSaveAs;
    QAction* mnuFilePrint;
    QAction* mnuFileBar2;
    std::array<QAction*, 4> mnuFileCurrentFiles{};
    QAction* mnuFileBar3;
    QAction* mnuFileExit;
    QMenu* mnuEdit;
    QAction* mnuEditEditF2;
    QAction* mnuEditDeOverride;
    QAction* mnuEditRecalcTrust;
    QMenu* mnuHelp;
    QAction* mnuHelpContents;
    QAction* mnuHelpSearch;
    QAction* mnuHelpAbout;

    /// The one-shot focus timer: its tick gives the grid the focus and shows the general strip.
    ui::OneShotTimer tmrMain;
    static constexpr int kFocusTimerMs = 10;
    /// Failed ticks in a row after which the focus timer gives up until it is armed again.
    static constexpr int kFocusTimerRetries = 100;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void fillCalls();
    void ShowSplash();
    void SetNewCaseDates();
    void reportLoadError(int number, const std::string& source, const std::string& description);
    void showStrip(TabStrip& s, bool shown);
    /// Puts a sheet on view by the tab strips or the Edit menu, and sets the commands that
    /// depend on the sheet and cell on view (MenuEnableCheck).
    void setSheet(int sheet);
    /// Arms the focus timer afresh (its failed ticks forgotten) unless the program has ended.
    void armFocusTimer(int ms = kFocusTimerMs);
    void endProgram();
    void noteNormalPlacement();

    std::unique_ptr<Worksheet> m_worksheet;
    std::unique_ptr<CaseFiles> m_caseFiles;
    std::unique_ptr<Trusts> m_trusts;
    std::unique_ptr<EstateScreens> m_estate;
    std::unique_ptr<Printing> m_printing;

    std::string m_commandTail;
    bool m_TemplateChecked = false;
    bool m_FormActivatedOnce = false;
    bool m_ended = false;
    bool m_inResize = false;
    int m_focusFailures = 0;
    // The window's place (its frame's) and size in the normal state, as the exit stores them.
    QRect m_normalPlacement;
    QPointer<frmIntro> m_frmIntro;
    std::array<TabStrip*, nav::kStripCount> m_strips{};
    std::vector<std::pair<int, QAction*>> m_worksheetItems;
    using GetAppInfoFn = void (*)(const char* productFolder, void* parentWindow);
    GetAppInfoFn m_getAppInfo = nullptr;
};

} // namespace dnmc
