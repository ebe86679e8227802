// The order of a trust sheet's dates: the first payment on or after the valuation date, each
// date of birth on or before it and at most 109 years before it (the last age of the mortality
// tables). The dates may be typed in any order; a sheet whose dates are out of order says so in
// its note (C37, a formula of the template) and Recalc Trust refuses to value it until they are
// mended. The term unitrusts, which Recalc Trust does not value, read the months between their
// dates as the program counted them: a printout leaves such a sheet out while they stand for
// no count of the dates it shows.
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

/// The months to the first payment that a term unitrust's Table F factor reads (sheets 16 and
/// 22, which no builder values: line 3 reads the months name the program keeps from the two
/// dates), as the name holds them ("6"); "" on every other sheet, and on these while line 3 is
/// typed over. Throws ProgramError 5 when the line's workbook name is not defined.
std::string KeptMonths(const wb::Workbook& book, int sheet);

/// Why the months a term unitrust's Table F factor reads (KeptMonths) stand for no count of the
/// dates the sheet shows, as the message that leaves its report out of a printout gives it,
/// saying what to type: its valuation date or first payment is no date of the calendar, the
/// first payment lies too far after the valuation date to count the months between them
/// (CountableMonths), or the dates count other months than the factor reads (as when a case
/// from before held no date there). Typing a date counts the months again (TrustDirtCheck).
/// Nothing while the factor reads the count of its dates, and on a sheet whose factor reads
/// none. Throws ProgramError 5 when a date's workbook name is not defined.
std::optional<std::string> KeptMonthsFault(const wb::Workbook& book, int sheet);

} // namespace dnmc
