// Whole months between two dates, as the unitrust sheets count them from the transfer
// (valuation) date to the first payment.
#pragma once

#include "wbcore/dateserial.h"

#include <cstdint>

namespace dnmc {

/// The number of whole calendar months from TransDate to PayDate (day serials; a time of day is
/// ignored). A further month is complete on the day of the month that has TransDate's day
/// number, or on the month's last day when the month is shorter; 0 when TransDate is later than
/// PayDate. Years that are multiples of 4 count as leap years (dates from 1901 to 2099).
/// Pure: it reads nothing but its arguments. Throws ProgramError 6 (overflow) for a date
/// outside years 1 to 9999 or a count beyond a 16-bit whole number.
std::int16_t FullMonthsElapsed(wb::DaySerial TransDate, wb::DaySerial PayDate);

} // namespace dnmc
