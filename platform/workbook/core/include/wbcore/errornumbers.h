// The numbers of the WorkbookErrors that cells, formulas and names raise.
#pragma once

namespace wb::ErrorNumber {

/// A sheet, row or column outside the workbook, or another argument out of range.
inline constexpr int BadArgument = 20001;
/// Formula text that cannot be parsed (the description names what and where).
inline constexpr int BadFormula = 20002;
/// A workbook name that is not a valid name.
inline constexpr int BadName = 20003;

}  // namespace wb::ErrorNumber
