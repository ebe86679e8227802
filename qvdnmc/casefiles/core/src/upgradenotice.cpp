/*
 * Builds the text of the notice shown once an older case has been brought up to the current
 * worksheets. CaseFigures records every numeric formula result on the visible sheets, keyed by
 * sheet, row and column. changedSheets is then called on the same workbook after it has been
 * recalculated, and lists the sheets where any of those results moved beyond SameFigure's
 * tolerance. UpgradeNoticeText merges that list with the trust-sheet changes and the formulas
 * taken back, and reasons() gathers each sheet's specific causes, falling back on correction()
 * when there are none. The snapshot must be taken before the workbook changes, or nothing can
 * differ.
 */
#include "dnmc/casefiles/upgradenotice.h"

#include "dnmc/case/sheets.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace dnmc {
namespace {

// CaseFigures skips these two sheets, so their cells are never recorded and changedSheets can
// never name them; they reach the notice only through a trust change or a kept formula.
bool isHidden(int sheet) {
    return sheet == sheets::EstateAux || sheet == sheets::TrustTables;
}

// The sheets as the preparer finds them in the Edit menu and on the tabs.
constexpr const char* kTitles[] = {
    "",
    "Info",
    "Estate Tax Worksheet",
    "Estate tax detail screens",
    "Estate tax working figures",
    "Proof Screens",
    "Rates and Exclusion Amount",
    "Maximum Credit for State Tax",
    "Gift Tax",
    "Direct Skip Inclusion Ratio",
    "Trust Inclusion Ratio",
    "Charitable Remainder Annuity Trust - One Life",
    "Charitable Remainder Annuity Trust - Two Lives",
    "Charitable Remainder Annuity Trust - Term of Years",
    "Charitable Remainder Unitrust - One Life",
    "Charitable Remainder Unitrust - Two Lives",
    "Charitable Remainder Unitrust - Term of Years",
    "Charitable Lead Annuity Trust - One Life",
    "Charitable Lead Annuity Trust - Two Lives",
    "Charitable Lead Annuity Trust - Term of Years",
    "Charitable Lead Unitrust - One Life",
    "Charitable Lead Unitrust - Two Lives",
    "Charitable Lead Unitrust - Term of Years",
    "Pooled Income Fund - One Life",
    "Pooled Income Fund - Two Lives",
    "Grantor Retained Annuity Trust",
    "Grantor Retained Unitrust",
    "Personal Residence Trust",
    "Trust tables",
    "Graphics: Estate Distribution and Marital Deduction",
    "Retained Life Estate",
    "Annuity Payable - Term of Years",
    "Annuity Payable - Life",
    "GST Calculation",
    "Total Cost of GST",
    "Net Gift Calculation",
    "Exemption Allocation",
    "Section 303 Redemption",
    "Allocate Expenses",
};
// kTitles is indexed by sheet number, with the empty entry filling index 0, so a change to
// sheets::kCount without a matching title here stops the build.
static_assert(std::size(kTitles) == sheets::kCount + 1);

// What the worksheets corrected since the earlier data version, sheet by sheet, for a sheet
// whose figures changed for another reason than its mortality table or month count.
std::string correction(int sheet) {
    // Called only when reasons() found nothing specific for the sheet; several sheets share one
    // text, and any sheet not named here gets the general sentence.
    switch (sheet) {
    case sheets::CRA_One:
    case sheets::CRA_Two:
        return "the exhaustion test reads the sheet's own mortality table, and a trust that "
               "fails it shows no charitable deduction";
    case sheets::CLA_One:
    case sheets::CLA_Two:
        return "the exhaustion test reads the sheet's own mortality table";
    case sheets::GRA_Trm:
        return "the payment schedule discounts each payment when it is paid";
    case sheets::GSTtax:
    case sheets::TotalGST:
    case sheets::GSTexempt:
        return "the inclusion ratio is 1 less the applicable fraction rounded to three places "
               "(26 CFR 26.2642-1(a))";
    case sheets::EstateGraph:
        return "the residual estate and the bypass amount follow the Estate Tax Worksheet, "
               "unless typed over";
    case sheets::Sec303:
        return "the amounts come from the Estate Tax Worksheet for each spouse, unless typed "
               "over";
    default:
        return "the worksheet's formulas as corrected since the case was saved";
    }
}

// What a sheet whose date is no date, or too far, keeps until `date` ("a date", "a nearer
// date") is typed: a sheet with a builder is valued then; a term sheet has none, and keeps its
// figures, a term unitrust the months its factor reads, which a printout may leave out.
std::string untilTyped(const TrustSheetChange& change, const std::string& date) {
    // A sheet with no entry from trustSheet, or one without a builder, falls through to the
    // term-sheet wording below.
    const TrustSheet* facts = trustSheet(change.sheet);
    if (facts != nullptr && facts->builder) {
        return "Recalc Trust values the sheet once " + date + " is typed";
    }
    if (change.monthsKept.empty()) {
        return "its figures do not rest on that date";
    }
    // Worked example: monthsKept "1" with leftOut set gives "its Table F factor keeps the 1 month
    // to the first payment that the case held, and a printout leaves the sheet out until a date is
    // typed"; "3" gives "3 months".
    return "its Table F factor keeps the " + change.monthsKept +
           (change.monthsKept == "1" ? " month" : " months") +
           " to the first payment that the case held" +
           (change.leftOut ? ", and a printout leaves the sheet out until " + date + " is typed"
                           : "");
}

// Joins the sheet's causes with "; " in a fixed order: a date that is no date, a date too far, a
// changed mortality table, changed months, each formula taken back, then the saved marking. The
// generic correction text stands in only when none apply, and the short "marked" suffix can still
// follow it.
std::string reasons(int sheet, const TrustSheetChange* change,
                    const std::vector<FormulaKept>& formulasKept) {
    std::vector<std::string> parts;
    if (change != nullptr) {
        if (!change->noDate.empty()) {
            // What the case held there, and what a converted case's copy shows in its place.
            std::string held;
            // held is optional: when absent, the parenthesis opens directly with the untilTyped
            // text. Example, held empty on a sheet with a builder: "(the case left it empty;
            // Recalc Trust values the sheet once a date is typed)".
            if (change->held) {
                held = change->held->empty() ? "the case left it empty"
                                             : "the case held \"" + *change->held + "\"";
                if (!change->shown.empty()) {
                    held += ", which reads " + change->shown + " once converted";
                }
                held += "; ";
            }
            parts.push_back("its " + change->noDate + " is not a date (" + held +
                            untilTyped(*change, "a date") + ")");
        }
        if (!change->tooFar.empty()) {
            parts.push_back("its date of the first payment, " + change->tooFar +
                            ", lies too far after its valuation date to count the months between "
                            "them (" +
                            untilTyped(*change, "a nearer date") + ")");
        }
        if (change->tableBefore != change->tableAfter) {
            parts.push_back("valued on " + change->tableAfter +
                            ", the mortality table of its valuation date (it was valued on " +
                            change->tableBefore + ")");
        }
        if (change->monthsBefore != change->monthsAfter) {
            parts.push_back("the months to the first payment counted as Table F reads them (" +
                            std::to_string(change->monthsAfter) + ", where the case had " +
                            std::to_string(change->monthsBefore) + ")");
        }
    }
    // Scans the whole list each time, so a sheet gets one part per kept formula whose sheet
    // matches, in the list's order.
    for (const FormulaKept& kept : formulasKept) {
        if (kept.sheet == sheet) {
            parts.push_back("\"" + kept.label +
                            "\" takes the worksheet's formula again (the case held " + kept.before +
                            (kept.before == kept.after ? ", as the formula gives now"
                                                       : ", the formula gives " + kept.after) +
                            ")");
        }
    }
    const bool markedWhenSaved = change != nullptr && change->markedWhenSaved;
    if (markedWhenSaved) {
        parts.push_back("it was marked \"Recalculation Needed!!\" when saved and stays marked "
                        "until Recalc Trust values it");
    }
    if (parts.empty()) {
        parts.push_back(correction(sheet));
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : "; ") + parts[i];
    }
    // A sheet already marked when saved has its own sentence above, so this suffix appears only
    // for a marking made since.
    if (change != nullptr && change->marked && !markedWhenSaved) {
        text += "; marked \"Recalculation Needed!!\"";
    }
    return text;
}

} // namespace

// Relative tolerance scaled by b only, with a floor of 1. Example: b = 1,000,000 allows a
// difference up to 0.01, while b = 0.5 allows only 1e-8. A NaN on either side never counts as the
// same figure.
bool SameFigure(double a, double b) {
    return std::fabs(a - b) <= 1e-8 * std::max(1.0, std::fabs(b));
}

// The cell named dcFormulaCell is left out of the snapshot. With no such name, evalSheet stays 0,
// which matches no sheet because the loop starts at 1; a reference whose sheet comes back as 0 is
// passed over the same way.
CaseFigures::CaseFigures(const wb::Workbook& book) {
    const std::string evaluation = book.DefinedName("dcFormulaCell");
    const int evalSheet = evaluation.empty() ? 0 : SheetOfReference(book, evaluation);
    const std::pair<int, int> evalCell =
        evalSheet == 0 ? std::pair{0, 0} : std::pair{GetRow(evaluation), GetCol(evaluation)};
    for (int sheet = 1; sheet <= book.SheetCount(); ++sheet) {
        if (isHidden(sheet)) {
            continue;
        }
        // Only cells holding both a formula and a number are kept; typed-in numbers and cells
        // whose value is not a number are never recorded, so they can never show as changed.
        book.forEachUsedCell(sheet, [&](int r, int c) {
            if (sheet == evalSheet && std::pair{r, c} == evalCell) {
                return;
            }
            const wb::CellValue value = book.cellValue(sheet, r, c);
            if (value.isNumber() && !book.FormulaSRC(sheet, r, c).empty()) {
                m_figures.emplace(std::tuple{sheet, r, c}, value.number());
            }
        });
    }
}

// Returns sheet numbers in ascending order, each once, because they pass through a std::set. A
// recorded cell is passed over in four cases: its sheet is already listed, the workbook now has
// fewer sheets, the cell lost its formula, or its value is no longer a number.
std::vector<int> CaseFigures::changedSheets(const wb::Workbook& book) const {
    std::set<int> changed;
    for (const auto& [at, before] : m_figures) {
        const auto [sheet, r, c] = at;
        if (changed.contains(sheet) || sheet > book.SheetCount() ||
            book.FormulaSRC(sheet, r, c).empty()) {
            continue;
        }
        const wb::CellValue now = book.cellValue(sheet, r, c);
        if (now.isNumber() && !SameFigure(now.number(), before)) {
            changed.insert(sheet);
        }
    }
    return {changed.begin(), changed.end()};
}

// Sheets are gathered in a std::set, so each appears once and in ascending sheet number whatever
// order the inputs come in. An empty set means no notice; otherwise the heading depends on the
// kind, and lines are separated by carriage returns.
std::string UpgradeNoticeText(UpgradeKind kind, int version, const std::vector<int>& changedSheets,
                              const std::vector<TrustSheetChange>& trustChanges,
                              const std::vector<FormulaKept>& formulasKept) {
    std::set<int> listed(changedSheets.begin(), changedSheets.end());
    for (const FormulaKept& kept : formulasKept) {
        listed.insert(kept.sheet);
    }
    bool anyMarked = false;
    bool anyDate = false;
    for (const TrustSheetChange& change : trustChanges) {
        // A converted case has no saved figures to compare with: the sheets whose basis
        // changed are all news. A date that is no date, or too far, is news on any sheet,
        // whose figures may be those it was saved with.
        const bool dateToMend = !change.noDate.empty() || !change.tooFar.empty();
        // On a refreshed case, an unmarked trust change with sound dates is listed only if its
        // sheet is also in changedSheets or formulasKept.
        if (change.marked || kind == UpgradeKind::Converted || dateToMend) {
            listed.insert(change.sheet);
        }
        anyMarked = anyMarked || change.marked;
        anyDate = anyDate || dateToMend;
    }
    if (listed.empty()) {
        return {};
    }
    std::string text =
        kind == UpgradeKind::Refreshed
            ? std::string("This case was saved by an earlier version of Dunmarrow. It now follows "
                          "the current worksheets, and ") +
                  (anyDate ? "on these sheets its figures differ from those it was saved with, "
                             "or a date needs mending:\r"
                           : "these figures differ from those it was saved with:\r")
            : "This case of data version " + std::to_string(version) +
                  " has been converted into the current worksheets. On these sheets it "
                  "differs from the case as it was saved:\r";
    for (int sheet : listed) {
        // Only the first trust change recorded for a sheet is used; a later one for the same sheet
        // is not read.
        const auto it =
            std::find_if(trustChanges.begin(), trustChanges.end(),
                         [sheet](const TrustSheetChange& c) { return c.sheet == sheet; });
        const TrustSheetChange* change = it == trustChanges.end() ? nullptr : &*it;
        // A sheet number outside 1..kCount prints with an empty title rather than indexing past
        // the table.
        const char* title = sheet >= 1 && sheet <= sheets::kCount ? kTitles[sheet] : "";
        text += "\r- " + std::string(title) + ": " + reasons(sheet, change, formulasKept) + ".";
    }
    if (anyMarked) {
        text += "\r\rA sheet marked \"Recalculation Needed!!\" shows its figures from before "
                "until Recalc Trust (F9) values it again.";
    }
    text += "\r\rThe case counts as changed: save it to keep the new figures.";
    return text;
}

} // namespace dnmc
