// Structure edits on a sheet whose drawing objects lie far down.
//
// BM_InsertOverFarObjects: a row inserted at the top of a sheet and deleted again (one
//   InsertRange and one DeleteRange per iteration), with N drawing objects placed around row
//   60,000 over the edited columns and a few hundred rows sized away from the default, as a
//   report sheet has. Every object is moved down and back up, so its row is looked up and its
//   new place computed twice per iteration. The argument is N; the time per object should not
//   depend on how far down the objects lie.
// BM_PasteOverWholeSheet: a blank cell copied and pasted over the whole of a sheet that holds
//   10,000 numbers and 1,000 formulas reading them (refilled between iterations, untimed): the
//   time should follow what the sheet holds, not the sheet's 700 million places.
// Linked with benchmark_main.
#include "wbcore/drawingobject.h"
#include "wbcore/limits.h"
#include "wbcore/workbook.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

wb::Workbook sheetWithFarObjects(int objects) {
    wb::Workbook book({"Report"});
    for (int row = 1; row <= 600; row += 3)
        book.SetRowHeight(1, row, row, 390);
    for (int r = 1; r <= 200; ++r) {
        book.NumberSRC(1, r, 1, r);
        book.FormulaSRC(1, r, 2, "A" + std::to_string(r) + "*2");
    }
    for (int i = 0; i < objects; ++i) {
        wb::DrawingObject object;
        object.name = "obj" + std::to_string(i);
        object.kind = wb::DrawingObject::Kind::CheckBox;
        // Row 60,000 and below, over column A.
        object.position = {100, 60000 * 255 + i * 300, 1200, 255};
        book.addObject(1, std::move(object));
    }
    return book;
}

void BM_InsertOverFarObjects(benchmark::State& state) {
    wb::Workbook book = sheetWithFarObjects(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        book.InsertRange(1, 1, 1, 1, 4, 3);
        book.DeleteRange(1, 1, 1, 1, 4, 3);
    }
    benchmark::DoNotOptimize(book.objects(1).objects().front().position.top);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertOverFarObjects)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void BM_PasteOverWholeSheet(benchmark::State& state) {
    wb::Workbook book({"Data"});
    const std::vector<wb::CellValue> numbers(10000, wb::CellValue::number(2));
    for (auto _ : state) {
        state.PauseTiming();
        book.SetRangeArray(1, 1, 1, 1000, 10, numbers);
        for (int r = 1; r <= 1000; ++r)
            book.FormulaSRC(1, r, 12, "SUM(A" + std::to_string(r) + ":J" + std::to_string(r) + ")");
        book.Copy(1, 1, 20, 1, 20);
        state.ResumeTiming();
        book.Paste(1, 1, 1, wb::kMaxRows, wb::kMaxCols);
    }
    benchmark::DoNotOptimize(book.LastRow(1));
}
BENCHMARK(BM_PasteOverWholeSheet)->Unit(benchmark::kMillisecond);

} // namespace
