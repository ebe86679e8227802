#include "dnmc/shell/frmmain.h"

#include "dnmc/case/application.h"
#include "dnmc/case/errorreport.h"
#include "dnmc/case/formplacement.h"
#include "dnmc/case/gridguards.h"
#include "dnmc/case/newcase.h"
#include "dnmc/case/recentfiles.h"
#include "dnmc/case/settingsstore.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/strings.h"
#include "dnmc/case/untitledcase.h"
#include "dnmc/case/version.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/casefiles/casefiles.h"
#include "dnmc/estate/estate.h"
#include "dnmc/printing/printing.h"
#include "dnmc/shell/frmabout.h"
#include "dnmc/shell/frmintro.h"
#include "dnmc/shell/frmktrv.h"
#include "dnmc/shell/helpcalls.h"
#include "dnmc/shell/pictures.h"
#include "dnmc/shell/placement.h"
#include "dnmc/shell/ratespage.h"
#include "dnmc/shell/tabstrip.h"
#include "dnmc/shell/toolbar.h"
#include "dnmc/trusts/trusts.h"
#include "dnmc/worksheet/worksheet.h"
#include "settings/desktopregistration.h"
#include "wbcore/workbookfile.h"
#include "wbview/f1book.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace dnmc {

namespace {

/// The window's size as designed, in twips.
constexpr int kDesignWidth = 10485;
constexpr int kDesignHeight = 8220;
/// The smallest inner area, in pixels: the toolbar, the grid with a few rows, the three rows of
/// strips. A stored placement smaller than this grows to it, so the layout never meets a
/// negative grid height.
constexpr int kMinClientWidth = 480;
constexpr int kMinClientHeight = 200;
/// The grid's place.
constexpr int kGridTop = 480;
/// The three rows of strips under the grid and the gap the layout leaves.
constexpr int kStripRows = 3 * 270 + 20;

std::string joinArguments(const std::vector<std::string>& arguments) {
    std::string tail;
    for (const std::string& argument : arguments) {
        if (!tail.empty()) {
            tail += ' ';
        }
        tail += argument;
    }
    return tail;
}

ui::MessageBox exclamation(std::string text) {
    return {std::move(text), kAppTitle, ui::Buttons::OK, ui::Icon::Exclamation};
}

// A menu caption shows "&" as the mark of the access key; a path's own "&" is doubled.
QString menuCaption(const std::string& caption) {
    const std::string prefix = caption.substr(0, std::min<std::size_t>(4, caption.size()));
    QString rest = QString::fromStdString(caption.substr(prefix.size()));
    rest.replace('&', QStringLiteral("&&"));
    return QString::fromStdString(prefix) + rest;
}

} // namespace

frmMain::frmMain(ui::UiServices& services, StartOptions options)
    : QMainWindow(nullptr), m_ui(services), m_options(std::move(options)),
      m_client(new QWidget(this)), F1Book1(new wbview::F1Book(services, m_client)),
      ctx(services, *F1Book1), tmrMain(services, [this] { tmrMain_Timer(); }) {
    setCentralWidget(m_client);
    m_client->setMinimumSize(kMinClientWidth, kMinClientHeight);
    m_client->installEventFilter(this);
    setWindowTitle(QString::fromUtf8(kAppTitle));
    setWindowIcon(QIcon(ProgramIcon(64)));
    F1Book1->Title("F1Book1");
    m_commandTail = joinArguments(m_options.arguments);

    m_trusts = std::make_unique<Trusts>(ctx);
    m_estate = std::make_unique<EstateScreens>(ctx, this);
    m_printing = std::make_unique<Printing>(ctx, this);
    m_worksheet = std::make_unique<Worksheet>(ctx);
    m_caseFiles = std::make_unique<CaseFiles>(ctx);

    buildControls();
    buildMenus();
    fillCalls();
    // Every call of the table is filled in above; one left empty would do nothing in silence.
    if (const std::vector<std::string> missing = ctx.calls.unset(); !missing.empty()) {
        std::string names;
        for (const std::string& name : missing)
            names += (names.empty() ? "" : ", ") + name;
        throw std::logic_error("frmMain leaves calls of the case context empty: " + names);
    }
    resize(twipsToPixels(kDesignWidth), twipsToPixels(kDesignHeight));
    m_normalPlacement = QRect(pos(), size());

    // Form_Initialize: the settings, before anything reads one.
    ctx.MainFormInitialised = false;
    InitRegistry(m_options.programPath, m_options.refreshDesktopCaches);
    // The picture the desktop entry names; passed over like the registration when it fails.
    const QByteArray icon = ProgramIconPng(settings::kProgramIconSize);
    settings::installProgramIcon(icon.toStdString());
    // The focus timer runs from the window's creation.
    tmrMain.arm(kFocusTimerMs);
    // A command's failure is told through this window's services.
    if (Application* application = Application::instance()) {
        application->tellFailuresThrough(&m_ui);
    }
}

frmMain::~frmMain() {
    if (Application* application = Application::instance();
        application != nullptr && application->failureServices() == &m_ui) {
        application->tellFailuresThrough(nullptr);
    }
    tmrMain.cancel();
    if (m_frmIntro) {
        delete m_frmIntro.data();
    }
}

// --- controls -------------------------------------------------------------------------------

void frmMain::buildControls() {
    SSToolbar2 = new ToolBar(m_client);
    SSToolbar2->setGeometryTwips(15, 0, 3645, 450);
    SSToolbar2->ToolClick = [this](int tool) { SSToolbar2_ToolClick(tool); };

    const auto place = [](QWidget* widget, int left, int top, int width, int height) {
        widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                            twipsToPixels(height));
    };
    btnLinkto7520Rates = new QPushButton(QStringLiteral("Sec 7520 Rates"), m_client);
    place(btnLinkto7520Rates, 3960, 38, 1575, 360);
    btnLinkto7520Rates->setToolTip(
        QString::fromStdString("Show Sec 7520 rates on " + WebHost(RatesPageAddress())));
    connect(btnLinkto7520Rates, &QPushButton::clicked, this,
            [this] { btnLinkto7520Rates_Click(); });

    btnRecalcTrust = new QPushButton(QStringLiteral("Click Here to Recalc"), m_client);
    place(btnRecalcTrust, 6000, 38, 1695, 360);
    btnRecalcTrust->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #FFFF00; border: 1px solid #808080; "
                       "padding: 0 4px; } QPushButton:pressed { background-color: #E0E000; }"));
    btnRecalcTrust->hide();
    // The caption fits the button's design width.
    QFont captionFont = btnRecalcTrust->font();
    while (QFontMetrics(captionFont).horizontalAdvance(btnRecalcTrust->text()) + 10 >
               btnRecalcTrust->width() &&
           captionFont.pointSizeF() > 6) {
        captionFont.setPointSizeF(captionFont.pointSizeF() - 0.5);
    }
    btnRecalcTrust->setFont(captionFont);
    connect(btnRecalcTrust, &QPushButton::clicked, this,
            [this] { call(commands.btnRecalcTrust_Click); });

    Frame1 = new QFrame(m_client);
    Frame1->setFrameShape(QFrame::HLine);
    Frame1->setFrameShadow(QFrame::Sunken);
    place(Frame1, -30, 430, kDesignWidth, 30);

    F1Book1->Left(0);
    F1Book1->Top(kGridTop);

    for (const nav::StripDef& def : nav::strips()) {
        auto* tabs = new TabStrip(def.tabs, m_client);
        tabs->setObjectName(QString::fromUtf8(def.name));
        tabs->Height(def.heightTwips);
        tabs->Left(def.ownLeftTwips);
        tabs->Visible(false);
        m_strips[static_cast<std::size_t>(def.strip)] = tabs;
    }
    SSGeneralTabs = &strip(nav::Strip::General);
    SSEstateTabs = &strip(nav::Strip::Estate);
    SSGiftTabs = &strip(nav::Strip::Gift);
    SSTrustTabs = &strip(nav::Strip::Trust);
    SSGrantorTabs = &strip(nav::Strip::Grantor);
    SSAnnuityTabs = &strip(nav::Strip::Annuity);
    SSGstTabs = &strip(nav::Strip::Gst);
    SSTrustThreeTabs = &strip(nav::Strip::TrustThree);
    SSTrustTwoTabs = &strip(nav::Strip::TrustTwo);
    SSGeneralTabs->TabClick = [this] { SSGeneralTabs_TabClick(); };
    SSTrustTabs->TabClick = [this] { SSTrustTabs_TabClick(); };
    SSTrustThreeTabs->TabClick = [this] { SSTrustThreeTabs_TabClick(); };
    SSTrustTwoTabs->TabClick = [this] { SSTrustTwoTabs_TabClick(); };
    for (nav::Strip s : {nav::Strip::Estate, nav::Strip::Gift, nav::Strip::Grantor,
                         nav::Strip::Annuity, nav::Strip::Gst}) {
        strip(s).TabClick = [this, s] { groupStrip_TabClick(s); };
    }
}

void frmMain::buildMenus() {
    const auto item = [this](QMenu* menu, const char* caption, std::function<void()> run,
                             QKeySequence key = {}) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        return action;
    };

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    connect(mnuFile, &QMenu::aboutToShow, this, [this] { call(commands.mnuFile_Click); });
    mnuFileNew = item(
        mnuFile, "&New", [this] { call(commands.mnuFileNew_Click); },
        QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileOpen = item(
        mnuFile, "&Open...", [this] { call(commands.mnuFileOpen_Click); },
        QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave = item(
        mnuFile, "&Save", [this] { call(commands.mnuFileSave_Click); },
        QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSaveAs = item(mnuFile, "Save &As...", [this] { call(commands.mnuFileSaveAs_Click); });
    mnuFile->addSeparator();
    mnuFilePrint = item(
        mnuFile, "&Print...", [this] { call(commands.mnuFilePrint_Click); },
        QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFileBar2 = mnuFile->addSeparator();
    for (int i = 0; i < 4; ++i) {
        mnuFileCurrentFiles[static_cast<std::size_t>(i)] = item(
            mnuFile, "Current Files", [this, i] { call(commands.mnuFileCurrentFiles_Click, i); });
    }
    mnuFileBar3 = mnuFile->addSeparator();
    mnuFileExit = item(mnuFile, "E&xit", [this] { call(commands.mnuFileExit_Click); });
    RefreshRecentFileMenu();

    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { mnuEdit_Click(); });
    mnuEditEditF2 = item(
        mnuEdit, "E&dit", [this] { call(commands.mnuEditEditF2_Click, OpenedBy::Mouse); },
        QKeySequence(Qt::Key_F2));
    // Its key runs it through eventFilter, which tells the worksheet that a key chose it.
    mnuEditEditF2->installEventFilter(this);
    mnuEditDeOverride = item(
        mnuEdit, "Reinstate &Formula", [this] { call(commands.mnuEditDeOverride_Click); },
        QKeySequence(Qt::Key_F7));
    mnuEditRecalcTrust = item(
        mnuEdit, "&Recalc Trust", [this] { call(commands.mnuEditRecalcTrust_Click); },
        QKeySequence(Qt::Key_F9));
    mnuEdit->addSeparator();

    // The worksheet items, in the menu's order: each submenu gathers its items from the sheet
    // table; two items stand in the Edit menu itself.
    const auto addItems = [this](QMenu* menu, nav::Submenu submenu, int onlySheet = 0) {
        for (const nav::SheetItem& sheetItem : nav::sheetItems()) {
            if (sheetItem.submenu != submenu || (onlySheet != 0 && sheetItem.sheet != onlySheet)) {
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(sheetItem.caption));
            action->setObjectName(QString::fromUtf8(sheetItem.control));
            const nav::SheetItem* itemPtr = &sheetItem;
            connect(action, &QAction::triggered, this,
                    [this, itemPtr] { mnuEditItem_Click(*itemPtr); });
            m_worksheetItems.emplace_back(sheetItem.sheet, action);
        }
    };
    addItems(mnuEdit, nav::Submenu::None, 1); // mnuEditInfo
    mnuEdit->addSeparator();
    addItems(mnuEdit->addMenu(QStringLiteral("&Estate Tax...")), nav::Submenu::Estate);
    addItems(mnuEdit->addMenu(QStringLiteral("&Gift Tax")), nav::Submenu::Gift);
    mnuEdit->addSeparator();
    QMenu* trusts = mnuEdit->addMenu(QStringLiteral("&Charitable Trusts..."));
    addItems(trusts->addMenu(QStringLiteral("&Charitable Remainder Annuity Trusts")),
             nav::Submenu::TrustCRA);
    addItems(trusts->addMenu(QStringLiteral("Charitable &Remainder Unitrusts")),
             nav::Submenu::TrustCRU);
    addItems(trusts->addMenu(QStringLiteral("&Pooled Income Funds")), nav::Submenu::TrustPIF);
    addItems(trusts->addMenu(QStringLiteral("Charitable Lead &Annuity Trusts")),
             nav::Submenu::TrustCLA);
    addItems(trusts->addMenu(QStringLiteral("Charitable Lead &Unitrusts")), nav::Submenu::TrustCLU);
    addItems(mnuEdit->addMenu(QStringLiteral("Gra&ntor Trusts...")), nav::Submenu::Grantor);
    mnuEdit->addSeparator();
    addItems(mnuEdit->addMenu(QStringLiteral("Generation Skipping Transfer")), nav::Submenu::Gst);
    mnuEdit->addSeparator();
    addItems(mnuEdit->addMenu(QStringLiteral("Annuities...")), nav::Submenu::Annuity);
    addItems(mnuEdit, nav::Submenu::None, 30); // mnuEditRetLifeEstate

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    connect(mnuHelp, &QMenu::aboutToShow, this, [this] { mnuHelp_Click(); });
    mnuHelpContents = item(mnuHelp, "&Contents", [this] { mnuHelpContents_Click(); });
    mnuHelpSearch = item(mnuHelp, "&Search for Help on...", [this] { mnuHelpSearch_Click(); });
    mnuHelp->addSeparator();
    mnuHelpAbout = item(mnuHelp, "&About Dunmarrow...", [this] { mnuHelpAbout_Click(); });

    // F1 anywhere in the main window; a dialog in front has its own.
    OnHelpKey(*this, [this] { ShowSheetHelp(); });
}

void frmMain::fillCalls() {
    commands.mnuFile_Click = [this] { m_caseFiles->mnuFile_Click(); };
    commands.mnuFileNew_Click = [this] { m_caseFiles->mnuFileNew_Click(); };
    commands.mnuFileOpen_Click = [this] { m_caseFiles->mnuFileOpen_Click(); };
    commands.mnuFileSave_Click = [this] { m_caseFiles->mnuFileSave_Click(); };
    commands.mnuFileSaveAs_Click = [this] { m_caseFiles->mnuFileSaveAs_Click(); };
    commands.mnuFilePrint_Click = [this] { m_printing->mnuFilePrint_Click(); };
    commands.mnuFileExit_Click = [this] { m_caseFiles->mnuFileExit_Click(); };
    commands.mnuFileCurrentFiles_Click = [this](int i) {
        m_caseFiles->mnuFileCurrentFiles_Click(i);
    };
    commands.mnuEditEditF2_Click = [this](OpenedBy openedBy) {
        m_worksheet->mnuEditEditF2_Click(openedBy);
    };
    commands.mnuEditDeOverride_Click = [this] { m_worksheet->mnuEditDeOverride_Click(); };
    commands.mnuEditRecalcTrust_Click = [this] { m_trusts->mnuEditRecalcTrust_Click(); };
    commands.btnRecalcTrust_Click = [this] { m_trusts->btnRecalcTrust_Click(); };

    CaseCalls& c = ctx.calls;
    c.Load = [this] { Form_Load(); };
    c.Show = [this] {
        if (!m_ended) {
            show();
            raise();
            activateWindow();
        }
    };
    c.Unload = [this] { UnloadForm(); };
    c.UpdateCaption = [this] { UpdateCaption(); };
    c.ArmFocusTimer = [this](int ms) { armFocusTimer(ms); };
    c.CloseSplash = [this] { CloseSplash(); };
    c.ShowRecalcButton = [this](bool visible) { btnRecalcTrust->setVisible(visible); };
    c.HideTabStrips = [this] { HideTabStrips(); };
    c.SelectGeneralTab = [this](int tab) { SSGeneralTabs->CurrentTab(tab); };
    c.EnableReinstateFormula = [this](bool on) {
        mnuEditDeOverride->setEnabled(on);
        SSToolbar2->Tool(4)->setEnabled(on);
    };
    c.EnableRecalcTrust = [this](bool on) {
        mnuEditRecalcTrust->setEnabled(on);
        SSToolbar2->Tool(5)->setEnabled(on);
    };
    c.RefreshRecentFileMenu = [this] { RefreshRecentFileMenu(); };
    c.ShowHelpContext = [this](int context) {
        QWidget* owner = QApplication::activeWindow();
        dnmc::ShowHelpContext(ctx, owner ? owner : this, context);
    };

    c.SetSheetProperties = [this] { m_worksheet->SetSheetProperties(); };
    c.SetMaritalSheet = [this] { m_worksheet->SetMaritalSheet(); };
    c.SetStateDeathTaxSheet = [this] { m_worksheet->SetStateDeathTaxSheet(); };
    c.DisplayAll_F1_Objects = [this] { m_worksheet->DisplayAll_F1_Objects(); };
    c.ShowOverrideWarning = [this] { m_worksheet->ShowOverrideWarning(); };
    c.MenuEnableCheck = [this] { m_worksheet->MenuEnableCheck(); };

    c.ResetTrustSheets = [this] { m_trusts->ResetTrustSheets(); };
    c.TrustSheetsRead = [this](const TrustBasis& basis) {
        return m_trusts->TrustSheetsRead(basis);
    };
    c.TrustDirtCheck = [this](const std::string& address, const std::string& entry) {
        m_trusts->TrustDirtCheck(address, entry);
    };
    c.RecalcMarkedTrustSheets = [this](const std::vector<int>& sheets) {
        return m_trusts->RecalcMarkedSheets(sheets);
    };

    c.FuneralAdmin = [this](Spouse spouse, OpenedBy by) { m_estate->FuneralAdmin(spouse, by); };
    c.GrossEstate = [this](Spouse spouse, OpenedBy by) { m_estate->GrossEstate(spouse, by); };
    c.GrossEstateSchedule = [this](int schedule, Spouse spouse, OpenedBy by) {
        m_estate->GrossEstateSchedule(schedule, spouse, by);
    };
    c.Marital = [this](Spouse, OpenedBy by) { m_estate->Marital(by); };
    c.Charitable = [this](Spouse spouse, OpenedBy by) { m_estate->Charitable(spouse, by); };
    c.PriorTrans = [this](Spouse spouse, OpenedBy by) { m_estate->PriorTrans(spouse, by); };
    c.State = [this](Spouse, OpenedBy by) { m_estate->State(by); };
}

frmIntro* frmMain::splash() const {
    return m_frmIntro;
}

TabStrip& frmMain::strip(nav::Strip s) const {
    return *m_strips[static_cast<std::size_t>(s)];
}

QAction* frmMain::worksheetItem(int sheet) const {
    for (const auto& [itemSheet, action] : m_worksheetItems) {
        if (itemSheet == sheet) {
            return action;
        }
    }
    return nullptr;
}

void frmMain::UpdateCaption() {
    const std::string caption = std::string(kAppTitle) + " - " +
                                (ctx.isUntitled() ? std::string("<Untitled>") : ctx.CurrentFile);
    setWindowTitle(QString::fromStdString(caption));
}

void frmMain::RefreshRecentFileMenu() {
    for (std::size_t i = 0; i < mnuFileCurrentFiles.size(); ++i) {
        mnuFileCurrentFiles[i]->setText(menuCaption(ctx.recentFiles[i].Caption));
        mnuFileCurrentFiles[i]->setVisible(ctx.recentFiles[i].Visible);
    }
    mnuFileBar3->setVisible(ctx.recentFilesBarVisible);
}

void frmMain::HideTabStrips() {
    for (TabStrip* tabs : m_strips) {
        tabs->TabsShown(tabs == SSGeneralTabs);
        tabs->Visible(false);
    }
}

// --- start-up ---------------------------------------------------------------------------------

void frmMain::start() {
    Form_Load();
}

bool frmMain::CheckBDF() {
    ctx.AppFolder = m_options.appFolder;
    ctx.HelpFile = ctx.AppFolder + "QVDNMC32.HLP";
    ctx.TemplatePath = ctx.AppFolder + "DNMC.BDF";
    ctx.CurrentFile = ctx.TemplatePath;
    const auto fail = [this](std::string text, bool beep) {
        if (beep) {
            m_ui.beep();
        }
        m_ui.messageBox(exclamation(std::move(text)));
        UnloadForm();
        return false;
    };

    if (!FileExists(ctx.TemplatePath)) {
        return fail(kAppTitle + LoadResString(13), false);
    }
    int fileType = 0;
    try {
        F1Book1->ReadFile(ctx.CurrentFile, fileType);
    } catch (const wb::WorkbookError& e) {
        return fail("The template " + ctx.TemplatePath + " cannot be read:\r" + e.description() +
                        "\r\rPlease reinstall the program.",
                    true);
    }
    F1Book1->Repaint(false);
    F1Book1->Sheet(sheets::Info);
    if (fileType != wb::kFileTypeWorkbook) {
        return fail(LoadResString(7), false);
    }
    double major = 0;
    double minor = 0;
    try {
        const std::string majorCell = F1Book1->DefinedName("dvDataVerMajor");
        const std::string minorCell = F1Book1->DefinedName("dvDataVerMinor");
        major = F1Book1->NumberSRC(1, GetRow(majorCell), GetCol(majorCell));
        minor = F1Book1->NumberSRC(1, GetRow(minorCell), GetCol(minorCell));
    } catch (const wb::WorkbookError& e) {
        const std::string damaged = "The template " + ctx.TemplatePath + " is damaged: ";
        return fail(damaged + "its version cannot be read.\r" + e.description() +
                        "\r\rPlease reinstall the program.",
                    true);
    }
    if (major != kVersionMajor || minor != kVersionMinor) {
        return fail(LoadResString(21), true);
    }
    // The template's own objects take their sheet's share of what the grid shows and prints
    // first, in every case: no object a file adds takes the place of one the program reads.
    std::vector<std::pair<int, std::string>> own;
    for (int sheet = 1; sheet <= F1Book1->SheetCount(); ++sheet) {
        for (const wb::DrawingObject& object : F1Book1->workbook().objects(sheet).objects())
            own.emplace_back(sheet, object.name);
    }
    F1Book1->setLeadingObjects(std::move(own));
    return true;
}

void frmMain::ShowSplash() {
    ctx.SplashShowing = true;
    // Showing the picture lets the window system handle events (Qt does so for a splash
    // window, and so do we below, so that it is drawn now). The user's input waits until the
    // start-up is done, and so does the focus timer, which starts again afterwards.
    tmrMain.cancel();
    m_frmIntro = new frmIntro(m_ui, [this] {
        ctx.SplashShowing = false;
        if (m_frmIntro) {
            std::exchange(m_frmIntro, nullptr)->Unload();
        }
    });
    m_frmIntro->show();
    m_frmIntro->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::X11ExcludeTimers);
    tmrMain.arm(kFocusTimerMs);
}

void frmMain::CloseSplash() {
    if (!ctx.SplashShowing) {
        return; // touching the window now would create it again
    }
    ctx.SplashShowing = false;
    if (m_frmIntro) {
        std::exchange(m_frmIntro, nullptr)->Unload();
    }
}

void frmMain::SetNewCaseDates() {
    const ui::Date today = m_ui.today();
    EnterNewCaseDates(F1Book1->workbook(), {today.year, today.month, today.day},
                      NewCaseDates::Load);
}

void frmMain::Form_Load() {
    // At start-up a failure is reported and ends the program. The plain call (File > New, the
    // conversion) leaves it to its caller, which puts back the case that was open.
    const bool startUp = !ctx.MainFormInitialised;
    try {
        if (!m_TemplateChecked) {
            m_TemplateChecked = CheckBDF();
            if (m_ended) {
                return;
            }
        }
        if (!ctx.MainFormInitialised) {
            ctx.CurrentFile = ctx.TemplatePath;
            UpdateCaption();
            ShowSplash();
            LoadRecentFiles(ctx.recentFiles, ctx.recentFilesBarVisible);
            RefreshRecentFileMenu();
            if (!m_commandTail.empty()) {
                ctx.CurrentFile = m_commandTail;
                ctx.StartedWithCommandTail = true;
                UpdateCaption();
                CloseSplash();
            }
            GetFormMeasurements();
            Frame1->resize(m_client->width(), Frame1->height());
            SSGeneralTabs->Visible(false);
            SSEstateTabs->Visible(false);
            for (TabStrip* tabs : {SSTrustTabs, SSTrustTwoTabs, SSTrustThreeTabs, SSAnnuityTabs,
                                   SSGstTabs, SSGiftTabs}) {
                tabs->DefaultMember(false);
            }
        }

        int fileType = 0;
        if (!ctx.MainFormInitialised && !ctx.isUntitled()) {
            // The case named on the command line. One that cannot be read (missing, unreadable,
            // damaged, or more than the memory holds) gets the case files' message naming it
            // and the reason, and the program goes on with the template as a new case.
            try {
                F1Book1->ReadFile(ctx.CurrentFile, fileType);
            } catch (const std::exception& e) {
                m_caseFiles->ShowOpenFailure(ctx.CurrentFile, e);
                fileType = ReadTemplateAsUntitled(ctx);
            }
        } else {
            F1Book1->ReadFile(ctx.CurrentFile, fileType);
        }
        F1Book1->ViewOption(wbview::kViewStored111, false);
        F1Book1->MousePointer(wbview::kPointerArrow);
        F1Book1->Repaint(false);
        F1Book1->Sheet(sheets::Info);
        F1Book1->HelpContextID(1000);
        if (fileType != wb::kFileTypeWorkbook) {
            if (!m_commandTail.empty()) {
                m_ui.beep();
                m_ui.messageBox(exclamation(CaseFiles::NotACaseFileText(ctx.CurrentFile)));
                if (UnloadForm()) {
                    return;
                }
            }
            m_ui.beep();
            m_ui.messageBox(exclamation(LoadResString(7)));
            fileType = ReadTemplateAsUntitled(ctx);
            F1Book1->ViewOption(wbview::kViewStored111, false);
        }
        if (!ctx.isUntitled()) {
            m_caseFiles->CheckDataVer(fileType);
            if (m_ended) {
                return;
            }
        }
        if (!ctx.MainFormInitialised) {
            // The grid's first size; the layout sizes it again when the window is shown.
            if (QLayout* frame = layout()) {
                frame->activate();
            }
            const int height = pixelsToTwips(m_client->height()) - SSToolbar2->Height() -
                               SSEstateTabs->Height() - SSGeneralTabs->Height() -
                               SSTrustThreeTabs->Height() - pixelsToTwips(Frame1->height()) - 20;
            F1Book1->Height(std::max(height, 0));
            F1Book1->Left(0);
            F1Book1->Width(pixelsToTwips(m_client->width()));
        }
        F1Book1->Sheet(sheets::Info);
        F1Book1->ViewOption(wbview::kViewStored109, false);
        if (ctx.isUntitled()) {
            SetNewCaseDates();
            m_trusts->ResetTrustSheets();
        }
        const UserInfo user = LoadUserInfo(ctx.AppFolder, m_options.documentsFolder);
        ctx.RegisteredUserName = user.RegisteredUserName;
        ctx.RegisteredCompanyName = user.RegisteredCompanyName;
        ctx.UserDataFolder = user.UserDataFolder;
        HideTabStrips(); // the general strip shows at the focus timer's first tick
        ctx.MainFormInitialised = true;

        ctx.formulaCell = FormulaCellOf(F1Book1->workbook());
        ctx.StateDeathTaxMethod = StateDeathTaxMethodOf(F1Book1->workbook());
        F1Book1->DefinedName("dPrinting", "False");
        m_trusts->BlankTempFormulas(8, 3, 118, 8);

        // The view of sheet 1, with the client's name C9 active.
        F1Book1->MousePointer(wbview::kPointerArrow);
        m_worksheet->ApplySheetSettings(sheets::Info);
    } catch (const wb::WorkbookError& e) {
        if (!startUp)
            throw;
        reportLoadError(e.number(), e.source(), e.description());
    } catch (const std::bad_alloc&) {
        if (!startUp)
            throw;
        reportLoadError(RunTimeError::OutOfMemory, kProgramSource, "Out of memory");
    }
}

void frmMain::reportLoadError(int number, const std::string& source,
                              const std::string& description) {
    CloseSplash();
    m_ui.messageBox(exclamation(ErrorReportText(number, source, "Form Load", description)));
    UnloadForm();
}

void frmMain::Form_Activate() {
    if (m_FormActivatedOnce || m_ended || !ctx.MainFormInitialised) {
        return;
    }
    m_FormActivatedOnce = true;
    // The grid can take the focus from now on; a focus timer that gave up while the window
    // was not yet shown (a long-open message box of the start-up) runs once more.
    if (!tmrMain.isArmed() && !SSGeneralTabs->Visible()) {
        tmrMain.arm(kFocusTimerMs);
    }
    F1Book1->Repaint(false);
    F1Book1->UpdateSwitch(wbview::kUpdateBulkChange, false);
    m_worksheet->SetSheetProperties();
    F1Book1->Sheet(sheets::Info);
    m_worksheet->MenuEnableCheck();
    F1Book1->Sheet(sheets::Info);
    F1Book1->Repaint(true);
    F1Book1->UpdateSwitch(wbview::kUpdateBulkChange, true);
}

void frmMain::tmrMain_Timer() {
    // Until the window is shown (a message box of the start-up may be open meanwhile), or
    // while the grid is switched off, the grid cannot take the focus: the tick closes the
    // splash and comes again, a bounded number of times.
    if (!F1Book1->isVisible() || !F1Book1->isEnabled()) {
        CloseSplash();
        if (++m_focusFailures < kFocusTimerRetries) {
            tmrMain.arm(kFocusTimerMs);
        } else {
            m_focusFailures = 0;
        }
        return;
    }
    m_focusFailures = 0;
    F1Book1->SetFocus();
    // The timer is one-shot: firing has stopped it.
    SSGeneralTabs->TabsShown(true);
    SSGeneralTabs->Visible(true);
    F1Book1->SetFocus();
}

void frmMain::Form_Click() {
    CloseSplash();
}

// --- shut-down --------------------------------------------------------------------------------

void frmMain::Form_QueryUnload(bool& cancel) {
    CloseSplash();
    if (ctx.DirtyFlag && m_caseFiles->ProcessDirtyFlag() == "Cancel") {
        cancel = true;
    }
}

// A failure before the settings are written stops the unload, and the program goes on with the
// case as it was. Once they are written the program ends, whatever telling the help viewer to
// quit meets.
void frmMain::Form_Unload() {
    SaveWindowAndRecentFiles();
    carryOn([this] { CloseHelp(ctx, this); });
    endProgram();
}

bool frmMain::UnloadForm() {
    if (m_ended) {
        return true;
    }
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (cancel) {
        return false;
    }
    Form_Unload();
    return true;
}

void frmMain::endProgram() {
    m_ended = true;
    carryOn([this] { tmrMain.cancel(); });
    carryOn([this] { hide(); });
    if (m_options.endProgram) {
        m_options.endProgram();
    } else {
        QCoreApplication::exit(0); // every event loop ends, modal ones included
    }
}

void frmMain::SaveWindowAndRecentFiles() {
    noteNormalPlacement();
    Placement placement;
    placement.normal = {m_normalPlacement.x(), m_normalPlacement.y(), m_normalPlacement.width(),
                        m_normalPlacement.height()};
    placement.maximised = isMaximized();
    // In one write: the next start finds the placement and the list as one run left them.
    std::vector<RegSetting> values = WindowPlacementSettings(placement);
    std::ranges::move(RecentFilesSettings(ctx.recentFiles), std::back_inserter(values));
    PutRegSettings(settings::HKEY_CURRENT_USER, values);
}

// The place is the frame's, as the restore moves the window by its frame; the size is the
// window's own, without the frame the window manager adds. Only a shown window in its normal
// state tells them; a maximised one keeps those it had before.
void frmMain::noteNormalPlacement() {
    if (isVisible() && !isMaximized() && !isMinimized() && !isFullScreen()) {
        m_normalPlacement = QRect(frameGeometry().topLeft(), size());
    }
}

void frmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    noteNormalPlacement();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    noteNormalPlacement();
}

void frmMain::GetFormMeasurements() {
    const StoredPlacement stored = ReadFormMeasurements();
    for (const ProgramError& error : stored.errors) {
        m_ui.messageBox(exclamation(ErrorReportText(error, "GetFormMeasurements")));
    }
    std::vector<PixelRect> screens;
    std::size_t primary = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == QGuiApplication::primaryScreen()) {
            primary = screens.size();
        }
        const QRect area = screen->geometry();
        screens.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    const QSize minimum = minimumSizeHint().expandedTo(minimumSize());
    const Placement placement =
        PlanPlacement(stored, screens, primary, minimum.width(), minimum.height());

    const bool wasInResize = std::exchange(m_inResize, true); // no restore from inside a restore
    setWindowState(Qt::WindowNoState);
    resize(placement.normal.width, placement.normal.height);
    move(placement.normal.left, placement.normal.top);
    m_normalPlacement = QRect(placement.normal.left, placement.normal.top, placement.normal.width,
                              placement.normal.height);
    if (placement.maximised) {
        setWindowState(Qt::WindowMaximized);
    }
    m_inResize = wasInResize;
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Refused until the unload has run through: an unload that a failure stopped keeps the
    // window open.
    event->ignore();
    if (m_ended || UnloadForm()) {
        event->accept();
    }
}

// --- layout -------------------------------------------------------------------------------------

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) {
        Form_Resize(); // the layout runs at the first showing too, whatever the size
        if (m_frmIntro) {
            m_frmIntro->raise(); // stays above the main window, with or without a window manager
        }
    }
    Form_Activate();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Form_Activate();
    } else if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
        Form_Resize(); // restored from the task bar: lay everything out again
    }
}

void frmMain::mousePressEvent(QMouseEvent* event) {
    QMainWindow::mousePressEvent(event);
    Form_Click();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mnuEditEditF2 && event->type() == QEvent::Shortcut) {
        // F2 chose Edit: on a drill-down line the screen it opens is one the preparer was
        // typing at, unlike one opened by the menu chosen with the mouse (the action's trigger).
        if (mnuEditEditF2->isEnabled())
            call(commands.mnuEditEditF2_Click, OpenedBy::Key);
        return true;
    }
    if (watched == m_client) {
        if (event->type() == QEvent::Resize) {
            Form_Resize();
        } else if (event->type() == QEvent::MouseButtonPress) {
            Form_Click();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::Form_Resize() {
    m_client->update();
    if (isMinimized() || m_ended) {
        return;
    }
    const int scaleWidth = pixelsToTwips(m_client->width());
    const int scaleHeight = pixelsToTwips(m_client->height());
    const int gridHeight = scaleHeight - SSToolbar2->Height() - kStripRows;
    if (gridHeight < 0) {
        // The window's minimum size keeps this from happening; should a window manager force a
        // smaller window, the stored placement comes back once, never in a loop.
        if (!m_inResize) {
            m_ui.beep();
            GetFormMeasurements();
        }
        return;
    }
    const bool wasInResize = std::exchange(m_inResize, true);
    try {
        F1Book1->Height(gridHeight);
        F1Book1->Width(scaleWidth);
        Frame1->resize(m_client->width() + twipsToPixels(30), Frame1->height());
        if (ctx.MainFormInitialised) {
            const int row1 = F1Book1->Top() + F1Book1->Height();
            const int rows[3] = {row1, row1 + 270, row1 + 540};
            for (const nav::StripDef& def : nav::strips()) {
                TabStrip& tabs = strip(def.strip);
                tabs.Width(scaleWidth);
                tabs.Top(rows[def.row - 1]);
                if (def.leftIsGridLeft) {
                    tabs.Left(F1Book1->Left());
                }
            }
            // Every sheet shows its horizontal scroll bar only when its columns are wider
            // than the grid. Repainting stays off while the grid goes through the sheets, and
            // the grid comes back to its sheet and switches whatever happens.
            const OnExit bulkOn([this] { F1Book1->UpdateSwitch(wbview::kUpdateBulkChange, true); });
            const RepaintGuard quiet(*F1Book1, false);
            const SheetGuard shown(*F1Book1);
            F1Book1->UpdateSwitch(wbview::kUpdateBulkChange, false);
            // Compared with the window's outer width, while the places use its inner width.
            const int limit = pixelsToTwips(frameGeometry().width()) - 50;
            for (int sheet = 1; sheet <= F1Book1->SheetCount(); ++sheet) {
                F1Book1->Sheet(sheet);
                long long columns = 0;
                for (int col = F1Book1->MinCol(); col <= F1Book1->MaxCol(); ++col) {
                    columns += F1Book1->ColWidth(col);
                }
                F1Book1->HScrollMode(columns > limit ? 1 : 0);
            }
        }
    } catch (const wb::WorkbookError&) {
        // A failed layout ends without a message.
    }
    m_inResize = wasInResize;
}

// --- dialogs ----------------------------------------------------------------------------------

void frmMain::mnuShowWordDocs() {
    // Belonging to the main window keeps it above it and out of the desktop's task bar.
    frmKTRV navigator(ctx, this);
    navigator.exec();
}

void frmMain::CallGetAppInfo(QWidget* owner) {
    if (m_getAppInfo == nullptr) {
        // By its full path in the program folder: no search order can pick up another file.
        const ui::LoadedExport loaded =
            m_ui.loadExport(ctx.AppFolder + "libQVNSys32.so", "GetAppInfo");
        if (loaded.address == nullptr) {
            m_ui.messageBox(
                exclamation("The technical support information cannot be shown.\r" + loaded.error));
            return;
        }
        m_getAppInfo = reinterpret_cast<GetAppInfoFn>(loaded.address);
    }
    const std::string folder = ctx.AppFolder; // the library gets a copy it only reads
    m_getAppInfo(folder.c_str(), owner);
}

} // namespace dnmc
