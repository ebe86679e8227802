#include "dnmc/case/strings.h"
#include "dnmc/worksheet/entryrules.h"
#include "wbcore/workbook.h"

#include <gtest/gtest.h>

namespace {

using namespace dnmc::worksheet;

TEST(EntryValues, DatesAndNumbersAsTheUserTypesThem) {
    EXPECT_EQ(entryDate("5/1/1999"), 36281);
    EXPECT_EQ(entryDate("36341"), 36341);
    EXPECT_EQ(entryDate(""), std::nullopt);
    EXPECT_EQ(entryDate("soon"), std::nullopt);
    EXPECT_EQ(entryNumber("1,000"), 1000);
    EXPECT_EQ(entryNumber("-12.5"), -12.5);
    EXPECT_EQ(entryNumber("5%"), std::nullopt);
    EXPECT_EQ(entryNumber("1/1/2005"), std::nullopt);
    EXPECT_EQ(entryNumber(""), std::nullopt);
}

TEST(RoundedDecimalEntry, RoundsTheDigitsAsTyped) {
    struct Case {
        const char* entry;
        int places;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"3.456", 2, "3.46"},
        {"1234.567", 2, "1234.57"},
        {"12.30", 2, "12.3"},
        {"7", 2, "7"},
        {"", 2, "0"},
        {".", 2, "0"},
        {".5", 2, "0.5"},
        {"007.50", 2, "7.5"},
        {"0.123456", 4, "0.1235"},
        {"0.1234567", 6, "0.123457"},
        {"0.123455", 5, "0.12346"},
        {"1.005", 2, "1.01"},
        {"9.995", 2, "10"},
        {"99.999", 2, "100"},
        {"0.004", 2, "0"},
        {"3.5%", 2, std::nullopt},
        {"-1", 2, std::nullopt},
        {"1,000", 2, std::nullopt},
        {"1.2.3", 2, std::nullopt},
        {" 3", 2, std::nullopt},
        {"abc", 4, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundedDecimalEntry(c.entry, c.places), c.expected)
            << "entry \"" << c.entry << "\" at " << c.places << " places";
    }
}

// A refused entry by its tag, cell and old content: the message, the entry handed back and
// the action. Sheets 33 (GSTtax) and 34 (TotalGST) carry the cells the GST rules compare with.
class Rejections : public ::testing::Test {
protected:
    Rejections() : book(sheetNames()) {}
    static std::vector<std::string> sheetNames() {
        std::vector<std::string> names;
        for (int i = 1; i <= 38; ++i) {
            names.push_back("S" + std::to_string(i));
        }
        return names;
    }
    wb::Workbook book;
};

TEST_F(Rejections, ByTagEntryCellAndOldContent) {
    const std::string s2 = dnmc::LoadResString(2);
    const std::string s3 = dnmc::LoadResString(3);
    const std::string s4 = dnmc::LoadResString(4);
    const std::string dateNeeded =
        "This date cannot be left empty. Please enter a date in mm/dd/yyyy format.";
    const std::string numberNeeded = "This entry cannot be left empty: the worksheet compares it "
                                     "with other amounts. Please type a whole number.";
    const std::string observation = "Observation - More GST tax exemption was allocated than is "
                                    "necessary to have a zero inclusion ratio";
    const std::string age =
        "Please enter an age in whole years from 0 to 109, the last age of the mortality tables.";
    const std::string rate = "Please enter a rate above 0 and at most 100 per cent.";
    const std::string term = "Please enter a term of at least one year, in whole years.";
    const std::string notADate = "Please enter a date in mm/dd/yyyy format";
    // GSTtax: C3 transfer 100000, C8 50000, F5 80000, F6 20000; TotalGST: C3 1000, C4 400,
    // F4 300.
    book.NumberSRC(33, 3, 3, 100000);
    book.NumberSRC(33, 8, 3, 50000);
    book.NumberSRC(33, 5, 6, 80000);
    book.NumberSRC(33, 6, 6, 20000);
    book.NumberSRC(34, 3, 3, 1000);
    book.NumberSRC(34, 4, 3, 400);
    book.NumberSRC(34, 4, 6, 300);

    struct Case {
        const char* name;
        const char* tag;
        const char* entry;
        int sheet, row, col;
        const char* old; // the cell's content as typed, written before the check
        std::string message;
        std::string entryAfter;
        int action;
        bool reinstate;
    };
    const Case cases[] = {
        {"no tag keeps the old content", "", "abc", 1, 2, 2, "12", "", "12", 2, false},
        {"an unknown tag keeps it too", "Whatever", "abc", 1, 2, 2, "12", "", "12", 2, false},
        {"TextErr on a value", "TextErr", "abc", 1, 2, 2, "1250", s2, "1250", 2, false},
        {"TextErr on a formula gets the formula back", "TextErr", "abc", 1, 2, 2, "=2*3", s2,
         "=2*3", 2, false},
        {"DateErr", "DateErr", "soon", 1, 2, 2, "1/1/2005",
         "Please enter a date in mm/dd/yyyy format", "1/1/2005", 2, false},
        {"FractionErr", "FractionErr", "2.5", 1, 2, 2, "2", s3, "2", 2, false},
        {"FamilyOwnedBusErr", "FamilyOwnedBusErr", "999999", 1, 2, 2, "0",
         "Deduction can not be higher than that allowed by law", "0", 2, false},
        {"Percent2 rounds", "Percent2", "3.456", 1, 2, 2, "5", "", "3.46", 2, false},
        {"Percent2 empty gives 0", "Percent2", "", 1, 2, 2, "5", "", "0", 2, false},
        {"Percent2 per cent", "Percent2", "3.5%", 1, 2, 2, "5", s4, "5", 2, false},
        {"Percent2 minus", "Percent2", "-1", 1, 2, 2, "5", s4, "5", 2, false},
        {"Percent2 grouping", "Percent2", "1,000", 1, 2, 2, "5", s4, "5", 2, false},
        {"Percent2 two points", "Percent2", "1.2.3", 1, 2, 2, "5", s4, "5", 2, false},
        {"Percent2 two points on a formula", "Percent2", "1.2.3", 1, 2, 2, "=1+1", s4, "=1+1", 2,
         false},
        {"Decimal4 rounds", "Decimal4", "0.123456", 1, 2, 2, "", "", "0.1235", 2, false},
        {"Decimal6 rounds", "Decimal6", "0.1234567", 1, 2, 2, "", "", "0.123457", 2, false},
        {"Sec303 fraction", "Sec303_Err", "12.5", 37, 3, 3, "7", s3, "7", 2, false},
        {"Sec303 text", "Sec303_Err", "abc", 37, 3, 3, "7", s2, "7", 2, false},
        {"Sec303 empty is refused with why", "Sec303_Err", "", 37, 3, 3, "7", numberNeeded, "7", 2,
         false},
        {"Sec303 whole", "Sec303_Err", "12", 37, 3, 3, "7", "Please enter a positive number", "7",
         2, false},
        {"ExemptAllocate whole", "ExemptAllocate_Err", "5", 36, 4, 3, "1",
         "Exemption cannot exceed amount of gift or remaining GST tax exemption.", "1", 2, false},
        {"TaxTerm whole", "TaxTerm_Err", "5", 38, 3, 3, "1",
         "Value of terminated interest at date of termination cannot exceed value of entire "
         "trust at date of termination.",
         "1", 2, false},
        {"GST C2 year", "GST_Error", "1980", 33, 2, 3, "2005", "GST did not apply in this year",
         "2005", 2, false},
        {"GST C3 below F6 is an observation", "GST_Error", "15000", 33, 3, 3, "100000", observation,
         "15000", 2, false},
        {"GST C4 lower whole part goes in", "GST_Error", "500.7", 33, 4, 3, "1000", "", "500.7", 2,
         false},
        {"GST C4 equal or larger", "GST_Error", "1000", 33, 4, 3, "1000",
         "Deductions can not exceed transfer amount", "1000", 2, false},
        {"GST C6 larger fraction", "GST_Error", "1500.5", 33, 6, 3, "1000", s3, "1000", 2, false},
        {"GST C7 with no old number", "GST_Error", "10", 33, 7, 3, "", s2, "", 2, false},
        {"GST C5 observation within C3 and F5", "GST_Error", "60000", 33, 5, 3, "0", observation,
         "60000", 2, false},
        {"GST C5 above C3 and F5", "GST_Error", "150000", 33, 5, 3, "0",
         "Exemption can not be higher than that allowed by law", "0", 2, false},
        {"GST C5 above F5 only", "GST_Error", "90000", 33, 5, 3, "0",
         "Exemption can not be higher than that allowed by law", "0", 2, false},
        {"GST TotalGST C3 below C4", "GST_Error", "300", 34, 3, 3, "1000", observation, "300", 2,
         false},
        {"GST TotalGST C4 above F4 and C3", "GST_Error", "2000", 34, 4, 3, "0",
         "Exemption can not exceed transfer amount", "0", 2, false},
        {"GST TotalGST C4 above F4", "GST_Error", "350", 34, 4, 3, "0",
         "Exemption can not be higher than that allowed by law", "0", 2, false},
        {"GST TotalGST C5 rate", "GST_Error", "99", 34, 5, 3, "=2*3",
         "Gift tax rate can not exceed maximum", "99", 0, true},
        {"GST outside the listed cells", "GST_Error", "-5", 33, 4, 4, "1", "This entry is invalid",
         "1", 2, false},
        {"GST fraction outside", "GST_Error", "2.5", 34, 9, 3, "1", s3, "1", 2, false},
        {"GST text", "GST_Error", "abc", 33, 4, 3, "1000", s2, "1000", 2, false},
        // The impossible inputs of the trust sheets.
        {"AgeErr below 0", "AgeErr", "-5", 11, 42, 4, "70", age, "70", 2, false},
        {"AgeErr typed over a default gets it back", "AgeErr", "120", 11, 42, 4,
         "=dc_doCRA_OneAge1", age, "=dc_doCRA_OneAge1", 2, false},
        {"RateErr rounds a rate", "RateErr", "5.256", 11, 44, 4, "5", "", "5.26", 2, false},
        {"RateErr takes 100", "RateErr", "100.004", 11, 44, 4, "5", "", "100", 2, false},
        {"RateErr 0", "RateErr", "0", 11, 44, 4, "5", rate, "5", 2, false},
        {"RateErr rounded to 0", "RateErr", "0.004", 11, 44, 4, "5", rate, "5", 2, false},
        {"RateErr empty", "RateErr", "", 11, 44, 4, "5", rate, "5", 2, false},
        {"RateErr above 100", "RateErr", "150", 11, 44, 4, "5", rate, "5", 2, false},
        {"RateErr minus", "RateErr", "-1", 11, 44, 4, "5", rate, "5", 2, false},
        {"TermErr 0", "TermErr", "0", 13, 42, 4, "10", term, "10", 2, false},
        // A trust date is taken whatever the sheet's other dates (a cell saved with a rule that
        // compares them refuses it); only a date impossible in itself is refused.
        {"PayDateErr before the valuation date is taken", "PayDateErr", "1/1/2004", 14, 40, 4,
         "1/1/2005", "", "1/1/2004", 2, false},
        {"PayDateErr no date", "PayDateErr", "soon", 14, 40, 4, "1/1/2005", notADate, "1/1/2005", 2,
         false},
        {"PayDateErr day 0", "PayDateErr", "0", 14, 40, 4, "1/1/2005", notADate, "1/1/2005", 2,
         false},
        {"PayDateErr empty", "PayDateErr", "", 14, 40, 4, "1/1/2005", dateNeeded, "1/1/2005", 2,
         false},
        {"BirthDateErr after the valuation date is taken", "BirthDateErr", "1/1/2030", 11, 41, 4,
         "1/1/1950", "", "1/1/2030", 2, false},
        {"BirthDateErr past the calendar", "BirthDateErr", "3000000", 11, 41, 4, "1/1/1950",
         notADate, "1/1/1950", 2, false},
        // Delete, or an edit emptied: a number cell is cleared; a date, and a cell whose rules
        // compare it with others, say why they keep what they held.
        {"TextErr empty clears", "TextErr", "", 1, 2, 2, "1250", "", "", 2, false},
        {"TextErr empty clears a formula", "TextErr", "", 1, 2, 2, "=2*3", "", "", 2, false},
        {"FractionErr empty clears", "FractionErr", "", 1, 2, 2, "2", "", "", 2, false},
        {"FamilyOwnedBusErr empty clears", "FamilyOwnedBusErr", "", 1, 2, 2, "500", "", "", 2,
         false},
        {"DateErr empty is refused with why", "DateErr", "", 1, 2, 2, "1/1/2005", dateNeeded,
         "1/1/2005", 2, false},
        {"GST empty is refused with why", "GST_Error", "", 33, 4, 3, "1000", numberNeeded, "1000",
         2, false},
        {"TotalGST rate empty keeps its formula", "GST_Error", "", 34, 5, 3, "=2*3", numberNeeded,
         "=2*3", 2, false},
        {"ExemptAllocate empty", "ExemptAllocate_Err", "", 36, 4, 3, "1", numberNeeded, "1", 2,
         false},
    };
    for (const Case& c : cases) {
        book.cellFormat(c.sheet, c.row, c.col, wb::CellFormat{}); // no date format left over
        book.EntrySRC(c.sheet, c.row, c.col, c.old);
        const Rejection r = decideRejection(book, c.entry, c.sheet, c.row, c.col, c.tag);
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(r.entry, c.entryAfter) << c.name;
        EXPECT_EQ(r.action, c.action) << c.name;
        EXPECT_EQ(r.reinstateDefault, c.reinstate) << c.name;
        // Every refusal the program answers beeps; a rounded or lower entry goes in quietly.
        EXPECT_EQ(r.beep, !c.message.empty() || c.entryAfter == c.old) << c.name;
    }
}

} // namespace
