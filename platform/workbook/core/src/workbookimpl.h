// Workbook::Impl: everything one workbook holds, and the work behind every public member of
// Workbook, which each call into it. Declared once here; its members are defined by subject:
//
//   workbook.cpp             construction, the public members, change notification
//   workbook_cells.cpp       addressing, reading and writing cells and their formats
//   workbook_recalc.cpp      the cells as formulas read them, dependencies, recalculation
//   workbook_names.cpp       defined names
//   workbook_sheets.cpp      adding, removing and renaming sheets
//   workbook_objects.cpp     drawing objects and their linked cells
//   workbook_structure.cpp   inserted and deleted rows
//   workbook_validation.cpp  a proposed entry checked against its cell's rule
//   workbook_clipboard.cpp   Copy and Paste
//   workbook_limits.cpp      what a workbook file can hold, checked before a change
//   workbook_loadsave.cpp    the workbook as a document, and a workbook built from one
#pragma once

#include "cellstore.h"
#include "dependencytracker.h"
#include "flatkeyset.h"
#include "interpreter.h"
#include "lookupindex.h"
#include "names.h"
#include "parser.h"
#include "refadjust.h"
#include "wbcore/entry.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookdocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wb {

namespace detail {

/// One sheet: its name, its cells and its settings.
struct SheetData {
    explicit SheetData(std::string sheetName = {}) : name(std::move(sheetName)) {}

    std::string name;
    CellStore cells;
    SheetView view;
    SheetLayout layout;
    PageSetup pageSetup;
    ObjectList objects;
};

/// The longest formula, name definition or validation rule a workbook takes, in bytes: what a
/// file holds.
inline constexpr std::size_t kMaxFormulaLength = DocumentLimits::maxText;

/// `s` without blanks at either end, without one leading "=", without blanks again: a formula
/// or definition as typed.
std::string_view withoutEquals(std::string_view s);

} // namespace detail

struct Workbook::Impl final : detail::EvalContext, detail::RenderNames, detail::ParseNames {
    using CellData = detail::CellData;
    using CellKey = detail::CellKey;
    using FormulaPtr = detail::FormulaPtr;
    using NameId = detail::NameId;
    using Origin = detail::Origin;
    using RowShift = detail::RowShift;
    using SheetData = detail::SheetData;

    /// A workbook of these sheets, in order; throws for no sheets or a bad or repeated name.
    explicit Impl(const std::vector<std::string>& sheetNames);

    // --- what the workbook holds -------------------------------------------------------------

    std::vector<SheetData> sheets;
    int current = 1; // the sheet of the RC members and of names defined without a sheet
    detail::NameTable names;
    detail::DependencyTracker tracker;
    detail::Interpreter interpreter{*this, names};
    std::function<DaySerial()> todaySource;
    std::uint64_t evaluations = 0;
    std::size_t storedCells = 0;      // cells with content or a format: the cells a file holds
    std::size_t definedNameCount = 0; // names with a definition: the names a file holds
    // The column ranges exact lookups searched during the running recalculation, with an
    // index for those searched again and again. Only a recalculation keeps them: any change
    // outside one may change what they hold.
    struct AreaHash {
        std::size_t operator()(const detail::Area& a) const {
            return std::hash<std::uint64_t>()(detail::cellKey(a.sheet, a.row1, a.col1) * 31 +
                                              static_cast<std::uint64_t>(a.row2));
        }
    };
    struct SearchedRange {
        int searches = 0;
        std::unique_ptr<detail::LookupIndex> index;
    };
    mutable std::unordered_map<detail::Area, SearchedRange, AreaHash> searchedRanges;
    mutable std::vector<detail::Area> indexedRanges; // those with an index
    mutable std::size_t indexedValues = 0;           // in all the indexes together
    bool recalculating = false;
    detail::KeyIndexMap visitedNames; // names met by one call of track
    std::vector<NameId> namesToTrack; // and not yet followed into their definitions
    // Parsed formulas by their text. A formula without relative references means the same
    // in every cell, so one parsed form serves every cell that gets its text; one with them
    // serves its row and column (a builder that writes the same formulas into the same
    // cells again parses them once). Cleared when sheets are renamed or removed, which changes
    // what a sheet name in the text stands for.
    struct CachedFormula {
        FormulaPtr formula;
        Origin origin;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>()(s);
        }
    };
    std::unordered_map<std::string, CachedFormula, TextHash, std::equal_to<>> formulaCache;
    // Every distinct cell format once; cells hold indices. The parsed number format of each
    // entry is made when a cell first shows a value through it.
    FormatTable formats;
    mutable std::vector<std::shared_ptr<const NumberFormat>> numberFormats;
    std::int64_t nextObjectId = 1; // past the largest id used; may pass the largest id there is
    // The drawing objects by the cell they are linked to (sheet and id), so that a cell
    // written anyhow moves its objects' choice. Made when first needed after the objects,
    // their links or the sheets changed.
    struct LinkedObject {
        int sheet = 0;
        ObjectId id = 0;
    };
    mutable std::unordered_map<CellKey, std::vector<LinkedObject>> linkedObjects;
    mutable bool linkedObjectsStale = true;
    // The block of cells Copy took, for Paste: its size, and the cells that hold something (a
    // value, a formula or a format) with their places in the block; the others are blank.
    struct ClipCell {
        int row = 0; // from 0, in the block
        int col = 0;
        CellValue value;
        FormulaPtr formula;
        std::uint32_t format = 0;
    };
    struct Clipboard {
        int rows = 0; // 0 until something is copied
        int cols = 0;
        Origin from; // the block's top-left cell
        std::vector<ClipCell> cells;
        detail::FlatKeySet held; // clipKey of each cell of `cells`
    } clipboard;
    static std::uint64_t clipKey(int row, int col) {
        return (static_cast<std::uint64_t>(row) << 32) | static_cast<std::uint32_t>(col);
    }
    std::vector<std::pair<int, ChangeListener>> listeners;
    int nextListenerToken = 1;

    // --- what a file can hold (workbook_limits.cpp) ---------------------------------------------

    /// Throws BadArgument for a text a file cannot hold: longer than DocumentLimits::maxText
    /// bytes, or not UTF-8. `what` names it ("The text").
    void checkText(std::string_view text, std::string_view what) const;
    /// Throws BadArgument when `more` cells with content or a format would take the workbook
    /// past DocumentLimits::maxCells.
    void checkRoomForCells(std::size_t more) const;
    /// Throws BadFormula when a formula written out at `at` would be longer than
    /// kMaxFormulaLength; `what` names it ("The formula of C5").
    void checkWritable(const detail::Formula& formula, const Origin& at,
                       std::string_view what) const;
    /// checkWritable for every formula of the workbook at its own cell.
    void checkFormulasWritable() const;
    /// Counts storedCells afresh.
    void countStoredCells();

    // --- change notification (workbook.cpp) ------------------------------------------------------

    /// Reports a change to every listener.
    void notify(WorkbookChange::What what, int sheet = 0, int row1 = 0, int col1 = 0, int row2 = 0,
                int col2 = 0);

    // --- addressing (workbook_cells.cpp) ---------------------------------------------------------

    /// Throws BadArgument for a sheet that does not exist.
    void checkSheet(int sheet) const;
    /// Throws BadArgument for a sheet, row or column outside the workbook.
    void check(int sheet, int row, int col) const;
    /// Checks both corners of a range and their order.
    void checkRange(int sheet, int row1, int col1, int row2, int col2) const;
    SheetData& sheetAt(int sheet);
    const SheetData& sheetAt(int sheet) const;
    /// The cell, null when it is blank and was never written; checks the address.
    const CellData* find(int sheet, int row, int col) const;
    /// The cell of a key of a formula cell, made when it is not there.
    CellData& at(CellKey key);

    // --- cells (workbook_cells.cpp) --------------------------------------------------------------

    double number(int sheet, int row, int col) const;
    std::string displayText(int sheet, int row, int col) const;
    std::string entryText(int sheet, int row, int col) const;
    std::string formulaText(int sheet, int row, int col) const;
    int cellType(int sheet, int row, int col) const;
    /// A constant, or a formula parsed already, written to a cell; its dependents are
    /// recalculated and the change reported.
    void setContent(int sheet, int row, int col, CellValue value, FormulaPtr formula);
    void setNumber(int sheet, int row, int col, double value);
    /// An entry as typed into a cell: parseEntry, except that a cell of a text format keeps a
    /// number, a date or a formula as the text typed.
    ParsedEntry parsedEntryAt(int sheet, int row, int col, std::string_view entry) const;
    void setEntry(int sheet, int row, int col, std::string_view entry);
    /// Stores a text constant ("" empties the cell); throws for a text a file cannot hold.
    void setText(int sheet, int row, int col, std::string_view text);
    void setFormula(int sheet, int row, int col, std::string_view formula);
    /// Writes values into a range row by row and recalculates once.
    void setRangeArray(int sheet, int row1, int col1, int row2, int col2,
                       const std::vector<CellValue>& values);
    /// A cell's formula text parsed at its place, through the formula cache.
    FormulaPtr parseCellFormula(int sheet, int row, int col, std::string_view text);

    /// The parsed number format of a format index; null for General.
    const std::shared_ptr<const NumberFormat>& numberFormatOf(std::uint32_t index) const;
    const CellFormat& formatAt(int sheet, int row, int col) const;
    /// Throws BadArgument for a format a cell may not take: one a file cannot hold
    /// (validateFormat), or a number format code that is not supported
    /// (NumberFormat::unsupported).
    void checkFormat(const CellFormat& format) const;
    void setFormat(int sheet, int row, int col, const CellFormat& format);
    void setNumberFormat(int sheet, int row, int col, std::shared_ptr<const NumberFormat> format);

    // --- the cells as formulas read them (workbook_recalc.cpp) -----------------------------------

    const CellValue* cell(int sheet, int row, int col) const override;
    bool visitRuns(const detail::Area& area, VisitRun visit, void* state) const override;
    /// During a recalculation, an index of a column range searched a second time.
    const detail::LookupIndex* lookupIndex(const detail::Area& column) const override;
    int sheetCount() const override { return static_cast<int>(sheets.size()); }
    double today() const override;
    std::string sheetName(int sheet) const override;
    std::string nameSpelling(std::uint32_t id) const override;
    int sheetIndex(std::string_view name) const override;
    std::uint32_t nameId(std::string_view name) override;

    // --- dependencies and recalculation (workbook_recalc.cpp) ------------------------------------

    /// Registers (or removes) `key` as a listener of everything `formula` reads at `origin`,
    /// following names into their definitions.
    void track(CellKey key, const detail::Formula& formula, const Origin& origin, bool add);
    /// Registers every formula cell of the workbook again, from nothing.
    void trackAll();
    /// Brings the cells that depend on `roots` up to date.
    void recalc(std::span<const CellKey> roots);
    /// Recalculates every formula of the workbook.
    void recalcAll();
    /// Drops the lookup indexes that hold the cell, whose value changes.
    void forgetIndexesHolding(CellKey key);

    // --- names (workbook_names.cpp) --------------------------------------------------------------

    void defineName(std::string_view name, std::string_view definition);
    std::string definitionText(std::string_view name) const;
    std::vector<std::string> definedNames() const;

    // --- sheets (workbook_sheets.cpp) ------------------------------------------------------------

    /// Throws BadArgument for a name that sheet `sheet` may not take (0: a new sheet).
    void checkSheetName(int sheet, std::string_view name) const;
    void setSheetCount(int count);
    void renameSheet(int sheet, std::string_view name);
    void setSheetView(int sheet, SheetView view);

    // --- drawing objects and linked cells (workbook_objects.cpp) ---------------------------------

    /// The sheet holding the object with this id, 0 when none does.
    int sheetOfObject(ObjectId id) const;
    void setObjects(int sheet, ObjectList objects);
    ObjectId addObject(int sheet, DrawingObject object);
    /// A drawing object's linked cell as read from its text.
    struct LinkedCell {
        int sheet = 0;
        int row = 0;
        int col = 0;
        std::string_view prefix; ///< the text up to and including "!", "" when it names no sheet
    };
    /// The cell a linked-cell text of an object on `objectSheet` names; nothing when it names
    /// no sheet of the workbook or no cell.
    std::optional<LinkedCell> linkedCell(int objectSheet, std::string_view text) const;
    /// Linked cells follow a row edit as references do; a link whose cell is lost is cleared.
    void followLinkedCells(const RowShift& edit);
    /// Linked cells that name sheet `sheet` by name name it by `newName`.
    void renameInLinkedCells(int sheet, const std::string& newName);
    /// The objects linked to the cell of `key` take the choice its value makes (choiceOf):
    /// a linked cell and its object hold one value, however the cell was written.
    void takeChoiceFromLinkedCell(CellKey key);
    /// Every linked object takes the choice of its cell's value; after a load, and after the
    /// objects or their links changed.
    void takeChoicesFromLinkedCells();
    /// The objects that take a choice by the cell they are linked to, made afresh when stale.
    const std::unordered_map<CellKey, std::vector<LinkedObject>>& linkedObjectIndex() const;

    // --- structure edits (workbook_structure.cpp) ------------------------------------------------

    /// The edit InsertRange (insert) or DeleteRange asks for, checked.
    RowShift checkedShift(int sheet, int row1, int col1, int row2, int col2, int mode,
                          bool insert) const;
    void shiftRows(const RowShift& edit);

    // --- validation (workbook_validation.cpp) ----------------------------------------------------

    bool entryIsValid(int sheet, int row, int col, std::string_view entry) const;

    // --- clipboard (workbook_clipboard.cpp) ------------------------------------------------------

    void copy(int sheet, int row1, int col1, int row2, int col2);
    void paste(int sheet, int row1, int col1, int row2, int col2);

    // --- loading and saving (workbook_loadsave.cpp) ----------------------------------------------

    WorkbookDocument toDocument() const;
    /// A workbook of a document's sheets holding its content, recalculated once. `asText`: a
    /// formula that does not parse is kept as the text of its entry (tab text) instead of
    /// failing the load. Throws FileDamaged naming the first cell or name that does not read.
    static std::unique_ptr<Impl> fromDocument(const WorkbookDocument& document, bool asText,
                                              std::function<DaySerial()> todaySource);

private:
    /// Registers the cells and ranges a formula reads; the names it reads go to namesToTrack.
    void trackTokens(CellKey key, const detail::Formula& formula, const Origin& origin, bool add);
    std::string displayText(const CellData* d) const;
    void addSheet();
    void rewriteLinkedCells(
        const std::function<std::optional<std::string>(const std::string&, const LinkedCell&)>& fn);
    std::uint32_t ruleFollowing(std::uint32_t index, const Origin& origin, const RowShift& edit,
                                int newRow);
    /// The format at `index` with its validation rule read at `from` and written at `to`
    /// after `adjust` (which returns null when the rule's references stay as they are); the
    /// same index when the rule is no formula (a tag) or reads the same. Throws BadFormula when
    /// the rule written out would be longer than a file holds.
    std::uint32_t ruleMoved(std::uint32_t index, const Origin& from, const Origin& to,
                            const std::function<FormulaPtr(const detail::Formula&)>& adjust);
    void moveObjects(const RowShift& edit, const SheetLayout& before);
    void setChoices(CellKey key, const std::vector<LinkedObject>& objects);
    void load(const WorkbookDocument& document, bool asText);
};

} // namespace wb
