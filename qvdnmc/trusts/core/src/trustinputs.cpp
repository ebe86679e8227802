/*
 * Decides which typed cells of the trust sheets call for a recalculation, and keeps each sheet's
 * count of months to the first payment up to date. The two input tables pair a sheet with a
 * workbook name, and optionally with an age name, which makes a birth date count only while that
 * age cell holds a formula. WatchedInputList::contains resolves those names to cell references on
 * its first call and then matches typed addresses against them. kTracking holds one row per trust
 * sheet, and updateMonths uses its months name to store a fresh count whenever the valuation date
 * or the first payment is typed. An undefined name throws InvalidCall, an entry that is not a date
 * throws TypeMismatch, and a count beyond a 16-bit whole number throws Overflow.
 */
#include "dnmc/trusts/trustinputs.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/trusts/fullmonths.h"
#include "wbcore/entry.h"
#include "wbcore/workbook.h"

#include <string>

namespace dnmc {
namespace {

// An entry with a third name is a birth date that matters only while that age cell is computed.
// contains stops at the first entry whose reference matches, so where a reference appears twice,
// the earlier entry decides.
constexpr WatchedInput kTrustRecalcList[] = {
    // 17 CLA_One
    {sheets::CLA_One, "dcCLA_OneTDate"},
    {sheets::CLA_One, "dcCLA_OneBDate1", "dcCLA_OneAge1"},
    {sheets::CLA_One, "dcCLA_OneAge1"},
    {sheets::CLA_One, "dcCLA_OneRate"},
    {sheets::CLA_One, "dcCLA_OneLn4"},
    {sheets::CLA_One, "dcCLA_OneLn6a"},
    {sheets::CLA_One, "dcCLA_OneLn7b"},
    // 18 CLA_Two
    {sheets::CLA_Two, "dcCLA_TwoTDate"},
    {sheets::CLA_Two, "dcCLA_TwoBDate1", "dcCLA_TwoAge1"},
    {sheets::CLA_Two, "dcCLA_TwoAge1"},
    {sheets::CLA_Two, "dcCLA_TwoBDate2", "dcCLA_TwoAge2"},
    {sheets::CLA_Two, "dcCLA_TwoAge2"},
    {sheets::CLA_Two, "dcCLA_TwoRate"},
    {sheets::CLA_Two, "dcCLA_TwoLn4"},
    {sheets::CLA_Two, "dcCLA_TwoLn8"},
    {sheets::CLA_Two, "dcCLA_TwoLn9b"},
    // 20 CLU_One
    {sheets::CLU_One, "dcCLU_OneTDate"},
    {sheets::CLU_One, "dcCLU_One1stPay"},
    {sheets::CLU_One, "dcCLU_OneBDate1", "dcCLU_OneAge1"},
    {sheets::CLU_One, "dcCLU_OneAge1"},
    {sheets::CLU_One, "dcCLU_OneRate"},
    {sheets::CLU_One, "dcCLU_OneLn2"},
    {sheets::CLU_One, "dcCLU_OneLn3"},
    {sheets::CLU_One, "dcCLU_OneLn5"},
    {sheets::CLU_One, "dcCLU_OneLn6"},
    {sheets::CLU_One, "dcCLU_OneLn7"},
    {sheets::CLU_One, "dcCLU_OneLn8"},
    // 21 CLU_Two
    {sheets::CLU_Two, "dcCLU_TwoTDate"},
    {sheets::CLU_Two, "dcCLU_Two1stPay"},
    {sheets::CLU_Two, "dcCLU_TwoBDate1", "dcCLU_TwoAge1"},
    {sheets::CLU_Two, "dcCLU_TwoAge1"},
    {sheets::CLU_Two, "dcCLU_TwoBDate2", "dcCLU_TwoAge2"},
    {sheets::CLU_Two, "dcCLU_TwoAge2"},
    {sheets::CLU_Two, "dcCLU_TwoRate"},
    {sheets::CLU_Two, "dcCLU_TwoLn2"},
    {sheets::CLU_Two, "dcCLU_TwoLn3"},
    {sheets::CLU_Two, "dcCLU_TwoLn5"},
    {sheets::CLU_Two, "dcCLU_TwoLn6"},
    {sheets::CLU_Two, "dcCLU_TwoLn7"},
    {sheets::CLU_Two, "dcCLU_TwoLn8"},
    // 11 CRA_One
    {sheets::CRA_One, "dcCRA_OneTDate"},
    {sheets::CRA_One, "dcCRA_OneBDate1", "dcCRA_OneAge1"},
    {sheets::CRA_One, "dcCRA_OneAge1"},
    {sheets::CRA_One, "dcCRA_OneRate"},
    {sheets::CRA_One, "dcCRA_OneLn4"},
    {sheets::CRA_One, "dcCRA_OneLn6"},
    {sheets::CRA_One, "dcCRA_OneLn7b"},
    // 12 CRA_Two
    {sheets::CRA_Two, "dcCRA_TwoTDate"},
    {sheets::CRA_Two, "dcCRA_TwoBDate1", "dcCRA_TwoAge1"},
    {sheets::CRA_Two, "dcCRA_TwoAge1"},
    {sheets::CRA_Two, "dcCRA_TwoBDate2", "dcCRA_TwoAge2"},
    {sheets::CRA_Two, "dcCRA_TwoAge2"},
    {sheets::CRA_Two, "dcCRA_TwoRate"},
    {sheets::CRA_Two, "dcCRA_TwoLn4"},
    {sheets::CRA_Two, "dcCRA_TwoLn8"},
    {sheets::CRA_Two, "dcCRA_TwoLn9b"},
    // 14 CRU_One
    {sheets::CRU_One, "dcCRU_OneTDate"},
    {sheets::CRU_One, "dcCRU_One1stPay"},
    {sheets::CRU_One, "dcCRU_OneBDate1", "dcCRU_OneAge1"},
    {sheets::CRU_One, "dcCRU_OneAge1"},
    {sheets::CRU_One, "dcCRU_OneRate"},
    {sheets::CRU_One, "dcCRU_OneLn2"},
    {sheets::CRU_One, "dcCRU_OneLn3"},
    {sheets::CRU_One, "dcCRU_OneLn5"},
    {sheets::CRU_One, "dcCRU_OneLn6"},
    {sheets::CRU_One, "dcCRU_OneLn7"},
    {sheets::CRU_One, "dcCRU_OneLn8"},
    // 15 CRU_Two
    {sheets::CRU_Two, "dcCRU_TwoTDate"},
    {sheets::CRU_Two, "dcCRU_Two1stPay"},
    {sheets::CRU_Two, "dcCRU_TwoBDate1", "dcCRU_TwoAge1"},
    {sheets::CRU_Two, "dcCRU_TwoAge1"},
    {sheets::CRU_Two, "dcCRU_TwoBDate2", "dcCRU_TwoAge2"},
    {sheets::CRU_Two, "dcCRU_TwoAge2"},
    {sheets::CRU_Two, "dcCRU_TwoRate"},
    {sheets::CRU_Two, "dcCRU_TwoLn2"},
    {sheets::CRU_Two, "dcCRU_TwoLn3"},
    {sheets::CRU_Two, "dcCRU_TwoLn5"},
    {sheets::CRU_Two, "dcCRU_TwoLn6"},
    {sheets::CRU_Two, "dcCRU_TwoLn7"},
    {sheets::CRU_Two, "dcCRU_TwoLn8"},
    // 23 PIF_One
    {sheets::PIF_One, "dcPIF_OneTDate"},
    {sheets::PIF_One, "dcPIF_OneBDate1", "dcPIF_OneAge1"},
    {sheets::PIF_One, "dcPIF_OneAge1"},
    {sheets::PIF_One, "dcPIF_OneLn2"},
    {sheets::PIF_One, "dcPIF_OneLn3"},
    {sheets::PIF_One, "dcPIF_OneLn4"},
    {sheets::PIF_One, "dcPIF_OneLn5"},
    {sheets::PIF_One, "dcPIF_OneLn6"},
    // 24 PIF_Two
    {sheets::PIF_Two, "dcPIF_TwoTDate"},
    {sheets::PIF_Two, "dcPIF_TwoBDate1", "dcPIF_TwoAge1"},
    {sheets::PIF_Two, "dcPIF_TwoAge1"},
    {sheets::PIF_Two, "dcPIF_TwoBDate2", "dcPIF_TwoAge2"},
    {sheets::PIF_Two, "dcPIF_TwoAge2"},
    {sheets::PIF_Two, "dcPIF_TwoLn2"},
    {sheets::PIF_Two, "dcPIF_TwoLn3"},
    {sheets::PIF_Two, "dcPIF_TwoLn4"},
    {sheets::PIF_Two, "dcPIF_TwoLn5"},
    {sheets::PIF_Two, "dcPIF_TwoLn6"},
    // 25 GRA_Trm and 26 GRU_Trm: their ages are computed from the birth date and never typed
    // over, so the birth date always counts.
    {sheets::GRA_Trm, "dcGRA_TrmTDate"},
    {sheets::GRA_Trm, "dcGRA_TrmBDate1"},
    {sheets::GRA_Trm, "dcGRA_TrmTerm"},
    {sheets::GRA_Trm, "dcGRA_TrmRate"},
    {sheets::GRU_Trm, "dcGRU_TrmTDate"},
    {sheets::GRU_Trm, "dcGRU_TrmBDate1"},
    {sheets::GRU_Trm, "dcGRU_Trm1stPay"},
    {sheets::GRU_Trm, "dcGRU_TrmTerm"},
    {sheets::GRU_Trm, "dcGRU_TrmRate"},
    // 27 PRT
    {sheets::PRT, "dcPRT_TDate"},
    // 30 RetLifeEstate
    {sheets::RetLifeEstate, "dcRetLifeEstate_TDate"},
    {sheets::RetLifeEstate, "dcRetLifeEstate_BDate1", "dcRetLifeEstate_Age1"},
    {sheets::RetLifeEstate, "dcRetLifeEstate_Age1"},
    {sheets::RetLifeEstate, "dcRetLifeEstate_Rate"},
    {sheets::RetLifeEstate, "dcRetLifeEstate_Ln2"},
    // 32 AnnuPybl_One
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneTDate"},
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneBDate1", "dcAnnuPybl_OneAge1"},
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneAge1"},
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneRate"},
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneLn2"},
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneLn4"},
    {sheets::AnnuPybl_One, "dcAnnuPybl_OneLn5b"},
};

// The inputs of the commutation values; each stem's birth dates come last.
constexpr WatchedInput kTrustHRecalcList[] = {
    // 17 CLA_One
    {sheets::CLA_One, "dcCLA_OneTDate"},
    {sheets::CLA_One, "dcCLA_OneAge1"},
    {sheets::CLA_One, "dcCLA_OneRate"},
    {sheets::CLA_One, "dcCLA_OneLn1"},
    {sheets::CLA_One, "dcCLA_OneLn2"},
    {sheets::CLA_One, "dcCLA_OneLn4"},
    {sheets::CLA_One, "dcCLA_OneLn6a"},
    {sheets::CLA_One, "dcCLA_OneLn7b"},
    {sheets::CLA_One, "dcCLA_OneBDate1", "dcCLA_OneAge1"},
    // 18 CLA_Two
    {sheets::CLA_Two, "dcCLA_TwoTDate"},
    {sheets::CLA_Two, "dcCLA_TwoAge1"},
    {sheets::CLA_Two, "dcCLA_TwoAge2"},
    {sheets::CLA_Two, "dcCLA_TwoRate"},
    {sheets::CLA_Two, "dcCLA_TwoLn1"},
    {sheets::CLA_Two, "dcCLA_TwoLn2"},
    {sheets::CLA_Two, "dcCLA_TwoLn4"},
    {sheets::CLA_Two, "dcCLA_TwoLn8"},
    {sheets::CLA_Two, "dcCLA_TwoLn9b"},
    {sheets::CLA_Two, "dcCLA_TwoBDate1", "dcCLA_TwoAge1"},
    {sheets::CLA_Two, "dcCLA_TwoBDate2", "dcCLA_TwoAge2"},
    // 11 CRA_One
    {sheets::CRA_One, "dcCRA_OneTDate"},
    {sheets::CRA_One, "dcCRA_OneAge1"},
    {sheets::CRA_One, "dcCRA_OneRate"},
    {sheets::CRA_One, "dcCRA_OneLn1"},
    {sheets::CRA_One, "dcCRA_OneLn2"},
    {sheets::CRA_One, "dcCRA_OneLn4"},
    {sheets::CRA_One, "dcCRA_OneLn6"},
    {sheets::CRA_One, "dcCRA_OneLn7b"},
    {sheets::CRA_One, "dcCRA_OneBDate1", "dcCRA_OneAge1"},
    // 12 CRA_Two
    {sheets::CRA_Two, "dcCRA_TwoTDate"},
    {sheets::CRA_Two, "dcCRA_TwoAge1"},
    {sheets::CRA_Two, "dcCRA_TwoAge2"},
    {sheets::CRA_Two, "dcCRA_TwoRate"},
    {sheets::CRA_Two, "dcCRA_TwoLn1"},
    {sheets::CRA_Two, "dcCRA_TwoLn2"},
    {sheets::CRA_Two, "dcCRA_TwoLn4"},
    {sheets::CRA_Two, "dcCRA_TwoLn8"},
    {sheets::CRA_Two, "dcCRA_TwoLn9b"},
    {sheets::CRA_Two, "dcCRA_TwoBDate1", "dcCRA_TwoAge1"},
    {sheets::CRA_Two, "dcCRA_TwoBDate2", "dcCRA_TwoAge2"},
};

// Fills the third field of a tracking row where the sheet has no CommutationSheet.
constexpr int kNone = -1;
// trustTracking returns the first row for a sheet. A null last field means the sheet keeps no
// month count, so updateMonths returns at once and UpdateTrustBasis counts no months for it.
constexpr TrustTracking kTracking[] = {
    {sheets::CRA_One, true, static_cast<int>(CommutationSheet::CRA_One), nullptr},
    {sheets::CRA_Two, true, static_cast<int>(CommutationSheet::CRA_Two), nullptr},
    {sheets::CRU_One, true, kNone, "dCRU_OneMonths"},
    {sheets::CRU_Two, true, kNone, "dCRU_TwoMonths"},
    {sheets::CRU_Trm, false, kNone, "dCRU_TrmMonths"},
    {sheets::CLA_One, true, static_cast<int>(CommutationSheet::CLA_One), nullptr},
    {sheets::CLA_Two, true, static_cast<int>(CommutationSheet::CLA_Two), nullptr},
    {sheets::CLU_One, true, kNone, "dCLU_OneMonths"},
    {sheets::CLU_Two, true, kNone, "dCLU_TwoMonths"},
    {sheets::CLU_Trm, false, kNone, "dCLU_TrmMonths"},
    {sheets::PIF_One, true, kNone, nullptr},
    {sheets::PIF_Two, true, kNone, nullptr},
    {sheets::GRA_Trm, true, kNone, nullptr},
    {sheets::GRU_Trm, true, kNone, "dGRU_TrmMonths"},
    {sheets::PRT, true, kNone, nullptr},
    {sheets::RetLifeEstate, true, kNone, nullptr},
    {sheets::AnnuPybl_One, true, kNone, nullptr},
};

// The name's text serves as the cell reference: GetRow and GetCol read it, and contains compares
// it with typed addresses as an exact string. An empty text is taken to mean the name is
// undefined.
std::string cellReference(const wb::Workbook& book, std::string_view name) {
    std::string ref = book.DefinedName(name);
    if (ref.empty()) {
        throw ProgramError(RunTimeError::InvalidCall,
                           "Invalid procedure call or argument: the workbook name " +
                               std::string(name) + " is not defined");
    }
    return ref;
}

// A date as typed into a date cell (M/D/YYYY) or as a day serial.
wb::DaySerial entryAsDate(std::string_view entry) {
    // A Date entry and a Number entry are both used as a day serial, so a typed serial passes as
    // it stands. Any other kind, including text and an empty entry, throws.
    const wb::ParsedEntry parsed = wb::parseEntry(entry);
    if (parsed.kind != wb::ParsedEntry::Kind::Date &&
        parsed.kind != wb::ParsedEntry::Kind::Number) {
        throw ProgramError(RunTimeError::TypeMismatch,
                           "Type mismatch: \"" + std::string(entry) + "\" is not a date");
    }
    return parsed.number;
}

// Reads the date that the sheet holds now, rather than a typed entry; updateMonths uses it for the
// date that was not just typed.
wb::DaySerial cellDate(const wb::Workbook& book, int sheet, std::string_view name) {
    const std::string ref = cellReference(book, name);
    return book.NumberSRC(sheet, GetRow(ref), GetCol(ref));
}

} // namespace

// Both spans view the static tables, so they stay valid for the whole run.
std::span<const WatchedInput> trustRecalcInputs() {
    return kTrustRecalcList;
}
std::span<const WatchedInput> trustHRecalcInputs() {
    return kTrustHRecalcList;
}

// The references are resolved only when the cache is empty, from the workbook of that call, and
// are not rebuilt later. They are collected in a local vector first, so an undefined name throws
// before m_refs is filled and the next call tries again.
bool WatchedInputList::contains(const wb::Workbook& book, std::string_view address) {
    if (m_refs.empty()) {
        std::vector<std::string> refs;
        refs.reserve(m_inputs.size());
        for (const WatchedInput& input : m_inputs) {
            refs.push_back(cellReference(book, input.name));
        }
        m_refs = std::move(refs);
    }
    // m_refs was filled in the order of m_inputs, so index i names the same input in both.
    for (std::size_t i = 0; i < m_refs.size(); ++i) {
        if (m_refs[i] != address) {
            continue;
        }
        const WatchedInput& input = m_inputs[i];
        if (input.ageName == nullptr) {
            return true;
        }
        // A birth date counts only while its age cell holds a formula. Once an age is typed over,
        // a change to the birth date calls for no recalculation.
        const std::string age = cellReference(book, input.ageName);
        return !book.FormulaSRC(input.sheet, GetRow(age), GetCol(age)).empty();
    }
    return false;
}

// Returns a copy of the row; a sheet missing from kTracking gives nullopt.
std::optional<TrustTracking> trustTracking(int sheet) {
    for (const TrustTracking& t : kTracking) {
        if (t.sheet == sheet) {
            return t;
        }
    }
    return std::nullopt;
}

// `entry` is the text just typed at `address`, which the workbook may not hold yet. So the typed
// date is parsed from the entry and the other date is read from the sheet.
void updateMonths(wb::Workbook& book, const TrustTracking& tracking, std::string_view address,
                  std::string_view entry) {
    if (tracking.months == nullptr) {
        return;
    }
    const auto store = [&](wb::DaySerial transDate, wb::DaySerial payDate) {
        book.DefinedName(tracking.months, std::to_string(FullMonthsElapsed(transDate, payDate)));
    };
    // Dereferences without a check, so every sheet in kTracking must have a TrustSheet.
    const TrustSheet& facts = *trustSheet(tracking.sheet);
    // The typed address is compared with the name's raw text, in the same exact form that contains
    // relies on.
    if (address == book.DefinedName(facts.transferDate)) {
        const wb::DaySerial payDate = cellDate(book, tracking.sheet, facts.firstPayment);
        // Both serials are floored before counting. Typed day 15 with a payment on day 14 of the
        // next month counts 1: the span ends at the start of day 15, and one month from day 15
        // does not pass that point. A payment before the valuation date stores 0, and a count
        // beyond 32767 throws and leaves the name unchanged.
        store(entryAsDate(entry), payDate);
    }
    // This is a separate check rather than an else, so an address that matched the valuation date
    // is also tested against the first payment.
    if (address == book.DefinedName(facts.firstPayment)) {
        const wb::DaySerial transDate = cellDate(book, tracking.sheet, facts.transferDate);
        store(transDate, entryAsDate(entry));
    }
}

} // namespace dnmc
