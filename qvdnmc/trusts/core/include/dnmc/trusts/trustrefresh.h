// Bringing the trust sheets of a case saved by an earlier build up to the template.
//
// A case file holds the whole workbook, formulas included, so a case saved before the sheets
// knew the mortality tables 2000CM and 2010CM goes on valuing every transfer after April 2009
// on 90CM, and counts its months to the first payment the old way, until its trust sheets take
// the template's formulas. The refresh keeps everything the preparer and the program put into
// the case (inputs, typed-over defaults, list choices, stored sums, notes) and takes the rest
// of the trust sheets and of the life tables from the template.
#pragma once

#include <vector>

namespace wb {
class Workbook;
}

namespace dnmc {

/// Whether `book` is a case of the current data version whose trust sheets predate the
/// template's mortality tables (it has no dtLifeTables): such a case needs RefreshTrustSheets.
/// Never throws: a workbook whose version cell cannot be read needs none.
bool needsTrustRefresh(const wb::Workbook& book) noexcept;

/// Refreshes the trust sheets (11 to 27, 30 to 32) and the life tables of sheet 28 of `book`
/// from `templ`, the template DNMC.BDF:
/// - cells: where the template holds a formula or a label in a locked cell, the case takes it
///   (an empty locked cell of the template empties a formula or label of the case); inputs,
///   default formulas that may be typed over, the numbers of locked cells, the choices of the
///   lists and boxes and the note cell C35 keep the case's content, and where the case has
///   nothing in a locked cell the template's number (a new box's choice) fills it. Every cell
///   takes the template's format, except that an input keeps its font (the mark of a typed-over
///   default) and the payment schedule of sheet 25 its shading (the check box's choice);
/// - sheet 28 takes the template's cells outside the scratch area whole;
/// - row heights and column widths, the names of ranges and cells on these sheets, the default
///   formulas of their yellow cells and every name the case lacks come from the template; drawing
///   objects the case lacks are added;
/// - the months to the first payment of the unitrust sheets are counted again
///   (FullMonthsElapsed).
/// A sheet with a builder is then marked "Recalculation Needed!!" (its note cell C35) when the
/// table its choice cell names has changed or its month count has, since its stored sums rest
/// on the table and the payout rate they were made with; the residence trust, which stores
/// none, never is. Returns the sheets marked, ascending. Whatever the workbook raises goes to
/// the caller.
std::vector<int> RefreshTrustSheets(wb::Workbook& book, const wb::Workbook& templ);

/// Marks every trust sheet whose builder stores sums "Recalculation Needed!!", for a case whose
/// refresh could not be finished: none of its stored sums can be trusted until Recalc Trust
/// runs. Returns the sheets marked, ascending.
std::vector<int> MarkTrustSheetsForRecalc(wb::Workbook& book);

} // namespace dnmc
