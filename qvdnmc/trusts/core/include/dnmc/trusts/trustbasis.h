// What the trust sheets of a case from before rest on, once its sheets are the template's.
//
// A case saved by an earlier version (or converted from an older data version) keeps the sums
// Recalc Trust stored then, made on the mortality table its sheets chose then and with the
// months to the first payment counted then. Once its sheets take the template's formulas,
// those sums no longer hold where the template values the sheet on another table or counts
// another number of months, and the sheet must say so until Recalc Trust runs.
#pragma once

#include "dnmc/case/casecontext.h"

#include <string>
#include <vector>

namespace wb {
class Workbook;
}

namespace dnmc {

/// The mortality table the trust sheets of the earlier data versions valued a transfer on:
/// 80CNSMT before May 1999, 90CM after June 1999, and in May and June 1999 the list's choice
/// (1 80CNSMT, anything else 90CM). `transferDate` is a day serial.
std::string EarlierLifeTable(double transferDate, double choice);

/// For a case from before whose sheets are now the template's (`basis` EarlierTables or
/// LaterTables): counts the months to the first payment of the unitrust sheets again
/// (FullMonthsElapsed) and stores them; marks "Recalculation Needed!!" (C35) every sheet
/// whose builder stores sums, holds a sum other than "0" (a sheet never valued holds a new
/// case's zeros and is left alone), and now names another table than it was valued on
/// (EarlierLifeTable for EarlierTables) or counts other months. Returns the sheets in use
/// whose table or month count changed, ascending: the valued ones above, and the residence
/// trust, which stores no sums and whose figures follow its table at once, when it values a
/// residence. Nothing for TrustBasis::Current. A name missing from the workbook throws
/// ProgramError 5.
std::vector<TrustSheetChange> UpdateTrustBasis(wb::Workbook& book, TrustBasis basis);

/// Whether any trust sheet with a builder is marked "Recalculation Needed!!".
bool AnyTrustSheetMarked(const wb::Workbook& book);

} // namespace dnmc
