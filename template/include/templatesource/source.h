// The text source of the template workbook DNMC.BDF: one file per sheet and one file of
// workbook-wide definitions, read into a plain model that the template compiler turns into a
// workbook and that the tests check. Cell addresses are read and written by the workbook
// component's own routines (wbcore/reftext.h). The format is described in template/README.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace templatesource {

/// A cell address; rows and columns count from 1 (A = 1).
struct CellRef {
    int row = 0;
    int col = 0;
    friend bool operator==(const CellRef&, const CellRef&) = default;
    friend auto operator<=>(const CellRef&, const CellRef&) = default;
};

/// A rectangle of cells, first <= last in both directions.
struct CellRange {
    CellRef first;
    CellRef last;
    bool isSingleCell() const { return first == last; }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

/// Column letters of a column number: 1 -> "A", 27 -> "AA"; empty for columns outside 1..702.
std::string columnLetters(int col);

/// "C52" for row 52, column 3.
std::string a1(CellRef ref);

/// "$C$52" (or "$C$8:$I$118" for a range): the absolute form a workbook name's reference text
/// uses after the sheet name and "!".
std::string absoluteA1(const CellRange& range);

/// Parses "C52" or "c52" (columns A to ZZ, rows from 1); nullopt when the text is not such an
/// address.
std::optional<CellRef> parseA1(std::string_view text);

/// Parses "C8:I118" or a single "C52"; the corners are put in order. nullopt on bad text.
std::optional<CellRange> parseRange(std::string_view text);

/// Raised for any fault of the source: the message starts with "<file>:<line>: ".
class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& file, int line, const std::string& what)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + what), m_file(file),
          m_line(line) {}
    const std::string& file() const noexcept { return m_file; }
    /// The line of the file, from 1; 0 when the fault is not tied to one line.
    int line() const noexcept { return m_line; }

private:
    std::string m_file;
    int m_line;
};

/// What a cell holds as delivered by the template.
enum class ContentKind {
    Empty,   ///< nothing (an input left blank, or a cell that carries only a format)
    Text,    ///< `text` is shown as typed
    Number,  ///< `number`
    Date,    ///< `number` is the day serial counted from 1899-12-30; `text` is the M/D/YYYY form
    Formula, ///< `text` is the formula without its leading "="
};

/// One cell line of a sheet file, with the attributes of its style already applied.
struct Cell {
    CellRef at;
    ContentKind kind = ContentKind::Empty;
    std::string text;
    double number = 0.0;
    std::string name;           ///< workbook name of the cell, empty for none
    bool unlocked = false;      ///< an input cell (every other cell is locked)
    std::string overrideName;   ///< yellow overridable input: the name of its default formula
    std::string numberFormat;   ///< format code, empty for General
    std::string validationTag;  ///< tag of the validation rule, empty for none
    std::string validationRule; ///< rule formula without "=", empty for the tag's standard rule
    bool bold = false;
    std::optional<std::uint32_t> fill; ///< solid fill colour &H00BBGGRR; yellow cells have theirs
    int line = 0;                      ///< line of the sheet file, for messages

    /// A yellow cell: an input whose delivered content is a default formula that a typed value
    /// may replace and Reinstate Formula puts back.
    bool isYellow() const { return !overrideName.empty(); }
};

/// Per-sheet view settings; 0 means "not set". `maxRowIsLastRow` means the view ends at the
/// sheet's last used row.
struct ViewSettings {
    bool present = false;
    int maxRow = 0;
    bool maxRowIsLastRow = false;
    int maxCol = 0;
    int fixedCols = 0;
    int fixedRow = 0;
    int fixedRows = 0;
    std::optional<CellRef> activeCell;
    int leftCol = 0;
};

/// A drawing object placed over a range of a sheet.
struct DrawingObject {
    std::string name;
    std::string kind; ///< "list", "checkbox", "button" or "chart"
    CellRange at;
    std::optional<CellRef> link;     ///< the cell that holds the object's value
    std::vector<std::string> items;  ///< the choices of a list
    std::string text;                ///< the caption of a check box or button, a chart's title
    std::optional<CellRange> data;   ///< a chart's values, on the object's sheet
    std::optional<CellRange> labels; ///< a chart's labels, one per value
    int line = 0;
};

/// A workbook name that stands for a range of one sheet (a print range or a table).
struct RangeName {
    std::string name;
    CellRange range;
    int line = 0;
};

struct Sheet {
    int index = 0; ///< 1-based position in the workbook
    std::string name;
    std::string file; ///< file name, for messages
    ViewSettings view;
    std::map<int, int> columnWidths; ///< column -> width in twips
    std::map<int, int> rowHeights;   ///< row -> height in twips
    std::vector<Cell> cells;         ///< in file order
    std::vector<RangeName> ranges;
    std::vector<DrawingObject> objects;

    /// The cell at `at`, or nullptr when the source says nothing about it.
    const Cell* cell(CellRef at) const;
};

/// A workbook name whose definition is a constant text (a value or switch the program stores)
/// or a formula (without "=").
struct DefinedValue {
    std::string name;
    std::string definition;
    bool isFormula = false;
    int line = 0;
};

/// Kinds of workbook names, as the inventory lists them.
enum class NameKind {
    Cell,           ///< a single cell
    Range,          ///< a range: print range or table
    Constant,       ///< a constant definition text
    Formula,        ///< a formula definition
    DefaultFormula, ///< the saved default formula of a yellow input cell
};

/// One workbook name as the compiled template defines it.
struct NameEntry {
    std::string name;
    NameKind kind = NameKind::Cell;
    int sheet = 0;          ///< 1-based sheet index; 0 for workbook-level definitions
    CellRange range;        ///< for Cell and Range; for DefaultFormula the yellow cell
    std::string definition; ///< the definition text: "Info!$C$9", "0", a formula
};

/// The whole source of the template.
struct TemplateSource {
    std::vector<Sheet> sheets;        ///< in workbook order, index i + 1 at position i
    std::vector<DefinedValue> values; ///< constants and formulas of workbook.txt
    std::string workbookFile;         ///< file name of the workbook-wide definitions

    /// Every workbook name, sorted by name (case-sensitive byte order).
    std::vector<NameEntry> names() const;
};

/// Reads `dir`/workbook.txt and every `dir`/sheets/NN-Name.txt. Checks the syntax, that the
/// sheets are numbered 1..n without gaps and named as their files, that every name is defined
/// once, that single-cell names lie in columns A to Z, that override cells hold a formula, and
/// that every validation tag is known. Throws SourceError naming the file and line of the
/// first fault; I/O failures throw SourceError with line 0.
TemplateSource readTemplateSource(const std::filesystem::path& dir);

/// Reads one sheet file's text; `fileName` is used in messages. Exposed for tests.
Sheet parseSheet(const std::string& text, const std::string& fileName,
                 const std::map<std::string, std::string>& styles = {});

/// Reads the workbook-wide file's text: constants, formulas and styles. Exposed for tests.
struct WorkbookFile {
    std::vector<DefinedValue> values;
    std::map<std::string, std::string> styles; ///< style name -> attribute text
};
WorkbookFile parseWorkbookFile(const std::string& text, const std::string& fileName);

/// The validation tags the program knows, each with the standard rule that accepts what the
/// tag allows; "{cell}" in a rule stands for the cell's own A1 address.
const std::map<std::string, std::string>& validationTags();

/// The rule of a cell with "{cell}" replaced: the cell's own rule, else the tag's standard one.
std::string effectiveValidationRule(const Cell& cell);

} // namespace templatesource
