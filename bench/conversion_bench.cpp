// Converting a case of an older data version: pass 1 into the scratch workbook, the template
// reload (the load routine's read of DNMC.BDF), pass 2, and the state death tax table carried
// over (method 1, five rows). One old case per version group, built from the conversion maps
// with a value in every source cell. Goal: under 50 ms median per version group.
// Linked with benchmark_main; F1Book1 lives on Qt's offscreen platform.
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/casefiles/conversion.h"
#include "dnmc/casefiles/testing/oldcase.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

const bool kEnvironment = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

void BM_ConvertCase(benchmark::State& state) {
    const int version = static_cast<int>(state.range(0));
    dnmc::testing::CaseFixture f;
    dnmc::testing::OldCaseOptions options;
    options.method = "1";
    options.stateTableRows = 5;
    const wb::Workbook old = dnmc::testing::makeOldCase(f.workbook(), version, options);
    const auto path =
        common::testing::freshFolder("conversion-bench-" + std::to_string(version)) / "old.dnm";
    old.WriteFile(path, 5);

    for (auto _ : state) {
        state.PauseTiming();
        int fileType = 0;
        f.book().ReadFile(path, fileType);
        f.ctx.CurrentFile = path.string();
        state.ResumeTiming();
        int v = version;
        dnmc::Convert(f.ctx, v);
    }
    if (!f.ui.messages().empty()) {
        state.SkipWithError(f.ui.messages().front().text.c_str());
    }
}
BENCHMARK(BM_ConvertCase)
    ->Arg(97)
    ->Arg(98)
    ->Arg(99)
    ->Arg(2000)
    ->Arg(2004)
    ->Unit(benchmark::kMillisecond);

} // namespace
