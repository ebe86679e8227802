// Workbook::Impl: the workbook as a document (what a file holds), and a workbook built from
// one.
#include "wbcore/error.h"
#include "wbcore/workbookdocument.h"
#include "workbookimpl.h"

#include <algorithm>
#include <unordered_map>

namespace wb {

using namespace detail;

namespace {

StoredValue storedValue(const CellValue& v) {
    switch (v.kind()) {
    case CellValue::Kind::Empty:
        return {};
    case CellValue::Kind::Number:
        return StoredValue::ofNumber(v.number());
    case CellValue::Kind::Text:
        return StoredValue::ofText(v.text());
    case CellValue::Kind::Boolean:
        return StoredValue::ofBool(v.boolean());
    case CellValue::Kind::Error:
        return StoredValue::ofError(std::string(errorText(v.error())));
    }
    return {};
}

// The value of a stored constant; null when it names no error the engine knows (which
// validateDocument has ruled out for a document that was read).
std::optional<CellValue> storedCellValue(const StoredValue& v) {
    switch (v.kind) {
    case StoredValue::Kind::Empty:
        return CellValue();
    case StoredValue::Kind::Number:
        return CellValue::number(v.number);
    case StoredValue::Kind::Text:
        return CellValue::text(v.text);
    case StoredValue::Kind::Bool:
        return CellValue::boolean(v.number != 0);
    case StoredValue::Kind::Error:
        if (const auto e = errorFromText(v.text))
            return CellValue::error(*e);
        return std::nullopt;
    }
    return std::nullopt;
}

[[noreturn]] void damaged(const std::string& what) {
    throw WorkbookError(ErrorNumber::FileDamaged, "The workbook file is damaged: " + what);
}

// Where a formula text is read during a load: its row and column, and its sheet only when the
// text names a sheet (otherwise its references name the cell's own sheet, whatever it is). One
// parsed form serves every cell of the same text at the same place.
struct FormulaSite {
    std::string_view text;
    int sheet;
    int row;
    int col;
    bool operator==(const FormulaSite&) const = default;
};

struct FormulaSiteHash {
    std::size_t operator()(const FormulaSite& s) const noexcept {
        std::size_t h = std::hash<std::string_view>()(s.text);
        for (int v : {s.sheet, s.row, s.col})
            h = (h ^ static_cast<std::size_t>(v)) * 0x100000001B3ull;
        return h;
    }
};

} // namespace

WorkbookDocument Workbook::Impl::toDocument() const {
    WorkbookDocument doc;
    // Only the formats that cells use, the default first.
    doc.formats.clear();
    std::unordered_map<std::uint32_t, std::uint32_t> written;
    const auto formatIndex = [&](std::uint32_t index) {
        const auto [it, added] =
            written.try_emplace(index, static_cast<std::uint32_t>(doc.formats.size()));
        if (added)
            doc.formats.push_back(formats.at(index));
        return it->second;
    };
    formatIndex(0);
    doc.sheets.reserve(sheets.size());
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const SheetData& data = sheets[s];
        const int sheet = static_cast<int>(s) + 1;
        SheetRecord record;
        record.name = data.name;
        record.view = data.view;
        record.layout = data.layout;
        record.pageSetup = data.pageSetup;
        record.objects = data.objects;
        data.cells.forEachCell([&](int row, int col, const CellData& d) {
            if (d.isBlank())
                return;
            CellRecord cell;
            cell.row = row;
            cell.col = col;
            cell.value = storedValue(d.value);
            if (d.formula)
                cell.formula = d.formula->render({sheet, row, col}, *this, false);
            cell.format = formatIndex(d.format);
            record.cells.push_back(std::move(cell));
        });
        doc.sheets.push_back(std::move(record));
    }
    // In the order they were defined, whatever order they were first used in.
    for (const NameId id : names.definedInOrder())
        doc.names.push_back({names[id].spelling, definitionText(names[id].spelling)});
    doc.activeSheet = current;
    return doc;
}

std::unique_ptr<Workbook::Impl>
Workbook::Impl::fromDocument(const WorkbookDocument& document, bool asText,
                             std::function<DaySerial()> todaySource) {
    std::vector<std::string> sheetNames;
    for (const SheetRecord& sheet : document.sheets)
        sheetNames.push_back(sheet.name);
    auto impl = std::make_unique<Impl>(sheetNames);
    if (todaySource)
        impl->todaySource = std::move(todaySource);
    impl->load(document, asText);
    return impl;
}

// Fills an empty workbook of the document's sheets: names first (formulas find them), then
// every cell directly, without recalculating per cell; one recalculation at the end gives
// every formula its value from the cells read, whatever values the file had cached.
void Workbook::Impl::load(const WorkbookDocument& document, bool asText) {
    // A case repeats its formulas across sheets and columns; the workbook's cache keeps one
    // place per text, so a load keeps its own: each text is parsed once per place.
    std::unordered_map<FormulaSite, FormulaPtr, FormulaSiteHash> parsed;
    std::vector<CellKey> formulaCells;
    std::vector<std::uint32_t> formatIndex(document.formats.size());
    for (std::size_t i = 0; i < document.formats.size(); ++i)
        formatIndex[i] = formats.intern(document.formats[i]);
    for (const NameRecord& name : document.names) {
        try {
            defineName(name.name, name.definition);
        } catch (const WorkbookError& e) {
            damaged("name " + name.name + ": " + e.description());
        }
    }
    for (std::size_t s = 0; s < document.sheets.size(); ++s) {
        const SheetRecord& record = document.sheets[s];
        const int sheet = static_cast<int>(s) + 1;
        SheetData& data = sheets[s];
        data.view = record.view;
        data.layout = record.layout;
        data.pageSetup = record.pageSetup;
        data.objects = record.objects;
        for (const DrawingObject& o : record.objects.objects())
            nextObjectId = std::max<std::int64_t>(nextObjectId, std::int64_t{o.id} + 1);
        for (const CellRecord& cell : record.cells) {
            const auto place = [&] {
                return "sheet " + std::to_string(sheet) + " (" + record.name + "), cell " +
                       cellRefText(cell.row, cell.col, false);
            };
            if (!validRow(cell.row) || !validCol(cell.col) || cell.format >= formatIndex.size())
                damaged(place() + ": out of range");
            CellData& d = data.cells.get(cell.row, cell.col);
            d.format = formatIndex[cell.format];
            if (cell.formula.empty()) {
                auto value = storedCellValue(cell.value);
                if (!value)
                    damaged(place() + ": unknown value");
                d.value = std::move(*value);
                continue;
            }
            try {
                const FormulaSite site{
                    cell.formula,
                    cell.formula.find('!') == std::string::npos ? 0 : sheet,
                    cell.row,
                    cell.col,
                };
                FormulaPtr& shared = parsed[site];
                if (!shared)
                    shared = parseCellFormula(sheet, cell.row, cell.col, cell.formula);
                d.formula = shared;
            } catch (const WorkbookError& e) {
                if (!asText)
                    damaged(place() + ": " + e.description());
                d.value = CellValue::text("=" + cell.formula);
                continue;
            }
            d.value = storedCellValue(cell.value).value_or(CellValue());
            const CellKey key = cellKey(sheet, cell.row, cell.col);
            track(key, *d.formula, {sheet, cell.row, cell.col}, true);
            formulaCells.push_back(key);
        }
    }
    current = std::clamp(document.activeSheet, 1, sheetCount());
    countStoredCells();
    // Every formula cell is read here: the recalculation starts from them without looking
    // through the sheets for them again.
    recalc(formulaCells);
    // A file whose objects show another choice than their cells hold (as cases converted by
    // earlier versions were saved) shows what the figures rest on.
    takeChoicesFromLinkedCells();
}

} // namespace wb
