// The main window's start-up and shut-down: the template check, the load routine with and
// without a case on the command line, the first activation and focus tick, the unload query.
#include "dnmc/case/settingsstore.h"
#include "dnmc/case/strings.h"
#include "dnmc/case/version.h"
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

class Lifecycle : public ShellTest {
protected:
    /// The transfer date of the first trust sheet the new-case reset dates (sheet 17).
    std::string trustDate() {
        const auto [row, col] = cellOf("dcCLA_OneTDate");
        return book().EntrySRC(17, row, col);
    }
};

TEST_F(Lifecycle, AStartWithoutArgumentsPreparesANewCase) {
    ui.setToday({2006, 7, 4});
    // A template whose trust scratch area holds formulas: the load sets C8:H118 of sheet 28 to 0.
    const std::string folder = ownAppFolder("scratch");
    {
        wb::Workbook workbook;
        int type = 0;
        workbook.ReadFile(folder + "DNMC.BDF", type);
        for (const auto& [row, col] : {std::pair{8, 3}, {118, 8}, {7, 3}, {8, 2}, {119, 8}, {8, 9}})
            workbook.EntrySRC(28, row, col, "=1+1");
        workbook.WriteFile(folder + "DNMC.BDF", 5);
    }
    frmMain& m = create({}, folder);
    m.start();

    ASSERT_EQ(ended, 0);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(m.windowTitle().toStdString(), "Dunmarrow - <Untitled>");
    EXPECT_TRUE(m.ctx.isUntitled());
    EXPECT_EQ(m.ctx.CurrentFile, folder + "DNMC.BDF");
    EXPECT_EQ(m.ctx.HelpFile, folder + "QVDNMC32.HLP");
    for (const auto& [name, sheet] : kNewCaseDates) {
        const auto [row, col] = cellOf(name);
        EXPECT_EQ(book().EntrySRC(sheet, row, col), "7/4/2006") << name;
    }
    EXPECT_EQ(trustDate(), "7/4/2006");   // the trust sheets were reset
    EXPECT_EQ(m.ctx.FileDataVerMajor, 0); // the template has no data-version check
    EXPECT_EQ(book().EntrySRC(28, 8, 3), "=0");
    EXPECT_EQ(book().EntrySRC(28, 118, 8), "=0");
    for (const auto& [row, col] : {std::pair{7, 3}, {8, 2}, {119, 8}, {8, 9}})
        EXPECT_EQ(book().EntrySRC(28, row, col), "=1+1") << row << "," << col;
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

    // Shown: the first activation applies the sheet settings (sheet 2 takes its view) and the
    // command enabling (nothing to reinstate or recalculate on sheet 1).
    book().Sheet(2);
    book().MaxRow(3);
    book().Sheet(1);
    m.mnuEditDeOverride->setEnabled(true);
    m.mnuEditRecalcTrust->setEnabled(true);
    m.show();
    book().Sheet(2);
    EXPECT_NE(book().MaxRow(), 3);
    book().Sheet(1);
    EXPECT_FALSE(m.mnuEditDeOverride->isEnabled());
    EXPECT_FALSE(m.mnuEditRecalcTrust->isEnabled());
    EXPECT_TRUE(book().Repaint());
    m.mnuEditDeOverride->setEnabled(true);
    m.Form_Activate(); // a later activation (after a dialog) changes nothing
    EXPECT_TRUE(m.mnuEditDeOverride->isEnabled());

    // The first tick of the focus timer shows the general strip and puts the focus in the grid.
    ui.advance(frmMain::kFocusTimerMs);
    EXPECT_TRUE(m.SSGeneralTabs->Visible());
    EXPECT_TRUE(m.SSGeneralTabs->TabsShown());
    EXPECT_FALSE(m.SSEstateTabs->Visible());
    QWidget* focus = m.focusWidget(); // the window's, active or not
    EXPECT_TRUE(focus == &book() || book().isAncestorOf(focus));
}

TEST_F(Lifecycle, TheMainWindowFillsInEveryCallOfTheCaseContext) {
    // frmMain refuses to be created with an entry left empty; this names any that is.
    EXPECT_EQ(create().ctx.calls.unset(), std::vector<std::string>{});
}

TEST_F(Lifecycle, APlainCallReloadsTheTemplateAsANewCaseAndNothingMore) {
    frmMain& m = startShown();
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
    EXPECT_EQ(trustDate(), "12/31/2007");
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
        workbook.ReadFile(common::testing::builtTemplatePath(), type);
        workbook.EntrySRC(1, 11, 3, "7/4/1999"); // dcPrepDate
        const std::string trustCell = workbook.DefinedName("dcCLA_OneTDate");
        workbook.EntrySRC(17, GetRow(trustCell), GetCol(trustCell), "3/3/2003");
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
        frmMain& m = start(s.arguments);
        ASSERT_EQ(ended, 0);
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_EQ(m.windowTitle().toStdString(), "Dunmarrow - " + path);
        EXPECT_EQ(m.ctx.CurrentFile, path);
        EXPECT_EQ(m.ctx.FileDataVerMajor, kVersionMajor); // the case's data version was checked
        EXPECT_TRUE(m.ctx.StartedWithCommandTail);
        EXPECT_EQ(trustDate(), "3/3/2003"); // no trust sheet reset
        const auto [row, col] = cellOf("dcPrepDate");
        EXPECT_EQ(book().EntrySRC(1, row, col), "7/4/1999"); // no date cell touched
        EXPECT_EQ(m.splash(), nullptr);
    }
}

TEST_F(Lifecycle, ACommandLineFileThatCannotBeReadLeavesANewCase) {
    const std::string missing = (root.folder() / "missing case.dnm").string();
    ui.setToday({2006, 7, 4});
    frmMain& m = start({missing});
    EXPECT_EQ(ended, 0);
    ASSERT_EQ(ui.messages().size(), 1u); // the case files' one message, naming the file
    EXPECT_EQ(ui.messages()[0].text.rfind("File cannot be opened.", 0), 0u);
    EXPECT_NE(ui.messages()[0].text.find(missing), std::string::npos) << ui.messages()[0].text;
    EXPECT_EQ(ui.beepCount(), 1);
    EXPECT_TRUE(m.ctx.isUntitled());
    EXPECT_EQ(m.windowTitle().toStdString(), "Dunmarrow - <Untitled>");
    EXPECT_EQ(trustDate(), "7/4/2006"); // a new case
    EXPECT_TRUE(m.ctx.MainFormInitialised);
}

TEST_F(Lifecycle, ACommandLineFileOfAnotherTypeEndsTheProgram) {
    const std::string text = (root.folder() / "notes.dnm").string();
    std::ofstream(text) << "not\ta case\n"; // read as another file type
    frmMain& m = start({text});
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(m.hasEnded());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              "File cannot be opened.\r\n\r\n\"" + text + "\" is not a case file.");
    EXPECT_EQ(ui.messages()[0].title, "Dunmarrow");
    EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(ui.beepCount(), 1);
}

TEST_F(Lifecycle, AnErrorOfTheLoadRoutineIsReportedAndEndsTheProgram) {
    // A template without a name that the new case's trust reset writes.
    const std::string folder = ownAppFolder("no trust name");
    {
        wb::Workbook workbook;
        int type = 0;
        workbook.ReadFile(folder + "DNMC.BDF", type);
        workbook.DefinedName("dcCLA_OneTDate", "");
        workbook.WriteFile(folder + "DNMC.BDF", 5);
    }
    frmMain& m = start({}, folder);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text.rfind("Error #  5 has occurred in DNMC (Form Load)\r", 0), 0u)
        << ui.messages()[0].text;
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
        {"the earlier version", withVersion("v2005", 2005, 0), LoadResString(21), 1},
        {"another minor version", withVersion("v2006.1", 2006, 1), LoadResString(21), 1},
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
    ui.whileMessageOpen = [&](const ui::MessageBox&) {
        splashAtPrompt.push_back(m.ctx.SplashShowing);
    };
    ui.queueAnswer(ui::Answer::Cancel);
    m.ctx.DirtyFlag = true;
    EXPECT_FALSE(m.close());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(splashAtPrompt, std::vector<bool>{false}); // the splash closed before the prompt
    EXPECT_TRUE(m.isVisible());

    ui.queueAnswer(ui::Answer::No);
    EXPECT_TRUE(m.close());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(splashAtPrompt.size(), 2u);
    ASSERT_FALSE(ui.helpRequests().empty());
    EXPECT_EQ(ui.helpRequests().back().command, ui::HelpCommand::Quit);

    // Without changes no prompt is shown.
    frmMain& again = startShown();
    const std::size_t prompts = ui.messages().size();
    EXPECT_TRUE(again.close());
    EXPECT_EQ(ui.messages().size(), prompts);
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
