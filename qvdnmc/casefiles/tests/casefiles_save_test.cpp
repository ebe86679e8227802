// Saving, Save As and the unsaved-changes prompt, driven as a user would: scripted answers for
// the prompt and the dialogs, case files made to order, the main window's calls recorded.
#include "casefilestesting.h"
#include "dnmc/case/strings.h"
#include "dnmc/case/version.h"
#include "dnmc/casefiles/dosfiles.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace {

using casetest::Bench;
namespace fs = std::filesystem;

using casetest::kUntitled;

double versionOnDisk(const std::string& path, const char* name) {
    wb::Workbook book;
    int type = 0;
    book.ReadFile(path, type);
    const std::string cell = book.DefinedName(name);
    return book.NumberSRC(1, dnmc::GetRow(cell), dnmc::GetCol(cell));
}

// --- Save and Save As ----------------------------------------------------------------------------

TEST(SaveAs, UntitledCaseStartsInTheUserFolderAndTakesTheDefaultExtension) {
    Bench b("saveas-untitled");
    b.change("Smith");
    const std::string expected = b.f.ctx.UserDataFolder + "/smith.dnm";
    b.f.ui.queueFileDialog(b.f.ctx.UserDataFolder + "/smith");
    b.files.mnuFileSave_Click(); // an untitled case goes to Save As

    ASSERT_EQ(b.f.ui.fileDialogs().size(), 1u);
    const ui::FileDialogRequest& d = b.f.ui.fileDialogs()[0];
    EXPECT_EQ(d.mode, ui::FileDialogMode::Save);
    EXPECT_EQ(d.title, "Save Current Worksheet As");
    EXPECT_EQ(d.filter, "DNMC Worksheet | *.dnm");
    EXPECT_EQ(d.flags, 2070u);
    EXPECT_EQ(d.defaultExt, "dnm");
    EXPECT_EQ(d.initialFolder, b.f.ctx.UserDataFolder);
    EXPECT_EQ(d.fileName, "");
    EXPECT_EQ(d.helpContext, 800);
    EXPECT_EQ(d.helpFile, b.f.ctx.HelpFile);
    EXPECT_TRUE(d.cancelError);

    EXPECT_EQ(Bench::clientOnDisk(expected), "Smith");
    EXPECT_EQ(versionOnDisk(expected, "dvDataVerMajor"), dnmc::kVersionMajor);
    EXPECT_EQ(versionOnDisk(expected, "dvDataVerMinor"), 0);
    ASSERT_EQ(b.f.ui.messages().size(), 1u);
    EXPECT_EQ(b.f.ui.messages()[0].text, expected + " saved.");
    EXPECT_EQ(b.f.ui.messages()[0].title, "Dunmarrow");
    EXPECT_EQ(b.f.ui.messages()[0].icon, ui::Icon::None);
    EXPECT_EQ(b.f.ctx.CurrentFile, expected);
    EXPECT_EQ(b.caption, "Dunmarrow - " + expected);
    EXPECT_FALSE(b.f.ctx.DirtyFlag);
    EXPECT_EQ(b.recentPaths(), std::vector<std::string>{expected});
    EXPECT_TRUE(b.f.ctx.recentFilesBarVisible);
    EXPECT_TRUE(b.called("RefreshRecentFileMenu"));

    // The dialog keeps its settings: the next Open starts in the same folder with the same
    // default extension, as the one common dialog of the main window did.
    b.f.ui.queueFileDialog("");
    b.files.mnuFileOpen_Click();
    const ui::FileDialogRequest& o = b.f.ui.fileDialogs().back();
    EXPECT_EQ(o.mode, ui::FileDialogMode::Open);
    EXPECT_EQ(o.title, "Open Worksheet");
    EXPECT_EQ(o.flags, 20u);
    EXPECT_FALSE(o.cancelError);
    EXPECT_EQ(o.fileName, "");
    EXPECT_EQ(o.defaultExt, "dnm");
    EXPECT_EQ(o.initialFolder, b.f.ctx.UserDataFolder);
}

TEST(SaveAs, CancelLeavesPathCaptionListAndChanges) {
    Bench b("saveas-cancel");
    const std::string path = b.makeCase("jones.dnm", "Jones");
    b.open(path);
    b.change();
    const std::string before = common::testing::readText(path);
    b.f.ui.queueFileDialog("");
    b.files.mnuFileSaveAs_Click();

    EXPECT_EQ(b.f.ui.fileDialogs().back().fileName, path); // a titled case shows its full path
    EXPECT_TRUE(b.f.ui.messages().empty());
    EXPECT_EQ(common::testing::readText(path), before);
    EXPECT_EQ(b.f.ctx.CurrentFile, path);
    EXPECT_EQ(b.caption, "Dunmarrow - " + path);
    EXPECT_TRUE(b.f.ctx.DirtyFlag);
}

TEST(SaveAs, TheTemplateIsRefusedByAnyPathThatLeadsToIt) {
    Bench b("saveas-template");
    const fs::path tmpl = b.f.ctx.TemplatePath;
    fs::create_symlink(tmpl.parent_path(), b.folder / "program-link");
    fs::create_symlink(tmpl, b.folder / "template-link.bdf");
    const std::string original = common::testing::readText(tmpl);
    const std::string spellings[] = {
        tmpl.string(),
        (tmpl.parent_path() / "." / tmpl.filename()).string(),
        (b.folder / "program-link" / tmpl.filename()).string(),
        (b.folder / "template-link.bdf").string(),
    };
    for (const std::string& spelling : spellings) {
        b.change("Smith");
        b.f.ui.queueFileDialog(spelling);
        b.f.ui.queueFileDialog(""); // the dialog comes again; the user gives up
        const std::size_t dialogs = b.f.ui.fileDialogs().size();
        b.files.mnuFileSaveAs_Click();

        ASSERT_EQ(b.f.ui.fileDialogs().size(), dialogs + 2) << spelling;
        const ui::FileDialogRequest& again = b.f.ui.fileDialogs().back();
        EXPECT_EQ(again.initialFolder, b.f.ctx.UserDataFolder) << spelling;
        EXPECT_EQ(again.fileName, "") << spelling;
        ASSERT_FALSE(b.f.ui.messages().empty()) << spelling;
        EXPECT_EQ(b.f.ui.messages().back().text, "Unable to save to file") << spelling;
        EXPECT_EQ(b.f.ui.messages().back().icon, ui::Icon::Exclamation) << spelling;
        EXPECT_TRUE(b.f.ctx.isUntitled()) << spelling;
        EXPECT_EQ(b.caption, kUntitled) << spelling;
        EXPECT_TRUE(b.f.ctx.DirtyFlag) << spelling;
    }
    EXPECT_EQ(common::testing::readText(tmpl), original);
    EXPECT_TRUE(b.recentPaths().empty());
}

TEST(Save, TitledCaseIsWrittenWithoutDialogAndTheListStays) {
    Bench b("save-titled");
    const std::string path = b.makeCase("jones.dnm", "Jones", 2005);
    const std::string other = b.makeCase("other.dnm", "Other");
    b.open(other);
    b.open(path);
    const auto list = b.recentPaths();
    b.change("Jones and Jones");
    const std::size_t dialogs = b.f.ui.fileDialogs().size();
    b.files.mnuFileSave_Click();

    EXPECT_EQ(b.f.ui.fileDialogs().size(), dialogs);
    EXPECT_EQ(b.f.ui.messages().back().text, path + " saved.");
    EXPECT_EQ(Bench::clientOnDisk(path), "Jones and Jones");
    EXPECT_FALSE(b.f.ctx.DirtyFlag);
    EXPECT_EQ(b.recentPaths(), list);
    EXPECT_EQ(b.caption, "Dunmarrow - " + path);

    // Save As under its own path writes again and leaves the list too.
    b.change("Jones III");
    b.f.ui.queueFileDialog(path);
    b.files.mnuFileSaveAs_Click();
    EXPECT_EQ(Bench::clientOnDisk(path), "Jones III");
    EXPECT_EQ(b.recentPaths(), list);
}

// Every cell, name and format of a case with every sheet in use comes back from its file.
TEST(Save, ReopenedCaseHasEveryCellNameAndFormatItWasSavedWith) {
    Bench b("save-roundtrip");
    wbview::F1Book& book = b.f.book();
    wb::Workbook& w = b.f.workbook();
    for (int sheet = 1; sheet <= book.SheetCount(); ++sheet) {
        // A few cells of each kind on every sheet, past the template's own cells.
        const int row = w.LastRow(sheet) + 2;
        book.NumberSRC(sheet, row, 2, 1234567.891 + sheet);
        book.TextSRC(sheet, row, 3, "Text of sheet " + std::to_string(sheet));
        book.EntrySRC(sheet, row, 4, "12/31/2004");
        book.FormulaSRC(sheet, row, 5, "B" + std::to_string(row) + "*2");
        w.cellFormat(sheet, row, 2,
                     w.cellFormat(sheet, row, 2)
                         .withNumberFormat("#,##0.00")
                         .withPattern({1, 0x00FFFF, 0xFFFFFF})
                         .withProtection({false, false}));
    }
    book.DefinedName("dCaseNote", "42");
    book.DefinedName("dcCaseCell", "Info!$E$40");
    b.change("Round Trip");
    b.f.ui.queueFileDialog(b.f.ctx.UserDataFolder + "/trip.dnm");
    b.files.mnuFileSaveAs_Click();
    const wb::WorkbookDocument saved = w.toDocument();

    b.files.mnuFileNew_Click();
    ASSERT_NE(b.client(), "Round Trip");
    b.open(b.f.ctx.UserDataFolder + "/trip.dnm");
    const wb::WorkbookDocument reopened = w.toDocument();

    ASSERT_EQ(reopened.sheets.size(), saved.sheets.size());
    using Key = std::tuple<int, int, int>;
    using Cell = std::tuple<wb::StoredValue, std::string, wb::CellFormat>;
    auto cellsOf = [](const wb::WorkbookDocument& doc) {
        std::map<Key, Cell> cells;
        for (std::size_t s = 0; s < doc.sheets.size(); ++s) {
            for (const wb::CellRecord& c : doc.sheets[s].cells)
                cells[{int(s) + 1, c.row, c.col}] = {c.value, c.formula, doc.formats[c.format]};
        }
        return cells;
    };
    const auto before = cellsOf(saved);
    const auto after = cellsOf(reopened);
    EXPECT_EQ(after.size(), before.size());
    int differences = 0;
    for (const auto& [key, cell] : before) {
        const auto it = after.find(key);
        if (it == after.end() || it->second != cell) {
            if (++differences <= 5) {
                ADD_FAILURE() << "sheet " << std::get<0>(key) << " row " << std::get<1>(key)
                              << " col " << std::get<2>(key) << " differs after reopening";
            }
        }
    }
    EXPECT_EQ(differences, 0);
    auto namesOf = [](const wb::WorkbookDocument& doc) {
        std::map<std::string, std::string> names;
        for (const auto& n : doc.names)
            names[n.name] = n.definition;
        return names;
    };
    EXPECT_EQ(namesOf(reopened), namesOf(saved));
    for (std::size_t s = 0; s < saved.sheets.size(); ++s) {
        EXPECT_EQ(reopened.sheets[s].name, saved.sheets[s].name);
        EXPECT_TRUE(reopened.sheets[s].layout == saved.sheets[s].layout) << "sheet " << s + 1;
        EXPECT_TRUE(reopened.sheets[s].objects == saved.sheets[s].objects) << "sheet " << s + 1;
        EXPECT_TRUE(reopened.sheets[s].pageSetup == saved.sheets[s].pageSetup) << "sheet " << s + 1;
    }
    EXPECT_EQ(b.client(), "Round Trip");
    EXPECT_FALSE(b.f.ctx.DirtyFlag);
}

// A disk that fills up while the case is written: the previous file stays whole, the reason
// is told, and nothing counts as saved, whichever command saved.
TEST(Save, AFullDiskChangesNothingAndSaysWhy) {
    const struct {
        const char* name;
        std::function<void(Bench&, const std::string& path)> save;
    } commands[] = {
        {"File > Save", [](Bench& b, const std::string&) { b.files.mnuFileSave_Click(); }},
        {"File > Save As over the file",
         [](Bench& b, const std::string& path) {
             b.f.ui.queueFileDialog(path);
             b.files.mnuFileSaveAs_Click();
         }},
        {"the prompt's Yes at exit",
         [](Bench& b, const std::string&) {
             b.f.ui.queueAnswer(ui::Answer::Yes);
             b.files.mnuFileExit_Click();
         }},
    };
    for (const auto& command : commands) {
        Bench b("save-full-disk");
        const std::string other = b.makeCase("other.dnm", "Other");
        const std::string path = b.makeCase("jones.dnm", "Jones");
        b.open(other);
        b.open(path);
        const auto list = b.recentPaths();
        const std::string before = common::testing::readText(path);
        b.change("unsaved work");
        std::size_t written = 0;
        b.files.setWriteHooks({[&written](int fd, const void* data, std::size_t size) -> long {
                                   if (written >= 4096) {
                                       errno = ENOSPC;
                                       return -1;
                                   }
                                   const long n =
                                       ::write(fd, data, std::min<std::size_t>(size, 4096));
                                   written += static_cast<std::size_t>(n);
                                   return n;
                               },
                               {},
                               {}});
        const std::size_t messages = b.f.ui.messages().size();
        const int beeps = b.f.ui.beepCount();
        command.save(b, path);

        EXPECT_EQ(common::testing::readText(path), before) << command.name;
        const auto texts = b.messageTexts();
        const std::size_t prompt = command.name == std::string("the prompt's Yes at exit");
        ASSERT_EQ(texts.size(), messages + prompt + 1) << command.name;
        EXPECT_NE(texts.back().find("Unable to save to file"), std::string::npos) << command.name;
        EXPECT_NE(texts.back().find("No space left on device"), std::string::npos) << command.name;
        EXPECT_NE(texts.back().find(path), std::string::npos) << command.name;
        EXPECT_EQ(b.f.ui.messages().back().icon, ui::Icon::Exclamation) << command.name;
        EXPECT_EQ(b.f.ui.beepCount(), beeps + 1) << command.name;
        EXPECT_TRUE(b.f.ctx.DirtyFlag) << command.name;
        EXPECT_EQ(b.f.ctx.CurrentFile, path) << command.name;
        EXPECT_EQ(b.caption, "Dunmarrow - " + path) << command.name;
        EXPECT_EQ(b.recentPaths(), list) << command.name;
        EXPECT_EQ(b.client(), "unsaved work") << command.name;
        EXPECT_FALSE(b.ended) << command.name; // a failed save at exit keeps the program open
        for (const auto& entry : fs::directory_iterator(b.folder / "cases"))
            EXPECT_EQ(entry.path().extension(), ".dnm") << "left behind: " << entry.path();
    }
}

TEST(Save, AFailedSaveAsToANewFileKeepsTheFormerPath) {
    Bench b("saveas-fails");
    b.change("Smith");
    const std::string target = b.f.ctx.UserDataFolder + "/no-such-folder/smith.dnm";
    b.f.ui.queueFileDialog(target);
    b.files.mnuFileSaveAs_Click();
    EXPECT_NE(b.f.ui.messages().back().text.find("Unable to save to file"), std::string::npos);
    EXPECT_TRUE(b.f.ctx.isUntitled());
    EXPECT_EQ(b.caption, kUntitled);
    EXPECT_TRUE(b.f.ctx.DirtyFlag);
    EXPECT_TRUE(b.recentPaths().empty());
    EXPECT_FALSE(fs::exists(target));
}

// --- the unsaved-changes prompt ------------------------------------------------------------------

// Each command that replaces the case asks first; the answer decides what is saved, whether
// the command goes on, and what DirtyFlag says afterwards.
TEST(Prompt, ThreeAnswersFromEveryCommandThatReplacesTheCase) {
    enum class Command { New, Open, Recent, Exit };
    const struct {
        Command command;
        ui::Answer answer;
        bool goesOn;
        bool saved;
    } cases[] = {
        {Command::New, ui::Answer::Yes, true, true},
        {Command::New, ui::Answer::No, true, false},
        {Command::New, ui::Answer::Cancel, false, false},
        {Command::Open, ui::Answer::Yes, true, true},
        {Command::Open, ui::Answer::No, true, false},
        {Command::Open, ui::Answer::Cancel, false, false},
        {Command::Recent, ui::Answer::Yes, true, true},
        {Command::Recent, ui::Answer::No, true, false},
        {Command::Recent, ui::Answer::Cancel, false, false},
        {Command::Exit, ui::Answer::Yes, true, true},
        {Command::Exit, ui::Answer::No, true, false},
        {Command::Exit, ui::Answer::Cancel, false, false},
    };
    const char* names[] = {"New", "Open", "Recent", "Exit"};
    for (const auto& c : cases) {
        Bench b("prompt");
        const std::string next = b.makeCase("next.dnm", "Next");
        const std::string path = b.makeCase("jones.dnm", "Jones");
        b.open(path);
        b.setRecent({next, path});
        b.change("edited");
        b.calls.clear();
        const std::size_t dialogs = b.f.ui.fileDialogs().size();
        b.f.ui.queueAnswer(c.answer);
        switch (c.command) {
        case Command::New:
            b.files.mnuFileNew_Click();
            break;
        case Command::Open:
            if (c.goesOn)
                b.f.ui.queueFileDialog(next);
            b.files.mnuFileOpen_Click();
            break;
        case Command::Recent:
            b.files.mnuFileCurrentFiles_Click(0);
            break;
        case Command::Exit:
            b.files.mnuFileExit_Click();
            break;
        }
        const std::string what =
            std::string(names[int(c.command)]) + " answered " + std::to_string(int(c.answer));
        EXPECT_EQ(b.f.ui.messages().at(0).text, dnmc::LoadResString(5)) << what;
        EXPECT_EQ(b.f.ui.messages().at(0).buttons, ui::Buttons::YesNoCancel) << what;
        EXPECT_EQ(b.f.ui.messages().at(0).icon, ui::Icon::None) << what;
        EXPECT_EQ(Bench::clientOnDisk(path), c.saved ? "edited" : "Jones") << what;
        EXPECT_TRUE(b.f.ui.allAnswersUsed()) << what;
        if (c.command == Command::Exit) {
            EXPECT_EQ(b.ended, c.goesOn) << what;
            continue;
        }
        if (!c.goesOn) {
            EXPECT_EQ(b.client(), "edited") << what;
            EXPECT_TRUE(b.f.ctx.DirtyFlag) << what;
            EXPECT_EQ(b.f.ctx.CurrentFile, path) << what;
            EXPECT_EQ(b.f.ui.fileDialogs().size(), dialogs) << what;
            continue;
        }
        EXPECT_EQ(b.client(), c.command == Command::New ? "" : "Next") << what;
        EXPECT_EQ(b.f.ctx.CurrentFile, c.command == Command::New ? b.f.ctx.TemplatePath : next)
            << what;
        EXPECT_FALSE(b.f.ctx.DirtyFlag) << what;
    }
}

TEST(Prompt, YesOnAnUntitledCaseWhoseSaveAsIsCancelledStopsTheCommand) {
    for (int command = 0; command < 3; ++command) {
        Bench b("prompt-untitled");
        const std::string next = b.makeCase("next.dnm", "Next");
        b.setRecent({next});
        b.change("edited");
        b.f.ui.queueAnswer(ui::Answer::Yes);
        b.f.ui.queueFileDialog(""); // Cancel in Save As
        if (command == 0)
            b.files.mnuFileNew_Click();
        else if (command == 1)
            b.files.mnuFileOpen_Click(); // the Open dialog is never shown
        else
            b.files.mnuFileExit_Click();
        EXPECT_EQ(b.f.ui.fileDialogs().size(), 1u) << command;
        EXPECT_EQ(b.f.ui.fileDialogs()[0].mode, ui::FileDialogMode::Save) << command;
        EXPECT_TRUE(b.f.ctx.DirtyFlag) << command;
        EXPECT_EQ(b.client(), "edited") << command;
        EXPECT_FALSE(b.called("Load")) << command;
        EXPECT_FALSE(b.ended) << command;
    }
}

// "No" drops the changes only when the case is actually replaced: a command that stops after
// the prompt leaves them in the case and still flagged, so the next command asks again.
TEST(Prompt, NoFollowedByACommandThatStopsKeepsTheChangesFlagged) {
    const struct {
        const char* name;
        std::function<void(Bench&, const std::string& path)> run;
    } cases[] = {
        {"Open dialog cancelled",
         [](Bench& b, const std::string&) {
             b.f.ui.queueFileDialog("");
             b.files.mnuFileOpen_Click();
         }},
        {"the open case's own file chosen",
         [](Bench& b, const std::string& path) {
             b.f.ui.queueFileDialog(path);
             b.files.mnuFileOpen_Click();
         }},
        {"a DOS-edition file chosen",
         [](Bench& b, const std::string&) {
             b.f.ui.queueFileDialog(b.makeFile(
                 "old.dnm", std::string(reinterpret_cast<const char*>(dnmc::kDosSignature.data()),
                                        dnmc::kDosSignature.size())));
             b.files.mnuFileOpen_Click();
         }},
        {"a recent file that no longer exists",
         [](Bench& b, const std::string&) {
             b.setRecent({b.f.ctx.UserDataFolder + "/gone.dnm"});
             b.files.mnuFileCurrentFiles_Click(0);
         }},
    };
    for (const auto& c : cases) {
        Bench b("prompt-no");
        const std::string path = b.makeCase("jones.dnm", "Jones");
        b.open(path);
        b.change("edited");
        b.f.ui.queueAnswer(ui::Answer::No);
        c.run(b, path);
        EXPECT_TRUE(b.f.ctx.DirtyFlag) << c.name;
        EXPECT_EQ(b.client(), "edited") << c.name;
        EXPECT_EQ(b.f.ctx.CurrentFile, path) << c.name;
        EXPECT_EQ(Bench::clientOnDisk(path), "Jones") << c.name;
        EXPECT_TRUE(b.f.ui.allAnswersUsed()) << c.name;
    }
}

} // namespace
