// Reaching named cells of the case workbook, evaluating a formula text through the workbook,
// and the file test of the template check and the recent-file command.
//
// The program addresses most cells through workbook names: a name's definition is a reference
// text such as "EstateTax!$C$52" (a range adds ":$I$118"), and GetRow and GetCol turn it into
// the first cell's row and column. The sheet comes from the caller, which knows where each
// name lies. Rows and columns count from 1.
#pragma once

#include "dnmc/case/programerror.h"

#include <string>
#include <string_view>
#include <utility>

namespace wb {
class Workbook;
}

namespace dnmc {

/// The row of the first cell of an absolute reference text: the leading number after the
/// column's "$" (a range's colon ends it), rounded; 0 when nothing follows that "$". The text
/// before the first "$" (the sheet's name) is not looked at. Throws ProgramError 5 when no
/// second "$" follows the first one (a relative reference, an empty text, no "$" at all), and
/// when the row passes a sheet's last (wb::kMaxRows).
int GetRow(std::string_view addr);

/// The column of the first cell of an absolute reference text: A = 1 ... Z = 26, AA = 27 ...
/// ZZ = 702, the letters in either case; 0 for an empty column part or one of more than two
/// characters. Throws as GetRow for a text it cannot split.
int GetCol(std::string_view addr);

/// The sheet that a reference text (a name's definition) names before its "!"
/// ("EstateTax!$C$52", "'My Sheet'!A1"), compared with the sheets' names without regard to
/// letter case; 0 when it names none or a sheet the workbook lacks.
int SheetOfReference(const wb::Workbook& book, std::string_view reference);

/// The (row, column) of the cell a workbook name defines. Throws ProgramError 5 naming the name
/// when the workbook does not define it.
std::pair<int, int> NamedCell(const wb::Workbook& book, std::string_view name);

/// The reference text of a cell as a workbook name's definition spells it: the sheet's name,
/// "!$", the column letter, "$" and the row ("EstateTax!$C$52"), the inverse of GetRow and
/// GetCol for one cell. Only columns A to Z (1 to 26) can be written; any other column (and a
/// row below 1) gives "", which matches no definition.
std::string referenceText(std::string_view sheetName, int row, int col);

/// Whether a reference text names the cell that a definition names: exact, case-sensitive,
/// and never for an empty text (an undefined name's definition is "").
inline bool sameCell(std::string_view reference, std::string_view definition) {
    return !reference.empty() && reference == definition;
}

/// Where the evaluation cell dcFormulaCell lies (sheet 1 in the template).
struct FormulaCell {
    int sheet = 1;
    int row = 0;
    int col = 0;
};

/// Defines the workbook name dFormula as `formula` (without "=") and returns the number that
/// the evaluation cell shows at once. dFormula keeps the formula afterwards. Whatever the
/// workbook raises (an invalid formula) goes to the caller.
double EvaluateFormula(wb::Workbook& book, const FormulaCell& cell, std::string_view formula);

/// Whether `path` names an ordinary file: not a folder, not a hidden (dot) file, not a device.
/// The last part may be a pattern with * and ?, which is true when it matches such a file in
/// its folder. Never fails: any error gives false.
bool FileExists(const std::string& path);

} // namespace dnmc
