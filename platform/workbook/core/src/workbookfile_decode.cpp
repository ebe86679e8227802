// The decoder of a payload as read into a document: every member's type, every count, row,
// column and index checked, and a fault reported with its place ("sheet 2 ("CRA_One"): cells:
// cell 5: row: ..."). The long parts come typed from the payload reader; every other member
// is read from where it begins through accessors that check the type they expect, and only
// the members a document holds are read. Members are read in a fixed order, whatever their
// order in the file, so that a fault reads the same wherever it is.
#include "workbookfile_parts.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wb::fileformat {

namespace {

// Stage two reads members whose nesting the payload reader has already checked.
constexpr int kChecked = 1;

// Where the members that a decoder reads begin: for each key, where its value begins (its
// last value, when the key repeats), or kNone when it is missing.
template <std::size_t N> using Members = std::array<std::size_t, N>;

// Reads the map at the reader, skipping it whole, and notes where the members of `keys`
// begin; the reader is left after the map. Anything but a map is refused.
template <std::size_t N>
Members<N> members(CborReader& in, const std::array<std::string_view, N>& keys) {
    // The head counts as one item against the reader's maxItems, as every head read here does;
    // anything but a map is refused before any member is looked at.
    const Item map = in.head();
    if (map.kind != Kind::Map)
        damaged(std::string("expected an object, found ") + kindName(map.kind));
    Members<N> at;
    at.fill(kNone);
    // Every member is visited and each value is skipped, whether or not it is wanted. A repeated
    // key overwrites its slot, so its last value wins. With keys {"name","size"} and the map
    // {"size":200,"x":1,"name":"A"}, at[1] holds where 200 begins, at[0] where "A" begins, and "x"
    // is skipped unnoted.
    for (std::uint64_t i = 0; i < map.value; ++i) {
        const std::string_view key = in.key();
        // A key not in `keys` makes find return end(), so k equals N and no slot is written.
        const auto k =
            static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
        if (k < N)
            at[k] = in.position();
        // Depth 1 is passed whatever the real nesting, since the payload reader has already held
        // the nesting to its limit.
        in.skipItem(kChecked);
    }
    // The reader now stands after the whole map, so a caller can note that place and return to it
    // after seeking back into the members.
    return at;
}

// The array at the reader, of at most `limit` elements; the reader is left at its first one.
std::size_t arrayOf(CborReader& in, const char* what, std::size_t limit) {
    const Item array = in.head();
    if (array.kind != Kind::Array)
        damaged(std::string(what) + ": expected an array, found " + kindName(array.kind));
    // The count is refused from the array's head, before any element is read or stored. It is
    // reported as FileTooLarge rather than damage. With a limit of 999, an array of 1000 gives
    // "options: 1000 entries, more than the limit of 999".
    if (array.value > limit) {
        throw Damage{ErrorNumber::FileTooLarge,
                     std::string(what) + ": " + std::to_string(array.value) +
                         " entries, more than the limit of " + std::to_string(limit)};
    }
    return static_cast<std::size_t>(array.value);
}

// A fixed-shape array such as a range or a pair: a wrong length is damage, not size.
std::size_t tupleOf(CborReader& in, const char* what, std::size_t low, std::size_t high) {
    const Item array = in.head();
    if (array.kind != Kind::Array)
        damaged(std::string(what) + ": expected an array, found " + kindName(array.kind));
    // With low 3 and high 18, an array of 2 gives "switch has 2 fields, expected 3 to 18". With
    // low equal to high the range collapses, giving for example "expected 4".
    if (array.value < low || array.value > high) {
        damaged(std::string(what) + " has " + std::to_string(array.value) + " fields, expected " +
                std::to_string(low) + (low == high ? "" : " to " + std::to_string(high)));
    }
    return static_cast<std::size_t>(array.value);
}

long long asInt(CborReader& in, const char* what, long long low, long long high) {
    const Item item = in.head();
    if (!isWhole(item.kind))
        damaged(std::string(what) + ": expected a whole number, found " + kindName(item.kind));
    // whole() gives -1 - n for a negative item. An unsigned item beyond long long reads as long
    // long's largest value, so any high bound below that refuses it here instead of it wrapping.
    const long long v = item.whole();
    // With low 1 and high 255, the item 0 fails: "pattern: 0 is out of range 1 to 255".
    if (v < low || v > high) {
        damaged(std::string(what) + ": " + std::to_string(v) + " is out of range " +
                std::to_string(low) + " to " + std::to_string(high));
    }
    return v;
}

int asInt32(CborReader& in, const char* what, long long low, long long high) {
    // The narrowing keeps the value only when low and high themselves lie within int's range.
    return static_cast<int>(asInt(in, what, low, high));
}

double asDouble(CborReader& in, const char* what) {
    const Item item = in.head();
    if (!isNumber(item.kind))
        damaged(std::string(what) + ": expected a number, found " + kindName(item.kind));
    // Unsigned, negative and floating items are accepted; a negative item holding n comes back as
    // -1.0 - n.
    return item.asDouble();
}

bool asBool(CborReader& in, const char* what) {
    const Item item = in.head();
    if (item.kind != Kind::Boolean)
        damaged(std::string(what) + ": expected true or false, found " + kindName(item.kind));
    // A Boolean item's value is 1 for true and 0 for false.
    return item.value != 0;
}

std::string asString(CborReader& in, const char* what) {
    const Item item = in.head();
    if (item.kind != Kind::Text)
        damaged(std::string(what) + ": expected a text, found " + kindName(item.kind));
    // The view points into the payload, so it is copied into a string the document can own.
    return std::string(in.text(item));
}

// Optional members keep the default that the target already holds.
template <typename T, typename Get>
void readOptional(CborReader& in, std::size_t at, const char* key, T& target, Get get) {
    // The reader is left after the member's value, not after the map. This is why decoders that
    // read a map keep its end and seek back to it.
    if (at != kNone) {
        in.seek(at);
        target = get(in, key);
    }
}

// Whether a member is there; the reader is then at its value.
bool seekMember(CborReader& in, std::size_t at) {
    // kNone marks a key that members() did not find in the map.
    if (at == kNone)
        return false;
    in.seek(at);
    return true;
}

// The largest value three bytes hold; colours outside 0 to this are refused.
constexpr long long kColorMax = 0xFFFFFF;

Color asColor(CborReader& in, const char* what) {
    return static_cast<Color>(asInt(in, what, 0, kColorMax));
}

// Each decoder below reads one member's value at the reader and leaves the reader after it.

Font decodeFont(CborReader& in) {
    // The enum's order must match kKeys, since members() fills slots by the key's index in kKeys.
    enum { Name, Size, Bold, Italic, Underline, Strikeout, FontColor, Outline, Shadow };
    static constexpr std::array<std::string_view, 9> kKeys = {
        "name", "size", "bold", "italic", "underline", "strikeout", "color", "outline", "shadow"};
    const auto at = members(in, kKeys);
    // The map's end is kept because each readOptional seeks back into it; the seek at the end
    // restores the place after the map.
    const std::size_t end = in.position();
    Font font;
    // Members are read in this fixed order whatever their order in the file, so the first fault
    // reported is the same for equal data.
    readOptional(in, at[Name], "name", font.name, asString);
    readOptional(in, at[Size], "size", font.size,
                 [](CborReader& v, const char* w) { return asInt32(v, w, 20, 409 * 20); });
    readOptional(in, at[Bold], "bold", font.bold, asBool);
    readOptional(in, at[Italic], "italic", font.italic, asBool);
    readOptional(in, at[Underline], "underline", font.underline, asBool);
    readOptional(in, at[Strikeout], "strikeout", font.strikeout, asBool);
    readOptional(in, at[FontColor], "color", font.color, asColor);
    readOptional(in, at[Outline], "outline", font.outline, asBool);
    readOptional(in, at[Shadow], "shadow", font.shadow, asBool);
    in.seek(end);
    return font;
}

CellFormat decodeFormat(CborReader& in) {
    enum {
        FontMember,
        PatternMember,
        AlignmentMember,
        NumberFormat,
        ProtectionMember,
        ValidationMember
    };
    static constexpr std::array<std::string_view, 6> kKeys = {
        "font", "pattern", "alignment", "numberFormat", "protection", "validation"};
    const auto at = members(in, kKeys);
    // decodeFormat seeks into its members and into nested maps, so the place after its own map is
    // kept for the final seek.
    const std::size_t end = in.position();
    CellFormat format;
    // decodeFont restores the reader to the end of the font map; only the outer `end` matters once
    // all members are read.
    if (seekMember(in, at[FontMember]))
        format = format.withFont(decodeFont(in));
    if (seekMember(in, at[PatternMember])) {
        static constexpr std::array<std::string_view, 3> kPattern = {"pattern", "fore", "back"};
        // The nested map is scanned from its own start, and p[0], p[1] and p[2] follow kPattern's
        // order.
        const auto p = members(in, kPattern);
        Pattern pattern;
        readOptional(in, p[0], "pattern", pattern.pattern,
                     [](CborReader& v, const char* w) { return asInt32(v, w, 0, 255); });
        readOptional(in, p[1], "fore", pattern.fore, asColor);
        readOptional(in, p[2], "back", pattern.back, asColor);
        format = format.withPattern(pattern);
    }
    if (seekMember(in, at[AlignmentMember])) {
        static constexpr std::array<std::string_view, 4> kAlignment = {"horizontal", "wrap",
                                                                       "vertical", "orientation"};
        const auto a = members(in, kAlignment);
        Alignment alignment;
        readOptional(in, a[0], "horizontal", alignment.horizontal,
                     [](CborReader& v, const char* w) {
                         // Only 1 to 7 reach the cast, so the enum receives no value outside that
                         // range from the file.
                         return static_cast<Alignment::Horizontal>(asInt32(v, w, 1, 7));
                     });
        readOptional(in, a[1], "wrap", alignment.wrap, asBool);
        readOptional(in, a[2], "vertical", alignment.vertical, [](CborReader& v, const char* w) {
            // Vertical alignment is held to 1 to 3 before the cast.
            return static_cast<Alignment::Vertical>(asInt32(v, w, 1, 3));
        });
        readOptional(in, a[3], "orientation", alignment.orientation,
                     [](CborReader& v, const char* w) { return asInt32(v, w, -255, 255); });
        format = format.withAlignment(alignment);
    }
    if (seekMember(in, at[NumberFormat]))
        format = format.withNumberFormat(asString(in, "numberFormat"));
    if (seekMember(in, at[ProtectionMember])) {
        static constexpr std::array<std::string_view, 2> kProtection = {"locked", "hidden"};
        const auto p = members(in, kProtection);
        Protection protection;
        readOptional(in, p[0], "locked", protection.locked, asBool);
        readOptional(in, p[1], "hidden", protection.hidden, asBool);
        format = format.withProtection(protection);
    }
    if (seekMember(in, at[ValidationMember])) {
        static constexpr std::array<std::string_view, 2> kValidation = {"rule", "text"};
        const auto v = members(in, kValidation);
        Validation validation;
        readOptional(in, v[0], "rule", validation.rule, asString);
        readOptional(in, v[1], "text", validation.text, asString);
        // The validation is moved, since its two strings are not used again.
        format = format.withValidation(std::move(validation));
    }
    // Without this seek, the reader would stand inside the last member read, and the next format
    // in the array would be read from the wrong place.
    in.seek(end);
    return format;
}

// `type` is the cell's letter from the sheet's types text, and `value` is what the payload reader
// kept for that cell. Each letter fixes which item kind the value must have.
StoredValue decodeValue(char type, const RawValue& value) {
    switch (type) {
    case '-':
        if (value.kind != Kind::Null)
            damaged("value of an empty cell is not null");
        return {};
    case 'n':
        if (!isNumber(value.kind))
            damaged(std::string("number: expected a number, found ") + kindName(value.kind));
        // A float item can carry infinities and NaN; these are refused, leaving only finite
        // numbers in the document.
        if (!std::isfinite(value.number))
            damaged("number is not finite");
        return StoredValue::ofNumber(value.number);
    case 's':
        if (value.kind != Kind::Text)
            damaged(std::string("text: expected a text, found ") + kindName(value.kind));
        return StoredValue::ofText(std::string(value.text));
    case 'b':
        if (value.kind != Kind::Boolean)
            damaged(std::string("Boolean: expected true or false, found ") + kindName(value.kind));
        return StoredValue::ofBool(value.number != 0);
    case 'e':
        if (value.kind != Kind::Text)
            damaged(std::string("error value: expected a text, found ") + kindName(value.kind));
        return StoredValue::ofError(std::string(value.text));
    default:
        break;
    }
    // A letter outside printable ASCII is shown as '?', keeping the fault text printable.
    // damaged() does not return, so nothing follows the switch.
    damaged("unknown value type '" +
            (type >= 0x20 && type < 0x7F ? std::string(1, type) : std::string("?")) + "'");
}

std::vector<CellRecord> decodeCells(const CellParts& parts, std::size_t formatCount,
                                    std::size_t limit) {
    // The cells arrive as parallel columns. The rows array sets the count n, under `limit`, and
    // cols, formats, values and the types text are each held to that same n.
    const std::size_t n = parts.rows.info.arrayCount("rows", limit);
    parts.cols.info.sameCount("cols", n);
    parts.formats.info.sameCount("formats", n);
    parts.valuesInfo.sameCount("values", n);
    if (!parts.typesPresent)
        damaged("\"types\" is missing");
    if (parts.typesType != Kind::Text)
        damaged(std::string("types: expected a text, found ") + kindName(parts.typesType));
    const std::string_view types = parts.types;
    // Equal lengths here keep types[i] inside the text for every i read below.
    if (types.size() != n) {
        damaged("types has " + std::to_string(types.size()) + " letters, \"rows\" has " +
                std::to_string(n));
    }
    std::vector<CellRecord> cells(n);
    for (std::size_t i = 0; i < n; ++i) {
        try {
            CellRecord& cell = cells[i];
            // Each column is checked against its own range: rows 1 to kMaxRows, columns 1 to
            // kMaxCols.
            cell.row = static_cast<int>(parts.rows.at(i, "row", 1, kMaxRows));
            cell.col = static_cast<int>(parts.cols.at(i, "column", 1, kMaxCols));
            cell.format = static_cast<std::uint32_t>(
                parts.formats.at(i, "format index", 0, static_cast<long long>(formatCount) - 1));
            cell.value = decodeValue(types[i], parts.values[i]);
        } catch (Damage& d) {
            d.what = "cell " + std::to_string(i + 1) + ": " + d.what;
            throw;
        }
    }
    const std::size_t formulas = parts.formulaCells.info.arrayCount("formulaCells", limit);
    // Formulas come as two parallel arrays: the index of the cell they belong to, and the
    // formula's text.
    if (parts.formulaTexts.info.arrayCount("formulaTexts", limit) != formulas)
        damaged("formulaCells and formulaTexts differ in length");
    // Each cell holds at most one formula, so a longer list must repeat a cell. It is refused
    // before any formula is read.
    if (formulas > n)
        damaged("more formulas than cells");
    for (std::size_t k = 0; k < formulas; ++k) {
        const auto i = static_cast<std::size_t>(
            parts.formulaCells.at(k, "formula cell", 0, static_cast<long long>(n) - 1));
        const std::string_view text = parts.formulaTexts.at(k, "formula");
        if (text.empty())
            damaged("formula " + std::to_string(k + 1) + " is empty");
        // The repeat check relies on no formula being empty, which is refused just above.
        // Otherwise an empty first formula would leave the cell looking formula-free and let a
        // second one through.
        if (!cells[i].formula.empty())
            damaged("cell " + std::to_string(i + 1) + " has two formulas");
        cells[i].formula = std::string(text);
    }
    return cells;
}

// Members absent from the file keep the values `view` already holds. No end position is kept here,
// because decodeSheet seeks to each member before reading it.
void decodeView(CborReader& in, SheetView& view) {
    enum {
        MaxRow,
        MaxCol,
        MinCol,
        FixedRow,
        FixedRows,
        FixedCol,
        FixedCols,
        TopRow,
        LeftCol,
        HScrollMode,
        VScrollMode,
        ViewProtection,
        Selection,
        ActiveCell,
        Switches
    };
    static constexpr std::array<std::string_view, 15> kKeys = {
        "maxRow",      "maxCol",     "minCol",    "fixedRow",   "fixedRows",
        "fixedCol",    "fixedCols",  "topRow",    "leftCol",    "hScrollMode",
        "vScrollMode", "protection", "selection", "activeCell", "switches"};
    const auto at = members(in, kKeys);
    constexpr long long R = kMaxRows;
    constexpr long long C = kMaxCols;
    // ranged() builds a reader for readOptional that applies the given bounds; R and C are the
    // sheet's row and column limits.
    auto ranged = [](long long low, long long high) {
        return [low, high](CborReader& v, const char* w) { return asInt32(v, w, low, high); };
    };
    readOptional(in, at[MaxRow], "maxRow", view.maxRow, ranged(1, R));
    readOptional(in, at[MaxCol], "maxCol", view.maxCol, ranged(1, C));
    readOptional(in, at[MinCol], "minCol", view.minCol, ranged(1, C));
    readOptional(in, at[FixedRow], "fixedRow", view.fixedRow, ranged(1, R));
    // fixedRows and fixedCols are counts, so 0 is allowed, while fixedRow and fixedCol are
    // positions starting at 1.
    readOptional(in, at[FixedRows], "fixedRows", view.fixedRows, ranged(0, R));
    readOptional(in, at[FixedCol], "fixedCol", view.fixedCol, ranged(1, C));
    readOptional(in, at[FixedCols], "fixedCols", view.fixedCols, ranged(0, C));
    readOptional(in, at[TopRow], "topRow", view.topRow, ranged(1, R));
    readOptional(in, at[LeftCol], "leftCol", view.leftCol, ranged(1, C));
    readOptional(in, at[HScrollMode], "hScrollMode", view.hScrollMode, ranged(0, 2));
    readOptional(in, at[VScrollMode], "vScrollMode", view.vScrollMode, ranged(0, 2));
    readOptional(in, at[ViewProtection], "protection", view.protection, asBool);
    if (seekMember(in, at[Selection])) {
        const std::size_t ranges = arrayOf(in, "selection", DocumentLimits::maxSelectionRanges);
        // The file's ranges replace any selection the view starts with instead of being added to
        // it.
        view.selection.clear();
        for (std::size_t i = 0; i < ranges; ++i) {
            // Each range has exactly four fields: row1, col1, row2, col2. Their order relative to
            // each other is not checked here.
            tupleOf(in, "selection range", 4, 4);
            CellRange r;
            r.row1 = asInt32(in, "selection row", 1, R);
            r.col1 = asInt32(in, "selection column", 1, C);
            r.row2 = asInt32(in, "selection row", 1, R);
            r.col2 = asInt32(in, "selection column", 1, C);
            view.selection.push_back(r);
        }
    }
    if (seekMember(in, at[ActiveCell])) {
        tupleOf(in, "activeCell", 2, 2);
        view.activeRow = asInt32(in, "active row", 1, R);
        view.activeCol = asInt32(in, "active column", 1, C);
    }
    if (seekMember(in, at[Switches])) {
        const std::size_t switches = arrayOf(in, "switches", 100000);
        for (std::size_t i = 0; i < switches; ++i) {
            // A switch holds a name, a number and then 1 to 16 values. With 5 fields, f runs from
            // 2 to 4 and three values are read.
            const std::size_t fields = tupleOf(in, "switch", 3, 18);
            const std::string name = asString(in, "switch name");
            const int number = asInt32(in, "switch number", 0, 99999);
            std::vector<std::int64_t> args;
            for (std::size_t f = 2; f < fields; ++f) {
                args.push_back(asInt(in, "switch value", std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()));
            }
            try {
                // A WorkbookError from setArgs is turned into damage, so the fault gains the
                // view's and the sheet's place on its way out.
                view.switches.setArgs(name, number, std::move(args));
            } catch (const WorkbookError& e) {
                damaged(e.description());
            }
        }
    }
}

// Sizes are held to 0 to SheetLayout::kMaxSize, and members absent from the file keep the layout's
// defaults.
void decodeLayout(CborReader& in, SheetLayout& layout) {
    enum { DefaultRowHeight, DefaultColWidth, RowHeights, ColWidths };
    static constexpr std::array<std::string_view, 4> kKeys = {"defaultRowHeight", "defaultColWidth",
                                                              "rowHeights", "colWidths"};
    const auto at = members(in, kKeys);
    auto size = [](CborReader& v, const char* w) {
        return asInt32(v, w, 0, SheetLayout::kMaxSize);
    };
    if (seekMember(in, at[DefaultRowHeight]))
        layout.setDefaultRowHeight(size(in, "defaultRowHeight"));
    if (seekMember(in, at[DefaultColWidth]))
        layout.setDefaultColWidth(size(in, "defaultColWidth"));
    if (seekMember(in, at[RowHeights])) {
        // Each entry is a [row, height] pair and sets a range of one row; at most kMaxRows entries
        // are accepted.
        const std::size_t rows = arrayOf(in, "rowHeights", kMaxRows);
        for (std::size_t i = 0; i < rows; ++i) {
            tupleOf(in, "row height", 2, 2);
            const int row = asInt32(in, "row", 1, kMaxRows);
            layout.setRowHeight(row, row, size(in, "row height"));
        }
    }
    if (seekMember(in, at[ColWidths])) {
        // Column widths follow the same pattern as row heights: [column, width] pairs, at most
        // kMaxCols of them.
        const std::size_t cols = arrayOf(in, "colWidths", kMaxCols);
        for (std::size_t i = 0; i < cols; ++i) {
            tupleOf(in, "column width", 2, 2);
            const int col = asInt32(in, "column", 1, kMaxCols);
            layout.setColWidth(col, col, size(in, "column width"));
        }
    }
}

void decodePageSetup(CborReader& in, PageSetup& setup) {
    enum { Header, Footer, Margins, Options, Texts };
    static constexpr std::array<std::string_view, 5> kKeys = {"header", "footer", "margins",
                                                              "options", "texts"};
    const auto at = members(in, kKeys);
    readOptional(in, at[Header], "header", setup.header, asString);
    readOptional(in, at[Footer], "footer", setup.footer, asString);
    if (seekMember(in, at[Margins])) {
        static constexpr std::array<std::string_view, 4> kMargins = {"left", "top", "right",
                                                                     "bottom"};
        const auto m = members(in, kMargins);
        auto margin = [](CborReader& v, const char* w) {
            const double d = asDouble(v, w);
            // The negated test also refuses NaN, since every comparison with NaN is false.
            if (!(d >= 0 && d <= PageSetup::kMaxMargin))
                damaged(std::string(w) + " out of range");
            return d;
        };
        readOptional(in, m[0], "left", setup.margins.left, margin);
        readOptional(in, m[1], "top", setup.margins.top, margin);
        readOptional(in, m[2], "right", setup.margins.right, margin);
        readOptional(in, m[3], "bottom", setup.margins.bottom, margin);
    }
    if (seekMember(in, at[Options])) {
        // Options are [number, flag] pairs numbered 1 to 999. A repeated number keeps the flag
        // assigned last.
        const std::size_t options = arrayOf(in, "options", 999);
        for (std::size_t i = 0; i < options; ++i) {
            tupleOf(in, "print option", 2, 2);
            const int number = asInt32(in, "PrintOption number", 1, 999);
            setup.options[number] = asBool(in, "print option");
        }
    }
    if (seekMember(in, at[Texts])) {
        const std::size_t texts = arrayOf(in, "texts", 999);
        for (std::size_t i = 0; i < texts; ++i) {
            tupleOf(in, "page text", 2, 2);
            const int number = asInt32(in, "PrintText number", 1, 999);
            // Texts 40 and 41 are refused in this list; the fault says they belong in the header
            // and footer members.
            if (number == 40 || number == 41)
                damaged("PrintText40/41 belong in header/footer");
            // A repeated text number keeps the text assigned last.
            setup.texts[number] = asString(in, "page text");
        }
    }
}

DrawingObject decodeObject(CborReader& in) {
    enum {
        Id,
        Name,
        ObjectKind,
        Visible,
        Value,
        LinkedCell,
        Caption,
        ChartValues,
        ChartLabels,
        Items,
        Position
    };
    static constexpr std::array<std::string_view, 11> kKeys = {
        "id",      "name",        "kind",        "visible", "value",   "linkedCell",
        "caption", "chartValues", "chartLabels", "items",   "position"};
    const auto at = members(in, kKeys);
    const std::size_t end = in.position();
    DrawingObject o;
    // Only "id" is required; every other member keeps the default DrawingObject value when absent.
    if (!seekMember(in, at[Id]))
        damaged("\"id\" is missing");
    o.id = asInt32(in, "id", 1, std::numeric_limits<std::int32_t>::max());
    readOptional(in, at[Name], "name", o.name, asString);
    if (seekMember(in, at[ObjectKind])) {
        const std::string kind = asString(in, "kind");
        const auto* const known =
            std::find(std::begin(kObjectKindNames), std::end(kObjectKindNames), kind);
        // The kind's position in kObjectKindNames becomes the enum value, so the table's order
        // must match DrawingObject::Kind. Only the first 20 characters of an unknown kind are
        // quoted.
        if (known == std::end(kObjectKindNames))
            damaged("unknown object kind \"" + kind.substr(0, 20) + "\"");
        o.kind = static_cast<DrawingObject::Kind>(known - std::begin(kObjectKindNames));
    }
    readOptional(in, at[Visible], "visible", o.visible, asBool);
    readOptional(in, at[Value], "value", o.value, asDouble);
    // The check runs whether or not "value" was present, so it also covers the default value.
    if (!std::isfinite(o.value))
        damaged("object value is not finite");
    readOptional(in, at[LinkedCell], "linkedCell", o.linkedCell, asString);
    readOptional(in, at[Caption], "caption", o.caption, asString);
    readOptional(in, at[ChartValues], "chartValues", o.chartValues, asString);
    readOptional(in, at[ChartLabels], "chartLabels", o.chartLabels, asString);
    if (seekMember(in, at[Items])) {
        const std::size_t items = arrayOf(in, "items", DocumentLimits::maxObjectItems);
        // The reserve comes only after arrayOf has held the count to maxObjectItems.
        o.items.reserve(items);
        for (std::size_t i = 0; i < items; ++i)
            o.items.push_back(asString(in, "item"));
    }
    if (seekMember(in, at[Position])) {
        // The four fields are read in order left, top, width and height, each 0 to the int32
        // maximum.
        tupleOf(in, "position", 4, 4);
        constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
        o.position.left = asInt32(in, "left", 0, kMax);
        o.position.top = asInt32(in, "top", 0, kMax);
        o.position.width = asInt32(in, "width", 0, kMax);
        o.position.height = asInt32(in, "height", 0, kMax);
    }
    // decodeObject seeks back to the end of its map so that the next object in the sheet's array
    // is read from the right place.
    in.seek(end);
    return o;
}

// Adds `place` in front of the description of a fault found while `body` runs.
template <typename Body> void within(const std::string& place, Body body) {
    try {
        // Faults are caught by reference and rethrown with `throw;`, so the same Damage continues
        // outward carrying the longer text. Nested calls build the place from the inside out:
        // "cell 5: row: ..." becomes "cells: cell 5: ...", then "sheet 2 ("CRA_One"): cells: ...".
        body();
    } catch (Damage& d) {
        d.what = place + ": " + d.what;
        throw;
    }
}

SheetRecord decodeSheet(CborReader& in, SheetParts& parts, std::size_t number,
                        std::size_t formatCount, std::size_t& cellTotal) {
    SheetRecord sheet;
    const std::string place = "sheet " + std::to_string(number);
    // The name is not known yet, so faults up to and including reading it carry only the sheet's
    // number.
    within(place, [&] {
        if (parts.type != Kind::Map)
            damaged(std::string("expected an object, found ") + kindName(parts.type));
        if (!seekMember(in, parts.name))
            damaged("\"name\" is missing");
        sheet.name = asString(in, "name");
    });
    // Later faults also name the sheet, cut to 40 characters so a long name cannot swell the
    // message.
    within(place + " (\"" + sheet.name.substr(0, 40) + "\")", [&] {
        if (parts.cellsInfo.present) {
            within("cells", [&] {
                if (parts.cellsInfo.type != Kind::Map) {
                    damaged(std::string("expected an object, found ") +
                            kindName(parts.cellsInfo.type));
                }
                // Each sheet's limit is what remains of the document-wide cell budget: with a
                // budget of 1000 and 900 cells in earlier sheets, this sheet may hold 100.
                sheet.cells =
                    decodeCells(parts.cells, formatCount, DocumentLimits::maxCells - cellTotal);
            });
            cellTotal += sheet.cells.size();
        }
        if (seekMember(in, parts.view))
            within("view", [&] { decodeView(in, sheet.view); });
        if (seekMember(in, parts.layout))
            within("layout", [&] { decodeLayout(in, sheet.layout); });
        if (seekMember(in, parts.pageSetup))
            within("page setup", [&] { decodePageSetup(in, sheet.pageSetup); });
        if (seekMember(in, parts.objects)) {
            const std::size_t objects = arrayOf(in, "objects", DocumentLimits::maxObjectsPerSheet);
            for (std::size_t i = 0; i < objects; ++i) {
                within("drawing object " + std::to_string(i + 1), [&] {
                    try {
                        // A WorkbookError from adding the object becomes damage, placed at
                        // "drawing object i" within the sheet.
                        sheet.objects.add(decodeObject(in));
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
    // `parts` comes from the payload reader, which has already typed the long parts and noted
    // where the other members begin; a fresh reader over the same payload seeks to them.
    if (parts.rootType != Kind::Map)
        damaged(std::string("the data is ") + kindName(parts.rootType) + ", not an object");
    CborReader in(parts.payload);
    WorkbookDocument doc;
    // Any formats a new document starts with are dropped, so the table holds only the file's
    // formats.
    doc.formats.clear();
    if (!seekMember(in, parts.formats))
        damaged("\"formats\" is missing");
    const std::size_t formats = arrayOf(in, "formats", DocumentLimits::maxFormats);
    // An empty table would leave no valid format index for any cell.
    if (formats == 0)
        damaged("the format table is empty");
    doc.formats.reserve(formats);
    for (std::size_t i = 0; i < formats; ++i)
        within("format " + std::to_string(i), [&] { doc.formats.push_back(decodeFormat(in)); });
    NameParts& names = parts.names;
    names.info.arrayCount("names", DocumentLimits::maxNames);
    // A name the payload reader found faulty is reported with its 1-based number and the fault
    // text the reader stored.
    if (names.info.firstOther != kNone) {
        within("name " + std::to_string(names.info.firstOther + 1),
               [&] { damaged(names.firstFault); });
    }
    doc.names.reserve(names.items.size());
    for (const auto& [name, definition] : names.items)
        doc.names.push_back({std::string(name), std::string(definition)});
    const std::size_t sheets = parts.sheetsInfo.arrayCount("sheets", DocumentLimits::maxSheets);
    doc.sheets.reserve(sheets);
    std::size_t cellTotal = 0;
    for (std::size_t i = 0; i < sheets; ++i) {
        // Sheets are numbered from 1 in faults. cellTotal carries the cells of earlier sheets into
        // the budget of the next one.
        doc.sheets.push_back(
            decodeSheet(in, parts.sheets[i], i + 1, doc.formats.size(), cellTotal));
    }
    if (seekMember(in, parts.activeSheet))
        doc.activeSheet = asInt32(in, "activeSheet", 1, DocumentLimits::maxSheets);
    // The whole-document check runs last, after every part has been read. Its fault is reported as
    // damage without any place.
    if (auto broken = validateDocument(doc))
        damaged(*broken);
    return doc;
}

} // namespace wb::fileformat
