// The workbook: sheets of cells, defined names, formulas and their recalculation. It offers
// the spreadsheet control's cell and name members under their own names; the control class of
// the windows pairs one Workbook with a grid view.
#pragma once

#include "wbcore/cellformat.h"
#include "wbcore/cellvalue.h"
#include "wbcore/dateserial.h"
#include "wbcore/drawingobject.h"
#include "wbcore/pagesetup.h"
#include "wbcore/sheetview.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

class NumberFormat;
struct WorkbookDocument;

/// What a change notification reports. Cells recalculated because of a change are not listed
/// one by one: after a Value or Formula change any formula cell may show a new value.
struct WorkbookChange {
    enum class What {
        Value,     ///< constants written in the region
        Formula,   ///< formulas written in the region (or a name redefined: sheet 0)
        Format,    ///< cell formats, row heights or column widths of the region
        View,      ///< the sheet's view settings, page setup or drawing objects
        Structure, ///< cells moved, sheets added, removed or renamed
        Workbook,  ///< the whole workbook replaced (a file read)
        Recalc,    ///< every formula recalculated: any value may have changed, nothing else
    };
    What what = What::Value;
    int sheet = 0; ///< the sheet, 0 for every sheet
    /// The region, rows and columns from 1; all 0 for the whole sheet.
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

/// What TypeRC reports for a cell.
enum CellType : int {
    TypeFormula = -1, ///< a formula, whatever its value
    TypeEmpty = 0,
    TypeNumber = 1,
    TypeText = 2,
    TypeBoolean = 3,
    TypeError = 4,
};

/// One workbook. Sheets, rows and columns count from 1; a sheet has kMaxRows rows and
/// kMaxCols (702, A to ZZ) columns.
///
/// Every change (a cell written, a name defined) recalculates the cells that depend on it
/// before the call returns, so a read right after sees the new values. Recalculation follows
/// the dependency graph: only dependents are recomputed. A circular reference gives #CIRC! in
/// the cells on it.
///
/// Errors: a bad sheet, row or column, a malformed formula or name throws WorkbookError
/// (numbers in wbcore/errornumbers.h) and changes nothing. Cell errors such as #DIV/0! are
/// values, never thrown. Members of the control keep their names: get and set are overloads.
class Workbook {
public:
    /// A workbook with one sheet, "Sheet1".
    Workbook();
    /// A workbook with these sheets, in order (at least one; names as SheetName requires).
    explicit Workbook(const std::vector<std::string>& sheetNames);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    // --- sheets -------------------------------------------------------------------------

    int SheetCount() const;
    /// Sets the number of sheets (at least 1). New sheets are named "SheetN"; removed sheets
    /// take their cells with them, and references to them become #REF!.
    void SheetCount(int count);
    /// The current sheet (the one the RC members and LastRow/LastCol work on).
    int Sheet() const;
    void Sheet(int sheet);
    std::string SheetName(int sheet) const;
    /// Renames a sheet. A name is 1 to 31 characters, none of : \ / ? * [ ] and unique among
    /// the sheets (case-insensitive). Formulas and the linked cells of drawing objects that
    /// name the sheet follow the new name.
    void SheetName(int sheet, std::string_view name);

    // --- cells by sheet, row, column ------------------------------------------------------

    /// The value as a number: a number, a boolean as 1 or 0; 0 for empty, text and errors
    /// (cellValue tells these apart).
    double NumberSRC(int sheet, int row, int col) const;
    /// Stores a number constant (replacing a formula). Throws for NaN or infinity.
    void NumberSRC(int sheet, int row, int col, double value);
    /// The displayed text: the value through the cell's number format (General when none);
    /// TRUE/FALSE for booleans, the error's text for errors.
    std::string TextSRC(int sheet, int row, int col) const;
    /// Stores a text constant as given; "" empties the cell.
    void TextSRC(int sheet, int row, int col, std::string_view text);
    /// The edit form: a number in plain form, a date-formatted number as M/D/YYYY, a formula
    /// with its "=", a text as stored.
    std::string EntrySRC(int sheet, int row, int col) const;
    /// Stores an entry as typed: a number, a date (a serial; the cell gets the format m/d/yyyy
    /// when it has none), a formula after "=", otherwise text; "" empties the cell. A cell of
    /// a text format ("@") keeps any entry as the text typed.
    void EntrySRC(int sheet, int row, int col, std::string_view entry);
    /// The formula text without "=", "" exactly when the cell holds no formula.
    std::string FormulaSRC(int sheet, int row, int col) const;
    /// Stores a formula (a leading "=" is allowed); "" empties the cell.
    void FormulaSRC(int sheet, int row, int col, std::string_view formula);
    /// The cell's value with its kind.
    CellValue cellValue(int sheet, int row, int col) const;

    /// The cell's number format; null means General.
    std::shared_ptr<const NumberFormat> cellNumberFormat(int sheet, int row, int col) const;
    /// Sets the cell's number format (null for General): the number format code of the
    /// cell's CellFormat, which is the one place the code is kept. Throws WorkbookError
    /// BadArgument, changing nothing, for a code that is not supported
    /// (NumberFormat::unsupported).
    void cellNumberFormat(int sheet, int row, int col, std::shared_ptr<const NumberFormat> format);

    /// The cell's whole format (the default CellFormat for a cell never formatted).
    const CellFormat& cellFormat(int sheet, int row, int col) const;
    /// Sets the cell's format. Formats are kept once each in the workbook's format table.
    /// Throws WorkbookError BadArgument, changing nothing, for a number format code that is not
    /// supported (NumberFormat::unsupported).
    void cellFormat(int sheet, int row, int col, const CellFormat& format);
    /// Calls fn(row, col, format) for every cell of a sheet whose format is not the default,
    /// column by column, top to bottom.
    void forEachFormattedCell(int sheet,
                              const std::function<void(int, int, const CellFormat&)>& fn) const;
    /// Calls fn(row, col) for every cell of a sheet that holds content or a format other than
    /// the default, column by column, top to bottom: what a walk over a sheet costs is what the
    /// sheet holds, however far out its last cell lies.
    void forEachUsedCell(int sheet, const std::function<void(int, int)>& fn) const;

    /// Whether `entry`, typed into the cell, meets the cell's validation rule. The rule is
    /// evaluated at the cell as if the cell held the entry's value (a formula entry: its
    /// result); the workbook is not touched. An empty rule, a rule that does not parse or
    /// names something undefined (the tags "PseudoProtected" and "DrillDown" stand in some
    /// rules), a text result and an entry that is a formula that does not parse are valid;
    /// FALSE, 0 and any other error are not.
    bool entryIsValid(int sheet, int row, int col, std::string_view entry) const;

    // --- cells of the current sheet ---------------------------------------------------------

    double NumberRC(int row, int col) const;
    void NumberRC(int row, int col, double value);
    std::string TextRC(int row, int col) const;
    void TextRC(int row, int col, std::string_view text);
    std::string EntryRC(int row, int col) const;
    void EntryRC(int row, int col, std::string_view entry);
    /// The kind of content: a CellType (-1 formula, 0 empty, 1 number, 2 text, 3 boolean,
    /// 4 error).
    int TypeRC(int row, int col) const;
    int cellType(int sheet, int row, int col) const;
    /// The last row and column of the current sheet (or of `sheet`) that hold content; 0 when
    /// it has none.
    int LastRow() const;
    int LastCol() const;
    int LastRow(int sheet) const;
    int LastCol(int sheet) const;
    /// A cell reference without a sheet: "C52", or "$C$52" when `absolute`.
    std::string RefText(int row, int col, bool absolute) const;

    // --- defined names ------------------------------------------------------------------------

    /// The definition text: for a cell or a range the reference text ("EstateTax!$C$52",
    /// "TrustTables!$C$8:$I$118"), for a constant or a formula its text without "=" as given;
    /// "" for a name that is not defined.
    std::string DefinedName(std::string_view name) const;
    /// Defines or redefines a name as a reference, a constant or a formula (the text without
    /// "="; a leading "=" is allowed); "" removes the definition. References without a sheet
    /// name the current sheet. Every cell that depends on the name is recalculated before the
    /// call returns. Names are case-insensitive. Throws for an invalid name or definition.
    void DefinedName(std::string_view name, std::string_view definition);
    /// Every defined name as first spelt, in the order the names were defined (a name used by a
    /// formula before it was defined included; a redefinition keeps its place).
    std::vector<std::string> definedNames() const;

    // --- sheet settings: view, row heights and column widths, page setup, objects -------------

    const SheetView& sheetView(int sheet) const;
    /// Replaces a sheet's view settings. Throws WorkbookError BadArgument, changing nothing, for
    /// settings that break a rule of validateSheetView (an empty selection, a row outside the
    /// sheet), which a file could not hold.
    void sheetView(int sheet, SheetView view);
    const SheetLayout& sheetLayout(int sheet) const;
    void sheetLayout(int sheet, SheetLayout layout);
    /// Sets rows row1 to row2 of a sheet to a height in twips (SheetLayout::setRowHeight).
    void SetRowHeight(int sheet, int row1, int row2, Twips height);
    const PageSetup& pageSetup(int sheet) const;
    void pageSetup(int sheet, PageSetup setup);
    const ObjectList& objects(int sheet) const;
    /// Replaces a sheet's objects. Throws WorkbookError ErrorNumber::BadArgument when an id is
    /// already used on another sheet (ids are unique in the workbook and never 0).
    void objects(int sheet, ObjectList objects);
    /// Adds an object to a sheet with a new id, which it returns.
    ObjectId addObject(int sheet, DrawingObject object);
    /// The sheet holding the object with this id, 0 when none does.
    int sheetOfObject(ObjectId id) const;
    /// The cell an object's linked-cell text names ("CRA_One!$D$14", "'My Sheet'!D3", or "D3"
    /// on the object's own sheet; sheet names compare as in formulas). False, with the outputs
    /// untouched, when the object has no link or the text names no sheet or cell of the workbook.
    bool linkedCell(ObjectId id, int& sheet, int& row, int& col) const;

    /// The same settings for change in place, by a view that changes many of them in a row
    /// (the active cell at every key). Changes made through these references are not reported
    /// by themselves: the caller reports them with reportChange.
    SheetView& editSheetView(int sheet);
    SheetLayout& editSheetLayout(int sheet);
    PageSetup& editPageSetup(int sheet);
    /// Object ids must stay unique in the workbook: add objects with addObject.
    ObjectList& editObjects(int sheet);
    /// Every list, combo box, option group and check box takes the choice its linked cell's
    /// value makes, as after a file read; for a caller that changed links through editObjects.
    /// Reports a View change of every sheet.
    void takeChoicesFromLinkedCells();

    /// CallN of the control: a call-like switch stored in the current sheet's view switches
    /// (no arguments store the single value 1).
    void Call(int number, std::vector<std::int64_t> args = {});

    // --- ranges: clipboard, bulk writes ----------------------------------------------------------

    /// Copies the cells of a range (values, formulas, formats) to the workbook's clipboard.
    void Copy(int sheet, int row1, int col1, int row2, int col2);
    /// Pastes the clipboard into a range: the copied block is repeated over the range as many
    /// whole times as it fits in each direction (at least once, from the top-left cell).
    /// Relative references of pasted formulas follow their new place; one that falls off the
    /// sheet gives #REF!. Throws WorkbookError when the clipboard is empty or the block would
    /// leave the sheet.
    void Paste(int sheet, int row1, int col1, int row2, int col2);
    /// Writes values into a range row by row (`values` holds rows x columns values; an empty
    /// value empties the cell), replacing formulas; recalculates once.
    void SetRangeArray(int sheet, int row1, int col1, int row2, int col2,
                       const std::vector<CellValue>& values);

    // --- structure edits -------------------------------------------------------------------------

    /// Inserts empty cells in rows row1 to row2, columns col1 to col2 of a sheet: the cells of
    /// those columns from row1 down move down by row2 - row1 + 1 rows (mode 3, the one mode
    /// offered; any other throws). Formulas, names and validation rules anywhere in the
    /// workbook follow the cells they name; a cell pushed past the last row is lost. Formats
    /// move with their cells, and so do the drawing objects over the moved columns; row
    /// heights move only when the edit spans every column. A drawing object's linked cell
    /// follows its cell as a reference does; when that cell is lost, the link is cleared ("").
    /// Recalculates.
    void InsertRange(int sheet, int row1, int col1, int row2, int col2, int mode);
    /// Deletes the cells of rows row1 to row2, columns col1 to col2, moving the cells below up
    /// (mode 3). References to deleted cells become #REF!, ranges shrink; a drawing object
    /// linked to a deleted cell loses its link (linkedCell becomes ""); otherwise as
    /// InsertRange.
    void DeleteRange(int sheet, int row1, int col1, int row2, int col2, int mode);

    // --- files -----------------------------------------------------------------------------------

    /// Replaces the whole workbook by a file's content: a workbook file (fileType 5) or tab
    /// separated text (fileType 3, each field read as a typed entry). The new workbook is
    /// built aside and takes the place of this one only when it is complete; on any error
    /// (WorkbookError from the reader: 20012 for an empty file, ...) this workbook is
    /// untouched. Memory running out meanwhile passes as std::bad_alloc: the reader bounds
    /// what a file costs, so a file within its limits is no cause of it. Formulas are
    /// recalculated once after the load. Change listeners stay.
    void ReadFile(const std::filesystem::path& path, int& fileType);
    /// Exchanges everything the two workbooks hold with `other`, except what belongs to each
    /// object: its change listeners and its source of today's date (cells that read TODAY()
    /// keep the values they had until they are recalculated). Both report a Workbook change,
    /// as a file read does. So a file can be read aside and put in place only once it is
    /// whole, and the content it replaced put back should the case turn out unusable.
    void swapContent(Workbook& other);
    /// Writes the workbook as a workbook file (fileType must be 5), atomically.
    void WriteFile(const std::filesystem::path& path, int fileType) const;
    /// Everything the workbook holds, as a document.
    WorkbookDocument toDocument() const;
    /// A workbook holding a document's content. Throws WorkbookError ErrorNumber::DocumentInvalid
    /// for a document that breaks a rule of validateDocument, ErrorNumber::FileDamaged naming the
    /// first cell or name that does not read.
    static Workbook fromDocument(const WorkbookDocument& document);

    // --- change notification ---------------------------------------------------------------------

    using ChangeListener = std::function<void(const WorkbookChange&)>;
    /// Registers a listener called after every change, whoever made it; returns a token for
    /// removeChangeListener. A listener must not add or remove listeners.
    int addChangeListener(ChangeListener listener);
    void removeChangeListener(int token);
    /// Reports a change made through one of the edit... references to every listener.
    void reportChange(const WorkbookChange& change);

    // --- recalculation --------------------------------------------------------------------------

    /// Recalculates every formula of the workbook.
    void Recalc();

    /// How many formula evaluations the workbook has made since it was created; lets tests
    /// see that a change recomputes only its dependents.
    std::uint64_t evaluationCount() const;

    /// Replaces the source of today's date (TODAY()); by default the system's local date.
    /// TODAY() takes up a new date when its cell is recalculated (Recalc recalculates all).
    void setTodaySource(std::function<DaySerial()> today);

private:
    struct Impl;
    explicit Workbook(std::unique_ptr<Impl> impl);
    // The state, reached only through these: a const member gets a const Impl, so that it
    // cannot change the workbook by mistake.
    Impl& impl() { return *m_impl; }
    const Impl& impl() const { return *m_impl; }

    std::unique_ptr<Impl> m_impl;
};

} // namespace wb
