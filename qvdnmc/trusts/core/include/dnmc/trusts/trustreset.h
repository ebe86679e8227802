// The reset of every trust sheet for a new case.
#pragma once

#include "wbcore/dateserial.h"

#include <span>

namespace wb {
class Workbook;
}

namespace dnmc {

/// One write of the reset.
struct TrustResetStep {
    enum Kind {
        /// The workbook name's definition becomes "0".
        Name,
        /// Today's date is entered into the named cell as typed (M/D/YYYY).
        Today,
        /// The named cell is emptied (an empty entry).
        Empty,
        /// "0" is entered into the named cell as typed.
        Typed0,
        /// The number 0 is stored into the named cell.
        Number0,
    };
    int sheet;
    Kind kind;
    const char* name;
};

/// The reset's writes in their order: sheet after sheet (17 to 22, 11 to 16, 23 to 27, 30,
/// 32, 31), within a sheet the names first, then the cells.
std::span<const TrustResetStep> trustResetSteps();

/// Puts every trust sheet into the state of a new case: every stored sum, commutation value
/// and month count "0", every transfer, first-payment and birth date today, the beneficiary
/// names empty, the rates and terms 0. Touches nothing else (not the notes, the scratch area
/// or the commutation flags) and recalculates nothing beyond what each write does. A name
/// missing from the workbook throws ProgramError 5 at that step; the steps before it stay.
void ResetTrustSheets(wb::Workbook& book, const wb::CivilDate& today);

} // namespace dnmc
