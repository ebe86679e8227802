// Whole months between two dates, as the unitrust sheets count them from the transfer
// (valuation) date to the first payment for the adjustment of Table F (26 CFR 1.664-4(e)).
#pragma once

#include "wbcore/dateserial.h"

#include <cstdint>
#include <optional>

namespace dnmc {

/// The number of whole months from the start of TransDate to the end of PayDate (day serials;
/// a time of day is ignored), the count by which Table F of 26 CFR 1.664-4(e) is read. A month
/// from day d ends with the day before day d of the next month, or with that month's last day
/// when it has no day d: 15 January to 14 April is three months, and so is 1 January to 31
/// March (a payment on a month's last day completes that month). 0 when TransDate is later
/// than PayDate. Pure: it reads nothing but its arguments. Throws ProgramError 6 (overflow)
/// for a date outside years 1 to 9999 or a count beyond a 16-bit whole number.
std::int16_t FullMonthsElapsed(wb::DaySerial TransDate, wb::DaySerial PayDate);

/// FullMonthsElapsed where the count fits a 16-bit whole number; nothing where it does not (a
/// first payment more than 2,730 years after the valuation date). Throws as FullMonthsElapsed
/// for a date outside the years 1 to 9999.
std::optional<std::int16_t> CountableMonths(wb::DaySerial TransDate, wb::DaySerial PayDate);

} // namespace dnmc
