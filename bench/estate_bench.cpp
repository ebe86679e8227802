// Loading a state tax table file into a case: a 20-row .dnt read, checked and written into the
// template's two-row table (rows added, copied and filled, names redefined). Goal: under 5 ms
// median. Run with e.g. build/bench/estate_bench --benchmark_repetitions=5.
#include "common/testing/programfolder.h"
#include "dnmc/estate/statetable.h"
#include "wbcore/workbook.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

wb::Workbook templateBook() {
    wb::Workbook book;
    int fileType = 0;
    book.ReadFile(common::testing::builtTemplatePath(), fileType);
    return book;
}

void BM_LoadStateTable(benchmark::State& state) {
    wb::Workbook book = templateBook();
    const std::vector<dnmc::StateTableRow> original = dnmc::StateTableRows(book);

    // Twenty brackets as Save Table writes them.
    std::vector<dnmc::StateTableRow> rows;
    for (int k = 0; k < 20; ++k) {
        const std::string above = std::to_string(51 + k);
        const std::string row = std::to_string(52 + k);
        rows.push_back({std::to_string(k * 50000), std::to_string(0.008 * (k + 1)),
                        k == 0 ? "0" : "=E" + above + "+(C" + row + "-C" + above + ")*D" + above});
    }
    const fs::path path = fs::temp_directory_path() / "dnmc-bench-state-table.dnt";
    dnmc::WriteStateTableFile(path, rows);

    for (auto _ : state) {
        state.PauseTiming();
        dnmc::LoadStateTableRows(book, original);
        state.ResumeTiming();
        const dnmc::StateTableBounds table =
            dnmc::LoadStateTableRows(book, dnmc::ReadStateTableFile(path));
        benchmark::DoNotOptimize(table);
    }
    fs::remove(path);
}
BENCHMARK(BM_LoadStateTable)->Unit(benchmark::kMillisecond);

} // namespace
