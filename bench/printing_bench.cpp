// Printing every report of the case: what a preparer waits on after pressing Print with many
// reports ticked; and painting and printing a chart whatever range a file gives it.
//
// BM_PrintAllToPdf ticks every report of every tab at once (the jobs of the six tabs, in tab
// order) and runs the print run on the template case into one PDF file: the system print
// dialog, accepted at once with the file it offers, then every job's sheet set-up, print area
// and pages. Goal: under 2 s median. The counters give the file's size and its page count.
//
// BM_PaintChart and BM_PrintChart give the template's estate distribution chart the values
// range a crafted file may name (its own 7 cells, 100,000 rows, a whole sheet, 100 labels of
// 60 KB each) and paint the chart as its widget does, or print its report to a PDF file.
// BM_RepaintSheetOfCharts and BM_PrintSheetOfCharts give the chart's sheet 9,990 charts more,
// listed before it, each of 100 values and 100 labels at a place of its own over the chart's
// report: the grid shows them and repaints, or the report prints to a PDF file. Goal: a few
// milliseconds each, whatever the ranges and however many charts. Linked with benchmark_main;
// F1Book1 lives on Qt's offscreen platform.
#include "dnmc/case/casecontext.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/casefiles/testing/craftedcase.h"
#include "dnmc/printing/printing.h"
#include "dnmc/printing/printjobs.h"
#include "wbview/chart.h"
#include "wbview/f1book.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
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

// The values and labels ranges of the chart benchmarks, by their argument: the template's own,
// 100,000 rows of numbers and texts, a whole sheet, 100 numbers with labels of 60 KB.
struct ChartRanges {
    const char* what;
    const char* values;
    const char* labels;
};
constexpr ChartRanges kChartRanges[] = {{"template", "$C$32:$C$38", "$B$32:$B$38"},
                                        {"100,000 rows", "$Z$1:$Z$100000", "$Y$1:$Y$100000"},
                                        {"whole sheet", "$A$1:$ZZ$1048576", "$A$1:$ZZ$1048576"},
                                        {"labels of 60 KB", "$Z$1:$Z$100", "$X$1:$X$100"}};
constexpr int kLongRows = 100000;
constexpr int kLongLabels = 100;

constexpr int kSheet = dnmc::sheets::EstateGraph;

// The template's chart on its sheet, given the ranges of the benchmark's argument; the long
// ranges hold a slice and a label on every row, the first 100 rows of X labels of 60 KB.
wb::DrawingObject chartWithRange(dnmc::testing::CaseFixture& f, benchmark::State& state) {
    wb::Workbook& book = f.workbook();
    for (int row = 1; row <= kLongRows; ++row) {
        book.TextSRC(kSheet, row, 25, "Heir " + std::to_string(row));
        book.NumberSRC(kSheet, row, 26, 1000 + row);
    }
    for (int row = 1; row <= kLongLabels; ++row)
        book.TextSRC(kSheet, row, 24, std::string(60 * 1024, static_cast<char>('a' + row % 26)));
    wb::ObjectList objects = book.objects(kSheet);
    const wb::ObjectId id = objects.objectId("lstEstateDistribChart");
    if (id == 0)
        throw std::runtime_error("the template has no chart");
    const ChartRanges& ranges = kChartRanges[state.range(0)];
    objects.object(id).chartValues = ranges.values;
    objects.object(id).chartLabels = ranges.labels;
    state.SetLabel(ranges.what);
    book.objects(kSheet, objects);
    return objects.object(id);
}

void BM_PaintChart(benchmark::State& state) {
    dnmc::testing::CaseFixture f;
    const wb::DrawingObject chart = chartWithRange(f, state);
    QImage image(360, 240, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        wbview::drawPieChart(painter, image.rect(), wbview::pieData(f.workbook(), kSheet, chart),
                             1.0);
    }
}
BENCHMARK(BM_PaintChart)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Prints the chart's report into a PDF file `state` times.
void printChartReport(dnmc::testing::CaseFixture& f, benchmark::State& state) {
    wbview::F1Book& book = f.book();
    book.Sheet(kSheet);
    book.DefinedName("Print_Area", book.DefinedName("dcEstateDistribChart"));
    const auto pdf = common::testing::freshFolder("printing-bench") / "chart.pdf";
    for (auto _ : state) {
        book.printToFile(pdf);
        book.FilePrint(false);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(pdf));
}

void BM_PrintChart(benchmark::State& state) {
    dnmc::testing::CaseFixture f;
    chartWithRange(f, state);
    printChartReport(f, state);
}
BENCHMARK(BM_PrintChart)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

constexpr int kMoreCharts = 9990;

void BM_RepaintSheetOfCharts(benchmark::State& state) {
    dnmc::testing::CaseFixture f;
    dnmc::testing::addChartsFirst(f.workbook(), kMoreCharts);
    wbview::F1Book& book = f.book();
    book.resize(1000, 700);
    book.show();
    book.Sheet(kSheet);
    book.TopRow(f.rowOf("dcEstateDistribChart"));
    QCoreApplication::processEvents();
    QWidget* viewport = book.findChild<QAbstractScrollArea*>()->viewport();
    for (auto _ : state) {
        viewport->repaint();
    }
    state.counters["widgets"] = static_cast<double>(viewport->findChildren<QWidget*>().size());
}
BENCHMARK(BM_RepaintSheetOfCharts)->Unit(benchmark::kMillisecond);

void BM_PrintSheetOfCharts(benchmark::State& state) {
    dnmc::testing::CaseFixture f;
    dnmc::testing::addChartsFirst(f.workbook(), kMoreCharts);
    printChartReport(f, state);
}
BENCHMARK(BM_PrintSheetOfCharts)->Unit(benchmark::kMillisecond);

} // namespace
