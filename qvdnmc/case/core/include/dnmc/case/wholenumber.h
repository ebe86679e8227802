// Turning a setting's or a workbook name's text into a whole number, as the program's settings
// and the load routine read their numbers.
#pragma once

#include "dnmc/case/programerror.h"

#include <cstdint>
#include <string_view>

namespace dnmc {

/// The whole number nearest to a number written as text ("533.3333" gives 533; a half goes to
/// the even neighbour, so "2.5" gives 2), blanks around it allowed. Throws ProgramError 13
/// (type mismatch) for a text that is not a decimal number (the empty text included) and
/// ProgramError 6 (overflow) when the number lies outside [low, high].
std::int64_t ToWholeNumber(std::string_view text, std::int64_t low, std::int64_t high);

} // namespace dnmc
