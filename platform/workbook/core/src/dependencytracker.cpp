#include "dependencytracker.h"

#include <algorithm>

namespace wb::detail {

void DependencyTracker::addCellListener(CellKey source, CellKey listener) {
    const auto [index, isNew] =
        m_cellIndex.insert(source, static_cast<std::uint32_t>(m_cellSets.size()));
    if (isNew)
        m_cellSets.emplace_back();
    m_cellSets[index].insert(listener);
}

void DependencyTracker::removeCellListener(CellKey source, CellKey listener) {
    // The cell's set stays, empty, for the next formula that reads the cell.
    if (const std::uint32_t* i = m_cellIndex.find(source)) {
        m_cellSets[*i].erase(listener);
    }
}

void DependencyTracker::addAreaListener(const Area& area, CellKey listener) {
    if (area.isCell()) {
        addCellListener(cellKey(area.sheet, area.row1, area.col1), listener);
        return;
    }
    auto [it, isNew] = m_areaIds.try_emplace(area, static_cast<std::uint32_t>(m_areas.size()));
    if (isNew) {
        m_areas.push_back({area, {}});
        const std::uint32_t id = it->second;
        const std::size_t blocks =
            static_cast<std::size_t>((area.row2 >> kBlockShift) - (area.row1 >> kBlockShift) + 1) *
            static_cast<std::size_t>(area.cols());
        if (blocks > kMaxBlocksPerArea) {
            m_bigAreas.push_back(id);
        } else {
            for (int c = area.col1; c <= area.col2; ++c) {
                for (int b = area.row1 >> kBlockShift; b <= area.row2 >> kBlockShift; ++b) {
                    const auto [index, isNew] =
                        m_blockIndex.insert(blockKey(area.sheet, c, b),
                                            static_cast<std::uint32_t>(m_blockLists.size()));
                    if (isNew)
                        m_blockLists.emplace_back();
                    m_blockLists[index].push_back(id);
                }
            }
        }
    }
    m_areas[it->second].listeners.insert(listener);
}

void DependencyTracker::removeAreaListener(const Area& area, CellKey listener) {
    if (area.isCell()) {
        removeCellListener(cellKey(area.sheet, area.row1, area.col1), listener);
        return;
    }
    // The area's entry stays, empty, for the next formula that reads the same range.
    if (const auto it = m_areaIds.find(area); it != m_areaIds.end()) {
        m_areas[it->second].listeners.erase(listener);
    }
}

void DependencyTracker::addNameListener(std::uint32_t nameId, CellKey listener) {
    if (nameId >= m_nameListeners.size()) {
        m_nameListeners.resize(nameId + 1);
    }
    m_nameListeners[nameId].insert(listener);
}

void DependencyTracker::removeNameListener(std::uint32_t nameId, CellKey listener) {
    if (nameId < m_nameListeners.size()) {
        m_nameListeners[nameId].erase(listener);
    }
}

std::vector<CellKey> DependencyTracker::nameListeners(std::uint32_t nameId) const {
    std::vector<CellKey> out;
    if (nameId < m_nameListeners.size()) {
        out.reserve(m_nameListeners[nameId].size());
        m_nameListeners[nameId].forEach([&](CellKey k) { out.push_back(k); });
    }
    return out;
}

void DependencyTracker::order(std::span<const CellKey> roots) {
    m_sequence.clear();
    m_index.clear();
    m_nodes.clear();
    m_edges.clear();
    auto node = [&](CellKey key) {
        const auto [index, isNew] = m_index.insert(key, static_cast<std::uint32_t>(m_nodes.size()));
        if (isNew)
            m_nodes.push_back(key);
        return index;
    };
    m_index.reserve(roots.size());
    for (CellKey root : roots) {
        node(root);
    }
    // Breadth-first over listeners; every listener relation met becomes an edge.
    for (std::uint32_t i = 0; i < m_nodes.size(); ++i) {
        forEachListener(m_nodes[i],
                        [&](CellKey listener) { m_edges.emplace_back(i, node(listener)); });
    }
    const std::size_t n = m_nodes.size();
    if (m_edges.empty()) {
        // Nothing listens: the roots alone, in any order (the common case of a new formula).
        for (std::uint32_t i = 0; i < n; ++i)
            m_sequence.push_back(i);
        m_outStart.assign(n + 1, 0);
        return;
    }
    m_indegree.assign(n, 0);
    m_outStart.assign(n + 1, 0);
    for (const auto& [from, to] : m_edges) {
        ++m_indegree[to];
        ++m_outStart[from + 1];
    }
    for (std::size_t i = 0; i < n; ++i) {
        m_outStart[i + 1] += m_outStart[i];
    }
    m_outEdges.assign(m_edges.size(), 0);
    m_fill.assign(m_outStart.begin(), m_outStart.end() - 1);
    for (const auto& [from, to] : m_edges) {
        m_outEdges[m_fill[from]++] = to;
    }
    // Kahn's algorithm: a cell is ready once every dirty cell it reads is done.
    constexpr std::uint32_t kDone = ~0U;
    m_queue.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (m_indegree[i] == 0)
            m_queue.push_back(i);
    }
    auto drain = [&]() {
        for (std::size_t q = 0; q < m_queue.size(); ++q) {
            const std::uint32_t v = m_queue[q];
            m_sequence.push_back(v);
            m_indegree[v] = kDone;
            for (std::uint32_t e = m_outStart[v]; e < m_outStart[v + 1]; ++e) {
                const std::uint32_t w = m_outEdges[e];
                if (m_indegree[w] != kDone && --m_indegree[w] == 0)
                    m_queue.push_back(w);
            }
        }
        m_queue.clear();
    };
    drain();
    if (m_sequence.size() == n) {
        return;
    }
    // Some cells wait on a circle. The cells on one are those of a strongly connected
    // component of more than one cell, or with an edge to itself (Tarjan's algorithm, run
    // without recursion); they get the error value. The cells that only read a circle are
    // then ordered like any other.
    const std::uint32_t kUnvisited = ~0U;
    std::vector<std::uint32_t> index(n, kUnvisited), low(n, 0), stack;
    std::vector<char> onStack(n, 0);
    struct Frame {
        std::uint32_t v;
        std::uint32_t edge;
    };
    std::vector<Frame> calls;
    std::vector<std::uint32_t> circular;
    std::uint32_t counter = 0;
    auto waiting = [&](std::uint32_t v) { return m_indegree[v] != kDone; };
    auto visit = [&](std::uint32_t v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack[v] = 1;
        calls.push_back({v, m_outStart[v]});
    };
    for (std::uint32_t start = 0; start < n; ++start) {
        if (!waiting(start) || index[start] != kUnvisited)
            continue;
        visit(start);
        while (!calls.empty()) {
            const std::uint32_t v = calls.back().v;
            if (calls.back().edge < m_outStart[v + 1]) {
                const std::uint32_t w = m_outEdges[calls.back().edge++];
                if (!waiting(w))
                    continue;
                if (index[w] == kUnvisited) {
                    visit(w);
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            calls.pop_back();
            if (!calls.empty()) {
                const std::uint32_t u = calls.back().v;
                low[u] = std::min(low[u], low[v]);
            }
            if (low[v] != index[v])
                continue;
            // v roots a component: the cells above it on the stack.
            std::size_t first = stack.size();
            do {
                --first;
                onStack[stack[first]] = 0;
            } while (stack[first] != v);
            bool onCircle = stack.size() - first > 1;
            for (std::uint32_t e = m_outStart[v]; e < m_outStart[v + 1] && !onCircle; ++e) {
                onCircle = m_outEdges[e] == v;
            }
            if (onCircle)
                circular.insert(circular.end(), stack.begin() + first, stack.end());
            stack.resize(first);
        }
    }
    for (std::uint32_t v : circular) {
        m_sequence.push_back(v | kCircularBit);
        m_indegree[v] = kDone;
    }
    for (std::uint32_t v : circular) {
        for (std::uint32_t e = m_outStart[v]; e < m_outStart[v + 1]; ++e) {
            const std::uint32_t w = m_outEdges[e];
            if (m_indegree[w] != kDone && --m_indegree[w] == 0)
                m_queue.push_back(w);
        }
    }
    drain();
}

void DependencyTracker::clear() {
    m_cellIndex.clear();
    m_cellSets.clear();
    m_areaIds.clear();
    m_areas.clear();
    m_blockIndex.clear();
    m_blockLists.clear();
    m_bigAreas.clear();
    m_nameListeners.clear();
}

} // namespace wb::detail
