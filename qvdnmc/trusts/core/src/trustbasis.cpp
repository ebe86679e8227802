#include "dnmc/trusts/trustbasis.h"

#include "dnmc/case/sheets.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/trusts/fullmonths.h"
#include "dnmc/trusts/trustdates.h"
#include "dnmc/trusts/trustinputs.h"
#include "dnmc/trusts/trustvaluation.h"
#include "wbcore/numberformat.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace dnmc {
namespace {

// The value of the residence on the residence trust's sheet (D46): a sheet without it values
// nothing.
constexpr int kResidenceValueRow = 46, kResidenceValueCol = 4;

std::string namedText(const wb::Workbook& book, int sheet, std::string_view name) {
    const auto [row, col] = NamedCell(book, name);
    return book.TextSRC(sheet, row, col);
}

std::string namedEntry(const wb::Workbook& book, int sheet, std::string_view name) {
    const auto [row, col] = NamedCell(book, name);
    return book.EntrySRC(sheet, row, col);
}

// The months a name holds; -1 when it holds no whole number.
int heldMonths(const wb::Workbook& book, std::string_view name) {
    const std::string text = book.DefinedName(name);
    int months = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), months);
    return ec == std::errc() && end == text.data() + text.size() ? months : -1;
}

} // namespace

std::vector<TrustSheetChange> UpdateTrustBasis(wb::Workbook& book, const TrustBasis& before) {
    std::vector<TrustSheetChange> changes;
    for (const TrustSheet& facts : trustSheets()) {
        const int sheet = facts.sheet;
        const auto tracking = trustTracking(sheet);
        const bool counted = tracking && tracking->months != nullptr;
        TrustSheetChange change;
        change.sheet = sheet;
        // The conversion marked it again; its figures were stale when the case was saved.
        change.markedWhenSaved = std::ranges::find(before.marked, sheet) != before.marked.end();
        change.marked = change.markedWhenSaved;
        const std::optional<wb::DaySerial> transfer = DateOfCell(book, facts.transferDate);
        std::optional<wb::DaySerial> firstPay;
        if (!facts.firstPayment.empty()) {
            firstPay = DateOfCell(book, facts.firstPayment);
        }
        // The months to the first payment as counted now, on a sheet that counts them.
        std::optional<std::int16_t> months;
        if (const auto held = before.notDates.find(sheet); held != before.notDates.end()) {
            // The copies carried it as a number, which reads as a date now (12/30/1899 for text
            // and an empty cell).
            change.noDate = held->second.what;
            change.held = held->second.entry;
            const auto copied = change.noDate == kValuationDate ? transfer : firstPay;
            if (copied) {
                change.shown = wb::shortDateText(*copied);
            }
        } else if (!transfer) {
            change.noDate = kValuationDate;
            change.held = namedEntry(book, sheet, facts.transferDate);
        } else if (!facts.firstPayment.empty() && !firstPay) {
            change.noDate = kFirstPaymentDate;
            change.held = namedEntry(book, sheet, facts.firstPayment);
        } else if (counted && firstPay) {
            months = CountableMonths(*transfer, *firstPay);
            if (!months) {
                change.tooFar = wb::shortDateText(*firstPay);
            }
        }
        if (!change.noDate.empty() || !change.tooFar.empty()) {
            // Nothing can be counted or compared on it. A sheet with a builder holds figures
            // that, valued on a date or none, stand for no valuation of its dates: marked, so
            // that they never pass for valued and a printout leaves its report out until the
            // date is mended. A term sheet has no builder to mend it, and a mark would stay for
            // good: it keeps what its figures rest on and is told, and a term unitrust's report,
            // whose factor then reads months its dates do not give, is left out of a printout
            // until a date is typed.
            if (facts.builder) {
                book.TextSRC(sheet, kRecalcNoteRow, kRecalcNoteCol, kRecalcNote);
                change.marked = true;
            } else {
                change.monthsKept = KeptMonths(book, sheet);
                change.leftOut = KeptMonthsFault(book, sheet).has_value();
            }
            changes.push_back(std::move(change));
            continue;
        }
        if (const auto it = before.tables.find(sheet);
            it != before.tables.end() && !facts.lifeTable.empty()) {
            change.tableBefore = it->second;
            change.tableAfter = namedText(book, sheet, facts.lifeTable);
        }
        if (months) {
            change.monthsBefore = heldMonths(book, tracking->months);
            change.monthsAfter = *months;
            if (change.monthsAfter != change.monthsBefore) {
                book.DefinedName(tracking->months, std::to_string(change.monthsAfter));
            }
        }
        const bool basisChanged =
            change.tableBefore != change.tableAfter || change.monthsBefore != change.monthsAfter;
        const bool storesSums = !facts.firstSum.empty();
        const bool inUse = storesSums ? IsTrustSheetValued(book, sheet)
                           : sheet == sheets::PRT
                               ? book.NumberSRC(sheet, kResidenceValueRow, kResidenceValueCol) != 0
                               : true;
        if (basisChanged && inUse && storesSums) {
            book.TextSRC(sheet, kRecalcNoteRow, kRecalcNoteCol, kRecalcNote);
            change.marked = true;
        }
        if ((basisChanged && inUse) || change.markedWhenSaved) {
            changes.push_back(std::move(change));
        }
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
