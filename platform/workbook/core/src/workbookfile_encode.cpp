// The encoder of a document into a workbook file: the header line, then the document as a
// tree of the JSON data model encoded as CBOR.
#include "workbookfile_parts.h"

namespace wb {

namespace {

using fileformat::json;

// Cells are stored by column of the record rather than as one small array per cell: the
// parsed tree then holds a few long arrays instead of tens of thousands of small ones, which
// makes reading and writing a case several times faster.
json encodeCells(const std::vector<CellRecord>& cells) {
    json::array_t rows, cols, formats, values, formulaCells, formulaTexts;
    rows.reserve(cells.size());
    cols.reserve(cells.size());
    formats.reserve(cells.size());
    values.reserve(cells.size());
    std::string types;
    types.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellRecord& c = cells[i];
        rows.emplace_back(c.row);
        cols.emplace_back(c.col);
        formats.emplace_back(c.format);
        switch (c.value.kind) {
        case StoredValue::Kind::Empty:
            types += '-';
            values.emplace_back(nullptr);
            break;
        case StoredValue::Kind::Number:
            types += 'n';
            values.emplace_back(c.value.number);
            break;
        case StoredValue::Kind::Text:
            types += 's';
            values.emplace_back(c.value.text);
            break;
        case StoredValue::Kind::Bool:
            types += 'b';
            values.emplace_back(c.value.number != 0);
            break;
        case StoredValue::Kind::Error:
            types += 'e';
            values.emplace_back(c.value.text);
            break;
        }
        if (!c.formula.empty()) {
            formulaCells.emplace_back(i);
            formulaTexts.emplace_back(c.formula);
        }
    }
    return {{"rows", std::move(rows)},
            {"cols", std::move(cols)},
            {"formats", std::move(formats)},
            {"types", std::move(types)},
            {"values", std::move(values)},
            {"formulaCells", std::move(formulaCells)},
            {"formulaTexts", std::move(formulaTexts)}};
}

json encodeFormat(const CellFormat& f) {
    const Font& font = f.font();
    const Alignment& a = f.alignment();
    return {
        {"font",
         {{"name", font.name},
          {"size", font.size},
          {"bold", font.bold},
          {"italic", font.italic},
          {"underline", font.underline},
          {"strikeout", font.strikeout},
          {"color", font.color},
          {"outline", font.outline},
          {"shadow", font.shadow}}},
        {"pattern",
         {{"pattern", f.pattern().pattern},
          {"fore", f.pattern().fore},
          {"back", f.pattern().back}}},
        {"alignment",
         {{"horizontal", static_cast<int>(a.horizontal)},
          {"wrap", a.wrap},
          {"vertical", static_cast<int>(a.vertical)},
          {"orientation", a.orientation}}},
        {"numberFormat", f.numberFormat()},
        {"protection", {{"locked", f.protection().locked}, {"hidden", f.protection().hidden}}},
        {"validation", {{"rule", f.validation().rule}, {"text", f.validation().text}}},
    };
}

json encodeView(const SheetView& v) {
    json selection = json::array();
    for (const CellRange& r : v.selection)
        selection.push_back({r.row1, r.col1, r.row2, r.col2});
    json switches = json::array();
    for (const auto& [key, args] : v.switches.entries()) {
        json s = json::array({key.name, key.number});
        for (std::int64_t a : args)
            s.push_back(a);
        switches.push_back(std::move(s));
    }
    return {{"maxRow", v.maxRow},
            {"maxCol", v.maxCol},
            {"minCol", v.minCol},
            {"fixedRow", v.fixedRow},
            {"fixedRows", v.fixedRows},
            {"fixedCol", v.fixedCol},
            {"fixedCols", v.fixedCols},
            {"topRow", v.topRow},
            {"leftCol", v.leftCol},
            {"hScrollMode", v.hScrollMode},
            {"vScrollMode", v.vScrollMode},
            {"protection", v.protection},
            {"selection", std::move(selection)},
            {"activeCell", {v.activeRow, v.activeCol}},
            {"switches", std::move(switches)}};
}

json encodeSizes(const std::map<int, Twips>& sizes) {
    json out = json::array();
    for (const auto& [index, size] : sizes)
        out.push_back({index, size});
    return out;
}

json encodePageSetup(const PageSetup& p) {
    json options = json::array();
    for (const auto& [number, on] : p.options)
        options.push_back({number, on});
    json texts = json::array();
    for (const auto& [number, text] : p.texts)
        texts.push_back({number, text});
    return {{"header", p.header},
            {"footer", p.footer},
            {"margins",
             {{"left", p.margins.left},
              {"top", p.margins.top},
              {"right", p.margins.right},
              {"bottom", p.margins.bottom}}},
            {"options", std::move(options)},
            {"texts", std::move(texts)}};
}

json encodeObject(const DrawingObject& o) {
    json object = {
        {"id", o.id},
        {"name", o.name},
        {"kind", fileformat::kObjectKindNames[static_cast<int>(o.kind)]},
        {"visible", o.visible},
        {"value", o.value},
        {"linkedCell", o.linkedCell},
        {"caption", o.caption},
        {"items", o.items},
        {"position", {o.position.left, o.position.top, o.position.width, o.position.height}}};
    // Only a chart has data; other objects are written as before charts had any.
    if (!o.chartValues.empty())
        object["chartValues"] = o.chartValues;
    if (!o.chartLabels.empty())
        object["chartLabels"] = o.chartLabels;
    return object;
}

json encodeSheet(const SheetRecord& s) {
    json objects = json::array();
    for (const DrawingObject& o : s.objects.objects())
        objects.push_back(encodeObject(o));
    return {{"name", s.name},
            {"cells", encodeCells(s.cells)},
            {"view", encodeView(s.view)},
            {"layout",
             {{"defaultRowHeight", s.layout.defaultRowHeight()},
              {"defaultColWidth", s.layout.defaultColWidth()},
              {"rowHeights", encodeSizes(s.layout.rowHeights())},
              {"colWidths", encodeSizes(s.layout.colWidths())}}},
            {"pageSetup", encodePageSetup(s.pageSetup)},
            {"objects", std::move(objects)}};
}

} // namespace

std::string encodeWorkbookFile(const WorkbookDocument& document) {
    if (auto broken = validateDocument(document)) {
        throw WorkbookError(ErrorNumber::DocumentInvalid,
                            "The workbook cannot be written: " + *broken);
    }
    json formats = json::array();
    for (const CellFormat& f : document.formats)
        formats.push_back(encodeFormat(f));
    json names = json::array();
    names.get_ref<json::array_t&>().reserve(document.names.size());
    for (const NameRecord& n : document.names)
        names.push_back({n.name, n.definition});
    json sheets = json::array();
    for (const SheetRecord& s : document.sheets)
        sheets.push_back(encodeSheet(s));
    const json root = {{"activeSheet", document.activeSheet},
                       {"formats", std::move(formats)},
                       {"names", std::move(names)},
                       {"sheets", std::move(sheets)}};
    std::string out(kWorkbookMagic);
    out += std::to_string(kWorkbookFormatVersion);
    out += '\n';
    // A generous guess of the size, so that the payload is not copied while it grows.
    std::size_t cells = 0;
    for (const SheetRecord& sheet : document.sheets)
        cells += sheet.cells.size();
    out.reserve(out.size() + 4096 * (document.sheets.size() + document.formats.size()) +
                64 * (cells + document.names.size()));
    json::to_cbor(root, out);
    return out;
}

} // namespace wb
