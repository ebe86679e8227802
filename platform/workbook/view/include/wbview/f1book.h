// F1Book: the spreadsheet control that the windows hold (F1Book1, F1EstVue, F1State, F1Temp).
//
// One F1Book pairs a workbook with a grid widget. It offers the control's members under their
// own names: the cell and name members forward to the wb::Workbook, the view members act on
// the grid, and the events are synchronous callbacks (std::function members of `events`) whose
// by-reference arguments a handler may change. Several F1Books can show one workbook: Attach
// makes this control a second view of the workbook of another, and every view repaints at
// once when any of them changes the workbook.
//
// Rows, columns and sheets count from 1. Places and sizes are in twips (15 twips make one
// logical pixel; Qt scales logical pixels by the screen's device pixel ratio). Bad arguments
// throw wb::WorkbookError with a number, a source and a description, like the workbook's own.
#pragma once

#include "wbcore/cellformat.h"
#include "wbcore/drawingobject.h"
#include "wbcore/pagesetup.h"
#include "wbcore/sheetview.h"
#include "wbcore/workbook.h"

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {
class UiServices;
struct KeyStroke;
} // namespace ui

namespace wbview {

/// The values of F1Book::MousePointer: the window's own pointer, the arrow, and the hourglass
/// that says the program is busy.
inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerArrow = 1;
inline constexpr int kPointerHourglass = 11;

/// The numbers of the switches the program writes: ViewOption, ViewColor, UpdateSwitch and
/// Call. Four change what the grid shows. The others are only stored (per view) and read
/// back: nothing the grid shows or does depends on them, and their names say so ("Stored");
/// the program writes them in the order its views have always been set.
///
/// ViewOption numbers that change what the grid shows:
inline constexpr int kViewRowHeadings = 1;     ///< the row headings are shown
inline constexpr int kViewColumnHeadings = 72; ///< the column headings are shown
inline constexpr int kViewGridlines = 75;      ///< the gridlines are drawn
/// The ViewColor number of the background colour of the cells (&H00BBGGRR; GridBackColor).
inline constexpr int kViewBackColor = 32;

/// ViewOption numbers that are only stored. The one with a part in the program: on while
/// Reinstate Formula applies to the active cell (and on the gross estate screen).
inline constexpr int kViewReinstateFormula = 23;
/// The program's standard view of a sheet sets these: 63 and 22 on; 67, 26, 27, 100, 59, 14
/// and 15 off; 21 and 86 as the view wants them.
inline constexpr int kViewStored63 = 63;
inline constexpr int kViewStored67 = 67;
inline constexpr int kViewStored26 = 26;
inline constexpr int kViewStored27 = 27;
inline constexpr int kViewStored21 = 21;
inline constexpr int kViewStored22 = 22;
inline constexpr int kViewStored86 = 86;
inline constexpr int kViewStored100 = 100;
inline constexpr int kViewStored59 = 59;
inline constexpr int kViewStored14 = 14;
inline constexpr int kViewStored15 = 15;
/// On for the estate tax sheet of the main window only.
inline constexpr int kViewStored58 = 58;
/// Turned off after a workbook is read (110 also on the main window's first two sheets), and
/// in the views of the dialogs (109, 110).
inline constexpr int kViewStored109 = 109;
inline constexpr int kViewStored110 = 110;
inline constexpr int kViewStored111 = 111;

/// UpdateSwitch numbers; every update switch is only stored. The bulk-change switch: off
/// while a routine changes many cells or a command freezes the grid, on again at its end.
/// What actually holds back the grid's painting meanwhile is Repaint.
inline constexpr int kUpdateBulkChange = 62;
/// Off while an edited trust input is tracked and while a trust sheet's sums are built (54
/// also while the family business rows change), on again afterwards.
inline constexpr int kUpdateStored53 = 53;
inline constexpr int kUpdateStored54 = 54;
/// On while a trust sheet's sums are built; off while the state death tax table gains or
/// loses a row.
inline constexpr int kUpdateStored34 = 34;

/// Call numbers of the call-like switches, only stored: Call242(15, 20, True) is what the
/// estate sub-screens' sheet gets, Call177 (no arguments) what the scratch workbook of a
/// conversion gets when it is made (wb::Workbook::Call).
inline constexpr int kCallStored242 = 242;
inline constexpr int kCallStored177 = 177;

class BookData;
class CellEditor;
class GridView;
class ObjectLayer;
struct PrintDocument;

/// Key codes of CellKeyDown: the platform's virtual-key codes.
namespace Key {
inline constexpr int Backspace = 8, Tab = 9, Enter = 13, Escape = 27, PageUp = 33, PageDown = 34,
                     End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Delete = 46,
                     F2 = 113, F7 = 118;
} // namespace Key
/// Shift argument of CellKeyDown and CellMouseDown: a sum of these bits.
namespace ShiftState {
inline constexpr int Shift = 1, Control = 2, Alt = 4;
} // namespace ShiftState

/// The GridNotify numbers this grid raises (the control's numbered notifications).
namespace Notify {
/// A mouse button went down anywhere in the grid (arguments: row and column under the
/// pointer, 0 outside the cells). The state death tax dialog gives the grid the focus on it.
inline constexpr int MouseDown = 3;
/// The user scrolled the view (arguments: the new top row and left column).
inline constexpr int Scrolled = 10;
/// A click landed on a heading or outside the cells (arguments: row and column of the
/// heading, 0 for the other direction).
inline constexpr int OutsideCells = 12;
} // namespace Notify

/// The events of the control. Each is optional; an empty one is simply not raised. They run
/// synchronously on the UI thread, in the order the grid documents below, and may call any
/// member of the control (SetActiveCell, CancelEdit, ...).
///
/// Order of a typed key when no edit is open: CellKeyDown (key code 0 swallows the key and
/// its character), CellKeyPress for a character (0 swallows it), then the grid's own handling
/// (moving the active cell, or starting an edit: CellEditStarting).
/// Order of a committed edit: CellEditEnding (the cell still holds its old content); the
/// entry as the handler left it is checked against the cell's validation rule; a refused one
/// raises EntryRejected, whose action 2 takes the entry as the handler left it and any other
/// value keeps the old content; an accepted entry is written as typed between RecalcBegins
/// and RecalcEnds. A handler that calls CancelEdit ends the commit there. A refused entry
/// that is not taken, or for which the handler hands back the cell's own content, leaves the
/// cell active: the Enter, Tab, arrow or click that ended the edit moves nowhere.
/// Order of a mouse press on a cell: GridNotify(3), CellMouseDown, the selection moves
/// (SelectionMoved); on release CellClick with the pressed cell. A double click raises
/// CellDblClick and then starts an edit of the cell.
struct F1BookEvents {
    std::function<void(int row, int col)> CellClick;
    std::function<void(int row, int col)> CellDblClick;
    /// The user moved the selection or the active cell (never raised for changes by code).
    std::function<void()> SelectionMoved;
    /// button: 1 left, 2 right, 4 middle; shift: ShiftState bits; x, y in twips in the grid.
    std::function<void(int button, int shift, wb::Twips x, wb::Twips y)> CellMouseDown;
    /// keyCode: a virtual-key code (Key); set it to 0 to swallow the key.
    std::function<void(int& keyCode, int shift)> CellKeyDown;
    /// keyAscii: the character's code; set it to 0 to swallow the character.
    std::function<void(int& keyAscii)> CellKeyPress;
    /// text: the cell's entry; set cancel to refuse the edit (the cell keeps its content).
    std::function<void(const std::string& text, bool& cancel)> CellEditStarting;
    /// entry: what the user typed, which the handler may change; cancel keeps the edit open.
    std::function<void(std::string& entry, bool& cancel)> CellEditEnding;
    /// The entry broke the cell's validation rule. entry may be changed; action starts at 0:
    /// 2 takes the entry as left, any other value keeps the cell's old content.
    std::function<void(std::string& entry, int sheet, int row, int col,
                       const std::string& validationText, int& action)>
        EntryRejected;
    std::function<void()> RecalcBegins;
    std::function<void()> RecalcEnds;
    /// The keyboard focus left the grid and its in-cell editor.
    std::function<void()> LostFocus;
    /// A numbered notification of the grid (Notify) with two arguments.
    std::function<void(int number, int arg1, int arg2)> GridNotify;
    /// The visible part of the view changed (scrolling, sheet, limits, size).
    std::function<void()> ViewChanged;
    /// The user changed the value of a drawing object (object id, new value).
    std::function<void(wb::ObjectId objectId, int value)> TrustInputChanged;
};

/// Left, top, width and height of a range in twips, relative to the grid's top-left corner.
struct TwipsRect {
    wb::Twips left = 0;
    wb::Twips top = 0;
    wb::Twips width = 0;
    wb::Twips height = 0;
};

class F1Book : public QWidget {
public:
    /// A control with its own new workbook of one sheet. `services` gives beeps and messages
    /// and must outlive the control.
    explicit F1Book(ui::UiServices& services, QWidget* parent = nullptr);
    ~F1Book() override;
    F1Book(const F1Book&) = delete;
    F1Book& operator=(const F1Book&) = delete;

    F1BookEvents events;

    // --- the workbook -------------------------------------------------------------------

    /// The workbook this control shows (shared with every attached view). Every view repaints
    /// on every change the workbook reports, whoever made it: through any view's members, or
    /// program code writing straight to the workbook.
    wb::Workbook& workbook();
    const wb::Workbook& workbook() const;

    /// Replaces the whole workbook by a file's content; fileType receives the file's type
    /// (5 for a workbook file). Every view of the workbook shows the new content. Throws
    /// WorkbookError from the reader; the workbook is unchanged then.
    void ReadFile(const std::filesystem::path& path, int& fileType);
    /// Writes the workbook as file type 5 (the only type written), atomically.
    void WriteFile(const std::filesystem::path& path, int fileType);

    /// The title under which the workbook is known to Attach. Empty until set.
    std::string Title() const;
    void Title(std::string_view title);
    /// Makes this control a view of the open workbook carrying `title`; this control's own
    /// workbook is dropped. The view keeps its own sheet, limits, switches, selection and
    /// edit. Throws WorkbookError ErrorNumber::ControlState when no open workbook has that
    /// title.
    void Attach(std::string_view title);

    // --- sheets ------------------------------------------------------------------------------

    int SheetCount() const;
    /// The sheet this view shows; switching ends an open edit first.
    int Sheet() const;
    void Sheet(int sheet);
    std::string SheetName(int sheet) const;

    // --- cells (forwarded to the workbook; the RC forms act on this view's sheet) -------------

    double NumberSRC(int sheet, int row, int col) const;
    void NumberSRC(int sheet, int row, int col, double value);
    std::string TextSRC(int sheet, int row, int col) const;
    void TextSRC(int sheet, int row, int col, std::string_view text);
    std::string EntrySRC(int sheet, int row, int col) const;
    void EntrySRC(int sheet, int row, int col, std::string_view entry);
    std::string FormulaSRC(int sheet, int row, int col) const;
    void FormulaSRC(int sheet, int row, int col, std::string_view formula);
    double NumberRC(int row, int col) const;
    void NumberRC(int row, int col, double value);
    std::string TextRC(int row, int col) const;
    void TextRC(int row, int col, std::string_view text);
    std::string EntryRC(int row, int col) const;
    void EntryRC(int row, int col, std::string_view entry);
    std::string FormulaRC(int row, int col) const;
    void FormulaRC(int row, int col, std::string_view formula);
    int TypeRC(int row, int col) const;
    /// Last used row and column of this view's sheet; 0 when it is empty.
    int LastRow() const;
    int LastCol() const;
    std::string DefinedName(std::string_view name) const;
    void DefinedName(std::string_view name, std::string_view definition);
    /// Recalculates the whole workbook between RecalcBegins and RecalcEnds.
    void Recalc();

    // --- the active cell -------------------------------------------------------------------

    /// The active cell's content in the form it is typed (its entry: digits for a number,
    /// M/D/YYYY for a date, "=" and the formula for a formula), so that it can be typed back.
    std::string Text() const;
    void Text(std::string_view entry);
    /// The active cell's formula without "=", "" when it holds none; setting stores a formula.
    std::string Formula() const;
    void Formula(std::string_view formula);
    double Number() const;
    void Number(double value);

    // --- formats of the active cell (SetX applies to every cell of the selection) ------------

    /// size receives twentieths of a point.
    void GetFont(std::string& name, int& size, bool& bold, bool& italic, bool& underline,
                 bool& strikeout, wb::Color& color, bool& outline, bool& shadow) const;
    /// size in points (negative: twentieths of a point, as wb::Font::setSize).
    void SetFont(std::string_view name, int size, bool bold, bool italic, bool underline,
                 bool strikeout, wb::Color color, bool outline, bool shadow);
    void GetPattern(int& pattern, wb::Color& fore, wb::Color& back) const;
    void SetPattern(int pattern, wb::Color fore, wb::Color back);
    void GetAlignment(wb::Alignment& alignment) const;
    void SetAlignment(const wb::Alignment& alignment);
    /// The number format code of the active cell; "General" for none.
    std::string NumberFormat() const;
    void NumberFormat(std::string_view code);
    void GetProtection(bool& locked, bool& hidden) const;
    void SetProtection(bool locked, bool hidden);
    /// rule: the validation formula (or a tag standing in its place); text: the validation text.
    void GetValidation(std::string& rule, std::string& text) const;
    void SetValidation(std::string_view rule, std::string_view text);
    /// The whole format of any cell of this view's sheet.
    wb::CellFormat cellFormat(int row, int col) const;
    void cellFormat(int row, int col, const wb::CellFormat& format);

    // --- ranges and structure (the workbook's members on this view's sheet) ------------------

    /// Copies the first range of the selection (values, formulas, formats) to the workbook's
    /// clipboard.
    void Copy();
    /// Pastes the clipboard over the first range of the selection (wb::Workbook::Paste).
    void Paste();
    /// Sets rows row1 to row2 to a height in twips.
    void SetRowHeight(int row1, int row2, wb::Twips height);
    /// Writes values into a range of a sheet row by row (wb::Workbook::SetRangeArray).
    void SetRangeArray(int sheet, int row1, int col1, int row2, int col2,
                       const std::vector<wb::CellValue>& values);
    /// Inserts or deletes cells, moving the rows below within the columns (mode 3;
    /// wb::Workbook::InsertRange, DeleteRange). The selection and active cell of every view of
    /// the sheet move with their cells.
    void InsertRange(int row1, int col1, int row2, int col2, int mode);
    void DeleteRange(int row1, int col1, int row2, int col2, int mode);

    /// Row height and column width in twips (0 hides the row or column).
    wb::Twips RowHeight(int row) const;
    void RowHeight(int row, wb::Twips height);
    wb::Twips ColWidth(int col) const;
    void ColWidth(int col, wb::Twips width);

    // --- view settings of this view's sheet ---------------------------------------------------

    int MaxRow() const;
    void MaxRow(int row);
    int MaxCol() const;
    void MaxCol(int col);
    int MinCol() const;
    void MinCol(int col);
    int FixedRow() const;
    void FixedRow(int row);
    int FixedRows() const;
    void FixedRows(int count);
    int FixedCol() const;
    void FixedCol(int col);
    int FixedCols() const;
    void FixedCols(int count);
    int TopRow() const;
    void TopRow(int row);
    int LeftCol() const;
    void LeftCol(int col);
    /// 0 no scroll bar, 1 as needed, 2 always; other values raise 380.
    int HScrollMode() const;
    void HScrollMode(int mode);
    int VScrollMode() const;
    void VScrollMode(int mode);
    /// The sheet's protection: locked cells refuse user input while it is on.
    bool Protection() const;
    void Protection(bool on);

    /// The numbered switches of this view's sheet, kept by number. Those with a meaning in
    /// the grid (the rest are only stored and read back; their numbers are named above):
    ///   ViewOption1   row headings shown (kViewRowHeadings)
    ///   ViewOption72  column headings shown (kViewColumnHeadings)
    ///   ViewOption75  gridlines shown (kViewGridlines)
    ///   ViewColor32   background colour of the cells (kViewBackColor, &H00BBGGRR)
    bool ViewOption(int number) const;
    void ViewOption(int number, bool on);
    std::int64_t ViewColor(int number) const;
    void ViewColor(int number, std::int64_t color);
    /// UpdateSwitchN: stored per view; they do not change what the grid shows.
    bool UpdateSwitch(int number) const;
    void UpdateSwitch(int number, bool on);
    /// CallN(arguments...): a call-like switch (Call242(15, 20, True)), stored.
    void Call(int number, std::vector<std::int64_t> args);
    /// The background colour of the cells, ViewColor32.
    std::int64_t GridBackColor() const;

    // --- selection and active cell ----------------------------------------------------------
    // Changes made by these members never raise SelectionMoved.

    /// The selection as A1 text ("D36", "C5:D9"; ranges joined by ",").
    std::string Selection() const;
    /// Accepts "D36", "$C$52", "B2:D4", "A1,C3" and a sheet name before "!" (ignored).
    /// The active cell becomes the first cell of the first range. Throws ErrorNumber::ControlState
    /// for text it cannot read.
    void Selection(std::string_view text);
    void SetSelection(int row1, int col1, int row2, int col2);
    void SetActiveCell(int row, int col);
    void GetActiveCell(int& row, int& col) const;
    int ActiveRow() const;
    int ActiveCol() const;
    /// Scrolls the view so that the active cell is visible.
    void ShowActiveCell();
    int SelStartRow() const;
    int SelEndRow() const;
    int SelStartCol() const;
    int SelEndCol() const;

    // --- in-cell editing ------------------------------------------------------------------------

    /// Starts an edit of the active cell with its entry, through CellEditStarting (nothing
    /// when one is open or the cell refuses input).
    void StartEdit();
    /// Commits an open edit through the same path as Enter (events, validation); nothing when
    /// none is open.
    void EndEdit();
    /// Abandons an open edit; the cell keeps its content.
    void CancelEdit();
    bool isEditing() const;
    /// The text of the open edit ("" when none).
    std::string editText() const;

    // --- the control ------------------------------------------------------------------------

    /// While false the grid does not paint; setting it true repaints once.
    bool Repaint() const;
    void Repaint(bool on);
    /// kPointerDefault, kPointerArrow or kPointerHourglass; other values raise 380.
    int MousePointer() const;
    void MousePointer(int pointer);
    int HelpContextID() const;
    void HelpContextID(int context);
    void SetFocus();
    /// Place and size in twips within the parent; a negative width or height raises 380.
    wb::Twips Left() const;
    void Left(wb::Twips left);
    wb::Twips Top() const;
    void Top(wb::Twips top);
    wb::Twips Width() const;
    void Width(wb::Twips width);
    wb::Twips Height() const;
    void Height(wb::Twips height);
    bool Visible() const;
    void Visible(bool on);
    bool Enabled() const;
    void Enabled(bool on);
    /// Where the range lies in the grid as shown now, in twips from the grid's top-left
    /// corner; rows or columns out of view give the place they would have after the last
    /// visible one (width or height 0 when entirely outside).
    TwipsRect RangeToTwips(int row1, int col1, int row2, int col2) const;

    // --- drawing objects of this view's sheet --------------------------------------------------

    /// The id of the first object of that name, 0 for none.
    wb::ObjectId ObjectId(std::string_view name) const;
    bool ObjectVisible(wb::ObjectId id) const;
    void ObjectVisible(wb::ObjectId id, bool visible);
    /// The first object and the one after `id` in their order of creation, 0 after the last.
    wb::ObjectId FirstObject() const;
    wb::ObjectId NextObject(wb::ObjectId id) const;
    /// The objects that take their sheet's share of what the grid shows and prints first (its
    /// widgets and list items, its charts): on each sheet (from 1) the first object of each
    /// name given. The others take what is left in the order of their sheet's list. The
    /// program names the template's objects, so that no object a file adds takes their place.
    /// Holds for this control and every view of its workbook, whatever workbook they read.
    void setLeadingObjects(std::vector<std::pair<int, std::string>> objects);

    // --- page setup and printing of this view's sheet ------------------------------------------

    /// PrintTextN: 40 the page header, 41 the footer; page codes &L &C &R &B &n (size in
    /// points) &D &T, lines broken by a carriage return and line feed.
    std::string PrintText(int number) const;
    void PrintText(int number, std::string_view text);
    /// PrintMarginN in inches: 42 left, 43 top, 44 right, 45 bottom.
    double PrintMargin(int number) const;
    void PrintMargin(int number, double inches);
    /// PrintOptionN. Meaning in the printout (the print run sets 35 off and 48 on for every
    /// report, and 37 on for the tabular ones: rate tables, the state table, schedules):
    ///   PrintOption35  row and column headings printed
    ///   PrintOption37  gridlines printed
    ///   PrintOption48  the print area is scaled down to fit the page width
    bool PrintOption(int number) const;
    void PrintOption(int number, bool on);
    /// Prints the range named Print_Area (the used range when it is not defined) of this
    /// view's sheet, page after page, with the visible drawing objects over it at their place
    /// (a list, a combo box or an option group shows its chosen item, a chart its pie, if the
    /// sheet draws it (drawnCharts); a button is left out). The report shows what the cells hold,
    /// not how the screen marks its inputs: an unlocked cell prints in black without its fill. With
    /// showDialog the system print dialog lets the user choose a printer or a PDF file (the
    /// file set by printToFile is offered first); a cancelled dialog prints nothing and gives
    /// false. Without it the pages go to the file set by printToFile or else to the default
    /// printer. Inside a print document (beginPrintDocument) only the first FilePrint chooses
    /// the printer, and its pages and those of every later one go into that one document; once
    /// its dialog was cancelled, every FilePrint of the document prints nothing and gives
    /// false. Throws ErrorNumber::ControlState for a Print_Area of another sheet or one that is
    /// not a range, and when no printer is available or it cannot be opened.
    bool FilePrint(bool showDialog);
    /// Sends later prints to this PDF file ("" restores the default printer).
    void printToFile(const std::filesystem::path& pdfPath);
    /// The file that the print dialog's Print to File proposes while printToFile names none
    /// ("" leaves the dialog's own proposal, a file in the working or home folder).
    void proposePrintFile(const std::filesystem::path& pdfPath);
    /// The heading rows of the print area's tables, each block its first and last row (from
    /// 1). A printed page that begins below a block, before the next block, begins with that
    /// block's rows again, and a page does not end with a block while rows follow it. Applies
    /// to every later FilePrint until changed; empty (as at the start) repeats nothing.
    void PrintTitles(std::vector<std::pair<int, int>> rowBlocks);
    const std::vector<std::pair<int, int>>& PrintTitles() const { return m_printTitles; }
    /// Starts one print document: every FilePrint until endPrintDocument adds its pages to it,
    /// so several print areas leave as one print job (or one PDF file). Throws
    /// ErrorNumber::ControlState when a document is already open.
    void beginPrintDocument();
    /// Ends the open print document: its pages go to the printer, or its PDF file is complete.
    /// Nothing when none is open.
    void endPrintDocument();
    /// Inside a print document: the next FilePrint goes on right below the rows the last one
    /// printed, on its last page, when its first row fits there, instead of starting a new
    /// page; so a report printed as several print areas reads as one. Nothing when no
    /// document is open or nothing was printed yet.
    void continueOnPage();

    // --- keys from the keystroke queue --------------------------------------------------------

    /// Handles one keystroke as if typed into the grid (or its open editor): the path of
    /// ScriptedUiServices::setKeyTarget and of keys the UI services queue.
    void typeKey(const ui::KeyStroke& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    /// Keys sent to the control itself go the way of keys typed into its grid.
    void keyPressEvent(QKeyEvent* event) override;
    /// Tab moves within the grid, never the focus out of it.
    bool focusNextPrevChild(bool) override { return false; }

private:
    friend class CellEditor;
    friend class GridView;
    friend class ObjectLayer;

    // The state shared by every view of the workbook; const in const members.
    BookData& data() { return *m_data; }
    const BookData& data() const { return *m_data; }
    // View settings of a sheet for this view: the workbook's own for the control that owns
    // it, this view's own copy for an attached one. An attached view takes its copies of the
    // owner's settings when it attaches and when the workbook is replaced; of a sheet added
    // since, when it first changes them (until then it reads the owner's).
    wb::SheetView& viewOf(int sheet);
    const wb::SheetView& viewOf(int sheet) const;
    void takeOwnViews();
    wb::SheetView& view() { return viewOf(m_sheet); }
    const wb::SheetView& view() const { return viewOf(m_sheet); }
    // Formats, layout, page setup and objects of a sheet, as the workbook holds them.
    const wb::CellFormat& formatAt(int sheet, int row, int col) const;
    void setFormatAt(int sheet, int row, int col, const wb::CellFormat& format);
    wb::SheetLayout& layoutOf(int sheet);
    const wb::SheetLayout& layoutOf(int sheet) const;
    wb::ObjectList& objectsOf(int sheet);
    const wb::ObjectList& objectsOf(int sheet) const;
    wb::PageSetup& pageSetupOf(int sheet);
    const wb::PageSetup& pageSetupOf(int sheet) const;
    // The objects of a sheet in the order they take its share: the leading ones
    // (setLeadingObjects) in the order of the list, then the rest in that order.
    std::vector<const wb::DrawingObject*> objectsInShareOrder(int sheet) const;

    // The active cell moved to a cell (or the selection stretched to it from the active cell),
    // scrolled into view; a move by the user raises SelectionMoved.
    void moveActive(int row, int col, bool extend, bool byUser);
    // Runs an insert (direction 1) or delete (-1) of rows row1 to row2 within columns col1 to
    // col2 of the sheet shown, and moves every view's selection and active cell on that sheet
    // with the cells.
    void shiftRows(int row1, int col1, int row2, int col2, int direction,
                   const std::function<void()>& edit);
    void focusLeft(); // the grid or its editor lost the focus
    void changed();   // this view changed shared settings: every view repaints
    void listen();    // registers workbookChanged with the workbook shown
    void workbookChanged(const wb::WorkbookChange& change);
    void catchUp();     // does what the changes noted in m_stale left to do, and repaints
    void viewChanged(); // this view's visible part changed
    void checkSheetCell(int row, int col) const;
    void setViewField(int wb::SheetView::*field, const char* what, int value, int low, int high);
    void forEachSelectedCell(const std::function<void(int, int)>& fn);

    ui::UiServices& m_services;
    std::shared_ptr<BookData> m_data;
    std::unique_ptr<CellEditor> m_cellEditor;
    int m_listenerToken = 0;
    bool m_attached = false;
    // An attached view's own settings by sheet - 1.
    std::vector<std::optional<wb::SheetView>> m_ownViews;
    int m_sheet = 1;
    bool m_repaint = true;
    // What changes of the workbook have left the grid to do: done at once while the grid
    // paints, once when Repaint comes back on while it does not.
    struct Stale {
        bool layout = false;      // scroll ranges and object places (sizes, sheets, a new book)
        bool objects = false;     // object values and visibility
        bool viewChanged = false; // ViewChanged to raise
    };
    Stale m_stale;
    bool m_viewChangePending = false;
    int m_mousePointer = 0;
    int m_helpContext = 0;
    wb::NumberedSwitches m_updateSwitches;
    std::filesystem::path m_printFile;
    std::filesystem::path m_proposedPrintFile;
    std::vector<std::pair<int, int>> m_printTitles;
    // The print document between beginPrintDocument and endPrintDocument (printing.cpp).
    struct PrintDocumentDeleter {
        void operator()(PrintDocument* document) const;
    };
    std::unique_ptr<PrintDocument, PrintDocumentDeleter> m_printDocument;
    GridView* m_grid = nullptr;

    friend class BookData;
};

} // namespace wbview
