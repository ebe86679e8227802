// Opening cases (File > Open, the recent-file command, the data-version check, the template
// reload, DOS-edition files), New, Exit and the File menu title, driven as a user would.
#include "casefilestesting.h"
#include "dnmc/case/strings.h"
#include "dnmc/case/version.h"
#include "dnmc/casefiles/dosfiles.h"
#include "dnmc/casefiles/testing/oldcase.h"
#include "wbcore/dateserial.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookdocument.h"
#include "wbcore/workbookfile.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <utility>

namespace {

using casetest::Bench;
namespace fs = std::filesystem;

using casetest::kUntitled;

// The row and column of a named cell, as the bench's form finds them; used to read the date cells
// a template open writes.
int rowOf(Bench& b, const char* name) {
    return b.f.rowOf(name);
}
int colOf(Bench& b, const char* name) {
    return b.f.colOf(name);
}

// --- opening -------------------------------------------------------------------------------------

TEST(Open, SetsUpTheWindowForTheCaseItRead) {
    Bench b("open");
    const std::string path = b.makeCase("jones.dnm", "Jones");
    // The method and the sheet are set away from what the case holds, so the checks below show
    // that opening replaces them.
    b.f.ctx.StateDeathTaxMethod = 3;
    b.f.book().Sheet(7);
    b.open(path);

    EXPECT_EQ(b.client(), "Jones");
    EXPECT_EQ(b.f.ctx.CurrentFile, path);
    EXPECT_EQ(b.caption, "Dunmarrow - " + path);
    EXPECT_EQ(b.recentPaths(), std::vector<std::string>{path});
    EXPECT_FALSE(b.f.ctx.FileRejected);
    EXPECT_EQ(b.f.ctx.FileDataVerMajor, dnmc::kVersionMajor);
    EXPECT_EQ(b.f.ctx.StateDeathTaxMethod,
              std::atoi(b.f.book().DefinedName("dStateDeathTaxMethod").c_str()));
    EXPECT_EQ(b.f.book().Sheet(), 1);
    EXPECT_EQ(b.f.book().HelpContextID(), 1000);
    EXPECT_EQ(b.f.book().MousePointer(), 1);
    EXPECT_TRUE(b.f.book().Repaint());
    EXPECT_TRUE(b.f.book().UpdateSwitch(wbview::kUpdateBulkChange));
    EXPECT_FALSE(b.called("ResetTrustSheets")); // a titled case keeps its trust sheets
    for (const std::string& call : b.calls)
        EXPECT_FALSE(call.starts_with("TrustSheetsRead")); // a current case is read as saved
    // The open must end with these five calls in this order; the slice assumes at least five calls
    // were recorded.
    const std::vector<std::string> tail(b.calls.end() - 5, b.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"RefreshRecentFileMenu", "HideTabStrips",
                                              "SelectGeneralTab 0", "MenuEnableCheck",
                                              "ArmFocusTimer 10"}));
    EXPECT_TRUE(b.called("SetSheetProperties"));
    EXPECT_TRUE(b.f.ui.messages().empty());
}

TEST(Open, TheTemplateChosenByAnyPathOpensAsAnUntitledCaseWithNewDates) {
    Bench b("open-template");
    // The link gives the template a second path, so the test shows the template is recognised by
    // the file it leads to and not by its name.
    fs::create_symlink(b.f.ctx.TemplatePath, b.folder / "link.bdf");
    // Today is fixed on the form, so every date cell can be compared with one serial number.
    b.f.ui.setToday({2031, 12, 9});
    const std::string path = b.makeCase("jones.dnm", "Jones");
    b.open(path);
    b.open((b.folder / "link.bdf").string());

    EXPECT_TRUE(b.f.ctx.isUntitled());
    EXPECT_EQ(b.caption, kUntitled);
    // Opening the template leaves the recent list as the first open made it.
    EXPECT_EQ(b.recentPaths(), std::vector<std::string>{path});
    EXPECT_TRUE(b.called("ResetTrustSheets"));
    wbview::F1Book& book = b.f.book();
    const double today = *wb::serialFromDate(2031, 12, 9);
    // Each pair is a named date cell and its sheet. The sheet is given separately because rowOf
    // and colOf return only a position.
    for (auto [name, sheet] : {std::pair{"dcPrepDate", 1},
                               {"dcDeathDate_H", 2},
                               {"dcDeathDate_W", 2},
                               {"dcGiftDate", 8},
                               {"dcNetGdate", 35},
                               {"dtTaxTermTaxTerm", 38},
                               {"dtTaxTermEntireTerm", 38},
                               {"dtTaxTermTrustEstablished", 38},
                               {"dtGSTexemptB4", 36},
                               {"dtGSTexemptB10", 36},
                               {"dtGSTexemptB16", 36}}) {
        EXPECT_EQ(book.NumberSRC(sheet, rowOf(b, name), colOf(b, name)), today) << name;
    }
    // The year cells take the year as a number, from the date itself.
    EXPECT_EQ(book.NumberSRC(33, rowOf(b, "dcGSTDate"), colOf(b, "dcGSTDate")), 2031);
    EXPECT_EQ(book.NumberSRC(34, rowOf(b, "dcTGSTdate"), colOf(b, "dcTGSTdate")), 2031);
}

TEST(Open, CancelAndTheOpenCasesOwnFileChangeNothing) {
    Bench b("open-nothing");
    const std::string path = b.makeCase("jones.dnm", "Jones");
    b.open(path);
    // Typed straight into the grid, so the dirty flag stays clear and no save prompt comes; the
    // text shows whether the file was read again.
    b.f.book().TextSRC(1, 9, 3, "typed, not flagged");
    b.calls.clear();
    // The empty path is a cancelled dialog. The last path is the open case's own path with a ./ in
    // it, which must count as the same file.
    for (const std::string& choice :
         {std::string(), path, b.folder.string() + "/cases/./jones.dnm"}) {
        b.open(choice);
        EXPECT_EQ(b.client(), "typed, not flagged") << choice;
        EXPECT_EQ(b.f.ctx.CurrentFile, path) << choice;
    }
    // No call at all was recorded, so no reload and no window set-up ran.
    EXPECT_TRUE(b.calls.empty());
}

// A file that is refused or cannot be read: one message, and the open case stays with a value
// typed into it and not yet saved, its path, its caption, its sheet and its commands, whether
// the file never got into the workbook or was read and then refused.
TEST(Open, RefusedAndUnreadableFilesTellOnceWhatIsWrongAndKeepTheOpenCase) {
    // The DOS signature bytes as a string, so that the DOS rows can start a file with them.
    const std::string dos(reinterpret_cast<const char*>(dnmc::kDosSignature.data()),
                          dnmc::kDosSignature.size());
    // Each row makes a file in a fresh bench. It lists the phrases the second message must
    // contain, the beeps expected, whether FileRejected ends set, and whether the file is still on
    // disk afterwards.
    const struct {
        const char* name;
        std::function<std::string(Bench&)> make;
        std::vector<std::string> phrases;
        int beeps;
        bool rejected; // refused by the data-version check, once read
        bool fileKept;
    } cases[] = {
        {"a later version",
         [](Bench& b) { return b.makeCase("later.dnm", "Later", 2007); },
         {dnmc::LoadResString(8)},
         1,
         true,
         true},
        {"version 0",
         [](Bench& b) { return b.makeCase("zero.dnm", "Zero", 0); },
         {"data version 0,"},
         1,
         true,
         true},
        {"version 96",
         [](Bench& b) { return b.makeCase("old.dnm", "Old", 96); },
         {"data version 96,"},
         1,
         true,
         true},
        {"a text file",
         [](Bench& b) { return b.makeFile("notes.dnm", "Dear client,\n"); },
         {"File cannot be opened.\r\n\r\n\"", "notes.dnm\" is not a case file."},
         0,
         true,
         true},
        {"a workbook without a data version",
         [](Bench& b) {
             // A workbook written in the workbook file type but holding neither version name.
             wb::Workbook stranger;
             stranger.TextSRC(1, 9, 3, "Stranger");
             const std::string path = b.f.ctx.UserDataFolder + "/stranger.dnm";
             stranger.WriteFile(path, wb::kFileTypeWorkbook);
             return path;
         },
         {"File cannot be opened.\r\n\r\n\"", "stranger.dnm\" is not a case file."},
         1,
         false,
         true},
        {"the worksheets' sheets with only the version names",
         [](Bench& b) {
             // The open workbook's document with every name removed except the two version names,
             // so the file has a data version but none of the cells the worksheets read.
             wb::WorkbookDocument doc = b.f.workbook().toDocument();
             std::erase_if(doc.names, [](const wb::NameRecord& n) {
                 return n.name != "dvDataVerMajor" && n.name != "dvDataVerMinor";
             });
             const std::string path = b.f.ctx.UserDataFolder + "/names.dnm";
             wb::writeWorkbookFile(path, doc);
             return path;
         },
         {"This case cannot be opened: it names none of the cells that Dunmarrow's worksheets "
          "read.\r\rThe file has not been changed."},
         1,
         true,
         true},
        {"a DOS-edition file",
         [&dos](Bench& b) { return b.makeFile("dos.dnm", dos + "old data"); },
         {"This data file was created in a DOS version of the Dunmarrow\r\n\r\nFiles created "
          "in DOS versions of this program are no longer readable by Windows versions of the "
          "program. "},
         1,
         false,
         true},
        {"an empty file",
         [](Bench& b) { return b.makeFile("empty.dnm", ""); },
         {"File cannot be opened.\r\n\r\n\"", "empty.dnm\" is empty: it holds no case."},
         1,
         false,
         false},
        {"a damaged case",
         [](Bench& b) {
             const std::string path = b.makeCase("damaged.dnm", "Damaged");
             const std::string bytes = common::testing::readText(path);
             // The first half of a real case's bytes, so the file starts as a case does but is cut
             // off.
             return b.makeFile("damaged.dnm", bytes.substr(0, bytes.size() / 2));
         },
         {"File cannot be opened.\r\n\r\n\"", "damaged.dnm\" is damaged and cannot be read."},
         1,
         false,
         true},
        {"a picture",
         [](Bench& b) { return b.makeFile("picture.dnm", "\x89PNG\r\n\x1a\n\x01\x02"); },
         {"File cannot be opened.\r\n\r\n\"", "picture.dnm\" is not a case file."},
         1,
         false,
         true},
        {"a name typed for no file",
         [](Bench& b) { return b.f.ctx.UserDataFolder + "/typo.dnm"; },
         {"File cannot be opened.\r\n\r\n\"", "typo.dnm\" does not exist."},
         1,
         false,
         false},
    };
    // Each row starts again from a fresh bench, so one refusal cannot leave anything behind for
    // the next.
    for (const auto& c : cases) {
        Bench b("open-refused");
        const std::string jones = b.makeCase("jones.dnm", "Jones");
        b.open(jones);
        // The sheet, the active cell, a typed change and the method are all set here, so the
        // checks below can show each is kept.
        b.f.book().Sheet(11);
        b.f.book().SetActiveCell(41, 4);
        b.change("Jones, as typed");
        b.f.ctx.StateDeathTaxMethod = 2;
        const std::string path = c.make(b);
        // Beeps are counted from here, so only those of the open are compared.
        const int beeps = b.f.ui.beepCount();
        b.calls.clear();
        // The queued No answers the save prompt that the typed change brings up; that prompt is
        // the first of the two messages.
        b.f.ui.queueAnswer(ui::Answer::No); // the unsaved change: not saved
        b.open(path);

        const auto texts = b.messageTexts();
        ASSERT_EQ(texts.size(), 2u) << c.name; // the prompt, then the one message
        for (const std::string& phrase : c.phrases)
            EXPECT_NE(texts[1].find(phrase), std::string::npos) << c.name << ": " << texts[1];
        EXPECT_EQ(b.f.ui.messages()[1].title, "Dunmarrow") << c.name;
        EXPECT_EQ(b.f.ui.messages()[1].icon, ui::Icon::Exclamation) << c.name;
        EXPECT_EQ(b.f.ui.beepCount() - beeps, c.beeps) << c.name;
        // The empty file and the name typed for no file end with no file at that path; every other
        // row leaves its file in place.
        EXPECT_EQ(fs::exists(path), c.fileKept) << c.name;
        EXPECT_EQ(b.recentPaths(), std::vector<std::string>{jones}) << c.name;
        EXPECT_EQ(b.client(), "Jones, as typed") << c.name;
        EXPECT_EQ(b.f.ctx.CurrentFile, jones) << c.name;
        // The save prompt was answered No, so the typed value is still unsaved and the flag must
        // still be set.
        EXPECT_TRUE(b.f.ctx.DirtyFlag) << c.name << ": the typed value is still unsaved";
        EXPECT_EQ(b.f.ctx.StateDeathTaxMethod, 2) << c.name;
        EXPECT_EQ(b.caption, "Dunmarrow - " + jones) << c.name;
        EXPECT_EQ(b.f.book().Sheet(), 11) << c.name;
        EXPECT_EQ(std::pair(b.f.book().ActiveRow(), b.f.book().ActiveCol()), std::pair(41, 4))
            << c.name;
        EXPECT_TRUE(b.f.book().Repaint()) << c.name;
        EXPECT_TRUE(b.f.book().UpdateSwitch(wbview::kUpdateBulkChange)) << c.name;
        EXPECT_EQ(b.f.ctx.FileRejected, c.rejected) << c.name;
        EXPECT_FALSE(b.called("ResetTrustSheets")) << c.name;
        EXPECT_FALSE(b.called("SelectGeneralTab 0")) << c.name << ": the tabs stay as they were";
    }
}

TEST(Open, VersionNumbersAreRememberedAsTheCheckFoundThem) {
    Bench b("open-versions");
    // FileDataVerMajor holds the number the last version check read: 2007 survives a text file and
    // New, and 2006.01 then replaces it.
    b.open(b.makeCase("later.dnm", "Later", 2007));
    EXPECT_EQ(b.f.ctx.FileDataVerMajor, 2007);
    b.open(b.makeFile("notes.dnm", "plain text\n"));
    EXPECT_EQ(b.f.ctx.FileDataVerMajor, 2007); // another type leaves it
    b.files.mnuFileNew_Click();
    EXPECT_EQ(b.f.ctx.FileDataVerMajor, 2007);
    b.open(b.makeCase("exact.dnm", "Exact", 2006.01));
    EXPECT_EQ(b.f.ctx.FileDataVerMajor, 2006.01);
    EXPECT_TRUE(b.f.ctx.FileRejected); // later, if only just
}

// An old case written in the layout of its data version, as the conversion's maps read it.
std::string makeOldCase(Bench& b, const std::string& fileName, int version,
                        const dnmc::testing::OldCaseOptions& options = {}) {
    // A function-local static, so the template is read only once however many tests call this.
    static const wb::Workbook templ = dnmc::testing::readTemplate();
    const std::string path = b.f.ctx.UserDataFolder + "/" + fileName;
    // The old case is written as a plain workbook file at the bench's user data folder.
    dnmc::testing::makeOldCase(templ, version, options).WriteFile(path, wb::kFileTypeWorkbook);
    return path;
}

// Opened, an old case is carried into the current layout once, keeps its path and counts as
// changed; saved, it carries this program's version and opens without a conversion.
TEST(Open, OlderCasesAreConvertedAndSavedInTheCurrentLayout) {
    // Each data version runs the same steps in its own bench.
    for (int version : {97, 2000, 2004}) {
        Bench b("open-convert");
        const std::string path = makeOldCase(b, "old.dnm", version);
        b.open(path);
        // The text after << is built only when the check fails, so front() is reached only when
        // there is a message to read.
        EXPECT_TRUE(b.f.ui.messages().empty()) << version << ": " << b.f.ui.messages().front().text;
        EXPECT_EQ(b.f.ctx.FileDataVerMajor, version);
        EXPECT_TRUE(b.f.ctx.DirtyFlag) << version;
        EXPECT_EQ(b.f.ctx.CurrentFile, path) << version;
        EXPECT_EQ(b.caption, "Dunmarrow - " + path) << version;
        EXPECT_EQ(b.recentPaths(), std::vector<std::string>{path}) << version;
        // Exactly one Load call must be recorded while the old case is opened and converted.
        EXPECT_EQ(std::count(b.calls.begin(), b.calls.end(), "Load"), 1) << version;

        // Saving clears the dirty flag; New then moves away from the case, so the next open reads
        // the saved file afresh.
        b.files.mnuFileSave_Click();
        EXPECT_FALSE(b.f.ctx.DirtyFlag) << version;
        b.files.mnuFileNew_Click();
        b.calls.clear();
        b.open(path);
        EXPECT_EQ(b.f.ctx.FileDataVerMajor, dnmc::kVersionMajor) << version;
        // The saved case carries the current version, so no Load is recorded on the reopen.
        EXPECT_FALSE(b.called("Load")) << version; // no second conversion
        EXPECT_FALSE(b.f.ctx.DirtyFlag) << version;
    }
}

// The lines of a converted case that took the worksheet's formula back are compared once the
// trust sheets are read, which counts their months again: the message gives what the formula
// shows then, not before.
TEST(Open, AConvertedCaseNamesItsLinesAsTheyStandOnceItsTrustSheetsAreRead) {
    Bench b("open-convert-lines");
    dnmc::testing::OldCaseOptions options;
    // With typedOver, guarded cells hold plain values instead of formulas, so the conversion
    // reports the lines that take the worksheet's formula again.
    options.typedOver = true;
    const std::string path = makeOldCase(b, "old.dnm", 2003, options);
    std::string shownBefore;
    // The hook records the line's shown text before the read, then changes dCLU_OneMonths, so the
    // line's value after the read differs from the one before.
    b.f.ctx.calls.TrustSheetsRead = [&](const dnmc::TrustBasis&) {
        shownBefore = b.f.book().TextSRC(20, 55, 5);
        b.f.book().DefinedName("dCLU_OneMonths", "11");
        return std::vector<dnmc::TrustSheetChange>{};
    };
    b.open(path);
    const std::string shown = b.f.book().TextSRC(20, 55, 5);
    ASSERT_NE(shown, shownBefore) << "the months change the line";
    ASSERT_EQ(b.messageTexts().size(), 1u);
    const std::string line = "\"Line 3 Table F factor (frequency, months to the first payment)\" "
                             "takes the worksheet's formula again (the case held ";
    const std::string text = b.messageTexts()[0];
    // The search starts at the one-life lead unitrust heading, so the line found is the one listed
    // under it.
    const auto at = text.find(line, text.find("- Charitable Lead Unitrust - One Life: "));
    ASSERT_NE(at, std::string::npos) << text;
    const std::string gives = ", the formula gives ";
    const auto after = text.find(gives, at);
    // The formula's value must sit on the same line of the message, before that line's carriage
    // return.
    ASSERT_LT(after, text.find('\r', at)) << text;
    // The message must quote the value shown after the trust sheets were read, followed by the
    // closing parenthesis.
    EXPECT_EQ(text.substr(after + gives.size(), shown.size() + 1), shown + ")") << text;
}

TEST(Open, AConversionThatFailsKeepsTheOpenCaseAndTheListAlone) {
    Bench b("open-convert-fails");
    const std::string jones = b.makeCase("jones.dnm", "Jones");
    b.open(jones);
    const auto list = b.recentPaths();
    dnmc::testing::OldCaseOptions options;
    options.method = "7"; // no state death tax method of any version
    const std::string path = makeOldCase(b, "old.dnm", 2002, options);
    // The file's text is kept, to show afterwards that the failed conversion wrote nothing back to
    // it.
    const std::string before = common::testing::readText(path);
    b.calls.clear();
    b.open(path);
    ASSERT_EQ(b.messageTexts().size(), 1u); // the conversion's own
    EXPECT_NE(b.messageTexts()[0].find("could not be converted"), std::string::npos);
    EXPECT_EQ(b.f.ctx.CurrentFile, jones);
    EXPECT_EQ(b.client(), "Jones");
    EXPECT_EQ(b.caption, "Dunmarrow - " + jones);
    EXPECT_FALSE(b.f.ctx.DirtyFlag);
    EXPECT_EQ(b.recentPaths(), list);
    // The old file must be unchanged, byte for byte as read before the open.
    EXPECT_EQ(common::testing::readText(path), before);
    EXPECT_FALSE(b.called("ResetTrustSheets"));
}

// A failure once the file is in the workbook (here the sheet settings): the message, then the
// case that was open back, with what the program keeps of it beside the workbook.
TEST(Open, AFailureAfterTheReadPutsTheOpenCaseBack) {
    Bench b("open-late-failure");
    const std::string jones = b.makeCase("jones.dnm", "Jones");
    b.open(jones);
    const std::string path = b.makeCase("smith.dnm", "Smith");
    bool fail = true;
    // The sheet settings throw only on their first call, which comes while the new file is in the
    // workbook. The call that puts the open case back then succeeds.
    b.f.ctx.calls.SetSheetProperties = [&] {
        b.calls.push_back("SetSheetProperties");
        if (std::exchange(fail, false))
            throw wb::WorkbookError(380, "Invalid property value", "F1Book");
    };
    // Values the program keeps outside the workbook, set here so the checks can show they come
    // back as they were.
    b.f.ctx.StateDeathTaxMethod = 3;
    b.f.ctx.StateTableLastRow = 57;
    b.f.ctx.HRecalcNeeded = {false, true, false, false};
    b.f.book().HelpContextID(1100);
    b.setRecent({jones, "/cases/a.dnm"});
    b.calls.clear();
    b.open(path);

    ASSERT_EQ(b.messageTexts().size(), 1u);
    // The message carries the error's description after the path.
    EXPECT_EQ(b.messageTexts()[0], "File cannot be opened.\r\n\r\n\"" + path +
                                       "\" cannot be opened: Invalid property value.");
    EXPECT_EQ(b.client(), "Jones");
    EXPECT_EQ(b.f.ctx.CurrentFile, jones);
    EXPECT_EQ(b.caption, "Dunmarrow - " + jones);
    EXPECT_FALSE(b.f.ctx.DirtyFlag);
    EXPECT_FALSE(b.f.ctx.FileRejected);
    EXPECT_EQ(b.recentPaths(), (std::vector<std::string>{jones, "/cases/a.dnm"}));
    EXPECT_EQ(b.f.ctx.StateDeathTaxMethod, 3);
    EXPECT_EQ(b.f.ctx.StateTableLastRow, 57);
    EXPECT_EQ(b.f.ctx.HRecalcNeeded, (std::array<bool, 4>{false, true, false, false}));
    wbview::F1Book& book = b.f.book();
    EXPECT_EQ(book.HelpContextID(), 1100);
    EXPECT_TRUE(book.Repaint());
    EXPECT_EQ(book.MousePointer(), 1);
    EXPECT_TRUE(book.UpdateSwitch(wbview::kUpdateBulkChange));
    // The failed open still ends with the menu check and the focus timer.
    const std::vector<std::string> tail(b.calls.end() - 2, b.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"MenuEnableCheck", "ArmFocusTimer 10"}));
    EXPECT_FALSE(b.called("ResetTrustSheets"));

    // The case that came back is whole: it saves and opens again as it was.
    b.files.mnuFileSave_Click();
    // clientOnDisk reads the client cell back from the saved file.
    EXPECT_EQ(Bench::clientOnDisk(jones), "Jones");
}

// Whatever fails while a case from before is brought up to date, the memory running out
// included, refuses the file unchanged with one message, and the case that was open stays.
TEST(Open, ACaseFromBeforeThatCannotBeBroughtUpIsRefusedWhole) {
    // Each row names a fault, thrown from the trust-sheet read of a case with data version 2005,
    // and the reason the message must quote.
    const struct {
        const char* name;
        std::function<void()> fault;
        const char* why;
    } cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "there is not enough memory"},
        {"a missing name",
         [] { throw dnmc::ProgramError(dnmc::RunTimeError::InvalidCall, "no name dcX"); },
         "no name dcX"},
    };
    for (const auto& c : cases) {
        Bench b("open-refresh-failure");
        const std::string jones = b.makeCase("jones.dnm", "Jones");
        b.open(jones);
        const std::string path = b.makeCase("earlier.dnm", "Earlier", 2005);
        // The file's bytes, compared at the end to show the refusal left the file untouched.
        const std::string bytes = Bench::fileBytes(path);
        // The fault is thrown from the trust-sheet read, and the open must report it with the
        // bring-up-to-date message below.
        b.f.ctx.calls.TrustSheetsRead = [&](const dnmc::TrustBasis&) {
            c.fault();
            return std::vector<dnmc::TrustSheetChange>{};
        };
        b.open(path);
        ASSERT_EQ(b.messageTexts().size(), 1u) << c.name;
        EXPECT_EQ(b.messageTexts()[0],
                  std::string("This case was saved by an earlier version of Dunmarrow (data "
                              "version 2005) and could not be brought up to date: ") +
                      c.why + ".\r\rThe file has not been changed.")
            << c.name;
        EXPECT_EQ(b.client(), "Jones") << c.name;
        EXPECT_EQ(b.f.ctx.CurrentFile, jones) << c.name;
        EXPECT_EQ(Bench::fileBytes(path), bytes) << c.name;
    }
}

// Whatever fails while a case is opened, and fails again while the case that was open is put
// back (the memory running out in the refresh, in the set-up, in the grid as the workbooks
// change places, with the template no longer readable), File > Open ends with one message
// that does not blame the file's size, and the open case back whole: its typed change, its
// path, its caption and its changed mark.
TEST(Open, FailuresOnTheWayBackLeaveTheOpenCaseWhole) {
    // The faults a row sets off; the grid's stand-in is a listener of the workbook, told as the
    // grid is when the workbooks change places.
    struct Faults {
        int gridFailsAtSwap = 0; // 1: the swap that brings the file in, 2: the one back
        // An empty function means no fault at that step.
        std::function<void()> refresh, setUp;
    };
    const auto outOfMemory = [] { throw std::bad_alloc(); };
    // The template read from here on fails as a read out of memory does: too large.
    const auto templateUnreadable = [](Bench& b) {
        fs::resize_file(b.f.ctx.TemplatePath, wb::kMaxWorkbookFileSize + 1);
    };
    // The rows at version 2005 pass through the refresh and expect this message; the rows at the
    // current version expect File > Open's own message.
    const std::string notUpToDate = "This case was saved by an earlier version of Dunmarrow "
                                    "(data version 2005) and could not be brought up to date: "
                                    "there is not enough memory."
                                    "\r\rThe file has not been changed.";
    const struct {
        const char* name;
        double version;
        std::function<void(Bench&, Faults&)> arm;
        std::string told; // "" for File > Open's own message on the file
    } cases[] = {
        {"the refresh runs out, and the template cannot be read again", 2005,
         [&](Bench& b, Faults& f) {
             // The template is made unreadable before the throw, so putting the open case back
             // cannot reload it.
             f.refresh = [&b, templateUnreadable, outOfMemory] {
                 templateUnreadable(b);
                 outOfMemory();
             };
         },
         notUpToDate},
        {"the refresh runs out, and so does the grid as the open case comes back", 2005,
         [&](Bench&, Faults& f) {
             f.refresh = outOfMemory;
             // The first whole-workbook swap brings the file in, so failing the second swap hits
             // the way back to the open case.
             f.gridFailsAtSwap = 2;
         },
         notUpToDate},
        {"the set-up runs out, and so does the grid as the open case comes back",
         dnmc::kVersionMajor,
         [&](Bench&, Faults& f) {
             f.setUp = outOfMemory;
             f.gridFailsAtSwap = 2;
         },
         ""},
        {"the grid runs out as the file comes in", dnmc::kVersionMajor,
         [](Bench&, Faults& f) { f.gridFailsAtSwap = 1; }, ""},
    };
    for (const auto& c : cases) {
        Faults faults;
        // swaps counts the whole-workbook changes the listener sees, so gridFailsAtSwap can pick
        // which of them throws.
        int swaps = 0;
        Bench b("open-failures-on-the-way-back");
        const std::string jones = b.makeCase("jones.dnm", "Jones");
        b.open(jones);
        b.change("Jones, as typed");
        const std::string path = b.makeCase("smith.dnm", "Smith", c.version);
        const std::string bytes = Bench::fileBytes(path);
        // The faults are armed after both cases are made and opened, so they touch only the open
        // under test.
        c.arm(b, faults);
        b.f.ctx.calls.TrustSheetsRead = [&](const dnmc::TrustBasis&) {
            if (faults.refresh)
                faults.refresh();
            return std::vector<dnmc::TrustSheetChange>{};
        };
        b.f.ctx.calls.SetSheetProperties = [&] {
            if (faults.setUp)
                faults.setUp();
        };
        // The listener watches the open case's workbook and throws bad_alloc on the chosen
        // whole-workbook change; all other changes pass.
        b.f.book().workbook().addChangeListener([&](const wb::WorkbookChange& change) {
            if (change.what == wb::WorkbookChange::What::Workbook &&
                ++swaps == faults.gridFailsAtSwap)
                throw std::bad_alloc();
        });
        b.f.ui.queueAnswer(ui::Answer::No); // the typed change: not saved
        // Every fault must be handled inside the open; none may reach the caller.
        ASSERT_NO_THROW(b.open(path)) << c.name;

        const auto texts = b.messageTexts();
        ASSERT_EQ(texts.size(), 2u) << c.name; // the prompt, then the one message
        // Rows with no text of their own expect File > Open's message, naming the path and the
        // lack of memory.
        const std::string told = c.told.empty()
                                     ? "File cannot be opened.\r\n\r\n\"" + path +
                                           "\" cannot be opened: there is not enough memory."
                                     : c.told;
        EXPECT_EQ(texts[1], told) << c.name;
        EXPECT_EQ(b.client(), "Jones, as typed") << c.name;
        EXPECT_EQ(b.f.ctx.CurrentFile, jones) << c.name;
        EXPECT_EQ(b.caption, "Dunmarrow - " + jones) << c.name;
        EXPECT_TRUE(b.f.ctx.DirtyFlag) << c.name;
        EXPECT_FALSE(b.f.ctx.OpenCaseKept) << c.name;
        EXPECT_EQ(b.recentPaths(), std::vector<std::string>{jones}) << c.name;
        // The file that failed to open is untouched on disk, whichever step failed.
        EXPECT_EQ(Bench::fileBytes(path), bytes) << c.name;
        EXPECT_TRUE(b.f.book().Repaint()) << c.name;
        EXPECT_TRUE(b.f.book().UpdateSwitch(wbview::kUpdateBulkChange)) << c.name;
    }
}

// An untitled case saved under a name at the prompt is that case from then on: an open that
// fails after the save puts it back under its new name, unchanged.
TEST(Open, ACaseSavedAtThePromptComesBackUnderItsNewName) {
    Bench b("open-saved-at-prompt");
    // The untitled case is given a change, so opening brings up the save prompt.
    b.change("Jones, new");
    const std::string saved = b.f.ctx.UserDataFolder + "/jones.dnm";
    const std::string later = b.makeCase("later.dnm", "Later", 2007);
    // Yes saves, the Save As dialog takes the first queued path, and the Open dialog the second.
    b.f.ui.queueAnswer(ui::Answer::Yes);
    b.f.ui.queueFileDialog(saved); // Save As, then Open
    b.f.ui.queueFileDialog(later);
    // The later-version case is refused, so the open fails after the save, and the case just saved
    // must be the one that stays.
    b.files.mnuFileOpen_Click();

    EXPECT_EQ(Bench::clientOnDisk(saved), "Jones, new");
    EXPECT_EQ(b.client(), "Jones, new");
    EXPECT_EQ(b.f.ctx.CurrentFile, saved);
    EXPECT_EQ(b.caption, "Dunmarrow - " + saved);
    EXPECT_FALSE(b.f.ctx.DirtyFlag);
}

// --- the data-version check at start-up ----------------------------------------------------------

TEST(CheckDataVer, ALaterCaseOnTheCommandLineEndsTheProgram) {
    // A later version and version 0 both end the program when the case came on the command line
    // before the main form was set up.
    for (double version : {2007.0, 0.0}) {
        Bench b("check-startup");
        b.f.ctx.MainFormInitialised = false;
        b.f.ctx.StartedWithCommandTail = true;
        b.f.ctx.CurrentFile = b.makeCase("later.dnm", "Later", version);
        // load reads CurrentFile and returns the file type that CheckDataVer is given.
        int type = b.f.load();
        b.files.CheckDataVer(type);
        ASSERT_EQ(b.messageTexts().size(), 1u);
        if (version == 2007)
            EXPECT_EQ(b.messageTexts()[0], dnmc::LoadResString(8)) << "the later-version message";
        else
            EXPECT_NE(b.messageTexts()[0].find("data version 0,"), std::string::npos);
        EXPECT_EQ(b.f.ui.beepCount(), 1);
        EXPECT_TRUE(b.called("Unload"));
        EXPECT_TRUE(b.ended);
    }
}

TEST(CheckDataVer, ALaterCaseAfterStartUpKeepsTheProgramRunning) {
    Bench b("check-running");
    b.f.ctx.StartedWithCommandTail = true; // started with a case, now opening another
    b.open(b.makeCase("later.dnm", "Later", 2007));
    EXPECT_EQ(b.messageTexts(), std::vector<std::string>{dnmc::LoadResString(8)});
    EXPECT_FALSE(b.called("Unload"));
    // The refused case leaves the window untitled, as it was before the open.
    EXPECT_TRUE(b.f.ctx.isUntitled());
}

// --- the recent-file command ---------------------------------------------------------------------

TEST(RecentFile, OpensTheListedCaseAndMovesItUp) {
    Bench b("recent");
    const std::string a = b.makeCase("a.dnm", "A"), c = b.makeCase("c.dnm", "C"),
                      d = b.makeCase("d.dnm", "D"), e = b.makeCase("e.dnm", "E");
    // Slots count from 0, so slot 2 opens c, which moves to the top while the others keep their
    // order.
    b.setRecent({a, d, c, e});
    b.files.mnuFileCurrentFiles_Click(2);
    EXPECT_EQ(b.client(), "C");
    EXPECT_EQ(b.f.ctx.CurrentFile, c);
    EXPECT_EQ(b.caption, "Dunmarrow - " + c);
    EXPECT_EQ(b.recentPaths(), (std::vector<std::string>{c, a, d, e}));
    EXPECT_TRUE(b.called("HideTabStrips"));
    EXPECT_TRUE(b.called("ArmFocusTimer 10"));

    // Slot 1 while that case is open reads it again from disk; the list stays.
    b.f.book().TextSRC(1, 9, 3, "typed, not flagged");
    b.files.mnuFileCurrentFiles_Click(0);
    EXPECT_EQ(b.client(), "C");
    EXPECT_EQ(b.recentPaths(), (std::vector<std::string>{c, a, d, e}));
    EXPECT_TRUE(b.f.ui.messages().empty());
}

TEST(RecentFile, MissingLaterAndDosFilesAreRefused) {
    const std::string dos(reinterpret_cast<const char*>(dnmc::kDosSignature.data()),
                          dnmc::kDosSignature.size());
    {
        Bench b("recent-missing");
        const std::string jones = b.makeCase("jones.dnm", "Jones");
        b.open(jones);
        const std::string gone = b.f.ctx.UserDataFolder + "/gone.dnm";
        b.setRecent({jones, gone});
        // Slot 1 names a file that was never made; the refusal neither beeps nor drops the file
        // from the list.
        b.files.mnuFileCurrentFiles_Click(1);
        EXPECT_EQ(b.messageTexts(), std::vector<std::string>{"File does not exist."});
        EXPECT_EQ(b.f.ui.beepCount(), 0);
        EXPECT_EQ(b.recentPaths(), (std::vector<std::string>{jones, gone}));
        EXPECT_EQ(b.client(), "Jones");
    }
    {
        Bench b("recent-later");
        const std::string later = b.makeCase("later.dnm", "Later", 2007);
        b.setRecent({later});
        // With nothing open, the refused later case leaves the untitled case in place and keeps
        // its own place in the list.
        b.files.mnuFileCurrentFiles_Click(0);
        EXPECT_EQ(b.messageTexts(), std::vector<std::string>{dnmc::LoadResString(8)});
        EXPECT_TRUE(b.f.ctx.isUntitled());
        EXPECT_EQ(b.recentPaths(), std::vector<std::string>{later});
    }
    {
        Bench b("recent-dos");
        const std::string jones = b.makeCase("jones.dnm", "Jones");
        b.open(jones);
        b.change("edited");
        const std::string old = b.makeFile("old.dnm", dos);
        b.setRecent({old, jones});
        // No to the save prompt; allAnswersUsed then shows that the prompt was asked.
        b.f.ui.queueAnswer(ui::Answer::No);
        b.files.mnuFileCurrentFiles_Click(0);
        // The prompt once, the refusal; the open case stays, its change still unsaved.
        EXPECT_EQ(b.messageTexts().size(), 2u);
        EXPECT_TRUE(b.f.ui.allAnswersUsed());
        EXPECT_FALSE(b.called("Load"));
        EXPECT_EQ(b.f.ctx.CurrentFile, jones);
        EXPECT_EQ(b.client(), "edited");
        EXPECT_TRUE(b.f.ctx.DirtyFlag);
        EXPECT_TRUE(fs::exists(old));
    }
    {
        Bench b("recent-damaged");
        const std::string jones = b.makeCase("jones.dnm", "Jones");
        b.open(jones);
        // A file that opens the way a workbook file does but whose body cannot be read.
        const std::string bad = b.makeFile("bad.dnm", "DUNMARROW-WORKBOOK 1\n\xff\xff");
        b.setRecent({bad, jones});
        b.files.mnuFileCurrentFiles_Click(0);
        ASSERT_EQ(b.messageTexts().size(), 1u);
        EXPECT_NE(b.messageTexts()[0].find("File cannot be opened."), std::string::npos);
        EXPECT_EQ(b.client(), "Jones");
        EXPECT_EQ(b.f.ctx.CurrentFile, jones);
    }
}

// --- the DOS converter's files -------------------------------------------------------------------

TEST(DosFile, RefusalRemovesTheConverterFilesFromTheProgramFolderOnly) {
    Bench b("dos-converter");
    const fs::path program = b.f.ctx.AppFolder;
    // Each converter file is made in the program folder, and one more file goes into the cases
    // folder to show the removal stays in the program folder.
    for (const char* name : dnmc::kDosConverterFiles)
        std::ofstream(program / name) << "x";
    std::ofstream(b.folder / "cases" / "DNMCB2F1.EXE") << "kept";
    const std::string old = b.makeFile(
        "old.dnm", std::string(reinterpret_cast<const char*>(dnmc::kDosSignature.data()), 12));
    const std::string before = common::testing::readText(old);
    b.open(old);
    for (const char* name : dnmc::kDosConverterFiles)
        EXPECT_FALSE(fs::exists(program / name)) << name;
    EXPECT_TRUE(fs::exists(b.folder / "cases" / "DNMCB2F1.EXE"));
    EXPECT_EQ(common::testing::readText(old), before);
    EXPECT_TRUE(b.f.ctx.isUntitled()); // the untitled case that was open stays
    EXPECT_FALSE(b.called("Load"));
}

// --- New, Exit and the File menu title -----------------------------------------------------------

TEST(New, ReloadsTheTemplateAndSetsUpTheWindow) {
    Bench b("new");
    b.open(b.makeCase("jones.dnm", "Jones"));
    b.calls.clear();
    // Repaint is switched off first, so the check below shows New turns it back on.
    b.f.book().Repaint(false);
    b.files.mnuFileNew_Click();
    // New must make exactly these calls, in this order.
    EXPECT_EQ(b.calls,
              (std::vector<std::string>{"Load", "SetSheetProperties", "Show", "SelectGeneralTab 0",
                                        "MenuEnableCheck", "ArmFocusTimer 10"}));
    EXPECT_TRUE(b.f.ctx.isUntitled());
    EXPECT_EQ(b.caption, kUntitled);
    EXPECT_EQ(b.client(), "");
    EXPECT_EQ(b.f.book().Sheet(), 1);
    EXPECT_TRUE(b.f.book().Repaint());
    EXPECT_TRUE(b.f.book().UpdateSwitch(wbview::kUpdateBulkChange));
    EXPECT_TRUE(b.f.ui.messages().empty()); // an unchanged case asks nothing
}

TEST(FileMenu, TitleClosesTheSplashAndEndsOrCancelsAnOpenEdit) {
    // Runs once for a plain edit and once for a yellow-cell edit.
    for (bool yellow : {false, true}) {
        Bench b("menu-title");
        wbview::F1Book& book = b.f.book();
        b.f.ctx.SplashShowing = true;
        b.f.ctx.YellowCellEditing = yellow;
        book.Sheet(1);
        book.SetActiveCell(9, 3);
        book.StartEdit();
        ASSERT_TRUE(book.isEditing());
        // Z is typed into row 9, column 3 of sheet 1, the cell client() reads.
        book.typeKey({0, 'Z'});
        b.files.mnuFile_Click();
        EXPECT_TRUE(b.called("CloseSplash"));
        EXPECT_FALSE(book.isEditing());
        // A plain edit is ended and keeps the Z; a yellow-cell edit is cancelled and drops it.
        EXPECT_EQ(b.client() == "Z", !yellow) << "yellow " << yellow;
    }
}

TEST(Exit, UnloadsTheMainWindow) {
    Bench b("exit");
    b.files.mnuFileExit_Click();
    // Exit records Unload and nothing else.
    EXPECT_EQ(b.calls, std::vector<std::string>{"Unload"});
    EXPECT_TRUE(b.ended);
}

} // namespace
