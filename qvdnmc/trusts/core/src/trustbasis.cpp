#include "dnmc/trusts/trustbasis.h"

#include "dnmc/case/sheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/trusts/fullmonths.h"
#include "dnmc/trusts/trustinputs.h"
#include "dnmc/trusts/trustreset.h"
#include "dnmc/trusts/trustvaluation.h"
#include "wbcore/workbook.h"

#include <charconv>
#include <set>
#include <string_view>

namespace dnmc {
namespace {

// The list that chooses the table for a transfer in May or June 1999: D14 on every trust
// sheet, in the earlier versions as now.
constexpr int kTableChoiceRow = 14, kTableChoiceCol = 4;
// The value of the residence on the residence trust's sheet (D46): a sheet without it values
// nothing.
constexpr int kResidenceValueRow = 46, kResidenceValueCol = 4;

// 1 May 1999 and 30 June 1999.
constexpr double kMay1999 = 36281;
constexpr double kJune1999 = 36341;

double namedNumber(const wb::Workbook& book, int sheet, std::string_view name) {
    const std::string ref = book.DefinedName(name);
    return book.NumberSRC(sheet, GetRow(ref), GetCol(ref));
}

std::string namedText(const wb::Workbook& book, int sheet, std::string_view name) {
    const std::string ref = book.DefinedName(name);
    return book.TextSRC(sheet, GetRow(ref), GetCol(ref));
}

// The transfer date's cell of a sheet: its table's cell name with "TDate" for "LifeTable"
// ("dcCRA_OneLifeTable", "dcCRA_OneTDate"; "dcPRT_LifeTable", "dcPRT_TDate").
std::string transferDateName(std::string_view choiceCell) {
    std::string name(choiceCell);
    name.replace(name.rfind("LifeTable"), std::string_view("LifeTable").size(), "TDate");
    return name;
}

// Whether a sheet whose builder stores sums holds any: a sheet never valued holds the zeros
// of a new case.
bool isValued(const wb::Workbook& book, int sheet) {
    for (const TrustResetStep& step : trustResetSteps()) {
        const std::string_view name = step.name;
        if (step.sheet != sheet || step.kind != TrustResetStep::Name || name.ends_with("Months")) {
            continue;
        }
        const std::string held = book.DefinedName(name);
        if (!held.empty() && held != "0") {
            return true;
        }
    }
    return false;
}

// The months a name holds; -1 when it holds no whole number.
int heldMonths(const wb::Workbook& book, std::string_view name) {
    const std::string text = book.DefinedName(name);
    int months = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), months);
    return ec == std::errc() && end == text.data() + text.size() ? months : -1;
}

} // namespace

std::string EarlierLifeTable(double transferDate, double choice) {
    if (transferDate < kMay1999) {
        return "80CNSMT";
    }
    if (transferDate > kJune1999) {
        return "90CM";
    }
    return choice == 1 ? "80CNSMT" : "90CM";
}

std::vector<TrustSheetChange> UpdateTrustBasis(wb::Workbook& book, TrustBasis basis) {
    if (basis == TrustBasis::Current) {
        return {};
    }
    std::set<int> trustSheets(builderSheets().begin(), builderSheets().end());
    for (int sheet = sheets::CRA_One; sheet <= sheets::AnnuPybl_One; ++sheet) {
        if (const auto tracking = trustTracking(sheet); tracking && tracking->months != nullptr) {
            trustSheets.insert(sheet);
        }
    }

    std::vector<TrustSheetChange> changes;
    for (int sheet : trustSheets) {
        TrustSheetChange change;
        change.sheet = sheet;
        if (const std::string_view choiceCell = lifeTableChoiceCell(sheet); !choiceCell.empty()) {
            change.tableAfter = namedText(book, sheet, choiceCell);
            change.tableBefore =
                basis == TrustBasis::EarlierTables
                    ? EarlierLifeTable(namedNumber(book, sheet, transferDateName(choiceCell)),
                                       book.NumberSRC(sheet, kTableChoiceRow, kTableChoiceCol))
                    : change.tableAfter;
        }
        if (const auto tracking = trustTracking(sheet); tracking && tracking->months != nullptr) {
            change.monthsBefore = heldMonths(book, tracking->months);
            change.monthsAfter = FullMonthsElapsed(namedNumber(book, sheet, tracking->transDate),
                                                   namedNumber(book, sheet, tracking->firstPay));
            if (change.monthsAfter != change.monthsBefore) {
                book.DefinedName(tracking->months, std::to_string(change.monthsAfter));
            }
        }
        if (change.tableBefore == change.tableAfter && change.monthsBefore == change.monthsAfter) {
            continue;
        }
        const bool storesSums = hasBuilder(sheet) && sheet != sheets::PRT;
        const bool inUse = storesSums ? isValued(book, sheet)
                           : sheet == sheets::PRT
                               ? book.NumberSRC(sheet, kResidenceValueRow, kResidenceValueCol) != 0
                               : true;
        if (!inUse) {
            continue;
        }
        if (storesSums) {
            book.TextSRC(sheet, kRecalcNoteRow, kRecalcNoteCol, kRecalcNote);
            change.marked = true;
        }
        changes.push_back(std::move(change));
    }
    return changes;
}

bool AnyTrustSheetMarked(const wb::Workbook& book) {
    for (int sheet : builderSheets()) {
        if (sheet <= book.SheetCount() &&
            book.TextSRC(sheet, kRecalcNoteRow, kRecalcNoteCol) == kRecalcNote) {
            return true;
        }
    }
    return false;
}

} // namespace dnmc
