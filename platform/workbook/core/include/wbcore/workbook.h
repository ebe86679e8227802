// The workbook: sheets of cells, defined names, formulas and their recalculation. It offers
// the spreadsheet control's cell and name members under their own names; the control class of
// the windows pairs one Workbook with a grid view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wbcore/cellvalue.h"
#include "wbcore/dateserial.h"

namespace wb {

class NumberFormat;

/// What TypeRC reports for a cell.
enum CellType : int {
    TypeFormula = -1,  ///< a formula, whatever its value
    TypeEmpty = 0,
    TypeNumber = 1,
    TypeText = 2,
    TypeBoolean = 3,
    TypeError = 4,
};

/// One workbook. Sheets, rows and columns count from 1; a sheet has kMaxRows rows and
/// kMaxCols (702, A to ZZ) columns.
///
/// Every change (a cell written, a name defined) recalculates the cells that depend on it
/// before the call returns, so a read right after sees the new values. Recalculation follows
/// the dependency graph: only dependents are recomputed. A circular reference gives #CIRC! in
/// the cells on it.
///
/// Errors: a bad sheet, row or column, a malformed formula or name throws WorkbookError
/// (numbers in wbcore/errornumbers.h) and changes nothing. Cell errors such as #DIV/0! are
/// values, never thrown. Members of the control keep their names: get and set are overloads.
class Workbook {
public:
    /// A workbook with one sheet, "Sheet1".
    Workbook();
    /// A workbook with these sheets, in order (at least one; names as SheetName requires).
    explicit Workbook(const std::vector<std::string>& sheetNames);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    // --- sheets -------------------------------------------------------------------------

    int SheetCount() const;
    /// Sets the number of sheets (at least 1). New sheets are named "SheetN"; removed sheets
    /// take their cells with them, and references to them become #REF!.
    void SheetCount(int count);
    /// The current sheet (the one the RC members and LastRow/LastCol work on).
    int Sheet() const;
    void Sheet(int sheet);
    std::string SheetName(int sheet) const;
    /// Renames a sheet. A name is 1 to 31 characters, none of : \ / ? * [ ] and unique among
    /// the sheets (case-insensitive). Formulas that name the sheet follow the new name.
    void SheetName(int sheet, std::string_view name);

    // --- cells by sheet, row, column ------------------------------------------------------

    /// The value as a number: a number, a boolean as 1 or 0; 0 for empty, text and errors
    /// (ValueSRC tells these apart).
    double NumberSRC(int sheet, int row, int col) const;
    /// Stores a number constant (replacing a formula). Throws for NaN or infinity.
    void NumberSRC(int sheet, int row, int col, double value);
    /// The displayed text: the value through the cell's number format (General when none);
    /// TRUE/FALSE for booleans, the error's text for errors.
    std::string TextSRC(int sheet, int row, int col) const;
    /// Stores a text constant as given; "" empties the cell.
    void TextSRC(int sheet, int row, int col, std::string_view text);
    /// The edit form: a number in plain form, a date-formatted number as M/D/YYYY, a formula
    /// with its "=", a text as stored.
    std::string EntrySRC(int sheet, int row, int col) const;
    /// Stores an entry as typed: a number, a date (a serial; the cell gets the format m/d/yyyy
    /// when it has none), a formula after "=", otherwise text; "" empties the cell.
    void EntrySRC(int sheet, int row, int col, std::string_view entry);
    /// The formula text without "=", "" exactly when the cell holds no formula.
    std::string FormulaSRC(int sheet, int row, int col) const;
    /// Stores a formula (a leading "=" is allowed); "" empties the cell.
    void FormulaSRC(int sheet, int row, int col, std::string_view formula);
    /// The cell's value with its kind.
    CellValue ValueSRC(int sheet, int row, int col) const;

    /// The cell's number format; null means General.
    std::shared_ptr<const NumberFormat> NumberFormatSRC(int sheet, int row, int col) const;
    /// Sets the cell's number format (null for General). Formats are shared and immutable.
    void NumberFormatSRC(int sheet, int row, int col, std::shared_ptr<const NumberFormat> format);

    // --- cells of the current sheet ---------------------------------------------------------

    double NumberRC(int row, int col) const;
    void NumberRC(int row, int col, double value);
    std::string TextRC(int row, int col) const;
    void TextRC(int row, int col, std::string_view text);
    std::string EntryRC(int row, int col) const;
    void EntryRC(int row, int col, std::string_view entry);
    /// The kind of content: a CellType (-1 formula, 0 empty, 1 number, 2 text, 3 boolean,
    /// 4 error).
    int TypeRC(int row, int col) const;
    /// The last row and column of the current sheet that hold content; 0 when it has none.
    int LastRow() const;
    int LastCol() const;
    /// A cell reference without a sheet: "C52", or "$C$52" when `absolute`.
    std::string RefText(int row, int col, bool absolute) const;

    // --- defined names ------------------------------------------------------------------------

    /// The definition text: for a cell or a range the reference text ("EstateTax!$C$52",
    /// "TrustTables!$C$8:$I$118"), for a constant or a formula its text without "=" as given;
    /// "" for a name that is not defined.
    std::string DefinedName(std::string_view name) const;
    /// Defines or redefines a name as a reference, a constant or a formula (the text without
    /// "="; a leading "=" is allowed); "" removes the definition. References without a sheet
    /// name the current sheet. Every cell that depends on the name is recalculated before the
    /// call returns. Names are case-insensitive. Throws for an invalid name or definition.
    void DefinedName(std::string_view name, std::string_view definition);

    // --- recalculation --------------------------------------------------------------------------

    /// Recalculates every formula of the workbook.
    void Recalc();

    /// How many formula evaluations the workbook has made since it was created; lets tests
    /// see that a change recomputes only its dependents.
    std::uint64_t evaluationCount() const;

    /// Replaces the source of today's date (TODAY()); by default the system's local date.
    void setTodaySource(std::function<DaySerial()> today);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace wb
