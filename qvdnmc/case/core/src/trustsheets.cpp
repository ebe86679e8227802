/*
 * Holds one fixed table of trust sheets, naming each sheet's date, first-payment and life-table
 * cells and its builder's first sum, and answers questions about it against a workbook. trustSheet
 * finds a row by sheet number, and IsTrustSheetValued reads that row's first sum through the
 * workbook's defined names. TablesValuedOn walks each row that has a life-table cell, locates its
 * date cell through placeOf and accepts the date only through DateOfValue. It then takes the table
 * either from the sheet's named text cell or from a numeric choice passed to EarlierLifeTable.
 */
#include "dnmc/case/trustsheets.h"

#include "dnmc/case/sheets.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <iterator>

namespace dnmc {
namespace {

using namespace sheets;

// Names for the builder column of the table below.
constexpr bool Builder = true;
constexpr bool NoBuilder = false;

// One row a sheet: the sheet, its valuation date, its first payment, the cell naming its
// mortality table and the list choosing it in May and June 1999, whether Recalc Trust has a
// builder for it, and the first sum that builder stores.
constexpr TrustSheet kTrustSheets[] = {
    {CRA_One, "dcCRA_OneTDate", "", "dcCRA_OneLifeTable", "lstCRA_OneLifeTable", Builder,
     "dCRA_OneSigma"},
    {CRA_Two, "dcCRA_TwoTDate", "", "dcCRA_TwoLifeTable", "lstCRA_TwoLifeTable", Builder,
     "dCRA_TwoSigma"},
    {CRA_Trm, "dcCRA_TrmTDate", "", "", "", NoBuilder, ""},
    {CRU_One, "dcCRU_OneTDate", "dcCRU_One1stPay", "dcCRU_OneLifeTable", "lstCRU_OneLifeTable",
     Builder, "dCRU_OneSigma1"},
    {CRU_Two, "dcCRU_TwoTDate", "dcCRU_Two1stPay", "dcCRU_TwoLifeTable", "lstCRU_TwoLifeTable",
     Builder, "dCRU_TwoSigma1"},
    {CRU_Trm, "dcCRU_TrmTDate", "dcCRU_Trm1stPay", "", "", NoBuilder, ""},
    {CLA_One, "dcCLA_OneTDate", "", "dcCLA_OneLifeTable", "lstCLA_OneLifeTable", Builder,
     "dCLA_OneSigma"},
    {CLA_Two, "dcCLA_TwoTDate", "", "dcCLA_TwoLifeTable", "lstCLA_TwoLifeTable", Builder,
     "dCLA_TwoSigma"},
    {CLA_Trm, "dcCLA_TrmTDate", "", "", "", NoBuilder, ""},
    {CLU_One, "dcCLU_OneTDate", "dcCLU_One1stPay", "dcCLU_OneLifeTable", "lstCLU_OneLifeTable",
     Builder, "dCLU_OneSigma1"},
    {CLU_Two, "dcCLU_TwoTDate", "dcCLU_Two1stPay", "dcCLU_TwoLifeTable", "lstCLU_TwoLifeTable",
     Builder, "dCLU_TwoSigma1"},
    {CLU_Trm, "dcCLU_TrmTDate", "dcCLU_Trm1stPay", "", "", NoBuilder, ""},
    {PIF_One, "dcPIF_OneTDate", "", "dcPIF_OneLifeTable", "lstPIF_OneLifeTable", Builder,
     "dPIF_OneSigma1"},
    {PIF_Two, "dcPIF_TwoTDate", "", "dcPIF_TwoLifeTable", "lstPIF_TwoLifeTable", Builder,
     "dPIF_TwoSigma1"},
    {GRA_Trm, "dcGRA_TrmTDate", "", "dcGRA_TrmLifeTable", "lstGRA_TrmLifeTable", Builder,
     "dGRA_TrmInitAge_Sigma1"},
    {GRU_Trm, "dcGRU_TrmTDate", "dcGRU_Trm1stPay", "dcGRU_TrmLifeTable", "lstGRU_TrmLifeTable",
     Builder, "dGRU_TrmInitAge_Sigma1"},
    // The residence trust's builder stores no sums: its figures follow its table at once.
    {PRT, "dcPRT_TDate", "", "dcPRT_LifeTable", "lstPRT_LifeTable", Builder, ""},
    {RetLifeEstate, "dcRetLifeEstate_TDate", "", "dcRetLifeEstate_LifeTable",
     "lstRetLifeEstate_LifeTable", Builder, "dRetLifeEstateSigma"},
    {AnnuPybl_Trm, "dcAnnuPybl_TrmTDate", "", "", "", NoBuilder, ""},
    {AnnuPybl_One, "dcAnnuPybl_OneTDate", "", "dcAnnuPybl_OneLifeTable", "lstAnnuPybl_OneLifeTable",
     Builder, "dAnnuPybl_OneSigma"},
};

// Sheets with a named check box; methodBoxes hands out this list.
constexpr MethodBox kMethodBoxes[] = {
    {GRA_Trm, "chkGRA_TrmToEstate", 0},
    {GRU_Trm, "chkGRU_TrmToEstate", 0},
};

} // namespace

// The span views the static table and stays valid for the program's life.
std::span<const TrustSheet> trustSheets() {
    return kTrustSheets;
}

// A linear search that returns a pointer into the static table, or nullptr for a sheet number not
// listed.
const TrustSheet* trustSheet(int sheet) {
    const auto it = std::find_if(std::begin(kTrustSheets), std::end(kTrustSheets),
                                 [sheet](const TrustSheet& t) { return t.sheet == sheet; });
    return it == std::end(kTrustSheets) ? nullptr : &*it;
}

bool IsTrustSheetValued(const wb::Workbook& book, int sheet) {
    const TrustSheet* facts = trustSheet(sheet);
    // A row with no first sum, which is every NoBuilder row and PRT, is never valued.
    if (facts == nullptr || facts->firstSum.empty()) {
        return false;
    }
    const std::string sum = book.DefinedName(facts->firstSum);
    // An empty definition or the text "0" both mean the sheet has not been valued.
    return !sum.empty() && sum != "0";
}

std::span<const MethodBox> methodBoxes() {
    return kMethodBoxes;
}

// A date before the window always gives "80CNSMT" and one after it always gives "90CM". A date on
// either bound is inside the window, where only a choice of exactly 1 gives "80CNSMT".
std::string EarlierLifeTable(wb::DaySerial transferDate, double choice) {
    if (transferDate < kLifeTableChoiceFirst) {
        return "80CNSMT";
    }
    if (transferDate > kLifeTableChoiceLast) {
        return "90CM";
    }
    return choice == 1 ? "80CNSMT" : "90CM";
}

namespace {

// The cell a workbook name defines, on the sheet its definition names; nothing for a name the
// workbook does not define or a sheet it lacks.
struct NamedPlace {
    // sheet counts from 1, as SheetOfReference does; row and col come from GetRow and GetCol.
    int sheet, row, col;
};
std::optional<NamedPlace> placeOf(const wb::Workbook& book, std::string_view name) {
    const std::string ref = book.DefinedName(name);
    // The empty definition skips the sheet search. A result of 0 means the reference has no sheet
    // part or names no sheet in the book.
    const int sheet = ref.empty() ? 0 : SheetOfReference(book, ref);
    if (sheet == 0) {
        return std::nullopt;
    }
    // A definition without two "$" makes GetRow throw a ProgramError, which passes to the caller.
    return NamedPlace{sheet, GetRow(ref), GetCol(ref)};
}

std::optional<wb::DaySerial> dateAt(const wb::Workbook& book, const NamedPlace& at) {
    return DateOfValue(book.cellValue(at.sheet, at.row, at.col));
}

} // namespace

std::optional<wb::DaySerial> DateOfValue(const wb::CellValue& value) {
    // Only a numeric value that wb::dateFromSerial accepts counts as a date; text or a rejected
    // serial gives nothing.
    if (!value.isNumber() || !wb::dateFromSerial(value.number())) {
        return std::nullopt;
    }
    return value.number();
}

std::optional<wb::DaySerial> DateOfCell(const wb::Workbook& book, std::string_view name) {
    const std::optional<NamedPlace> at = placeOf(book, name);
    return at ? dateAt(book, *at) : std::nullopt;
}

std::map<int, std::string> TablesValuedOn(const wb::Workbook& book, bool sheetsNameTheirTable) {
    std::map<int, std::string> tables;
    for (const TrustSheet& t : kTrustSheets) {
        // A row with no life-table cell is skipped before any lookup, and a row whose date cell is
        // missing or not a date is skipped next.
        const std::optional<NamedPlace> date =
            t.lifeTable.empty() ? std::nullopt : placeOf(book, t.transferDate);
        const std::optional<wb::DaySerial> serial = date ? dateAt(book, *date) : std::nullopt;
        if (!serial) {
            continue;
        }
        if (!sheetsNameTheirTable) {
            tables.emplace(
                t.sheet, EarlierLifeTable(*serial, book.NumberSRC(date->sheet, kLifeTableChoiceRow,
                                                                  kLifeTableChoiceCol)));
            continue;
        }
        const std::optional<NamedPlace> table = placeOf(book, t.lifeTable);
        // A table cell on another sheet, or one that does not hold text, leaves that sheet out of
        // the map.
        if (table && table->sheet == date->sheet) {
            const wb::CellValue named = book.cellValue(table->sheet, table->row, table->col);
            if (named.isText()) {
                tables.emplace(t.sheet, named.text());
            }
        }
    }
    return tables;
}

} // namespace dnmc
