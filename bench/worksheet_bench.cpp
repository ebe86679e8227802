// The worksheet's edit pipeline on the full template: what a preparer waits on after each
// entry typed into a trust sheet.
//
// BM_TypeOneEntry types a rate into the one-life charitable remainder annuity trust's input
// cell and presses Enter: the key events, the edit start and end, the trust-input tracking
// (the real one), the validation of the entry, its write with the recalculation of what
// depends on it, and the grid's repaint request. Goal: under 1 ms median.
#include "dnmc/case/casecontext.h"
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/trusts/trusts.h"
#include "dnmc/worksheet/worksheet.h"
#include "uiservices/uiservices.h"
#include "wbview/f1book.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <stdexcept>

namespace {

void typeEntry(wbview::F1Book& book, const std::string& entry) {
    for (const char c : entry) {
        ui::KeyStroke key;
        key.keyCode = (c >= '0' && c <= '9') ? c : 0;
        key.character = c;
        book.typeKey(key);
    }
    ui::KeyStroke enter;
    enter.keyCode = wbview::Key::Enter;
    book.typeKey(enter);
}

void BM_TypeOneEntry(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    dnmc::testing::CaseFixture f;
    dnmc::Worksheet worksheet(f.ctx);
    dnmc::Trusts trusts(f.ctx);
    f.ctx.calls.TrustDirtCheck = [&](const std::string& reference, const std::string& entry) {
        trusts.TrustDirtCheck(reference, entry);
    };
    f.ctx.calls.ShowRecalcButton = [](bool) {};
    worksheet.SetSheetProperties();
    auto& book = f.book();
    const std::string rate = book.DefinedName("dcCRA_OneRate");
    book.Sheet(11);
    const char* entries[] = {"5.2", "5.4"};
    int i = 0;
    for (auto _ : state) {
        book.SetActiveCell(dnmc::GetRow(rate), dnmc::GetCol(rate));
        typeEntry(book, entries[i]);
        i = 1 - i;
    }
    if (book.NumberRC(dnmc::GetRow(rate), dnmc::GetCol(rate)) <= 5) {
        state.SkipWithError("the typed rate did not reach the cell");
    }
}
BENCHMARK(BM_TypeOneEntry)->Unit(benchmark::kMicrosecond);

} // namespace
