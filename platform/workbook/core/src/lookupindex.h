// An index of the values of one column range for exact matches, so that a range searched
// again and again (a case whose every row looks up the same whole-column table) costs a
// bisection per search instead of a walk down the column.
#pragma once

#include "value.h"

#include <string>
#include <utility>
#include <vector>

namespace wb::detail {

class LookupIndex {
public:
    /// The index of the cells of `column` (one column of a sheet) as they are now.
    LookupIndex(const EvalContext& ctx, const Area& column);

    /// The first position (from 0, down the range) whose value matches `key` as an exact
    /// lookup compares: of the same kind, numbers equal to 15 significant digits, texts equal
    /// without regard to case; an empty key matches 0. -1 when none does.
    int find(const StackValue& key) const;

    /// The number of values indexed.
    std::size_t size() const { return m_numbers.size() + m_texts.size() + 2; }

private:
    int m_row1;
    std::vector<std::pair<double, int>> m_numbers;    // value and row, by value then row
    std::vector<std::pair<std::string, int>> m_texts; // text in upper case and row, likewise
    int m_firstTrue = 0;                              // rows; 0 for none
    int m_firstFalse = 0;
};

} // namespace wb::detail
