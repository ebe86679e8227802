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

// Known counts; "calendar" means: count the month anniversaries by hand on a calendar.
const MonthCase kCases[] = {
    {"two whole years", 2001, 6, 15, 2003, 6, 15, 24},
    {"a day short of two years", 2001, 6, 15, 2003, 6, 14, 23},
    {"a day past two years", 2001, 6, 15, 2003, 6, 16, 24},
    {"two years and two months", 2001, 6, 15, 2003, 8, 20, 26},
    {"a year over a 29 February", 2003, 6, 15, 2004, 6, 15, 12},
    {"29 February after the pay date", 1998, 1, 30, 2004, 1, 30, 72},
    {"31st to the last day of February", 2003, 1, 31, 2003, 2, 28, 1},
    {"31st to the last day of April", 2001, 3, 31, 2001, 4, 30, 1},
    {"30th to 28 February of a leap year", 2004, 1, 30, 2004, 2, 28, 0},
    {"30th to 29 February", 2004, 1, 30, 2004, 2, 29, 1},
    {"within one month", 2005, 3, 1, 2005, 3, 31, 0},
    {"equal dates", 2005, 3, 1, 2005, 3, 1, 0},
    {"across the year end", 2000, 12, 31, 2001, 1, 31, 1},
    {"transfer after the payment", 2010, 5, 1, 1990, 5, 1, 0},
    {"a day after the payment", 2004, 3, 2, 2004, 3, 1, 0},
    // Both dates on 29 February: the calendar count, not twelve months fewer.
    {"29 February to 29 February four years on", 1992, 2, 29, 1996, 2, 29, 48},
    {"29 February to 29 February eight years on", 1996, 2, 29, 2004, 2, 29, 96},
    {"29 February to the day before", 1992, 2, 29, 1996, 2, 28, 47},
    {"29 February to the day after", 1992, 2, 29, 1996, 3, 1, 48},
    {"29 February to 28 February of a common year", 2004, 2, 29, 2005, 2, 28, 12},
    {"a 29 February as the pay date", 2003, 2, 28, 2004, 2, 29, 12},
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

// The whole-month count of a calendar: a further month is complete on TransDate's day of the
// month, or on the month's last day when the month is shorter.
int calendarMonths(const wb::CivilDate& t, const wb::CivilDate& p) {
    int months = (p.year - t.year) * 12 + (p.month - t.month);
    if (p.day < t.day && p.day != wb::daysInMonth(p.year, p.month)) {
        --months;
    }
    return months;
}

TEST(FullMonthsElapsed, AgreesWithTheCalendarOverEveryDay) {
    const double start = serial(1999, 1, 1);
    const double end = serial(2005, 12, 31);
    int checked = 0;
    for (double trans = start; trans <= end; trans += 1) {
        const wb::CivilDate t = *wb::dateFromSerial(trans);
        const auto check = [&](double pay) {
            const wb::CivilDate p = *wb::dateFromSerial(pay);
            const int expected = calendarMonths(t, p);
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

} // namespace
