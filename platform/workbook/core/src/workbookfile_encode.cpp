// The encoder of a document into a workbook file's payload: the document as CBOR, written
// straight from the document. The members of every map are written in the order of their
// keys, as a sorted map of any CBOR library writes them, and every number in its shortest
// exact form, so the same document always gives the same bytes.
#include "workbookfile_parts.h"

namespace wb::fileformat {

namespace {

// Cells are stored by column of the record rather than as one small array per cell: a few
// long arrays of small items are quicker to write and read than tens of thousands of small
// arrays.
void encodeCells(CborWriter& out, const std::vector<CellRecord>& cells) {
    // The type letters and the number of formulas are gathered in one pass first, because both
    // formula arrays must state their length before their elements are written. kLetters is
    // indexed by the value's kind, so its order must follow StoredValue::Kind.
    std::string types;
    types.reserve(cells.size());
    std::size_t formulas = 0;
    for (const CellRecord& c : cells) {
        static constexpr char kLetters[] = {'-', 'n', 's', 'b', 'e'};
        types += kLetters[static_cast<int>(c.value.kind)];
        formulas += c.formula.empty() ? 0 : 1;
    }
    // The map holds seven members in key order: cols, formats, formulaCells, formulaTexts, rows,
    // types, values. The count passed to map() must equal the members written after it, or every
    // later item is read in the wrong place.
    out.map(7);
    out.text("cols");
    out.array(cells.size());
    for (const CellRecord& c : cells)
        out.whole(c.col);
    out.text("formats");
    out.array(cells.size());
    for (const CellRecord& c : cells)
        out.whole(c.format);
    // formulaCells holds the index of each cell with a formula within this sheet's cell list, and
    // formulaTexts holds its text at the same position. For example, four cells with formulas on
    // cells 1 and 3 give [1, 3] and two texts, and cells without a formula appear in neither
    // array.
    out.text("formulaCells");
    out.array(formulas);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].formula.empty())
            out.whole(static_cast<long long>(i));
    }
    out.text("formulaTexts");
    out.array(formulas);
    for (const CellRecord& c : cells) {
        if (!c.formula.empty())
            out.text(c.formula);
    }
    out.text("rows");
    out.array(cells.size());
    for (const CellRecord& c : cells)
        out.whole(c.row);
    // The types are one text with one letter per cell, so the reader gets the whole column as a
    // single item.
    out.text("types");
    out.text(types);
    out.text("values");
    out.array(cells.size());
    // Text and error values are both written as text, and only their letter in types tells them
    // apart. A Boolean is held in number, where any nonzero value is written as true.
    for (const CellRecord& c : cells) {
        switch (c.value.kind) {
        case StoredValue::Kind::Empty:
            out.null();
            break;
        case StoredValue::Kind::Number:
            out.number(c.value.number);
            break;
        case StoredValue::Kind::Text:
        case StoredValue::Kind::Error:
            out.text(c.value.text);
            break;
        case StoredValue::Kind::Bool:
            out.boolean(c.value.number != 0);
            break;
        }
    }
}

void encodeFormat(CborWriter& out, const CellFormat& f) {
    const Font& font = f.font();
    const Alignment& a = f.alignment();
    // Nested maps are in key order too, and their counts must match the members written. The
    // enumerations are written as their integer values.
    out.map(6);
    out.text("alignment");
    out.map(4);
    out.text("horizontal");
    out.whole(static_cast<int>(a.horizontal));
    out.text("orientation");
    out.whole(a.orientation);
    out.text("vertical");
    out.whole(static_cast<int>(a.vertical));
    out.text("wrap");
    out.boolean(a.wrap);
    out.text("font");
    out.map(9);
    out.text("bold");
    out.boolean(font.bold);
    out.text("color");
    out.whole(font.color);
    out.text("italic");
    out.boolean(font.italic);
    out.text("name");
    out.text(font.name);
    out.text("outline");
    out.boolean(font.outline);
    out.text("shadow");
    out.boolean(font.shadow);
    out.text("size");
    out.whole(font.size);
    out.text("strikeout");
    out.boolean(font.strikeout);
    out.text("underline");
    out.boolean(font.underline);
    out.text("numberFormat");
    out.text(f.numberFormat());
    out.text("pattern");
    out.map(3);
    out.text("back");
    out.whole(f.pattern().back);
    out.text("fore");
    out.whole(f.pattern().fore);
    out.text("pattern");
    out.whole(f.pattern().pattern);
    out.text("protection");
    out.map(2);
    out.text("hidden");
    out.boolean(f.protection().hidden);
    out.text("locked");
    out.boolean(f.protection().locked);
    out.text("validation");
    out.map(2);
    out.text("rule");
    out.text(f.validation().rule);
    out.text("text");
    out.text(f.validation().text);
}

// Pairs of a number and a value, such as row heights by row.
template <typename Map, typename Write>
void encodePairs(CborWriter& out, const Map& pairs, Write write) {
    // Each entry is a two-element array [number, value], taken in the order the container yields
    // them; `write` writes the value itself.
    out.array(pairs.size());
    for (const auto& [number, value] : pairs) {
        out.array(2);
        out.whole(number);
        write(value);
    }
}

void encodeView(CborWriter& out, const SheetView& v) {
    // The fifteen members are activeCell, the nine in the list below, then protection, selection,
    // switches, topRow and vScrollMode, still in key order.
    out.map(15);
    out.text("activeCell");
    out.array(2);
    out.whole(v.activeRow);
    out.whole(v.activeCol);
    // The braced list takes its element type from its first pair, so each of these fields must
    // convert to the type of fixedCol.
    for (const auto& [key, value] : {std::pair{"fixedCol", v.fixedCol},
                                     {"fixedCols", v.fixedCols},
                                     {"fixedRow", v.fixedRow},
                                     {"fixedRows", v.fixedRows},
                                     {"hScrollMode", v.hScrollMode},
                                     {"leftCol", v.leftCol},
                                     {"maxCol", v.maxCol},
                                     {"maxRow", v.maxRow},
                                     {"minCol", v.minCol}}) {
        out.text(key);
        out.whole(value);
    }
    out.text("protection");
    out.boolean(v.protection);
    out.text("selection");
    out.array(v.selection.size());
    for (const CellRange& r : v.selection) {
        // Each selected range is a flat array [row1, col1, row2, col2].
        out.array(4);
        out.whole(r.row1);
        out.whole(r.col1);
        out.whole(r.row2);
        out.whole(r.col2);
    }
    out.text("switches");
    const auto& switches = v.switches.entries();
    out.array(switches.size());
    for (const auto& [key, args] : switches) {
        // Each switch is one flat array: its name, its number, then its arguments, so its length
        // is two more than the number of arguments.
        out.array(2 + args.size());
        out.text(key.name);
        out.whole(key.number);
        for (std::int64_t a : args)
            out.whole(a);
    }
    out.text("topRow");
    out.whole(v.topRow);
    out.text("vScrollMode");
    out.whole(v.vScrollMode);
}

void encodeLayout(CborWriter& out, const SheetLayout& layout) {
    // Column widths and row heights are both written as whole twips.
    const auto size = [&](Twips t) { out.whole(t); };
    out.map(4);
    out.text("colWidths");
    encodePairs(out, layout.colWidths(), size);
    out.text("defaultColWidth");
    out.whole(layout.defaultColWidth());
    out.text("defaultRowHeight");
    out.whole(layout.defaultRowHeight());
    out.text("rowHeights");
    encodePairs(out, layout.rowHeights(), size);
}

void encodePageSetup(CborWriter& out, const PageSetup& p) {
    // Margins go through number(), which keeps their fractional part in shortest exact form; the
    // header and footer are texts.
    out.map(5);
    out.text("footer");
    out.text(p.footer);
    out.text("header");
    out.text(p.header);
    out.text("margins");
    out.map(4);
    out.text("bottom");
    out.number(p.margins.bottom);
    out.text("left");
    out.number(p.margins.left);
    out.text("right");
    out.number(p.margins.right);
    out.text("top");
    out.number(p.margins.top);
    out.text("options");
    // Options become [number, Boolean] pairs and texts become [number, text] pairs.
    encodePairs(out, p.options, [&](bool on) { out.boolean(on); });
    out.text("texts");
    encodePairs(out, p.texts, [&](const std::string& text) { out.text(text); });
}

void encodeObject(CborWriter& out, const DrawingObject& o) {
    // Only a chart has data; other objects are written as before charts had any.
    out.map(9 + !o.chartValues.empty() + !o.chartLabels.empty());
    out.text("caption");
    out.text(o.caption);
    if (!o.chartLabels.empty()) {
        out.text("chartLabels");
        out.text(o.chartLabels);
    }
    if (!o.chartValues.empty()) {
        out.text("chartValues");
        out.text(o.chartValues);
    }
    out.text("id");
    out.whole(o.id);
    out.text("items");
    out.array(o.items.size());
    for (const std::string& item : o.items)
        out.text(item);
    out.text("kind");
    // The name is looked up by the kind's integer value, so kObjectKindNames must stay in the
    // order of DrawingObject::Kind.
    out.text(kObjectKindNames[static_cast<int>(o.kind)]);
    out.text("linkedCell");
    out.text(o.linkedCell);
    out.text("name");
    out.text(o.name);
    out.text("position");
    // The position is the array [left, top, width, height].
    out.array(4);
    out.whole(o.position.left);
    out.whole(o.position.top);
    out.whole(o.position.width);
    out.whole(o.position.height);
    out.text("value");
    out.number(o.value);
    out.text("visible");
    out.boolean(o.visible);
}

void encodeSheet(CborWriter& out, const SheetRecord& s) {
    // Six members in key order: cells, layout, name, objects, pageSetup, view.
    out.map(6);
    out.text("cells");
    encodeCells(out, s.cells);
    out.text("layout");
    encodeLayout(out, s.layout);
    out.text("name");
    out.text(s.name);
    out.text("objects");
    const auto& objects = s.objects.objects();
    out.array(objects.size());
    for (const DrawingObject& o : objects)
        encodeObject(out, o);
    out.text("pageSetup");
    encodePageSetup(out, s.pageSetup);
    out.text("view");
    encodeView(out, s.view);
}

} // namespace

void encodePayload(const WorkbookDocument& document, std::string& bytes) {
    // The writer appends to `bytes`, so anything already in it, such as a header, stays ahead of
    // the payload.
    CborWriter out(bytes);
    // The root map has four members in key order: activeSheet, formats, names, sheets.
    out.map(4);
    out.text("activeSheet");
    out.whole(document.activeSheet);
    out.text("formats");
    out.array(document.formats.size());
    for (const CellFormat& f : document.formats)
        encodeFormat(out, f);
    out.text("names");
    out.array(document.names.size());
    for (const NameRecord& n : document.names) {
        // Each defined name is a two-element array [name, definition]; the reader faults any entry
        // that does not have exactly two texts.
        out.array(2);
        out.text(n.name);
        out.text(n.definition);
    }
    out.text("sheets");
    out.array(document.sheets.size());
    for (const SheetRecord& s : document.sheets)
        encodeSheet(out, s);
}

} // namespace wb::fileformat
