// Opening and saving a case through the program's own File > Open and File > Save: a full case
// (the built template with a value typed into every input cell of every sheet), read into the
// main window's grid with the data-version check and the set-up that follows, or stamped with
// the data version, recalculated and written atomically. Goal: each under 20 ms median.
// Offscreen; the calls into the main window and the other subsystems are left empty.
// Run: build/bench/casefiles_bench --benchmark_repetitions=5
#include "common/testing/programfolder.h"
#include "dnmc/case/casecontext.h"
#include "dnmc/case/version.h"
#include "dnmc/casefiles/casefiles.h"
#include "uiservices/scripteduiservices.h"
#include "wbview/f1book.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

void ensureApplication() {
    static int argc = 1;
    static char name[] = "casefiles_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(argc, argv);
    }
}

// The program's case objects around one grid, holding a full case.
struct Program {
    ui::ScriptedUiServices ui;
    std::unique_ptr<wbview::F1Book> book;
    std::unique_ptr<dnmc::CaseContext> ctx;
    std::unique_ptr<dnmc::CaseFiles> files;
    fs::path folder;
    int inputCells = 0;

    Program() {
        ensureApplication();
        book = std::make_unique<wbview::F1Book>(ui);
        ctx = std::make_unique<dnmc::CaseContext>(ui, *book);
        files = std::make_unique<dnmc::CaseFiles>(*ctx);
        ctx->TemplatePath = common::testing::builtTemplatePath().string();
        ctx->MainFormInitialised = true;
        folder = fs::temp_directory_path() / ("dnmc-casefiles-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        int type = 0;
        book->ReadFile(ctx->TemplatePath, type);
        fillEveryInputCell();
        ctx->CurrentFile = ctx->TemplatePath;
    }
    ~Program() { fs::remove_all(folder); }

    // Every unlocked cell that holds no formula gets a value, as a preparer filling in every
    // sheet would leave it.
    void fillEveryInputCell() {
        wb::Workbook& w = book->workbook();
        for (int sheet = 1; sheet <= w.SheetCount(); ++sheet) {
            for (int row = 1; row <= w.LastRow(sheet); ++row) {
                for (int col = 1; col <= w.LastCol(sheet); ++col) {
                    if (w.cellFormat(sheet, row, col).protection().locked ||
                        !w.FormulaSRC(sheet, row, col).empty())
                        continue;
                    w.NumberSRC(sheet, row, col, 1000 + 7 * row + col);
                    ++inputCells;
                }
            }
        }
        // The case stays one of this program's version, whatever the loop wrote there.
        for (auto [name, value] : {std::pair{"dvDataVerMajor", dnmc::kVersionMajor},
                                   std::pair{"dvDataVerMinor", dnmc::kVersionMinor}}) {
            const std::string cell = w.DefinedName(name);
            w.NumberSRC(1, dnmc::GetRow(cell), dnmc::GetCol(cell), value);
        }
        w.Recalc();
    }

    std::string saveAs(const std::string& name) {
        const std::string path = (folder / name).string();
        book->WriteFile(path, wb::kFileTypeWorkbook);
        return path;
    }
};

void BM_OpenCase(benchmark::State& state) {
    Program p;
    const std::string paths[] = {p.saveAs("a.dnm"), p.saveAs("b.dnm")};
    std::size_t next = 0;
    for (auto _ : state) {
        // Alternate between two files: choosing the open case's own file reads nothing.
        p.ui.queueFileDialog(paths[next]);
        p.files->mnuFileOpen_Click();
        next ^= 1;
    }
    if (p.ctx->CurrentFile != paths[next ^ 1] || !p.ui.messages().empty())
        state.SkipWithError("the case was not opened");
    state.counters["input cells"] = p.inputCells;
    state.counters["bytes"] = static_cast<double>(fs::file_size(paths[0]));
}
BENCHMARK(BM_OpenCase)->Unit(benchmark::kMillisecond);

void BM_SaveCase(benchmark::State& state) {
    Program p;
    p.ctx->CurrentFile = p.saveAs("case.dnm");
    for (auto _ : state)
        p.files->mnuFileSave_Click();
    if (p.ui.messages().empty() || p.ui.messages().back().text != p.ctx->CurrentFile + " saved.")
        state.SkipWithError("the case was not saved");
    state.counters["input cells"] = p.inputCells;
}
BENCHMARK(BM_SaveCase)->Unit(benchmark::kMillisecond);

} // namespace
