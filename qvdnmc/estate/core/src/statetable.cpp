#include "dnmc/estate/statetable.h"

#include "common/asciicase.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/entry.h"
#include "wbcore/error.h"
#include "wbcore/reftext.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookdocument.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace dnmc {

namespace {

[[noreturn]] void invalidCall(const std::string& why) {
    throw ProgramError(RunTimeError::InvalidCall, why);
}

[[noreturn]] void loadFault(const std::string& why) {
    throw ProgramError(RunTimeError::BadFileContent, why);
}

struct NamedRange {
    int sheet = 0;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

// The range a name's definition gives ("MaxCredStTax!$C$52:$E$53", or one cell); nothing
// when the name is not defined as an absolute range of a sheet of the workbook.
std::optional<NamedRange> namedRange(const wb::Workbook& book, std::string_view name) {
    const std::string definition = book.DefinedName(name);
    NamedRange range;
    range.sheet = SheetOfReference(book, definition);
    if (range.sheet == 0) {
        return std::nullopt;
    }
    const std::string_view refs = std::string_view(definition).substr(definition.rfind('!') + 1);
    const std::size_t colon = refs.find(':');
    const std::string_view last = colon == std::string_view::npos ? refs : refs.substr(colon + 1);
    try {
        range.row1 = GetRow(refs);
        range.col1 = GetCol(refs);
        range.row2 = GetRow(last);
        range.col2 = GetCol(last);
    } catch (const wb::WorkbookError&) {
        return std::nullopt;
    }
    if (range.row1 < 1 || range.col1 < 1 || range.row2 < range.row1 || range.col2 < range.col1) {
        return std::nullopt;
    }
    return range;
}

std::string rangeText(const wb::Workbook& book, int sheet, int row1, int col1, int row2, int col2) {
    return book.SheetName(sheet) + "!" + wb::cellRefText(row1, col1, true) + ":" +
           wb::cellRefText(row2, col2, true);
}

// The number a text begins with: blanks, a sign, digits, a point, digits and an exponent.
double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    const auto digits = [&] {
        std::size_t count = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++count;
        }
        return count;
    };
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) {
        return 0;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const std::size_t mark = i;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            i = mark;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + i, value);
    if (error != std::errc()) {
        return 0; // beyond the range of a number
    }
    return negative ? -value : value;
}

// One cell's content as CopyRow and DeleteStateTableRow carry it.
struct CellContent {
    std::string formula; // without "=", "" for a constant
    wb::CellValue value;
};

CellContent contentOf(const wb::Workbook& book, int sheet, int row, int col) {
    CellContent content;
    content.formula = book.FormulaSRC(sheet, row, col);
    if (content.formula.empty()) {
        content.value = book.cellValue(sheet, row, col);
    }
    return content;
}

void writeContent(wb::Workbook& book, int sheet, int row, int col, const CellContent& content) {
    if (!content.formula.empty()) {
        book.FormulaSRC(sheet, row, col, content.formula);
    } else {
        book.SetRangeArray(sheet, row, col, row, col, {content.value});
    }
}

// A message as the clause of a longer sentence, which ends it.
std::string withoutFullStop(std::string_view message) {
    if (!message.empty() && message.back() == '.') {
        message.remove_suffix(1);
    }
    return std::string(message);
}

int usedColumns(const wb::Workbook& book, const StateTableBounds& table) {
    return std::max(book.LastCol(table.sheet), table.lastCol);
}

} // namespace

// --- bounds and names ----------------------------------------------------------------------------

StateTableBounds ReadStateTableBounds(const wb::Workbook& book) {
    const std::optional<NamedRange> range = namedRange(book, "dtStateDthTaxTbl");
    if (!range) {
        invalidCall("dtStateDthTaxTbl is not defined as a range of the workbook (\"" +
                    book.DefinedName("dtStateDthTaxTbl") + "\")");
    }
    return {range->sheet, range->row1, range->col1, range->row2, range->col2};
}

void DefineStateTableNames(wb::Workbook& book, const StateTableBounds& table) {
    const std::optional<NamedRange> report = namedRange(book, "dcStateTable_Rpt");
    book.DefinedName("dtStateDthTaxTbl", rangeText(book, table.sheet, table.firstRow,
                                                   table.firstCol, table.lastRow, table.lastCol));
    book.DefinedName("dcStDthTblCol1", rangeText(book, table.sheet, table.firstRow, table.firstCol,
                                                 table.lastRow, table.firstCol));
    if (report) {
        book.DefinedName("dcStateTable_Rpt", rangeText(book, report->sheet, report->row1,
                                                       report->col1, table.lastRow, table.lastCol));
    }
}

// --- the rules of the table's entries ----------------------------------------------------------

double TaxableAmountOf(std::string_view entry) {
    const wb::ParsedEntry parsed = wb::parseEntry(entry);
    if (parsed.kind == wb::ParsedEntry::Kind::Number ||
        parsed.kind == wb::ParsedEntry::Kind::Date) {
        return parsed.number;
    }
    return leadingNumber(entry);
}

namespace {

// The rule of a Taxable Amount: 0 on the table's first row (the one without a row above);
// elsewhere not below the amount in the row above, not above the one in the next row (when
// there is one) and not negative.
StateTableFault taxableAmountRule(double amount, std::optional<double> above,
                                  std::optional<double> below) {
    if (!above) {
        return amount == 0 ? StateTableFault::None : StateTableFault::FirstRowNotZero;
    }
    if (below && *below < amount) {
        return StateTableFault::AboveNextRow;
    }
    if (*above > amount) {
        return StateTableFault::BelowRowAbove;
    }
    if (amount < 0) {
        return StateTableFault::NegativeAmount;
    }
    return StateTableFault::None;
}

// The rule of a Rate on Excess: a decimal fraction from 0 to 1.
StateTableFault rateRule(double rate) {
    return rate >= 0 && rate <= 1 ? StateTableFault::None : StateTableFault::RateOutOfRange;
}

} // namespace

StateTableFault CheckStateTableEntry(const wb::Workbook& book, const StateTableBounds& table,
                                     int row, int col, std::string_view entry) {
    if (!table.containsRow(row)) {
        return StateTableFault::None;
    }
    if (col == table.firstCol) {
        const std::optional<double> above =
            row > table.firstRow ? std::optional(book.NumberSRC(table.sheet, row - 1, col))
                                 : std::nullopt;
        const std::optional<double> below =
            row < table.lastRow ? std::optional(book.NumberSRC(table.sheet, row + 1, col))
                                : std::nullopt;
        return taxableAmountRule(TaxableAmountOf(entry), above, below);
    }
    if (col == table.firstCol + 1) {
        const wb::ParsedEntry parsed = wb::parseEntry(entry);
        switch (parsed.kind) {
        case wb::ParsedEntry::Kind::Empty:
        case wb::ParsedEntry::Kind::Formula:
            return StateTableFault::None;
        case wb::ParsedEntry::Kind::Number:
        case wb::ParsedEntry::Kind::Date:
            return rateRule(parsed.number);
        case wb::ParsedEntry::Kind::Text:
            // "seven" or "0.05abc": a rate is a number, or the tax column computes #VALUE!.
            return StateTableFault::RateOutOfRange;
        }
    }
    return StateTableFault::None;
}

std::string_view StateTableFaultMessage(StateTableFault fault) {
    switch (fault) {
    case StateTableFault::None:
        return {};
    case StateTableFault::FirstRowNotZero:
        return "Taxable Amount on the first row of a tax table must be zero.";
    case StateTableFault::BelowRowAbove:
        return "Taxable Amount must be greater than or equal to the Taxable Amount in the row "
               "above.";
    case StateTableFault::AboveNextRow:
        return "Taxable Amount must be less than or equal to the Taxable Amount in the next row.";
    case StateTableFault::NegativeAmount:
        return "Taxable Amount must not be negative.";
    case StateTableFault::RateOutOfRange:
        return "Rate on Excess must be a decimal fraction from 0 to 1, such as 0.16 for 16 %.";
    }
    invalidCall("unknown state death tax table fault " + std::to_string(static_cast<int>(fault)));
}

// --- rows of the table ---------------------------------------------------------------------------

namespace {
std::vector<std::string> sheetNamesOf(const wb::Workbook& book) {
    std::vector<std::string> names;
    for (int sheet = 1; sheet <= book.SheetCount(); ++sheet) {
        names.push_back(book.SheetName(sheet));
    }
    return names;
}
} // namespace

RowReferenceMover::RowReferenceMover(const wb::Workbook& book)
    : m_scratch(std::make_unique<wb::Workbook>(sheetNamesOf(book))) {}

RowReferenceMover::~RowReferenceMover() = default;

std::string RowReferenceMover::AdjustRowReferences(std::string_view text, int fromRow, int toRow) {
    const bool withEquals = !text.empty() && text.front() == '=';
    const std::string_view body = withEquals ? text.substr(1) : text;
    if (body.empty() || fromRow == toRow) {
        return std::string(text);
    }
    // The formula is written at the source row, copied and pasted at the target row, and read
    // back: the component moves exactly the references that a copy moves.
    wb::Workbook& scratch = *m_scratch;
    std::string moved;
    try {
        scratch.FormulaSRC(1, fromRow, 1, body);
        scratch.Copy(1, fromRow, 1, fromRow, 1);
        scratch.Paste(1, toRow, 1, toRow, 1);
        moved = scratch.FormulaSRC(1, toRow, 1);
    } catch (const wb::WorkbookError&) {
        moved.clear();
    }
    try {
        scratch.FormulaSRC(1, fromRow, 1, "");
        scratch.FormulaSRC(1, toRow, 1, "");
    } catch (const wb::WorkbookError&) {
        // rows outside the sheet: nothing was written there
    }
    if (moved.empty()) {
        return std::string(text);
    }
    return withEquals ? "=" + moved : moved;
}

void CopyRow(wb::Workbook& book, RowReferenceMover& mover, int sheet, int sourceRow,
             int firstTargetRow, int startCol, int stopCol, int targetRows) {
    for (int col = startCol; col <= stopCol; ++col) {
        const wb::CellFormat format = book.cellFormat(sheet, sourceRow, col);
        const CellContent content = contentOf(book, sheet, sourceRow, col);
        for (int target = firstTargetRow; target < firstTargetRow + targetRows; ++target) {
            wb::Validation validation = format.validation();
            validation.rule = mover.AdjustRowReferences(validation.rule, sourceRow, target);
            book.cellFormat(sheet, target, col, format.withValidation(validation));
            CellContent copy = content;
            copy.formula = mover.AdjustRowReferences(content.formula, sourceRow, target);
            writeContent(book, sheet, target, col, copy);
        }
    }
}

StateTableBounds InsertStateTableRow(wb::Workbook& book, int row) {
    StateTableBounds table = ReadStateTableBounds(book);
    if (!table.containsRow(row)) {
        invalidCall("row " + std::to_string(row) + " is not a row of the state death tax table");
    }
    const int sheet = table.sheet;
    const int cols = usedColumns(book, table);
    RowReferenceMover mover(book);

    // The formulas of the row that is to follow the new one: both rows take them, so that each
    // reads its own row above (a plain copy would leave the following row reading `row`).
    std::vector<std::pair<int, std::string>> following;
    if (row < table.lastRow) {
        for (int col = 1; col <= cols; ++col) {
            std::string formula = book.FormulaSRC(sheet, row + 1, col);
            if (!formula.empty()) {
                following.emplace_back(col, std::move(formula));
            }
        }
    }

    book.InsertRange(sheet, row + 1, 1, row + 1, cols, 3);
    CopyRow(book, mover, sheet, row, row + 1, 1, cols, 1);
    for (const auto& [col, formula] : following) {
        book.FormulaSRC(sheet, row + 1, col, formula);
        book.FormulaSRC(sheet, row + 2, col, mover.AdjustRowReferences(formula, row + 1, row + 2));
    }
    book.SetRowHeight(sheet, row + 1, row + 1, kStateTableRowHeight);
    // Inside the table the component's reference adjustment has extended the names; a row
    // after the last one lies outside them.
    if (row == table.lastRow) {
        table.lastRow = row + 1;
        DefineStateTableNames(book, table);
    }
    return ReadStateTableBounds(book);
}

StateTableBounds DeleteStateTableRow(wb::Workbook& book, int row) {
    const StateTableBounds table = ReadStateTableBounds(book);
    if (!table.containsRow(row)) {
        invalidCall("row " + std::to_string(row) + " is not a row of the state death tax table");
    }
    if (table.rows() <= 1) {
        invalidCall("the state death tax table keeps at least one row");
    }
    const int sheet = table.sheet;
    const int cols = usedColumns(book, table);

    // The formula cells of the row that moves up would read the deleted row (#REF!); they take
    // what the deleted row held instead, which reads the same neighbours from the same place.
    std::vector<std::pair<int, CellContent>> replaced;
    if (row < table.lastRow) {
        for (int col = 1; col <= cols; ++col) {
            if (book.cellType(sheet, row + 1, col) == wb::TypeFormula) {
                replaced.emplace_back(col, contentOf(book, sheet, row, col));
            }
        }
    }
    // The component's reference adjustment shrinks the names.
    book.DeleteRange(sheet, row, 1, row, cols, 3);
    for (const auto& [col, content] : replaced) {
        writeContent(book, sheet, row, col, content);
    }
    return ReadStateTableBounds(book);
}

// --- table files ---------------------------------------------------------------------------------

std::optional<std::string> TableFormulaFault(std::string_view formula,
                                             const StateTableBounds& table, int row) {
    constexpr int kMaxDepth = 32;
    std::size_t i = 0;
    int depth = 0;
    bool operand = true; // an operand is expected next
    const auto at = [&](std::size_t k) { return k < formula.size() ? formula[k] : '\0'; };
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };

    for (;;) {
        while (at(i) == ' ') {
            ++i;
        }
        if (i >= formula.size()) {
            break;
        }
        const char c = formula[i];
        if (operand) {
            if (c == '+' || c == '-') {
                ++i;
            } else if (c == '(') {
                if (++depth > kMaxDepth) {
                    return "its parentheses nest too deep";
                }
                ++i;
            } else if (isDigit(c) || c == '.') {
                while (isDigit(at(i)) || at(i) == '.') {
                    ++i;
                }
                if ((at(i) == 'e' || at(i) == 'E') &&
                    (isDigit(at(i + 1)) ||
                     ((at(i + 1) == '+' || at(i + 1) == '-') && isDigit(at(i + 2))))) {
                    i += 2;
                    while (isDigit(at(i))) {
                        ++i;
                    }
                }
                operand = false;
            } else if (c == '$' || isLetter(c)) {
                const std::size_t start = i;
                if (at(i) == '$') {
                    ++i;
                }
                const std::size_t letters = i;
                while (isLetter(at(i)) || at(i) == '_' || at(i) == '.') {
                    ++i;
                }
                const std::string_view column = formula.substr(letters, i - letters);
                if (at(i) == '$') {
                    ++i;
                }
                const std::size_t digits = i;
                while (isDigit(at(i))) {
                    ++i;
                }
                const std::string_view rowText = formula.substr(digits, i - digits);
                if (at(i) == '(') {
                    return "it calls a function";
                }
                if (at(i) == '!' || at(i) == '\'') {
                    return "it names another sheet";
                }
                if (at(i) == ':') {
                    return "it names a range";
                }
                const int col = wb::columnNumber(column);
                if (col == 0 || rowText.empty() || rowText.size() > 7 || isLetter(at(i)) ||
                    at(i) == '_') {
                    return "it names something other than a cell (" +
                           std::string(formula.substr(start, i - start)) + ")";
                }
                int refRow = 0;
                std::from_chars(rowText.data(), rowText.data() + rowText.size(), refRow);
                const bool ownOrAbove =
                    refRow == row || (refRow == row - 1 && table.containsRow(refRow));
                if (col < table.firstCol || col > table.lastCol || !ownOrAbove) {
                    return "it reads " + std::string(formula.substr(start, i - start)) +
                           ", which is not a cell of the table in its own row or the row above";
                }
                operand = false;
            } else {
                return "it holds something other than arithmetic on numbers and cells";
            }
        } else {
            if (c == ')') {
                if (depth == 0) {
                    return "its parentheses do not match";
                }
                --depth;
                ++i;
            } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^') {
                operand = true;
                ++i;
            } else {
                return "it holds something other than arithmetic on numbers and cells";
            }
        }
    }
    if (operand) {
        return "it is incomplete";
    }
    if (depth != 0) {
        return "its parentheses do not match";
    }
    return std::nullopt;
}

bool IsStateTableTitleRow(const StateTableRow& row) {
    bool text = false;
    for (const std::string& field : row) {
        switch (wb::parseEntry(field).kind) {
        case wb::ParsedEntry::Kind::Text:
            text = true;
            break;
        case wb::ParsedEntry::Kind::Empty:
            break;
        case wb::ParsedEntry::Kind::Number:
        case wb::ParsedEntry::Kind::Date:
        case wb::ParsedEntry::Kind::Formula:
            return false;
        }
    }
    return text;
}

StateTableBounds LoadStateTableRows(wb::Workbook& book, const std::vector<StateTableRow>& rows) {
    StateTableBounds table = ReadStateTableBounds(book);
    if (rows.empty()) {
        loadFault("it holds no table rows");
    }
    // A first row of column titles is no bracket: the table starts below it. Faults name the
    // rows as the file counts them, the titles' row included.
    const int titles = IsStateTableTitleRow(rows.front()) ? 1 : 0;
    const int count = static_cast<int>(rows.size()) - titles;
    if (count == 0) {
        loadFault("it holds column titles but no table rows");
    }
    const auto rowOf = [&](int k) -> const StateTableRow& {
        return rows[static_cast<std::size_t>(k + titles)];
    };
    const auto fileRow = [&](int k) { return "row " + std::to_string(k + titles + 1); };
    const int sheet = table.sheet;
    const int first = table.firstRow;
    const int firstCol = table.firstCol;
    if (first + count - 1 > wb::kMaxRows) {
        loadFault("it holds more rows than the sheet has below the table");
    }

    // Every entry is checked, and the columns' values worked out, in a scratch workbook before
    // the case changes at all. A formula may read the rows of the table as loaded.
    StateTableBounds loaded = table;
    loaded.lastRow = first + count - 1;
    wb::Workbook scratch(sheetNamesOf(book));
    for (int k = 0; k < count; ++k) {
        for (int j = 0; j < 3; ++j) {
            const std::string& entry = rowOf(k)[static_cast<std::size_t>(j)];
            const std::string where = fileRow(k) + ", column " + std::to_string(j + 1);
            const wb::ParsedEntry parsed = wb::parseEntry(entry);
            switch (parsed.kind) {
            case wb::ParsedEntry::Kind::Formula:
                if (auto fault = TableFormulaFault(parsed.text, loaded, first + k)) {
                    loadFault(where + " holds the formula \"" + entry +
                              "\", which a table row cannot hold: " + *fault);
                }
                break;
            case wb::ParsedEntry::Kind::Number:
            case wb::ParsedEntry::Kind::Empty: // an empty cell, which reads as 0
                break;
            case wb::ParsedEntry::Kind::Text:
            case wb::ParsedEntry::Kind::Date:
                // The table's lookups and sums read every column as an amount or a rate.
                loadFault(where + " holds \"" + entry + "\", which is not a number");
            }
            try {
                scratch.EntrySRC(sheet, first + k, firstCol + j, entry);
            } catch (const wb::WorkbookError& error) {
                loadFault(where + " holds \"" + entry +
                          "\", which a cell cannot take: " + error.description());
            }
        }
    }
    // No column may compute an error value. A Taxable Amount is the key of the table's
    // lookups: one that is an error value, or a formula that reads itself, would have them
    // pass over its row or give #N/A.
    for (int k = 0; k < count; ++k) {
        for (int j = 0; j < 3; ++j) {
            const wb::CellValue value = scratch.cellValue(sheet, first + k, firstCol + j);
            if (!value.isError()) {
                continue;
            }
            const std::string fault =
                value.error() == wb::CellError::Circular
                    ? std::string("refers to itself")
                    : "gives the error value " + std::string(wb::errorText(value.error()));
            loadFault(fileRow(k) + ", column " + std::to_string(j + 1) + " holds \"" +
                      rowOf(k)[static_cast<std::size_t>(j)] + "\", " +
                      (j == 0 ? "a Taxable Amount that " : "which ") + fault);
        }
    }
    // The rules a typed table keeps, by the values the columns compute.
    for (int k = 0; k < count; ++k) {
        const int row = first + k;
        const std::optional<double> above =
            k > 0 ? std::optional(scratch.NumberSRC(sheet, row - 1, firstCol)) : std::nullopt;
        const StateTableFault amount =
            taxableAmountRule(scratch.NumberSRC(sheet, row, firstCol), above, std::nullopt);
        if (amount != StateTableFault::None) {
            loadFault(fileRow(k) + ", column 1 holds \"" + rowOf(k)[0] + "\": " +
                      (amount == StateTableFault::BelowRowAbove
                           ? std::string("the 'Taxable Amount' values in column 1 must be in "
                                         "ascending order")
                           : withoutFullStop(StateTableFaultMessage(amount))));
        }
        const StateTableFault rate = rateRule(scratch.NumberSRC(sheet, row, firstCol + 1));
        if (rate != StateTableFault::None) {
            loadFault(fileRow(k) + ", column 2 holds \"" + rowOf(k)[1] +
                      "\": " + withoutFullStop(StateTableFaultMessage(rate)));
        }
    }

    // A copy of the case, made before the first row goes in, takes its place again should
    // anything fail on the way: the views keep their settings while the load goes through.
    wb::Workbook before = wb::Workbook::fromDocument(book.toDocument());
    try {
        // Rows missing below the table are made in one insertion, each a copy of the table's
        // last row with its references moved to it (as copying each new row from the one above
        // does).
        const int loadedLast = first + count - 1;
        if (loadedLast > table.lastRow) {
            const int added = loadedLast - table.lastRow;
            RowReferenceMover mover(book);
            book.InsertRange(sheet, table.lastRow + 1, 1, loadedLast, table.lastCol, 3);
            CopyRow(book, mover, sheet, table.lastRow, table.lastRow + 1, firstCol, table.lastCol,
                    added);
        } else if (loadedLast < table.lastRow) {
            book.DeleteRange(sheet, loadedLast + 1, 1, table.lastRow, table.lastCol, 3);
        }
        for (int k = 0; k < count; ++k) {
            for (int j = 0; j < 3; ++j) {
                book.EntrySRC(sheet, first + k, firstCol + j,
                              rowOf(k)[static_cast<std::size_t>(j)]);
            }
        }
        book.SetRowHeight(sheet, first, loadedLast, kStateTableRowHeight);
        table.lastRow = loadedLast;
        DefineStateTableNames(book, table);
        return ReadStateTableBounds(book);
    } catch (...) {
        // The content goes back before the views are told, which may fail in their turn.
        book.swapContent(before);
        throw;
    }
}

std::vector<StateTableRow> StateTableRows(const wb::Workbook& book) {
    const StateTableBounds table = ReadStateTableBounds(book);
    std::vector<StateTableRow> rows;
    for (int row = table.firstRow; row <= table.lastRow; ++row) {
        StateTableRow& out = rows.emplace_back();
        for (int j = 0; j < 3; ++j) {
            out[static_cast<std::size_t>(j)] = book.EntrySRC(table.sheet, row, table.firstCol + j);
        }
    }
    return rows;
}

} // namespace dnmc
