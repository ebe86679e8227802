#include "dnmc/trusts/trusts.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/errorreport.h"
#include "dnmc/case/gridguards.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/sheets.h"
#include "dnmc/trusts/trustbasis.h"
#include "dnmc/trusts/trustdates.h"
#include "dnmc/trusts/trustreset.h"
#include "uiservices/uiservices.h"
#include "wbview/f1book.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <vector>

namespace dnmc {
namespace {

struct Failure {
    int number;
    std::string source;
    std::string description;
};

} // namespace

Trusts::Trusts(CaseContext& ctx)
    : m_ctx(ctx), m_valuation(ctx.F1Book1.workbook(), ctx.formulaCell),
      m_recalcList(trustRecalcInputs()), m_hRecalcList(trustHRecalcInputs()) {
    // The commutation flags belong to the run, not to the case: whatever case a file read
    // brings (a new one from the template, an opened one), its commutation values may rest on
    // inputs edited since they were stored, so its next Recalc Trust computes them again. A
    // recalculation, which edits no input, marks nothing.
    // The one button serves the case in the grid: every case read (a new one, an opened one, a
    // reopened one whose sheets were marked when it was saved) shows it exactly while one of
    // its sheets is marked.
    m_listenerToken =
        ctx.F1Book1.workbook().addChangeListener([this](const wb::WorkbookChange& change) {
            if (change.what == wb::WorkbookChange::What::Workbook) {
                m_ctx.HRecalcNeeded.fill(true);
                call(m_ctx.calls.ShowRecalcButton, AnyTrustSheetMarked(m_ctx.F1Book1.workbook()));
            }
        });
}

std::vector<TrustSheetChange> Trusts::TrustSheetsRead(const TrustBasis& basis) {
    const RepaintGuard repaint(m_ctx.F1Book1, false);
    std::vector<TrustSheetChange> changes = UpdateTrustBasis(m_ctx.F1Book1.workbook(), basis);
    call(m_ctx.calls.ShowRecalcButton, AnyTrustSheetMarked(m_ctx.F1Book1.workbook()));
    return changes;
}

Trusts::~Trusts() {
    m_ctx.F1Book1.workbook().removeChangeListener(m_listenerToken);
}

void Trusts::ResetTrustSheets() {
    const ui::Date today = m_ctx.ui.today();
    dnmc::ResetTrustSheets(m_ctx.F1Book1.workbook(), {today.year, today.month, today.day});
}

void Trusts::BlankTempFormulas(int firstRow, int firstCol, int lastRow, int lastCol) {
    m_valuation.BlankTempFormulas(firstRow, firstCol, lastRow, lastCol);
}

bool Trusts::TrustHRecalc(const std::string& sTrust) {
    m_ctx.F1Book1.MousePointer(wbview::kPointerHourglass);
    return m_valuation.TrustHRecalc(sTrust);
}

bool Trusts::CheckTrustRecalcList(const std::string& sCurrAddr) {
    const bool marks = m_recalcList.contains(m_ctx.F1Book1.workbook(), sCurrAddr);
    if (marks) {
        call(m_ctx.calls.ShowRecalcButton, true);
    }
    return marks;
}

bool Trusts::CheckTrustHRecalcList(const std::string& sCurrAddr) {
    const bool marks = m_hRecalcList.contains(m_ctx.F1Book1.workbook(), sCurrAddr);
    if (marks) {
        call(m_ctx.calls.ShowRecalcButton, true);
    }
    return marks;
}

void Trusts::markSheet(int sheet) {
    m_ctx.F1Book1.TextSRC(sheet, kRecalcNoteRow, kRecalcNoteCol, kRecalcNote);
}

bool Trusts::isMarked(int sheet) const {
    return m_ctx.F1Book1.workbook().TextSRC(sheet, kRecalcNoteRow, kRecalcNoteCol) == kRecalcNote;
}

void Trusts::TrustDirtCheck(const std::string& sCurrAddr, const std::string& entry) {
    wbview::F1Book& book = m_ctx.F1Book1;
    book.UpdateSwitch(wbview::kUpdateStored53, false);
    book.UpdateSwitch(wbview::kUpdateStored54, false);
    try {
        const int sheet = book.Sheet();
        const std::optional<TrustTracking> tracking = trustTracking(sheet);
        if (tracking) {
            if (tracking->marks && CheckTrustRecalcList(sCurrAddr)) {
                markSheet(sheet);
            }
            if (tracking->commutation >= 0 && CheckTrustHRecalcList(sCurrAddr)) {
                if (sheet == sheets::CRA_Two || sheet == sheets::CLA_Two) {
                    book.UpdateSwitch(wbview::kUpdateStored54, true);
                }
                m_ctx.HRecalcNeeded[static_cast<std::size_t>(tracking->commutation)] = true;
                markSheet(sheet);
            }
            updateMonths(book.workbook(), *tracking, sCurrAddr, entry);
        }
    } catch (const std::exception&) {
        // What was done stays; the switches stay off until the next check or builder.
        return;
    }
    book.UpdateSwitch(wbview::kUpdateStored53, true);
    book.UpdateSwitch(wbview::kUpdateStored54, true);
}

void Trusts::mnuEditRecalcTrust_Click() {
    const int sheet = m_ctx.F1Book1.Sheet();
    if (const std::optional<DateRefusal> refused = dateRefusal(sheet)) {
        if (refused->conflict) {
            m_ctx.ui.beep();
        }
        showMessage(refused->message);
        return;
    }
    if (hasBuilder(sheet)) {
        if (const std::optional<std::string> failure = recalcSheet(sheet)) {
            showMessage(*failure);
        }
    }
}

std::vector<TrustSheetRefusal> Trusts::RecalcMarkedSheets(const std::vector<int>& sheets) {
    std::vector<TrustSheetRefusal> refused;
    for (auto it = sheets.begin(); it != sheets.end(); ++it) {
        const int sheet = *it;
        if (std::find(sheets.begin(), it, sheet) != it) {
            continue;
        }
        std::optional<std::string> why;
        if (!hasBuilder(sheet)) {
            // No Recalc Trust mends a term unitrust's factor: only its dates do.
            why = keptMonthsFault(sheet);
        } else if (!isMarked(sheet)) {
            continue;
        } else if (const std::optional<DateRefusal> dates = dateRefusal(sheet)) {
            why = dates->message;
        } else {
            why = recalcSheet(sheet);
        }
        if (why) {
            refused.push_back({sheet, *why});
        }
    }
    return refused;
}

std::optional<Trusts::DateRefusal> Trusts::dateRefusal(int sheet) const {
    // Dates out of order (typed in any order, and noted on the sheet) give no valuation: the
    // message names the two to mend, and the sheet stays as it is.
    try {
        if (std::optional<std::string> conflict =
                TrustDateConflict(m_ctx.F1Book1.workbook(), sheet)) {
            return DateRefusal{std::move(*conflict), true};
        }
    } catch (const wb::WorkbookError& e) {
        return DateRefusal{failureText(e.number(), e.source(), e.description()), false};
    }
    return std::nullopt;
}

std::optional<std::string> Trusts::keptMonthsFault(int sheet) const {
    try {
        return KeptMonthsFault(m_ctx.F1Book1.workbook(), sheet);
    } catch (const wb::WorkbookError& e) {
        return ErrorReportText(e, "PrintSheets");
    }
}

std::optional<std::string> Trusts::recalcSheet(int sheet) {
    wbview::F1Book& book = m_ctx.F1Book1;
    std::optional<Failure> failure;
    {
        // Besides the freeze, the stored update switches 53 and 54 are off while the builder
        // writes, and 34 on; all three are on at its end.
        const GridFreeze freeze(book);
        book.UpdateSwitch(wbview::kUpdateStored53, false);
        book.UpdateSwitch(wbview::kUpdateStored54, false);
        book.UpdateSwitch(wbview::kUpdateStored34, true);
        try {
            m_valuation.runBuilder(sheet, m_ctx.HRecalcNeeded);
            book.TextSRC(sheet, kRecalcNoteRow, kRecalcNoteCol, "");
        } catch (const wb::WorkbookError& e) {
            failure = Failure{e.number(), e.source(), e.description()};
        } catch (const std::bad_alloc&) {
            failure = Failure{RunTimeError::OutOfMemory, kProgramSource, "Out of memory"};
        } catch (const std::exception& e) {
            failure = Failure{RunTimeError::InternalError, kProgramSource,
                              std::string("Internal error: ") + e.what()};
        }
        // The stored sums (or their reset to 0 before a failure) change the case.
        m_ctx.DirtyFlag = true;

        if (failure) {
            // Leave the scratch area at rest and the sheet marked: its sums are not valid.
            try {
                const int first = m_valuation.scratchFirstRow();
                m_valuation.BlankTempFormulas(first, kScratchFirstCol, first + kScratchYears - 1,
                                              kScratchLastCol);
            } catch (const std::exception&) {
                // Without the life table's place there is no scratch area to blank.
            }
            markSheet(sheet);
        }
        // One button serves every sheet: it stays while any sheet is still marked.
        call(m_ctx.calls.ShowRecalcButton, AnyTrustSheetMarked(m_ctx.F1Book1.workbook()));

        book.UpdateSwitch(wbview::kUpdateStored53, true);
        book.UpdateSwitch(wbview::kUpdateStored54, true);
        book.UpdateSwitch(wbview::kUpdateStored34, true);
    }

    if (failure) {
        return failureText(failure->number, failure->source, failure->description);
    }
    return std::nullopt;
}

void Trusts::btnRecalcTrust_Click() {
    mnuEditRecalcTrust_Click();
    m_ctx.F1Book1.SetFocus();
}

std::string Trusts::failureText(int number, const std::string& source,
                                const std::string& description) {
    return ErrorReportText(number, source, "Recalc Trust", description);
}

void Trusts::showMessage(const std::string& text) {
    m_ctx.ui.messageBox({text, kAppTitle, ui::Buttons::OK, ui::Icon::Exclamation});
}

} // namespace dnmc
