// The order of a trust sheet's dates: the first payment on or after the valuation date, each
// date of birth on or before it and at most 109 years before it (the last age of the mortality
// tables). The dates may be typed in any order; a sheet whose dates are out of order says so in
// its note (C37, a formula of the template) and Recalc Trust refuses to value it until they are
// mended.
#pragma once

#include <optional>
#include <string>

namespace wb {
class Workbook;
}

namespace dnmc {

/// The first conflict among the dates of a trust sheet (sheets count from 1), as the message
/// that Recalc Trust shows, naming both dates with their values (M/D/YYYY); nothing when the
/// dates are in order or the sheet has no such dates. A date cell that holds no date of the
/// calendar (text, an error, a number outside the years 1 to 9999, nothing) is a conflict of
/// its own, its message naming what the cell holds as typed; so is a first payment so far after
/// the valuation date that the months between them cannot be counted (CountableMonths). The
/// valuation date is checked
/// first, then the first payment, then the dates of birth in their order on the sheet. Throws
/// ProgramError 5 when a date's workbook name is not defined.
std::optional<std::string> TrustDateConflict(const wb::Workbook& book, int sheet);

} // namespace dnmc
