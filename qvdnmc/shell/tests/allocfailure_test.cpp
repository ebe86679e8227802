// Commands of the main window with one allocation failing, each in turn: File > Save, Save As,
// Open, New and Exit, opening the state death tax dialog and its Load Table, a sheet item of the
// Edit menu, and printing a tab. Armed with k, the binary's own operator new (failingnew.h)
// fails the k-th allocation the command makes, for k = 1, 2, ... until the command runs through
// without meeting it. After each run the program lives and the case is as it was, with its
// name, its content and its changed mark, on its sheet with its lists shown, and the file on
// disk and the settings are whole: the old ones, or the command's in full. The preparer is told
// at most one message, in plain words ("there is not enough memory"). The commands the
// preparer chooses run as the event loop runs them, inside the dispatch of an event, where the
// program's application object answers a failure that gets out of them.
//
// A run costs what comes before its failure, so the sweep of a command of many allocations
// fails every n-th of them only: opening a case of the earlier data version every
// kFromBeforeStride-th, and New, Exit with its save, Load Table and printing each by a stride of
// its own, so that each sweep takes seconds. Under AddressSanitizer a run costs ten times more,
// and every sweep fails every kSanitizerStride-th of those. DNMC_ALLOC_STRIDE=n makes every
// sweep fail every n-th (1: every allocation).
//
// ctest runs the binary as shards side by side: with DNMC_TEST_SHARD=i/n, a sweep takes the
// i-th of every n of its values of k (counting from 0), so the n shards together take every
// one, and each shard still fails allocations from the first phase of a command to its last.
#include "common/testing/tempfolder.h"
#include "dnmc/case/settingsstore.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/strings.h"
#include "dnmc/estate/statetable.h"
#include "dnmc/estate/statetablefile.h"
#include "failingnew.h"
#include "shellfixture.h"
#include "wbcore/workbookdocument.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <type_traits>

using namespace dnmc;
using namespace dnmc::testing;

namespace {

constexpr long kFromBeforeStride = 29;
constexpr long kNewStride = 17;       // the template read and set up: 45,000 allocations
constexpr long kSaveStride = 7;       // Exit with its save: 15,000
constexpr long kLoadTableStride = 11; // the case copied with the table in: 40,000
constexpr long kPrintStride = 2;      // each run prints: 700

// Which of the sweeps' values of k this run takes: every `count`-th from the `index`-th.
struct Shard {
    long index = 0;
    long count = 1;
};

Shard shardOfThisRun() {
    const char* given = std::getenv("DNMC_TEST_SHARD");
    Shard shard;
    if (given == nullptr || std::sscanf(given, "%ld/%ld", &shard.index, &shard.count) != 2 ||
        shard.count < 1 || shard.index < 0 || shard.index >= shard.count)
        return {};
    return shard;
}
#if defined(__SANITIZE_ADDRESS__)
constexpr long kSanitizerStride = 97;
#else
constexpr long kSanitizerStride = 1;
#endif

// What a command that fails must leave as it was.
struct CaseState {
    std::string file;
    bool dirty = false;
    std::string caption;
    std::vector<std::string> recent;
    wb::WorkbookDocument content;
    int sheet = 0;
    int lists = 0; // the list widgets the sheet on view shows
    bool operator==(const CaseState&) const = default;
};

// Which parts of two states differ, for a failure's message.
std::string differences(const CaseState& a, const CaseState& b) {
    std::string parts;
    const auto differ = [&parts](bool same, const std::string& what) {
        if (!same)
            parts += " " + what;
    };
    differ(a.file == b.file, "path (" + b.file + ")");
    differ(a.dirty == b.dirty, "changed mark");
    differ(a.caption == b.caption, "caption (" + b.caption + ")");
    differ(a.recent == b.recent, "recent files");
    differ(a.sheet == b.sheet, "sheet on view");
    differ(a.lists == b.lists, "lists shown (" + std::to_string(b.lists) + ")");
    for (std::size_t i = 0; i < std::min(a.content.sheets.size(), b.content.sheets.size()); ++i)
        differ(a.content.sheets[i] == b.content.sheets[i], "sheet " + std::to_string(i + 1));
    differ(a.content == b.content, "content");
    return parts;
}

// The client of a case file as a new read of it finds it; nothing for a file that is not a
// whole case.
std::optional<std::string> clientOnDisk(const std::string& path) {
    try {
        wb::Workbook read;
        int type = 0;
        read.ReadFile(path, type);
        return read.TextSRC(1, 9, 3);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool toldOfMemory(const std::string& text) {
    return text.find("there is not enough memory") != std::string::npos ||
           text.find("There is not enough memory") != std::string::npos;
}

// Runs a command inside the dispatch of an event, as the event loop runs the preparer's click or
// key: a failure that gets out of the command meets the application's answer there
// (dnmc::Application), as it does in the program. Made before the sweep, it allocates nothing.
class Dispatch : public QObject {
public:
    template <typename Act> void operator()(Act&& act) {
        m_act = [](void* a) { (*static_cast<std::remove_reference_t<Act>*>(a))(); };
        m_arg = &act;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(this, &event);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_act(m_arg);
        return true;
    }

private:
    void (*m_act)(void*) = nullptr;
    void* m_arg = nullptr;
};

// While it lives, `act` sees the modal window at every turn of the event loop, as a preparer
// who answers the windows a command opens: the test's own allocations there are its to pause.
class ModalAnswers {
public:
    explicit ModalAnswers(std::function<void(QWidget*)> act) : m_act(std::move(act)) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* window = QApplication::activeModalWidget())
                m_act(window);
        });
        m_timer.start();
    }

private:
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
};

// Two cases saved, jones.dnm and smith.dnm, and jones.dnm open with a change typed that is not
// saved: the case every run starts from.
class AllocFailure : public ShellTest {
protected:
    void SetUp() override {
        startShown();
        main().CloseSplash();
        jones = (root.folder() / "jones.dnm").string();
        smith = (root.folder() / "smith.dnm").string();
        saveAs("Smith", smith);
        saveAs("Jones", jones);
        openJonesChanged();
    }

    void type(const std::string& client) {
        book().EntrySRC(1, 9, 3, client);
        main().ctx.DirtyFlag = true;
    }
    void saveAs(const std::string& client, const std::string& path) {
        type(client);
        dialogAnswer(path);
        main().commands.mnuFileSaveAs_Click();
    }
    void openJonesChanged() {
        main().ctx.DirtyFlag = false;
        dialogAnswer(jones);
        main().commands.mnuFileOpen_Click();
        ASSERT_EQ(main().ctx.CurrentFile, jones);
        type("Jones, as typed");
        main().worksheetItem(sheets::CRA_One)->trigger(); // a sheet with lists
        QCoreApplication::processEvents(); // the window's layout of the case's sheets
    }

    // The file dialog's next answer; topUpDialog gives one when every answer queued has been
    // taken (a run that failed before its dialog leaves its answer to the next).
    void dialogAnswer(const std::string& path) {
        ui.queueFileDialog(path);
        ++m_queued;
    }
    void topUpDialog(const std::string& path) {
        if (ui.fileDialogs().size() >= m_queued)
            dialogAnswer(path);
    }

    CaseState state() {
        std::vector<std::string> recent;
        for (const auto& item : main().ctx.recentFiles)
            recent.push_back(item.Caption);
        int lists = 0;
        QWidget* viewport = book().findChild<QAbstractScrollArea*>()->viewport();
        for (const QListWidget* list : viewport->findChildren<QListWidget*>())
            lists += list->isVisibleTo(viewport) ? 1 : 0;
        return {main().ctx.CurrentFile,
                main().ctx.DirtyFlag,
                main().windowTitle().toStdString(),
                recent,
                book().workbook().toDocument(),
                book().Sheet(),
                lists};
    }

    // Runs `command` with its k-th allocation failing for k = 1, 2, ... (every `stride`-th,
    // unless DNMC_ALLOC_STRIDE says otherwise; of those, the shard's share) until it runs
    // through, `prepare` before each run
    // (the answers it may take). `check` looks at each run that met its failure, with the
    // messages it showed, and puts back what a run that got through its work changed.
    void sweep(const std::function<void()>& prepare, const std::function<void()>& command,
               const std::function<void(std::int64_t, const std::vector<std::string>&)>& check,
               long stride = 1) {
        stride *= kSanitizerStride;
        if (const char* given = std::getenv("DNMC_ALLOC_STRIDE"))
            stride = std::max(1L, std::strtol(given, nullptr, 10));
        const Shard shard = shardOfThisRun();
        for (std::int64_t k = 1 + shard.index * stride;; k += shard.count * stride) {
            prepare();
            const std::size_t shown = ui.messages().size();
            failingnew::arm(k);
            command();
            const failingnew::Count count = failingnew::disarm();
            QCoreApplication::processEvents(); // what the event loop runs next
            ASSERT_EQ(ended, 0) << "k " << k;
            if (!count.failed) {
                std::cout << "the command ran through at k " << k << ", of " << count.allocations
                          << " allocations\n";
                return;
            }
            check(k, messagesSince(shown));
            if (m_failures > 20)
                return;
        }
    }

    // At most one message besides the prompt, and that one of the memory.
    void expectTold(std::int64_t k, std::vector<std::string> texts) {
        std::erase(texts, LoadResString(5));
        if (texts.size() > 1)
            fail(k, "told " + std::to_string(texts.size()) + " messages: " + texts.back());
        else if (texts.size() == 1 && !toldOfMemory(texts[0]))
            fail(k, "told: " + texts[0]);
    }
    void expectKept(std::int64_t k, const CaseState& before) { expectKept(k, before, state()); }
    void expectKept(std::int64_t k, const CaseState& before, const CaseState& now) {
        if (!(now == before))
            fail(k, "the case changed:" + differences(before, now));
    }
    void fail(std::int64_t k, const std::string& what) {
        ++m_failures;
        ADD_FAILURE() << "k " << k << ": " << what;
    }

    // File > Open of `file` swept: the case that was open stays, or the file's case comes in.
    void openSweep(const std::string& file, long stride);
    // File > New and File > Exit swept, the save prompt answered `answer`.
    void newSweep(ui::Answer answer);
    void exitSweep(ui::Answer answer);

    // The program started again after a run ended it, with the case every run starts from.
    void startAgain() {
        startShown();
        main().CloseSplash();
        openJonesChanged();
    }

    // The estate worksheet on view with its state death tax line active, where Edit opens the
    // state death tax dialog.
    void showStateTaxLine() {
        main().worksheetItem(sheets::EstateTax)->trigger();
        const auto [row, col] = cellOf("dcStateCalc_H");
        book().SetActiveCell(row, col);
        QCoreApplication::processEvents();
    }

    // Whether the save prompt's Yes saved jones.dnm, which it must write whole if at all; the
    // file is put back as `bytes` for the next run, and the save's own message taken out of
    // `texts`.
    bool promptSaved(std::int64_t k, ui::Answer answer, const std::string& bytes,
                     std::vector<std::string>& texts) {
        const bool saved = common::testing::readText(jones) != bytes;
        if (saved && (answer != ui::Answer::Yes || clientOnDisk(jones) != "Jones, as typed"))
            fail(k, "the file is not the case");
        std::erase(texts, jones + " " + LoadResString(11));
        common::testing::writeText(jones, bytes);
        return saved;
    }

    // The prompt's answer, given as it shows.
    void answerPrompt(ui::Answer answer) {
        ui.whileMessageOpen = [this, answer](const ui::MessageBox& box) {
            const failingnew::Paused answering;
            if (box.buttons == ui::Buttons::YesNoCancel)
                ui.queueAnswer(answer);
        };
    }

    std::string jones, smith;
    Dispatch dispatch;

private:
    std::size_t m_queued = 0;
    int m_failures = 0;
};

TEST_F(AllocFailure, SaveKeepsTheCaseAndTheFileWhole) {
    const CaseState before = state();
    const std::string bytes = common::testing::readText(jones);
    sweep([] {}, [&] { main().commands.mnuFileSave_Click(); },
          [&](std::int64_t k, const std::vector<std::string>& texts) {
              if (common::testing::readText(jones) == bytes) {
                  expectKept(k, before);
                  expectTold(k, texts);
                  return;
              }
              // Written: the case is saved, and the file holds it whole.
              if (clientOnDisk(jones) != "Jones, as typed")
                  fail(k, "the file is not the case");
              if (main().ctx.DirtyFlag || main().ctx.CurrentFile != jones)
                  fail(k, "the written case is not saved under its name");
              common::testing::writeText(jones, bytes);
              main().ctx.DirtyFlag = true;
          });
}

TEST_F(AllocFailure, SaveAsKeepsTheCaseAndTheFileWhole) {
    const CaseState before = state();
    const auto recent = main().ctx.recentFiles;
    const std::string copy = (root.folder() / "copy.dnm").string();
    sweep([&] { topUpDialog(copy); }, [&] { main().commands.mnuFileSaveAs_Click(); },
          [&](std::int64_t k, const std::vector<std::string>& texts) {
              if (!fs::exists(copy)) {
                  expectKept(k, before);
                  expectTold(k, texts);
                  return;
              }
              // Written: the case is saved under its new name, and the file holds it whole.
              if (clientOnDisk(copy) != "Jones, as typed")
                  fail(k, "the file is not the case");
              if (main().ctx.DirtyFlag || main().ctx.CurrentFile != copy)
                  fail(k, "the written case is not saved under its new name");
              fs::remove(copy);
              main().ctx.CurrentFile = jones;
              main().ctx.DirtyFlag = true;
              main().ctx.recentFiles = recent;
              main().RefreshRecentFileMenu();
              main().UpdateCaption();
          });
    EXPECT_EQ(clientOnDisk(copy), "Jones, as typed");
}

TEST_F(AllocFailure, OpenKeepsTheOpenCaseAndTheFileWhole) {
    openSweep(smith, 1);
}

TEST_F(AllocFailure, OpenOfACaseFromBeforeKeepsTheOpenCaseAndTheFileWhole) {
    const fs::path earlier = root.folder() / "grat-2005.dnm";
    fs::copy_file(fs::path(std::getenv("DNMC_SOURCE_DIR")) / "qvdnmc/shell/tests/oldcases" /
                      "grat-2005.dnm",
                  earlier);
    openSweep(earlier.string(), kFromBeforeStride);
}

void AllocFailure::openSweep(const std::string& file, long stride) {
    const std::optional<std::string> client = clientOnDisk(file);
    const std::string bytes = common::testing::readText(file);
    CaseState before = state();
    // The prompt's answer is given as it shows: a message box of OK alone would take one
    // queued before it.
    ui.whileMessageOpen = [this](const ui::MessageBox& box) {
        const failingnew::Paused answering;
        if (box.buttons == ui::Buttons::YesNoCancel)
            ui.queueAnswer(ui::Answer::No); // the typed change: not saved
    };
    sweep([&] { topUpDialog(file); }, [&] { main().commands.mnuFileOpen_Click(); },
          [&](std::int64_t k, const std::vector<std::string>& texts) {
              if (common::testing::readText(file) != bytes)
                  fail(k, "the file opened changed");
              if (main().ctx.CurrentFile != file) {
                  expectKept(k, before);
                  expectTold(k, texts);
                  return;
              }
              // Opened: the failure came once the case was open and set up, and is not told.
              if (book().TextSRC(1, 9, 3) != client)
                  fail(k, "the case opened is not the file's");
              for (const std::string& text : texts) {
                  if (toldOfMemory(text))
                      fail(k, "an open that went through told: " + text);
              }
              // The runs after start from the case opened and changed again.
              openJonesChanged();
              before = state();
          },
          stride);
}

// --- File > New and File > Exit ------------------------------------------------------------------

TEST_F(AllocFailure, NewKeepsTheCaseUntilTheTemplateIsIn) {
    newSweep(ui::Answer::Yes);
    openJonesChanged();
    newSweep(ui::Answer::No);
}

void AllocFailure::newSweep(ui::Answer answer) {
    const std::string bytes = common::testing::readText(jones);
    CaseState before = state();
    const auto expectNewCase = [this](std::int64_t k) {
        if (!main().ctx.isUntitled() || main().ctx.DirtyFlag ||
            main().windowTitle() != "Dunmarrow - <Untitled>" || book().TextSRC(1, 9, 3) != "")
            fail(k, "the new case is not the template's, untitled and without changes");
    };
    answerPrompt(answer);
    sweep([] {}, [this] { dispatch([this] { main().mnuFileNew->trigger(); }); },
          [&](std::int64_t k, std::vector<std::string> texts) {
              const bool saved = promptSaved(k, answer, bytes, texts);
              if (main().ctx.isUntitled()) {
                  // The failure came once the new case was in, and is not told.
                  expectNewCase(k);
                  for (const std::string& text : texts) {
                      if (toldOfMemory(text))
                          fail(k, "a New that went through told: " + text);
                  }
                  // The runs after start from the case opened and changed again.
                  openJonesChanged();
                  before = state();
                  return;
              }
              CaseState expected = before;
              expected.dirty = !saved;
              expectKept(k, expected);
              expectTold(k, texts);
              main().ctx.DirtyFlag = true;
          },
          kNewStride);
    expectNewCase(0);
    common::testing::writeText(jones, bytes);
}

TEST_F(AllocFailure, ExitWithYesSavesAndWritesTheSettingsWholeOrKeepsTheProgram) {
    exitSweep(ui::Answer::Yes);
}

TEST_F(AllocFailure, ExitWithNoWritesTheSettingsWholeOrKeepsTheProgram) {
    exitSweep(ui::Answer::No);
}

void AllocFailure::exitSweep(ui::Answer answer) {
    const std::string bytes = common::testing::readText(jones);
    const fs::path hiveFile = root.hiveFile("HKEY_CURRENT_USER");
    const std::string hive = common::testing::readText(hiveFile);
    // The recent-file list as the store holds it: before the exit, and as the exit writes it.
    const auto stored = [] {
        std::vector<std::string> files;
        for (const char* name : {"File1", "File2", "File3", "File4"}) {
            RegValue value;
            GetRegSetting(settings::HKEY_CURRENT_USER, kRecentFilesKey, name, value);
            files.push_back(RegText(value));
        }
        return files;
    };
    const std::vector<std::string> listed = stored();
    const std::vector<std::string> exited = {jones, smith, "", ""};
    ASSERT_NE(listed, exited);
    const CaseState before = state();
    std::set<std::string> written; // the hive files the exits that wrote the settings left
    bool over = false;
    answerPrompt(answer);
    sweep([] {},
          [&] {
              dispatch([this] { main().mnuFileExit->trigger(); });
              over = std::exchange(ended, 0) != 0;
          },
          [&](std::int64_t k, std::vector<std::string> texts) {
              const bool saved = promptSaved(k, answer, bytes, texts);
              // The settings are the ones before the exit or the exit's, whole, in the file and
              // in the store alike.
              const std::string now = common::testing::readText(hiveFile);
              if (now != hive)
                  written.insert(now);
              if (stored() != (now == hive ? listed : exited))
                  fail(k, "the recent files stored are neither the list before nor the exit's");
              if (over) {
                  // Ended once the settings were written, as the exit asked.
                  if (now == hive || (answer == ui::Answer::Yes && !saved))
                      fail(k,
                           "the program ended before the case was saved and the settings written");
                  startAgain(); // reads the recent files the exit wrote
                  common::testing::writeText(hiveFile, hive);
                  return;
              }
              common::testing::writeText(hiveFile, hive);
              CaseState expected = before;
              expected.dirty = !saved;
              expectKept(k, expected);
              expectTold(k, texts);
              main().ctx.DirtyFlag = true;
          },
          answer == ui::Answer::Yes ? kSaveStride : 1);
    EXPECT_TRUE(over);
    EXPECT_EQ(stored(), exited);
    for (const std::string& file : written)
        EXPECT_EQ(file, common::testing::readText(hiveFile))
            << "an exit wrote part of the settings";
    if (answer == ui::Answer::Yes) {
        EXPECT_EQ(clientOnDisk(jones), "Jones, as typed");
    }
}

// --- the state death tax dialog
// -------------------------------------------------------------------

constexpr const char* kStateDialog = "State Death/Inheritance Tax Method";

TEST_F(AllocFailure, OpeningTheStateDialogKeepsTheCase) {
    showStateTaxLine();
    // The dialog answered with OK once it shows: the opening is what the sweep fails.
    QDialog* dialog = nullptr;
    ModalAnswers ok([&](QWidget* window) {
        if (window->windowTitle() != kStateDialog)
            return;
        failingnew::disarm();
        dialog = qobject_cast<QDialog*>(window);
        button(window, "OK")->click();
    });
    // Once opened, the state table keeps the view the dialog gives it.
    main().mnuEditEditF2->trigger();
    ASSERT_NE(dialog, nullptr);
    const CaseState before = state();
    sweep([] {}, [this] { dispatch([this] { main().mnuEditEditF2->trigger(); }); },
          [&](std::int64_t k, const std::vector<std::string>& texts) {
              if (dialog->isVisible()) {
                  fail(k, "the dialog was left shown");
                  dialog->hide();
              }
              expectKept(k, before);
              expectTold(k, texts);
          });
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(AllocFailure, LoadTableLoadsTheTableWholeOrNotAtAll) {
    // Three rows in the place of the template's two.
    const std::vector<StateTableRow> rows = {{"0", "0.05", "0"},
                                             {"1000000", "0.1", "=E52+(C53-C52)*D52"},
                                             {"10000000", "0.2", "=E53+(C54-C53)*D53"}};
    const fs::path file = root.folder() / "state.dnt";
    WriteStateTableFile(file, rows);
    showStateTaxLine();
    bool swept = false;
    ModalAnswers inDialog([&](QWidget* window) {
        if (window->windowTitle() != kStateDialog || std::exchange(swept, true))
            return;
        for (QRadioButton* option : window->findChildren<QRadioButton*>()) {
            if (option->text() == "State tax is computed per table")
                option->click();
        }
        QPushButton* load = button(window, "Load Table");
        ASSERT_TRUE(load != nullptr && load->isEnabled());
        const std::vector<StateTableRow> old = StateTableRows(book().workbook());
        CaseState before = state();
        sweep([&] { topUpDialog(file.string()); }, [&] { dispatch([load] { load->click(); }); },
              [&](std::int64_t k, const std::vector<std::string>& texts) {
                  const std::vector<StateTableRow> now = StateTableRows(book().workbook());
                  if (now == old) {
                      expectKept(k, before);
                      expectTold(k, texts);
                      return;
                  }
                  // Loaded whole: the failure came after, and is not told.
                  if (now != rows || !main().ctx.DirtyFlag)
                      fail(k, "the table is neither the case's nor the file's, whole");
                  if (!texts.empty())
                      fail(k, "a load that went through told: " + texts.back());
                  LoadStateTableRows(book().workbook(), old);
                  main().ctx.DirtyFlag = before.dirty;
                  before = state();
              },
              kLoadTableStride);
        EXPECT_EQ(StateTableRows(book().workbook()), rows);
        button(window, "OK")->click();
    });
    main().mnuEditEditF2->trigger();
    EXPECT_TRUE(swept);
}

// --- the Edit menu's sheet items and printing
// ------------------------------------------------------

// The case without what a look at its sheets changes: where each sheet's view stands, and the
// sheet on view with its lists.
CaseState withoutViews(CaseState state) {
    for (wb::SheetRecord& sheet : state.content.sheets)
        sheet.view = {};
    state.content.activeSheet = 0;
    state.sheet = 0;
    state.lists = 0;
    return state;
}

TEST_F(AllocFailure, ASheetItemOfTheEditMenuKeepsTheCase) {
    // From the first sheet, with the trust strips hidden and the lists of the sheet chosen not
    // made yet: the command shows the strips and makes the lists. The case goes aside and back,
    // and the grid drops what it made.
    const auto fromTheFirstSheet = [this] {
        wb::Workbook aside;
        book().workbook().swapContent(aside);
        book().workbook().swapContent(aside);
        main().worksheetItem(sheets::Info)->trigger();
        QCoreApplication::processEvents();
    };
    const auto choose = [this](int sheet) { main().worksheetItem(sheet)->trigger(); };
    // The lists each sheet the command may leave on view shows.
    std::map<int, int> lists;
    for (const int sheet : {sheets::CRU_One, sheets::CRA_One, sheets::Info}) {
        choose(sheet);
        QCoreApplication::processEvents();
        lists[sheet] = state().lists;
    }
    ASSERT_GT(lists[sheets::CRU_One], 0);
    const CaseState before = withoutViews(state());
    sweep(
        fromTheFirstSheet, [&] { dispatch([&] { choose(sheets::CRU_One); }); },
        [&](std::int64_t k, const std::vector<std::string>& texts) {
            const CaseState now = state();
            expectKept(k, before, withoutViews(now));
            expectTold(k, texts);
            if (!lists.contains(now.sheet) || lists[now.sheet] != now.lists)
                fail(k, "sheet " + std::to_string(now.sheet) + " shows " +
                            std::to_string(now.lists) + " lists");
        });
    EXPECT_EQ(book().Sheet(), sheets::CRU_One);
}

TEST_F(AllocFailure, PrintingATabKeepsTheCaseAndItsView) {
    const fs::path pdf = root.folder() / "estate.pdf";
    book().printToFile(pdf);
    // The preparer chooses the tab and its report and clicks Print, and accepts the print
    // dialog; the click is the command's, as the event loop delivers it.
    ModalAnswers answers([](QWidget* window) {
        const failingnew::Paused answering;
        if (auto* print = qobject_cast<QPrintDialog*>(window)) {
            print->accept();
            return;
        }
        if (window->windowTitle() != "Select Sheets to Print")
            return;
        button(window, "Estate Tax")->click();
        for (QCheckBox* box : window->findChildren<QCheckBox*>())
            box->setChecked(box->text() == "Estate Tax: Main Worksheet");
        QMetaObject::invokeMethod(button(window, "Print"), &QPushButton::click,
                                  Qt::QueuedConnection);
    });
    // Printed once before: the print leaves the page setup and print range it gives the report.
    main().mnuFilePrint->trigger();
    ASSERT_TRUE(fs::exists(pdf));
    QCoreApplication::processEvents();
    const CaseState before = state();
    const std::string bytes = common::testing::readText(jones);
    // A print that fails shows every drawing object of the sheet printed again, those the
    // print hid and any other: the case is the same but for that.
    const auto allShown = [](CaseState state) {
        for (wb::SheetRecord& sheet : state.content.sheets) {
            for (const wb::DrawingObject& object : sheet.objects.objects())
                sheet.objects.setObjectVisible(object.id, true);
        }
        state.lists = 0;
        return state;
    };
    sweep([&] { fs::remove(pdf); },
          [this] { dispatch([this] { main().mnuFilePrint->trigger(); }); },
          [&](std::int64_t k, const std::vector<std::string>& texts) {
              if (common::testing::readText(jones) != bytes)
                  fail(k, "the case file changed");
              expectKept(k, allShown(before), allShown(state()));
              expectTold(k, texts);
          },
          kPrintStride);
    const std::vector<std::string> pages = common::testing::pdfTextPages(pdf);
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages[0].find("Jones, as typed"), std::string::npos) << pages[0];
}

} // namespace
