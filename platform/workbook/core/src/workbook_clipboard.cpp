// Workbook::Impl: Copy and Paste.
#include "wbcore/error.h"
#include "workbookimpl.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace wb {

using namespace detail;

// The clipboard keeps the cells of the block that hold something: copying a whole sheet costs
// what the sheet holds.
void Workbook::Impl::copy(int sheet, int row1, int col1, int row2, int col2) {
    checkRange(sheet, row1, col1, row2, col2);
    Clipboard clip{row2 - row1 + 1, col2 - col1 + 1, {sheet, row1, col1}, {}, {}};
    sheets[static_cast<std::size_t>(sheet - 1)].cells.forEachCellIn(
        row1, col1, row2, col2, [&](int r, int c, const CellData& d) {
            if (d.isBlank())
                return;
            clip.cells.push_back({r - row1, c - col1, d.value, d.formula, d.format});
            clip.held.insert(clipKey(r - row1, c - col1));
        });
    clipboard = std::move(clip);
}

// The copied block is repeated over the target block. Everything that can be refused (room for
// the cells, formulas and rules that would grow past what a file holds) is checked before
// anything changes. A blank copied cell empties its places; only the places that hold something
// are visited for it, so pasting blanks over a whole sheet costs what the sheet holds.
void Workbook::Impl::paste(int sheet, int row1, int col1, int row2, int col2) {
    checkRange(sheet, row1, col1, row2, col2);
    if (clipboard.rows == 0)
        throw WorkbookError(ErrorNumber::BadArgument, "Nothing to paste: nothing was copied");
    // A paste that the clipboard's own cells overlap reads them from this copy.
    const Clipboard clip = clipboard;
    const int timesDown = std::max(1, (row2 - row1 + 1) / clip.rows);
    const int timesAcross = std::max(1, (col2 - col1 + 1) / clip.cols);
    const int lastRow = row1 + timesDown * clip.rows - 1;
    const int lastCol = col1 + timesAcross * clip.cols - 1;
    if (!validRow(lastRow) || !validCol(lastCol))
        throw WorkbookError(ErrorNumber::BadArgument, "Cannot paste: the block leaves the sheet");

    // The cells the sheet will hold.
    CellStore& store = sheets[static_cast<std::size_t>(sheet - 1)].cells;
    std::size_t inside = 0;
    store.forEachCellIn(row1, col1, lastRow, lastCol,
                        [&](int, int, const CellData& d) { inside += d.isBlank() ? 0 : 1; });
    const std::size_t pasted = clip.cells.size() * static_cast<std::size_t>(timesDown) *
                               static_cast<std::size_t>(timesAcross);
    const std::size_t after = storedCells - inside + pasted;
    if (after > storedCells)
        checkRoomForCells(after - storedCells);

    // Calls visit(cell, row, col) for every place of every copied cell.
    const auto visitPlaces = [&](auto&& visit) {
        for (const ClipCell& from : clip.cells) {
            for (int down = 0; down < timesDown; ++down) {
                for (int across = 0; across < timesAcross; ++across)
                    visit(from, row1 + down * clip.rows + from.row,
                          col1 + across * clip.cols + from.col);
            }
        }
    };
    // Formulas and validation rules as they read at their new places. A rule is text read
    // from its own cell; the same rule moved by the same offset reads the same everywhere.
    std::map<std::tuple<std::uint32_t, int, int>, std::uint32_t> movedRules;
    visitPlaces([&](const ClipCell& from, int r, int c) {
        const Origin to{sheet, r, c};
        if (from.formula)
            checkWritable(*from.formula, to, "The pasted formula written out");
        if (from.format == 0 || formats.at(from.format).validation().rule.empty())
            return;
        const Origin source{clip.from.sheet, clip.from.row + from.row, clip.from.col + from.col};
        const auto key = std::make_tuple(from.format, r - source.row, c - source.col);
        if (!movedRules.contains(key)) {
            movedRules[key] = ruleMoved(from.format, source, to, [&](const Formula& rule) {
                return adjustForPaste(rule, to);
            });
        }
    });

    // The places of blank copied cells that hold something now are emptied.
    std::vector<CellKey> roots;
    store.forEachCellIn(row1, col1, lastRow, lastCol, [&](int r, int c, CellData& d) {
        if (d.isBlank() ||
            clip.held.contains(clipKey((r - row1) % clip.rows, (c - col1) % clip.cols)))
            return;
        const CellKey key = cellKey(sheet, r, c);
        if (d.formula)
            track(key, *d.formula, {sheet, r, c}, false);
        d = CellData{};
        roots.push_back(key);
    });
    // The copied cells are written at each of their places. Formulas keep their references
    // relative to their own cell, so the same parsed formula reads its new neighbours there;
    // one that falls off the sheet keeps #REF!.
    visitPlaces([&](const ClipCell& from, int r, int c) {
        const CellKey key = cellKey(sheet, r, c);
        CellData& d = store.get(r, c);
        if (d.formula)
            track(key, *d.formula, {sheet, r, c}, false);
        d.formula = from.formula;
        if (d.formula) {
            if (FormulaPtr adjusted = adjustForPaste(*d.formula, {sheet, r, c}))
                d.formula = std::move(adjusted);
        }
        d.value = from.value;
        d.format = from.format;
        const int dRow = r - clip.from.row - from.row;
        const int dCol = c - clip.from.col - from.col;
        if (const auto rule = movedRules.find(std::make_tuple(from.format, dRow, dCol));
            rule != movedRules.end())
            d.format = rule->second;
        if (d.formula)
            track(key, *d.formula, {sheet, r, c}, true);
        roots.push_back(key);
    });
    storedCells = after;
    recalc(roots);
    notify(WorkbookChange::What::Formula, sheet, row1, col1, lastRow, lastCol);
}

} // namespace wb
