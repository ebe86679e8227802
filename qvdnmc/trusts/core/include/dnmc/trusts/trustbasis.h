// What the trust sheets of a case from before rest on, once its sheets are the template's.
//
// A case saved by an earlier version (or converted from an older data version) keeps the sums
// Recalc Trust stored then, made on the mortality table its sheets chose then and with the
// months to the first payment counted then. Once its sheets take the template's formulas,
// those sums no longer hold where the template values the sheet on another table or counts
// another number of months, and the sheet must say so until Recalc Trust runs.
#pragma once

#include "dnmc/case/casecontext.h"

#include <vector>

namespace wb {
class Workbook;
}

namespace dnmc {

/// For a case from before whose sheets are now the template's, with `before` the tables its
/// sheets were valued on as it was read: counts the months to the first payment of the
/// unitrust sheets again (FullMonthsElapsed) and stores them; marks "Recalculation Needed!!"
/// (C35) every sheet that stores sums, holds a sum other than "0" (IsTrustSheetValued: a sheet
/// never valued holds a new case's zeros and is left alone), and now names another table than
/// `before` gives it or counts other months. A sheet whose valuation date or first payment is
/// no date of the calendar (text, an error, a number outside the years 1 to 9999; for a
/// converted case, as the old case held it: `before.notDates`), or whose first payment lies so
/// far after its valuation date that the months between them cannot be counted
/// (CountableMonths), is neither counted nor compared; one with a builder is marked whether
/// valued or not, since its figures rest on no valuation of its dates, and Recalc Trust names
/// the date. A term sheet (13, 16, 19, 22, 31), which has no builder, is not marked (no Recalc
/// Trust would take the mark away): it keeps its figures, and a term unitrust the months its
/// Table F factor reads (`monthsKept`, KeptMonths), which a printout leaves out while its dates
/// do not give them (`leftOut`, KeptMonthsFault). Returns, ascending, the sheets in use whose
/// table or month count changed (the valued ones above, and the residence trust, which stores
/// no sums and whose figures follow its table at once, when it values a residence), every
/// sheet with a date that is no date (`noDate`, `held`, `shown`) or too far (`tooFar`), and the
/// sheets the case was saved with marked (`before.marked`, `markedWhenSaved`). A name missing
/// from the workbook throws ProgramError 5.
std::vector<TrustSheetChange> UpdateTrustBasis(wb::Workbook& book, const TrustBasis& before);

/// Whether any trust sheet with a builder is marked "Recalculation Needed!!".
bool AnyTrustSheetMarked(const wb::Workbook& book);

} // namespace dnmc
