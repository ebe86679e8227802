// Which formula cells listen to which cells, ranges and names, and the order in which the
// cells a change reaches must be recalculated.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "address.h"
#include "flatkeyset.h"

namespace wb::detail {

/// Listener registry and dirty-cell collector. A formula cell registers as a listener of each
/// cell, range and name its formula reads; a change to a cell (or a name) then reaches its
/// listeners, their listeners, and so on. Cells, ranges and names are keys; the tracker never
/// reads the workbook.
class DependencyTracker {
public:
    void addCellListener(CellKey source, CellKey listener);
    void removeCellListener(CellKey source, CellKey listener);
    void addAreaListener(const Area& area, CellKey listener);
    void removeAreaListener(const Area& area, CellKey listener);
    void addNameListener(std::uint32_t nameId, CellKey listener);
    void removeNameListener(std::uint32_t nameId, CellKey listener);

    /// The cells that listen to a name, directly or through other names.
    std::vector<CellKey> nameListeners(std::uint32_t nameId) const;

    /// Calls f(listener) for every cell that listens to `cell`, through a single-cell or a
    /// range registration (a listener may be reported more than once).
    template <class F>
    void forEachListener(CellKey cell, F&& f) const;

    /// Brings every cell that depends on `roots` up to date. The cells a change reaches are
    /// visited in an order where each comes after the cells it reads; `evaluate(key)` is
    /// called for each root and for each cell that reads a cell whose value changed, and
    /// returns whether the cell's own value changed (for a cell without a formula it just
    /// returns true). A cell whose inputs all kept their values is skipped. Cells on a
    /// circular reference, or between two circles, cannot be ordered: `circular(key)` is called
    /// for them instead (counting as changed), and the cells that only read them follow.
    /// Iterative: the length of a chain of dependents costs no stack.
    template <class Evaluate, class Circular>
    void recalculate(std::span<const CellKey> roots, Evaluate&& evaluate, Circular&& circular);

    void clear();

private:
    struct AreaHash {
        std::size_t operator()(const Area& a) const {
            std::uint64_t h = mixKey(cellKey(a.sheet, a.row1, a.col1));
            return static_cast<std::size_t>(h ^ (mixKey(cellKey(0, a.row2, a.col2)) * 31));
        }
    };
    struct AreaEntry {
        Area area;
        FlatKeySet listeners;
    };

    // Areas are indexed by blocks of rows of one column; an area spanning more blocks than
    // this is kept in a short list that every lookup scans instead.
    static constexpr int kBlockShift = 6;
    static constexpr std::size_t kMaxBlocksPerArea = 4096;
    static std::uint64_t blockKey(int sheet, int col, int rowBlock) {
        return (static_cast<std::uint64_t>(sheet) << 40) |
               (static_cast<std::uint64_t>(rowBlock) << 16) | static_cast<std::uint64_t>(col);
    }

    // Cell -> index into m_cellSets; block -> index into m_blockLists. Open addressing: a
    // lookup touches one or two cache lines, not a chain of nodes.
    KeyIndexMap m_cellIndex;
    std::vector<FlatKeySet> m_cellSets;
    std::unordered_map<Area, std::uint32_t, AreaHash> m_areaIds;
    std::vector<AreaEntry> m_areas;
    KeyIndexMap m_blockIndex;
    std::vector<std::vector<std::uint32_t>> m_blockLists;
    std::vector<std::uint32_t> m_bigAreas;
    std::vector<FlatKeySet> m_nameListeners;

    // Orders the cells reached from `roots` into m_sequence (indices into m_nodes); an entry
    // with the high bit set is a cell on a circle.
    void order(std::span<const CellKey> roots);
    static constexpr std::uint32_t kCircularBit = 0x80000000U;

    // Scratch space of recalculate, kept to avoid allocating on every change.
    KeyIndexMap m_index;
    std::vector<CellKey> m_nodes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_edges;
    std::vector<std::uint32_t> m_indegree, m_outStart, m_outEdges, m_queue, m_fill, m_sequence;
    std::vector<char> m_reached;
};

template <class Evaluate, class Circular>
void DependencyTracker::recalculate(std::span<const CellKey> roots, Evaluate&& evaluate,
                                    Circular&& circular) {
    order(roots);
    // m_reached[i]: node i is a root or reads a node whose value changed.
    m_reached.assign(m_nodes.size(), 0);
    for (std::size_t i = 0; i < roots.size(); ++i) {
        m_reached[*m_index.find(roots[i])] = 1;
    }
    for (std::uint32_t entry : m_sequence) {
        const std::uint32_t v = entry & ~kCircularBit;
        bool changed = false;
        if (entry & kCircularBit) {
            circular(m_nodes[v]);
            changed = true;
        } else if (m_reached[v]) {
            changed = evaluate(m_nodes[v]);
        }
        if (changed) {
            for (std::uint32_t e = m_outStart[v]; e < m_outStart[v + 1]; ++e) {
                m_reached[m_outEdges[e]] = 1;
            }
        }
    }
}

template <class F>
void DependencyTracker::forEachListener(CellKey cell, F&& f) const {
    if (const std::uint32_t* i = m_cellIndex.find(cell)) {
        m_cellSets[*i].forEach(f);
    }
    const int sheet = keySheet(cell);
    const int row = keyRow(cell);
    const int col = keyCol(cell);
    if (const std::uint32_t* b = m_blockIndex.find(blockKey(sheet, col, row >> kBlockShift))) {
        for (std::uint32_t id : m_blockLists[*b]) {
            const AreaEntry& e = m_areas[id];
            if (e.area.contains(sheet, row, col)) e.listeners.forEach(f);
        }
    }
    for (std::uint32_t id : m_bigAreas) {
        const AreaEntry& e = m_areas[id];
        if (e.area.contains(sheet, row, col)) e.listeners.forEach(f);
    }
}

}  // namespace wb::detail
