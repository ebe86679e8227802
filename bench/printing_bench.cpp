// Printing every report of the case: what a preparer waits on after pressing Print with many
// reports ticked.
//
// BM_PrintAllToPdf ticks every report of every tab at once (the jobs of the six tabs, in tab
// order) and runs the print run on the template case into one PDF file: the system print
// dialog, accepted at once with the file it offers, then every job's sheet set-up, print area
// and pages. Goal: under 2 s median. The counters give the file's size and its page count.
// Linked with benchmark_main; F1Book1 lives on Qt's offscreen platform.
#include "dnmc/case/casecontext.h"
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/printing/printing.h"
#include "dnmc/printing/printjobs.h"
#include "wbview/f1book.h"

#include <QApplication>
#include <QPrintDialog>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool kEnvironment = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

// The page count pdfinfo reports, 0 when it cannot.
int pageCount(const std::filesystem::path& pdf) {
    FILE* pipe = ::popen(("pdfinfo '" + pdf.string() + "'").c_str(), "r");
    if (pipe == nullptr)
        return 0;
    int pages = 0;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::sscanf(line, "Pages: %d", &pages);
    }
    ::pclose(pipe);
    return pages;
}

void BM_PrintAllToPdf(benchmark::State& state) {
    dnmc::testing::CaseFixture f;
    dnmc::Printing printing(f.ctx, nullptr);
    std::vector<dnmc::printing::PrintJob> jobs;
    for (int tab = 0; tab < dnmc::printing::kTabCount; ++tab) {
        const auto all = std::vector<bool>(std::size_t(dnmc::printing::boxCount(tab)), true);
        for (auto& job : dnmc::printing::printJobs(tab, all))
            jobs.push_back(std::move(job));
    }
    printing.setPrintJobs(jobs);
    const auto pdf = common::testing::freshFolder("printing-bench") / "all.pdf";
    f.book().printToFile(pdf);
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    answer.start(0);

    for (auto _ : state) {
        printing.PrintSheets();
    }
    if (!f.ui.messages().empty()) {
        state.SkipWithError(f.ui.messages().front().text.c_str());
        return;
    }
    state.counters["jobs"] = static_cast<double>(jobs.size());
    state.counters["pages"] = pageCount(pdf);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(pdf));
}
BENCHMARK(BM_PrintAllToPdf)->Unit(benchmark::kMillisecond);

} // namespace
