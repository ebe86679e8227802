// Overridable default formulas: the yellow-cell test, the typed-over and reinstated marks,
// Reinstate Formula (F7) and Edit (F2).
#include "dnmc/case/casecontext.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/worksheet/entryrules.h"
#include "dnmc/worksheet/sheettables.h"
#include "dnmc/worksheet/worksheet.h"
#include "uiservices/uiservices.h"
#include "wbview/f1book.h"

namespace dnmc {

using namespace worksheet;

bool Worksheet::IsYellowCell() const {
    int pattern = 0;
    wb::Color fore = 0;
    wb::Color back = 0;
    m_book.GetPattern(pattern, fore, back);
    return fore == kYellowCellColor;
}

// The override table's entry whose workbook name defines the active cell. Only the entries of
// the sheet shown can name a cell of it, so only their definitions are read.
const OverrideCell* Worksheet::findOverride() const {
    const int sheet = m_book.Sheet();
    const std::string reference = activeReference();
    if (reference.empty()) {
        return nullptr;
    }
    for (const OverrideCell& cell : overrideCells()) {
        if (cell.sheet == sheet && sameCell(reference, m_book.DefinedName(cell.cell))) {
            return &cell;
        }
    }
    return nullptr;
}

// Sets the colour and the italic style of the active cell's font; name, size (with its
// fractional points) and the other styles stay. Only the active cell is marked, whatever
// range is selected.
void Worksheet::markActiveCell(unsigned color, bool typedOver) {
    const int row = m_book.ActiveRow();
    const int col = m_book.ActiveCol();
    const wb::CellFormat format = m_book.cellFormat(row, col);
    wb::Font font = format.font();
    font.italic = typedOver;
    font.color = color;
    m_book.cellFormat(row, col, format.withFont(font));
}

void Worksheet::Override() {
    const OverrideCell* cell = findOverride();
    if (cell == nullptr) {
        return;
    }
    switch (cell->message) {
    case OverrideMessage::None:
        break;
    case OverrideMessage::FactorWarning:
        message(std::string(factorWarningText()));
        break;
    case OverrideMessage::OverrideWarning:
        ShowOverrideWarning();
        break;
    }
    markActiveCell(kOverriddenFontColor, true);
    // No recalculation here: the grid writes the entry right after the edit-end handler and
    // recalculates what depends on it then, while a whole recalculation now would abandon the
    // edit being committed.
}

void Worksheet::DeOverride() {
    const OverrideCell* cell = findOverride();
    if (cell == nullptr) {
        m_ctx.ui.beep();
        return;
    }
    m_book.Formula(reinstatedFormula(*cell));
    call(m_ctx.calls.TrustDirtCheck, activeReference(), std::string());
    markActiveCell(kReinstatedFontColor, false);
    m_book.Recalc();
}

void Worksheet::ShowOverrideWarning() {
    message(std::string(overrideWarningText()));
}

void Worksheet::mnuEditDeOverride_Click() {
    if (!trustCommandsApply(m_book.Sheet())) {
        return;
    }
    guarded("mnuEditDeOverride_Click", [&] {
        DeOverride();
        m_book.Recalc();
    });
}

void Worksheet::mnuEditEditF2_Click(OpenedBy openedBy) {
    guarded("mnuEditEditF2_Click", [&] {
        // The edit of a drill-down line would open its screen; Edit opens it here, so that
        // the screen learns whether the key F2 or the mouse chose Edit.
        if (onDrillDownLine()) {
            m_justDrilled.reset();
            drillDown(activeReference(), openedBy);
        } else {
            m_book.StartEdit();
        }
        m_ctx.YellowCellEditing = false;
        if (IsYellowCell()) {
            m_ctx.YellowCellEditing = true;
        }
    });
}

} // namespace dnmc
