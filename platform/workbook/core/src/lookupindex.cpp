#include "lookupindex.h"

#include "utf8text.h"

#include <algorithm>
#include <cmath>

namespace wb::detail {

LookupIndex::LookupIndex(const EvalContext& ctx, const Area& column) : m_row1(column.row1) {
    struct State {
        LookupIndex& index;
    } state{*this};
    ctx.visitRuns(
        column,
        [](void* p, const EvalContext::ValueRun& run) {
            LookupIndex& index = static_cast<State*>(p)->index;
            for (std::size_t i = 0; i < run.count; ++i) {
                const CellValue& v = run[i];
                const int row = run.row + static_cast<int>(i);
                switch (v.kind()) {
                case CellValue::Kind::Number:
                    index.m_numbers.emplace_back(v.number(), row);
                    break;
                case CellValue::Kind::Text:
                    index.m_texts.emplace_back(upperCase(v.text()), row);
                    break;
                case CellValue::Kind::Boolean: {
                    int& first = v.boolean() ? index.m_firstTrue : index.m_firstFalse;
                    if (first == 0)
                        first = row;
                    break;
                }
                case CellValue::Kind::Empty:
                case CellValue::Kind::Error:
                    break;
                }
            }
            return true;
        },
        &state);
    // Tables are mostly sorted already: then there is nothing to do.
    if (!std::is_sorted(m_numbers.begin(), m_numbers.end()))
        std::sort(m_numbers.begin(), m_numbers.end());
    if (!std::is_sorted(m_texts.begin(), m_texts.end()))
        std::sort(m_texts.begin(), m_texts.end());
}

int LookupIndex::find(const StackValue& key) const {
    int row = 0;
    switch (key.kind) {
    case StackValue::Kind::Number:
    case StackValue::Kind::Empty:
    case StackValue::Kind::Missing: {
        // Numbers equal to 15 digits lie within a hair of the key: look at those, keep the
        // first row among the ones that are equal.
        const double x = key.kind == StackValue::Kind::Number ? key.number : 0.0;
        const double hair = std::fabs(x) * 4e-15;
        auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(),
                                   std::pair<double, int>(x - hair, 0));
        for (; it != m_numbers.end() && it->first <= x + hair; ++it) {
            if (nearlyEqual(it->first, x) && (row == 0 || it->second < row))
                row = it->second;
        }
        break;
    }
    case StackValue::Kind::Text: {
        const std::string upper = upperCase(key.text());
        const auto it =
            std::lower_bound(m_texts.begin(), m_texts.end(), std::pair<std::string, int>(upper, 0));
        if (it != m_texts.end() && it->first == upper)
            row = it->second;
        break;
    }
    case StackValue::Kind::Boolean:
        row = key.number != 0.0 ? m_firstTrue : m_firstFalse;
        break;
    case StackValue::Kind::Error:
    case StackValue::Kind::Ref:
        break;
    }
    return row == 0 ? -1 : row - m_row1;
}

} // namespace wb::detail
