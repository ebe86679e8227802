// The conversion maps: where each input of a case saved by an older data version lies in its
// old layout, and where it goes in the current template.
//
// A case of data version 97, 98, 99, 2000 or 2001 to 2004 is carried into the current layout
// by copying its inputs one by one: a cell as a number or a text, a workbook name by its
// definition text. The maps are data tables, one per target sheet, kept in the form the old
// layouts were written down in: a row gives the target cell (a spouse pair "D4/E4",
// a run of rows "C23:C26/D23:D26", a list "C2, C4, C6"), the kind of value, the source cell
// for each of the five version groups ("-" where that group has no copy, "same cells" where
// it is the target itself, "2!C5/D5" for a cell of another sheet) and whether the copy is
// guarded (made only where the target cell holds no formula). copyPlan() expands them into
// single copies in copying order. Sheets, rows and columns count from 1.
#pragma once

#include "dnmc/case/celladdress.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dnmc {

/// What one copy carries: a cell's number, a cell's displayed text, or a workbook name's
/// definition text.
enum class CopyKind { Number, Text, Name };

/// The version groups, each an old layout: 97, 98, 99, 2000 and 2001-2004 (one layout for
/// 2001 to 2004). The 99 and 2000 layouts give every input the same address.
inline constexpr int kVersionGroups = 5;

/// The version group (0 to 4) of a major data version that the conversion takes: 97, 98, 99,
/// 2000, 2001 to 2004. Throws ProgramError 5 for any other version.
int versionGroup(int dataVersion);

/// One row of a sheet's map.
struct MapRow {
    /// The cells in the current layout.
    std::string_view target;
    /// CopyKind::Number or CopyKind::Text.
    CopyKind kind;
    /// The source cells in the old case by version group (97, 98, 99, 2000, 2001-2004).
    std::array<std::string_view, kVersionGroups> source;
    /// Made only when the target cell holds no formula.
    bool guarded = false;
};

/// Who gave a workbook name its value: the preparer (the state death tax amounts) or the
/// program (the sums and month counts that the trust valuation stores).
enum class NameOrigin { Typed, Stored };

/// A workbook name copied by its definition text.
struct NameRow {
    std::string_view name;
    NameOrigin origin = NameOrigin::Stored;
    /// What the name holds, in the preparer's words (for the names the preparer types).
    std::string_view holds = {};
};

/// The map of one target sheet: its names (copied first), then its cells.
struct SheetMap {
    /// The target sheet; 0 for the names that belong to no sheet.
    int sheet;
    /// The sheet's name in the template (or what the names hold, for sheet 0).
    std::string_view title;
    std::span<const NameRow> names;
    std::span<const MapRow> rows;
    /// Copied only for data versions later than this (0: every version).
    int laterThan = 0;
};

/// Every map, in the order the copy passes run them.
std::span<const SheetMap> conversionMaps();

/// One copy of a pass.
struct Copy {
    CopyKind kind = CopyKind::Number;
    bool guarded = false;
    /// Where a cell copy reads and writes (unused for a name).
    CellAddress from;
    CellAddress to;
    /// The name of a name copy (its row in the map).
    const NameRow* name = nullptr;
    /// The map the copy belongs to.
    const SheetMap* map = nullptr;
};

/// The copies of one pass for a case of data version iSourceVer, in copying order. Pass 1
/// reads the old layout of the version's group; pass 2 reads every input at its target
/// address. A copy whose version group has none ("-") and the maps of sheets later versions
/// only have are left out in both passes. Throws ProgramError 5 for a version the conversion
/// does not take.
std::vector<Copy> copyPlan(int iSourceVer, bool bFirstPass);

/// "D36", "AB7": the A1 form of a row and column.
std::string a1(int row, int col);

} // namespace dnmc
