/*
 * Checks three text helpers against expected strings. The error report line is built from a
 * number, a source label, a routine and a description, or from a ProgramError, which reports DNMC
 * as its source. The short date is month/day/year without leading zeros. A typed entry is cleaned
 * by flagging a slash in a cell whose format has none, removing every dollar sign, and cutting an
 * entry longer than 35 characters down to 35.
 */
#include "dnmc/case/entrytext.h"
#include "dnmc/case/errorreport.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/shortdate.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorReport, NumberSourceLabelAndDescription) {
    // A number that is not negative keeps a blank where a minus sign would stand.
    EXPECT_EQ(dnmc::ErrorReportText(5, "DNMC", "Form Load", "Invalid procedure call"),
              "Error #  5 has occurred in DNMC (Form Load)\rInvalid procedure call");
    // A negative number fills the sign position itself, so only one space follows the "#".
    EXPECT_EQ(dnmc::ErrorReportText(-2147024894, "Workbook", "SetSheetProperties", "x"),
              "Error # -2147024894 has occurred in Workbook (SetSheetProperties)\rx");
    const dnmc::ProgramError overflow(6, "Overflow");
    EXPECT_EQ(dnmc::ErrorReportText(overflow, "GetFormMeasurements"),
              "Error #  6 has occurred in DNMC (GetFormMeasurements)\rOverflow");
}

TEST(ShortDate, MonthDayYearWithoutLeadingZeros) {
    EXPECT_EQ(dnmc::ShortDateText(2005, 1, 3), "1/3/2005");
    EXPECT_EQ(dnmc::ShortDateText(1999, 12, 31), "12/31/1999");
}

TEST(EntryCleaning, SlashesDollarsAndLongEntries) {
    // A "/" stands only in a cell whose number format has one (a date).
    EXPECT_TRUE(dnmc::isMisplacedSlash("1/2", "#,##0"));
    EXPECT_FALSE(dnmc::isMisplacedSlash("1/2/2005", "m/d/yyyy"));
    EXPECT_FALSE(dnmc::isMisplacedSlash("1,250", "#,##0"));

    EXPECT_EQ(dnmc::withoutDollars("$1,250"), "1,250");
    // An entry made only of dollar signs becomes empty.
    EXPECT_EQ(dnmc::withoutDollars("$$$"), "");
    EXPECT_EQ(dnmc::withoutDollars("1$2$"), "12");

    std::string forty(40, 'x');
    // The cut reports true only when it shortened the text: 40 characters become 35.
    EXPECT_TRUE(dnmc::cutToEntryLength(forty));
    EXPECT_EQ(forty, std::string(35, 'x'));
    std::string exact(35, 'y');
    EXPECT_FALSE(dnmc::cutToEntryLength(exact));
    EXPECT_EQ(exact.size(), 35u);
    // Two-byte characters: 35 of them stay whole.
    std::string accented;
    // 40 copies of a two-byte UTF-8 character make 80 bytes. Keeping 35 characters leaves 70
    // bytes, so the limit counts characters, not bytes, and no character is split.
    for (int i = 0; i < 40; ++i) {
        accented += "\u00E9";
    }
    EXPECT_TRUE(dnmc::cutToEntryLength(accented));
    EXPECT_EQ(accented.size(), 70u);
}

} // namespace
