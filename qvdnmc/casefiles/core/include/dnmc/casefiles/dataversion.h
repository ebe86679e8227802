// The data versions a case file can carry, and what opening one does with it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wb {
class Workbook;
}

namespace dnmc {

/// The data version of the cases the earlier version of the program wrote: the layout of
/// today's worksheets, with the formulas of their day.
inline constexpr int kEarlierVersionMajor = 2005;

enum class DataVersionAction {
    Accept,       ///< this program's own version
    Refresh,      ///< the earlier version: brought up to the template (RefreshFromTemplate)
    Convert,      ///< an older version whose layout the conversion knows
    RefuseLater,  ///< written by a later version of the program
    RefuseUnknown ///< no version this program ever wrote (0, 96, 1999, 97.5, ...)
};

/// What a case of major data version `major` gets. The known versions match exactly: 97, 98,
/// 99 and 2000 to 2004 are converted, 2005 is refreshed, this program's own (kVersionMajor) is
/// accepted; anything above it is a later version and every other value (NaN included) is
/// unknown.
DataVersionAction ClassifyDataVersion(double major);

/// Why the sheets of a case of today's layout (the earlier or the current data version) are not
/// the worksheets' `names` (1 to n, in their order; letter case aside): "it has 37 sheets where
/// Dunmarrow's worksheets are 38", "its sheet 2 is named "EstateSub" where Dunmarrow's
/// worksheets have "EstateTax"" for the first that differs. Nothing when they are the same.
/// The program reads each sheet by its number, so a case whose sheets stand in other places
/// would put every figure on the wrong sheet.
std::optional<std::string> SheetsFault(const wb::Workbook& book,
                                       std::span<const std::string_view> names);

/// Why a workbook of the worksheets' sheets holds no case of the current data version: the
/// program reads cells, ranges, values and drawing objects of every case by their names (the
/// lists template/programnames.txt and programobjects.txt, which the template's tests prove),
/// so each must be there: a name of a sheet as a reference to a cell or range of that sheet, a
/// workbook-level value defined, a drawing object on its sheet; and the state death tax method
/// must read as a whole number. A range (a report's print range or heading rows, a table) must
/// lie within the template's, which the state death tax table and the names that end with it
/// may pass downward by the rows the table can hold (kStateTableMaxRows): the print run prints
/// what it covers, page by page. "it names none of the cells that Dunmarrow's worksheets read"
/// when no name of a sheet is there; otherwise the first that lacks or reaches past, sheet by
/// sheet and then the values: "its sheet "CRA_One" lacks the name dcCRA_OneTDate", "its sheet
/// "CRA_One" lacks the drawing object lstCRA_OneLifeTable", "its sheet "UnifRate" lacks the
/// name dcUnifRateRpt as a range of cells", "its sheet "UnifRate" has the name dcUnifRateRpt
/// over A1:H100010, where Dunmarrow's worksheets have it within A1:I64", "it lacks the name
/// dCRA_OneSigma", "its state death tax method "two" is no number". Nothing for a whole case.
/// A case of the earlier data version needs no such check: its refresh gives it what it lacks.
std::optional<std::string> NamesFault(const wb::Workbook& book);

/// The shortest text that reads back as `value` ("2006", "97.5", "2005.01").
std::string VersionText(double value);

} // namespace dnmc
