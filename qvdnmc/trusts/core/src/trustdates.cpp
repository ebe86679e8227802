#include "dnmc/trusts/trustdates.h"

#include "dnmc/case/sheets.h"
#include "dnmc/case/shortdate.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/trusts/fullmonths.h"
#include "dnmc/trusts/trustinputs.h"
#include "wbcore/dateserial.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string_view>

namespace dnmc {
namespace {

/// The last age of the mortality tables at which anyone is alive: a date of birth further
/// back from the valuation date leaves nobody to value.
constexpr double kLastAge = 109;
constexpr double kDaysPerYear = 365.25;

/// The trust sheets whose dates are checked, with their dates of birth; the valuation date and
/// the first payment are the sheet's own (TrustSheet).
struct SheetDates {
    int sheet;
    std::array<const char*, 2> births;
};

using namespace sheets;
constexpr SheetDates kSheetDates[] = {
    {CRA_One, {"dcCRA_OneBDate1", nullptr}},
    {CRA_Two, {"dcCRA_TwoBDate1", "dcCRA_TwoBDate2"}},
    {CRU_One, {"dcCRU_OneBDate1", nullptr}},
    {CRU_Two, {"dcCRU_TwoBDate1", "dcCRU_TwoBDate2"}},
    {CRU_Trm, {nullptr, nullptr}},
    {CLA_One, {"dcCLA_OneBDate1", nullptr}},
    {CLA_Two, {"dcCLA_TwoBDate1", "dcCLA_TwoBDate2"}},
    {CLU_One, {"dcCLU_OneBDate1", nullptr}},
    {CLU_Two, {"dcCLU_TwoBDate1", "dcCLU_TwoBDate2"}},
    {CLU_Trm, {nullptr, nullptr}},
    {PIF_One, {"dcPIF_OneBDate1", nullptr}},
    {PIF_Two, {"dcPIF_TwoBDate1", "dcPIF_TwoBDate2"}},
    {GRA_Trm, {"dcGRA_TrmBDate1", nullptr}},
    {GRU_Trm, {"dcGRU_TrmBDate1", nullptr}},
    {PRT, {"dcPRT_BDate1", nullptr}},
    {RetLifeEstate, {"dcRetLifeEstate_BDate1", nullptr}},
    {AnnuPybl_One, {"dcAnnuPybl_OneBDate1", nullptr}},
};

// A date cell of the sheet: its date, or what it holds as typed when that is no date of the
// calendar (text, an error, a number outside the years 1 to 9999, nothing).
struct DateCell {
    std::optional<double> date;
    std::string typed;
};

DateCell dateOf(const wb::Workbook& book, int sheet, std::string_view name) {
    const auto [row, col] = NamedCell(book, name);
    const wb::CellValue value = book.cellValue(sheet, row, col);
    if (value.isNumber() && wb::dateFromSerial(value.number())) {
        return {value.number(), {}};
    }
    return {std::nullopt, book.EntrySRC(sheet, row, col)};
}

std::string dateText(double serial) {
    const auto date = wb::dateFromSerial(serial);
    return ShortDateText(date->year, date->month, date->day);
}

std::string refusal(const std::string& conflict) {
    return "Recalc Trust cannot value this sheet: " + conflict +
           ". Please correct one of the two dates.";
}

constexpr const char* kTypeADate = ". Please type a date (M/D/YYYY).";

// A date cell that holds no date, named with what it holds as typed.
std::string notADate(const std::string& what, const DateCell& cell) {
    return what + (cell.typed.empty() ? " is empty" : ", \"" + cell.typed + "\", is not a date");
}

// The refusal of a date cell that holds no date.
std::string noDate(const std::string& what, const DateCell& cell) {
    return "Recalc Trust cannot value this sheet: " + notADate(what, cell) + kTypeADate;
}

std::string tooFar(double payment, double valuation) {
    return "the date of the first payment, " + dateText(payment) +
           ", lies too far after the valuation date, " + dateText(valuation) +
           ", to count the months between them";
}

// "6 months", "1 month".
std::string monthsText(const std::string& count) {
    return count + (count == "1" ? " month" : " months");
}

// The term unitrusts, which no builder values: their Table F factor (line 3) reads the months
// to the first payment that the program keeps from their dates (their TrustTracking's name).
struct TermFactor {
    int sheet;
    const char* factor;
};
constexpr TermFactor kTermFactors[] = {
    {CRU_Trm, "dcCRU_TrmLn3"},
    {CLU_Trm, "dcCLU_TrmLn3"},
};

} // namespace

std::optional<std::string> TrustDateConflict(const wb::Workbook& book, int sheet) {
    for (const SheetDates& s : kSheetDates) {
        if (s.sheet != sheet) {
            continue;
        }
        const TrustSheet& facts = *trustSheet(sheet);
        const DateCell valuationCell = dateOf(book, sheet, facts.transferDate);
        if (!valuationCell.date) {
            return noDate("the valuation date", valuationCell);
        }
        const double valuation = *valuationCell.date;
        const std::string valuationText = "the valuation date, " + dateText(valuation);
        if (!facts.firstPayment.empty()) {
            const DateCell paymentCell = dateOf(book, sheet, facts.firstPayment);
            if (!paymentCell.date) {
                return noDate("the date of the first payment", paymentCell);
            }
            const double payment = *paymentCell.date;
            if (payment < valuation) {
                return refusal("the date of the first payment, " + dateText(payment) +
                               ", comes before " + valuationText);
            }
            // The sheet's factor reads the months to the first payment: beyond the count the
            // program keeps, no months would stand for these dates.
            if (!CountableMonths(valuation, payment)) {
                return refusal(tooFar(payment, valuation));
            }
        }
        const bool twoLives = s.births[1] != nullptr;
        for (std::size_t i = 0; i < s.births.size() && s.births[i] != nullptr; ++i) {
            const std::string birthWhat =
                std::string(twoLives ? (i == 0 ? "the first " : "the second ") : "the ") +
                "date of birth";
            const DateCell birthCell = dateOf(book, sheet, s.births[i]);
            if (!birthCell.date) {
                return noDate(birthWhat, birthCell);
            }
            const double birth = *birthCell.date;
            const std::string birthText = birthWhat + ", " + dateText(birth);
            if (birth > valuation) {
                return refusal(birthText + ", comes after " + valuationText);
            }
            // The age as the sheet works it out: at the nearest birthday.
            if (std::round((valuation - birth) / kDaysPerYear) > kLastAge) {
                return refusal(birthText + ", lies more than 109 years before " + valuationText);
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::string KeptMonths(const wb::Workbook& book, int sheet) {
    const auto* term = std::ranges::find(kTermFactors, sheet, &TermFactor::sheet);
    if (term == std::end(kTermFactors)) {
        return {};
    }
    const auto [row, col] = NamedCell(book, term->factor);
    if (book.FormulaSRC(sheet, row, col).empty()) {
        return {};
    }
    return book.DefinedName(trustTracking(sheet)->months);
}

std::optional<std::string> KeptMonthsFault(const wb::Workbook& book, int sheet) {
    const std::string months = KeptMonths(book, sheet);
    if (months.empty()) {
        return std::nullopt;
    }
    const std::string reads = "Its Table F factor (line 3) reads " + monthsText(months) +
                              " to the first payment, which its dates do not give: ";
    const TrustSheet& facts = *trustSheet(sheet);
    const DateCell valuation = dateOf(book, sheet, facts.transferDate);
    if (!valuation.date) {
        return reads + notADate("the valuation date", valuation) + kTypeADate;
    }
    const DateCell payment = dateOf(book, sheet, facts.firstPayment);
    if (!payment.date) {
        return reads + notADate("the date of the first payment", payment) + kTypeADate;
    }
    const std::optional<std::int16_t> count = CountableMonths(*valuation.date, *payment.date);
    if (!count) {
        return reads + tooFar(*payment.date, *valuation.date) +
               ". Please type a nearer date (M/D/YYYY).";
    }
    if (std::to_string(*count) == months) {
        return std::nullopt;
    }
    return reads + "the valuation date, " + dateText(*valuation.date) +
           ", and the date of the first payment, " + dateText(*payment.date) + ", give " +
           monthsText(std::to_string(*count)) +
           ". Typing either date (M/D/YYYY) counts the months again.";
}

} // namespace dnmc
