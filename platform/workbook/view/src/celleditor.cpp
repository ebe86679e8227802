/*
 * CellEditor runs in-cell editing for an F1Book: it decides whether an edit may open, keeps the
 * edited cell's sheet, row and column while the grid's line editor is open, and turns the typed
 * text into a cell entry. Keys arrive through handleKey, which fires CellKeyDown and CellKeyPress
 * first, then sends printable text to typed and editing or movement keys to commit, cancel or the
 * move helpers. commit fires CellEditEnding, closes the editor, checks validation through
 * EntryRejected, then hands over to writeEntry, which brackets the write with RecalcBegins and
 * RecalcEnds. A generation counter, raised by every open and cancel, lets commit notice that a
 * handler closed or reopened the edit while it waited.
 */
#include "celleditor.h"

#include "gridview.h"
#include "uiservices/uiservices.h"
#include "wbcore/error.h"
#include "wbview/f1book.h"

#include <algorithm>

namespace wbview {

namespace {
// Ctrl plus a key in this range types nothing in handleKey.
constexpr int kKeyA = 'A'; // letters' key codes are their capitals
constexpr int kKeyZ = 'Z';
} // namespace

CellEditor::CellEditor(F1Book& book) : m_book(book) {}

// Empty while no edit is open, otherwise the live text in the grid's editor.
std::string CellEditor::text() const {
    return m_editing ? m_book.m_grid->editor()->text().toStdString() : std::string();
}

// --- the edit ------------------------------------------------------------------------------------

void CellEditor::begin(const std::string& initial, bool fromTyping) {
    // A second begin during an edit is ignored, so typing never restarts it.
    if (m_editing) {
        return;
    }
    const int row = m_book.ActiveRow();
    const int col = m_book.ActiveCol();
    // A locked cell under protection only beeps, and CellEditStarting is not fired.
    if (isLocked(row, col)) {
        m_book.m_services.beep();
        return;
    }
    bool cancel = false;
    if (m_book.events.CellEditStarting) {
        m_book.events.CellEditStarting(m_book.EntryRC(row, col), cancel);
    }
    // The handler may have cancelled, opened an edit itself or moved the active cell; opening now
    // would edit the wrong cell, so any of these stops it.
    if (cancel || m_editing || m_book.ActiveRow() != row || m_book.ActiveCol() != col) {
        return;
    }
    // Typing replaces the content with the typed text (empty for Backspace or Delete); otherwise
    // the editor opens on the cell's current entry.
    open(m_book.m_sheet, row, col, fromTyping ? initial : m_book.EntryRC(row, col), true);
}

void CellEditor::open(int sheet, int row, int col, const std::string& text, bool scrollTo) {
    m_editing = true;
    // A new generation marks a new edit, even on the same cell.
    ++m_generation;
    m_sheet = sheet;
    m_row = row;
    m_col = col;
    if (scrollTo)
        m_book.m_grid->ensureVisible(row, col);
    m_book.m_grid->openEditor(QString::fromStdString(text));
}

void CellEditor::cancel() {
    if (!m_editing) {
        return;
    }
    m_editing = false;
    // Raising the generation here too lets a commit that is waiting on a handler see its edit as
    // gone.
    ++m_generation;
    m_book.m_grid->closeEditor();
}

void CellEditor::end() {
    // Inside the commit's own handlers the edit is already being ended.
    if (m_editing && !m_committing) {
        commit();
    }
}

// Ended when nothing is open or the entry was written, Abandoned when a handler closed or replaced
// the edit, KeptOpen when CellEditEnding cancelled, Refused when validation turned the entry away.
CellEditor::Commit CellEditor::commit() {
    if (!m_editing) {
        return Commit::Ended;
    }
    F1BookEvents& events = m_book.events;
    std::string entry = m_book.m_grid->editor()->text().toStdString();
    bool cancel = false;
    const auto generation = m_generation;
    if (events.CellEditEnding) {
        // While set, end() called from the handler does not commit again; it is reset before the
        // exception is rethrown.
        m_committing = true;
        try {
            events.CellEditEnding(entry, cancel);
        } catch (...) {
            m_committing = false;
            throw;
        }
        m_committing = false;
    }
    // The edit the handler saw is no longer this one, so nothing is written.
    if (!m_editing || m_generation != generation) {
        return Commit::Abandoned;
    }
    if (cancel) {
        // The editor stays open with its text, for the user to change.
        return Commit::KeptOpen;
    }
    // Copied because later handlers may open another edit, which would overwrite these fields.
    const int sheet = m_sheet;
    const int row = m_row;
    const int col = m_col;
    // The editor closes before validation and the write, so their events find no edit open.
    this->cancel();
    if (!m_book.workbook().entryIsValid(sheet, row, col, entry)) {
        int action = 0;
        if (events.EntryRejected) {
            // The handler is given the cell's own validation text to show.
            const std::string text = m_book.formatAt(sheet, row, col).validation().text;
            events.EntryRejected(entry, sheet, row, col, text, action);
        }
        // A refusal (the entry dropped, or the cell's own content handed back) leaves the
        // cell as it was and active, so that the next try lands in it.
        if (action != 2 || entry == m_book.workbook().EntrySRC(sheet, row, col)) {
            // Refused leaves the cell's content untouched.
            m_book.changed();
            return Commit::Refused;
        }
    }
    writeEntry(sheet, row, col, entry);
    return Commit::Ended;
}

void CellEditor::writeEntry(int sheet, int row, int col, const std::string& entry) {
    F1BookEvents& events = m_book.events;
    if (events.RecalcBegins)
        events.RecalcBegins();
    try {
        // RecalcEnds is fired on both the failing and the normal path, so each RecalcBegins gets
        // its pair.
        m_book.workbook().EntrySRC(sheet, row, col, entry);
    } catch (const wb::WorkbookError&) {
        // A formula that does not read: the cell keeps its content and the user gets the
        // typed text back to mend.
        if (events.RecalcEnds)
            events.RecalcEnds();
        m_book.m_services.beep();
        // The typed text comes back only if that cell is still active on the shown sheet; the view
        // is not scrolled to it.
        if (sheet == m_book.m_sheet && m_book.ActiveRow() == row && m_book.ActiveCol() == col)
            open(sheet, row, col, entry, false);
        return;
    }
    if (events.RecalcEnds)
        events.RecalcEnds();
    m_book.changed();
}

bool CellEditor::isLocked(int row, int col) const {
    // A cell counts as locked only while the view is protected and the cell's format is locked.
    return m_book.view().protection &&
           m_book.formatAt(m_book.m_sheet, row, col).protection().locked;
}

// --- keys ----------------------------------------------------------------------------------------

void CellEditor::handleKey(int keyCode, int shift, const std::string& character) {
    // A disabled book ignores keys and fires no events.
    if (!m_book.isEnabled()) {
        return;
    }
    F1BookEvents& events = m_book.events;
    int code = keyCode;
    // CellKeyDown can swallow the key by setting the code to 0; a code that is already 0 is not
    // reported.
    if (code != 0 && events.CellKeyDown) {
        events.CellKeyDown(code, shift);
        if (code == 0) {
            return;
        }
    }
    // Only Control without Alt counts here; combinations with Alt fall through to the typing
    // below.
    if ((shift & (ShiftState::Control | ShiftState::Alt)) == ShiftState::Control) {
        // A control key types nothing; Ctrl+A selects the text being typed, as in any text box.
        if (m_editing && code == kKeyA) {
            m_book.m_grid->editor()->selectAll();
        }
        if (code >= kKeyA && code <= kKeyZ) {
            return;
        }
    }
    // The character the key types: printable text, or Backspace, Enter and Esc.
    int ascii = 0;
    if (!character.empty()) {
        // KeyAscii is the character's code: Latin-1 characters keep theirs, others give "?".
        const QString text = QString::fromStdString(character);
        // Only the first character counts: é keeps 233, while € is above 255 and gives '?'.
        ascii = text.isEmpty() ? 0 : (text.at(0).unicode() < 256 ? text.at(0).unicode() : '?');
    } else if ((shift & (ShiftState::Control | ShiftState::Alt)) == 0 &&
               (code == Key::Backspace || code == Key::Enter || code == Key::Escape)) {
        // These keys report their own key code as the character.
        ascii = code;
    }
    if (ascii != 0 && events.CellKeyPress) {
        const int before = ascii;
        events.CellKeyPress(ascii);
        if (ascii == 0) {
            return;
        }
        // A handler that swaps one printable character for another has the new one typed; a change
        // to Backspace, Enter or Escape has no such effect.
        if (ascii != before && ascii >= 32 && ascii < 256 && !character.empty()) {
            typed(QString(QChar(ascii)).toStdString());
            return;
        }
    }
    if (!character.empty()) {
        typed(character);
        return;
    }
    const bool shifted = (shift & ShiftState::Shift) != 0;
    if (m_editing) {
        QLineEdit* editor = m_book.m_grid->editor();
        switch (code) {
        case Key::Enter:
        case Key::Tab:
        case Key::Up:
        case Key::Down:
            // The move happens only when the entry went in and no edit was reopened, as writeEntry
            // does after a bad formula; a refused or kept edit stays where it is.
            if (commit() == Commit::Ended && !m_editing) {
                moveAfterKey(code, shifted);
            }
            return;
        case Key::Escape:
            cancel();
            return;
        case Key::Backspace:
            editor->backspace();
            return;
        case Key::Delete:
            editor->del();
            return;
        case Key::Left:
            editor->cursorBackward(shifted);
            return;
        case Key::Right:
            editor->cursorForward(shifted);
            return;
        case Key::Home:
            editor->home(shifted);
            return;
        case Key::End:
            editor->end(shifted);
            return;
        // Other keys do nothing while editing.
        default:
            return;
        }
    }
    switch (code) {
    case Key::Enter:
    case Key::Tab:
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
    case Key::PageUp:
    case Key::PageDown:
    case Key::Home:
        moveAfterKey(code, shifted);
        return;
    case Key::F2:
        start();
        return;
    case Key::Backspace:
        begin({}, true);
        return;
    case Key::Delete:
        // Clearing a cell is an edit with an empty entry, through the same events.
        begin({}, true);
        // end commits the empty entry at once; if begin refused a locked cell, nothing is open and
        // end does nothing.
        end();
        return;
    default:
        return;
    }
}

void CellEditor::typed(const std::string& character) {
    // During an edit the text goes in at the cursor; otherwise it starts a new edit on the active
    // cell.
    if (m_editing) {
        m_book.m_grid->editor()->insert(QString::fromStdString(character));
    } else {
        begin(character, true);
    }
}

void CellEditor::moveAfterKey(int code, bool shifted) {
    const GridView& grid = *m_book.m_grid;
    const auto& v = m_book.view();
    int row = v.activeRow;
    int col = v.activeCol;
    switch (code) {
    case Key::Enter:
        moveToUnlocked(!shifted, false);
        return;
    case Key::Tab:
        moveToUnlocked(!shifted, true);
        return;
    case Key::Up:
    case Key::Down:
        if (shifted) {
            extendSelection(code == Key::Down ? 1 : -1, 0);
            return;
        }
        row = grid.stepRow(row, code == Key::Down ? 1 : -1);
        break;
    case Key::Left:
    case Key::Right:
        if (shifted) {
            extendSelection(0, code == Key::Right ? 1 : -1);
            return;
        }
        col = grid.stepCol(col, code == Key::Right ? 1 : -1);
        break;
    case Key::PageUp:
    case Key::PageDown: {
        // A page is one less than the number of row bands, and at least one: 21 bands give 20
        // steps, while 0 or 1 band give 1.
        const int page = std::max(1, static_cast<int>(grid.rowBands().size()) - 1);
        for (int i = 0; i < page; ++i) {
            row = grid.stepRow(row, code == Key::PageDown ? 1 : -1);
        }
        break;
    }
    case Key::Home:
        // Home keeps the row and goes to the column stepCol gives one step right of column 0.
        col = grid.stepCol(0, 1);
        break;
    default:
        return;
    }
    // moveActive is called only when the step actually reached another cell.
    if (row != v.activeRow || col != v.activeCol) {
        m_book.moveActive(row, col, false, true);
    }
}

// Shift+arrow: the selection's far corner moves one shown row or column; the active cell stays.
void CellEditor::extendSelection(int dRow, int dCol) {
    GridView& grid = *m_book.m_grid;
    auto& v = m_book.view();
    // The far corner is the one not on the active cell: active row 5 in rows 2 to 5 gives endRow
    // 2.
    const auto& g = v.selection.front();
    int endRow = g.row1 == v.activeRow ? g.row2 : g.row1;
    int endCol = g.col1 == v.activeCol ? g.col2 : g.col1;
    if (dRow != 0)
        endRow = grid.stepRow(endRow, dRow);
    if (dCol != 0)
        endCol = grid.stepCol(endCol, dCol);
    // The selection becomes one range spanning active cell and far corner, and any other ranges
    // are dropped.
    v.selection = {wb::CellRange{std::min(v.activeRow, endRow), std::min(v.activeCol, endCol),
                                 std::max(v.activeRow, endRow), std::max(v.activeCol, endCol)}};
    grid.ensureVisible(endRow, endCol);
    grid.viewport()->update();
    if (m_book.events.SelectionMoved)
        m_book.events.SelectionMoved();
}

// Enter walks down the columns, Tab across the rows; under protection only unlocked cells
// are stops, without it every shown cell is.
void CellEditor::moveToUnlocked(bool forward, bool acrossRows) {
    const GridView& grid = *m_book.m_grid;
    const auto& v = m_book.view();
    const int dir = forward ? 1 : -1;
    int row = v.activeRow;
    int col = v.activeCol;
    // Without protection there is one step and no wrapping.
    if (!v.protection) {
        if (acrossRows) {
            col = grid.stepCol(col, dir);
        } else {
            row = grid.stepRow(row, dir);
        }
        m_book.moveActive(row, col, false, true);
        return;
    }
    // Only a formatted cell can be unlocked, so the stops come from the sheet's formats:
    // ordered down the columns for Enter, along the rows for Tab, wrapping round the view.
    std::vector<std::pair<int, int>> stops; // (major, minor) in walking order
    m_book.workbook().forEachFormattedCell(
        m_book.m_sheet, [&](int r, int c, const wb::CellFormat& format) {
            // A stop must be unlocked, inside the view's maximum row and column, and in a shown
            // row and column.
            if (!format.protection().locked && r <= v.maxRow && c <= v.maxCol && grid.rowShown(r) &&
                grid.colShown(c)) {
                // Tab stores (row, col) and Enter (col, row), so sorting gives the order each key
                // walks in.
                stops.push_back(acrossRows ? std::pair{r, c} : std::pair{c, r});
            }
        });
    // With no unlocked stop the active cell stays put.
    if (stops.empty()) {
        return;
    }
    std::sort(stops.begin(), stops.end());
    const std::pair<int, int> here = acrossRows ? std::pair{row, col} : std::pair{col, row};
    std::pair<int, int> next;
    if (forward) {
        // The first stop after here, or the first of all when here is at or past the last: with
        // stops (1,2) and (3,0), (1,2) gives (3,0) and (3,0) wraps to (1,2).
        const auto it = std::upper_bound(stops.begin(), stops.end(), here);
        next = it == stops.end() ? stops.front() : *it;
    } else {
        // The last stop before here, wrapping to the very last when none comes before it.
        const auto it = std::lower_bound(stops.begin(), stops.end(), here);
        next = it == stops.begin() ? stops.back() : *std::prev(it);
    }
    if (acrossRows) {
        m_book.moveActive(next.first, next.second, false, true);
    } else {
        m_book.moveActive(next.second, next.first, false, true);
    }
}

} // namespace wbview
