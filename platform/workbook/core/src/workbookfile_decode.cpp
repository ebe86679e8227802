// The decoder of a payload as read into a document: every member's type, every count, row,
// column and index checked, and a fault reported with its place ("sheet 2 ("CRA_One"): cells:
// cell 5: row: ..."). Members other than the long parts come as a parsed tree, read through
// accessors that check the type they expect; the long parts come typed from the payload reader.
#include "workbookfile_parts.h"

#include <cmath>

namespace wb::fileformat {

namespace {

const char* typeName(const json& j) {
    return j.type_name();
}

const json& field(const json& object, const char* key) {
    if (!object.is_object())
        damaged(std::string("expected an object, found ") + typeName(object));
    auto it = object.find(key);
    if (it == object.end())
        damaged(std::string("\"") + key + "\" is missing");
    return *it;
}

const json* optionalField(const json& object, const char* key) {
    if (!object.is_object())
        damaged(std::string("expected an object, found ") + typeName(object));
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const json::array_t& asArray(const json& j, const char* what, std::size_t limit) {
    if (!j.is_array())
        damaged(std::string(what) + ": expected an array, found " + typeName(j));
    const auto& arr = j.get_ref<const json::array_t&>();
    if (arr.size() > limit) {
        throw Damage{ErrorNumber::FileTooLarge,
                     std::string(what) + ": " + std::to_string(arr.size()) +
                         " entries, more than the limit of " + std::to_string(limit)};
    }
    return arr;
}

// A fixed-shape array such as a cell or a pair: a wrong length is damage, not size.
const json::array_t& asTuple(const json& j, const char* what, std::size_t low, std::size_t high) {
    if (!j.is_array())
        damaged(std::string(what) + ": expected an array, found " + typeName(j));
    const auto& arr = j.get_ref<const json::array_t&>();
    if (arr.size() < low || arr.size() > high) {
        damaged(std::string(what) + " has " + std::to_string(arr.size()) + " fields, expected " +
                std::to_string(low) + (low == high ? "" : " to " + std::to_string(high)));
    }
    return arr;
}

long long asInt(const json& j, const char* what, long long low, long long high) {
    long long v;
    if (j.is_number_integer()) {
        if (j.is_number_unsigned() &&
            j.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
            v = std::numeric_limits<long long>::max();
        } else {
            v = j.get<long long>();
        }
    } else {
        damaged(std::string(what) + ": expected a whole number, found " + typeName(j));
    }
    if (v < low || v > high) {
        damaged(std::string(what) + ": " + std::to_string(v) + " is out of range " +
                std::to_string(low) + " to " + std::to_string(high));
    }
    return v;
}

int asInt32(const json& j, const char* what, long long low, long long high) {
    return static_cast<int>(asInt(j, what, low, high));
}

double asDouble(const json& j, const char* what) {
    if (!j.is_number())
        damaged(std::string(what) + ": expected a number, found " + typeName(j));
    return j.get<double>();
}

bool asBool(const json& j, const char* what) {
    if (!j.is_boolean())
        damaged(std::string(what) + ": expected true or false, found " + typeName(j));
    return j.get<bool>();
}

const std::string& asString(const json& j, const char* what) {
    if (!j.is_string())
        damaged(std::string(what) + ": expected a text, found " + typeName(j));
    return j.get_ref<const std::string&>();
}

// Optional members keep the default that the target already holds.
template <typename T, typename Get>
void readOptional(const json& object, const char* key, T& target, Get get) {
    if (const json* j = optionalField(object, key))
        target = get(*j, key);
}

constexpr long long kColorMax = 0xFFFFFF;

CellFormat decodeFormat(const json& j) {
    CellFormat format;
    if (const json* f = optionalField(j, "font")) {
        Font font;
        readOptional(*f, "name", font.name, asString);
        readOptional(*f, "size", font.size,
                     [](const json& v, const char* w) { return asInt32(v, w, 20, 409 * 20); });
        readOptional(*f, "bold", font.bold, asBool);
        readOptional(*f, "italic", font.italic, asBool);
        readOptional(*f, "underline", font.underline, asBool);
        readOptional(*f, "strikeout", font.strikeout, asBool);
        readOptional(*f, "color", font.color, [](const json& v, const char* w) {
            return static_cast<Color>(asInt(v, w, 0, kColorMax));
        });
        readOptional(*f, "outline", font.outline, asBool);
        readOptional(*f, "shadow", font.shadow, asBool);
        format = format.withFont(std::move(font));
    }
    if (const json* p = optionalField(j, "pattern")) {
        Pattern pattern;
        auto color = [](const json& v, const char* w) {
            return static_cast<Color>(asInt(v, w, 0, kColorMax));
        };
        readOptional(*p, "pattern", pattern.pattern,
                     [](const json& v, const char* w) { return asInt32(v, w, 0, 255); });
        readOptional(*p, "fore", pattern.fore, color);
        readOptional(*p, "back", pattern.back, color);
        format = format.withPattern(pattern);
    }
    if (const json* a = optionalField(j, "alignment")) {
        Alignment alignment;
        readOptional(*a, "horizontal", alignment.horizontal, [](const json& v, const char* w) {
            return static_cast<Alignment::Horizontal>(asInt32(v, w, 1, 7));
        });
        readOptional(*a, "wrap", alignment.wrap, asBool);
        readOptional(*a, "vertical", alignment.vertical, [](const json& v, const char* w) {
            return static_cast<Alignment::Vertical>(asInt32(v, w, 1, 3));
        });
        readOptional(*a, "orientation", alignment.orientation,
                     [](const json& v, const char* w) { return asInt32(v, w, -255, 255); });
        format = format.withAlignment(alignment);
    }
    if (const json* n = optionalField(j, "numberFormat")) {
        format = format.withNumberFormat(asString(*n, "numberFormat"));
    }
    if (const json* p = optionalField(j, "protection")) {
        Protection protection;
        readOptional(*p, "locked", protection.locked, asBool);
        readOptional(*p, "hidden", protection.hidden, asBool);
        format = format.withProtection(protection);
    }
    if (const json* v = optionalField(j, "validation")) {
        Validation validation;
        readOptional(*v, "rule", validation.rule, asString);
        readOptional(*v, "text", validation.text, asString);
        format = format.withValidation(std::move(validation));
    }
    return format;
}

StoredValue decodeValue(char type, const RawValue& value, std::vector<std::string>& texts) {
    switch (type) {
    case '-':
        if (value.type != json::value_t::null)
            damaged("value of an empty cell is not null");
        return {};
    case 'n':
        if (!isWholeNumber(value.type) && value.type != json::value_t::number_float)
            damaged(std::string("number: expected a number, found ") + typeName(value.type));
        if (!std::isfinite(value.number))
            damaged("number is not finite");
        return StoredValue::ofNumber(value.number);
    case 's':
        if (value.type != json::value_t::string)
            damaged(std::string("text: expected a text, found ") + typeName(value.type));
        return StoredValue::ofText(std::move(texts[value.text]));
    case 'b':
        if (value.type != json::value_t::boolean) {
            damaged(std::string("Boolean: expected true or false, found ") + typeName(value.type));
        }
        return StoredValue::ofBool(value.number != 0);
    case 'e':
        if (value.type != json::value_t::string) {
            damaged(std::string("error value: expected a text, found ") + typeName(value.type));
        }
        return StoredValue::ofError(std::move(texts[value.text]));
    default:
        break;
    }
    damaged("unknown value type '" +
            (type >= 0x20 && type < 0x7F ? std::string(1, type) : std::string("?")) + "'");
}

std::vector<CellRecord> decodeCells(CellParts& parts, std::size_t formatCount, std::size_t limit) {
    const std::size_t n = parts.rows.info.arrayCount("rows", limit);
    parts.cols.info.sameCount("cols", n);
    parts.formats.info.sameCount("formats", n);
    parts.valuesInfo.sameCount("values", n);
    if (!parts.typesPresent)
        damaged("\"types\" is missing");
    if (parts.typesType != json::value_t::string)
        damaged(std::string("types: expected a text, found ") + typeName(parts.typesType));
    const std::string& types = parts.types;
    if (types.size() != n) {
        damaged("types has " + std::to_string(types.size()) + " letters, \"rows\" has " +
                std::to_string(n));
    }
    std::vector<CellRecord> cells(n);
    for (std::size_t i = 0; i < n; ++i) {
        try {
            CellRecord& cell = cells[i];
            cell.row = static_cast<int>(parts.rows.at(i, "row", 1, kMaxRows));
            cell.col = static_cast<int>(parts.cols.at(i, "column", 1, kMaxCols));
            cell.format = static_cast<std::uint32_t>(
                parts.formats.at(i, "format index", 0, static_cast<long long>(formatCount) - 1));
            cell.value = decodeValue(types[i], parts.values[i], parts.valueTexts);
        } catch (Damage& d) {
            d.what = "cell " + std::to_string(i + 1) + ": " + d.what;
            throw;
        }
    }
    const std::size_t formulas = parts.formulaCells.info.arrayCount("formulaCells", limit);
    if (parts.formulaTexts.info.arrayCount("formulaTexts", limit) != formulas)
        damaged("formulaCells and formulaTexts differ in length");
    if (formulas > n)
        damaged("more formulas than cells");
    for (std::size_t k = 0; k < formulas; ++k) {
        const auto i = static_cast<std::size_t>(
            parts.formulaCells.at(k, "formula cell", 0, static_cast<long long>(n) - 1));
        std::string text = parts.formulaTexts.take(k, "formula");
        if (text.empty())
            damaged("formula " + std::to_string(k + 1) + " is empty");
        if (!cells[i].formula.empty()) {
            damaged("cell " + std::to_string(i + 1) + " has two formulas");
        }
        cells[i].formula = std::move(text);
    }
    return cells;
}

void decodeView(const json& j, SheetView& view) {
    constexpr long long R = kMaxRows;
    constexpr long long C = kMaxCols;
    auto ranged = [](long long low, long long high) {
        return [low, high](const json& v, const char* w) { return asInt32(v, w, low, high); };
    };
    readOptional(j, "maxRow", view.maxRow, ranged(1, R));
    readOptional(j, "maxCol", view.maxCol, ranged(1, C));
    readOptional(j, "minCol", view.minCol, ranged(1, C));
    readOptional(j, "fixedRow", view.fixedRow, ranged(1, R));
    readOptional(j, "fixedRows", view.fixedRows, ranged(0, R));
    readOptional(j, "fixedCol", view.fixedCol, ranged(1, C));
    readOptional(j, "fixedCols", view.fixedCols, ranged(0, C));
    readOptional(j, "topRow", view.topRow, ranged(1, R));
    readOptional(j, "leftCol", view.leftCol, ranged(1, C));
    readOptional(j, "hScrollMode", view.hScrollMode, ranged(0, 2));
    readOptional(j, "vScrollMode", view.vScrollMode, ranged(0, 2));
    readOptional(j, "protection", view.protection, asBool);
    if (const json* s = optionalField(j, "selection")) {
        const auto& ranges = asArray(*s, "selection", DocumentLimits::maxSelectionRanges);
        view.selection.clear();
        for (const json& r : ranges) {
            const auto& q = asTuple(r, "selection range", 4, 4);
            view.selection.push_back(
                {asInt32(q[0], "selection row", 1, R), asInt32(q[1], "selection column", 1, C),
                 asInt32(q[2], "selection row", 1, R), asInt32(q[3], "selection column", 1, C)});
        }
    }
    if (const json* a = optionalField(j, "activeCell")) {
        const auto& q = asTuple(*a, "activeCell", 2, 2);
        view.activeRow = asInt32(q[0], "active row", 1, R);
        view.activeCol = asInt32(q[1], "active column", 1, C);
    }
    if (const json* s = optionalField(j, "switches")) {
        for (const json& entry : asArray(*s, "switches", 100000)) {
            const auto& q = asTuple(entry, "switch", 3, 18);
            std::vector<std::int64_t> args;
            for (std::size_t i = 2; i < q.size(); ++i) {
                args.push_back(asInt(q[i], "switch value", std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()));
            }
            const std::string& name = asString(q[0], "switch name");
            const int number = asInt32(q[1], "switch number", 0, 99999);
            try {
                view.switches.setArgs(name, number, std::move(args));
            } catch (const WorkbookError& e) {
                damaged(e.description());
            }
        }
    }
}

void decodeLayout(const json& j, SheetLayout& layout) {
    auto size = [](const json& v, const char* w) {
        return asInt32(v, w, 0, SheetLayout::kMaxSize);
    };
    if (const json* d = optionalField(j, "defaultRowHeight")) {
        layout.setDefaultRowHeight(size(*d, "defaultRowHeight"));
    }
    if (const json* d = optionalField(j, "defaultColWidth")) {
        layout.setDefaultColWidth(size(*d, "defaultColWidth"));
    }
    if (const json* rows = optionalField(j, "rowHeights")) {
        for (const json& e : asArray(*rows, "rowHeights", kMaxRows)) {
            const auto& q = asTuple(e, "row height", 2, 2);
            const int row = asInt32(q[0], "row", 1, kMaxRows);
            layout.setRowHeight(row, row, size(q[1], "row height"));
        }
    }
    if (const json* cols = optionalField(j, "colWidths")) {
        for (const json& e : asArray(*cols, "colWidths", kMaxCols)) {
            const auto& q = asTuple(e, "column width", 2, 2);
            const int col = asInt32(q[0], "column", 1, kMaxCols);
            layout.setColWidth(col, col, size(q[1], "column width"));
        }
    }
}

void decodePageSetup(const json& j, PageSetup& setup) {
    readOptional(j, "header", setup.header, asString);
    readOptional(j, "footer", setup.footer, asString);
    if (const json* m = optionalField(j, "margins")) {
        auto margin = [](const json& v, const char* w) {
            const double d = asDouble(v, w);
            if (!(d >= 0 && d <= PageSetup::kMaxMargin))
                damaged(std::string(w) + " out of range");
            return d;
        };
        readOptional(*m, "left", setup.margins.left, margin);
        readOptional(*m, "top", setup.margins.top, margin);
        readOptional(*m, "right", setup.margins.right, margin);
        readOptional(*m, "bottom", setup.margins.bottom, margin);
    }
    if (const json* o = optionalField(j, "options")) {
        for (const json& e : asArray(*o, "options", 999)) {
            const auto& q = asTuple(e, "print option", 2, 2);
            setup.options[asInt32(q[0], "PrintOption number", 1, 999)] =
                asBool(q[1], "print option");
        }
    }
    if (const json* t = optionalField(j, "texts")) {
        for (const json& e : asArray(*t, "texts", 999)) {
            const auto& q = asTuple(e, "page text", 2, 2);
            const int number = asInt32(q[0], "PrintText number", 1, 999);
            if (number == 40 || number == 41)
                damaged("PrintText40/41 belong in header/footer");
            setup.texts[number] = asString(q[1], "page text");
        }
    }
}

DrawingObject decodeObject(const json& j) {
    DrawingObject o;
    o.id = asInt32(field(j, "id"), "id", 1, std::numeric_limits<std::int32_t>::max());
    readOptional(j, "name", o.name, asString);
    if (const json* k = optionalField(j, "kind")) {
        const std::string& kind = asString(*k, "kind");
        bool known = false;
        for (int i = 0; i < static_cast<int>(std::size(kObjectKindNames)); ++i) {
            if (kind == kObjectKindNames[i]) {
                o.kind = static_cast<DrawingObject::Kind>(i);
                known = true;
            }
        }
        if (!known)
            damaged("unknown object kind \"" + kind.substr(0, 20) + "\"");
    }
    readOptional(j, "visible", o.visible, asBool);
    readOptional(j, "value", o.value, asDouble);
    if (!std::isfinite(o.value))
        damaged("object value is not finite");
    readOptional(j, "linkedCell", o.linkedCell, asString);
    readOptional(j, "caption", o.caption, asString);
    readOptional(j, "chartValues", o.chartValues, asString);
    readOptional(j, "chartLabels", o.chartLabels, asString);
    if (const json* items = optionalField(j, "items")) {
        for (const json& item : asArray(*items, "items", DocumentLimits::maxObjectItems)) {
            o.items.push_back(asString(item, "item"));
        }
    }
    if (const json* p = optionalField(j, "position")) {
        const auto& q = asTuple(*p, "position", 4, 4);
        constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
        o.position = {asInt32(q[0], "left", 0, kMax), asInt32(q[1], "top", 0, kMax),
                      asInt32(q[2], "width", 0, kMax), asInt32(q[3], "height", 0, kMax)};
    }
    return o;
}

// Adds `place` in front of the description of a fault found while `body` runs.
template <typename Body> void within(const std::string& place, Body body) {
    try {
        body();
    } catch (Damage& d) {
        d.what = place + ": " + d.what;
        throw;
    }
}

SheetRecord decodeSheet(SheetParts& parts, std::size_t number, std::size_t formatCount,
                        std::size_t& cellTotal) {
    SheetRecord sheet;
    const json& j = parts.members;
    const std::string place = "sheet " + std::to_string(number);
    within(place, [&] {
        if (parts.type != json::value_t::object)
            damaged(std::string("expected an object, found ") + typeName(parts.type));
        sheet.name = asString(field(j, "name"), "name");
    });
    within(place + " (\"" + sheet.name.substr(0, 40) + "\")", [&] {
        if (parts.cellsInfo.present) {
            within("cells", [&] {
                if (parts.cellsInfo.type != json::value_t::object) {
                    damaged(std::string("expected an object, found ") +
                            typeName(parts.cellsInfo.type));
                }
                sheet.cells =
                    decodeCells(parts.cells, formatCount, DocumentLimits::maxCells - cellTotal);
            });
            cellTotal += sheet.cells.size();
        }
        if (const json* v = optionalField(j, "view"))
            within("view", [&] { decodeView(*v, sheet.view); });
        if (const json* l = optionalField(j, "layout")) {
            within("layout", [&] { decodeLayout(*l, sheet.layout); });
        }
        if (const json* p = optionalField(j, "pageSetup")) {
            within("page setup", [&] { decodePageSetup(*p, sheet.pageSetup); });
        }
        if (const json* objects = optionalField(j, "objects")) {
            const auto& arr = asArray(*objects, "objects", DocumentLimits::maxObjectsPerSheet);
            for (std::size_t i = 0; i < arr.size(); ++i) {
                within("drawing object " + std::to_string(i + 1), [&] {
                    try {
                        sheet.objects.add(decodeObject(arr[i]));
                    } catch (const WorkbookError& e) {
                        damaged(e.description());
                    }
                });
            }
        }
    });
    return sheet;
}

} // namespace

WorkbookDocument decodePayload(PayloadParts& parts) {
    if (parts.rootType != json::value_t::object)
        damaged(std::string("the data is ") + typeName(parts.rootType) + ", not an object");
    const json& root = parts.root;
    WorkbookDocument doc;
    doc.formats.clear();
    const auto& formats = asArray(field(root, "formats"), "formats", DocumentLimits::maxFormats);
    if (formats.empty())
        damaged("the format table is empty");
    doc.formats.reserve(formats.size());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        within("format " + std::to_string(i),
               [&] { doc.formats.push_back(decodeFormat(formats[i])); });
    }
    NameParts& names = parts.names;
    names.info.arrayCount("names", DocumentLimits::maxNames);
    if (names.info.firstOther != kNone) {
        within("name " + std::to_string(names.info.firstOther + 1),
               [&] { damaged(names.firstFault); });
    }
    doc.names = std::move(names.items);
    const std::size_t sheets = parts.sheetsInfo.arrayCount("sheets", DocumentLimits::maxSheets);
    doc.sheets.reserve(sheets);
    std::size_t cellTotal = 0;
    for (std::size_t i = 0; i < sheets; ++i) {
        doc.sheets.push_back(decodeSheet(parts.sheets[i], i + 1, doc.formats.size(), cellTotal));
    }
    if (const json* a = optionalField(root, "activeSheet")) {
        doc.activeSheet = asInt32(*a, "activeSheet", 1, DocumentLimits::maxSheets);
    }
    if (auto broken = validateDocument(doc))
        damaged(*broken);
    return doc;
}

} // namespace wb::fileformat
