// GridView: the widget of an F1Book. It paints the cells of the control's sheet from the
// workbook's values (it never evaluates anything), lays out frozen title rows and columns and
// the scrolled part, hosts the in-cell editor, and turns mouse and key input into calls of the
// control, which raises the events.
//
// It paints itself rather than being a QTableView: a text runs on over empty cells to its
// right, frozen rows and columns scroll apart from the rest, and the printout draws its cells
// with the same cell painter (inputs plain, buttons left out, a list or box as its choice),
// none of which an item view's one-cell-one-delegate model allows.
#pragma once

#include "cellpaint.h"
#include "objectlayer.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

namespace wbview {

class F1Book;

class GridView : public QAbstractScrollArea {
public:
    explicit GridView(F1Book& book);

    /// The rows and columns visible now: frozen ones first, then the scrolled ones.
    std::vector<Band> rowBands() const;
    std::vector<Band> colBands() const;
    int headingWidth() const;
    int headingHeight() const;
    /// The first scrolled row and column (after the frozen ones).
    int firstScrollRow() const;
    int firstScrollCol() const;
    /// Frozen rows and columns as [first, last]; first > last when none.
    std::pair<int, int> frozenRows() const;
    std::pair<int, int> frozenCols() const;
    /// Whether a row or column is among the ones the view can show.
    bool rowShown(int row) const;
    bool colShown(int col) const;
    /// The next shown row or column from `from` in direction dir (+1 or -1); `from` itself
    /// when there is none.
    int stepRow(int from, int dir) const;
    int stepCol(int from, int dir) const;

    /// Brings the scroll bars in line with the control's limits and scrolled place.
    void syncScrollBars();
    /// Scrolls so that a cell in the scrolled part is fully visible.
    void ensureVisible(int row, int col);

    QLineEdit* editor() { return m_editor; }
    ObjectLayer& objects() { return *m_objects; }
    /// A Qt key press into the control's path of typed keys.
    void handleQtKey(QKeyEvent* event);
    void openEditor(const QString& text);
    void closeEditor();
    /// Where a row and column lie on screen (pixels), or an empty rect.
    QRect cellRect(int row, int col) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Paints the cells, the selection and the headings in view.
    void paintCells(QPainter& p);
    // The cell under a point of the viewport: row and column, 0 for none (a heading gives the
    // other one as 0).
    std::pair<int, int> cellAt(const QPoint& point) const;
    // The last top row (left column) that still fills a viewport of that height (width).
    int lastTopRow(int height) const;
    int lastLeftCol(int width) const;

    F1Book& m_book;
    QLineEdit* m_editor = nullptr;
    std::unique_ptr<ObjectLayer> m_objects;
    FontCache m_fonts;
    bool m_syncing = false;
    bool m_dragging = false;
    bool m_dragMoved = false;
    int m_pressRow = 0;
    int m_pressCol = 0;
};

using wb::pixelsToTwips;
using wb::twipsToPixels;

/// The platform's virtual-key code and shift bits of a Qt key event; 0 for keys without one.
int virtualKeyOf(int qtKey);

} // namespace wbview
