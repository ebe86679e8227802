// Cell addresses in A1 form, read and written by the workbook component's own routines.
#include "templatesource/source.h"
#include "wbcore/reftext.h"

#include <algorithm>

namespace templatesource {

std::string columnLetters(int col) {
    return wb::columnLetters(col);
}

std::string a1(CellRef ref) {
    return wb::columnLetters(ref.col) + std::to_string(ref.row);
}

std::string absoluteA1(const CellRange& range) {
    const auto one = [](CellRef r) {
        return "$" + wb::columnLetters(r.col) + "$" + std::to_string(r.row);
    };
    if (range.isSingleCell()) {
        return one(range.first);
    }
    return one(range.first) + ":" + one(range.last);
}

std::optional<CellRef> parseA1(std::string_view text) {
    const auto ref = wb::readCellRef(text);
    // The source writes addresses plainly: no "$", no leading zero in the row.
    if (!ref || ref->rowAbsolute || ref->colAbsolute ||
        text[text.find_first_of("0123456789")] == '0') {
        return std::nullopt;
    }
    return CellRef{ref->row, ref->col};
}

std::optional<CellRange> parseRange(std::string_view text) {
    const auto colon = text.find(':');
    const auto a = parseA1(text.substr(0, colon));
    const auto b = colon == std::string_view::npos ? a : parseA1(text.substr(colon + 1));
    if (!a || !b) {
        return std::nullopt;
    }
    CellRange r;
    r.first = {std::min(a->row, b->row), std::min(a->col, b->col)};
    r.last = {std::max(a->row, b->row), std::max(a->col, b->col)};
    return r;
}

} // namespace templatesource
