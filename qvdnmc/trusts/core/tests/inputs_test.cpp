// The watched inputs of the trust sheets, the month update, and the reset for a new case, on
// the built template.
#include "dnmc/case/trustsheets.h"
#include "dnmc/trusts/trustinputs.h"
#include "dnmc/trusts/trustreset.h"
#include "trusttesting.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using trusttesting::TemplateBook;

// --- the watched inputs ----------------------------------------------------------------------

TEST(WatchedInputs, EveryNameIsACellOfItsSheet) {
    TemplateBook t;
    // Each name must resolve to a cell on the sheet its input entry names; the streamed name
    // identifies the failing entry.
    const auto check = [&](int sheet, const char* name) {
        const TemplateBook::Cell cell = t.cell(name);
        EXPECT_EQ(cell.sheet, sheet) << name;
    };
    // An input's optional age name is checked against the same sheet as its birth date, because
    // the age cell sits beside the date it is computed from.
    for (const auto& input : dnmc::trustRecalcInputs()) {
        check(input.sheet, input.name);
        if (input.ageName) {
            check(input.sheet, input.ageName);
        }
    }
    // Commutation inputs are limited to sheets 11, 12, 17 and 18, the same four that carry a
    // commutation flag in the tracking table tested below.
    for (const auto& input : dnmc::trustHRecalcInputs()) {
        check(input.sheet, input.name);
        EXPECT_TRUE(input.sheet == 11 || input.sheet == 12 || input.sheet == 17 ||
                    input.sheet == 18)
            << input.name;
    }
    // Fixed sizes make any added or dropped entry fail here, so the expected counts must be
    // changed together with the lists.
    EXPECT_EQ(dnmc::trustRecalcInputs().size(), 120u);
    // The inputs of the commutation formulas, and the birth dates their ages come from.
    EXPECT_EQ(dnmc::trustHRecalcInputs().size(), 34u + 6u);
}

TEST(WatchedInputs, AnAddressMatchesOnlyAsTheWorkbookWritesIt) {
    TemplateBook t;
    // The list starts unread and only resolves its names into address texts on the first lookup,
    // so constructing it needs no workbook.
    dnmc::WatchedInputList list(dnmc::trustRecalcInputs());
    EXPECT_FALSE(list.isRead());
    const std::string rate = t.book.DefinedName("dcCRA_OneRate"); // CRA_One!$D$44
    ASSERT_EQ(rate, "CRA_One!$D$44");
    struct Case {
        std::string address;
        bool watched;
    };
    // Matching is exact text comparison: case, the absolute-reference dollar signs, a trailing
    // space and the sheet name all matter. An empty address never matches.
    const Case cases[] = {
        {rate, true},
        {"cra_one!$D$44", false},
        {"CRA_One!D44", false},
        {"CRA_One!$D$44 ", false},
        {"CRA_Two!$D$44", false}, // another sheet's cell at that place
        {"CRA_One!$D$45", false},
        {t.book.DefinedName("dcGRA_TrmBDate1"), true},
        {t.book.DefinedName("dcPRT_TDate"), true},
        {t.book.DefinedName("dcPRT_BDate1"), false},
        {t.book.DefinedName("dcCRA_TrmRate"), false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.contains(t.book, c.address), c.watched) << "\"" << c.address << "\"";
    }
    // The lookups above have now read the list, so later calls use the stored texts.
    EXPECT_TRUE(list.isRead());
}

// A birth date counts while its age is computed from it, not once an age is typed over.
TEST(WatchedInputs, BirthDatesCountWhileTheAgeIsComputed) {
    TemplateBook t;
    dnmc::WatchedInputList marks(dnmc::trustRecalcInputs());
    dnmc::WatchedInputList commutation(dnmc::trustHRecalcInputs());
    for (const char* stem : {"CRA_One", "CLA_One", "CRA_Two", "CLA_Two"}) {
        SCOPED_TRACE(stem);
        const std::string birthDate = t.book.DefinedName(std::string("dc") + stem + "BDate1");
        // The age must start as a formula, otherwise the first two checks would not be testing the
        // computed-age state.
        ASSERT_FALSE(t.formula(std::string("dc") + stem + "Age1").empty());
        EXPECT_TRUE(marks.contains(t.book, birthDate));
        EXPECT_TRUE(commutation.contains(t.book, birthDate));
        // Typing a number over the age formula makes the birth date no longer an input in either
        // list. This is the same cell and list objects, so the lookup depends on the book's
        // current state, not only on the stored texts.
        t.setNumber(std::string("dc") + stem + "Age1", 61);
        EXPECT_FALSE(marks.contains(t.book, birthDate));
        EXPECT_FALSE(commutation.contains(t.book, birthDate));
    }
    // The second birth date of a two-life sheet follows the second age.
    const std::string second = t.book.DefinedName("dcCRA_TwoBDate2");
    EXPECT_TRUE(marks.contains(t.book, second));
    t.setNumber("dcCRA_TwoAge2", 58);
    EXPECT_FALSE(marks.contains(t.book, second));
    // Inputs only of the commutation values.
    const std::string line1 = t.book.DefinedName("dcCLA_OneLn1");
    EXPECT_FALSE(marks.contains(t.book, line1));
    EXPECT_TRUE(commutation.contains(t.book, line1));
}

TEST(WatchedInputs, AListThatCannotBeReadIsReadAgainLater) {
    TemplateBook t;
    dnmc::WatchedInputList list(dnmc::trustHRecalcInputs());
    const std::string ref = t.book.DefinedName("dcCRA_TwoLn9b");
    // Clearing one name leaves the list unable to resolve, and the lookup throws even for an
    // address unrelated to that name.
    t.book.DefinedName("dcCRA_TwoLn9b", "");
    EXPECT_THROW(list.contains(t.book, "CRA_One!$D$44"), wb::WorkbookError);
    // A failed read leaves the list unread, so the next lookup tries again instead of keeping a
    // partial list.
    EXPECT_FALSE(list.isRead());
    t.book.DefinedName("dcCRA_TwoLn9b", ref);
    EXPECT_TRUE(list.contains(t.book, ref));
    // Once read the texts are kept: moving a name later changes nothing.
    t.book.DefinedName("dcCRA_TwoLn9b", "CRA_Two!$A$1");
    EXPECT_TRUE(list.contains(t.book, ref));
}

TEST(WatchedInputs, TheSheetsThatAreTracked) {
    std::map<int, std::string> tracked;
    for (int sheet = 1; sheet <= 38; ++sheet) {
        // Sheets without tracking give an empty optional. Each tracked sheet gets a label from
        // three parts: marks when marks is set, flag when commutation is non-negative, and months
        // when a months cell is named. Sheet 16 gets a leading space because it has months but no
        // marks.
        if (const auto t = dnmc::trustTracking(sheet)) {
            tracked[sheet] = std::string(t->marks ? "marks" : "") +
                             (t->commutation >= 0 ? " flag" : "") + (t->months ? " months" : "");
        }
    }
    const std::map<int, std::string> expected = {
        {11, "marks flag"},   {12, "marks flag"},   {14, "marks months"}, {15, "marks months"},
        {16, " months"},      {17, "marks flag"},   {18, "marks flag"},   {20, "marks months"},
        {21, "marks months"}, {22, " months"},      {23, "marks"},        {24, "marks"},
        {25, "marks"},        {26, "marks months"}, {27, "marks"},        {30, "marks"},
        {32, "marks"}};
    EXPECT_EQ(tracked, expected);
}

// --- the month update ---------------------------------------------------------------------

TEST(MonthUpdate, EitherDateEditedAgainstTheOtherCell) {
    TemplateBook t;
    const auto tracking = *dnmc::trustTracking(14);
    const std::string transDate = t.book.DefinedName("dcCRU_OneTDate");
    const std::string firstPay = t.book.DefinedName("dcCRU_One1stPay");
    struct Case {
        const char* name;
        // The address is a reference, so comparing its address with transDate's tells which date
        // cell the case edits.
        const std::string& address;
        const char* otherCell; // the date the other cell holds
        const char* entry;
        const char* months;
    };
    const Case cases[] = {
        {"transfer two years before the payment", transDate, "6/15/2005", "6/15/2003", "24"},
        {"transfer after the payment", transDate, "6/15/2005", "7/1/2005", "0"},
        {"payment typed", firstPay, "1/31/2003", "2/28/2003", "1"},
        {"payment as a day serial", firstPay, "6/15/2001", "37787", "24"}, // 6/15/2003
    };
    for (const Case& c : cases) {
        const bool editsTransfer = &c.address == &transDate;
        // The other date cell is filled first because updateMonths takes the edited date from the
        // entry text and reads the counterpart from the book.
        t.setEntry(editsTransfer ? "dcCRU_One1stPay" : "dcCRU_OneTDate", c.otherCell);
        // For example, transfer 6/15/2003 and payment 6/15/2005 gives 24. A transfer after the
        // payment gives 0, not a negative count.
        dnmc::updateMonths(t.book, tracking, c.address, c.entry);
        EXPECT_EQ(t.book.DefinedName("dCRU_OneMonths"), c.months) << c.name;
    }
    // Neither date cell: nothing. An entry that is no date raises, and the count stays.
    t.book.DefinedName("dCRU_OneMonths", "5");
    dnmc::updateMonths(t.book, tracking, t.book.DefinedName("dcCRU_OneRate"), "abc");
    EXPECT_EQ(t.book.DefinedName("dCRU_OneMonths"), "5");
    EXPECT_THROW(dnmc::updateMonths(t.book, tracking, transDate, "abc"), wb::WorkbookError);
    EXPECT_THROW(dnmc::updateMonths(t.book, tracking, firstPay, ""), wb::WorkbookError);
    EXPECT_EQ(t.book.DefinedName("dCRU_OneMonths"), "5");
}

TEST(MonthUpdate, EachSheetKeepsItsOwnCount) {
    TemplateBook t;
    for (int sheet : {14, 15, 16, 20, 21, 22, 26}) {
        const auto tracking = *dnmc::trustTracking(sheet);
        SCOPED_TRACE(tracking.months);
        const dnmc::TrustSheet& facts = *dnmc::trustSheet(sheet);
        // Transfer 12/31/2003 to payment 3/31/2004 counts 3, since the months end on 1/30, 2/29
        // (February has no 31st) and 3/30, and the next one ends on 4/30, after the payment.
        t.setEntry(std::string(facts.firstPayment), "3/31/2004");
        dnmc::updateMonths(t.book, tracking, t.book.DefinedName(facts.transferDate), "12/31/2003");
        EXPECT_EQ(t.book.DefinedName(tracking.months), "3");
    }
    // A sheet without a count.
    const auto none = *dnmc::trustTracking(11);
    // Sheet 11 has no months cell, so this call must return without writing or throwing.
    dnmc::updateMonths(t.book, none, t.book.DefinedName("dcCRA_OneTDate"), "1/1/2001");
}

// The example of 26 CFR 1.664-4(e)(5), from its dates to its printed figures: $100,000 valued
// on January 1, 8 % paid quarterly on March 31, June 30, September 30 and December 31 for 12
// years, section 7520 rate 9.6 %. The first payment completes the third month (Table F(9.6),
// .944628 for quarterly payments at the end of each quarter); adjusted payout rate 7.557 %;
// Table D .397495 at 7.4 % and .387314 at 7.6 %, interpolated .389503; remainder $38,950.30.
TEST(MonthUpdate, TheRegulationsUnitrustExampleFromItsDates) {
    TemplateBook t;
    t.setNumber("dcCRU_TrmTerm", 12);
    t.setNumber("dcCRU_TrmRate", 9.6);
    t.setNumber("dcCRU_TrmLn1", 100000);
    t.setNumber("dcCRU_TrmLn2", 8);
    t.book.NumberSRC(16, 10, 4, 3); // quarterly, from the list
    // The payment date is entered before the transfer edit, so the month update finds both dates
    // and the sheet recalculates its table lookups from the new count.
    t.setEntry("dcCRU_Trm1stPay", "3/31/2009");
    const auto tracking = *dnmc::trustTracking(16);
    dnmc::updateMonths(t.book, tracking, t.book.DefinedName("dcCRU_TrmTDate"), "1/1/2009");
    EXPECT_EQ(t.book.DefinedName("dCRU_TrmMonths"), "3");
    // A count of 3 selects the Table F factor for the third month at 9.6 %.
    EXPECT_NEAR(t.book.NumberSRC(16, 55, 5), 0.944628, 1e-12); // line 3, Table F
    EXPECT_NEAR(t.book.NumberSRC(16, 57, 5), 0.07557, 1e-12);  // line 4, adjusted payout
    EXPECT_NEAR(t.book.NumberSRC(16, 62, 5), 0.397495, 1e-12); // line 6, at 7.4 %
    EXPECT_NEAR(t.book.NumberSRC(16, 67, 5), 0.387314, 1e-12); // line 8, at 7.6 %
    EXPECT_NEAR(t.book.NumberSRC(16, 69, 5), 0.389503, 1e-12); // interpolated
    EXPECT_NEAR(100000 * t.book.NumberSRC(16, 69, 5), 38950.30, 1e-6);
    // The sheet rounds the remainder to whole dollars, so 38,950.30 shows as 38950.
    EXPECT_EQ(t.book.NumberSRC(16, 71, 5), 38950); // the sheet's whole dollars
}

// --- the reset for a new case ------------------------------------------------------------------

TEST(TrustReset, EveryStepNamesAPlaceOfItsSheet) {
    TemplateBook t;
    std::map<dnmc::TrustResetStep::Kind, int> kinds;
    std::set<std::string> names;
    // Step names must be unique. A Name step must name a non-empty defined name, and every other
    // step must resolve to a cell on its own sheet.
    for (const auto& step : dnmc::trustResetSteps()) {
        ++kinds[step.kind];
        EXPECT_TRUE(names.insert(step.name).second) << step.name << " twice";
        if (step.kind == dnmc::TrustResetStep::Name) {
            EXPECT_NE(t.book.DefinedName(step.name), "") << step.name;
        } else {
            EXPECT_EQ(t.cell(step.name).sheet, step.sheet) << step.name;
        }
    }
    using S = dnmc::TrustResetStep;
    // The per-kind counts fix the size of the reset, 161 steps in all.
    EXPECT_EQ(kinds[S::Name], 70);
    EXPECT_EQ(kinds[S::Today], 47);
    EXPECT_EQ(kinds[S::Empty], 19);
    EXPECT_EQ(kinds[S::Typed0], 3);
    EXPECT_EQ(kinds[S::Number0], 22);
}

TEST(TrustReset, PutsEveryTrustSheetIntoTheNewCaseState) {
    TemplateBook t;
    // A case in use: every place the reset writes holds something else.
    for (const auto& step : dnmc::trustResetSteps()) {
        if (step.kind == dnmc::TrustResetStep::Name) {
            t.book.DefinedName(step.name, "0.25");
        } else {
            t.setEntry(step.name, "7");
        }
    }
    // These two cells are outside the step list and hold marker values, so the final checks show
    // the reset leaves them as they are.
    t.book.TextSRC(14, 35, 3, "Recalculation Needed!!");
    t.book.FormulaSRC(28, 8, 3, "5");
    // Snapshots every defined name the reset does not own, with its value, so an unintended write
    // anywhere shows up as a difference.
    const auto untouched = [&] {
        std::vector<std::string> all;
        std::set<std::string> reset;
        for (const auto& step : dnmc::trustResetSteps()) {
            reset.insert(step.name);
        }
        for (const std::string& name : t.book.definedNames()) {
            if (!reset.count(name)) {
                all.push_back(name + "=" + t.book.DefinedName(name));
            }
        }
        return all;
    };
    const auto before = untouched();

    const double today = *wb::serialFromDate(2005, 1, 3);
    // The second run starts from the already-reset state and must give the same result, so the
    // reset is idempotent.
    for (int run = 0; run < 2; ++run) { // twice is as once
        dnmc::ResetTrustSheets(t.book, {2005, 1, 3});
        for (const auto& step : dnmc::trustResetSteps()) {
            SCOPED_TRACE(step.name);
            const auto c =
                step.kind == dnmc::TrustResetStep::Name ? TemplateBook::Cell{} : t.cell(step.name);
            switch (step.kind) {
            case dnmc::TrustResetStep::Name:
                EXPECT_EQ(t.book.DefinedName(step.name), "0");
                break;
            case dnmc::TrustResetStep::Today:
                // A Today step holds both the date serial and its entry text in month/day/year
                // form.
                EXPECT_EQ(t.book.NumberSRC(c.sheet, c.row, c.col), today);
                EXPECT_EQ(t.book.EntrySRC(c.sheet, c.row, c.col), "1/3/2005");
                break;
            case dnmc::TrustResetStep::Empty:
                EXPECT_EQ(t.book.cellType(c.sheet, c.row, c.col), wb::TypeEmpty);
                break;
            // Both zero kinds end as numeric cells holding 0, even though the values were typed as
            // entries before the reset.
            case dnmc::TrustResetStep::Typed0:
            case dnmc::TrustResetStep::Number0:
                EXPECT_EQ(t.book.cellType(c.sheet, c.row, c.col), wb::TypeNumber);
                EXPECT_EQ(t.book.NumberSRC(c.sheet, c.row, c.col), 0);
                break;
            }
        }
    }
    EXPECT_EQ(untouched(), before);
    EXPECT_EQ(t.book.TextSRC(14, 35, 3), "Recalculation Needed!!");
    EXPECT_EQ(t.book.FormulaSRC(28, 8, 3), "5");
}

TEST(TrustReset, AMissingCellNameStopsAtThatStep) {
    TemplateBook t;
    // Clearing this name makes its step fail during the reset with error number 5.
    t.book.DefinedName("dcCRA_OneBenef1", "");
    // The two markers sit on either side of the failing step in step order. The first is reset to
    // 0 and the second is not, showing that writes made before a failure are kept and the rest are
    // skipped.
    t.book.DefinedName("dCRA_OneSigma", "0.5");
    t.book.DefinedName("dCRU_OneSigma1", "0.5");
    try {
        dnmc::ResetTrustSheets(t.book, {2005, 1, 3});
        FAIL() << "no error";
    } catch (const wb::WorkbookError& e) {
        EXPECT_EQ(e.number(), 5);
    }
    EXPECT_EQ(t.book.DefinedName("dCRA_OneSigma"), "0");    // before the step: done
    EXPECT_EQ(t.book.DefinedName("dCRU_OneSigma1"), "0.5"); // after it: not
}

} // namespace
