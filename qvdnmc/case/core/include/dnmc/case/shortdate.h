// The short date text that the program enters for today's date (the new-case dates, the trust
// sheets' dates): M/D/YYYY whatever the locale, the form the workbook reads as a date.
#pragma once

#include <string>

namespace dnmc {

/// "1/3/2005" for 3 January 2005: month and day without leading zeros, the year in full.
std::string ShortDateText(int year, int month, int day);

} // namespace dnmc
