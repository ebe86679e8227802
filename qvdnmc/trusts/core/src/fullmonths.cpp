#include "dnmc/trusts/fullmonths.h"

#include "dnmc/case/programerror.h"

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

namespace dnmc {
namespace {

wb::CivilDate civil(wb::DaySerial serial) {
    const auto date = wb::dateFromSerial(serial);
    if (!date) {
        throw ProgramError(RunTimeError::Overflow, "Overflow: the day serial " +
                                                       std::to_string(serial) +
                                                       " is no date of the years 1 to 9999");
    }
    return *date;
}

// The moment `months` whole months after the start of `from`, as the start of a day: the day
// with from's day number, or the start of the next month when the month is shorter (a month
// from 31 January ends with the last day of February).
wb::CivilDate monthsLater(const wb::CivilDate& from, long months) {
    const long index = from.year * 12L + (from.month - 1) + months;
    wb::CivilDate end{static_cast<int>(index / 12), static_cast<int>(index % 12) + 1, from.day};
    if (end.day > wb::daysInMonth(end.year, end.month)) {
        end.day = 1;
        if (++end.month == 13) {
            end.month = 1;
            ++end.year;
        }
    }
    return end;
}

// The day after `date`; the day after 31 December 9999 is 1 January 10000, which no day
// serial reaches but the month count can still end at.
wb::CivilDate nextDay(wb::CivilDate date) {
    if (++date.day > wb::daysInMonth(date.year, date.month)) {
        date.day = 1;
        if (++date.month == 13) {
            date.month = 1;
            ++date.year;
        }
    }
    return date;
}

bool after(const wb::CivilDate& a, const wb::CivilDate& b) {
    return std::tie(a.year, a.month, a.day) > std::tie(b.year, b.month, b.day);
}

// The whole months from the start of TransDate to the end of PayDate, however many.
long monthsElapsed(wb::DaySerial TransDate, wb::DaySerial PayDate) {
    const double trans = std::floor(TransDate);
    const double pay = std::floor(PayDate);
    const wb::CivilDate t = civil(trans);
    const wb::CivilDate p = civil(pay);
    if (trans > pay) {
        return 0;
    }
    // The span runs from the start of the valuation date to the end of the payment date, which
    // is the start of the next day: a payment on a month's last day completes that month.
    const wb::CivilDate end = nextDay(p);
    long months = (end.year - t.year) * 12L + (end.month - t.month);
    if (after(monthsLater(t, months), end)) {
        --months;
    }
    return months;
}

constexpr long kMostMonths = std::numeric_limits<std::int16_t>::max();

} // namespace

std::optional<std::int16_t> CountableMonths(wb::DaySerial TransDate, wb::DaySerial PayDate) {
    const long months = monthsElapsed(TransDate, PayDate);
    if (months > kMostMonths) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(months);
}

std::int16_t FullMonthsElapsed(wb::DaySerial TransDate, wb::DaySerial PayDate) {
    if (const std::optional<std::int16_t> months = CountableMonths(TransDate, PayDate)) {
        return *months;
    }
    throw ProgramError(RunTimeError::Overflow,
                       "Overflow: " + std::to_string(monthsElapsed(TransDate, PayDate)) +
                           " months");
}

} // namespace dnmc
