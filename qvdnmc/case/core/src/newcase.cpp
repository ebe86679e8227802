#include "dnmc/case/newcase.h"

#include "dnmc/case/shortdate.h"
#include "dnmc/case/wholenumber.h"
#include "wbcore/workbook.h"

#include <cstdint>
#include <string>

namespace dnmc {

namespace {

// name, sheet, year only, load, untitled open, template reload
constexpr NewCaseDateCell kCells[] = {
    {"dcPrepDate", 1, false, true, true, true},
    {"dcDeathDate_H", 2, false, true, true, true},
    {"dcDeathDate_W", 2, false, true, true, true},
    {"dcGiftDate", 8, false, true, true, true},
    {"dcGSTDate", 33, true, false, true, true},
    {"dcTGSTdate", 34, true, false, true, true},
    {"dcNetGdate", 35, false, true, true, true},
    {"dtTaxTermTaxTerm", 38, false, true, true, false},
    {"dtTaxTermEntireTerm", 38, false, false, true, false},
    {"dtTaxTermTrustEstablished", 38, false, true, true, false},
    {"dtGSTexemptB4", 36, false, true, true, false},
    {"dtGSTexemptB5", 36, false, true, true, false},
    {"dtGSTexemptB6", 36, false, true, true, false},
    {"dtGSTexemptB7", 36, false, true, true, false},
    {"dtGSTexemptB8", 36, false, true, true, false},
    {"dtGSTexemptB9", 36, false, true, true, false},
    {"dtGSTexemptB10", 36, false, true, true, false},
    {"dtGSTexemptB11", 36, false, true, true, false},
    {"dtGSTexemptB12", 36, false, true, true, false},
    {"dtGSTexemptB13", 36, false, true, true, false},
    {"dtGSTexemptB14", 36, false, true, true, false},
    {"dtGSTexemptB15", 36, false, true, true, false},
    {"dtGSTexemptB16", 36, false, true, true, false},
};

bool inSet(const NewCaseDateCell& cell, NewCaseDates set) {
    switch (set) {
    case NewCaseDates::Load:
        return cell.inLoad;
    case NewCaseDates::UntitledOpen:
        return cell.inUntitledOpen;
    case NewCaseDates::TemplateReload:
        return cell.inTemplateReload;
    }
    return false;
}

} // namespace

std::span<const NewCaseDateCell> newCaseDateCells() {
    return kCells;
}

void EnterNewCaseDates(wb::Workbook& book, const wb::CivilDate& today, NewCaseDates set) {
    const std::string date = ShortDateText(today.year, today.month, today.day);
    const std::string year = std::to_string(today.year);
    for (const NewCaseDateCell& cell : kCells) {
        if (!inSet(cell, set))
            continue;
        const auto [row, col] = NamedCell(book, cell.name);
        book.EntrySRC(cell.sheet, row, col, cell.yearOnly ? year : date);
    }
}

FormulaCell FormulaCellOf(const wb::Workbook& book) {
    const std::string cell = book.DefinedName("dcFormulaCell");
    return FormulaCell{1, GetRow(cell), GetCol(cell)};
}

int StateDeathTaxMethodOf(const wb::Workbook& book) {
    return static_cast<int>(
        ToWholeNumber(book.DefinedName("dStateDeathTaxMethod"), INT32_MIN, INT32_MAX));
}

} // namespace dnmc
