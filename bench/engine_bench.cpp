// Workbook engine benchmarks.
//
// BM_TrustBuilderWorkload: what the two-life, two-rate trust builder asks of the workbook: 777
//   formula puts into TrustTables!C8:I118 (one cell at a time, ascending columns within each
//   row), two sums through a redefined dFormula read at the evaluation cell, then the formula
//   "0" into the 777 cells again. The formula texts are built once beforehand, as the cost of
//   string building belongs to the builder, not the workbook.
// BM_TrustBuilderDirect: the same two sums computed by a plain C++ loop, for scale.
// BM_RecalcAfterOneInput: one input changed in a 38-sheet workbook of N formula cells; the
//   argument is N, and the time should not grow with it.
// BM_OpenHostileLookups: opening a file of 20,000 exact VLOOKUPs over whole-column ranges
//   (A1:B1048576) of a sheet of 100,000 numbers, keys spread over the data: goal under 200 ms.
#include "common/testing/lifetable.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookdocument.h"
#include "wbcore/workbookfile.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFirst = 8;
constexpr int kLast = kFirst + 110;
constexpr int kTrustTables = 28;
constexpr int kSheetCRU_Two = 15;

const std::vector<std::string> kSheetNames = {
    "Info",         "EstateTax",    "EstateSub",  "EstateAux",   "Proof",       "UnifRate",
    "MaxCredStTax", "GiftTax",      "DirectSkip", "TrustIR",     "CRA_One",     "CRA_Two",
    "CRA_Trm",      "CRU_One",      "CRU_Two",    "CRU_Trm",     "CLA_One",     "CLA_Two",
    "CLA_Trm",      "CLU_One",      "CLU_Two",    "CLU_Trm",     "PIF_One",     "PIF_Two",
    "GRA_Trm",      "GRU_Trm",      "PRT",        "TrustTables", "EstateGraph", "RetLifeEstate",
    "AnnuPybl_Trm", "AnnuPybl_One", "GSTtax",     "TotalGST",    "NetG",        "GSTexempt",
    "Sec303",       "TaxTerm"};

std::vector<double> loadLifeTable() {
    return common::testing::readLifeTable("80cnsmt.csv", DNMC_DEFAULT_LIFE_TABLES);
}

struct TrustSetup {
    std::vector<double> lx = loadLifeTable();
    wb::Workbook book{kSheetNames};
    std::vector<std::string> formulas; // row by row, C to I
    int formulaRow = 0;
    int formulaCol = 0;

    TrustSetup() {
        for (int n = 0; n <= 110; ++n) {
            book.NumberSRC(kTrustTables, kFirst + n, 1, n);
            book.NumberSRC(kTrustTables, kFirst + n, 2, lx[static_cast<std::size_t>(n)]);
        }
        book.DefinedName("dtTbl80CNSMT", "TrustTables!$A$8:$B$118");
        book.NumberSRC(kSheetCRU_Two, 10, 4, 60);
        book.NumberSRC(kSheetCRU_Two, 11, 4, 55);
        book.NumberSRC(kSheetCRU_Two, 12, 4, 0.05);
        book.NumberSRC(kSheetCRU_Two, 13, 4, 0.07);
        book.DefinedName("dcCRU_TwoAge1", "CRU_Two!$D$10");
        book.DefinedName("dcCRU_TwoAge2", "CRU_Two!$D$11");
        book.DefinedName("dcCRU_TwoLn5", "CRU_Two!$D$12");
        book.DefinedName("dcCRU_TwoLn7", "CRU_Two!$D$13");
        formulaRow = 5;
        formulaCol = 3;
        book.DefinedName("dcFormulaCell", "Info!$C$5");
        book.FormulaSRC(1, formulaRow, formulaCol, "dFormula");
        book.DefinedName("dFormula", "0");
        for (int n = 0; n <= 110; ++n) {
            const std::string sn = std::to_string(n);
            const std::string row = std::to_string(kFirst + n);
            auto survival = [&](const char* age, const std::string& years) {
                return std::string("ROUND((1-VLOOKUP(") + age + "+" + years +
                       ",dtTbl80CNSMT,2)/VLOOKUP(" + age + ",dtTbl80CNSMT,2)),10)";
            };
            formulas.push_back(survival("dcCRU_TwoAge1", sn + "+1"));
            formulas.push_back(survival("dcCRU_TwoAge1", sn));
            formulas.push_back(survival("dcCRU_TwoAge2", sn + "+1"));
            formulas.push_back(survival("dcCRU_TwoAge2", sn));
            formulas.push_back("C" + row + "*E" + row + "-D" + row + "*F" + row);
            formulas.push_back("ROUND((1-dcCRU_TwoLn5)^(" + sn + "+1)*G" + row + ",10)");
            formulas.push_back("ROUND((1-dcCRU_TwoLn7)^(" + sn + "+1)*G" + row + ",10)");
        }
        for (int r = kFirst; r <= kLast; ++r) {
            for (int c = 3; c <= 9; ++c)
                book.FormulaSRC(kTrustTables, r, c, "0");
        }
    }

    double sumColumn(char letter) {
        book.DefinedName("dFormula", std::string("SUM(TrustTables!$") + letter + "$" +
                                         std::to_string(kFirst) + ":$" + letter + "$" +
                                         std::to_string(kLast) + ")");
        return book.NumberSRC(1, formulaRow, formulaCol);
    }
};

// One run of the builder's workbook calls; returns the two sums added.
double runTrustBuilder(TrustSetup& setup) {
    std::size_t i = 0;
    for (int r = kFirst; r <= kLast; ++r) {
        for (int c = 3; c <= 9; ++c)
            setup.book.FormulaSRC(kTrustTables, r, c, setup.formulas[i++]);
    }
    const double sums = setup.sumColumn('H') + setup.sumColumn('I');
    for (int c = 3; c <= 9; ++c) {
        for (int r = kFirst; r <= kLast; ++r)
            setup.book.FormulaSRC(kTrustTables, r, c, "0");
    }
    return sums;
}

// Repeated runs on one workbook, as when the user recalculates a trust again and again.
void BM_TrustBuilderWorkload(benchmark::State& state) {
    TrustSetup setup;
    double sums = 0.0;
    const std::uint64_t evaluationsBefore = setup.book.evaluationCount();
    for (auto _ : state) {
        sums = runTrustBuilder(setup);
        benchmark::DoNotOptimize(sums);
    }
    state.counters["sum"] = sums;
    state.counters["evaluations"] =
        benchmark::Counter(static_cast<double>(setup.book.evaluationCount() - evaluationsBefore),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TrustBuilderWorkload)->Unit(benchmark::kMicrosecond);

// The first run on a freshly loaded workbook: no formula text has been parsed before.
void BM_TrustBuilderWorkloadFirstRun(benchmark::State& state) {
    double sums = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<TrustSetup>();
        state.ResumeTiming();
        sums = runTrustBuilder(*setup);
        benchmark::DoNotOptimize(sums);
        state.PauseTiming();
        setup.reset();
        state.ResumeTiming();
    }
    state.counters["sum"] = sums;
}
BENCHMARK(BM_TrustBuilderWorkloadFirstRun)->Unit(benchmark::kMicrosecond);

double round10(double x) {
    return std::round(x * 1e10) / 1e10;
}

void BM_TrustBuilderDirect(benchmark::State& state) {
    const std::vector<double> lx = loadLifeTable();
    auto l = [&](double age) {
        const auto i = static_cast<std::size_t>(std::clamp(age, 0.0, 110.0));
        return lx[i];
    };
    const double x = 60, y = 55, ln5 = 0.05, ln7 = 0.07;
    double sums = 0.0;
    for (auto _ : state) {
        double h = 0.0, i = 0.0;
        for (int n = 0; n <= 110; ++n) {
            const double c = round10(1 - l(x + n + 1) / l(x));
            const double d = round10(1 - l(x + n) / l(x));
            const double e = round10(1 - l(y + n + 1) / l(y));
            const double f = round10(1 - l(y + n) / l(y));
            const double g = c * e - d * f;
            h += round10(std::pow(1 - ln5, n + 1) * g);
            i += round10(std::pow(1 - ln7, n + 1) * g);
        }
        sums = h + i;
        benchmark::DoNotOptimize(sums);
    }
    state.counters["sum"] = sums;
}
BENCHMARK(BM_TrustBuilderDirect)->Unit(benchmark::kMicrosecond);

// A 38-sheet workbook with `formulaCells` formula cells spread evenly over the sheets: in
// blocks of 50 rows, A holds inputs, B to H formulas reading their row and the block's
// totals, and a summary sheet cell sums each sheet's totals.
void BM_RecalcAfterOneInput(benchmark::State& state) {
    const int formulaCells = static_cast<int>(state.range(0));
    wb::Workbook book{kSheetNames};
    const int perSheet = formulaCells / 38;
    const int rows = perSheet / 8;
    for (int s = 2; s <= 38; ++s) {
        for (int r = 1; r <= rows; ++r) {
            const std::string row = std::to_string(r);
            book.NumberSRC(s, r, 1, r);
            book.FormulaSRC(s, r, 2, "A" + row + "*2");
            book.FormulaSRC(s, r, 3, "B" + row + "+A" + row);
            book.FormulaSRC(s, r, 4, "ROUND(C" + row + "/3,2)");
            book.FormulaSRC(s, r, 5, "IF(D" + row + ">10,D" + row + ",0)");
            book.FormulaSRC(s, r, 6, "SUM(B" + row + ":E" + row + ")");
            book.FormulaSRC(s, r, 7, "MAX(F" + row + ",1)");
            book.FormulaSRC(s, r, 8, "G" + row + "*1.05");
        }
        const int block = ((rows - 1) / 50) * 50 + 1;
        book.FormulaSRC(s, rows + 1, 8,
                        "SUM(H" + std::to_string(block) + ":H" + std::to_string(rows) + ")");
        book.FormulaSRC(1, s, 2,
                        "'" + kSheetNames[static_cast<std::size_t>(s - 1)] + "'!H" +
                            std::to_string(rows + 1) + "*2");
    }
    int value = 0;
    for (auto _ : state) {
        book.NumberSRC(20, std::min(7, rows), 1, ++value % 100);
        benchmark::DoNotOptimize(book.NumberSRC(1, 20, 2));
    }
    state.counters["evaluations"] = static_cast<double>(book.evaluationCount());
}
BENCHMARK(BM_RecalcAfterOneInput)->Arg(2000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMicrosecond);

void BM_OpenHostileLookups(benchmark::State& state) {
    constexpr int kRows = 100000;
    constexpr int kLookups = 20000;
    wb::WorkbookDocument doc;
    doc.sheets.resize(2);
    doc.sheets[0].name = "Data";
    doc.sheets[1].name = "Lookups";
    for (int r = 1; r <= kRows; ++r) {
        doc.sheets[0].cells.push_back({r, 1, wb::StoredValue::ofNumber(2.0 * r), "", 0});
        doc.sheets[0].cells.push_back({r, 2, wb::StoredValue::ofNumber(r), "", 0});
    }
    for (int i = 0; i < kLookups; ++i) {
        const long key = 2L * (static_cast<long>(i) * 7919 % kRows + 1);
        doc.sheets[1].cells.push_back(
            {i + 1, 1, {}, "VLOOKUP(" + std::to_string(key) + ",Data!$A$1:$B$1048576,2,FALSE)", 0});
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("engine_bench_lookups_" + std::to_string(::getpid()) + ".dnm");
    wb::writeWorkbookFile(path, doc);
    double checksum = 0.0;
    for (auto _ : state) {
        wb::Workbook book;
        int fileType = 0;
        book.ReadFile(path, fileType);
        checksum = book.NumberSRC(2, kLookups, 1);
        benchmark::DoNotOptimize(checksum);
    }
    std::filesystem::remove(path);
    state.counters["last"] = checksum;
}
BENCHMARK(BM_OpenHostileLookups)->Unit(benchmark::kMillisecond);

} // namespace
