// The state death tax table of a case: the three-column range dtStateDthTaxTbl at the bottom
// of sheet 7, one row per bracket (Taxable Amount, rate on the excess, tax on the Taxable
// Amount), with its companion names dcStDthTblCol1 (the first column) and dcStateTable_Rpt
// (the print range), which always end at the table's last row. The table is the last used
// area of its sheet.
//
// Its editing that needs no window: the rules of its entries, moving a row's
// references to another row, the row copy, inserting and deleting a row, and loading and
// saving table files. Everything works on a wb::Workbook; rows and columns count from 1.
#pragma once

#include "dnmc/estate/statetablefile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wb {
class Workbook;
}

namespace dnmc {

/// Where the table lies, as dtStateDthTaxTbl defines it.
struct StateTableBounds {
    int sheet = 0;
    int firstRow = 0;
    int firstCol = 0;
    int lastRow = 0;
    int lastCol = 0;

    int rows() const { return lastRow - firstRow + 1; }
    bool containsRow(int row) const { return row >= firstRow && row <= lastRow; }
};

/// The height of every row that Insert Line or a load adds, in twips.
inline constexpr int kStateTableRowHeight = 347;
/// The most rows Insert Line lets the table grow to (a loaded file may hold more).
inline constexpr int kStateTableRowLimit = 20;

/// The table's bounds from the definition of dtStateDthTaxTbl. Throws ProgramError (5) when
/// the name is not defined as a range of a sheet of the workbook.
StateTableBounds ReadStateTableBounds(const wb::Workbook& book);

/// Defines dtStateDthTaxTbl and dcStDthTblCol1 anew for `table`, and dcStateTable_Rpt from its
/// own first cell to the table's last row and last column (left undefined when it is).
void DefineStateTableNames(wb::Workbook& book, const StateTableBounds& table);

// --- the rules of the table's entries ----------------------------------------------------------

/// The number an entry of the table stands for: the number the workbook takes it for (a
/// number, with separators or a per cent sign, or a date's serial); any other entry reads as
/// the number its text begins with (blanks, a sign, digits, a point, an exponent), and as 0
/// when it begins with none.
double TaxableAmountOf(std::string_view entry);

/// What is wrong with an entry of the table. The rules hold for typed entries and loaded
/// files alike: the first row's Taxable Amount is 0, each following one is at least the one
/// above it and none is negative, and a Rate on Excess is a decimal fraction from 0 to 1.
enum class StateTableFault {
    None,
    FirstRowNotZero, ///< the first row's Taxable Amount must be 0
    BelowRowAbove,   ///< a Taxable Amount smaller than the one in the row above
    AboveNextRow,    ///< a Taxable Amount larger than the one in the row below
    NegativeAmount,  ///< a Taxable Amount below 0
    RateOutOfRange,  ///< a Rate on Excess that is no number from 0 to 1 (16 % is 0.16)
};

/// Checks an entry typed into (row, col) of the table's sheet: the first column of the
/// table's rows against its neighbours' values (equal neighbours pass), the second column as
/// a rate. An empty entry clears the cell, which reads as 0; a formula's value is not known
/// before it is entered and passes. Other cells always pass.
StateTableFault CheckStateTableEntry(const wb::Workbook& book, const StateTableBounds& table,
                                     int row, int col, std::string_view entry);

/// The message of a fault (empty for None), as a typed entry's refusal shows it.
std::string_view StateTableFaultMessage(StateTableFault fault);

// --- rows of the table --------------------------------------------------------------------------

/// Moves the references of formula texts from one row to another, as copying the cell there
/// would: relative row references move by the rows between, absolute ones stay; columns stay.
/// The workbook component parses and rewrites the references, in a scratch workbook with the
/// case's sheet names, so digits in names or texts never change.
class RowReferenceMover {
public:
    /// A mover for formulas of `book` (its sheet names are the ones a formula may name).
    explicit RowReferenceMover(const wb::Workbook& book);
    ~RowReferenceMover();
    RowReferenceMover(const RowReferenceMover&) = delete;
    RowReferenceMover& operator=(const RowReferenceMover&) = delete;

    /// `text` (a formula or validation rule, with or without its leading "=", which the
    /// result keeps) written for row `fromRow` and moved to row `toRow`. A reference that
    /// would leave the sheet becomes #REF!. A text that does not parse as a formula comes back
    /// unchanged.
    std::string AdjustRowReferences(std::string_view text, int fromRow, int toRow);

private:
    std::unique_ptr<wb::Workbook> m_scratch;
};

/// Copies the cells of row `sourceRow`, columns `startCol` to `stopCol` of a sheet, into
/// `targetRows` rows from `firstTargetRow` on: each target cell takes the source cell's whole
/// format, its content (a formula with its references moved to the target row) and its
/// validation rule with the references moved the same way. `mover` serves `book`.
void CopyRow(wb::Workbook& book, RowReferenceMover& mover, int sheet, int sourceRow,
             int firstTargetRow, int startCol, int stopCol, int targetRows);

/// Inserts a row below `row` (a row of the table) across the sheet's used columns: the new row
/// is a copy of `row` with the height kStateTableRowHeight, and the table and its names take
/// it in. Formula cells of the row that follows keep reading their row above, which is now the
/// new row, and the new row's formula cells are the ones that row had. Returns the new
/// bounds. Throws ProgramError (5) for a row outside the table.
StateTableBounds InsertStateTableRow(wb::Workbook& book, int row);

/// Deletes a row of the table across the sheet's used columns; the rows below move up and the
/// table and its names shrink. The row that moves into its place takes the deleted row's
/// content in its formula cells, so it reads its new row above as the deleted row did (and the
/// first row stays a first row). Returns the new bounds. Throws ProgramError (5) for a row
/// outside the table or the table's last remaining row.
StateTableBounds DeleteStateTableRow(wb::Workbook& book, int row);

// --- table files --------------------------------------------------------------------------------

/// Whether `formula` (its text without "=") is of the shape a table row's cell holds:
/// arithmetic (+ - * / ^, parentheses, numbers) on cells of the table's columns in `row` or the
/// row above, when that one is a row of the table. Nothing when it is; otherwise what is wrong.
std::optional<std::string> TableFormulaFault(std::string_view formula,
                                             const StateTableBounds& table, int row);

/// Whether a table file's row holds column titles ("Taxable Amount,Rate on Excess,Tax", as a
/// spreadsheet's export begins): texts only, at least one, and no number, date or formula.
bool IsStateTableTitleRow(const StateTableRow& row);

/// Replaces the table by `rows`, the first at the table's first row: rows missing below are
/// inserted and made copies of the table's last row (CopyRow), rows left over are deleted, every
/// loaded row gets the height kStateTableRowHeight, and the names end at the last loaded row.
/// A first row of column titles (texts only) is skipped. First checks every entry: a number, an
/// empty field or a formula of the table's shape (TableFormulaFault) whose value is no error
/// value and does not refer to itself; then, with formulas by the values they compute, the
/// rules a typed table keeps (CheckStateTableEntry's): a first Taxable Amount of 0, the
/// Taxable Amounts ascending and not negative, the rates from 0 to 1. A fault throws
/// ProgramError with a clause that completes "... cannot be loaded, because <description>",
/// naming the row as the file counts them, and the workbook is then untouched. Whatever fails
/// while the rows go in, the memory running out included, the workbook takes back the content
/// it had (swapContent) and the failure passes on. Returns the new bounds.
StateTableBounds LoadStateTableRows(wb::Workbook& book, const std::vector<StateTableRow>& rows);

/// The table's rows as Save Table writes them: each cell's entry.
std::vector<StateTableRow> StateTableRows(const wb::Workbook& book);

} // namespace dnmc
