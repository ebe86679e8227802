// The start and end of an in-cell edit, a refused entry, and the change of a drawing object.
#include "common/trim.h"
#include "dnmc/case/casecontext.h"
#include "dnmc/case/entrytext.h"
#include "dnmc/case/figurecells.h"
#include "dnmc/case/gridguards.h"
#include "dnmc/case/strings.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/worksheet/entryrules.h"
#include "dnmc/worksheet/sheettables.h"
#include "dnmc/worksheet/worksheet.h"
#include "uiservices/uiservices.h"
#include "wbcore/error.h"
#include "wbcore/errornumbers.h"
#include "wbview/f1book.h"

#include <utility>

namespace dnmc {

using namespace worksheet;

namespace {
constexpr std::string_view kPseudoProtected = "PseudoProtected";
constexpr std::string_view kDrillDownTag = "DrillDown";
constexpr int kEntryTruncatedMessage = 17;
// The validation tag is read without the spaces around it; a tab stays part of it.
constexpr std::string_view kTagBlanks = " ";

// The active cell's validation tag, read without the spaces around it.
std::string activeValidationTag(wbview::F1Book& book) {
    std::string rule;
    std::string text;
    book.GetValidation(rule, text);
    return std::string(common::trimmed(rule, kTagBlanks));
}
} // namespace

bool Worksheet::onDrillDownLine() const {
    return activeValidationTag(m_book) == kDrillDownTag;
}

void Worksheet::CellEditStarting(bool& cancel) {
    const std::string tag = activeValidationTag(m_book);
    if (tag == kPseudoProtected) {
        m_ctx.ui.beep();
        cancel = true;
        return;
    }
    if (tag == kDrillDownTag) {
        cancel = true;
        // The double-click or digit key that started this edit has opened the window already;
        // any other edit of the line the grid starts is a key typed on it (Edit from the menu
        // opens the window itself).
        const CellAddress here{m_book.Sheet(), m_book.ActiveRow(), m_book.ActiveCol()};
        if (m_justDrilled != here) {
            drillDown(activeReference(), OpenedBy::Key);
        }
    }
    m_justDrilled.reset();
    m_editStartValue = m_book.Text();
}

void Worksheet::CellEditEnding(std::string& entry) {
    m_heldBack.reset();
    m_ctx.DirtyFlag = true;
    if (isMisplacedSlash(entry, m_book.NumberFormat())) {
        m_book.CancelEdit();
        m_ctx.ui.beep();
        return;
    }
    entry = withoutDollars(entry);
    if (cutToEntryLength(entry)) {
        message(LoadResString(kEntryTruncatedMessage));
    }
    if (entry == m_editStartValue) {
        return;
    }
    const CellAddress here{m_book.Sheet(), m_book.ActiveRow(), m_book.ActiveCol()};
    // A per-cent cell or a fraction line refuses here what its own rule would let pass as
    // another figure than the one meant ("6%" read as 0.06 per cent, 5 or -0.5 as a
    // probability): the message, and the edit abandoned with the cell as it was. Another
    // character in a per-cent cell of digits only gets the cell's own refusal, as its rule
    // would give it.
    if (const FigureFault fault = figureFault(entry, {here.sheet, here.row, here.col});
        fault != FigureFault::None) {
        if (fault == FigureFault::NotDigits) {
            std::string rule;
            std::string tag;
            m_book.GetValidation(rule, tag);
            int action = 0;
            EntryRejected(entry, here.sheet, here.row, here.col, tag, action);
        } else {
            message(std::string(figureFaultMessage(fault)));
        }
        m_book.CancelEdit();
        return;
    }
    // An entry the cell refuses goes on to EntryRejected, which hands on only what it takes
    // into the cell after all: a refused entry neither warns nor marks an overridable cell.
    if (!m_book.workbook().entryIsValid(here.sheet, here.row, here.col, entry)) {
        m_heldBack = here;
        return;
    }
    handOn(entry);
}

void Worksheet::handOn(const std::string& entry) {
    const std::string reference = activeReference();
    call(m_ctx.calls.TrustDirtCheck, reference, entry);
    EnableLifeTableChoice(reference, entry);
    Override();
    if (sameCell(reference, m_book.DefinedName("dcDeathDate_W")) ||
        sameCell(reference, m_book.DefinedName("dcDeathDate_H"))) {
        SetFamilyBizRows(reference, entry);
    }
}

void Worksheet::EntryRejected(std::string& entry, int sheet, int row, int col,
                              const std::string& tag, int& action) {
    const CellAddress refused{sheet, row, col};
    const bool heldBack = std::exchange(m_heldBack, std::nullopt) == refused;
    Rejection answer = decideRejection(m_book.workbook(), entry, sheet, row, col, tag);
    if (!answer.message.empty()) {
        message(answer.message);
    } else if (answer.beep) {
        m_ctx.ui.beep();
    }
    if (answer.reinstateDefault) {
        m_book.CancelEdit();
        try {
            // The default formula goes back into the refused cell, whichever cell is active.
            if (m_book.Sheet() != sheet) {
                throw wb::WorkbookError(wb::ErrorNumber::BadArgument,
                                        "the refused cell is not on the sheet shown");
            }
            if (m_book.ActiveRow() != row || m_book.ActiveCol() != col) {
                m_book.SetActiveCell(row, col);
            }
            DeOverride();
        } catch (const wb::WorkbookError&) {
            answer = numberCheckFailed(m_book.workbook(), sheet, row, col);
            message(answer.message);
        }
    } else if (heldBack && answer.action == 2 &&
               answer.entry != m_book.workbook().EntrySRC(sheet, row, col) &&
               refused == CellAddress{m_book.Sheet(), m_book.ActiveRow(), m_book.ActiveCol()}) {
        // The refusal takes a changed entry after all (a rounded one, say): it is an edit of
        // the cell like any other.
        handOn(answer.entry);
    }
    entry = answer.entry;
    action = answer.action;
}

void Worksheet::TrustInputChanged() {
    m_ctx.DirtyFlag = true;
    const ValueChangeRule* rule = valueChangeRule(m_book.Sheet());
    {
        // Both switches are off while the sheet is marked and on afterwards, whatever they
        // were before.
        const OnExit switchesOn([&] {
            m_book.UpdateSwitch(wbview::kUpdateStored53, true);
            m_book.UpdateSwitch(wbview::kUpdateStored54, true);
        });
        m_book.UpdateSwitch(wbview::kUpdateStored53, false);
        m_book.UpdateSwitch(wbview::kUpdateStored54, false);
        if (rule != nullptr) {
            if (rule->commutation) {
                m_ctx.hRecalcNeeded(*rule->commutation) = true;
            }
            if (rule->note) {
                m_book.TextRC(kRecalcNoteRow, kRecalcNoteCol, kRecalcNote);
            }
            if (rule->shadeGratSchedule) {
                ShadeGratSchedule();
            }
        }
    }
    if (rule != nullptr && rule->showRecalcButton) {
        call(m_ctx.calls.ShowRecalcButton, true);
    }
}

} // namespace dnmc
