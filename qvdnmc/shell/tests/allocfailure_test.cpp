// File > Save, Save As and Open of the main window with one allocation failing, each in turn:
// armed with k, the binary's own operator new (failingnew.h) fails the k-th allocation the
// command makes, for k = 1, 2, ... until the command runs through without meeting it. After
// each run the program lives and the case is as it was, with its name, its content and its
// changed mark, on its sheet with its lists shown, and the file on disk is whole: the old one,
// or the case written in full. The preparer is told at most one message, in plain words
// ("there is not enough memory").
//
// Opening a case of the earlier data version makes four times the allocations of the others,
// and a run costs what comes before its failure: that sweep fails every kFromBeforeStride-th.
// Under AddressSanitizer a run costs ten times more, and every sweep fails every
// kSanitizerStride-th of those. DNMC_ALLOC_STRIDE=n makes every sweep fail every n-th (1:
// every allocation).
//
// ctest runs the binary as shards side by side: with DNMC_TEST_SHARD=i/n, a sweep takes the
// i-th of every n of its values of k (counting from 0), so the n shards together take every
// one, and each shard still fails allocations from the first phase of a command to its last.
#include "common/testing/tempfolder.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/strings.h"
#include "failingnew.h"
#include "shellfixture.h"
#include "wbcore/workbookdocument.h"

#include <QListWidget>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace dnmc;
using namespace dnmc::testing;

namespace {

constexpr long kFromBeforeStride = 29;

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
    void expectKept(std::int64_t k, const CaseState& before) {
        const CaseState now = state();
        if (!(now == before))
            fail(k, "the case changed:" + differences(before, now));
    }
    void fail(std::int64_t k, const std::string& what) {
        ++m_failures;
        ADD_FAILURE() << "k " << k << ": " << what;
    }

    // File > Open of `file` swept: the case that was open stays, or the file's case comes in.
    void openSweep(const std::string& file, long stride);

    std::string jones, smith;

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

} // namespace
