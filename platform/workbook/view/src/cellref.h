// Reading cell references as the control's members take them: "C5", "$C$52", with or
// without a sheet name before "!" ("EstateTax!$C$52", "'My sheet'!A1").
#pragma once

#include <string>
#include <string_view>

namespace wbview {

/// Splits "Sheet!ref" into the sheet name (without quotes; empty when none) and the rest.
std::pair<std::string, std::string_view> splitSheetName(std::string_view text);

/// Reads "C5", "$C$5" or "ZZ100" into row and column (from 1, within the sheet's limits);
/// false for anything else.
bool parseCellRef(std::string_view text, int& row, int& col);

} // namespace wbview
