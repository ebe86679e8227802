// Cell addresses in A1 form.
#include "templatesource/source.h"

#include <cctype>

namespace templatesource {

std::string columnLetters(int col) {
    if (col < 1 || col > 702) {
        return {};
    }
    if (col <= 26) {
        return std::string(1, static_cast<char>('A' + col - 1));
    }
    const int high = (col - 1) / 26;  // 1..26
    const int low = (col - 1) % 26;
    return {static_cast<char>('A' + high - 1), static_cast<char>('A' + low)};
}

std::string a1(CellRef ref) { return columnLetters(ref.col) + std::to_string(ref.row); }

std::string absoluteA1(const CellRange& range) {
    auto one = [](CellRef r) {
        return "$" + columnLetters(r.col) + "$" + std::to_string(r.row);
    };
    if (range.isSingleCell()) {
        return one(range.first);
    }
    return one(range.first) + ":" + one(range.last);
}

std::optional<CellRef> parseA1(std::string_view text) {
    std::size_t i = 0;
    int col = 0;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
        ++i;
        if (i > 2) {
            return std::nullopt;  // three letters or more: beyond ZZ
        }
    }
    if (i == 0 || i == text.size()) {
        return std::nullopt;
    }
    long row = 0;
    for (std::size_t j = i; j < text.size(); ++j) {
        if (!std::isdigit(static_cast<unsigned char>(text[j]))) {
            return std::nullopt;
        }
        row = row * 10 + (text[j] - '0');
        if (row > 1048576) {
            return std::nullopt;
        }
    }
    if (row < 1 || text[i] == '0') {
        return std::nullopt;
    }
    return CellRef{static_cast<int>(row), col};
}

std::optional<CellRange> parseRange(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        const auto cell = parseA1(text);
        if (!cell) {
            return std::nullopt;
        }
        return CellRange{*cell, *cell};
    }
    const auto a = parseA1(text.substr(0, colon));
    const auto b = parseA1(text.substr(colon + 1));
    if (!a || !b) {
        return std::nullopt;
    }
    CellRange r;
    r.first = {std::min(a->row, b->row), std::min(a->col, b->col)};
    r.last = {std::max(a->row, b->row), std::max(a->col, b->col)};
    return r;
}

}  // namespace templatesource
