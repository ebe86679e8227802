/*
 * Presents one workbook as a Qt widget and forwards the sheet, cell, format, selection, view,
 * object and page-setup calls to it, throwing wb::WorkbookError for bad arguments. The workbook
 * lives in a shared BookData that several controls can use at once. A control that attaches to
 * another control's book keeps private copies of the per-sheet view settings (m_ownViews), while
 * the first control edits the workbook's own settings. Each edit goes to the workbook, and most
 * setters then call changed() to report a View change. Every listening view hears that change in
 * workbookChanged, marks what is stale in m_stale, and lays out and repaints in catchUp at once
 * or, while Repaint is off, when it is turned back on. Construction registers the control with its
 * data and listener before it creates the grid, and destruction removes them in the reverse order,
 * deleting the grid before the control leaves its data.
 */
#include "wbview/f1book.h"

#include "bookdata.h"
#include "celleditor.h"
#include "gridview.h"
#include "uiservices/uiservices.h"
#include "wbcore/error.h"
#include "wbcore/numberformat.h"
#include "wbcore/reftext.h"
#include "wbcore/workbookfile.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

namespace wbview {

namespace {

// Never returns, so callers can use it as the last statement of a path that would otherwise need a
// value; the source is always tagged "F1Book".
[[noreturn]] void fail(wb::ErrorNumber number, const std::string& description) {
    throw wb::WorkbookError(number, description, "F1Book");
}

// Both bounds are inclusive. For example, requireRange("sheet", 0, 1, 3) throws BadArgument with
// "sheet 0 is outside 1 to 3", while 1 and 3 pass.
void requireRange(const char* what, int value, int low, int high) {
    if (value < low || value > high) {
        fail(wb::ErrorNumber::BadArgument, std::string(what) + " " + std::to_string(value) +
                                               " is outside " + std::to_string(low) + " to " +
                                               std::to_string(high));
    }
}

} // namespace

// --- construction ------------------------------------------------------------------------------

F1Book::F1Book(ui::UiServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_data(std::make_shared<BookData>()),
      m_cellEditor(std::make_unique<CellEditor>(*this)) {
    BookData::track(m_data);
    m_data->addView(this);
    // The listener is added before the grid exists; workbookChanged returns early while m_grid is
    // null, so a change reported during construction does no layout.
    listen();
    m_grid = new GridView(*this);
    // The grid always covers the whole control; resizeEvent keeps it that way.
    m_grid->setGeometry(rect());
    // Focus given to the control passes on to the grid.
    setFocusProxy(m_grid);
    // Sets the first scroll ranges for the sheet shown.
    m_grid->syncScrollBars();
}

F1Book::~F1Book() {
    // The grid goes first, while the control is whole: its focus changes on the way out must
    // not reach handlers of a half-destroyed control.
    events = {};
    // The listener captures this, so it must be removed before the object goes away; the
    // destructor is also the reason workbookChanged tests m_grid for null.
    workbook().removeChangeListener(m_listenerToken);
    delete m_grid;
    m_grid = nullptr;
    // The control leaves its data last, after nothing of it can react to a change any more.
    m_data->removeView(this);
}

void F1Book::resizeEvent(QResizeEvent*) {
    m_grid->setGeometry(rect());
}

void F1Book::keyPressEvent(QKeyEvent* event) {
    m_grid->handleQtKey(event);
}

// Follows whatever BookData the control currently uses, so after Attach it reaches the attached
// book.
wb::Workbook& F1Book::workbook() {
    return data().workbook();
}
const wb::Workbook& F1Book::workbook() const {
    return data().workbook();
}

void F1Book::changed() {
    // Every listener of the workbook hears this, this control included, so a setter that calls
    // changed() repaints all views of the book, not only its own.
    workbook().reportChange({wb::WorkbookChange::What::View, m_sheet});
}

void F1Book::listen() {
    // The token is kept so that the destructor and Attach can unhook exactly this listener.
    m_listenerToken =
        workbook().addChangeListener([this](const wb::WorkbookChange& c) { workbookChanged(c); });
}

// Every change of the workbook, whoever made it (this view, another one, program code writing
// straight to the workbook, a file read), repaints this view. Only a file read, which replaces
// the workbook, ends the view's edit and renews its objects and own settings; a recalculation
// changes values alone and keeps them. While Repaint is off the grid only notes what the change
// leaves to do (a builder writing a thousand cells would otherwise place the sheet's objects a
// thousand times) and catches up once when Repaint comes back on.
void F1Book::workbookChanged(const wb::WorkbookChange& change) {
    // Null only before the constructor has made the grid or after the destructor has deleted it.
    if (m_grid == nullptr)
        return;
    using What = wb::WorkbookChange::What;
    // A Workbook change is what a file read reports.
    if (change.what == What::Workbook) {
        // A new workbook: its own objects and view settings, no edit of the old one.
        CancelEdit();
        m_grid->objects().renew();
        // An attached control drops its copies of the old book's settings and copies the new
        // book's.
        if (m_attached)
            takeOwnViews();
    }
    if (change.what == What::Workbook || change.what == What::Structure) {
        // The sheet count may have shrunk; for example, with m_sheet 5 and three sheets left, the
        // view moves to sheet 3.
        m_sheet = std::clamp(m_sheet, 1, SheetCount());
        m_stale.layout = true;
        m_stale.viewChanged = true;
    } else if (change.what == What::Format) {
        m_stale.layout = true; // row heights and column widths
    }
    // Every kind of change, values included, may move or restyle drawing objects.
    m_stale.objects = true;
    if (m_repaint)
        catchUp();
}

void F1Book::catchUp() {
    // Reading and clearing happen in one step, so a change reported while catching up is noted
    // afresh instead of being lost.
    const Stale stale = std::exchange(m_stale, Stale{});
    // A layout sync already places the objects, so a separate object sync only runs when the
    // layout is still current.
    if (stale.layout)
        m_grid->syncScrollBars(); // places the objects too
    else if (stale.objects)
        m_grid->objects().sync();
    if (stale.viewChanged)
        viewChanged();
    m_grid->viewport()->update();
}

void F1Book::viewChanged() {
    // Nothing happens without a handler; a second request while one is queued adds nothing.
    if (!events.ViewChanged || m_viewChangePending) {
        return;
    }
    // Coalesced: a run of settings raises one ViewChanged once the running code has returned.
    m_viewChangePending = true;
    // A zero-delay timer fires once control returns to the event loop; with this as the context,
    // Qt drops the call if the control is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_viewChangePending = false;
        // The handler is looked up again because it may have been cleared while the call waited.
        if (events.ViewChanged) {
            events.ViewChanged();
        }
    });
}

// Focus moving between the control, its grid and its cell editor is not a loss; focus leaving the
// application altogether, when focusWidget is null, is.
void F1Book::focusLeft() {
    QWidget* now = QApplication::focusWidget();
    if (now != nullptr && (now == this || isAncestorOf(now))) {
        return;
    }
    if (events.LostFocus) {
        events.LostFocus();
    }
}

// --- facts the workbook will hold ---------------------------------------------------------------

wb::SheetView& F1Book::viewOf(int sheet) {
    // An unattached control edits the workbook's own settings, which every unattached view of the
    // sheet shares.
    if (!m_attached)
        return workbook().editSheetView(sheet);
    const wb::SheetView& shared = workbook().sheetView(sheet);
    // The copies are made lazily: the first request for sheet 3, with no copies yet, grows the
    // vector to three slots and fills slot 2 from the workbook's current settings.
    if (m_ownViews.size() < static_cast<std::size_t>(sheet))
        m_ownViews.resize(static_cast<std::size_t>(sheet));
    auto& own = m_ownViews[static_cast<std::size_t>(sheet - 1)];
    if (!own)
        own = shared;
    return *own;
}

// The const overload never makes a copy; a sheet not yet copied reads the workbook's settings.
const wb::SheetView& F1Book::viewOf(int sheet) const {
    const wb::SheetView& shared = workbook().sheetView(sheet);
    if (m_attached && static_cast<std::size_t>(sheet) <= m_ownViews.size()) {
        if (const auto& own = m_ownViews[static_cast<std::size_t>(sheet - 1)])
            return *own;
    }
    return shared;
}

// Every sheet is copied now, so the attached view starts from the book's settings as they are at
// this moment and later changes by the owner do not reach it.
void F1Book::takeOwnViews() {
    m_ownViews.clear();
    for (int sheet = 1; sheet <= SheetCount(); ++sheet)
        viewOf(sheet);
}

const wb::CellFormat& F1Book::formatAt(int sheet, int row, int col) const {
    return workbook().cellFormat(sheet, row, col);
}

void F1Book::setFormatAt(int sheet, int row, int col, const wb::CellFormat& format) {
    workbook().cellFormat(sheet, row, col, format);
}

// Layout, objects and page setup have no per-view copies; every view of the book edits the same
// ones.
wb::SheetLayout& F1Book::layoutOf(int sheet) {
    return workbook().editSheetLayout(sheet);
}
const wb::SheetLayout& F1Book::layoutOf(int sheet) const {
    return workbook().sheetLayout(sheet);
}
wb::ObjectList& F1Book::objectsOf(int sheet) {
    return workbook().editObjects(sheet);
}
const wb::ObjectList& F1Book::objectsOf(int sheet) const {
    return workbook().objects(sheet);
}
wb::PageSetup& F1Book::pageSetupOf(int sheet) {
    return workbook().editPageSetup(sheet);
}
const wb::PageSetup& F1Book::pageSetupOf(int sheet) const {
    return workbook().pageSetup(sheet);
}

// --- files and attaching ----------------------------------------------------------------------

void F1Book::ReadFile(const std::filesystem::path& path, int& fileType) {
    // Any in-cell edit is discarded before the book is replaced.
    CancelEdit();
    // Every view, this one included, takes up the new workbook from its change notification.
    workbook().ReadFile(path, fileType);
}

void F1Book::WriteFile(const std::filesystem::path& path, int fileType) {
    workbook().WriteFile(path, fileType);
}

std::string F1Book::Title() const {
    return data().title();
}
void F1Book::Title(std::string_view title) {
    data().setTitle(std::string(title));
}

void F1Book::Attach(std::string_view title) {
    // Looks the book up among open workbooks by title; an unknown title throws ControlState and an
    // already attached book returns without any change.
    auto shared = BookData::findByTitle(std::string(title));
    if (!shared) {
        fail(wb::ErrorNumber::ControlState,
             "no open workbook has the title \"" + std::string(title) + "\"");
    }
    if (shared == m_data) {
        return;
    }
    // The edit is cancelled and the listener removed while workbook() still reaches the old book.
    CancelEdit();
    workbook().removeChangeListener(m_listenerToken);
    m_data->removeView(this);
    m_data = std::move(shared);
    m_data->addView(this);
    listen();
    // From here on viewOf hands out private copies of the settings.
    m_attached = true;
    takeOwnViews();
    // The object layer starts over for the new book.
    m_grid->objects().reset();
    // The old sheet number may exceed the new book's sheet count.
    m_sheet = std::clamp(m_sheet, 1, SheetCount());
    m_grid->syncScrollBars();
    m_grid->viewport()->update();
    viewChanged();
}

// --- sheets -----------------------------------------------------------------------------------

int F1Book::SheetCount() const {
    return workbook().SheetCount();
}
int F1Book::Sheet() const {
    return m_sheet;
}

void F1Book::Sheet(int sheet) {
    // Sheets are numbered from 1; an out-of-range number throws before anything changes, and
    // selecting the current sheet does nothing.
    requireRange("sheet", sheet, 1, SheetCount());
    if (sheet == m_sheet) {
        return;
    }
    // Any edit is ended while the old sheet is still current.
    EndEdit();
    m_sheet = sheet;
    m_grid->syncScrollBars();
    m_grid->viewport()->update();
    viewChanged();
}

std::string F1Book::SheetName(int sheet) const {
    return workbook().SheetName(sheet);
}

// --- cells ------------------------------------------------------------------------------------

double F1Book::NumberSRC(int s, int r, int c) const {
    return workbook().NumberSRC(s, r, c);
}
void F1Book::NumberSRC(int s, int r, int c, double v) {
    workbook().NumberSRC(s, r, c, v);
    changed();
}
std::string F1Book::TextSRC(int s, int r, int c) const {
    return workbook().TextSRC(s, r, c);
}
void F1Book::TextSRC(int s, int r, int c, std::string_view t) {
    workbook().TextSRC(s, r, c, t);
    changed();
}
std::string F1Book::EntrySRC(int s, int r, int c) const {
    return workbook().EntrySRC(s, r, c);
}
void F1Book::EntrySRC(int s, int r, int c, std::string_view e) {
    workbook().EntrySRC(s, r, c, e);
    changed();
}
std::string F1Book::FormulaSRC(int s, int r, int c) const {
    return workbook().FormulaSRC(s, r, c);
}
void F1Book::FormulaSRC(int s, int r, int c, std::string_view f) {
    workbook().FormulaSRC(s, r, c, f);
    changed();
}
// The RC forms use the sheet this control shows and, through the SRC setters, report changes as
// well.
double F1Book::NumberRC(int r, int c) const {
    return NumberSRC(m_sheet, r, c);
}
void F1Book::NumberRC(int r, int c, double v) {
    NumberSRC(m_sheet, r, c, v);
}
std::string F1Book::TextRC(int r, int c) const {
    return TextSRC(m_sheet, r, c);
}
void F1Book::TextRC(int r, int c, std::string_view t) {
    TextSRC(m_sheet, r, c, t);
}
std::string F1Book::EntryRC(int r, int c) const {
    return EntrySRC(m_sheet, r, c);
}
void F1Book::EntryRC(int r, int c, std::string_view e) {
    EntrySRC(m_sheet, r, c, e);
}
std::string F1Book::FormulaRC(int r, int c) const {
    return FormulaSRC(m_sheet, r, c);
}
void F1Book::FormulaRC(int r, int c, std::string_view f) {
    FormulaSRC(m_sheet, r, c, f);
}

int F1Book::TypeRC(int r, int c) const {
    return workbook().cellType(m_sheet, r, c);
}

int F1Book::LastRow() const {
    return workbook().LastRow(m_sheet);
}

int F1Book::LastCol() const {
    return workbook().LastCol(m_sheet);
}

std::string F1Book::DefinedName(std::string_view name) const {
    return workbook().DefinedName(name);
}

void F1Book::DefinedName(std::string_view name, std::string_view definition) {
    // A reference without a sheet names this view's sheet.
    workbook().Sheet(m_sheet);
    workbook().DefinedName(name, definition);
    changed();
}

// RecalcEnds is raised even when the recalculation throws, so a handler that pairs it with
// RecalcBegins stays balanced; the exception then goes on to the caller.
void F1Book::Recalc() {
    if (events.RecalcBegins)
        events.RecalcBegins();
    try {
        workbook().Recalc();
    } catch (...) {
        if (events.RecalcEnds)
            events.RecalcEnds();
        throw;
    }
    if (events.RecalcEnds)
        events.RecalcEnds();
    // A change is reported only when the recalculation succeeded.
    changed();
}

// --- the active cell --------------------------------------------------------------------------

std::string F1Book::Text() const {
    // The active-cell properties read and write the entry of the active cell on the current sheet.
    return EntryRC(ActiveRow(), ActiveCol());
}
void F1Book::Text(std::string_view entry) {
    EntryRC(ActiveRow(), ActiveCol(), entry);
}
std::string F1Book::Formula() const {
    return FormulaRC(ActiveRow(), ActiveCol());
}
void F1Book::Formula(std::string_view formula) {
    FormulaRC(ActiveRow(), ActiveCol(), formula);
}
double F1Book::Number() const {
    return NumberRC(ActiveRow(), ActiveCol());
}
void F1Book::Number(double value) {
    NumberRC(ActiveRow(), ActiveCol(), value);
}

// --- formats ----------------------------------------------------------------------------------

void F1Book::forEachSelectedCell(const std::function<void(int, int)>& fn) {
    // Ranges are visited in order and row by row; a cell lying in two overlapping ranges is
    // visited twice.
    for (const auto& range : view().selection) {
        for (int r = range.row1; r <= range.row2; ++r) {
            for (int c = range.col1; c <= range.col2; ++c) {
                fn(r, c);
            }
        }
    }
    // The active cell counts as selected even when code put it outside the selection.
    const auto& v = view();
    // For example, with the selection A1:B2 and the active cell at row 3, column 3, the four range
    // cells are visited and then the active cell.
    const bool inside = std::any_of(v.selection.begin(), v.selection.end(), [&](const auto& g) {
        return v.activeRow >= g.row1 && v.activeRow <= g.row2 && v.activeCol >= g.col1 &&
               v.activeCol <= g.col2;
    });
    if (!inside) {
        fn(v.activeRow, v.activeCol);
    }
    // One change report covers the whole batch, however many cells were touched.
    changed();
}

void F1Book::GetFont(std::string& name, int& size, bool& bold, bool& italic, bool& underline,
                     bool& strikeout, wb::Color& color, bool& outline, bool& shadow) const {
    // The Get methods read the active cell only, even when the selected cells differ.
    const wb::Font& f = formatAt(m_sheet, ActiveRow(), ActiveCol()).font();
    name = f.name;
    size = f.size;
    bold = f.bold;
    italic = f.italic;
    underline = f.underline;
    strikeout = f.strikeout;
    color = f.color;
    outline = f.outline;
    shadow = f.shadow;
}

void F1Book::SetFont(std::string_view name, int size, bool bold, bool italic, bool underline,
                     bool strikeout, wb::Color color, bool outline, bool shadow) {
    wb::Font font;
    font.name = std::string(name);
    font.setSize(size);
    font.bold = bold;
    font.italic = italic;
    font.underline = underline;
    font.strikeout = strikeout;
    font.color = color;
    font.outline = outline;
    font.shadow = shadow;
    // Each cell keeps its other formatting; only the font part is replaced.
    forEachSelectedCell(
        [&](int r, int c) { setFormatAt(m_sheet, r, c, formatAt(m_sheet, r, c).withFont(font)); });
}

void F1Book::GetPattern(int& pattern, wb::Color& fore, wb::Color& back) const {
    const wb::Pattern& p = formatAt(m_sheet, ActiveRow(), ActiveCol()).pattern();
    pattern = p.pattern;
    fore = p.fore;
    back = p.back;
}

void F1Book::SetPattern(int pattern, wb::Color fore, wb::Color back) {
    forEachSelectedCell([&](int r, int c) {
        setFormatAt(m_sheet, r, c, formatAt(m_sheet, r, c).withPattern({pattern, fore, back}));
    });
}

void F1Book::GetAlignment(wb::Alignment& alignment) const {
    alignment = formatAt(m_sheet, ActiveRow(), ActiveCol()).alignment();
}

void F1Book::SetAlignment(const wb::Alignment& alignment) {
    forEachSelectedCell([&](int r, int c) {
        setFormatAt(m_sheet, r, c, formatAt(m_sheet, r, c).withAlignment(alignment));
    });
}

std::string F1Book::NumberFormat() const {
    const auto format = workbook().cellNumberFormat(m_sheet, ActiveRow(), ActiveCol());
    // A cell with no number format reports "General".
    return format ? format->code() : "General";
}

void F1Book::NumberFormat(std::string_view code) {
    // The code is parsed once, outside the loop, and the same format goes to every selected cell.
    const auto format = wb::NumberFormat::parse(code);
    forEachSelectedCell([&](int r, int c) { workbook().cellNumberFormat(m_sheet, r, c, format); });
}

void F1Book::GetProtection(bool& locked, bool& hidden) const {
    const wb::Protection& p = formatAt(m_sheet, ActiveRow(), ActiveCol()).protection();
    locked = p.locked;
    hidden = p.hidden;
}

void F1Book::SetProtection(bool locked, bool hidden) {
    forEachSelectedCell([&](int r, int c) {
        setFormatAt(m_sheet, r, c, formatAt(m_sheet, r, c).withProtection({locked, hidden}));
    });
}

void F1Book::GetValidation(std::string& rule, std::string& text) const {
    const wb::Validation& v = formatAt(m_sheet, ActiveRow(), ActiveCol()).validation();
    rule = v.rule;
    text = v.text;
}

void F1Book::SetValidation(std::string_view rule, std::string_view text) {
    const wb::Validation validation{std::string(rule), std::string(text)};
    forEachSelectedCell([&](int r, int c) {
        setFormatAt(m_sheet, r, c, formatAt(m_sheet, r, c).withValidation(validation));
    });
}

wb::CellFormat F1Book::cellFormat(int row, int col) const {
    // The row and column are range-checked; the sheet is always the current one.
    checkSheetCell(row, col);
    return formatAt(m_sheet, row, col);
}

void F1Book::cellFormat(int row, int col, const wb::CellFormat& format) {
    checkSheetCell(row, col);
    setFormatAt(m_sheet, row, col, format);
    changed();
}

wb::Twips F1Book::RowHeight(int row) const {
    return layoutOf(m_sheet).rowHeight(row);
}
void F1Book::Copy() {
    // The selection setters always store at least one range, and Copy and Paste use only the
    // first.
    const wb::CellRange& r = view().selection.front();
    workbook().Copy(m_sheet, r.row1, r.col1, r.row2, r.col2);
}

void F1Book::Paste() {
    const wb::CellRange& r = view().selection.front();
    workbook().Paste(m_sheet, r.row1, r.col1, r.row2, r.col2);
}

void F1Book::SetRowHeight(int row1, int row2, wb::Twips height) {
    workbook().SetRowHeight(m_sheet, row1, row2, height);
}

void F1Book::SetRangeArray(int sheet, int row1, int col1, int row2, int col2,
                           const std::vector<wb::CellValue>& values) {
    workbook().SetRangeArray(sheet, row1, col1, row2, col2, values);
}

void F1Book::InsertRange(int row1, int col1, int row2, int col2, int mode) {
    CancelEdit();
    // The shift is +1 for an insert and -1 for a delete; the workbook edit itself runs inside
    // shiftRows.
    shiftRows(row1, col1, row2, col2, 1,
              [&] { workbook().InsertRange(m_sheet, row1, col1, row2, col2, mode); });
}

void F1Book::DeleteRange(int row1, int col1, int row2, int col2, int mode) {
    CancelEdit();
    shiftRows(row1, col1, row2, col2, -1,
              [&] { workbook().DeleteRange(m_sheet, row1, col1, row2, col2, mode); });
}

void F1Book::shiftRows(int row1, int col1, int row2, int col2, int direction,
                       const std::function<void()>& edit) {
    // Every view takes its own settings of the sheet before the edit, so that an attached view
    // does not copy settings that have already moved.
    for (F1Book* view : data().views())
        view->viewOf(m_sheet);
    edit();
    // Unattached views share one settings object, so pointers already moved are skipped and no
    // settings are shifted twice.
    std::vector<wb::SheetView*> moved;
    for (F1Book* view : data().views()) {
        wb::SheetView* v = &view->viewOf(m_sheet);
        if (std::find(moved.begin(), moved.end(), v) != moved.end())
            continue; // the owner's settings are shared
        moved.push_back(v);
        // The shift starts at the lower row and spans the whole block. For example, inserting rows
        // 5 to 7 shifts by +3 from row 5, and deleting rows 7 to 5 shifts by -3 from row 5.
        wb::followRowShift(*v, std::min(row1, row2), std::min(col1, col2), std::max(col1, col2),
                           direction * (std::abs(row2 - row1) + 1));
        view->m_grid->viewport()->update();
    }
}

void F1Book::RowHeight(int row, wb::Twips height) {
    layoutOf(m_sheet).setRowHeight(row, row, height);
    // Row heights are shared by all views of the book, so every view's scroll ranges are
    // recomputed, not only this one's.
    for (F1Book* view : data().views())
        view->m_grid->syncScrollBars();
    changed();
    viewChanged();
}
wb::Twips F1Book::ColWidth(int col) const {
    return layoutOf(m_sheet).colWidth(col);
}
void F1Book::ColWidth(int col, wb::Twips width) {
    layoutOf(m_sheet).setColWidth(col, col, width);
    for (F1Book* view : data().views())
        view->m_grid->syncScrollBars();
    changed();
    viewChanged();
}

void F1Book::checkSheetCell(int row, int col) const {
    // Rows and columns count from 1 up to the workbook's limits, inclusive.
    requireRange("row", row, 1, wb::kMaxRows);
    requireRange("column", col, 1, wb::kMaxCols);
}

// --- view settings ------------------------------------------------------------------------------

// A limit or place of the view: checked, stored, and the grid laid out again.
void F1Book::setViewField(int wb::SheetView::*field, const char* what, int value, int low,
                          int high) {
    // The member pointer lets one routine serve every limit and position. The value is written to
    // this view's settings, its own copy when attached; for example, TopRow(0) throws because the
    // low bound is 1.
    requireRange(what, value, low, high);
    view().*field = value;
    m_grid->syncScrollBars();
    m_grid->viewport()->update();
    viewChanged();
}

int F1Book::MaxRow() const {
    return view().maxRow;
}
void F1Book::MaxRow(int value) {
    setViewField(&wb::SheetView::maxRow, "MaxRow", value, 1, wb::kMaxRows);
}
int F1Book::MaxCol() const {
    return view().maxCol;
}
void F1Book::MaxCol(int value) {
    setViewField(&wb::SheetView::maxCol, "MaxCol", value, 1, wb::kMaxCols);
}
int F1Book::MinCol() const {
    return view().minCol;
}
void F1Book::MinCol(int value) {
    setViewField(&wb::SheetView::minCol, "MinCol", value, 1, wb::kMaxCols);
}
int F1Book::FixedRow() const {
    return view().fixedRow;
}
void F1Book::FixedRow(int value) {
    setViewField(&wb::SheetView::fixedRow, "FixedRow", value, 1, wb::kMaxRows);
}
int F1Book::FixedRows() const {
    return view().fixedRows;
}
void F1Book::FixedRows(int value) {
    // FixedRows and FixedCols accept 0, meaning none, while FixedRow and FixedCol start at 1.
    setViewField(&wb::SheetView::fixedRows, "FixedRows", value, 0, wb::kMaxRows);
}
int F1Book::FixedCol() const {
    return view().fixedCol;
}
void F1Book::FixedCol(int value) {
    setViewField(&wb::SheetView::fixedCol, "FixedCol", value, 1, wb::kMaxCols);
}
int F1Book::FixedCols() const {
    return view().fixedCols;
}
void F1Book::FixedCols(int value) {
    setViewField(&wb::SheetView::fixedCols, "FixedCols", value, 0, wb::kMaxCols);
}
int F1Book::TopRow() const {
    return view().topRow;
}
void F1Book::TopRow(int value) {
    setViewField(&wb::SheetView::topRow, "TopRow", value, 1, wb::kMaxRows);
}
int F1Book::LeftCol() const {
    return view().leftCol;
}
void F1Book::LeftCol(int value) {
    setViewField(&wb::SheetView::leftCol, "LeftCol", value, 1, wb::kMaxCols);
}

int F1Book::HScrollMode() const {
    return view().hScrollMode;
}
void F1Book::HScrollMode(int mode) {
    // Modes 0 to 2 are accepted; a change resyncs the scroll bars but raises no ViewChanged.
    if (mode < 0 || mode > 2)
        fail(wb::ErrorNumber::InvalidPropertyValue,
             "Invalid property value: HScrollMode " + std::to_string(mode));
    view().hScrollMode = mode;
    m_grid->syncScrollBars();
}
int F1Book::VScrollMode() const {
    return view().vScrollMode;
}
void F1Book::VScrollMode(int mode) {
    if (mode < 0 || mode > 2)
        fail(wb::ErrorNumber::InvalidPropertyValue,
             "Invalid property value: VScrollMode " + std::to_string(mode));
    view().vScrollMode = mode;
    m_grid->syncScrollBars();
}

bool F1Book::Protection() const {
    return view().protection;
}
void F1Book::Protection(bool on) {
    // Only stored; nothing is repainted.
    view().protection = on;
}

bool F1Book::ViewOption(int number) const {
    return view().switches.isOn("ViewOption", number);
}
void F1Book::ViewOption(int number, bool on) {
    // Unlike ViewColor, an option change also recomputes the scroll ranges.
    view().switches.set("ViewOption", number, on ? 1 : 0);
    m_grid->syncScrollBars();
    m_grid->viewport()->update();
}
std::int64_t F1Book::ViewColor(int number) const {
    return view().switches.value("ViewColor", number);
}
void F1Book::ViewColor(int number, std::int64_t color) {
    view().switches.set("ViewColor", number, color);
    m_grid->viewport()->update();
}
bool F1Book::UpdateSwitch(int number) const {
    // Update switches belong to the control, not to a sheet view; a number never set falls back to
    // its default value.
    return m_updateSwitches.isSet("UpdateSwitch", number)
               ? m_updateSwitches.isOn("UpdateSwitch", number)
               : wb::NumberedSwitches::defaultSwitchValue("UpdateSwitch", number) != 0;
}
void F1Book::UpdateSwitch(int number, bool on) {
    m_updateSwitches.set("UpdateSwitch", number, on ? 1 : 0);
}
void F1Book::Call(int number, std::vector<std::int64_t> args) {
    // The arguments are stored with this view's settings under the "Call" number.
    view().switches.setArgs("Call", number, std::move(args));
}
std::int64_t F1Book::GridBackColor() const {
    return ViewColor(kViewBackColor);
}

// --- selection -----------------------------------------------------------------------------------

namespace {
std::string rangeText(const wb::CellRange& g) {
    // A single-cell range gives one reference; a larger range gives its two corners joined by a
    // colon.
    std::string text = wb::cellRefText(g.row1, g.col1, false);
    if (g.row1 != g.row2 || g.col1 != g.col2) {
        text += ":" + wb::cellRefText(g.row2, g.col2, false);
    }
    return text;
}
} // namespace

// Ranges are joined by commas in the order they are stored.
std::string F1Book::Selection() const {
    std::string text;
    for (const auto& g : view().selection) {
        text += (text.empty() ? "" : ",") + rangeText(g);
    }
    return text;
}

void F1Book::Selection(std::string_view text) {
    // A sheet part of the text is dropped; the ranges always apply to the current sheet.
    std::string_view body = wb::splitSheetRef(text).ref;
    std::vector<wb::CellRange> ranges;
    while (!body.empty()) {
        const auto comma = body.find(',');
        const auto range = wb::readRangeRef(body.substr(0, comma));
        body = comma == std::string_view::npos ? std::string_view{} : body.substr(comma + 1);
        // The count is tested before each push, so the range that would go past maxSelectionRanges
        // fails, and any unreadable part fails the whole text.
        if (!range || ranges.size() >= wb::DocumentLimits::maxSelectionRanges) {
            fail(wb::ErrorNumber::ControlState,
                 "cannot read the selection \"" + std::string(text) + "\"");
        }
        ranges.push_back(*range);
    }
    if (ranges.empty()) {
        fail(wb::ErrorNumber::ControlState, "the selection text is empty");
    }
    auto& v = view();
    // The view changes only after the whole text has been read, so a failing text leaves the old
    // selection as it was.
    v.selection = ranges;
    v.activeRow = ranges.front().row1;
    v.activeCol = ranges.front().col1;
    m_grid->viewport()->update();
}

void F1Book::SetSelection(int row1, int col1, int row2, int col2) {
    checkSheetCell(row1, col1);
    checkSheetCell(row2, col2);
    auto& v = view();
    // Corners are put in order; for example, (5, 4, 2, 1) becomes rows 2 to 5 and columns 1 to 4.
    const wb::CellRange range{std::min(row1, row2), std::min(col1, col2), std::max(row1, row2),
                              std::max(col1, col2)};
    v.selection = {range};
    // The active cell stays when it lies in the new range, else it becomes the range's first.
    if (v.activeRow < range.row1 || v.activeRow > range.row2 || v.activeCol < range.col1 ||
        v.activeCol > range.col2) {
        v.activeRow = range.row1;
        v.activeCol = range.col1;
    }
    m_grid->viewport()->update();
}

void F1Book::SetActiveCell(int row, int col) {
    checkSheetCell(row, col);
    // A running edit ends only when the cell really changes and the editor is not already
    // committing.
    if (isEditing() && !m_cellEditor->isCommitting() &&
        (row != ActiveRow() || col != ActiveCol())) {
        EndEdit();
    }
    auto& v = view();
    v.activeRow = row;
    v.activeCol = col;
    // The selection collapses to the new active cell.
    v.selection = {wb::CellRange{row, col, row, col}};
    m_grid->viewport()->update();
}

void F1Book::GetActiveCell(int& row, int& col) const {
    row = view().activeRow;
    col = view().activeCol;
}
int F1Book::ActiveRow() const {
    return view().activeRow;
}
int F1Book::ActiveCol() const {
    return view().activeCol;
}

void F1Book::ShowActiveCell() {
    // Scrolls the grid only as far as needed to bring the active cell into view.
    m_grid->ensureVisible(ActiveRow(), ActiveCol());
    m_grid->viewport()->update();
    viewChanged();
}

int F1Book::SelStartRow() const {
    // The Sel properties describe the first selection range only.
    return view().selection.front().row1;
}
int F1Book::SelEndRow() const {
    return view().selection.front().row2;
}
int F1Book::SelStartCol() const {
    return view().selection.front().col1;
}
int F1Book::SelEndCol() const {
    return view().selection.front().col2;
}

void F1Book::moveActive(int row, int col, bool extend, bool byUser) {
    auto& v = view();
    // Extending keeps the active cell as the anchor. For example, with the active cell at (2, 2),
    // extending to (5, 1) selects rows 2 to 5 and columns 1 to 2 while the active cell stays at
    // (2, 2).
    if (extend) {
        const int anchorRow = v.activeRow;
        const int anchorCol = v.activeCol;
        v.selection = {wb::CellRange{std::min(anchorRow, row), std::min(anchorCol, col),
                                     std::max(anchorRow, row), std::max(anchorCol, col)}};
        m_grid->ensureVisible(row, col);
    } else {
        v.activeRow = row;
        v.activeCol = col;
        v.selection = {wb::CellRange{row, col, row, col}};
        m_grid->ensureVisible(row, col);
    }
    m_grid->viewport()->update();
    // SelectionMoved is raised only for moves made by the user, not for those made by program
    // code.
    if (byUser && events.SelectionMoved) {
        events.SelectionMoved();
    }
}

// --- in-cell editing and keys --------------------------------------------------------------------

void F1Book::StartEdit() {
    m_cellEditor->start();
}
void F1Book::EndEdit() {
    m_cellEditor->end();
}
void F1Book::CancelEdit() {
    m_cellEditor->cancel();
}
bool F1Book::isEditing() const {
    return m_cellEditor->isEditing();
}
std::string F1Book::editText() const {
    return m_cellEditor->text();
}

void F1Book::typeKey(const ui::KeyStroke& key) {
    // Each modifier maps to its own ShiftState bit.
    int shift = (key.shift ? ShiftState::Shift : 0) | (key.control ? ShiftState::Control : 0) |
                (key.alt ? ShiftState::Alt : 0);
    std::string text;
    // Only printable ASCII, codes 32 to 126, becomes text; any other key reaches the editor as a
    // key code with empty text.
    if (key.character >= 32 && key.character < 127) {
        text = std::string(1, key.character);
    }
    m_cellEditor->handleKey(key.keyCode, shift, text);
}

// --- the control ------------------------------------------------------------------------------

bool F1Book::Repaint() const {
    return m_repaint;
}
void F1Book::Repaint(bool on) {
    m_repaint = on;
    // Updates requested meanwhile are dropped, not queued: setting it back lays the grid out
    // and paints once, with every change made meanwhile.
    m_grid->viewport()->setUpdatesEnabled(on);
    if (on) {
        // The layout is redone on every switch back on, even when no change was noted meanwhile.
        m_stale.layout = true;
        catchUp();
    }
}

int F1Book::MousePointer() const {
    return m_mousePointer;
}
void F1Book::MousePointer(int pointer) {
    // An unknown pointer throws before the stored value changes.
    switch (pointer) {
    case kPointerDefault:
        unsetCursor();
        break;
    case kPointerArrow:
        setCursor(Qt::ArrowCursor);
        break;
    case kPointerHourglass:
        setCursor(Qt::WaitCursor);
        break;
    default:
        fail(wb::ErrorNumber::InvalidPropertyValue,
             "Invalid property value: MousePointer " + std::to_string(pointer));
    }
    m_mousePointer = pointer;
}

int F1Book::HelpContextID() const {
    return m_helpContext;
}
void F1Book::HelpContextID(int context) {
    m_helpContext = context;
}

void F1Book::SetFocus() {
    // Focus goes to the cell editor during an edit, otherwise to the grid.
    if (isEditing()) {
        m_grid->editor()->setFocus();
    } else {
        m_grid->setFocus();
    }
}

wb::Twips F1Book::Left() const {
    // Positions and sizes are exchanged in twips and converted to and from the widget's pixels.
    return pixelsToTwips(x());
}
void F1Book::Left(wb::Twips left) {
    move(twipsToPixels(left), y());
}
wb::Twips F1Book::Top() const {
    return pixelsToTwips(y());
}
void F1Book::Top(wb::Twips top) {
    move(x(), twipsToPixels(top));
}
wb::Twips F1Book::Width() const {
    return pixelsToTwips(width());
}
void F1Book::Width(wb::Twips width) {
    // Zero is accepted; only negative sizes throw.
    if (width < 0)
        fail(wb::ErrorNumber::InvalidPropertyValue,
             "Invalid property value: Width " + std::to_string(width));
    resize(twipsToPixels(width), this->height());
}
wb::Twips F1Book::Height() const {
    return pixelsToTwips(height());
}
void F1Book::Height(wb::Twips height) {
    if (height < 0)
        fail(wb::ErrorNumber::InvalidPropertyValue,
             "Invalid property value: Height " + std::to_string(height));
    resize(this->width(), twipsToPixels(height));
}
bool F1Book::Visible() const {
    return !isHidden();
}
void F1Book::Visible(bool on) {
    setVisible(on);
}
bool F1Book::Enabled() const {
    return isEnabled();
}
void F1Book::Enabled(bool on) {
    setEnabled(on);
}

TwipsRect F1Book::RangeToTwips(int row1, int col1, int row2, int col2) const {
    checkSheetCell(row1, col1);
    checkSheetCell(row2, col2);
    // Uses the bands of the grid as it is laid out now, so the result is in control pixels
    // converted to twips.
    const auto rows = m_grid->rowBands();
    const auto cols = m_grid->colBands();
    // The span runs from the start of the first matching band to the end of the last one. For
    // example, row bands 3 at 20 with size 15 and 4 at 35 with size 15, asked for rows 4 to 9,
    // give 35 to 50.
    const auto span = [](const std::vector<Band>& bands, int first, int last, int start) {
        int from = -1;
        int to = -1;
        for (const auto& b : bands) {
            if (b.index >= first && b.index <= last) {
                if (from < 0)
                    from = b.pos;
                to = b.pos + b.size;
            }
        }
        // With no matching band the span is empty and sits after the last band, or at the heading
        // size when there are no bands, which gives a zero width or height.
        if (from < 0) {
            const int end = bands.empty() ? start : bands.back().pos + bands.back().size;
            return std::pair<int, int>{end, end};
        }
        return std::pair<int, int>{from, to};
    };
    const auto [top, bottom] =
        span(rows, std::min(row1, row2), std::max(row1, row2), m_grid->headingHeight());
    const auto [left, right] =
        span(cols, std::min(col1, col2), std::max(col1, col2), m_grid->headingWidth());
    return {pixelsToTwips(left), pixelsToTwips(top), pixelsToTwips(right - left),
            pixelsToTwips(bottom - top)};
}

// --- drawing objects ----------------------------------------------------------------------------

wb::ObjectId F1Book::ObjectId(std::string_view name) const {
    return objectsOf(m_sheet).objectId(name);
}
bool F1Book::ObjectVisible(wb::ObjectId id) const {
    return objectsOf(m_sheet).objectVisible(id);
}
void F1Book::ObjectVisible(wb::ObjectId id, bool visible) {
    objectsOf(m_sheet).setObjectVisible(id, visible);
    changed();
}
wb::ObjectId F1Book::FirstObject() const {
    return objectsOf(m_sheet).firstObject();
}
wb::ObjectId F1Book::NextObject(wb::ObjectId id) const {
    return objectsOf(m_sheet).nextObject(id);
}
void F1Book::setLeadingObjects(std::vector<std::pair<int, std::string>> objects) {
    // The pairs are moved into the book's data, so every view of the book sees the same list.
    data().setLeadingObjects(
        {std::make_move_iterator(objects.begin()), std::make_move_iterator(objects.end())});
    changed(); // every view shares its objects anew
}

std::vector<const wb::DrawingObject*> F1Book::objectsInShareOrder(int sheet) const {
    const auto& list = objectsOf(sheet).objects();
    // An object is marked as leading when its name is listed for this sheet; only the first object
    // bearing that name is marked.
    std::vector<bool> leads(list.size());
    const auto& leading = data().leadingObjects();
    // The empty name sorts before any other, so the search starts at this sheet's first entry.
    for (auto it = leading.lower_bound({sheet, ""}); it != leading.end() && it->first == sheet;
         ++it) {
        const auto first = std::ranges::find(list, it->second, &wb::DrawingObject::name);
        if (first != list.end())
            leads[static_cast<std::size_t>(first - list.begin())] = true;
    }
    std::vector<const wb::DrawingObject*> order;
    order.reserve(list.size());
    // Leading objects come first and the others follow, each group in list order. For example, the
    // list a, b, c with b and c leading gives b, c, a.
    for (const bool first : {true, false}) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (leads[i] == first)
                order.push_back(&list[i]);
        }
    }
    return order;
}

// --- page setup ----------------------------------------------------------------------------------

std::string F1Book::PrintText(int number) const {
    // Page setup belongs to the sheet and is shared by every view of the book.
    return pageSetupOf(m_sheet).printText(number);
}
void F1Book::PrintText(int number, std::string_view text) {
    pageSetupOf(m_sheet).setPrintText(number, std::string(text));
}
double F1Book::PrintMargin(int number) const {
    return pageSetupOf(m_sheet).printMargin(number);
}
void F1Book::PrintMargin(int number, double inches) {
    pageSetupOf(m_sheet).setPrintMargin(number, inches);
}
bool F1Book::PrintOption(int number) const {
    return pageSetupOf(m_sheet).printOption(number);
}
void F1Book::PrintOption(int number, bool on) {
    pageSetupOf(m_sheet).setPrintOption(number, on);
}
void F1Book::printToFile(const std::filesystem::path& pdfPath) {
    // Only the path is stored here.
    m_printFile = pdfPath;
}
void F1Book::proposePrintFile(const std::filesystem::path& pdfPath) {
    m_proposedPrintFile = pdfPath;
}
void F1Book::PrintTitles(std::vector<std::pair<int, int>> rowBlocks) {
    // The row blocks are stored here and replace any earlier ones.
    m_printTitles = std::move(rowBlocks);
}

} // namespace wbview
