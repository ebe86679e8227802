// The grid's click, double-click, selection, key and focus events: the selection kept off
// locked cells, the option group of sheet 3, the drill-down, the arrow keys turned into moves
// between input cells, and typing refused in locked cells.
#include "dnmc/case/casecontext.h"
#include "dnmc/case/gridguards.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/worksheet/entryrules.h"
#include "dnmc/worksheet/sheettables.h"
#include "dnmc/worksheet/worksheet.h"
#include "uiservices/uiservices.h"
#include "wbview/f1book.h"

namespace dnmc {

using namespace worksheet;
namespace Key = wbview::Key;

namespace {

// The three cells A63:A65 of the estate sub-schedules that act as one option group.
constexpr int kOptionSheet = sheets::EstateSub;
constexpr int kOptionFirstRow = 63;
constexpr int kOptionLastRow = 65;
constexpr std::string_view kOptionChosen = "\u00A4";   // the character of ANSI code 164
constexpr std::string_view kOptionUnchosen = "\u00A1"; // the character of ANSI code 161

// The proof sheet: its title rows stay in view above its first input row.
constexpr int kProofSheet = sheets::Proof;
constexpr int kProofFirstRow = 3;

// The digit keys 1 to 9 of the main keyboard (and 58) open the gross estate detail, a digit
// on the line of its schedule (1 for A to 9 for I).
constexpr int kFirstDigitKey = 49;
constexpr int kLastDigitKey = 58;
constexpr int kDigitZeroKey = 48;

constexpr int kEnterAscii = 13;
constexpr int kEscapeAscii = 27;
constexpr int kEqualsAscii = 61;

// Rows and columns of the exemption allocation sheet's input block B4:E13.
constexpr int kExemptFirstRow = 4;
constexpr int kExemptUpStop = 5;
constexpr int kExemptLastRow = 13;
constexpr int kExemptFirstCol = 2;
constexpr int kExemptRightStop = 4;
constexpr int kExemptLastCol = 5;

bool isUpKey(int keyCode) {
    return keyCode == Key::Up || keyCode == Key::PageUp;
}
bool isDownKey(int keyCode) {
    return keyCode == Key::Down || keyCode == Key::PageDown;
}

} // namespace

void Worksheet::CellClick(int row, int col) {
    m_justDrilled.reset();
    closeSplashOnFirstAction();
    const int sheet = m_book.Sheet();
    if (clickGuardsLockedCells(sheet) && activeCellLocked()) {
        const std::string& good = m_lastGoodSelection[static_cast<std::size_t>(sheet)];
        if (!good.empty()) {
            m_book.Selection(good);
        }
        return;
    }
    if (sheet == kOptionSheet && col == 1 && row >= kOptionFirstRow && row <= kOptionLastRow) {
        m_book.TextRC(row, 1, kOptionChosen);
        for (int other = kOptionFirstRow; other <= kOptionLastRow; ++other) {
            if (other != row) {
                m_book.TextRC(other, 1, kOptionUnchosen);
            }
        }
    }
    if (m_book.SelStartRow() < m_book.SelEndRow() || m_book.SelStartCol() < m_book.SelEndCol()) {
        const int r = m_book.ActiveRow();
        const int c = m_book.ActiveCol();
        m_book.SetSelection(r, c, r, c);
    }
}

void Worksheet::CellDblClick(int row, int col) {
    m_justDrilled.reset();
    const int sheet = m_book.Sheet();
    if (drillDown(referenceText(m_book.SheetName(sheet), row, col), OpenedBy::Mouse)) {
        m_justDrilled = CellAddress{sheet, row, col};
    }
}

void Worksheet::SelectionMoved() {
    m_justDrilled.reset();
    MenuEnableCheck();
    SetHelpIDs();
    if (m_book.Sheet() == kProofSheet && m_book.ActiveRow() <= kProofFirstRow) {
        const int col = m_book.ActiveCol();
        const RepaintGuard quiet(m_book, false);
        m_book.SetActiveCell(1, col);
        m_book.ShowActiveCell();
        m_book.SetActiveCell(kProofFirstRow, col);
    }
    const int sheet = m_book.Sheet();
    if (selectionGuardsLockedCells(sheet)) {
        std::string& good = m_lastGoodSelection[static_cast<std::size_t>(sheet)];
        if (activeCellLocked()) {
            if (!good.empty()) {
                const RepaintGuard quiet(m_book, false);
                m_book.Selection(good);
            }
        } else {
            good = m_book.Selection();
        }
    }
    m_book.Protection(true);
    m_book.UpdateSwitch(wbview::kUpdateStored53, true);
    m_book.UpdateSwitch(wbview::kUpdateStored54, true);
}

void Worksheet::CellKeyDown(int& keyCode, int) {
    m_justDrilled.reset();
    const int row = m_book.ActiveRow();
    const int col = m_book.ActiveCol();
    // The grid offers no object behind Object1438; its switch has no effect, so the step of a
    // key on row 21 has nothing to do here.
    if (keyCode >= kFirstDigitKey && keyCode <= kLastDigitKey) {
        const std::string reference = activeReference();
        const bool first = sameCell(reference, m_book.DefinedName("dcGrossEstCalc_H"));
        if (first || sameCell(reference, m_book.DefinedName("dcGrossEstCalc_W"))) {
            // The detail opens on the schedule the digit names, so that what the user types
            // there lands in that schedule's line and never in the total as an override.
            call(m_ctx.calls.GrossEstateSchedule, keyCode - kDigitZeroKey,
                 first ? Spouse::First : Spouse::Surviving, OpenedBy::Key);
            m_justDrilled = CellAddress{m_book.Sheet(), row, col};
        }
    }
    const int sheet = m_book.Sheet();
    if (const ArrowKeyRule* rule = arrowKeyRule(sheet)) {
        const auto queue = [&](const char* keys) {
            keyCode = 0;
            m_ctx.ui.sendKeys(keys);
        };
        if (row == rule->topRow) {
            if (isDownKey(keyCode)) {
                queue("{ENTER}");
            }
        } else if (rule->atBottom(row)) {
            if (isUpKey(keyCode)) {
                queue("+{ENTER}");
            }
        } else if (isUpKey(keyCode)) {
            queue("+{ENTER}");
        } else if (isDownKey(keyCode)) {
            queue("{ENTER}");
        }
        return;
    }
    if (sheet != kExemptionSheet) {
        return;
    }
    if (keyCode == Key::Up && row <= kExemptUpStop) {
        m_book.SetActiveCell(kExemptUpStop, col);
    }
    if (keyCode == Key::Right && col >= kExemptRightStop) {
        m_book.SetActiveCell(row, kExemptRightStop);
    }
    if (col == kExemptLastCol) {
        // Enter in the last column goes on to the first column of the next row, from the
        // last row back to the first. The key is used up by the move, so the grid does not
        // move on from the new cell.
        if (keyCode == Key::Enter) {
            m_book.SetActiveCell(row == kExemptLastRow ? kExemptFirstRow : row + 1,
                                 kExemptFirstCol);
            keyCode = 0;
        }
    } else if (keyCode == Key::Enter) {
        // EnterToTab: along the row instead of down the column.
        keyCode = 0;
        m_ctx.ui.sendKeys("{TAB}");
    }
}

void Worksheet::CellKeyPress(int& keyAscii) {
    if (keyAscii == kEscapeAscii) {
        closeSplashOnFirstAction();
    }
    if (keyAscii == kEqualsAscii) {
        keyAscii = 0;
    }
    // A character that would type into the cell is refused in a locked cell. Enter and Esc
    // type nothing: they go on moving and cancelling as the grid handles them.
    const bool types = keyAscii != kEnterAscii && keyAscii != kEscapeAscii;
    if (types && activeCellLocked()) {
        keyAscii = 0;
        m_ctx.ui.beep();
    }
    m_book.Protection(true);
}

void Worksheet::LostFocus() {
    // A message box of the program's own, shown while the grid ends an edit, takes the focus
    // for a moment; the grid goes on ending that edit. Only the user leaving the grid ends or
    // abandons an edit here.
    if (m_endingEdit) {
        return;
    }
    if (m_ctx.YellowCellEditing) {
        m_book.CancelEdit();
    }
    m_book.EndEdit();
}

} // namespace dnmc
