// The copy passes of the data-version conversion and the carrying over of the state death
// tax table, on workbooks (no window).
//
// Convert runs Convert_2 twice: pass 1 from the old case into a new scratch workbook, reading
// the old layout and writing the current one; pass 2 from the scratch workbook into the
// freshly reloaded template at the same addresses, leaving the template's formula in every
// guarded cell that has one. The state death tax table travels apart from the passes: it is
// read from the old case before pass 1 and written into the template after pass 2.
#pragma once

#include "dnmc/casefiles/conversionmaps.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wb {
class Workbook;
}

namespace dnmc {

/// A workbook name that the source of a pass does not define: it was not copied, and the
/// target keeps its own definition.
struct SkippedName {
    std::string_view name;
    NameOrigin origin = NameOrigin::Stored;
    std::string_view holds;
    /// The sheet the name belongs to ("" for none).
    std::string_view sheet;
};

/// One copy pass: every copy of copyPlan(iSourceVer, bFirstPass), read from objF1Source and
/// written to objF1Target; a guarded copy only where the target cell holds no formula. The
/// source is never written. Returns the names the source does not define, which are skipped.
/// `guardedCells`, when given, receives the addresses (in the current layout) of the guarded
/// cells where the old case's value may give way to a formula: in pass 1 those whose source
/// cell held a value of its own (no formula: typed over a default, or an input of an older
/// layout); in pass 2 those left with the target's formula.
/// The first read or write that the workbook refuses ends the pass: the WorkbookError is
/// raised again with its number and source and a description that says which copy failed
/// ("the entry of cell D36 of sheet CRA_One could not be copied from the old case (<the
/// workbook's reason>)").
std::vector<SkippedName> Convert_2(const wb::Workbook& objF1Source, wb::Workbook& objF1Target,
                                   bool bFirstPass, int iSourceVer,
                                   std::vector<CellAddress>* guardedCells = nullptr);

/// A rectangular range that a workbook name's definition refers to.
struct NamedRange {
    /// The definition's text before "!", as written (the sheet's name, quoted if it was).
    std::string sheetText;
    int sheet = 0;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

/// The range of a workbook name of `book` ("MaxCredStTax!$C$52:$E$53" or one cell), found on
/// the sheet the definition names; nothing when the name is not defined. Throws
/// ProgramError 5 naming the name when the definition is not a range of one of the
/// workbook's sheets.
std::optional<NamedRange> namedRange(const wb::Workbook& book, std::string_view name);

/// The state death tax table of a case: the three numbers of each row.
struct StateTable {
    std::vector<std::array<double, 3>> rows;
};

/// The table of the range named dtStateDthTaxTbl, read on its own sheet: the numbers of the
/// first three columns of every row, top to bottom. Nothing when the name is not defined;
/// throws as namedRange when it is not a range.
std::optional<StateTable> readStateTable(const wb::Workbook& oldCase);

/// Writes a table into the template's state death tax table in `book`, from the first row of
/// its range dtStateDthTaxTbl down: the first row's cells (contents and formats) are pasted
/// over every row of the table, the rows are made 347 twips high and the numbers written.
/// Rows of the template's table below the written ones are emptied like the row below the
/// table. dtStateDthTaxTbl, dcStateTable_Rpt and dcStDthTblCol1 are redefined to end at the
/// table's last row, which is returned. Throws when a name is missing or not a range.
int restoreStateTable(wb::Workbook& book, const StateTable& table);

} // namespace dnmc
