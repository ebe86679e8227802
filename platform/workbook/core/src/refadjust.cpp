#include "refadjust.h"

#include <algorithm>
#include <utility>

namespace wb::detail {

RowShift RowShift::insertRows(int sheet, int at, int count, int col1, int col2) {
    return {Kind::Insert, sheet, at, at + count - 1, col1, col2};
}

RowShift RowShift::deleteRows(int sheet, int row1, int row2, int col1, int col2) {
    return {Kind::Delete, sheet, row1, row2, col1, col2};
}

bool RowShift::coversColumn(int s, int col) const {
    return s == sheet && col >= col1 && col <= col2;
}

int RowShift::movedRow(int s, int row, int col) const {
    if (!coversColumn(s, col) || row < row1) {
        return row;
    }
    if (kind == Kind::Insert) {
        return row + count() <= kMaxRows ? row + count() : 0;
    }
    return row <= row2 ? 0 : row - count();
}

namespace {

int absoluteRow(const RefPart& p, const Origin& o) {
    return p.rowAbs ? p.row : o.row + p.row;
}
int absoluteCol(const RefPart& p, const Origin& o) {
    return p.colAbs ? p.col : o.col + p.col;
}

/// `p` rewritten to name (row, col) as seen from `o`, keeping its "$" flags.
RefPart encode(RefPart p, int row, int col, const Origin& o) {
    p.row = p.rowAbs ? row : row - o.row;
    p.col = static_cast<std::int16_t>(p.colAbs ? col : col - o.col);
    return p;
}

bool samePart(const RefPart& a, const RefPart& b) {
    return a.row == b.row && a.col == b.col && a.rowAbs == b.rowAbs && a.colAbs == b.colAbs;
}

bool isRelativePart(const RefPart& p) {
    return !p.rowAbs || !p.colAbs;
}

Token refError() {
    Token t;
    t.op = Op::Error;
    t.index = static_cast<std::uint32_t>(CellError::Ref);
    return t;
}

/// Where the edit sends a range's rows top..bottom (all its columns inside the block); false
/// when nothing of it is left.
bool shiftRows(const RowShift& e, int& top, int& bottom) {
    if (e.kind == RowShift::Kind::Insert) {
        if (top >= e.row1)
            top += e.count();
        if (bottom >= e.row1)
            bottom = std::min(bottom + e.count(), kMaxRows);
        return top <= kMaxRows;
    }
    if (top >= e.row1 && bottom <= e.row2) {
        return false;
    }
    top = top < e.row1 ? top : (top <= e.row2 ? e.row1 : top - e.count());
    bottom = bottom < e.row1 ? bottom : (bottom <= e.row2 ? e.row1 - 1 : bottom - e.count());
    return true;
}

/// Rebuilds a formula with each reference passed through `place`, which maps a reference's
/// cells (sheet, rows, columns, seen from `from`) to their new rows and says whether they are
/// still there; references are then encoded as seen from `to`. nullptr when nothing changed.
template <typename Place>
FormulaPtr rebuild(const Formula& f, const Origin& from, const Origin& to, Place place) {
    std::vector<Token> tokens;
    std::vector<RangeRef> ranges;
    tokens.reserve(f.tokens().size());
    bool changed = false;
    bool relative = false;
    for (const Token& t : f.tokens()) {
        if (t.op != Op::Ref && t.op != Op::Range) {
            tokens.push_back(t);
            continue;
        }
        const int sheet = t.sheet != 0 ? t.sheet : from.sheet;
        const RangeRef old = t.op == Op::Ref ? RangeRef{t.ref, t.ref} : f.range(t.index);
        int r1 = absoluteRow(old.first, from);
        int c1 = absoluteCol(old.first, from);
        int r2 = absoluteRow(old.last, from);
        int c2 = absoluteCol(old.last, from);
        const bool onSheet = validRow(r1) && validCol(c1) && validRow(r2) && validCol(c2);
        // Corners may be written bottom first (A5:A1): move the top and the bottom row.
        const bool firstOnTop = r1 <= r2;
        int top = std::min(r1, r2);
        int bottom = std::max(r1, r2);
        if (!onSheet || !place(sheet, top, bottom, std::min(c1, c2), std::max(c1, c2))) {
            tokens.push_back(refError());
            changed = true;
            continue;
        }
        r1 = firstOnTop ? top : bottom;
        r2 = firstOnTop ? bottom : top;
        const RangeRef now{encode(old.first, r1, c1, to), encode(old.last, r2, c2, to)};
        changed = changed || !samePart(now.first, old.first) || !samePart(now.last, old.last);
        relative = relative || isRelativePart(now.first) || isRelativePart(now.last);
        Token n = t;
        if (t.op == Op::Ref) {
            n.ref = now.first;
        } else {
            n.index = static_cast<std::uint32_t>(ranges.size());
            ranges.push_back(now);
        }
        tokens.push_back(n);
    }
    if (!changed) {
        return nullptr;
    }
    return std::make_shared<const Formula>(std::move(tokens), std::move(ranges), f.strings(),
                                           relative);
}

FormulaPtr shiftFormula(const Formula& f, const Origin& from, const Origin& to, const RowShift& e) {
    return rebuild(f, from, to, [&e](int sheet, int& top, int& bottom, int colLo, int colHi) {
        if (sheet != e.sheet || colHi < e.col1 || colLo > e.col2) {
            return true; // nothing of it in the edited block
        }
        if (colLo < e.col1 || colHi > e.col2) {
            return true; // straddles the block: left as it is
        }
        return shiftRows(e, top, bottom);
    });
}

} // namespace

FormulaPtr adjustForRowShift(const Formula& formula, const Origin& origin, const RowShift& edit) {
    Origin to = origin;
    to.row = edit.movedRow(origin.sheet, origin.row, origin.col);
    if (to.row == 0) {
        return nullptr;
    }
    return shiftFormula(formula, origin, to, edit);
}

std::optional<NameDefinition> adjustNameForRowShift(const NameDefinition& definition,
                                                    const RowShift& edit,
                                                    const RenderNames& names) {
    if (!definition.formula) {
        return std::nullopt;
    }
    FormulaPtr f = shiftFormula(*definition.formula, definition.origin, definition.origin, edit);
    if (!f) {
        return std::nullopt;
    }
    NameDefinition next = definition;
    next.text = f->render(definition.origin, names, true);
    const auto& tokens = f->tokens();
    if (definition.kind == NameDefinition::Kind::Reference) {
        // A reference name is one Ref or Range token; an edit leaves it one, or turns it
        // into the error #REF!.
        const Token& t = tokens.front();
        int sheet, row, col;
        if (t.op == Op::Ref) {
            Formula::resolveCell(t, definition.origin, sheet, row, col);
            next.area = {sheet, row, col, row, col};
        } else if (t.op == Op::Range) {
            f->resolveRange(t, definition.origin, next.area);
        } else {
            next.kind = NameDefinition::Kind::Constant;
            next.constant = CellValue::error(CellError::Ref);
            next.area = {};
        }
    }
    next.formula = std::move(f);
    return next;
}

FormulaPtr adjustForPaste(const Formula& formula, const Origin& to) {
    // Seen from `to` itself: positions stay, only those off the sheet turn into #REF!.
    return rebuild(formula, to, to, [](int, int&, int&, int, int) { return true; });
}

} // namespace wb::detail
