// What opening a case from an earlier data version changed, and the message that tells the
// preparer: a case reprinted for a client must show the figures it was saved with, or say
// which changed and why.
#pragma once

#include "dnmc/case/casecontext.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace wb {
class Workbook;
}

namespace dnmc {

/// Whether two figures are the same: differences below a millionth of a cent are rounding.
bool SameFigure(double a, double b);

/// The figures of a case: the number every formula cell shows, on every sheet a report can
/// show (not the hidden sheets 4 and 28, nor the evaluation cell dcFormulaCell, whose value is
/// the program's scratch).
class CaseFigures {
public:
    explicit CaseFigures(const wb::Workbook& book);

    /// The sheets of `book` on which a formula cell that held a figure now shows another
    /// number (not SameFigure), ascending.
    /// A figure whose cell no longer holds a formula, or holds a text, is not compared.
    std::vector<int> changedSheets(const wb::Workbook& book) const;

private:
    std::map<std::tuple<int, int, int>, double> m_figures;
};

/// A line of a converted case where the value the old case held gave way to the current
/// worksheets' formula: the conversion leaves the formula of a guarded cell in place.
struct FormulaKept {
    int sheet = 0;
    /// The line's label as the sheet shows it ("Age at the nearest birthday").
    std::string label;
    /// The value the old case held and the one the formula gives, as the sheet shows them.
    std::string before, after;
    friend bool operator==(const FormulaKept&, const FormulaKept&) = default;
};

/// How a case from before reached the current worksheets.
enum class UpgradeKind {
    Refreshed, ///< a case of the earlier data version, brought up to the template
    Converted, ///< a case of data version 97 to 2004, converted into the template
};

/// The message after opening a case from before whose figures changed or whose trust sheets
/// were marked for Recalc Trust: one line per such sheet (by its title, ascending) with the
/// reasons, those of `trustChanges` (a date that is no date, with what the case held there and
/// what a converted case's copy reads; a first payment too far ahead to count its months; with
/// either, how the sheet is valued once a date is typed, or on a term sheet, which has no
/// builder, what it keeps meanwhile and whether a printout leaves it out; the mortality table of
/// its valuation date, the months to the first payment) first, then the lines that took their
/// formula again, then a mark the case was saved with, else what the worksheets corrected on
/// that sheet; a sheet marked on opening says so last.
/// `changedSheets` are the sheets whose figures changed on opening (a refreshed case; a
/// converted one has no saved figures to compare with, and every sheet of `trustChanges` is
/// listed, as is a sheet of any case whose date is no date or too far); `version` is the case's
/// data version. `formulasKept` (a converted case's) adds its
/// sheets, each line naming the label, the value the case held and the formula's (or that the
/// formula gives it now). "" when no sheet is to be listed: a trust change of a refreshed sheet
/// whose figures did not change and that was not marked is no news.
std::string UpgradeNoticeText(UpgradeKind kind, int version, const std::vector<int>& changedSheets,
                              const std::vector<TrustSheetChange>& trustChanges,
                              const std::vector<FormulaKept>& formulasKept = {});

} // namespace dnmc
