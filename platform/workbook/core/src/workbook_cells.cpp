// Workbook::Impl: addressing, reading and writing cells, and the cells' formats.
#include "common/trim.h"
#include "textcheck.h"
#include "wbcore/entry.h"
#include "wbcore/error.h"
#include "wbcore/numberformat.h"
#include "workbookimpl.h"

#include <cmath>

namespace wb {

using namespace detail;

namespace detail {

std::string_view withoutEquals(std::string_view s) {
    s = common::trimmed(s);
    if (!s.empty() && s.front() == '=')
        s.remove_prefix(1);
    return common::trimmed(s);
}

} // namespace detail

namespace {

constexpr std::size_t kMaxCachedFormulas = 4096;

void checkFinite(double value) {
    if (!std::isfinite(value))
        throw WorkbookError(ErrorNumber::BadArgument, "Invalid number: not finite");
}

} // namespace

// --- addressing ---------------------------------------------------------------------------------

void Workbook::Impl::checkSheet(int sheet) const {
    if (sheet < 1 || sheet > sheetCount()) {
        throw WorkbookError(ErrorNumber::BadArgument, "Invalid sheet " + std::to_string(sheet) +
                                                          ": the workbook has " +
                                                          std::to_string(sheetCount()) + " sheets");
    }
}

void Workbook::Impl::check(int sheet, int row, int col) const {
    checkSheet(sheet);
    if (!validRow(row) || !validCol(col)) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "Invalid cell: row " + std::to_string(row) + ", column " +
                                std::to_string(col) + " (rows 1 to " + std::to_string(kMaxRows) +
                                ", columns 1 to " + std::to_string(kMaxCols) + ")");
    }
}

void Workbook::Impl::checkRange(int sheet, int row1, int col1, int row2, int col2) const {
    check(sheet, row1, col1);
    check(sheet, row2, col2);
    if (row1 > row2 || col1 > col2) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "Invalid range: the first row and column come before the last");
    }
}

Workbook::Impl::SheetData& Workbook::Impl::sheetAt(int sheet) {
    checkSheet(sheet);
    return sheets[static_cast<std::size_t>(sheet - 1)];
}

const Workbook::Impl::SheetData& Workbook::Impl::sheetAt(int sheet) const {
    checkSheet(sheet);
    return sheets[static_cast<std::size_t>(sheet - 1)];
}

const CellData* Workbook::Impl::find(int sheet, int row, int col) const {
    check(sheet, row, col);
    return sheets[static_cast<std::size_t>(sheet - 1)].cells.find(row, col);
}

CellData& Workbook::Impl::at(CellKey key) {
    return sheets[static_cast<std::size_t>(keySheet(key) - 1)].cells.get(keyRow(key), keyCol(key));
}

// --- reading -------------------------------------------------------------------------------------

double Workbook::Impl::number(int sheet, int row, int col) const {
    const CellData* d = find(sheet, row, col);
    if (d == nullptr)
        return 0.0;
    return d->value.isBoolean() ? (d->value.boolean() ? 1.0 : 0.0) : d->value.number();
}

std::string Workbook::Impl::displayText(int sheet, int row, int col) const {
    return displayText(find(sheet, row, col));
}

std::string Workbook::Impl::displayText(const CellData* d) const {
    if (d == nullptr)
        return {};
    const CellValue& v = d->value;
    switch (v.kind()) {
    case CellValue::Kind::Empty:
        return {};
    case CellValue::Kind::Number: {
        const auto& format = numberFormatOf(d->format);
        return format ? format->formatNumber(v.number()) : formatGeneral(v.number());
    }
    case CellValue::Kind::Text: {
        const auto& format = numberFormatOf(d->format);
        return format ? format->formatText(v.text()) : v.text();
    }
    case CellValue::Kind::Boolean:
        return v.boolean() ? "TRUE" : "FALSE";
    case CellValue::Kind::Error:
        return std::string(errorText(v.error()));
    }
    return {};
}

std::string Workbook::Impl::entryText(int sheet, int row, int col) const {
    const CellData* d = find(sheet, row, col);
    if (d == nullptr)
        return {};
    if (d->formula)
        return "=" + d->formula->render({sheet, row, col}, *this, false);
    const CellValue& v = d->value;
    switch (v.kind()) {
    case CellValue::Kind::Empty:
        return {};
    case CellValue::Kind::Number: {
        const auto& format = numberFormatOf(d->format);
        return format && format->isDate() ? shortDateText(v.number()) : plainNumberText(v.number());
    }
    case CellValue::Kind::Text:
        return v.text();
    case CellValue::Kind::Boolean:
        return v.boolean() ? "TRUE" : "FALSE";
    case CellValue::Kind::Error:
        return std::string(errorText(v.error()));
    }
    return {};
}

std::string Workbook::Impl::formulaText(int sheet, int row, int col) const {
    const CellData* d = find(sheet, row, col);
    if (d == nullptr || !d->formula)
        return {};
    return d->formula->render({sheet, row, col}, *this, false);
}

int Workbook::Impl::cellType(int sheet, int row, int col) const {
    const CellData* d = find(sheet, row, col);
    if (d == nullptr)
        return TypeEmpty;
    if (d->formula)
        return TypeFormula;
    switch (d->value.kind()) {
    case CellValue::Kind::Empty:
        return TypeEmpty;
    case CellValue::Kind::Number:
        return TypeNumber;
    case CellValue::Kind::Text:
        return TypeText;
    case CellValue::Kind::Boolean:
        return TypeBoolean;
    case CellValue::Kind::Error:
        return TypeError;
    }
    return TypeEmpty;
}

// --- writing -------------------------------------------------------------------------------------

ParsedEntry Workbook::Impl::parsedEntryAt(int sheet, int row, int col,
                                          std::string_view entry) const {
    ParsedEntry e = parseEntry(entry);
    if (e.kind == ParsedEntry::Kind::Number || e.kind == ParsedEntry::Kind::Date ||
        e.kind == ParsedEntry::Kind::Formula) {
        // A text-formatted cell keeps a number, a date or a formula as it was typed: "02134"
        // stays "02134" and "=1+1" stays "=1+1".
        const CellData* d = find(sheet, row, col);
        const auto& format = numberFormatOf(d ? d->format : 0);
        if (format && format->isText()) {
            e.kind = ParsedEntry::Kind::Text;
            e.number = 0.0;
            e.percent = false;
            e.text.assign(entry);
        }
    }
    return e;
}

FormulaPtr Workbook::Impl::parseCellFormula(int sheet, int row, int col, std::string_view text) {
    if (text.size() > kMaxFormulaLength) {
        throw WorkbookError(ErrorNumber::BadFormula, "Invalid formula: longer than " +
                                                         std::to_string(kMaxFormulaLength) +
                                                         " characters");
    }
    const Origin origin{sheet, row, col};
    if (const auto it = formulaCache.find(text); it != formulaCache.end()) {
        const CachedFormula& cached = it->second;
        // References without a sheet name the formula's own sheet, so a relative formula
        // means the same at its row and column on any sheet, unless its text names a sheet
        // (whether "A1:Sheet1!B2" reads depends on the sheet it stands on).
        if (!cached.formula->isRelative() ||
            (cached.origin.row == row && cached.origin.col == col &&
             (cached.origin.sheet == sheet || text.find('!') == std::string_view::npos))) {
            return cached.formula;
        }
    }
    if (!textcheck::isValidUtf8(text))
        throw WorkbookError(ErrorNumber::BadFormula, "Invalid formula: not UTF-8 text");
    FormulaPtr f = parseFormula(text, origin, *this);
    checkWritable(*f, origin, "The formula written out");
    if (formulaCache.size() >= kMaxCachedFormulas)
        formulaCache.clear();
    formulaCache.insert_or_assign(std::string(text), CachedFormula{f, origin});
    return f;
}

void Workbook::Impl::setContent(int sheet, int row, int col, CellValue value, FormulaPtr formula) {
    check(sheet, row, col);
    const CellKey key = cellKey(sheet, row, col);
    CellStore& cells = sheets[static_cast<std::size_t>(sheet - 1)].cells;
    const CellData* before = cells.find(row, col);
    const bool wasStored = before != nullptr && !before->isBlank();
    if (!wasStored && (formula || !value.isEmpty()))
        checkRoomForCells(1);
    CellData& d = cells.get(row, col);
    const Origin origin{sheet, row, col};
    if (d.formula)
        track(key, *d.formula, origin, false);
    d.formula = std::move(formula);
    // A new formula keeps the old value until it is evaluated, so that readers are
    // recalculated only if the value really changes.
    if (!d.formula)
        d.value = std::move(value);
    if (d.formula)
        track(key, *d.formula, origin, true);
    storedCells = storedCells - (wasStored ? 1 : 0) + (d.isBlank() ? 0 : 1);
    recalc({&key, 1});
    notify(d.formula ? WorkbookChange::What::Formula : WorkbookChange::What::Value, sheet, row, col,
           row, col);
}

void Workbook::Impl::setNumber(int sheet, int row, int col, double value) {
    checkFinite(value);
    setContent(sheet, row, col, CellValue::number(value), nullptr);
}

void Workbook::Impl::setEntry(int sheet, int row, int col, std::string_view entry) {
    check(sheet, row, col);
    const ParsedEntry e = parsedEntryAt(sheet, row, col, entry);
    switch (e.kind) {
    case ParsedEntry::Kind::Empty:
        setContent(sheet, row, col, {}, nullptr);
        return;
    case ParsedEntry::Kind::Number:
        setContent(sheet, row, col, CellValue::number(e.number), nullptr);
        return;
    case ParsedEntry::Kind::Date: {
        const CellData* before = find(sheet, row, col);
        if (before == nullptr || before->isBlank())
            checkRoomForCells(1);
        CellData& d = sheets[static_cast<std::size_t>(sheet - 1)].cells.get(row, col);
        if (formats.at(d.format).numberFormat().empty()) {
            storedCells += d.isBlank() ? 1 : 0;
            d.format = formats.intern(formats.at(d.format).withNumberFormat("m/d/yyyy"));
        }
        setContent(sheet, row, col, CellValue::number(e.number), nullptr);
        return;
    }
    case ParsedEntry::Kind::Formula: {
        FormulaPtr f = parseCellFormula(sheet, row, col, common::trimmed(e.text));
        setContent(sheet, row, col, {}, std::move(f));
        return;
    }
    case ParsedEntry::Kind::Text:
        setText(sheet, row, col, e.text);
        return;
    }
}

void Workbook::Impl::setText(int sheet, int row, int col, std::string_view text) {
    checkText(text, "The text");
    setContent(sheet, row, col, text.empty() ? CellValue() : CellValue::text(std::string(text)),
               nullptr);
}

void Workbook::Impl::setFormula(int sheet, int row, int col, std::string_view formula) {
    check(sheet, row, col);
    const std::string_view text = withoutEquals(formula);
    if (text.empty()) {
        setContent(sheet, row, col, {}, nullptr);
        return;
    }
    FormulaPtr f = parseCellFormula(sheet, row, col, text);
    setContent(sheet, row, col, {}, std::move(f));
}

void Workbook::Impl::setRangeArray(int sheet, int row1, int col1, int row2, int col2,
                                   const std::vector<CellValue>& values) {
    checkRange(sheet, row1, col1, row2, col2);
    const std::size_t cols = static_cast<std::size_t>(col2 - col1 + 1);
    if (values.size() != static_cast<std::size_t>(row2 - row1 + 1) * cols) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "SetRangeArray: " + std::to_string(values.size()) +
                                " values for a range of " +
                                std::to_string((row2 - row1 + 1) * (col2 - col1 + 1)) + " cells");
    }
    CellStore& cells = sheets[static_cast<std::size_t>(sheet - 1)].cells;
    // Everything is checked before anything changes: the values, and the room for the cells
    // that get content.
    std::size_t gained = 0;
    std::size_t lost = 0;
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            const CellValue& v = values[static_cast<std::size_t>(r - row1) * cols +
                                        static_cast<std::size_t>(c - col1)];
            if (v.isNumber())
                checkFinite(v.number());
            else if (v.isText())
                checkText(v.text(), "The text");
            const CellData* d = cells.find(r, c);
            const bool was = d != nullptr && !d->isBlank();
            const bool will = !v.isEmpty() || (d != nullptr && d->format != 0);
            gained += !was && will ? 1 : 0;
            lost += was && !will ? 1 : 0;
        }
    }
    if (gained > lost)
        checkRoomForCells(gained - lost);
    storedCells = storedCells + gained - lost;
    std::vector<CellKey> roots;
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            const CellValue& v = values[static_cast<std::size_t>(r - row1) * cols +
                                        static_cast<std::size_t>(c - col1)];
            if (v.isEmpty() && cells.find(r, c) == nullptr)
                continue;
            const CellKey key = cellKey(sheet, r, c);
            CellData& d = cells.get(r, c);
            if (d.formula) {
                track(key, *d.formula, {sheet, r, c}, false);
                d.formula = nullptr;
            }
            d.value = v;
            roots.push_back(key);
        }
    }
    recalc(roots);
    notify(WorkbookChange::What::Value, sheet, row1, col1, row2, col2);
}

// --- formats -------------------------------------------------------------------------------------

const std::shared_ptr<const NumberFormat>&
Workbook::Impl::numberFormatOf(std::uint32_t index) const {
    static const std::shared_ptr<const NumberFormat> general;
    if (index == 0)
        return general;
    if (numberFormats.size() <= index)
        numberFormats.resize(formats.size());
    auto& parsed = numberFormats[index];
    if (!parsed) {
        const std::string& code = formats.at(index).numberFormat();
        if (code.empty())
            return general;
        parsed = NumberFormat::parse(code);
    }
    return parsed;
}

const CellFormat& Workbook::Impl::formatAt(int sheet, int row, int col) const {
    const CellData* d = find(sheet, row, col);
    return formats.at(d ? d->format : 0);
}

void Workbook::Impl::checkFormat(const CellFormat& format) const {
    if (formats.contains(format))
        return; // checked when it was first set
    if (const auto broken = validateFormat(format))
        throw WorkbookError(ErrorNumber::BadArgument, "Invalid cell format: " + *broken);
    const std::string& code = format.numberFormat();
    if (!code.empty()) {
        if (const auto parsed = NumberFormat::parse(code); !parsed->unsupported().empty()) {
            throw WorkbookError(ErrorNumber::BadArgument,
                                "Number format \"" + code.substr(0, 100) +
                                    "\" is not supported: " + parsed->unsupported());
        }
    }
}

void Workbook::Impl::setFormat(int sheet, int row, int col, const CellFormat& format) {
    check(sheet, row, col);
    checkFormat(format);
    CellStore& cells = sheets[static_cast<std::size_t>(sheet - 1)].cells;
    const CellData* before = cells.find(row, col);
    const bool wasStored = before != nullptr && !before->isBlank();
    if (!wasStored && !(format == formats.at(0)))
        checkRoomForCells(1);
    const std::uint32_t index = formats.intern(format);
    if (index == 0 && before == nullptr)
        return;
    CellData& d = cells.get(row, col);
    if (d.format == index)
        return;
    d.format = index;
    storedCells = storedCells - (wasStored ? 1 : 0) + (d.isBlank() ? 0 : 1);
    notify(WorkbookChange::What::Format, sheet, row, col, row, col);
}

void Workbook::Impl::setNumberFormat(int sheet, int row, int col,
                                     std::shared_ptr<const NumberFormat> format) {
    const CellFormat& current = formatAt(sheet, row, col);
    const std::string code = format ? format->code() : std::string();
    if (current.numberFormat() == code)
        return;
    setFormat(sheet, row, col, current.withNumberFormat(code));
    // The parsed form the caller holds serves every cell of the new format.
    if (format) {
        const std::uint32_t index =
            sheets[static_cast<std::size_t>(sheet - 1)].cells.find(row, col)->format;
        if (numberFormats.size() <= index)
            numberFormats.resize(formats.size());
        if (!numberFormats[index])
            numberFormats[index] = std::move(format);
    }
}

} // namespace wb
