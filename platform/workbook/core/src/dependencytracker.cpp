#include "dependencytracker.h"

namespace wb::detail {

void DependencyTracker::addCellListener(CellKey source, CellKey listener) {
    const auto [index, isNew] =
        m_cellIndex.insert(source, static_cast<std::uint32_t>(m_cellSets.size()));
    if (isNew) m_cellSets.emplace_back();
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
        const std::size_t blocks = static_cast<std::size_t>((area.row2 >> kBlockShift) -
                                                            (area.row1 >> kBlockShift) + 1) *
                                   static_cast<std::size_t>(area.cols());
        if (blocks > kMaxBlocksPerArea) {
            m_bigAreas.push_back(id);
        } else {
            for (int c = area.col1; c <= area.col2; ++c) {
                for (int b = area.row1 >> kBlockShift; b <= area.row2 >> kBlockShift; ++b) {
                    const auto [index, isNew] = m_blockIndex.insert(
                        blockKey(area.sheet, c, b), static_cast<std::uint32_t>(m_blockLists.size()));
                    if (isNew) m_blockLists.emplace_back();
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
        if (isNew) m_nodes.push_back(key);
        return index;
    };
    for (CellKey root : roots) {
        node(root);
    }
    // Breadth-first over listeners; every listener relation met becomes an edge.
    for (std::uint32_t i = 0; i < m_nodes.size(); ++i) {
        forEachListener(m_nodes[i], [&](CellKey listener) {
            m_edges.emplace_back(i, node(listener));
        });
    }
    const std::size_t n = m_nodes.size();
    if (m_edges.empty()) {
        // Nothing listens: the roots alone, in any order (the common case of a new formula).
        for (std::uint32_t i = 0; i < n; ++i) m_sequence.push_back(i);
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
        if (m_indegree[i] == 0) m_queue.push_back(i);
    }
    auto drain = [&]() {
        for (std::size_t q = 0; q < m_queue.size(); ++q) {
            const std::uint32_t v = m_queue[q];
            m_sequence.push_back(v);
            m_indegree[v] = kDone;
            for (std::uint32_t e = m_outStart[v]; e < m_outStart[v + 1]; ++e) {
                const std::uint32_t w = m_outEdges[e];
                if (m_indegree[w] != kDone && --m_indegree[w] == 0) m_queue.push_back(w);
            }
        }
        m_queue.clear();
    };
    drain();
    if (m_sequence.size() == n) {
        return;
    }
    // Some cells wait on a circle. Peel off, from the far end, the cells that only read the
    // circle without lying on it: a cell none of whose remaining listeners is left.
    std::vector<std::uint32_t> outLeft(n, 0);
    std::vector<std::vector<std::uint32_t>> readers(n);  // reverse edges among the remaining
    for (const auto& [from, to] : m_edges) {
        if (m_indegree[from] != kDone && m_indegree[to] != kDone) {
            ++outLeft[from];
            readers[to].push_back(from);
        }
    }
    std::vector<bool> downstream(n, false);
    std::vector<std::uint32_t> sinks;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (m_indegree[i] != kDone && outLeft[i] == 0) sinks.push_back(i);
    }
    while (!sinks.empty()) {
        const std::uint32_t s = sinks.back();
        sinks.pop_back();
        downstream[s] = true;
        for (std::uint32_t r : readers[s]) {
            if (--outLeft[r] == 0) sinks.push_back(r);
        }
    }
    // What is left lies on a circle (or between two): it gets the error value, and the cells
    // that only read it can then be ordered.
    for (std::uint32_t i = 0; i < n; ++i) {
        if (m_indegree[i] == kDone || downstream[i]) continue;
        m_sequence.push_back(i | kCircularBit);
        m_queue.push_back(i);  // remembered here only to release its edges below
    }
    std::vector<std::uint32_t> released;
    released.swap(m_queue);
    for (std::uint32_t i : released) {
        m_indegree[i] = kDone;
    }
    for (std::uint32_t i : released) {
        for (std::uint32_t e = m_outStart[i]; e < m_outStart[i + 1]; ++e) {
            const std::uint32_t w = m_outEdges[e];
            if (m_indegree[w] != kDone && --m_indegree[w] == 0) m_queue.push_back(w);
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

}  // namespace wb::detail
