// Workbook::Impl: the cells as formulas read them, the dependencies of formula cells and their
// recalculation.
#include "common/asciicase.h"
#include "workbookimpl.h"

#include <cmath>

namespace wb {

using namespace detail;

// --- the cells as formulas read them -------------------------------------------------------------

const CellValue* Workbook::Impl::cell(int sheet, int row, int col) const {
    if (sheet < 1 || sheet > sheetCount())
        return nullptr;
    const CellData* d = sheets[static_cast<std::size_t>(sheet - 1)].cells.find(row, col);
    return d && !d->value.isEmpty() ? &d->value : nullptr;
}

bool Workbook::Impl::visitRuns(const Area& area, VisitRun visit, void* state) const {
    if (area.sheet < 1 || area.sheet > sheetCount())
        return true;
    return sheets[static_cast<std::size_t>(area.sheet - 1)].cells.visitRuns(
        area.row1, area.col1, area.row2, area.col2, visit, state);
}

const LookupIndex* Workbook::Impl::lookupIndex(const Area& column) const {
    // A short range is walked faster than it is indexed. A range is indexed once it has been
    // walked a few times, so that indexing never costs much more than walking would; and the
    // indexes of one recalculation hold a bounded number of values.
    constexpr int kShortest = 64;
    constexpr int kWalks = 8;
    constexpr std::size_t kMostValues = 4000000;
    if (!recalculating || column.rows() < kShortest)
        return nullptr;
    SearchedRange& range = searchedRanges[column];
    if (!range.index && ++range.searches > kWalks && indexedValues < kMostValues) {
        range.index = std::make_unique<LookupIndex>(*this, column);
        indexedValues += range.index->size();
        indexedRanges.push_back(column);
    }
    return range.index.get();
}

void Workbook::Impl::forgetIndexesHolding(CellKey key) {
    // Readers of a range are recalculated after its cells, so a recalculation does not change
    // a cell of a range it has indexed; should it ever, the index goes.
    for (std::size_t i = 0; i < indexedRanges.size();) {
        if (indexedRanges[i].contains(keySheet(key), keyRow(key), keyCol(key))) {
            searchedRanges.erase(indexedRanges[i]);
            indexedRanges[i] = indexedRanges.back();
            indexedRanges.pop_back();
        } else {
            ++i;
        }
    }
}

double Workbook::Impl::today() const {
    return std::floor(todaySource());
}

std::string Workbook::Impl::sheetName(int sheet) const {
    return sheet >= 1 && sheet <= sheetCount() ? sheets[static_cast<std::size_t>(sheet - 1)].name
                                               : std::string("#REF");
}

std::string Workbook::Impl::nameSpelling(std::uint32_t id) const {
    return names[id].spelling;
}

int Workbook::Impl::sheetIndex(std::string_view name) const {
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Formulas and names look sheets up by name all the time: the length rules out most
        // sheets without a call.
        const std::string& candidate = sheets[i].name;
        if (candidate.size() == name.size() && common::equalsNoCase(candidate, name))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

std::uint32_t Workbook::Impl::nameId(std::string_view name) {
    return names.intern(name);
}

// --- dependencies --------------------------------------------------------------------------------

// Names are visited once per call, so no chain or circle of names can make this expensive,
// and from a work list, so no chain of names, however long, costs stack.
void Workbook::Impl::track(CellKey key, const Formula& formula, const Origin& origin, bool add) {
    visitedNames.clear();
    namesToTrack.clear();
    trackTokens(key, formula, origin, add);
    while (!namesToTrack.empty()) {
        const NameId id = namesToTrack.back();
        namesToTrack.pop_back();
        add ? tracker.addNameListener(id, key) : tracker.removeNameListener(id, key);
        const NameDefinition& def = names[id];
        if (def.kind == NameDefinition::Kind::Reference) {
            add ? tracker.addAreaListener(def.area, key)
                : tracker.removeAreaListener(def.area, key);
        } else if (def.kind == NameDefinition::Kind::Formula) {
            trackTokens(key, *def.formula, def.origin, add);
        }
    }
}

void Workbook::Impl::trackTokens(CellKey key, const Formula& formula, const Origin& origin,
                                 bool add) {
    for (const Token& t : formula.reads()) {
        if (t.op == Op::Ref) {
            int s, r, c;
            if (!Formula::resolveCell(t, origin, s, r, c))
                continue;
            const CellKey source = cellKey(s, r, c);
            add ? tracker.addCellListener(source, key) : tracker.removeCellListener(source, key);
        } else if (t.op == Op::Range) {
            Area area;
            if (!formula.resolveRange(t, origin, area))
                continue;
            add ? tracker.addAreaListener(area, key) : tracker.removeAreaListener(area, key);
        } else if (t.op == Op::Name && visitedNames.insert(t.index, 0).second) {
            namesToTrack.push_back(t.index);
        }
    }
}

void Workbook::Impl::trackAll() {
    tracker.clear();
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const int sheet = static_cast<int>(s) + 1;
        sheets[s].cells.forEachCell([&](int row, int col, const CellData& d) {
            if (d.formula)
                track(cellKey(sheet, row, col), *d.formula, {sheet, row, col}, true);
        });
    }
}

// --- recalculation -------------------------------------------------------------------------------

void Workbook::Impl::recalc(std::span<const CellKey> roots) {
    // Names read cells: their values are worked out afresh in every recalculation, once.
    interpreter.forgetNames();
    // Lookup indexes live for this recalculation only, however it ends.
    struct Recalculating {
        Impl& impl;
        explicit Recalculating(Impl& i) : impl(i) { impl.recalculating = true; }
        ~Recalculating() {
            impl.recalculating = false;
            impl.searchedRanges.clear();
            impl.indexedRanges.clear();
            impl.indexedValues = 0;
        }
    } scope(*this);
    tracker.recalculate(
        roots,
        [this](CellKey key) {
            CellData& d = at(key);
            if (!d.formula) {
                takeChoiceFromLinkedCell(key);
                return true; // a constant root: its readers must look again
            }
            CellValue value =
                interpreter.evaluate(*d.formula, {keySheet(key), keyRow(key), keyCol(key)});
            ++evaluations;
            // #CIRC! is never taken as settled: a cell that held it may have read a circle
            // this change has broken, and its readers must look again.
            const bool wasCircular = d.value.isError() && d.value.error() == CellError::Circular;
            if (value == d.value && !wasCircular)
                return false;
            d.value = std::move(value);
            forgetIndexesHolding(key);
            takeChoiceFromLinkedCell(key);
            return true;
        },
        [this](CellKey key) {
            CellData& d = at(key);
            if (d.formula) {
                d.value = CellValue::error(CellError::Circular);
                forgetIndexesHolding(key);
                takeChoiceFromLinkedCell(key);
            }
        });
}

void Workbook::Impl::recalcAll() {
    std::vector<CellKey> roots;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        sheets[s].cells.forEachCell([&](int row, int col, const CellData& d) {
            if (d.formula)
                roots.push_back(cellKey(static_cast<int>(s) + 1, row, col));
        });
    }
    recalc(roots);
}

} // namespace wb
