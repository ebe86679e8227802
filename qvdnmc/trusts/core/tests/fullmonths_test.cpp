// Whole months from a transfer date to the first payment.
#include "dnmc/trusts/fullmonths.h"
#include "wbcore/error.h"

#include <gtest/gtest.h>

namespace {

double serial(int year, int month, int day) {
    return *wb::serialFromDate(year, month, day);
}

struct MonthCase {
    const char* name;
    int ty, tm, td, py, pm, pd;
    int months;
};

// Known counts. The span runs from the start of the transfer date to the end of the pay
// date (26 CFR 1.664-4(e)(5), example: a trust valued on January 1 and paid quarterly at the
// end of each quarter reads the 3-month line of Table F for its first payment on March 31).
const MonthCase kCases[] = {
    {"the regulation's example, first quarter", 2001, 1, 1, 2001, 3, 31, 3},
    {"the regulation's example, second quarter", 2001, 1, 1, 2001, 6, 30, 6},
    {"the 15th to the 15th three months on", 2003, 1, 15, 2003, 4, 15, 3},
    {"the 15th to the 13th three months on", 2003, 1, 15, 2003, 4, 13, 2},
    {"two whole years", 2001, 6, 15, 2003, 6, 15, 24},
    {"the day before two years ends the last month", 2001, 6, 15, 2003, 6, 14, 24},
    {"two days short of two years", 2001, 6, 15, 2003, 6, 13, 23},
    {"a day past two years", 2001, 6, 15, 2003, 6, 16, 24},
    {"two years and two months", 2001, 6, 15, 2003, 8, 20, 26},
    {"a year over a 29 February", 2003, 6, 15, 2004, 6, 15, 12},
    {"29 February after the pay date", 1998, 1, 30, 2004, 1, 30, 72},
    {"31st to the last day of February", 2003, 1, 31, 2003, 2, 28, 1},
    {"31st to the day before the last of February", 2003, 1, 31, 2003, 2, 27, 0},
    {"31st to the last day of April", 2001, 3, 31, 2001, 4, 30, 1},
    {"30th to 28 February of a leap year", 2004, 1, 30, 2004, 2, 28, 0},
    {"30th to 29 February", 2004, 1, 30, 2004, 2, 29, 1},
    {"the whole of March", 2005, 3, 1, 2005, 3, 31, 1},
    {"within one month", 2005, 3, 1, 2005, 3, 30, 0},
    {"equal dates", 2005, 3, 1, 2005, 3, 1, 0},
    {"across the year end", 2000, 12, 31, 2001, 1, 31, 1},
    {"transfer after the payment", 2010, 5, 1, 1990, 5, 1, 0},
    {"a day after the payment", 2004, 3, 2, 2004, 3, 1, 0},
    {"29 February to 29 February four years on", 1992, 2, 29, 1996, 2, 29, 48},
    {"29 February to 29 February eight years on", 1996, 2, 29, 2004, 2, 29, 96},
    {"29 February to the day before four years on", 1992, 2, 29, 1996, 2, 28, 48},
    {"29 February to 27 February four years on", 1992, 2, 29, 1996, 2, 27, 47},
    {"29 February to 28 February of a common year", 2004, 2, 29, 2005, 2, 28, 12},
    {"a 29 February as the pay date", 2003, 2, 28, 2004, 2, 29, 12},
    {"2100 has no 29 February", 2100, 1, 29, 2100, 2, 28, 1},
    {"the calendar's last day completes its month", 9999, 12, 1, 9999, 12, 31, 1},
};

TEST(FullMonthsElapsed, KnownCounts) {
    for (const MonthCase& c : kCases) {
        EXPECT_EQ(dnmc::FullMonthsElapsed(serial(c.ty, c.tm, c.td), serial(c.py, c.pm, c.pd)),
                  c.months)
            << c.name << ": " << c.tm << "/" << c.td << "/" << c.ty << " to " << c.pm << "/" << c.pd
            << "/" << c.py;
    }
}

TEST(FullMonthsElapsed, TimeOfDayIsIgnored) {
    EXPECT_EQ(dnmc::FullMonthsElapsed(serial(2001, 6, 15) + 0.75, serial(2003, 6, 15) + 0.25), 24);
}

// The whole-month count of a calendar: month k after the transfer date ends with the day
// before day d (the transfer's day of the month) of the k-th month on, or with that month's
// last day when it has no day d; the count is the number of such months ended by the pay date.
double lastDayOfMonth(const wb::CivilDate& t, int k) {
    const int index = t.month - 1 + k;
    const int year = t.year + index / 12;
    const int month = index % 12 + 1;
    return t.day <= wb::daysInMonth(year, month)
               ? serial(year, month, t.day) - 1
               : serial(year, month, wb::daysInMonth(year, month));
}
int calendarMonths(const wb::CivilDate& t, double pay) {
    const wb::CivilDate p = *wb::dateFromSerial(pay);
    // No more months than the calendar months touched; step back to the last one ended.
    int k = (p.year - t.year) * 12 + (p.month - t.month) + 1;
    while (k > 0 && lastDayOfMonth(t, k) > pay) {
        --k;
    }
    return k;
}

TEST(FullMonthsElapsed, AgreesWithTheCalendarOverEveryDay) {
    const double start = serial(1999, 1, 1);
    const double end = serial(2005, 12, 31);
    int checked = 0;
    for (double trans = start; trans <= end; trans += 1) {
        const wb::CivilDate t = *wb::dateFromSerial(trans);
        const auto check = [&](double pay) {
            const wb::CivilDate p = *wb::dateFromSerial(pay);
            const int expected = calendarMonths(t, pay);
            const int got = dnmc::FullMonthsElapsed(trans, pay);
            ++checked;
            if (got != expected) {
                ADD_FAILURE() << t.month << "/" << t.day << "/" << t.year << " to " << p.month
                              << "/" << p.day << "/" << p.year << ": " << got << ", calendar "
                              << expected;
                return false;
            }
            return true;
        };
        // Every pay date of the next 400 days, then spans of up to 33 years.
        for (int days = 0; days <= 400; ++days) {
            if (!check(trans + days)) {
                return;
            }
        }
        for (int days = 401; days <= 12000; days += 53) {
            if (!check(trans + days)) {
                return;
            }
        }
    }
    EXPECT_GT(checked, 1500000);
}

TEST(FullMonthsElapsed, DatesOutsideTheCalendarRaiseOverflow) {
    try {
        dnmc::FullMonthsElapsed(-700000, serial(2000, 1, 1));
        FAIL() << "no error";
    } catch (const wb::WorkbookError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    // More months than a 16-bit count holds.
    EXPECT_THROW(dnmc::FullMonthsElapsed(serial(100, 1, 1), serial(9999, 1, 1)), wb::WorkbookError);
}

// The count that fits 16 bits, and nothing beyond it, where FullMonthsElapsed would overflow.
TEST(CountableMonths, EndsWhereASixteenBitCountDoes) {
    const double from = serial(2000, 1, 1);
    EXPECT_EQ(dnmc::CountableMonths(from, serial(2001, 3, 31)), 15);
    EXPECT_EQ(dnmc::CountableMonths(from, serial(4730, 7, 31)), 32767);
    EXPECT_EQ(dnmc::FullMonthsElapsed(from, serial(4730, 7, 31)), 32767);
    EXPECT_EQ(dnmc::CountableMonths(from, serial(4730, 8, 1)), 32767);
    EXPECT_EQ(dnmc::CountableMonths(from, serial(4730, 8, 31)), std::nullopt);
    EXPECT_THROW(dnmc::FullMonthsElapsed(from, serial(4730, 8, 31)), wb::WorkbookError);
    EXPECT_EQ(dnmc::CountableMonths(serial(2005, 1, 1), serial(9999, 12, 31)), std::nullopt);
    EXPECT_THROW(dnmc::CountableMonths(-700000, from), wb::WorkbookError);
}

} // namespace
