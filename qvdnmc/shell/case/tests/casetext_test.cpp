/*
 * Checks how an error report is worded from a number, a source, a label and a description, or from
 * a ProgramError and a label, and how a date is written as month, day and year.
 */
#include "dnmc/errorreport.h"
#include "dnmc/programerror.h"
#include "dnmc/shortdate.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorReport, NumberSourceLabelAndDescription) {
    // A number that is not negative keeps a blank where a minus sign would stand.
    EXPECT_EQ(dnmc::ErrorReportText(5, "DNMC", "Form Load", "Invalid procedure call"),
              "Error #  5 has occurred in DNMC (Form Load)\rInvalid procedure call");
    // A negative number puts its minus sign where the blank would stand, so both forms leave
    // exactly one space after the "#".
    EXPECT_EQ(dnmc::ErrorReportText(-2147024894, "Workbook", "SetSheetProperties", "x"),
              "Error # -2147024894 has occurred in Workbook (SetSheetProperties)\rx");
    // The ProgramError form takes no source argument, and the expected text shows it reports under
    // DNMC.
    const dnmc::ProgramError overflow(6, "Overflow");
    EXPECT_EQ(dnmc::ErrorReportText(overflow, "GetFormMeasurements"),
              "Error #  6 has occurred in DNMC (GetFormMeasurements)\rOverflow");
}

// Neither the month nor the day is padded, whether it has one digit or two.
TEST(ShortDate, MonthDayYearWithoutLeadingZeros) {
    EXPECT_EQ(dnmc::ShortDateText(2005, 1, 3), "1/3/2005");
    EXPECT_EQ(dnmc::ShortDateText(1999, 12, 31), "12/31/1999");
}

} // namespace
