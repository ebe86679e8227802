// The order of a trust sheet's dates as Recalc Trust checks it, on the built template.
#include "dnmc/trusts/trustdates.h"
#include "trusttesting.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using trusttesting::TemplateBook;

const std::string kRefusal = "Recalc Trust cannot value this sheet: ";
const std::string kMend = ". Please correct one of the two dates.";

// Each conflict names both dates with their values; the first payment is checked before the
// dates of birth, and a sheet whose dates fit together (or that has none to compare) passes. A
// first payment whose months from the valuation date no count holds is a conflict too.
TEST(TrustDates, TheFirstConflictNamesBothDates) {
    struct Case {
        const char* name;
        int sheet;
        std::vector<std::pair<const char*, const char*>> dates; // typed in this order
        std::string conflict;                                   // "" for none
    };
    const Case cases[] = {
        {"a payment before the transfer",
         14,
         {{"dcCRU_OneTDate", "2/1/2025"}, {"dcCRU_One1stPay", "1/15/2025"}},
         "the date of the first payment, 1/15/2025, comes before the valuation date, 2/1/2025"},
        {"a payment on the transfer's day", 14, {{"dcCRU_One1stPay", "2/1/2025"}}, ""},
        {"a payment more months ahead than are counted",
         14,
         {{"dcCRU_One1stPay", "12/31/9999"}},
         "the date of the first payment, 12/31/9999, lies too far after the valuation date, "
         "2/1/2025, to count the months between them"},
        {"the last payment whose months are counted", 26, {{"dcGRU_Trm1stPay", "8/31/4755"}}, ""},
        {"a term unitrust's payment",
         22,
         {{"dcCLU_TrmTDate", "3/1/2025"}, {"dcCLU_Trm1stPay", "2/28/2025"}},
         "the date of the first payment, 2/28/2025, comes before the valuation date, 3/1/2025"},
        {"a birth after the transfer",
         11,
         {{"dcCRA_OneTDate", "2/1/2025"}, {"dcCRA_OneBDate1", "2/2/2025"}},
         "the date of birth, 2/2/2025, comes after the valuation date, 2/1/2025"},
        {"a birth on the transfer's day", 11, {{"dcCRA_OneBDate1", "2/1/2025"}}, ""},
        {"the second life",
         18,
         {{"dcCLA_TwoTDate", "2/1/2025"},
          {"dcCLA_TwoBDate1", "5/5/1950"},
          {"dcCLA_TwoBDate2", "1/1/1915"}},
         "the second date of birth, 1/1/1915, lies more than 109 years before the valuation "
         "date, 2/1/2025"},
        {"110 at the nearest birthday",
         32,
         {{"dcAnnuPybl_OneTDate", "2/1/2025"}, {"dcAnnuPybl_OneBDate1", "2/1/1915"}},
         "the date of birth, 2/1/1915, lies more than 109 years before the valuation date, "
         "2/1/2025"},
        {"109 at the nearest birthday",
         32,
         {{"dcAnnuPybl_OneTDate", "2/1/2025"}, {"dcAnnuPybl_OneBDate1", "9/1/1915"}},
         ""},
        {"the payment first, then the births",
         21,
         {{"dcCLU_TwoTDate", "2/1/2025"},
          {"dcCLU_TwoBDate2", "3/1/2025"},
          {"dcCLU_Two1stPay", "1/1/2025"}},
         "the date of the first payment, 1/1/2025, comes before the valuation date, 2/1/2025"},
        {"the grantor unitrust",
         26,
         {{"dcGRU_TrmBDate1", "2/2/2025"}},
         "the date of birth, 2/2/2025, comes after the valuation date, 2/1/2025"},
        {"a sheet with only a valuation date", 13, {{"dcCRA_TrmTDate", "2/1/2025"}}, ""},
        {"no trust sheet", 2, {}, ""},
    };
    for (const Case& c : cases) {
        TemplateBook t;
        // A new case: every date of the sheet the same day.
        for (int row = 1; row <= t.book.LastRow(c.sheet); ++row) {
            if (t.book.TextSRC(c.sheet, row, 4) == "1/1/2005") {
                t.book.EntrySRC(c.sheet, row, 4, "2/1/2025");
            }
        }
        for (const auto& [name, date] : c.dates) {
            t.setEntry(name, date);
        }
        const std::optional<std::string> conflict = dnmc::TrustDateConflict(t.book, c.sheet);
        if (c.conflict.empty()) {
            EXPECT_FALSE(conflict.has_value()) << c.name << ": " << conflict.value_or("");
        } else {
            EXPECT_EQ(conflict.value_or("none"), kRefusal + c.conflict + kMend) << c.name;
        }
    }
}

// A date cell that holds no date of the calendar is refused before any order is compared,
// naming what it holds as typed; no value is cast or counted on the way.
TEST(TrustDates, ACellThatHoldsNoDateIsNamedAsTyped) {
    const struct {
        const char* entry;
        const char* shown;
    } odd[] = {
        {"soon", ", \"soon\", is not a date"},         {"=NA()", ", \"=NA()\", is not a date"},
        {"10000000", ", \"10000000\", is not a date"}, {"-700000", ", \"-700000\", is not a date"},
        {"1E+300", ", \"1E+300\", is not a date"},     {"", " is empty"},
    };
    const struct {
        int sheet;
        const char* name;
        const char* what;
    } cells[] = {
        {14, "dcCRU_OneTDate", "the valuation date"},
        {14, "dcCRU_One1stPay", "the date of the first payment"},
        {14, "dcCRU_OneBDate1", "the date of birth"},
        {12, "dcCRA_TwoBDate2", "the second date of birth"},
    };
    for (const auto& o : odd) {
        for (const auto& c : cells) {
            TemplateBook t;
            t.setEntry(c.name, o.entry);
            EXPECT_EQ(dnmc::TrustDateConflict(t.book, c.sheet).value_or("none"),
                      kRefusal + c.what + o.shown + ". Please type a date (M/D/YYYY).")
                << c.name << " holding " << o.entry;
        }
    }
}

// A term unitrust has no builder to refuse it: its report is left out of a printout while its
// Table F factor reads months its two dates do not give, the message saying why and what to
// type. A factor typed over reads no months, and every other sheet has none to read.
TEST(TrustDates, ATermUnitrustsFactorMustReadTheMonthsItsDatesGive) {
    const std::string reads6 = "Its Table F factor (line 3) reads 6 months to the first payment, "
                               "which its dates do not give: ";
    const struct {
        const char* name;
        int sheet;
        std::vector<std::pair<const char*, const char*>> entries; // names and entries
        const char* months;                                       // the months name holds
        const char* kept;                                         // the months the factor reads
        std::string fault;                                        // "" for none
    } cases[] = {
        {"a new case", 16, {}, "0", "0", ""},
        {"the months its dates give", 22, {{"dcCLU_Trm1stPay", "7/1/2005"}}, "6", "6", ""},
        {"a first payment that is text",
         16,
         {{"dcCRU_Trm1stPay", "soon"}},
         "6",
         "6",
         reads6 + "the date of the first payment, \"soon\", is not a date. Please type a date "
                  "(M/D/YYYY)."},
        {"an empty valuation date",
         22,
         {{"dcCLU_TrmTDate", ""}},
         "6",
         "6",
         reads6 + "the valuation date is empty. Please type a date (M/D/YYYY)."},
        {"a first payment no count reaches",
         16,
         {{"dcCRU_Trm1stPay", "12/31/9999"}},
         "6",
         "6",
         reads6 + "the date of the first payment, 12/31/9999, lies too far after the valuation "
                  "date, 1/1/2005, to count the months between them. Please type a nearer date "
                  "(M/D/YYYY)."},
        {"dates that count other months",
         16,
         {{"dcCRU_Trm1stPay", "12/30/1899"}},
         "6",
         "6",
         reads6 + "the valuation date, 1/1/2005, and the date of the first payment, "
                  "12/30/1899, give 0 months. Typing either date (M/D/YYYY) counts the months "
                  "again."},
        {"one month",
         22,
         {{"dcCLU_Trm1stPay", "soon"}},
         "1",
         "1",
         "Its Table F factor (line 3) reads 1 month to the first payment, which its dates do "
         "not give: the date of the first payment, \"soon\", is not a date. Please type a date "
         "(M/D/YYYY)."},
        {"line 3 typed over",
         16,
         {{"dcCRU_Trm1stPay", "soon"}, {"dcCRU_TrmLn3", "0.95"}},
         "6",
         "",
         ""},
        {"a unitrust with a builder", 14, {{"dcCRU_One1stPay", "soon"}}, "6", "", ""},
        {"a term annuity", 13, {{"dcCRA_TrmTDate", "soon"}}, "6", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateBook t;
        for (const char* months : {"dCRU_TrmMonths", "dCLU_TrmMonths", "dCRU_OneMonths"}) {
            t.book.DefinedName(months, c.months);
        }
        for (const auto& [name, entry] : c.entries) {
            t.setEntry(name, entry);
        }
        EXPECT_EQ(dnmc::KeptMonths(t.book, c.sheet), c.kept);
        EXPECT_EQ(dnmc::KeptMonthsFault(t.book, c.sheet).value_or(""), c.fault);
    }
}

} // namespace
