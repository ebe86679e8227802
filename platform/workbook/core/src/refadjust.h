// References that follow structure edits: rows inserted or deleted within a block of columns,
// and formulas pasted at another cell. Pure functions over parsed formulas and name
// definitions; the workbook applies their results to its cells, names and validation rules.
//
// Conventions, as a spreadsheet user expects them:
// - A reference names cells, not positions: when an edit moves the cell a reference names,
//   the reference follows it, whether its row is absolute or relative. The formula's own cell
//   may move too; relative parts are recounted from its new place.
// - Insert `count` rows before row `at`: every cell of the column block at row `at` or below
//   moves down by `count`. A range whose first row is above `at` and whose last row is `at` or
//   below grows by `count` (inserting inside a range extends it); a range that ends at `at - 1`
//   stays as it is (inserting just after its end does not extend it); a range that starts at
//   `at` or below moves as a whole. A cell pushed past the sheet's last row is lost: a
//   reference to it becomes #REF!, a range whose last row is pushed off ends at the last row.
// - Delete rows r1..r2: the cells of the block in those rows are gone and the cells below move
//   up by r2 - r1 + 1. A reference to a deleted cell becomes #REF!; a range wholly within the
//   deleted rows becomes #REF!; a range partly within them shrinks by the deleted rows it held.
// - Columns: a reference follows an edit only when all its columns lie inside the edited
//   column block. A single cell is inside or outside. A range whose columns straddle the block
//   (some inside, some outside) is left as it is, for insert and delete alike: it can be
//   neither moved nor wholly deleted, because its cells outside the block stay where they are.
// - Only the edited sheet moves: references to other sheets, and formulas on other sheets
//   that refer to nothing on the edited sheet, are unchanged.
// - A reference that becomes #REF! is replaced by the error value #REF! in the formula (a
//   sheet-qualified reference loses its sheet prefix with it); the formula still evaluates
//   and propagates the error.
#pragma once

#include "formula.h"
#include "names.h"

#include <optional>

namespace wb::detail {

/// Rows inserted or deleted within columns col1..col2 of one sheet.
struct RowShift {
    enum class Kind : std::uint8_t { Insert, Delete };
    Kind kind = Kind::Insert;
    int sheet = 1;
    int row1 = 1; ///< Insert: the first new row (the rows go before it); Delete: first deleted
    int row2 = 1; ///< Insert: the last new row; Delete: last deleted
    int col1 = 1;
    int col2 = 1;

    /// `count` (>= 1) new rows before row `at`, within columns col1..col2.
    static RowShift insertRows(int sheet, int at, int count, int col1, int col2);
    /// Rows row1..row2 deleted within columns col1..col2; the rows below move up.
    static RowShift deleteRows(int sheet, int row1, int row2, int col1, int col2);

    int count() const { return row2 - row1 + 1; }
    /// True when the edit moves or deletes cells of that column on that sheet.
    bool coversColumn(int sheet, int col) const;
    /// The row the cell (sheet, row, col) is in after the edit; 0 when the edit deletes it or
    /// pushes it past the sheet's last row.
    int movedRow(int sheet, int row, int col) const;
};

/// The formula of cell `origin` after the row edit, or nullptr when it stays the same (the
/// common case: callers keep the formula they have). `origin` is the cell's place before the
/// edit; the result's relative parts count from the cell's place after it
/// (`edit.movedRow(origin...)`). A cell the edit deletes is the caller's to remove: for it the
/// result is nullptr.
FormulaPtr adjustForRowShift(const Formula& formula, const Origin& origin, const RowShift& edit);

/// A workbook name's definition after the row edit, or nothing when it stays the same. A name
/// belongs to no cell: its definition's origin stays put and only its references follow the
/// edit, by the rules above. The result is the definition the workbook would build from its
/// new text: a reference or range keeps kind Reference with the moved or resized `area`, one
/// that is deleted becomes the constant #REF!; a formula keeps kind Formula with its
/// references adjusted. `text` holds the new definition text (sheet-qualified, without "="),
/// rendered with `names`.
std::optional<NameDefinition> adjustNameForRowShift(const NameDefinition& definition,
                                                    const RowShift& edit, const RenderNames& names);

/// The formula to paste at `to` when copying a cell's formula there. A parsed formula keeps its
/// relative parts as offsets from its own cell, so the same formula already reads correctly at
/// any cell (relative parts shift with it, absolute parts stay); this returns nullptr in that
/// case. When a relative reference would fall off the sheet at `to`, it returns a formula with
/// that reference replaced by #REF!, so that the error stays if the cell is copied back.
FormulaPtr adjustForPaste(const Formula& formula, const Origin& to);

} // namespace wb::detail
