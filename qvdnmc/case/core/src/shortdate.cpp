/*
 * Joins month, day and year as unpadded numbers, month first, with slashes.
 */
#include "dnmc/case/shortdate.h"

namespace dnmc {

std::string ShortDateText(int year, int month, int day) {
    return std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
}

} // namespace dnmc
