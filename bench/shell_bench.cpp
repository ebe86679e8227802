// The program's start and its sheet switch.
//
// BM_StartToFirstPaint starts the built program offscreen with a settings root of its own
// (after one start that registers the case-file type, so each measured start is an ordinary
// one) and waits for the line it prints at its main window's first paint; the time is the
// program's own from main to that paint, and rss_MB its resident memory at that moment.
// BM_SheetSwitch moves between two sheets of different groups through the general tab strip,
// with the strips' show and hide, the layout and the repaint of what changed.
// BM_OpenCaseWithManyLists opens through File > Open a case of this version that holds
// thousands of lists its template lacks (on one sheet, or on every sheet), with the main
// window's set-up of every sheet, and then visits every sheet; placed down the sheet or all at
// one spot in view, or each at a place of its own in view; BM_OpenCaseWithOptionGroups one of
// a hundred option groups of ten thousand items, each at a place of its own in view.
// list_widgets and option_groups count the widgets the grid holds for the case at the end.
// Goal: well under a second.
#include "common/testing/programfolder.h"
#include "dnmc/case/casecontext.h"
#include "dnmc/casefiles/testing/craftedcase.h"
#include "dnmc/shell/frmmain.h"
#include "dnmc/shell/tabstrip.h"
#include "uiservices/scripteduiservices.h"
#include "wbcore/workbookfile.h"
#include "wbview/f1book.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QButtonGroup>
#include <QListWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string scratch(const char* name) {
    const fs::path folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

struct StartResult {
    double paintMs = -1; // as the program reports it, from main
    double rssMb = 0;
};

double residentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

StartResult startProgram(const std::string& folder) {
    const std::string program = (common::testing::programFolder() / "qvdnmc").string();
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0) {
            env.push_back(entry);
        }
    }
    for (const std::string& extra :
         {"HOME=" + folder + "/home", "DNMC_SETTINGS_ROOT=" + folder + "/registry",
          "XDG_DATA_HOME=" + folder + "/data", std::string("QT_QPA_PLATFORM=offscreen"),
          std::string("DNMC_STARTUP_REPORT=1")}) {
        env.push_back(extra);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    StartResult result;
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    std::string output;
    while (output.find('\n') == std::string::npos) {
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, 30000) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(n));
    }
    result.rssMb = residentMb(pid);
    const std::string prefix = "qvdnmc: first paint after ";
    if (output.rfind(prefix, 0) == 0) {
        result.paintMs = std::stod(output.substr(prefix.size()));
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    return result;
}

void BM_StartToFirstPaint(benchmark::State& state) {
    const std::string folder = scratch("dnmc-bench-start");
    startProgram(folder); // the first start registers the case-file type
    double rss = 0;
    for (auto _ : state) {
        const StartResult result = startProgram(folder);
        if (result.paintMs < 0) {
            state.SkipWithError("the program did not report its first paint");
            break;
        }
        state.SetIterationTime(result.paintMs / 1000.0);
        rss = std::max(rss, result.rssMb);
    }
    state.counters["rss_MB"] = rss;
    fs::remove_all(folder);
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void ensureApplication() {
    static int argc = 1;
    static char name[] = "shell_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(argc, argv);
    }
}

// The main window started offscreen with a settings root of its own in `folder`, shown and
// its splash closed, as a user finds it.
struct RunningProgram {
    ui::ScriptedUiServices ui;
    std::unique_ptr<dnmc::frmMain> window;

    explicit RunningProgram(const std::string& folder) {
        ensureApplication();
        ::setenv("DNMC_SETTINGS_ROOT", (folder + "/registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        dnmc::StartOptions options;
        options.appFolder = common::testing::programFolder().string() + "/";
        options.documentsFolder = folder + "/Documents";
        options.refreshDesktopCaches = false;
        options.endProgram = [] {};
        window = std::make_unique<dnmc::frmMain>(ui, options);
        window->start();
        window->show();
        ui.advance(dnmc::frmMain::kFocusTimerMs);
        window->CloseSplash();
        QCoreApplication::processEvents();
    }
    ~RunningProgram() { window->ctx.DirtyFlag = false; } // closing asks nothing
};

void BM_SheetSwitch(benchmark::State& state) {
    const std::string folder = scratch("dnmc-bench-switch");
    {
        RunningProgram program(folder);
        int group = 1;
        for (auto _ : state) {
            group = group == 1 ? 3 : 1; // the estate worksheet and a charitable trust sheet
            program.window->SSGeneralTabs->CurrentTab(group);
            // The layout and the repaint of what changed, as the event loop would run them.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_SheetSwitch)->Unit(benchmark::kMillisecond);

// Opens `file` through File > Open `state` times, visiting every sheet after each open as the
// event loop would show them; the case must come in whole, with at least `objects` objects on
// its first sheet. option_groups and list_widgets count the widgets the grid holds at the end.
void openAndVisit(benchmark::State& state, const std::string& folder, const std::string& file,
                  int objects) {
    RunningProgram program(folder);
    dnmc::frmMain& window = *program.window;
    wbview::F1Book& grid = *window.F1Book1;
    for (auto _ : state) {
        program.ui.queueFileDialog(file);
        window.mnuFileOpen->trigger();
        for (int sheet = 1; sheet <= grid.SheetCount(); ++sheet) {
            grid.Sheet(sheet);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // The next open must read the file again, not take it for the open case.
        window.ctx.CurrentFile.clear();
        window.ctx.DirtyFlag = false;
    }
    if (grid.workbook().objects(1).objects().size() < static_cast<std::size_t>(objects) ||
        !program.ui.messages().empty())
        state.SkipWithError("the case was not opened with its objects");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* viewport = grid.findChild<QAbstractScrollArea*>()->viewport();
    state.counters["list_widgets"] =
        static_cast<double>(viewport->findChildren<QListWidget*>().size());
    state.counters["option_groups"] =
        static_cast<double>(viewport->findChildren<QButtonGroup*>().size());
}

// Arguments: lists a sheet, on every sheet (1) or on the first only (0), where: down the sheet
// one a row (0), all at one spot in view (1), or each at a place of its own in view (2), a
// hundred a line.
void BM_OpenCaseWithManyLists(benchmark::State& state) {
    const int lists = static_cast<int>(state.range(0));
    const std::int64_t where = state.range(2);
    const std::string folder = scratch("dnmc-bench-lists");
    const std::string file = folder + "/lists.dnm";
    wb::writeWorkbookFile(
        file, dnmc::testing::templateWithLists(state.range(1) != 0 ? 38 : 1, lists, [&](int i) {
            switch (where) {
            case 0:
                return wb::ObjectPosition{600, 255 * i, 1800, 600};
            case 1:
                return wb::ObjectPosition{600, 600, 1800, 600};
            default:
                return wb::ObjectPosition{600 + 60 * (i % 100), 600 + 45 * (i / 100), 60, 45};
            }
        }));
    openAndVisit(state, folder, file, lists);
    fs::remove_all(folder);
}
BENCHMARK(BM_OpenCaseWithManyLists)
    ->Args({0, 0, 0})
    ->Args({10000, 0, 0})
    ->Args({10000, 0, 1})
    ->Args({10000, 0, 2})
    ->Args({2000, 1, 0})
    ->Args({2000, 1, 1})
    ->Unit(benchmark::kMillisecond);

// Arguments: option groups on the first sheet, each at a place of its own in view, ten a line;
// items a group.
void BM_OpenCaseWithOptionGroups(benchmark::State& state) {
    const int groups = static_cast<int>(state.range(0));
    const int items = static_cast<int>(state.range(1));
    const std::string folder = scratch("dnmc-bench-groups");
    const std::string file = folder + "/groups.dnm";
    const auto group = [&](int i) {
        wb::DrawingObject made;
        made.name = "optMade" + std::to_string(i);
        made.kind = wb::DrawingObject::Kind::OptionGroup;
        for (int item = 1; item <= items; ++item)
            made.items.push_back("Choice " + std::to_string(item));
        made.value = 1;
        made.position = {600 + 600 * (i % 10), 600 + 300 * (i / 10), 600, 300};
        return made;
    };
    wb::writeWorkbookFile(file, dnmc::testing::templateWithObjects(1, groups, group));
    openAndVisit(state, folder, file, groups);
    fs::remove_all(folder);
}
BENCHMARK(BM_OpenCaseWithOptionGroups)->Args({100, 10000})->Unit(benchmark::kMillisecond);

} // namespace
