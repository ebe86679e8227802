// The main window's start-up and shut-down: the template check, the load routine with and
// without a case on the command line, the first activation and focus tick, the unload query.
#include "dnmc/case/settingsstore.h"
#include "dnmc/case/strings.h"
#include "dnmc/shell/frmintro.h"
#include "dnmc/shell/placement.h"
#include "shellfixture.h"

#include <fstream>

using namespace dnmc;
using namespace dnmc::testing;

namespace {

// The 20 cells the load routine dates for a new case, with their sheets.
const std::pair<const char*, int> kNewCaseDates[] = {
    {"dcPrepDate", 1},
    {"dcDeathDate_H", 2},
    {"dcDeathDate_W", 2},
    {"dcGiftDate", 8},
    {"dcNetGdate", 35},
    {"dtTaxTermTaxTerm", 38},
    {"dtTaxTermTrustEstablished", 38},
    {"dtGSTexemptB4", 36},
    {"dtGSTexemptB5", 36},
    {"dtGSTexemptB6", 36},
    {"dtGSTexemptB7", 36},
    {"dtGSTexemptB8", 36},
    {"dtGSTexemptB9", 36},
    {"dtGSTexemptB10", 36},
    {"dtGSTexemptB11", 36},
    {"dtGSTexemptB12", 36},
    {"dtGSTexemptB13", 36},
    {"dtGSTexemptB14", 36},
    {"dtGSTexemptB15", 36},
    {"dtGSTexemptB16", 36},
};

using Lifecycle = ShellTest;

TEST_F(Lifecycle, AStartWithoutArgumentsPreparesANewCase) {
    ui.setToday({2006, 7, 4});
    frmMain& m = create();
    int resets = 0;
    int checks = 0;
    std::vector<int> blanked;
    m.ctx.calls.ResetTrustSheets = [&] { ++resets; };
    m.ctx.calls.CheckDataVer = [&](int&) { ++checks; };
    m.ctx.calls.BlankTempFormulas = [&](int r1, int c1, int r2, int c2) {
        blanked = {r1, c1, r2, c2};
    };
    m.start();

    ASSERT_EQ(ended, 0);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(m.windowTitle().toStdString(), "Dunmarrow - <Untitled>");
    EXPECT_TRUE(m.ctx.isUntitled());
    EXPECT_EQ(m.ctx.CurrentFile, binFolder() + "DNMC.BDF");
    EXPECT_EQ(m.ctx.HelpFile, binFolder() + "QVDNMC32.HLP");
    for (const auto& [name, sheet] : kNewCaseDates) {
        const auto [row, col] = cellOf(name);
        EXPECT_EQ(book().EntrySRC(sheet, row, col), "7/4/2006") << name;
    }
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(blanked, (std::vector<int>{8, 3, 118, 8}));
    EXPECT_EQ(book().DefinedName("dPrinting"), "False");
    EXPECT_EQ(m.ctx.formulaCell.row, cellOf("dcFormulaCell").first);
    EXPECT_EQ(m.ctx.StateDeathTaxMethod, 0);
    EXPECT_EQ(m.ctx.RegisteredUserName, "<Not Registered>");
    EXPECT_EQ(m.ctx.UserDataFolder, (root.folder() / "Documents/Quorvane/Dunmarrow").string());
    EXPECT_TRUE(m.ctx.MainFormInitialised);
    EXPECT_TRUE(m.ctx.SplashShowing);
    EXPECT_EQ(book().Sheet(), 1);
    EXPECT_EQ(book().ActiveRow(), 9);
    EXPECT_EQ(book().ActiveCol(), 3);
    EXPECT_EQ(book().HelpContextID(), 1000);
    EXPECT_FALSE(book().Repaint()); // the first activation turns it on
    for (const nav::StripDef& def : nav::strips()) {
        EXPECT_FALSE(m.strip(def.strip).Visible()) << def.name;
    }

    // Shown: the first activation applies the sheet settings and the command enabling once.
    int sheetSettings = 0;
    int enabling = 0;
    m.ctx.calls.SetSheetProperties = [&] { ++sheetSettings; };
    m.ctx.calls.MenuEnableCheck = [&] { ++enabling; };
    m.show();
    EXPECT_EQ(sheetSettings, 1);
    EXPECT_EQ(enabling, 1);
    EXPECT_TRUE(book().Repaint());
    m.Form_Activate(); // a later activation (after a dialog) changes nothing
    EXPECT_EQ(sheetSettings, 1);

    // The first tick of the focus timer shows the general strip and puts the focus in the grid.
    ui.advance(frmMain::kFocusTimerMs);
    EXPECT_TRUE(m.SSGeneralTabs->Visible());
    EXPECT_TRUE(m.SSGeneralTabs->TabsShown());
    EXPECT_FALSE(m.SSEstateTabs->Visible());
    QWidget* focus = m.focusWidget(); // the window's, active or not
    EXPECT_TRUE(focus == &book() || book().isAncestorOf(focus));
}

TEST_F(Lifecycle, APlainCallReloadsTheTemplateAsANewCaseAndNothingMore) {
    frmMain& m = startShown();
    int resets = 0;
    m.ctx.calls.ResetTrustSheets = [&] { ++resets; };
    // What File > New finds: a changed case of its own, the caption and recent files set.
    const auto [row, col] = cellOf("dcPrepDate");
    book().EntrySRC(1, row, col, "7/4/1999");
    book().DefinedName("dStateDeathTaxMethod", "2");
    m.ctx.StateDeathTaxMethod = 2;
    m.ctx.recentFiles[0] = {"&1  /cases/a.dnm", true};
    m.setWindowTitle("Dunmarrow - /cases/a.dnm");
    m.ctx.DirtyFlag = true;
    ui.setToday({2007, 12, 31});
    m.SSGeneralTabs->CurrentTab(6);
    m.Form_Click(); // the splash has gone

    m.ctx.CurrentFile = m.ctx.TemplatePath;
    m.ctx.calls.Load();
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(m.splash(), nullptr); // no splash, no template check, no placement
    EXPECT_EQ(m.windowTitle().toStdString(), "Dunmarrow - /cases/a.dnm");
    EXPECT_EQ(m.ctx.recentFiles[0].Caption, "&1  /cases/a.dnm");
    EXPECT_TRUE(m.ctx.DirtyFlag);
    EXPECT_EQ(book().EntrySRC(1, row, col), "12/31/2007");
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(m.ctx.StateDeathTaxMethod, 0);
    EXPECT_EQ(book().Sheet(), 1);
    EXPECT_FALSE(book().Repaint()); // repainting is the caller's business
    EXPECT_FALSE(m.SSGeneralTabs->Visible());
    EXPECT_FALSE(m.SSGstTabs->Visible());
}

TEST_F(Lifecycle, ACasePathWithBlanksArrivesWholeQuotedOrNot) {
    // A case of the program's version, with its own date in it.
    const fs::path folder = root.folder() / "My Cases" / "Smith estate";
    fs::create_directories(folder);
    const std::string path = (folder / "case one.dnm").string();
    {
        wb::Workbook workbook;
        int type = 0;
        workbook.ReadFile(templatePath(), type);
        workbook.EntrySRC(1, 11, 3, "7/4/1999"); // dcPrepDate
        workbook.WriteFile(path, 5);
    }
    const std::string first = (root.folder() / "My").string();
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } starts[] = {
        {"quoted", {path}},
        {"not quoted", {first, "Cases/Smith", "estate/case", "one.dnm"}},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.name);
        frmMain& m = create(s.arguments);
        int resets = 0;
        std::vector<std::string> checked; // the file, the type and whether the splash showed
        m.ctx.calls.ResetTrustSheets = [&] { ++resets; };
        m.ctx.calls.CheckDataVer = [&](int& fileType) {
            checked = {m.ctx.CurrentFile, std::to_string(fileType),
                       m.ctx.SplashShowing ? "splash" : "no splash"};
        };
        m.start();
        ASSERT_EQ(ended, 0);
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_EQ(m.windowTitle().toStdString(), "Dunmarrow - " + path);
        EXPECT_EQ(checked, (std::vector<std::string>{path, "5", "no splash"}));
        EXPECT_TRUE(m.ctx.StartedWithCommandTail);
        EXPECT_EQ(resets, 0);
        const auto [row, col] = cellOf("dcPrepDate");
        EXPECT_EQ(book().EntrySRC(1, row, col), "7/4/1999"); // no date cell touched
        EXPECT_EQ(m.splash(), nullptr);
    }
}

TEST_F(Lifecycle, ACommandLineFileThatCannotBeReadLeavesANewCase) {
    const std::string missing = (root.folder() / "missing case.dnm").string();
    frmMain& m = create({missing});
    int resets = 0;
    m.ctx.calls.ResetTrustSheets = [&] { ++resets; };
    m.start();
    EXPECT_EQ(ended, 0);
    ASSERT_EQ(ui.messages().size(), 1u); // the case files' one message, naming the file
    EXPECT_EQ(ui.messages()[0].text.rfind("File cannot be opened.", 0), 0u);
    EXPECT_NE(ui.messages()[0].text.find(missing), std::string::npos) << ui.messages()[0].text;
    EXPECT_EQ(ui.beepCount(), 1);
    EXPECT_TRUE(m.ctx.isUntitled());
    EXPECT_EQ(m.windowTitle().toStdString(), "Dunmarrow - <Untitled>");
    EXPECT_EQ(resets, 1); // a new case
    EXPECT_TRUE(m.ctx.MainFormInitialised);
}

TEST_F(Lifecycle, ACommandLineFileOfAnotherTypeEndsTheProgram) {
    const std::string text = (root.folder() / "notes.dnm").string();
    std::ofstream(text) << "not\ta case\n"; // read as another file type
    frmMain& m = start({text});
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(m.hasEnded());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Invalid file");
    EXPECT_EQ(ui.messages()[0].title, "Dunmarrow");
    EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(ui.beepCount(), 1);
}

TEST_F(Lifecycle, AnErrorOfTheLoadRoutineIsReportedAndEndsTheProgram) {
    frmMain& m = create();
    m.ctx.calls.ResetTrustSheets = [] { throw ProgramError(5, "Invalid procedure call"); };
    m.start();
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              "Error #  5 has occurred in DNMC (Form Load)\rInvalid procedure call");
    EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Exclamation);
    EXPECT_FALSE(m.ctx.SplashShowing); // closed before the message
    EXPECT_EQ(ui.beepCount(), 0);
}

TEST_F(Lifecycle, ATemplateThatFailsTheCheckEndsTheProgramAfterOneMessage) {
    // The template's version and type, spoilt in folders of their own.
    const auto withVersion = [this](const std::string& name, double major, double minor) {
        const std::string folder = ownAppFolder(name);
        wb::Workbook workbook;
        int type = 0;
        workbook.ReadFile(folder + "DNMC.BDF", type);
        const std::string majorCell = workbook.DefinedName("dvDataVerMajor");
        const std::string minorCell = workbook.DefinedName("dvDataVerMinor");
        workbook.NumberSRC(1, GetRow(majorCell), GetCol(majorCell), major);
        workbook.NumberSRC(1, GetRow(minorCell), GetCol(minorCell), minor);
        workbook.WriteFile(folder + "DNMC.BDF", 5);
        return folder;
    };
    const std::string missing = (root.folder() / "empty").string() + "/";
    fs::create_directories(missing);
    const std::string damaged = ownAppFolder("damaged");
    fs::resize_file(damaged + "DNMC.BDF", 2000);
    const std::string text = ownAppFolder("text");
    std::ofstream(text + "DNMC.BDF") << "Dunmarrow\ttemplate\n";

    const struct {
        const char* name;
        std::string folder;
        std::string message;
        int beeps;
    } cases[] = {
        {"missing", missing,
         "Dunmarrow, or one of its components, was not found. \r\rPlease reinstall the program.",
         0},
        {"unreadable", damaged, "The template " + damaged + "DNMC.BDF cannot be read:\r", 1},
        {"of another type", text, "Invalid File Type", 0},
        {"an older version", withVersion("v2004", 2004, 0), LoadResString(21), 1},
        {"another minor version", withVersion("v2005.1", 2005, 1), LoadResString(21), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ended = 0;
        const std::size_t before = ui.messages().size();
        const int beepsBefore = ui.beepCount();
        frmMain& m = start({}, c.folder);
        EXPECT_EQ(ended, 1);
        ASSERT_EQ(ui.messages().size(), before + 1);
        EXPECT_EQ(ui.messages().back().text.rfind(c.message, 0), 0u) << ui.messages().back().text;
        EXPECT_EQ(ui.messages().back().icon, ui::Icon::Exclamation);
        EXPECT_EQ(ui.beepCount() - beepsBefore, c.beeps);
        EXPECT_FALSE(m.ctx.MainFormInitialised); // nothing else of the start-up ran
        EXPECT_EQ(m.splash(), nullptr);
    }
    // The unload still ran: the placement the window was created with is stored, and no
    // recent-file entry (the menu still carries its placeholders).
    RegValue state;
    GetRegSetting(settings::HKEY_CURRENT_USER, kWindowSizeKey, "WindowState", state);
    EXPECT_EQ(RegText(state), "0");
    RegValue file1;
    GetRegSetting(settings::HKEY_CURRENT_USER, kRecentFilesKey, "File1", file1);
    EXPECT_EQ(RegText(file1), "");
}

TEST_F(Lifecycle, TheCloseRequestAsksOnlyWhenThereAreChangesAndCancelKeepsTheProgram) {
    frmMain& m = startShown();
    std::vector<bool> splashAtPrompt;
    std::string answer = "Cancel";
    m.ctx.calls.ProcessDirtyFlag = [&] {
        splashAtPrompt.push_back(m.ctx.SplashShowing);
        return answer;
    };
    m.ctx.DirtyFlag = true;
    EXPECT_FALSE(m.close());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(splashAtPrompt, std::vector<bool>{false}); // the splash closed before the prompt
    EXPECT_TRUE(m.isVisible());

    answer = "";
    EXPECT_TRUE(m.close());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(splashAtPrompt.size(), 2u);
    ASSERT_FALSE(ui.helpRequests().empty());
    EXPECT_EQ(ui.helpRequests().back().command, ui::HelpCommand::Quit);

    // Without changes no prompt is shown.
    frmMain& again = startShown();
    int prompts = 0;
    again.ctx.calls.ProcessDirtyFlag = [&] {
        ++prompts;
        return std::string();
    };
    EXPECT_TRUE(again.close());
    EXPECT_EQ(prompts, 0);
}

TEST_F(Lifecycle, AFocusTimerThatCannotFocusTheGridGivesUp) {
    frmMain& m = start();
    m.show();
    book().setEnabled(false);
    ui.advance(frmMain::kFocusTimerMs * (frmMain::kFocusTimerRetries + 5));
    EXPECT_EQ(ui.pendingTimers(), 0u); // the focus timer stopped; the splash closed
    EXPECT_FALSE(m.SSGeneralTabs->Visible());
    EXPECT_FALSE(m.ctx.SplashShowing); // a failed tick closes the splash
    book().setEnabled(true);
    m.ctx.calls.ArmFocusTimer(frmMain::kFocusTimerMs); // a tab click arms it again
    ui.advance(frmMain::kFocusTimerMs);
    EXPECT_TRUE(m.SSGeneralTabs->Visible());
}

} // namespace
