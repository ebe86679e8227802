/*
 * Carries a case's entries from an old workbook into the current template, and rebuilds the state
 * death tax table there. Convert_2 walks the copy plan for a source version and pass, and makeCopy
 * writes each defined name or cell. Any workbook error is rethrown with a message from describe
 * that names the entry. namedRange parses a definition such as Sheet!$C$5:$E$9 into a sheet number
 * and absolute corners, and throws for any other form. readStateTable reads the table's three
 * columns from the old case through namedRange, and restoreStateTable lays those rows back into
 * the template and redefines the three names that end with the table.
 */
#include "dnmc/casefiles/copypasses.h"

#include "dnmc/case/programerror.h"
#include "wbcore/reftext.h"
#include "wbcore/workbook.h"

namespace dnmc {
namespace {

// What a copy carries and where, in the words of the failure message.
std::string describe(const Copy& copy, bool firstPass) {
    std::string what;
    if (copy.kind == CopyKind::Name) {
        what = "the name " + std::string(copy.name->name);
    } else {
        what = "the entry of cell " + a1(copy.to.row, copy.to.col) + " of sheet " +
               std::string(copy.map->title);
    }
    // A failure outside the first pass is worded as a write into the current layout, with no
    // source cell.
    if (!firstPass) {
        return what + " could not be written into the current layout";
    }
    // A name, or a cell at the same address in both books, needs no source place; otherwise the
    // old sheet is given by its number, since only its index is held.
    if (copy.kind == CopyKind::Name || copy.from == copy.to) {
        return what + " could not be copied from the old case";
    }
    return what + " could not be copied from cell " + a1(copy.from.row, copy.from.col) +
           " of sheet " + std::to_string(copy.from.sheet) + " of the old case";
}

void makeCopy(const Copy& copy, const wb::Workbook& source, wb::Workbook& target, bool firstPass,
              std::vector<SkippedName>& skipped, std::vector<CellAddress>* guardedCells) {
    const CellAddress& from = copy.from;
    const CellAddress& to = copy.to;
    if (copy.kind == CopyKind::Name) {
        const std::string definition = source.DefinedName(copy.name->name);
        // An empty definition counts as undefined; the skipped entry carries an empty sheet title
        // when the name's map is workbook-level (sheet 0).
        if (definition.empty()) {
            // Not defined in the source: the target keeps its own definition.
            skipped.push_back({copy.name->name, copy.name->origin, copy.name->holds,
                               copy.map->sheet == 0 ? std::string_view{} : copy.map->title});
        } else {
            target.DefinedName(copy.name->name, definition);
        }
        return;
    }
    // On the first pass a cell is noted when the source holds a plain value there (no formula, not
    // empty); on later passes it is noted when the target already holds a formula at the
    // destination.
    if (copy.guarded && guardedCells != nullptr) {
        const bool noted = firstPass
                               ? source.FormulaSRC(from.sheet, from.row, from.col).empty() &&
                                     !source.cellValue(from.sheet, from.row, from.col).isEmpty()
                               : !target.FormulaSRC(to.sheet, to.row, to.col).empty();
        if (noted) {
            guardedCells->push_back(to);
        }
    }
    // A guarded destination that already has a formula keeps it and the copy is dropped, whether
    // or not it was noted above.
    if (copy.guarded && !target.FormulaSRC(to.sheet, to.row, to.col).empty()) {
        return;
    }
    if (copy.kind == CopyKind::Number) {
        target.NumberSRC(to.sheet, to.row, to.col,
                         source.NumberSRC(from.sheet, from.row, from.col));
    } else {
        target.TextSRC(to.sheet, to.row, to.col, source.TextSRC(from.sheet, from.row, from.col));
    }
}

[[noreturn]] void notARange(std::string_view name, const std::string& definition) {
    throw ProgramError(RunTimeError::InvalidCall, "the name " + std::string(name) + " (\"" +
                                                      definition +
                                                      "\") is not a range of the workbook");
}

// "$C$52" as row and column; false for anything else.
bool parseAbsoluteCell(std::string_view text, int& row, int& col) {
    // The shortest text accepted is of the form "$A$1", four characters.
    if (text.size() < 4 || text.front() != '$') {
        return false;
    }
    // The second dollar sign separates the column letters from the row; "$C52" has none and is
    // refused.
    const auto dollar = text.find('$', 1);
    if (dollar == std::string_view::npos) {
        return false;
    }
    col = wb::columnNumber(text.substr(1, dollar - 1));
    row = 0;
    const std::string_view digits = text.substr(dollar + 1);
    // At most seven digits keep row * 10 within int before the wb::kMaxRows bound is checked.
    if (digits.empty() || digits.size() > 7) {
        return false;
    }
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        row = row * 10 + (c - '0');
    }
    // A non-positive column from wb::columnNumber, row 0, or a row past wb::kMaxRows is refused.
    return col > 0 && row > 0 && row <= wb::kMaxRows;
}

std::string unquoted(std::string_view sheetText) {
    if (sheetText.size() < 2 || sheetText.front() != '\'' || sheetText.back() != '\'') {
        return std::string(sheetText);
    }
    std::string name;
    // Only the characters between the outer quotes are kept, so "'O''Brien'" gives O'Brien.
    for (std::size_t i = 1; i + 1 < sheetText.size(); ++i) {
        name += sheetText[i];
        if (sheetText[i] == '\'' && sheetText[i + 1] == '\'') {
            ++i; // a doubled quote stands for one
        }
    }
    return name;
}

int sheetNamed(const wb::Workbook& book, const std::string& name) {
    // Only A to Z are lowered, so the match ignores case for ASCII letters alone.
    const auto lower = [](std::string s) {
        for (char& c : s) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return s;
    };
    const std::string wanted = lower(name);
    // Sheets are numbered from 1; the result 0 means no sheet matched, and namedRange then treats
    // the name as not a range.
    for (int s = 1; s <= book.SheetCount(); ++s) {
        if (lower(book.SheetName(s)) == wanted) {
            return s;
        }
    }
    return 0;
}

NamedRange requireRange(const wb::Workbook& book, std::string_view name) {
    auto range = namedRange(book, name);
    if (!range) {
        throw ProgramError(RunTimeError::InvalidCall,
                           "the current template does not define " + std::string(name));
    }
    return *range;
}

std::string rangeText(const std::string& sheetText, int row1, int col1, int row2, int col2) {
    return sheetText + "!" + wb::cellRefText(row1, col1, true) + ":" +
           wb::cellRefText(row2, col2, true);
}

} // namespace

std::vector<SkippedName> Convert_2(const wb::Workbook& objF1Source, wb::Workbook& objF1Target,
                                   bool bFirstPass, int iSourceVer,
                                   std::vector<CellAddress>* guardedCells) {
    std::vector<SkippedName> skipped;
    for (const Copy& copy : copyPlan(iSourceVer, bFirstPass)) {
        try {
            makeCopy(copy, objF1Source, objF1Target, bFirstPass, skipped, guardedCells);
        } catch (const wb::WorkbookError& e) {
            // The rethrown error keeps the original number and source, and puts the entry's
            // description before the original text.
            throw wb::WorkbookError(
                e.number(), describe(copy, bFirstPass) + " (" + e.description() + ")", e.source());
        }
    }
    return skipped;
}

std::optional<NamedRange> namedRange(const wb::Workbook& book, std::string_view name) {
    const std::string definition = book.DefinedName(name);
    // An undefined name gives nullopt, but a defined name that is not a sheet range throws.
    if (definition.empty()) {
        return std::nullopt;
    }
    // The last '!' is used, so a quoted sheet name that contains '!' stays whole in sheetText.
    const auto bang = definition.rfind('!');
    if (bang == std::string::npos) {
        notARange(name, definition);
    }
    NamedRange range;
    // sheetText keeps any quotes so that rangeText can rebuild definitions on the same sheet.
    range.sheetText = definition.substr(0, bang);
    range.sheet = sheetNamed(book, unquoted(range.sheetText));
    const std::string_view cells = std::string_view(definition).substr(bang + 1);
    const auto colon = cells.find(':');
    if (range.sheet == 0 || !parseAbsoluteCell(cells.substr(0, colon), range.row1, range.col1)) {
        notARange(name, definition);
    }
    // A single cell such as Sheet1!$B$3 gives a one-cell range with both corners equal.
    range.row2 = range.row1;
    range.col2 = range.col1;
    if (colon != std::string_view::npos &&
        !parseAbsoluteCell(cells.substr(colon + 1), range.row2, range.col2)) {
        notARange(name, definition);
    }
    if (range.row2 < range.row1 || range.col2 < range.col1) {
        notARange(name, definition);
    }
    return range;
}

std::optional<StateTable> readStateTable(const wb::Workbook& oldCase) {
    const auto range = namedRange(oldCase, "dtStateDthTaxTbl");
    if (!range) {
        return std::nullopt;
    }
    StateTable table;
    // Each row of the range gives three numbers from its first three columns; columns past col1 +
    // 2 are not read.
    for (int row = range->row1; row <= range->row2; ++row) {
        table.rows.push_back({oldCase.NumberSRC(range->sheet, row, range->col1),
                              oldCase.NumberSRC(range->sheet, row, range->col1 + 1),
                              oldCase.NumberSRC(range->sheet, row, range->col1 + 2)});
    }
    return table;
}

int restoreStateTable(wb::Workbook& book, const StateTable& table) {
    const NamedRange current = requireRange(book, "dtStateDthTaxTbl");
    const NamedRange report = requireRange(book, "dcStateTable_Rpt");
    const int sheet = current.sheet;
    const int first = current.row1;
    // With the template table on rows 10 to 20 and 4 carried rows, last is 13.
    const int n = static_cast<int>(table.rows.size());
    const int last = first + n - 1;
    // This check comes before any write, so an empty table leaves the book unchanged.
    if (n == 0) {
        throw ProgramError(RunTimeError::InvalidCall, "the state death tax table has no rows");
    }

    // Every row takes the look of the table's first row, then its own numbers.
    book.Copy(sheet, first, current.col1, first, current.col2);
    // The paste covers the first row too, and reaches past the template's last row when the
    // carried table is longer.
    book.Paste(sheet, first, current.col1, last, current.col2);
    book.SetRowHeight(sheet, first, last, 347);
    std::vector<wb::CellValue> values;
    // Values go row by row, three per row, matching the three columns that SetRangeArray fills
    // from col1.
    values.reserve(static_cast<std::size_t>(n) * 3);
    for (const auto& row : table.rows) {
        for (double v : row) {
            values.push_back(wb::CellValue::number(v));
        }
    }
    book.SetRangeArray(sheet, first, current.col1, last, current.col1 + 2, values);

    // Rows of the template's table that the carried table does not reach become like the
    // empty row below the table, so that no stray table row stays behind it.
    if (current.row2 > last) {
        // In the example, rows 14 to 20 take the look and height of row 21.
        const int below = current.row2 + 1;
        book.Copy(sheet, below, current.col1, below, current.col2);
        book.Paste(sheet, last + 1, current.col1, current.row2, current.col2);
        book.SetRowHeight(sheet, last + 1, current.row2, book.sheetLayout(sheet).rowHeight(below));
    }

    // Each name now ends at last; the report range keeps its own first row and columns, and
    // dcStDthTblCol1 covers only the table's first column.
    book.DefinedName("dcStateTable_Rpt",
                     rangeText(report.sheetText, report.row1, report.col1, last, report.col2));
    book.DefinedName("dtStateDthTaxTbl",
                     rangeText(current.sheetText, first, current.col1, last, current.col2));
    book.DefinedName("dcStDthTblCol1",
                     rangeText(current.sheetText, first, current.col1, last, current.col1));
    return last;
}

} // namespace dnmc
