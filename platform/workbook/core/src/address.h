// Resolved cell positions, areas and the packed key the engine indexes cells by.
#pragma once

#include <algorithm>
#include <cstdint>

#include "wbcore/reftext.h"

namespace wb::detail {

/// A cell packed into one integer: sheet in the high bits, then row, then column.
using CellKey = std::uint64_t;

inline constexpr CellKey cellKey(int sheet, int row, int col) {
    return (static_cast<CellKey>(sheet) << 40) | (static_cast<CellKey>(row) << 16) |
           static_cast<CellKey>(col);
}
inline constexpr int keySheet(CellKey key) { return static_cast<int>(key >> 40); }
inline constexpr int keyRow(CellKey key) { return static_cast<int>((key >> 16) & 0xFFFFFF); }
inline constexpr int keyCol(CellKey key) { return static_cast<int>(key & 0xFFFF); }

/// A rectangle of cells on one sheet, corners normalised (row1 <= row2, col1 <= col2).
struct Area {
    int sheet = 0;
    int row1 = 0;
    int col1 = 0;
    int row2 = 0;
    int col2 = 0;

    static Area normalised(int sheet, int ra, int ca, int rb, int cb) {
        return {sheet, std::min(ra, rb), std::min(ca, cb), std::max(ra, rb), std::max(ca, cb)};
    }
    bool contains(int s, int r, int c) const {
        return s == sheet && r >= row1 && r <= row2 && c >= col1 && c <= col2;
    }
    bool isCell() const { return row1 == row2 && col1 == col2; }
    int rows() const { return row2 - row1 + 1; }
    int cols() const { return col2 - col1 + 1; }
    friend bool operator==(const Area&, const Area&) = default;
};

inline bool validRow(int row) { return row >= 1 && row <= kMaxRows; }
inline bool validCol(int col) { return col >= 1 && col <= kMaxCols; }

}  // namespace wb::detail
