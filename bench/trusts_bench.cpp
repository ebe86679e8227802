// Recalc Trust on the full template.
//
// BM_RecalcTrust/<sheet>: one Recalc Trust of a sheet with a builder, through the program's
//   own command on a headless grid (repainting off, as the command sets it): 444 to 1,110
//   formula puts into the scratch area, the sums read through the evaluation cell, the results
//   stored, the area blanked. The commutation flags are as a file read leaves them (all set),
//   so sheets 11 and 17 compute their six commutation sums at every run and sheets 12 and 18
//   their two-life term factors, as the first recalculation after opening a case does.
// BM_TrustBuilderNoGrid/<sheet>: the same builders on the template as a plain workbook without
//   a grid: the workbook's own share of BM_RecalcTrust, with its formula evaluations counted.
//
// Both start from the same inputs: ages 62 and 58, a rate of 5.2 %, unitrust payouts.
#include "common/testing/programfolder.h"
#include "dnmc/case/casecontext.h"
#include "dnmc/case/newcase.h"
#include "dnmc/trusts/trusts.h"
#include "dnmc/trusts/trustvaluation.h"
#include "uiservices/scripteduiservices.h"
#include "wbview/f1book.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Sets a named cell of a trust sheet when the template has that name.
void set(wb::Workbook& book, const std::string& name, double value) {
    const std::string ref = book.DefinedName(name);
    if (ref.empty()) {
        return;
    }
    const std::string sheet = ref.substr(0, ref.find('!'));
    for (int s = 1; s <= book.SheetCount(); ++s) {
        if (book.SheetName(s) == sheet) {
            book.NumberSRC(s, dnmc::GetRow(ref), dnmc::GetCol(ref), value);
        }
    }
}

// The template as a new case with a preparer's inputs on every trust sheet with a builder.
void readCase(wb::Workbook& book, dnmc::FormulaCell& formulaCell) {
    int fileType = 0;
    book.ReadFile(common::testing::builtTemplatePath(), fileType);
    formulaCell = dnmc::FormulaCellOf(book);
    for (const char* stem : {"CRA_One", "CRA_Two", "CRU_One", "CRU_Two", "CLA_One", "CLA_Two",
                             "CLU_One", "CLU_Two", "PIF_One", "PIF_Two", "AnnuPybl_One"}) {
        set(book, std::string("dc") + stem + "Age1", 62);
        set(book, std::string("dc") + stem + "Age2", 58);
        set(book, std::string("dc") + stem + "Rate", 5.2);
        set(book, std::string("dc") + stem + "Ln5", 0.05);
        set(book, std::string("dc") + stem + "Ln7", 0.052);
        set(book, std::string("dc") + stem + "Ln3", 0.06);
    }
    set(book, "dcRetLifeEstate_Age1", 62);
    set(book, "dcRetLifeEstate_Rate", 5.2);
    set(book, "dcGRA_TrmAge1", 62);
    set(book, "dcGRA_TrmTermAge", 72);
    set(book, "dcGRA_TrmRate", 5.2);
    set(book, "dcGRU_TrmInitAge", 62);
    set(book, "dcGRU_TrmTermAge", 72);
    set(book, "dcGRU_TrmLowRate", 5);
    set(book, "dcGRU_TrmHighRate", 6);
}

void builderSheets(benchmark::internal::Benchmark* b) {
    for (int sheet : dnmc::builderSheets()) {
        b->Arg(sheet);
    }
}

void ensureApplication() {
    static int argc = 1;
    static char name[] = "trusts_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

void BM_RecalcTrust(benchmark::State& state) {
    const int sheet = static_cast<int>(state.range(0));
    ensureApplication();
    ui::ScriptedUiServices services;
    wbview::F1Book book(services);
    book.Title("F1Book1");
    dnmc::CaseContext ctx(services, book);
    dnmc::Trusts trusts(ctx);
    readCase(book.workbook(), ctx.formulaCell);
    trusts.BlankTempFormulas(8, 3, 118, 8);
    book.Sheet(sheet);
    state.SetLabel(book.SheetName(sheet));
    for (auto _ : state) {
        ctx.HRecalcNeeded.fill(true);
        trusts.mnuEditRecalcTrust_Click();
    }
    if (!services.messages().empty()) {
        state.SkipWithError("the builder failed");
    }
}
BENCHMARK(BM_RecalcTrust)->Apply(builderSheets)->Unit(benchmark::kMicrosecond);

void BM_TrustBuilderNoGrid(benchmark::State& state) {
    const int sheet = static_cast<int>(state.range(0));
    wb::Workbook book;
    dnmc::FormulaCell formulaCell;
    readCase(book, formulaCell);
    dnmc::TrustValuation valuation(book, formulaCell);
    valuation.BlankTempFormulas(8, 3, 118, 8);
    dnmc::CommutationFlags flags{};
    const std::uint64_t before = book.evaluationCount();
    for (auto _ : state) {
        flags.fill(true);
        valuation.runBuilder(sheet, flags);
    }
    state.SetLabel(book.SheetName(sheet));
    state.counters["evaluations"] = benchmark::Counter(
        static_cast<double>(book.evaluationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TrustBuilderNoGrid)->Apply(builderSheets)->Unit(benchmark::kMicrosecond);

} // namespace
