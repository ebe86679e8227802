// VLOOKUP, HLOOKUP, INDEX, MATCH.
#include "functions.h"
#include "functionsupport.h"
#include "lookupindex.h"

#include <cmath>

namespace wb::detail {

namespace {

int kindRank(StackValue::Kind k) {
    return k == StackValue::Kind::Text ? 1 : (k == StackValue::Kind::Boolean ? 2 : 0);
}

// One row or column of cells to search, the i-th counted from 0.
struct Line {
    const EvalContext& ctx;
    int sheet;
    int row; // first cell
    int col;
    bool across; // along a row (HLOOKUP, a one-row MATCH) rather than down a column
    int length;

    const CellValue* cellAt(int i) const {
        return across ? ctx.cell(sheet, row, col + i) : ctx.cell(sheet, row + i, col);
    }

    // The first position from `from` to `to` whose cell holds a value for which
    // pred(value) is true; -1 when there is none. Down a column only the cells the sheet
    // stores are visited, so a whole-column range costs what its data costs.
    template <class Pred> int first(int from, int to, Pred&& pred) const {
        if (across) {
            for (int i = from; i <= to; ++i) {
                const CellValue* v = cellAt(i);
                if (v != nullptr && pred(*v))
                    return i;
            }
            return -1;
        }
        struct State {
            Pred& pred;
            int found;
        } state{pred, -1};
        ctx.visitRuns(
            {sheet, row + from, col, row + to, col},
            [](void* p, const EvalContext::ValueRun& run) {
                State& st = *static_cast<State*>(p);
                for (std::size_t i = 0; i < run.count; ++i) {
                    const CellValue& v = run[i];
                    if (!v.isEmpty() && st.pred(v)) {
                        st.found = run.row + static_cast<int>(i);
                        return false;
                    }
                }
                return true;
            },
            &state);
        return state.found < 0 ? -1 : state.found - row;
    }
};

// Whether a cell's value is the key of an exact match: of the same kind, numbers equal to 15
// significant digits, texts equal without regard to case.
bool matchesExactly(const CellValue& v, const StackValue& key) {
    if (v.isNumber() && key.kind == StackValue::Kind::Number)
        return nearlyEqual(v.number(), key.number);
    if (v.isError())
        return false;
    const StackValue sv = fromCell(&v);
    return kindRank(sv.kind) == kindRank(key.kind) && compareScalars(sv, key) == 0;
}

// A cell's value against the key: <0, 0, >0; an error counts as above every key.
int compareToKey(const CellValue& v, const StackValue& key) {
    if (v.isNumber() && key.kind == StackValue::Kind::Number)
        return nearlyEqual(v.number(), key.number) ? 0 : (v.number() < key.number ? -1 : 1);
    if (v.isError())
        return 1;
    return compareScalars(fromCell(&v), key);
}

// The position of `key` in `line`, or -1. Blank cells are never found.
//  exact: the first cell equal to key (texts case-insensitively).
//  ascending approximate: the last cell not above key in a line sorted ascending, found by
//  bisection as spreadsheets do; blank cells in the line (a table range longer than its data,
//  an empty row inside it) are passed over. A key below the first value finds nothing, a key
//  beyond the last finds the last.
//  descending approximate (MATCH type -1): the last cell not below key in a line sorted
//  descending.
enum class Search { Exact, Ascending, Descending };

int find(const Line& line, const StackValue& key, Search how) {
    if (how == Search::Exact) {
        if (!line.across) {
            const Area column{line.sheet, line.row, line.col, line.row + line.length - 1, line.col};
            if (const LookupIndex* index = line.ctx.lookupIndex(column))
                return index->find(key);
        }
        return line.first(0, line.length - 1,
                          [&](const CellValue& v) { return matchesExactly(v, key); });
    }
    const auto any = [](const CellValue&) { return true; };
    int lo = 0;
    int hi = line.length - 1;
    int found = -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        // The first value at or after the middle: the cells between hold nothing.
        const CellValue* v = line.cellAt(mid);
        const int at = v != nullptr ? mid : line.first(mid, hi, any);
        if (at < 0) {
            hi = mid - 1;
            continue;
        }
        if (v == nullptr)
            v = line.cellAt(at);
        const int cmp = compareToKey(*v, key);
        if (how == Search::Ascending ? cmp <= 0 : cmp >= 0) {
            found = at;
            lo = at + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found >= 0 && kindRank(fromCell(line.cellAt(found)).kind) != kindRank(key.kind)) {
        return -1; // a text is never found among numbers, nor a number among texts
    }
    return found;
}

bool areaArg(const EvalContext& ctx, const StackValue& arg, Area& area, StackValue& error) {
    if (arg.isError()) {
        error = arg;
        return false;
    }
    if (arg.kind != StackValue::Kind::Ref) {
        error = StackValue::err(CellError::NA);
        return false;
    }
    if (arg.area.sheet < 1 || arg.area.sheet > ctx.sheetCount()) {
        error = StackValue::err(CellError::Ref);
        return false;
    }
    area = arg.area;
    return true;
}

// VLOOKUP (across = false) and HLOOKUP (across = true).
StackValue lookup(const EvalContext& ctx, std::span<const StackValue> args, bool across) {
    const StackValue& given = args[0];
    const StackValue key =
        given.kind == StackValue::Kind::Number ? StackValue::num(given.number) : ctx.scalar(given);
    if (key.isError()) {
        return key;
    }
    Area area;
    StackValue error;
    if (!areaArg(ctx, args[1], area, error)) {
        return error;
    }
    double indexArg = args[2].number;
    if (args[2].kind != StackValue::Kind::Number && !numberArg(ctx, args[2], indexArg, error)) {
        return error;
    }
    const double index = std::trunc(indexArg);
    const int extent = across ? area.rows() : area.cols();
    if (index < 1.0) {
        return StackValue::err(CellError::Value);
    }
    if (index > extent) {
        return StackValue::err(CellError::Ref);
    }
    bool approximate = true; // the fourth argument left out means an approximate match
    if (args.size() > 3) {
        CellError err;
        if (!toBool(ctx.scalar(args[3]), approximate, err)) {
            return StackValue::err(err);
        }
    }
    const Line line{ctx,       area.sheet, area.row1,
                    area.col1, across,     across ? area.cols() : area.rows()};
    const int i = find(line, key, approximate ? Search::Ascending : Search::Exact);
    if (i < 0) {
        return StackValue::err(CellError::NA);
    }
    const int offset = static_cast<int>(index) - 1;
    return across ? fromCell(ctx.cell(area.sheet, area.row1 + offset, area.col1 + i))
                  : fromCell(ctx.cell(area.sheet, area.row1 + i, area.col1 + offset));
}

} // namespace

StackValue fnVLookup(const EvalContext& ctx, std::span<const StackValue> args) {
    return lookup(ctx, args, false);
}

StackValue fnHLookup(const EvalContext& ctx, std::span<const StackValue> args) {
    return lookup(ctx, args, true);
}

StackValue fnMatch(const EvalContext& ctx, std::span<const StackValue> args) {
    const StackValue key = ctx.scalar(args[0]);
    if (key.isError()) {
        return key;
    }
    Area area;
    StackValue error;
    if (!areaArg(ctx, args[1], area, error)) {
        return error;
    }
    if (area.rows() != 1 && area.cols() != 1) {
        return StackValue::err(CellError::NA);
    }
    double type = 1.0;
    if (args.size() > 2 && !numberArg(ctx, args[2], type, error)) {
        return error;
    }
    const bool across = area.rows() == 1 && area.cols() > 1;
    const Line line{ctx,       area.sheet, area.row1,
                    area.col1, across,     across ? area.cols() : area.rows()};
    const Search how =
        type > 0 ? Search::Ascending : (type < 0 ? Search::Descending : Search::Exact);
    const int i = find(line, key, how);
    return i < 0 ? StackValue::err(CellError::NA) : StackValue::num(i + 1);
}

StackValue fnIndex(const EvalContext& ctx, std::span<const StackValue> args) {
    Area area;
    StackValue error;
    if (!areaArg(ctx, args[0], area, error)) {
        return error.error == CellError::NA ? StackValue::err(CellError::Value) : error;
    }
    double a, b = 0.0;
    if (!numberArg(ctx, args[1], a, error)) {
        return error;
    }
    if (args.size() > 2 && !numberArg(ctx, args[2], b, error)) {
        return error;
    }
    int row = static_cast<int>(std::trunc(a));
    int col = static_cast<int>(std::trunc(b));
    if (args.size() == 2 && area.rows() == 1) {
        // INDEX(one row, n) counts along the row.
        col = row;
        row = 1;
    }
    if (row < 0 || col < 0) {
        return StackValue::err(CellError::Value);
    }
    // 0 stands for the whole row or column; only a one-cell result can be given.
    if (row == 0) {
        if (area.rows() != 1)
            return StackValue::err(CellError::Value);
        row = 1;
    }
    if (col == 0) {
        if (area.cols() != 1)
            return StackValue::err(CellError::Value);
        col = 1;
    }
    if (row > area.rows() || col > area.cols()) {
        return StackValue::err(CellError::Ref);
    }
    const int r = area.row1 + row - 1;
    const int c = area.col1 + col - 1;
    return StackValue::ref({area.sheet, r, c, r, c});
}

} // namespace wb::detail
