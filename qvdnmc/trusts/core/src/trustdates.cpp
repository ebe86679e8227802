#include "dnmc/trusts/trustdates.h"

#include "dnmc/case/sheets.h"
#include "dnmc/case/shortdate.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/dateserial.h"
#include "wbcore/workbook.h"

#include <array>
#include <cmath>

namespace dnmc {
namespace {

/// The last age of the mortality tables at which anyone is alive: a date of birth further
/// back from the valuation date leaves nobody to value.
constexpr double kLastAge = 109;
constexpr double kDaysPerYear = 365.25;

/// The dates of a trust sheet that are checked against its valuation date.
struct SheetDates {
    int sheet;
    const char* valuation;
    const char* firstPayment; ///< null on sheets paid from the valuation date
    std::array<const char*, 2> births;
};

using namespace sheets;
constexpr SheetDates kSheetDates[] = {
    {CRA_One, "dcCRA_OneTDate", nullptr, {"dcCRA_OneBDate1", nullptr}},
    {CRA_Two, "dcCRA_TwoTDate", nullptr, {"dcCRA_TwoBDate1", "dcCRA_TwoBDate2"}},
    {CRU_One, "dcCRU_OneTDate", "dcCRU_One1stPay", {"dcCRU_OneBDate1", nullptr}},
    {CRU_Two, "dcCRU_TwoTDate", "dcCRU_Two1stPay", {"dcCRU_TwoBDate1", "dcCRU_TwoBDate2"}},
    {CRU_Trm, "dcCRU_TrmTDate", "dcCRU_Trm1stPay", {nullptr, nullptr}},
    {CLA_One, "dcCLA_OneTDate", nullptr, {"dcCLA_OneBDate1", nullptr}},
    {CLA_Two, "dcCLA_TwoTDate", nullptr, {"dcCLA_TwoBDate1", "dcCLA_TwoBDate2"}},
    {CLU_One, "dcCLU_OneTDate", "dcCLU_One1stPay", {"dcCLU_OneBDate1", nullptr}},
    {CLU_Two, "dcCLU_TwoTDate", "dcCLU_Two1stPay", {"dcCLU_TwoBDate1", "dcCLU_TwoBDate2"}},
    {CLU_Trm, "dcCLU_TrmTDate", "dcCLU_Trm1stPay", {nullptr, nullptr}},
    {PIF_One, "dcPIF_OneTDate", nullptr, {"dcPIF_OneBDate1", nullptr}},
    {PIF_Two, "dcPIF_TwoTDate", nullptr, {"dcPIF_TwoBDate1", "dcPIF_TwoBDate2"}},
    {GRA_Trm, "dcGRA_TrmTDate", nullptr, {"dcGRA_TrmBDate1", nullptr}},
    {GRU_Trm, "dcGRU_TrmTDate", "dcGRU_Trm1stPay", {"dcGRU_TrmBDate1", nullptr}},
    {PRT, "dcPRT_TDate", nullptr, {"dcPRT_BDate1", nullptr}},
    {RetLifeEstate, "dcRetLifeEstate_TDate", nullptr, {"dcRetLifeEstate_BDate1", nullptr}},
    {AnnuPybl_One, "dcAnnuPybl_OneTDate", nullptr, {"dcAnnuPybl_OneBDate1", nullptr}},
};

// A date cell of the sheet: its date, or what it holds as typed when that is no date of the
// calendar (text, an error, a number outside the years 1 to 9999, nothing).
struct DateCell {
    std::optional<double> date;
    std::string typed;
};

DateCell dateOf(const wb::Workbook& book, int sheet, const char* name) {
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

// The refusal of a date cell that holds no date, naming what it holds as typed.
std::string noDate(const std::string& what, const DateCell& cell) {
    return "Recalc Trust cannot value this sheet: " + what +
           (cell.typed.empty() ? " is empty" : ", \"" + cell.typed + "\", is not a date") +
           ". Please type a date (M/D/YYYY).";
}

} // namespace

std::optional<std::string> TrustDateConflict(const wb::Workbook& book, int sheet) {
    for (const SheetDates& s : kSheetDates) {
        if (s.sheet != sheet) {
            continue;
        }
        const DateCell valuationCell = dateOf(book, sheet, s.valuation);
        if (!valuationCell.date) {
            return noDate("the valuation date", valuationCell);
        }
        const double valuation = *valuationCell.date;
        const std::string valuationText = "the valuation date, " + dateText(valuation);
        if (s.firstPayment != nullptr) {
            const DateCell paymentCell = dateOf(book, sheet, s.firstPayment);
            if (!paymentCell.date) {
                return noDate("the date of the first payment", paymentCell);
            }
            const double payment = *paymentCell.date;
            if (payment < valuation) {
                return refusal("the date of the first payment, " + dateText(payment) +
                               ", comes before " + valuationText);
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

} // namespace dnmc
