#include "dnmc/trusts/trustinputs.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/trusts/fullmonths.h"
#include "wbcore/entry.h"
#include "wbcore/workbook.h"

#include <string>

namespace dnmc {
namespace {

constexpr WatchedInput kTrustRecalcList[] = {
    // 17 CLA_One
    {17, "dcCLA_OneTDate"},
    {17, "dcCLA_OneBDate1", "dcCLA_OneAge1"},
    {17, "dcCLA_OneAge1"},
    {17, "dcCLA_OneRate"},
    {17, "dcCLA_OneLn4"},
    {17, "dcCLA_OneLn6a"},
    {17, "dcCLA_OneLn7b"},
    // 18 CLA_Two
    {18, "dcCLA_TwoTDate"},
    {18, "dcCLA_TwoBDate1", "dcCLA_TwoAge1"},
    {18, "dcCLA_TwoAge1"},
    {18, "dcCLA_TwoBDate2", "dcCLA_TwoAge2"},
    {18, "dcCLA_TwoAge2"},
    {18, "dcCLA_TwoRate"},
    {18, "dcCLA_TwoLn4"},
    {18, "dcCLA_TwoLn8"},
    {18, "dcCLA_TwoLn9b"},
    // 20 CLU_One
    {20, "dcCLU_OneTDate"},
    {20, "dcCLU_One1stPay"},
    {20, "dcCLU_OneBDate1", "dcCLU_OneAge1"},
    {20, "dcCLU_OneAge1"},
    {20, "dcCLU_OneRate"},
    {20, "dcCLU_OneLn2"},
    {20, "dcCLU_OneLn3"},
    {20, "dcCLU_OneLn5"},
    {20, "dcCLU_OneLn6"},
    {20, "dcCLU_OneLn7"},
    {20, "dcCLU_OneLn8"},
    // 21 CLU_Two
    {21, "dcCLU_TwoTDate"},
    {21, "dcCLU_Two1stPay"},
    {21, "dcCLU_TwoBDate1", "dcCLU_TwoAge1"},
    {21, "dcCLU_TwoAge1"},
    {21, "dcCLU_TwoBDate2", "dcCLU_TwoAge2"},
    {21, "dcCLU_TwoAge2"},
    {21, "dcCLU_TwoRate"},
    {21, "dcCLU_TwoLn2"},
    {21, "dcCLU_TwoLn3"},
    {21, "dcCLU_TwoLn5"},
    {21, "dcCLU_TwoLn6"},
    {21, "dcCLU_TwoLn7"},
    {21, "dcCLU_TwoLn8"},
    // 11 CRA_One
    {11, "dcCRA_OneTDate"},
    {11, "dcCRA_OneBDate1", "dcCRA_OneAge1"},
    {11, "dcCRA_OneAge1"},
    {11, "dcCRA_OneRate"},
    {11, "dcCRA_OneLn4"},
    {11, "dcCRA_OneLn6"},
    {11, "dcCRA_OneLn7b"},
    // 12 CRA_Two
    {12, "dcCRA_TwoTDate"},
    {12, "dcCRA_TwoBDate1", "dcCRA_TwoAge1"},
    {12, "dcCRA_TwoAge1"},
    {12, "dcCRA_TwoBDate2", "dcCRA_TwoAge2"},
    {12, "dcCRA_TwoAge2"},
    {12, "dcCRA_TwoRate"},
    {12, "dcCRA_TwoLn4"},
    {12, "dcCRA_TwoLn8"},
    {12, "dcCRA_TwoLn9b"},
    // 14 CRU_One
    {14, "dcCRU_OneTDate"},
    {14, "dcCRU_One1stPay"},
    {14, "dcCRU_OneBDate1", "dcCRU_OneAge1"},
    {14, "dcCRU_OneAge1"},
    {14, "dcCRU_OneRate"},
    {14, "dcCRU_OneLn2"},
    {14, "dcCRU_OneLn3"},
    {14, "dcCRU_OneLn5"},
    {14, "dcCRU_OneLn6"},
    {14, "dcCRU_OneLn7"},
    {14, "dcCRU_OneLn8"},
    // 15 CRU_Two
    {15, "dcCRU_TwoTDate"},
    {15, "dcCRU_Two1stPay"},
    {15, "dcCRU_TwoBDate1", "dcCRU_TwoAge1"},
    {15, "dcCRU_TwoAge1"},
    {15, "dcCRU_TwoBDate2", "dcCRU_TwoAge2"},
    {15, "dcCRU_TwoAge2"},
    {15, "dcCRU_TwoRate"},
    {15, "dcCRU_TwoLn2"},
    {15, "dcCRU_TwoLn3"},
    {15, "dcCRU_TwoLn5"},
    {15, "dcCRU_TwoLn6"},
    {15, "dcCRU_TwoLn7"},
    {15, "dcCRU_TwoLn8"},
    // 23 PIF_One
    {23, "dcPIF_OneTDate"},
    {23, "dcPIF_OneBDate1", "dcPIF_OneAge1"},
    {23, "dcPIF_OneAge1"},
    {23, "dcPIF_OneLn2"},
    {23, "dcPIF_OneLn3"},
    {23, "dcPIF_OneLn4"},
    {23, "dcPIF_OneLn5"},
    {23, "dcPIF_OneLn6"},
    // 24 PIF_Two
    {24, "dcPIF_TwoTDate"},
    {24, "dcPIF_TwoBDate1", "dcPIF_TwoAge1"},
    {24, "dcPIF_TwoAge1"},
    {24, "dcPIF_TwoBDate2", "dcPIF_TwoAge2"},
    {24, "dcPIF_TwoAge2"},
    {24, "dcPIF_TwoLn2"},
    {24, "dcPIF_TwoLn3"},
    {24, "dcPIF_TwoLn4"},
    {24, "dcPIF_TwoLn5"},
    {24, "dcPIF_TwoLn6"},
    // 25 GRA_Trm and 26 GRU_Trm: their ages are computed from the birth date and never typed
    // over, so the birth date always counts.
    {25, "dcGRA_TrmTDate"},
    {25, "dcGRA_TrmBDate1"},
    {25, "dcGRA_TrmTerm"},
    {25, "dcGRA_TrmRate"},
    {26, "dcGRU_TrmTDate"},
    {26, "dcGRU_TrmBDate1"},
    {26, "dcGRU_Trm1stPay"},
    {26, "dcGRU_TrmTerm"},
    {26, "dcGRU_TrmRate"},
    // 27 PRT
    {27, "dcPRT_TDate"},
    // 30 RetLifeEstate
    {30, "dcRetLifeEstate_TDate"},
    {30, "dcRetLifeEstate_BDate1", "dcRetLifeEstate_Age1"},
    {30, "dcRetLifeEstate_Age1"},
    {30, "dcRetLifeEstate_Rate"},
    {30, "dcRetLifeEstate_Ln2"},
    // 32 AnnuPybl_One
    {32, "dcAnnuPybl_OneTDate"},
    {32, "dcAnnuPybl_OneBDate1", "dcAnnuPybl_OneAge1"},
    {32, "dcAnnuPybl_OneAge1"},
    {32, "dcAnnuPybl_OneRate"},
    {32, "dcAnnuPybl_OneLn2"},
    {32, "dcAnnuPybl_OneLn4"},
    {32, "dcAnnuPybl_OneLn5b"},
};

// The inputs of the commutation values; each stem's birth dates come last.
constexpr WatchedInput kTrustHRecalcList[] = {
    // 17 CLA_One
    {17, "dcCLA_OneTDate"},
    {17, "dcCLA_OneAge1"},
    {17, "dcCLA_OneRate"},
    {17, "dcCLA_OneLn1"},
    {17, "dcCLA_OneLn2"},
    {17, "dcCLA_OneLn4"},
    {17, "dcCLA_OneLn6a"},
    {17, "dcCLA_OneLn7b"},
    {17, "dcCLA_OneBDate1", "dcCLA_OneAge1"},
    // 18 CLA_Two
    {18, "dcCLA_TwoTDate"},
    {18, "dcCLA_TwoAge1"},
    {18, "dcCLA_TwoAge2"},
    {18, "dcCLA_TwoRate"},
    {18, "dcCLA_TwoLn1"},
    {18, "dcCLA_TwoLn2"},
    {18, "dcCLA_TwoLn4"},
    {18, "dcCLA_TwoLn8"},
    {18, "dcCLA_TwoLn9b"},
    {18, "dcCLA_TwoBDate1", "dcCLA_TwoAge1"},
    {18, "dcCLA_TwoBDate2", "dcCLA_TwoAge2"},
    // 11 CRA_One
    {11, "dcCRA_OneTDate"},
    {11, "dcCRA_OneAge1"},
    {11, "dcCRA_OneRate"},
    {11, "dcCRA_OneLn1"},
    {11, "dcCRA_OneLn2"},
    {11, "dcCRA_OneLn4"},
    {11, "dcCRA_OneLn6"},
    {11, "dcCRA_OneLn7b"},
    {11, "dcCRA_OneBDate1", "dcCRA_OneAge1"},
    // 12 CRA_Two
    {12, "dcCRA_TwoTDate"},
    {12, "dcCRA_TwoAge1"},
    {12, "dcCRA_TwoAge2"},
    {12, "dcCRA_TwoRate"},
    {12, "dcCRA_TwoLn1"},
    {12, "dcCRA_TwoLn2"},
    {12, "dcCRA_TwoLn4"},
    {12, "dcCRA_TwoLn8"},
    {12, "dcCRA_TwoLn9b"},
    {12, "dcCRA_TwoBDate1", "dcCRA_TwoAge1"},
    {12, "dcCRA_TwoBDate2", "dcCRA_TwoAge2"},
};

constexpr int kNone = -1;
constexpr TrustTracking kTracking[] = {
    {11, true, static_cast<int>(CommutationSheet::CRA_One), nullptr, nullptr, nullptr},
    {12, true, static_cast<int>(CommutationSheet::CRA_Two), nullptr, nullptr, nullptr},
    {14, true, kNone, "dcCRU_OneTDate", "dcCRU_One1stPay", "dCRU_OneMonths"},
    {15, true, kNone, "dcCRU_TwoTDate", "dcCRU_Two1stPay", "dCRU_TwoMonths"},
    {16, false, kNone, "dcCRU_TrmTDate", "dcCRU_Trm1stPay", "dCRU_TrmMonths"},
    {17, true, static_cast<int>(CommutationSheet::CLA_One), nullptr, nullptr, nullptr},
    {18, true, static_cast<int>(CommutationSheet::CLA_Two), nullptr, nullptr, nullptr},
    {20, true, kNone, "dcCLU_OneTDate", "dcCLU_One1stPay", "dCLU_OneMonths"},
    {21, true, kNone, "dcCLU_TwoTDate", "dcCLU_Two1stPay", "dCLU_TwoMonths"},
    {22, false, kNone, "dcCLU_TrmTDate", "dcCLU_Trm1stPay", "dCLU_TrmMonths"},
    {23, true, kNone, nullptr, nullptr, nullptr},
    {24, true, kNone, nullptr, nullptr, nullptr},
    {25, true, kNone, nullptr, nullptr, nullptr},
    {26, true, kNone, "dcGRU_TrmTDate", "dcGRU_Trm1stPay", "dGRU_TrmMonths"},
    {27, true, kNone, nullptr, nullptr, nullptr},
    {30, true, kNone, nullptr, nullptr, nullptr},
    {32, true, kNone, nullptr, nullptr, nullptr},
};

std::string cellReference(const wb::Workbook& book, const char* name) {
    std::string ref = book.DefinedName(name);
    if (ref.empty()) {
        throw ProgramError(RunTimeError::InvalidCall,
                           std::string("Invalid procedure call or argument: the workbook name ") +
                               name + " is not defined");
    }
    return ref;
}

// A date as typed into a date cell (M/D/YYYY) or as a day serial.
wb::DaySerial entryAsDate(std::string_view entry) {
    const wb::ParsedEntry parsed = wb::parseEntry(entry);
    if (parsed.kind != wb::ParsedEntry::Kind::Date &&
        parsed.kind != wb::ParsedEntry::Kind::Number) {
        throw ProgramError(RunTimeError::TypeMismatch,
                           "Type mismatch: \"" + std::string(entry) + "\" is not a date");
    }
    return parsed.number;
}

wb::DaySerial cellDate(const wb::Workbook& book, int sheet, const char* name) {
    const std::string ref = cellReference(book, name);
    return book.NumberSRC(sheet, GetRow(ref), GetCol(ref));
}

} // namespace

std::span<const WatchedInput> trustRecalcInputs() {
    return kTrustRecalcList;
}
std::span<const WatchedInput> trustHRecalcInputs() {
    return kTrustHRecalcList;
}

bool WatchedInputList::contains(const wb::Workbook& book, std::string_view address) {
    if (m_refs.empty()) {
        std::vector<std::string> refs;
        refs.reserve(m_inputs.size());
        for (const WatchedInput& input : m_inputs) {
            refs.push_back(cellReference(book, input.name));
        }
        m_refs = std::move(refs);
    }
    for (std::size_t i = 0; i < m_refs.size(); ++i) {
        if (m_refs[i] != address) {
            continue;
        }
        const WatchedInput& input = m_inputs[i];
        if (input.ageName == nullptr) {
            return true;
        }
        const std::string age = cellReference(book, input.ageName);
        return !book.FormulaSRC(input.sheet, GetRow(age), GetCol(age)).empty();
    }
    return false;
}

std::optional<TrustTracking> trustTracking(int sheet) {
    for (const TrustTracking& t : kTracking) {
        if (t.sheet == sheet) {
            return t;
        }
    }
    return std::nullopt;
}

void updateMonths(wb::Workbook& book, const TrustTracking& tracking, std::string_view address,
                  std::string_view entry) {
    if (tracking.months == nullptr) {
        return;
    }
    const auto store = [&](wb::DaySerial transDate, wb::DaySerial payDate) {
        book.DefinedName(tracking.months, std::to_string(FullMonthsElapsed(transDate, payDate)));
    };
    if (address == book.DefinedName(tracking.transDate)) {
        const wb::DaySerial payDate = cellDate(book, tracking.sheet, tracking.firstPay);
        store(entryAsDate(entry), payDate);
    }
    if (address == book.DefinedName(tracking.firstPay)) {
        const wb::DaySerial transDate = cellDate(book, tracking.sheet, tracking.transDate);
        store(transDate, entryAsDate(entry));
    }
}

} // namespace dnmc
