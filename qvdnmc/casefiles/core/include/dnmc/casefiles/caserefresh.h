// Bringing a case of the earlier data version up to the template.
//
// A case file holds the whole workbook, formulas included, so a case saved by the earlier
// version of the program goes on computing with the formulas of its day (its trust sheets on
// 80CNSMT and 90CM only, the inclusion ratio rounded the old way, the one-column section 303
// sheet) until its sheets take the template's. The refresh keeps what the preparer and the
// program put into the case (inputs, typed-over defaults, the choices of lists and boxes,
// stored sums and switches, notes, the state death tax table, the marital method) and takes
// everything else of every sheet from the template. What is kept is one table of the source
// (kKeptCells), which reads as the list below.
#pragma once

namespace wb {
class Workbook;
}

namespace dnmc {

/// Refreshes every sheet of `book` from `templ`, the template DNMC.BDF:
/// - an input cell of the template (unlocked) keeps the case's content and font (a typed-over
///   default keeps its mark) and takes the rest of the template's format; where the case holds
///   nothing there, the template's content fills it when the cell is new to the case as an
///   input or holds a default formula. A number the case typed where the template now has a
///   default formula counts as typed over and takes the typed-over mark; so does the residual
///   estate of the marital screen left empty, which stays empty (the case took no deduction
///   from it; F7 puts the default back);
/// - a locked cell takes the template's content and format, except: the choice of a list or
///   box (its linked cell) that the case holds, the note cell C35 of the trust sheets, the
///   marital method, the family-owned business deductions (with the protection and fill the
///   program gave them by the year of death), the shading of the grantor annuity trust's
///   payment schedule, and a number the case holds where the template has nothing;
/// - the state death tax table stays the case's whole, with its rows' heights and its names;
/// - row heights, column widths and view settings come from the template; drawing objects
///   take the template's place and kind, keeping the case's choice and visibility; objects the
///   template lacks go, those the case lacks are added (a box that chooses the method of a
///   valuation unticked on a sheet that was valued: see KeepEarlierMethods);
/// - the names: the template's where they name cells or ranges or are default formulas, or
///   where the case lacks them; the case's values and switches (stored sums, month counts, the
///   state death tax method and amounts) stay.
/// Throws ProgramError 5 naming the fault when the case's sheets are not the template's (their
/// number, or a sheet's name, letter case aside: SheetsFault) or its state death tax table is
/// not a range; whatever the workbook raises goes to the caller. The case is then partly
/// refreshed and must not be used.
void RefreshFromTemplate(wb::Workbook& book, const wb::Workbook& templ);

/// Gives every box that the template added to choose how a trust is valued (methodBoxes: the
/// grantor annuity and unitrust trusts' "paid to the estate") the earlier method, in its
/// object and its linked cell, on each sheet that was valued (IsTrustSheetValued): a case from
/// before the box was valued the way an unticked box values it. A sheet never valued keeps
/// the template's choice, as a new case. For a case converted from an older data version,
/// whose boxes are the template's.
void KeepEarlierMethods(wb::Workbook& book);

} // namespace dnmc
