// CellEditor: the in-cell edit and the path of a typed key of one F1Book. A key raises
// CellKeyDown and CellKeyPress, then goes to the open edit or to the grid's own handling
// (moving the active cell or the selection, starting an edit); an edit runs from
// CellEditStarting through the commit (CellEditEnding, the validation of the entry,
// EntryRejected, the write between RecalcBegins and RecalcEnds). F1Book documents the order
// of the events; this class keeps the state between them.
#pragma once

#include <string>

namespace wbview {

class F1Book;

class CellEditor {
public:
    explicit CellEditor(F1Book& book);

    /// How a commit ended: the entry was taken, the cell refused it (EntryRejected dropped it
    /// or handed back the cell's own content), a handler called CancelEdit, or the ending
    /// handler set cancel and the edit stays open.
    enum class Commit { Ended, Refused, Abandoned, KeptOpen };

    bool isEditing() const { return m_editing; }
    /// Inside CellEditEnding of a commit, when the edit is already being ended.
    bool isCommitting() const { return m_committing; }
    /// The text of the open edit, "" when none is open.
    std::string text() const;

    /// Starts an edit of the active cell with its entry (StartEdit).
    void start() { begin({}, false); }
    /// Commits an open edit as Enter does, unless it is already being committed (EndEdit).
    void end();
    /// Abandons an open edit; the cell keeps its content (CancelEdit).
    void cancel();
    /// Commits the open edit.
    Commit commit();

    /// One key typed into the grid or its open editor: its virtual-key code, the ShiftState
    /// bits and the character it types ("" for none).
    void handleKey(int keyCode, int shift, const std::string& character);

private:
    void begin(const std::string& initial, bool fromTyping);
    // Opens the editor on a cell with a text, scrolling the cell into view when asked.
    void open(int sheet, int row, int col, const std::string& text, bool scrollTo);
    void typed(const std::string& character);
    void writeEntry(int sheet, int row, int col, const std::string& entry);
    bool isLocked(int row, int col) const;
    void moveAfterKey(int keyCode, bool shifted);
    void extendSelection(int dRow, int dCol);
    void moveToUnlocked(bool forward, bool acrossRows);

    F1Book& m_book;
    bool m_editing = false;
    bool m_committing = false; // inside CellEditEnding of a commit
    unsigned m_generation = 0; // changes whenever an edit opens or closes
    int m_sheet = 1;           // the cell being edited
    int m_row = 1;
    int m_col = 1;
};

} // namespace wbview
