// The actuarial sums of the trust sheets, computed by the workbook itself.
//
// A trust sheet's formulas need sums over the remaining lifetime of one or two people (the
// discounted probability of death in each future year, commutation values). No single formula
// holds such a sum, so a builder writes one row of formulas per future year (111 rows) into the
// scratch area of sheet 28 TrustTables, sums a column of it through the evaluation cell
// (dFormula read at dcFormulaCell), stores the sum as the constant definition of a workbook
// name that the sheet's formulas read, and writes the formula "0" into the area again.
//
// The scratch area is columns C to I of the 111 rows from the first row of the life table
// dtTbl80CNSMT (rows 8 to 118 in the template), which shows the mortality table of the sheet
// valued (the switch dLifeTable). Every formula looks ages up as VLOOKUP(age,dtTbl80CNSMT,2),
// whose approximate match gives ages past the table's last age the last l(x), 0 in every
// table: nobody lives past the table's end.
//
// Free of any widget: the repaint, pointer and switches around a run, the note and the button
// are the Recalc Trust command's (dnmc::Trusts).
#pragma once

#include "dnmc/case/casecontext.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/trustsheets.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace wb {
class CellValue;
class Workbook;
} // namespace wb

namespace dnmc {

struct LifeTableBuilder;

/// The hidden sheet of the life table and the scratch area.
inline constexpr int kTrustTablesSheet = sheets::TrustTables;
/// Rows of the scratch area: year n = 0 to 110 lies in row first + n.
inline constexpr int kScratchYears = 111;
/// Columns of the scratch area, C to I.
inline constexpr int kScratchFirstCol = 3;
inline constexpr int kScratchLastCol = 9;

/// The commutation flags HRecalcNeeded, indexed by CommutationSheet.
using CommutationFlags = std::array<bool, 4>;

/// The sheets that have a builder, ascending: 11, 12, 14, 15, 17, 18, 20, 21, 23 to 27, 30, 32.
std::span<const int> builderSheets();
/// Whether Recalc Trust has a builder for this sheet (sheets count from 1).
bool hasBuilder(int sheet);
/// The cell name of a builder sheet's life-table choice ("dcCRA_OneLifeTable"), whose text
/// names the mortality table the sheet is valued on; "" for a sheet without a builder.
std::string_view lifeTableChoiceCell(int sheet);

/// The builders, the commutation values and the two-life term factor over one workbook.
class TrustValuation {
public:
    /// `formulaCell` is read at every evaluation, so the load routine may note it again; both
    /// must outlive this object.
    TrustValuation(wb::Workbook& book, const FormulaCell& formulaCell);

    /// Runs the builder of `sheet`: the life-table switch dLifeTable, its result names set to
    /// "0" and then to its sums, the scratch area blanked (the grantor unitrust builder leaves
    /// its second pass there), and, on the four annuity-trust sheets whose flag is set, the
    /// commutation values (TrustHRecalc; the flag is cleared when they were computed). Nothing
    /// for a sheet without a builder. Inputs are not checked: a bad age or rate gives error
    /// values in the workbook, stored as 0. Whatever the workbook raises (a name missing from
    /// it) goes to the caller, the names stored before it keeping their new values.
    void runBuilder(int sheet, CommutationFlags& hRecalcNeeded);

    /// Puts the formula "0" into every cell of rows firstRow to lastRow, columns firstCol to
    /// lastCol of sheet 28, column by column; nothing for an empty rectangle.
    void BlankTempFormulas(int firstRow, int firstCol, int lastRow, int lastCol);

    /// The commutation values of a stem: for "CLA_One" and "CRA_One" the six sums N(x+1),
    /// M(x), N(x+n+1), M(x+n), N(x+n+2), M(x+n+1) into d<stem>HSigma1 to 6, true when all were
    /// stored; for "CLA_Two" and "CRA_Two" the two-life term factors for n and n + 1 years into
    /// d<stem>HVal1 and HVal2, and false, so that they are computed at every recalculation;
    /// false for any other text. Never throws: an error stops it and gives false.
    bool TrustHRecalc(std::string_view sTrust);

    /// The first row of the scratch area: the first row of dtTbl80CNSMT. Throws ProgramError 5
    /// when that name is not a range.
    int scratchFirstRow() const;

private:
    void runLifeTableBuilder(const LifeTableBuilder& builder, CommutationFlags& hRecalcNeeded);
    void RecalcGRA_Trm();
    void RecalcGRU_Trm();
    void RecalcPRT();
    void setLifeTable(int sheet);
    void TwoLifeHRecalc(std::string_view stem);
    void CalcJSIFactor();

    bool commutationValues(std::string_view sTrust);
    double evaluate(std::string_view formula, wb::CellValue* value = nullptr);
    void store(std::string_view name, std::string_view formula, wb::CellValue* value = nullptr);
    void parkEvaluationFormula();
    void restoreEvaluationFormula();
    void put(int row, int col, const std::string& formula);
    void putSurvivalColumns(int row, int col, std::string_view age, const std::string& year);
    double definitionNumber(std::string_view name) const;

    wb::Workbook& m_book;
    const FormulaCell& m_formulaCell;
    // The last formula evaluated: dFormula holds it again once the builder is done.
    std::string m_lastFormula;
};

} // namespace dnmc
