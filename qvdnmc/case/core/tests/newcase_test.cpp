// The set-up that every load shares: the date cells of a new case and what is noted from the
// workbook read.
#include "dnmc/case/newcase.h"
#include "wbcore/workbook.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A workbook of 38 sheets with every new-case date cell named, each on a row of its own.
wb::Workbook bookWithDateCells() {
    // Builds sheets S1 to S38 and names each new-case date cell at column B of its sheet, one row
    // per cell in list order. The test reads the cells back by walking the same list with the same
    // row counter, so both walks must use one order.
    std::vector<std::string> sheets;
    for (int s = 1; s <= 38; ++s)
        sheets.push_back("S" + std::to_string(s));
    wb::Workbook book(sheets);
    int row = 1;
    for (const dnmc::NewCaseDateCell& cell : dnmc::newCaseDateCells())
        book.DefinedName(cell.name,
                         "S" + std::to_string(cell.sheet) + "!$B$" + std::to_string(row++));
    return book;
}

TEST(NewCaseDates, EachRoutineDatesItsOwnCells) {
    // dated is how many cells the set fills. gstYears and entireTerm say whether the two GST date
    // names and the entire-term name may be among the filled cells.
    const struct {
        dnmc::NewCaseDates set;
        std::size_t dated;
        bool gstYears;
        bool entireTerm;
    } cases[] = {
        {dnmc::NewCaseDates::Load, 20, false, false},
        {dnmc::NewCaseDates::UntitledOpen, 23, true, true},
        {dnmc::NewCaseDates::TemplateReload, 7, true, false},
    };
    for (const auto& c : cases) {
        wb::Workbook book = bookWithDateCells();
        dnmc::EnterNewCaseDates(book, {2026, 12, 16}, c.set);
        std::size_t dated = 0;
        int row = 1;
        for (const dnmc::NewCaseDateCell& cell : dnmc::newCaseDateCells()) {
            const std::string entry = book.EntrySRC(cell.sheet, row++, 2);
            // An empty entry means this set left the cell alone; only filled cells are counted and
            // checked.
            if (entry.empty())
                continue;
            ++dated;
            // Year-only cells get just the year; every other filled cell gets the full
            // month/day/year text.
            EXPECT_EQ(entry, cell.yearOnly ? "2026" : "12/16/2026") << cell.name;
            const std::string name = cell.name;
            if (name == "dcGSTDate" || name == "dcTGSTdate") {
                EXPECT_TRUE(c.gstYears) << name;
            }
            if (name == "dtTaxTermEntireTerm") {
                EXPECT_TRUE(c.entireTerm) << name;
            }
        }
        EXPECT_EQ(dated, c.dated);
    }
}

TEST(NewCaseDates, AMissingNameIsReportedByName) {
    wb::Workbook book = bookWithDateCells();
    // An empty reference leaves the name unresolvable. Entering the dates must then throw
    // InvalidCall with a description that names the cell.
    book.DefinedName("dcGiftDate", "");
    try {
        dnmc::EnterNewCaseDates(book, {2026, 12, 16}, dnmc::NewCaseDates::Load);
        // Reached only if no ProgramError was thrown.
        FAIL() << "no error";
    } catch (const dnmc::ProgramError& e) {
        EXPECT_EQ(e.number(), dnmc::RunTimeError::InvalidCall);
        EXPECT_NE(e.description().find("dcGiftDate"), std::string::npos) << e.description();
    }
}

// The method is read like a whole-number conversion. Surrounding blanks are allowed, and a
// fraction rounds to nearest with halves to even, so "2.5" gives 2 and "2.6" gives 3. Text gives
// TypeMismatch, and a value past the integer range gives Overflow.
TEST(StateDeathTaxMethod, ReadAsAWholeNumberAsEveryLoadReadsIt) {
    const struct {
        const char* text;
        int method;
        int error; // 0: read
    } cases[] = {
        {"0", 0, 0},
        {"3", 3, 0},
        {" 2 ", 2, 0},
        {"2.6", 3, 0}, // the nearest whole number
        {"2.5", 2, 0}, // a half goes to the even neighbour
        {"x", 0, dnmc::RunTimeError::TypeMismatch},
        {"9999999999", 0, dnmc::RunTimeError::Overflow},
    };
    for (const auto& c : cases) {
        wb::Workbook book(std::vector<std::string>{"Info"});
        book.DefinedName("dStateDeathTaxMethod", c.text);
        try {
            EXPECT_EQ(dnmc::StateDeathTaxMethodOf(book), c.method) << c.text;
            // Reached only when nothing was thrown, so a case that expects an error fails here.
            EXPECT_EQ(c.error, 0) << c.text;
        } catch (const dnmc::ProgramError& e) {
            EXPECT_EQ(e.number(), c.error) << c.text;
        }
    }
}

} // namespace
