// Convert: carries a case saved by an older data version into the current template's layout.
#pragma once

#include "dnmc/casefiles/conversionmaps.h"
#include "dnmc/casefiles/upgradenotice.h"
#include "wbcore/cellvalue.h"

#include <string>
#include <vector>

namespace wb {
class Workbook;
}

namespace dnmc {

class CaseContext;

/// A guarded cell where the old case held a value of its own (typed over a default, or an
/// input of an older layout) and the conversion left the template's formula, with the value
/// the old case held there, read from the old case (a copy carries a text of a number line as
/// 0).
struct TypedOverLine {
    CellAddress at;
    wb::CellValue held;
};

/// Converts the case that F1Book1 holds, just read from CurrentFile, whose major data version
/// iSourceVer is 97, 98, 99, 2000, 2001, 2002, 2003 or 2004.
///
/// Pass 1 copies its inputs into a scratch workbook; the template is reloaded through
/// ctx.calls.Load (CurrentFile is TemplatePath during the call) and the sheet settings applied
/// (ctx.calls.SetSheetProperties); pass 2 copies the inputs into it. The state death tax method
/// is carried over, and for the per-table method (1) the table too, at the template table's
/// place with its names redefined to the carried rows.
///
/// On success F1Book1 holds the converted case, CurrentFile is again the old file's path,
/// StateDeathTaxMethod and dStateDeathTaxMethod hold the old case's method and DirtyFlag is
/// set, so the preparer's Save writes the case in the current layout. The boxes that choose a
/// valuation method are unticked (KeepEarlierMethods), as the old case was valued. A trust
/// sheet that the old case marked "Recalculation Needed!!" is marked again: its stored sums are
/// as stale as they were. A name the old case does not define keeps the template's definition;
/// when one of them is something the preparer typed, one message lists the names that were not
/// carried. The old file is never written. `typedOver`, when given, receives the guarded lines
/// where a value of the old case of its own (not a formula's) gave way to the template's
/// formula, with that value, for FormulasThatTookOver. `basis`, when given, receives what the
/// copies do not carry to the trust sheets: the sheets the old case marked (`marked`) and those
/// whose valuation date or first payment the old case held as no date, with its entry
/// (`notDates`; the copy writes such a date as the number 0, 12/30/1899).
///
/// On any failure (OlderCaseFailed) F1Book1 holds the template as an untitled case (or, while
/// File > Open keeps the open case aside, what the conversion left, which File > Open then
/// replaces by the case that was open), FileRejected is set, DirtyFlag is as it
/// was, the old method is not carried, and one message says that the case could not be
/// converted and which sheet, cell or name failed. Convert then returns false; only a failure
/// to read the template itself goes to the caller.
bool Convert(CaseContext& ctx, int& iSourceVer, std::vector<TypedOverLine>* typedOver = nullptr,
             TrustBasis* basis = nullptr);

/// The lines of `typedOver`, each with its label, the value the old case held and the one its
/// formula shows now in `converted`, as the line shows them (a text in quotes, a number of 1e15
/// or more as the General format shows it), for the message that tells what
/// the conversion changed: every line, also where the formula gives the value the case held,
/// since that value no longer stays as typed (on a sheet marked for Recalc Trust, whose
/// stored sums are stale, the formula's value changes once the sheet is valued). Read once
/// every change that opening the case makes is made: the months the trust sheets count again
/// change what their formulas give.
std::vector<FormulaKept> FormulasThatTookOver(const wb::Workbook& converted,
                                              const std::vector<TypedOverLine>& typedOver);

/// What was being done to a case from before when it failed.
enum class OlderCaseStep { Convert, Refresh };

/// The way back from a case from before that could not be brought into the current
/// worksheets: the template as an untitled case (CurrentFile is TemplatePath, the caption
/// updated) and FileRejected set, so that a case named at start-up leaves a new one; a beep and
/// one message naming the data version and why. While File > Open keeps the open case aside
/// (ctx.OpenCaseKept) the template is not read: File > Open puts that case back. The file is
/// not touched.
void OlderCaseFailed(CaseContext& ctx, int version, OlderCaseStep step, const std::string& why);

/// The way back from a case that cannot be opened as it is (its sheets are not the
/// worksheets', or it lacks the cells the program reads by name): as OlderCaseFailed, with the
/// message `text` followed by "The file has not been changed."
void RefuseCase(CaseContext& ctx, const std::string& text);

} // namespace dnmc
