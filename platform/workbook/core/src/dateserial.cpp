#include "wbcore/dateserial.h"

#include <cmath>

namespace wb {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the era-based algorithm:
// a 400-year era has 146097 days; the year is shifted to start in March so that the leap
// day falls at the end of it).
constexpr long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

constexpr CivilDate civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return CivilDate{static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m),
                     static_cast<int>(d)};
}

constexpr long long kOrigin = daysFromCivil(1899, 12, 30);
constexpr long long kFirstSerial = daysFromCivil(1, 1, 1) - kOrigin;
constexpr long long kLastSerial = daysFromCivil(9999, 12, 31) - kOrigin;

static_assert(daysFromCivil(1999, 5, 1) - kOrigin == 36281);
static_assert(kLastSerial == 2958465);

bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

} // namespace

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<DaySerial> serialFromDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || day < 1 || day > daysInMonth(year, month)) {
        return std::nullopt;
    }
    return static_cast<DaySerial>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kOrigin);
}

std::optional<CivilDate> dateFromSerial(DaySerial serial) {
    if (!(serial >= static_cast<double>(kFirstSerial) &&
          serial < static_cast<double>(kLastSerial + 1))) {
        return std::nullopt; // also NaN
    }
    return civilFromDays(static_cast<long long>(std::floor(serial)) + kOrigin);
}

} // namespace wb
