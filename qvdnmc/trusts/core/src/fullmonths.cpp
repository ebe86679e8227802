#include "dnmc/trusts/fullmonths.h"

#include "dnmc/case/programerror.h"

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

namespace dnmc {
namespace {

bool isLeap(int year) {
    return year % 4 == 0;
}

int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

bool onOrAfter(const wb::CivilDate& date, int year, int month, int day) {
    return std::tie(date.year, date.month, date.day) >= std::tie(year, month, day);
}

wb::CivilDate civil(wb::DaySerial serial) {
    const auto date = wb::dateFromSerial(serial);
    if (!date) {
        throw ProgramError(RunTimeError::Overflow, "Overflow: the day serial " +
                                                       std::to_string(serial) +
                                                       " is no date of the years 1 to 9999");
    }
    return *date;
}

} // namespace

std::int16_t FullMonthsElapsed(wb::DaySerial TransDate, wb::DaySerial PayDate) {
    const double trans = std::floor(TransDate);
    const double pay = std::floor(PayDate);
    const wb::CivilDate t = civil(trans);
    const wb::CivilDate p = civil(pay);
    if (trans > pay) {
        return 0;
    }

    long months = 0;
    if (t.month == 2 && t.day == 29 && p.month == 2 && p.day == 29) {
        // From one 29 February to another both ends are leap days, which the average year
        // below would count twice (and so lose a year); the calendar count is exact here.
        months = 12L * (p.year - t.year);
    } else {
        // Whole years: the days between the dates over an average year that holds the 29
        // Februaries passed on the way.
        int leap = 0;
        if (isLeap(t.year) && t.month <= 2 && onOrAfter(p, t.year, 2, 29)) {
            leap = 1;
        }
        for (int y = t.year + 1; y <= p.year; ++y) {
            if (isLeap(y) && (y < p.year || p.month >= 3 || (p.month == 2 && p.day == 29))) {
                ++leap;
            }
        }
        const int calendarYears = p.year - t.year + 1;
        long years = static_cast<long>(
            std::floor((pay - trans) / (365.0 + static_cast<double>(leap) / calendarYears)));

        // The months after the whole years, and the last month when its day has come (or the
        // pay date is the last day of a shorter month).
        const int d = p.month - t.month;
        int mb = 0;
        if (d > 0) {
            mb = d - 1;
        } else if (d == 0) {
            mb = p.year > t.year ? 11 : 0;
        } else {
            mb = p.year > t.year ? p.month + 12 - t.month - 1 : 0;
        }
        int extra = 0;
        if (t.year != p.year || t.month != p.month) {
            extra = (t.day <= p.day || p.day == daysIn(p.year, p.month)) ? 1 : 0;
        }
        // On or after an anniversary the last twelve months are already counted as 11 + 1.
        if (years > 0 && t.month == p.month && t.day <= p.day) {
            --years;
        }
        months = years * 12 + mb + extra;
    }
    if (months > std::numeric_limits<std::int16_t>::max()) {
        throw ProgramError(RunTimeError::Overflow,
                           "Overflow: " + std::to_string(months) + " months");
    }
    return static_cast<std::int16_t>(months);
}

} // namespace dnmc
