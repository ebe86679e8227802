// Day serials: a date is the number of days since 1899-12-30 (so 1 is 1899-12-31 and 36281 is
// 1999-05-01); a time of day is the fraction. The proleptic Gregorian calendar is used
// throughout, with no fictitious 1900-02-29.
#pragma once

#include <optional>

namespace wb {

/// A date as a day serial counted from 1899-12-30; the fraction is the time of day.
using DaySerial = double;

struct CivilDate {
    int year = 0;
    int month = 0; ///< 1 to 12
    int day = 0;   ///< 1 to 31
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

/// The number of days of a month (1 to 12) of a year (1 to 9999), leap years counted by the
/// Gregorian rule; 0 for a month outside 1 to 12.
int daysInMonth(int year, int month);

/// The serial of a calendar date, or nothing when the date does not exist (month 13, Feb 30)
/// or lies outside years 1 to 9999.
std::optional<DaySerial> serialFromDate(int year, int month, int day);

/// The calendar date of a serial's whole part (rounded toward minus infinity, so a time of day
/// never changes the date). Nothing for serials outside years 1 to 9999 (-693593 to 2958465)
/// and for NaN.
std::optional<CivilDate> dateFromSerial(DaySerial serial);

} // namespace wb
