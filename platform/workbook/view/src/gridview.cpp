#include "gridview.h"

#include "celleditor.h"
#include "cellpaint.h"
#include "wbcore/reftext.h"
#include "wbview/f1book.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

namespace wbview {

namespace {

constexpr int kRowHeadingWidth = 40;
// Pixels kept free at both sides of a cell's text.
constexpr int kTextPadding = 2;

} // namespace

int virtualKeyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Backspace:
        return Key::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::Enter;
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_PageUp:
        return Key::PageUp;
    case Qt::Key_PageDown:
        return Key::PageDown;
    case Qt::Key_End:
        return Key::End;
    case Qt::Key_Home:
        return Key::Home;
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Right:
        return Key::Right;
    case Qt::Key_Down:
        return Key::Down;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return Key::Delete;
    case Qt::Key_Space:
        return 32;
    default:
        break;
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return qtKey; // Qt's codes of digits and letters are their ASCII codes
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return qtKey;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        return 112 + (qtKey - Qt::Key_F1);
    }
    return 0;
}

GridView::GridView(F1Book& book) : QAbstractScrollArea(&book), m_book(book) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(false);
    m_editor = new QLineEdit(viewport());
    m_editor->setFrame(false);
    m_editor->hide();
    m_editor->installEventFilter(this);
    m_objects = std::make_unique<ObjectLayer>(book, viewport());
}

std::pair<int, int> GridView::frozenRows() const {
    const auto& v = m_book.view();
    if (v.fixedRows <= 0) {
        return {1, 0};
    }
    return {v.fixedRow, std::min(v.maxRow, v.fixedRow + v.fixedRows - 1)};
}

std::pair<int, int> GridView::frozenCols() const {
    const auto& v = m_book.view();
    if (v.fixedCols <= 0) {
        return {1, 0};
    }
    return {v.fixedCol, std::min(v.maxCol, v.fixedCol + v.fixedCols - 1)};
}

// Rows before the frozen block are not part of the view; the scrolled part follows it.
int GridView::firstScrollRow() const {
    const auto& v = m_book.view();
    return v.fixedRows > 0 ? v.fixedRow + v.fixedRows : 1;
}

int GridView::firstScrollCol() const {
    const auto& v = m_book.view();
    return v.fixedCols > 0 ? std::max(v.minCol, v.fixedCol + v.fixedCols) : v.minCol;
}

bool GridView::rowShown(int row) const {
    const auto [f1, f2] = frozenRows();
    const bool inRange =
        (row >= f1 && row <= f2) || (row >= firstScrollRow() && row <= m_book.view().maxRow);
    return inRange && m_book.layoutOf(m_book.m_sheet).rowHeight(row) > 0;
}

bool GridView::colShown(int col) const {
    const auto [f1, f2] = frozenCols();
    const bool inRange =
        (col >= f1 && col <= f2) || (col >= firstScrollCol() && col <= m_book.view().maxCol);
    return inRange && m_book.layoutOf(m_book.m_sheet).colWidth(col) > 0;
}

int GridView::stepRow(int from, int dir) const {
    const int limit = m_book.view().maxRow;
    for (int r = from + dir; r >= 1 && r <= limit; r += dir) {
        if (rowShown(r)) {
            return r;
        }
    }
    return from;
}

int GridView::stepCol(int from, int dir) const {
    const int limit = m_book.view().maxCol;
    for (int c = from + dir; c >= 1 && c <= limit; c += dir) {
        if (colShown(c)) {
            return c;
        }
    }
    return from;
}

int GridView::headingWidth() const {
    return m_book.ViewOption(kViewRowHeadings) ? kRowHeadingWidth : 0;
}

int GridView::headingHeight() const {
    return m_book.ViewOption(kViewColumnHeadings)
               ? twipsToPixels(m_book.layoutOf(m_book.m_sheet).defaultRowHeight())
               : 0;
}

namespace {

// The bands of one axis: the frozen lines first, then the scrolled ones from `firstScrolled`
// to `last`, from pixel `start` until `end`; lines of size 0 (hidden) take no band.
std::vector<Band> axisBands(int start, int end, std::pair<int, int> frozen, int firstScrolled,
                            int last, const std::function<int(int)>& size) {
    std::vector<Band> bands;
    int at = start;
    const auto add = [&](int index) {
        const int extent = size(index);
        if (extent > 0) {
            bands.push_back({index, at, extent});
            at += extent;
        }
    };
    for (int i = frozen.first; i <= frozen.second && at < end; ++i) {
        add(i);
    }
    for (int i = firstScrolled; i <= last && at < end; ++i) {
        add(i);
    }
    return bands;
}

} // namespace

std::vector<Band> GridView::rowBands() const {
    const auto& layout = m_book.layoutOf(m_book.m_sheet);
    const auto& v = m_book.view();
    return axisBands(headingHeight(), viewport()->height(), frozenRows(),
                     std::max(v.topRow, firstScrollRow()), v.maxRow,
                     [&](int r) { return twipsToPixels(layout.rowHeight(r)); });
}

std::vector<Band> GridView::colBands() const {
    const auto& layout = m_book.layoutOf(m_book.m_sheet);
    const auto& v = m_book.view();
    return axisBands(headingWidth(), viewport()->width(), frozenCols(),
                     std::max(v.leftCol, firstScrollCol()), v.maxCol,
                     [&](int c) { return twipsToPixels(layout.colWidth(c)); });
}

QRect GridView::cellRect(int row, int col) const {
    const auto rows = rowBands();
    const auto cols = colBands();
    const auto r =
        std::find_if(rows.begin(), rows.end(), [&](const Band& b) { return b.index == row; });
    const auto c =
        std::find_if(cols.begin(), cols.end(), [&](const Band& b) { return b.index == col; });
    if (r == rows.end() || c == cols.end()) {
        return {};
    }
    return QRect(c->pos, r->pos, c->size, r->size);
}

std::pair<int, int> GridView::cellAt(const QPoint& point) const {
    int row = 0;
    int col = 0;
    for (const auto& b : rowBands()) {
        if (point.y() >= b.pos && point.y() < b.pos + b.size) {
            row = b.index;
        }
    }
    for (const auto& b : colBands()) {
        if (point.x() >= b.pos && point.x() < b.pos + b.size) {
            col = b.index;
        }
    }
    return {row, col};
}

namespace {

// The largest first scrolled line of one axis that still fills the `space` pixels left after
// the frozen lines down to the `last` line.
int lastFirstLine(int space, std::pair<int, int> frozen, int firstScrolled, int last,
                  const std::function<int(int)>& size) {
    for (int i = frozen.first; i <= frozen.second; ++i) {
        space -= size(i);
    }
    int first = last;
    for (int i = last; i >= firstScrolled; --i) {
        space -= size(i);
        if (space < 0) {
            break;
        }
        first = i;
    }
    return std::max(firstScrolled, first);
}

} // namespace

int GridView::lastTopRow(int height) const {
    const auto& layout = m_book.layoutOf(m_book.m_sheet);
    return lastFirstLine(height - headingHeight(), frozenRows(), firstScrollRow(),
                         m_book.view().maxRow,
                         [&](int r) { return twipsToPixels(layout.rowHeight(r)); });
}

int GridView::lastLeftCol(int width) const {
    const auto& layout = m_book.layoutOf(m_book.m_sheet);
    return lastFirstLine(width - headingWidth(), frozenCols(), firstScrollCol(),
                         m_book.view().maxCol,
                         [&](int c) { return twipsToPixels(layout.colWidth(c)); });
}

void GridView::syncScrollBars() {
    // Showing or hiding a bar resizes the viewport, which calls this again: the running call
    // lays out for the final size already, so the nested one has nothing to add.
    if (m_syncing) {
        return;
    }
    m_syncing = true;
    // A layout that fails on the way (the memory running out in the scroll bars) leaves the
    // next call free to lay out anew, and the objects to the event loop's next turn.
    const auto synced = qScopeGuard([this, failures = std::uncaught_exceptions()] {
        m_syncing = false;
        if (std::uncaught_exceptions() > failures) {
            try {
                m_objects->syncFromLoop();
            } catch (const std::exception&) {
            }
        }
    });
    auto& v = m_book.view();
    const auto policy = [](int mode) {
        return mode == 0 ? Qt::ScrollBarAlwaysOff
                         : (mode == 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    };
    setHorizontalScrollBarPolicy(policy(v.hScrollMode));
    setVerticalScrollBarPolicy(policy(v.vScrollMode));
    // Which bars show, decided from the whole area: a bar "as needed" shows when the lines do
    // not fit beside the other bar, so each may tip the other (twice over at most). The ranges
    // are then those of that final viewport, and Qt, which shows such a bar for a range, shows
    // exactly these: ranges taken from the viewport as it stood would show and hide the bars
    // by turns.
    const QSize whole = contentsRect().size();
    const bool overlaid = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) != 0;
    const int barWidth = overlaid ? 0 : verticalScrollBar()->sizeHint().width();
    const int barHeight = overlaid ? 0 : horizontalScrollBar()->sizeHint().height();
    bool vBar = v.vScrollMode == 2;
    bool hBar = v.hScrollMode == 2;
    for (int pass = 0; pass < 2; ++pass) {
        if (v.vScrollMode == 1)
            vBar = lastTopRow(whole.height() - (hBar ? barHeight : 0)) > firstScrollRow();
        if (v.hScrollMode == 1)
            hBar = lastLeftCol(whole.width() - (vBar ? barWidth : 0)) > firstScrollCol();
    }
    const int lastTop = lastTopRow(whole.height() - (hBar ? barHeight : 0));
    const int lastLeft = lastLeftCol(whole.width() - (vBar ? barWidth : 0));
    v.topRow = std::clamp(v.topRow, firstScrollRow(), std::max(firstScrollRow(), lastTop));
    v.leftCol = std::clamp(v.leftCol, firstScrollCol(), std::max(firstScrollCol(), lastLeft));
    verticalScrollBar()->setRange(firstScrollRow(), lastTop);
    horizontalScrollBar()->setRange(firstScrollCol(), lastLeft);
    verticalScrollBar()->setPageStep(std::max(1, static_cast<int>(rowBands().size())));
    horizontalScrollBar()->setPageStep(std::max(1, static_cast<int>(colBands().size()) / 2));
    verticalScrollBar()->setValue(v.topRow);
    horizontalScrollBar()->setValue(v.leftCol);
    m_syncing = false;
    m_objects->sync();
}

namespace {

// The first scrolled row (or column) that shows `index` whole, given the current first one,
// the first that can scroll, the pixels left beside the frozen block, and each line's size in
// pixels: scrolling back when the line lies before the current first, else forward only as
// far as needed for its far edge to fit.
int scrolledStartShowing(int index, int current, int firstScroll, int space,
                         const std::function<int(int)>& size) {
    if (index < current) {
        return index;
    }
    int start = index;
    int used = size(index);
    while (start > current && start > firstScroll) {
        const int next = size(start - 1);
        if (used + next > space) {
            break;
        }
        used += next;
        --start;
    }
    return std::max(start, current);
}

} // namespace

void GridView::ensureVisible(int row, int col) {
    auto& v = m_book.view();
    const auto& layout = m_book.layoutOf(m_book.m_sheet);
    const auto rowPixels = [&](int r) { return twipsToPixels(layout.rowHeight(r)); };
    const auto colPixels = [&](int c) { return twipsToPixels(layout.colWidth(c)); };
    const auto [fr1, fr2] = frozenRows();
    if (row >= firstScrollRow() && !(row >= fr1 && row <= fr2)) {
        int space = viewport()->height() - headingHeight();
        for (int r = fr1; r <= fr2; ++r) {
            space -= rowPixels(r);
        }
        v.topRow = scrolledStartShowing(row, v.topRow, firstScrollRow(), space, rowPixels);
    }
    const auto [fc1, fc2] = frozenCols();
    if (col >= firstScrollCol() && !(col >= fc1 && col <= fc2)) {
        int space = viewport()->width() - headingWidth();
        for (int c = fc1; c <= fc2; ++c) {
            space -= colPixels(c);
        }
        v.leftCol = scrolledStartShowing(col, v.leftCol, firstScrollCol(), space, colPixels);
    }
    syncScrollBars();
}

void GridView::scrollContentsBy(int, int) {
    if (m_syncing) {
        return;
    }
    auto& v = m_book.view();
    v.topRow = verticalScrollBar()->value();
    v.leftCol = horizontalScrollBar()->value();
    if (m_book.isEditing()) {
        const QRect rect = cellRect(m_book.ActiveRow(), m_book.ActiveCol());
        m_editor->setGeometry(rect);
        m_editor->setVisible(!rect.isEmpty());
    }
    m_objects->sync();
    viewport()->update();
    if (m_book.events.GridNotify) {
        m_book.events.GridNotify(Notify::Scrolled, v.topRow, v.leftCol);
    }
    m_book.viewChanged();
}

void GridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    syncScrollBars();
    m_book.viewChanged();
}

void GridView::paintEvent(QPaintEvent*) {
    if (!m_book.Repaint()) {
        return;
    }
    QPainter p(viewport());
    // A paint has no caller to tell of a failure, and an exception out of it would end the
    // program: a paint that fails (memory ran out) leaves what it drew, and the next one tries
    // again.
    try {
        paintCells(p);
    } catch (const std::exception&) {
    }
}

void GridView::paintCells(QPainter& p) {
    const auto& wbook = m_book.workbook();
    const int sheet = m_book.m_sheet;
    const auto& v = m_book.view();
    p.fillRect(viewport()->rect(), colorOf(m_book.GridBackColor()));
    const auto rows = rowBands();
    const auto cols = colBands();
    const bool gridlines = m_book.ViewOption(kViewGridlines);

    // Where each text goes, worked out first: a text running over empty cells hides the
    // gridlines it covers. Measured on the laid-out line the text is then drawn from.
    const PlacedTexts placed = placeTexts(
        wbook, sheet, rows, cols,
        [&](int row, int col) -> const wb::CellFormat& { return m_book.formatAt(sheet, row, col); },
        [&](const wb::CellFormat& format, const QString& text) {
            return m_fonts.line(format.font(), text).size().width();
        },
        kTextPadding);

    // An input whose text runs on over empty cells takes them into its field: its fill and
    // its frame span the text, so that a long name does not end at the edge of its cell.
    std::vector<QRect> runFields;
    for (const PlacedText& t : placed.texts) {
        if (t.runsOver && isInput(*t.format)) {
            runFields.push_back(t.rect);
        }
    }
    // The field of a cell: its run field when it begins one, else the cell itself.
    const auto fieldOf = [&](const QRect& cell) {
        const auto field = std::find_if(runFields.begin(), runFields.end(), [&](const QRect& run) {
            return run.topLeft() == cell.topLeft();
        });
        return field != runFields.end() ? *field : cell;
    };

    // Fills, then gridlines, then the frames of the inputs, then texts, then the selection.
    for (const auto& r : rows) {
        for (const auto& c : cols) {
            const auto& pattern = m_book.formatAt(sheet, r.index, c.index).pattern();
            if (pattern.pattern != 0) {
                p.fillRect(fieldOf(QRect(c.pos, r.pos, c.size, r.size)), colorOf(pattern.fore));
            }
        }
    }
    if (gridlines) {
        drawGridlines(p, rows, cols, placed.underText, 1, QColor(192, 192, 192), false);
    }
    // An input is framed on the gridlines around it (where the cells before it draw theirs),
    // so that it reads as one on a sheet without gridlines too.
    const QColor frame(112, 112, 112);
    for (const auto& r : rows) {
        for (const auto& c : cols) {
            if (isInput(m_book.formatAt(sheet, r.index, c.index))) {
                const QRect box = fieldOf(QRect(c.pos, r.pos, c.size, r.size));
                const int left = box.left() - 1;
                const int right = box.left() + box.width() - 1;
                const int top = box.top() - 1;
                const int bottom = box.top() + box.height() - 1;
                p.fillRect(left, top, right - left + 1, 1, frame);
                p.fillRect(left, bottom, right - left + 1, 1, frame);
                p.fillRect(left, top, 1, bottom - top + 1, frame);
                p.fillRect(right, top, 1, bottom - top + 1, frame);
            }
        }
    }
    for (const PlacedText& t : placed.texts) {
        drawCellText(p, m_fonts, t.rect, kTextPadding, *t.format, t.value, t.text, true);
    }
    // Selection: a light wash over the selected cells and a frame round the active cell.
    for (const auto& range : v.selection) {
        if (range.row1 == range.row2 && range.col1 == range.col2) {
            continue;
        }
        for (const auto& r : rows) {
            for (const auto& c : cols) {
                if (r.index >= range.row1 && r.index <= range.row2 && c.index >= range.col1 &&
                    c.index <= range.col2) {
                    p.fillRect(QRect(c.pos, r.pos, c.size, r.size), QColor(0, 0, 128, 40));
                }
            }
        }
    }
    if (const QRect active = cellRect(v.activeRow, v.activeCol); !active.isEmpty()) {
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(fieldOf(active).adjusted(1, 1, -1, -1));
    }
    // Headings.
    p.setFont(font());
    p.setPen(Qt::black);
    if (headingHeight() > 0) {
        for (const auto& c : cols) {
            const QRect rect(c.pos, 0, c.size, headingHeight());
            p.fillRect(rect, QColor(224, 224, 224));
            p.drawRect(rect.adjusted(0, 0, -1, -1));
            p.drawText(rect, Qt::AlignCenter, QString::fromStdString(wb::columnLetters(c.index)));
        }
    }
    if (headingWidth() > 0) {
        for (const auto& r : rows) {
            const QRect rect(0, r.pos, headingWidth(), r.size);
            p.fillRect(rect, QColor(224, 224, 224));
            p.drawRect(rect.adjusted(0, 0, -1, -1));
            p.drawText(rect, Qt::AlignCenter, QString::number(r.index));
        }
    }
}

void GridView::openEditor(const QString& text) {
    const QRect rect = cellRect(m_book.ActiveRow(), m_book.ActiveCol());
    m_editor->setGeometry(rect.isEmpty() ? QRect(0, 0, 80, 20) : rect);
    m_editor->setText(text);
    m_editor->setCursorPosition(static_cast<int>(text.size()));
    m_editor->show();
    m_editor->setFocus();
}

void GridView::closeEditor() {
    // The grid takes the focus before the editor hides, so that the focus never wanders out
    // of the control on the way.
    if (m_editor->hasFocus()) {
        setFocus();
    }
    m_editor->hide();
    m_editor->clear();
    viewport()->update();
}

void GridView::mousePressEvent(QMouseEvent* event) {
    const auto [row, col] = cellAt(event->position().toPoint());
    if (m_book.isEditing()) {
        // An entry kept open or refused keeps its cell active: the click moves nowhere.
        const CellEditor::Commit commit = m_book.m_cellEditor->commit();
        if (commit == CellEditor::Commit::KeptOpen || commit == CellEditor::Commit::Refused) {
            return;
        }
    }
    if (m_book.events.GridNotify) {
        m_book.events.GridNotify(Notify::MouseDown, row, col);
    }
    if (row == 0 || col == 0) {
        if (m_book.events.GridNotify) {
            m_book.events.GridNotify(Notify::OutsideCells, row, col);
        }
        return;
    }
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= ShiftState::Shift;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= ShiftState::Control;
    if (event->modifiers() & Qt::AltModifier)
        shift |= ShiftState::Alt;
    const int button =
        event->button() == Qt::LeftButton ? 1 : (event->button() == Qt::RightButton ? 2 : 4);
    if (m_book.events.CellMouseDown) {
        const QPoint pos = event->position().toPoint();
        m_book.events.CellMouseDown(button, shift, pixelsToTwips(pos.x()), pixelsToTwips(pos.y()));
    }
    if (button != 1) {
        return;
    }
    m_book.moveActive(row, col, (shift & ShiftState::Shift) != 0, true);
    m_pressRow = row;
    m_pressCol = col;
    m_dragging = true;
    m_dragMoved = false;
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        return;
    }
    const auto [row, col] = cellAt(event->position().toPoint());
    if (row == 0 || col == 0) {
        return;
    }
    auto& v = m_book.view();
    const wb::CellRange range{std::min(m_pressRow, row), std::min(m_pressCol, col),
                              std::max(m_pressRow, row), std::max(m_pressCol, col)};
    if (v.selection.size() != 1 || !(v.selection.front() == range)) {
        v.selection = {range};
        m_dragMoved = true;
        viewport()->update();
    }
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = false;
    if (m_dragMoved && m_book.events.SelectionMoved) {
        m_book.events.SelectionMoved();
    }
    if (m_book.events.CellClick) {
        m_book.events.CellClick(m_pressRow, m_pressCol);
    }
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto [row, col] = cellAt(event->position().toPoint());
    if (row == 0 || col == 0 || event->button() != Qt::LeftButton) {
        return;
    }
    if (m_book.events.CellDblClick) {
        m_book.events.CellDblClick(row, col);
    }
    if (m_book.ActiveRow() == row && m_book.ActiveCol() == col && !m_book.isEditing()) {
        m_book.StartEdit();
    }
}

void GridView::handleQtKey(QKeyEvent* event) {
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= ShiftState::Shift;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= ShiftState::Control;
    if (event->modifiers() & Qt::AltModifier)
        shift |= ShiftState::Alt;
    if (event->key() == Qt::Key_Backtab) {
        shift |= ShiftState::Shift;
    }
    const int vk = virtualKeyOf(event->key());
    std::string text = event->text().toStdString();
    if (!text.empty() && (static_cast<unsigned char>(text[0]) < 32 || text[0] == 127)) {
        text.clear(); // control characters come from the key code
    }
    if (vk == 0 && text.empty()) {
        return;
    }
    m_book.m_cellEditor->handleKey(vk, shift, text);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    handleQtKey(event);
}

bool GridView::focusNextPrevChild(bool) {
    return false;
} // Tab belongs to the grid

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        handleQtKey(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (watched == m_editor && event->type() == QEvent::FocusOut) {
        m_book.focusLeft();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void GridView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    m_book.focusLeft();
}

} // namespace wbview
