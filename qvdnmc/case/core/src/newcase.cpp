/*
 * Enters today's date into the date cells of a new case and reads two settings the workbook keeps
 * as names. A table lists each date cell by workbook name and sheet, whether it takes the year
 * alone, and which of the load and template-reload sets include it. EnterNewCaseDates walks that
 * table, finds each cell through its name and enters the text. FormulaCellOf and
 * StateDeathTaxMethodOf turn name definitions into the evaluation cell's place and a whole number.
 */
#include "dnmc/case/newcase.h"

#include "dnmc/case/sheets.h"
#include "dnmc/case/shortdate.h"
#include "dnmc/case/wholenumber.h"
#include "wbcore/workbook.h"

#include <cstdint>
#include <string>

namespace dnmc {

namespace {

// name, sheet, year only, load, template reload (an open that ends untitled dates them all)
constexpr NewCaseDateCell kCells[] = {
    {"dcPrepDate", sheets::Info, false, true, true},
    {"dcDeathDate_H", sheets::EstateTax, false, true, true},
    {"dcDeathDate_W", sheets::EstateTax, false, true, true},
    {"dcGiftDate", sheets::GiftTax, false, true, true},
    {"dcGSTDate", sheets::GSTtax, true, false, true},
    {"dcTGSTdate", sheets::TotalGST, true, false, true},
    {"dcNetGdate", sheets::NetG, false, true, true},
    {"dtTaxTermTaxTerm", sheets::TaxTerm, false, true, false},
    {"dtTaxTermEntireTerm", sheets::TaxTerm, false, false, false},
    {"dtTaxTermTrustEstablished", sheets::TaxTerm, false, true, false},
    {"dtGSTexemptB4", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB5", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB6", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB7", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB8", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB9", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB10", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB11", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB12", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB13", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB14", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB15", sheets::GSTexempt, false, true, false},
    {"dtGSTexemptB16", sheets::GSTexempt, false, true, false},
};

// An untitled open dates every cell in the table, while the other sets follow the cell's flags, so
// dtTaxTermEntireTerm is entered only on an untitled open.
bool inSet(const NewCaseDateCell& cell, NewCaseDates set) {
    switch (set) {
    case NewCaseDates::Load:
        return cell.inLoad;
    case NewCaseDates::UntitledOpen:
        return true;
    case NewCaseDates::TemplateReload:
        return cell.inTemplateReload;
    }
    // Reached only for a value outside the three the switch handles; such a set dates nothing.
    return false;
}

} // namespace

std::span<const NewCaseDateCell> newCaseDateCells() {
    return kCells;
}

void EnterNewCaseDates(wb::Workbook& book, const wb::CivilDate& today, NewCaseDates set) {
    // Both texts are built once, so a year-only cell such as dcGSTDate gets "2005" where the
    // others get "1/3/2005" for 3 January 2005.
    const std::string date = ShortDateText(today.year, today.month, today.day);
    const std::string year = std::to_string(today.year);
    for (const NewCaseDateCell& cell : kCells) {
        if (!inSet(cell, set))
            continue;
        // NamedCell throws ProgramError 5 for a name the workbook lacks, which ends the loop with
        // the earlier cells already entered.
        const auto [row, col] = NamedCell(book, cell.name);
        book.EntrySRC(cell.sheet, row, col, cell.yearOnly ? year : date);
    }
}

FormulaCell FormulaCellOf(const wb::Workbook& book) {
    const std::string cell = book.DefinedName("dcFormulaCell");
    // The sheet is always Info; only the row and column come from the definition, and GetRow and
    // GetCol throw for one without an absolute reference.
    return FormulaCell{sheets::Info, GetRow(cell), GetCol(cell)};
}

int StateDeathTaxMethodOf(const wb::Workbook& book) {
    // The definition's text is rounded to the nearest whole number; a text that is not a number
    // throws ProgramError 13, and one outside the 32-bit range throws ProgramError 6.
    return static_cast<int>(
        ToWholeNumber(book.DefinedName("dStateDeathTaxMethod"), INT32_MIN, INT32_MAX));
}

} // namespace dnmc
