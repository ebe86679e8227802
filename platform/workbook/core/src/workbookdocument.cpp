/*
 * Checks a WorkbookDocument, or one sheet view, format, page setup or drawing-object list, against
 * the limits a workbook file holds, and reports the first broken rule as a sentence that names its
 * place. The check helpers throw the local Broken at the first failure, and whatIsBroken catches
 * it and turns it into an optional string, so no Broken leaves the public validate functions.
 * Cells and names are checked with an empty place, and the place is only added when a failure is
 * caught. Duplicates are found with a FlatKeySet of 64-bit keys: packed row and column for cells,
 * a case-folded hash for names.
 */
#include "wbcore/workbookdocument.h"

#include "common/asciicase.h"
#include "flatkeyset.h"
#include "textcheck.h"
#include "wbcore/cellvalue.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

namespace wb {

// CellRecord::kind() maps a value kind onto the cell kind of the same name.
static_assert(static_cast<int>(CellRecord::Kind::Empty) ==
              static_cast<int>(StoredValue::Kind::Empty));
static_assert(static_cast<int>(CellRecord::Kind::Number) ==
              static_cast<int>(StoredValue::Kind::Number));
static_assert(static_cast<int>(CellRecord::Kind::Text) ==
              static_cast<int>(StoredValue::Kind::Text));
static_assert(static_cast<int>(CellRecord::Kind::Bool) ==
              static_cast<int>(StoredValue::Kind::Bool));
static_assert(static_cast<int>(CellRecord::Kind::Error) ==
              static_cast<int>(StoredValue::Kind::Error));

namespace {

using common::equalsNoCase;
using common::lowerAscii;
using textcheck::isValidUtf8;

// FNV-1a over the text with ASCII letters in lower case; never FlatKeySet::kEmpty.
std::uint64_t foldedHash(std::string_view text) {
    std::uint64_t h = 14695981039346656037ULL;
    for (char c : text) {
        // Only ASCII A to Z are folded, so names that differ just in ASCII case get the same hash
        // and other bytes hash unchanged.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    // A hash that equals the set's empty marker is stored as 0 instead; names that share a hash
    // this way are told apart by the comparison in checkDocument.
    return h == detail::FlatKeySet::kEmpty ? 0 : h;
}

// Thrown inside the validator only, to leave at the first broken rule with its sentence.
struct Broken {
    // Holds the whole sentence, "place: what", or ": what" when the thrower had no place to name.
    std::string what;
};

// Shows at most 40 bytes, with each control byte as '?', and adds "..." when the text was cut. A
// 50-byte name shows its first 40 bytes followed by "...".
std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (char c : text.substr(0, kShown)) {
        out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    }
    if (text.size() > kShown)
        out += "...";
    return out + "\"";
}

// With an empty place the sentence starts with ": ", which callers either prefix with a place or
// skip.
[[noreturn]] void broken(std::string_view place, std::string_view what) {
    throw Broken{std::string(place) + ": " + std::string(what)};
}

void require(bool ok, std::string_view place, std::string_view what) {
    if (!ok)
        broken(place, what);
}

// The checks below run for every cell: they spell out their message only when it is needed.
[[noreturn]] void outOfRange(long long value, long long low, long long high, std::string_view place,
                             const char* what) {
    broken(place, std::string(what) + " " + std::to_string(value) + " out of range " +
                      std::to_string(low) + " to " + std::to_string(high));
}

// Inline and with the message built only in outOfRange, so a value in range costs two comparisons
// and no string.
inline void checkRange(long long value, long long low, long long high, std::string_view place,
                       const char* what) {
    if (value < low || value > high)
        outOfRange(value, low, high, place, what);
}

// The length is in bytes and is checked before the UTF-8 check, so overlong text is reported as
// too long even when it is also malformed.
void checkText(std::string_view text, std::size_t limit, std::string_view place, const char* what) {
    if (text.size() > limit)
        broken(place, std::string(what) + " longer than " + std::to_string(limit) + " bytes");
    if (!isValidUtf8(text))
        broken(place, std::string(what) + " is not valid UTF-8");
}

void checkFormat(const CellFormat& format, std::string_view place) {
    const Font& font = format.font();
    checkText(font.name, DocumentLimits::maxName, place, "font name");
    // Sizes are in twentieths of a point, so 20 to 8180 means 1 to 409 points.
    checkRange(font.size, 20, 409 * 20, place, "font size (twentieths of a point)");
    // Colours are 24-bit RGB values, 0 to 0xFFFFFF.
    checkRange(font.color, 0, 0xFFFFFF, place, "font colour");
    const Pattern& pattern = format.pattern();
    checkRange(pattern.pattern, 0, 255, place, "pattern");
    checkRange(pattern.fore, 0, 0xFFFFFF, place, "pattern fore colour");
    checkRange(pattern.back, 0, 0xFFFFFF, place, "pattern back colour");
    const Alignment& alignment = format.alignment();
    checkRange(static_cast<int>(alignment.horizontal), 1, 7, place, "horizontal alignment");
    checkRange(static_cast<int>(alignment.vertical), 1, 3, place, "vertical alignment");
    checkRange(alignment.orientation, -255, 255, place, "orientation");
    checkText(format.numberFormat(), DocumentLimits::maxName, place, "number format");
    checkText(format.validation().rule, DocumentLimits::maxText, place, "validation rule");
    checkText(format.validation().text, DocumentLimits::maxText, place, "validation text");
}

void checkValue(const StoredValue& value, std::string_view place) {
    switch (value.kind) {
    case StoredValue::Kind::Empty:
        return;
    case StoredValue::Kind::Number:
        require(std::isfinite(value.number), place, "number is not finite");
        return;
    case StoredValue::Kind::Bool:
        // A Boolean is stored in the number field as 0 or 1.
        require(value.number == 0 || value.number == 1, place, "Boolean is not 0 or 1");
        return;
    case StoredValue::Kind::Text:
        checkText(value.text, DocumentLimits::maxText, place, "text");
        return;
    case StoredValue::Kind::Error:
        // Exactly the engine's own texts (errorText), so that every stored error reads back.
        if (const auto known = errorFromText(value.text); known && errorText(*known) == value.text)
            return;
        broken(place, "unknown error value " + quoted(value.text));
    }
    // Reached only for a kind outside the listed cases, since each case either returns or throws.
    broken(place, "unknown value kind");
}

void checkView(const SheetView& view, const std::string& sheetPlace) {
    const std::string place = sheetPlace + ", view";
    constexpr int R = kMaxRows;
    constexpr int C = kMaxCols;
    checkRange(view.maxRow, 1, R, place, "MaxRow");
    checkRange(view.maxCol, 1, C, place, "MaxCol");
    // Several bounds depend on fields already checked: MinCol may not exceed MaxCol.
    checkRange(view.minCol, 1, view.maxCol, place, "MinCol");
    checkRange(view.fixedRow, 1, R, place, "FixedRow");
    // The fixed block must end within the sheet: with FixedRow at the last row, FixedRows is at
    // most 1.
    checkRange(view.fixedRows, 0, R - view.fixedRow + 1, place, "FixedRows");
    checkRange(view.fixedCol, 1, C, place, "FixedCol");
    checkRange(view.fixedCols, 0, C - view.fixedCol + 1, place, "FixedCols");
    checkRange(view.topRow, 1, R, place, "TopRow");
    checkRange(view.leftCol, 1, C, place, "LeftCol");
    checkRange(view.hScrollMode, 0, 2, place, "HScrollMode");
    checkRange(view.vScrollMode, 0, 2, place, "VScrollMode");
    checkRange(view.activeRow, 1, R, place, "active row");
    checkRange(view.activeCol, 1, C, place, "active column");
    // Checked before the count range, so an empty selection gets its own message.
    require(!view.selection.empty(), place, "selection is empty");
    checkRange(static_cast<long long>(view.selection.size()), 1, DocumentLimits::maxSelectionRanges,
               place, "selection range count");
    for (const CellRange& r : view.selection) {
        checkRange(r.row1, 1, R, place, "selection row");
        // Each range's last row and column must not come before its first.
        checkRange(r.row2, r.row1, R, place, "selection last row");
        checkRange(r.col1, 1, C, place, "selection column");
        checkRange(r.col2, r.col1, C, place, "selection last column");
    }
}

void checkPageSetup(const PageSetup& setup, const std::string& sheetPlace) {
    const std::string place = sheetPlace + ", page setup";
    checkText(setup.header, DocumentLimits::maxText, place, "header");
    checkText(setup.footer, DocumentLimits::maxText, place, "footer");
    for (double m :
         {setup.margins.left, setup.margins.top, setup.margins.right, setup.margins.bottom}) {
        // The negated form also rejects NaN, for which every comparison is false.
        if (!(std::isfinite(m) && m >= 0 && m <= PageSetup::kMaxMargin))
            broken(place, "margin " + std::to_string(m) + " out of range 0 to 20 inches");
    }
    for (const auto& [number, on] : setup.options) {
        checkRange(number, 1, 999, place, "PrintOption number");
    }
    for (const auto& [number, text] : setup.texts) {
        checkRange(number, 1, 999, place, "PrintText number");
        // Numbers 40 and 41 are refused among the numbered page texts.
        require(number != 40 && number != 41, place, "PrintText40/41 kept as extra texts");
        checkText(text, DocumentLimits::maxText, place, "page text");
    }
}

void checkObject(const DrawingObject& o, const std::string& place) {
    checkText(o.name, DocumentLimits::maxName, place, "name");
    checkRange(static_cast<int>(o.kind), 0, static_cast<int>(DrawingObject::Kind::Chart), place,
               "kind");
    require(std::isfinite(o.value), place, "value is not finite");
    checkText(o.linkedCell, DocumentLimits::maxName, place, "linked cell");
    checkText(o.caption, DocumentLimits::maxText, place, "caption");
    checkText(o.chartValues, DocumentLimits::maxName, place, "chart values");
    checkText(o.chartLabels, DocumentLimits::maxName, place, "chart labels");
    checkRange(static_cast<long long>(o.items.size()), 0, DocumentLimits::maxObjectItems, place,
               "item count");
    for (const std::string& item : o.items)
        checkText(item, DocumentLimits::maxText, place, "item");
    for (Twips t : {o.position.left, o.position.top, o.position.width, o.position.height}) {
        // Every position field, the width and height as well, must lie from 0 to 0x7FFFFFFF twips.
        checkRange(t, 0, 0x7FFFFFFF, place, "position");
    }
}

void checkSheet(const SheetRecord& sheet, const std::string& place, std::size_t formatCount,
                std::size_t& cellTotal, std::unordered_set<ObjectId>& objectIds) {
    // cellTotal runs across all sheets, so the cell limit holds for the whole workbook; objectIds
    // does the same for drawing-object ids.
    cellTotal += sheet.cells.size();
    if (cellTotal > DocumentLimits::maxCells) {
        broken(place,
               "more than " + std::to_string(DocumentLimits::maxCells) + " cells in the workbook");
    }
    // Records in strictly ascending row-then-column or column-then-row order, as files are
    // written, cannot name a cell twice; only records in neither order need the duplicate check
    // (open addressing in one array: no allocation per cell).
    const auto byRow = [](const CellRecord& c) {
        // The row goes in the high 32 bits and the column in the low 32, so comparing keys orders
        // by row, then column: row 2, column 5 is (2 << 32) | 5.
        return (static_cast<std::uint64_t>(c.row) << 32) | static_cast<std::uint32_t>(c.col);
    };
    const auto byCol = [](const CellRecord& c) {
        return (static_cast<std::uint64_t>(c.col) << 32) | static_cast<std::uint32_t>(c.row);
    };
    bool rowOrder = true;
    bool colOrder = true;
    // Stops early once both orders are broken. The comparison is strict, so two equal neighbouring
    // records break both orders.
    for (std::size_t i = 1; i < sheet.cells.size() && (rowOrder || colOrder); ++i) {
        rowOrder = rowOrder && byRow(sheet.cells[i - 1]) < byRow(sheet.cells[i]);
        colOrder = colOrder && byCol(sheet.cells[i - 1]) < byCol(sheet.cells[i]);
    }
    // When either order holds, the set is never filled and costs nothing per cell.
    const bool mayRepeat = !rowOrder && !colOrder;
    detail::FlatKeySet seen;
    if (mayRepeat)
        seen.reserve(sheet.cells.size());
    for (const CellRecord& cell : sheet.cells) {
        // The place is only spelled out for a broken cell: building it for each of tens of
        // thousands of sound cells would cost more than the checks.
        try {
            checkRange(cell.row, 1, kMaxRows, {}, "row");
            checkRange(cell.col, 1, kMaxCols, {}, "column");
            // A format index must lie from 0 to formatCount - 1; checkDocument has already
            // required at least one format.
            checkRange(cell.format, 0, static_cast<long long>(formatCount) - 1, {}, "format index");
            require(!mayRepeat || seen.insert(byRow(cell)), {}, "second record for the same cell");
            checkValue(cell.value, {});
            checkText(cell.formula, DocumentLimits::maxText, {}, "formula");
        } catch (const Broken& broken) {
            // broken.what starts with ": ", so the message reads "sheet 1 ("Data"), cell at row 3,
            // column 4: row 0 out of range ...".
            throw Broken{place + ", cell at row " + std::to_string(cell.row) + ", column " +
                         std::to_string(cell.col) + broken.what};
        }
    }
    checkView(sheet.view, place);
    const SheetLayout& layout = sheet.layout;
    for (const auto& [row, height] : layout.rowHeights()) {
        checkRange(row, 1, kMaxRows, place + ", layout", "row");
        checkRange(height, 0, SheetLayout::kMaxSize, place + ", layout", "row height");
    }
    for (const auto& [col, width] : layout.colWidths()) {
        checkRange(col, 1, kMaxCols, place + ", layout", "column");
        checkRange(width, 0, SheetLayout::kMaxSize, place + ", layout", "column width");
    }
    checkPageSetup(sheet.pageSetup, place);
    const auto& objects = sheet.objects.objects();
    checkRange(static_cast<long long>(objects.size()), 0, DocumentLimits::maxObjectsPerSheet, place,
               "drawing object count");
    for (const DrawingObject& o : objects) {
        const std::string objectPlace = place + ", drawing object " + quoted(o.name);
        checkRange(o.id, 1, 0x7FFFFFFF, objectPlace, "id");
        // Ids must be unique across the whole workbook, not just within this sheet.
        if (!objectIds.insert(o.id).second)
            broken(objectPlace, "id " + std::to_string(o.id) + " used twice in the workbook");
        checkObject(o, objectPlace);
    }
}

void checkDocument(const WorkbookDocument& doc) {
    const std::string wb = "workbook";
    checkRange(static_cast<long long>(doc.sheets.size()), 1, DocumentLimits::maxSheets, wb,
               "sheet count");
    // The active sheet is 1-based and must name an existing sheet.
    checkRange(doc.activeSheet, 1, static_cast<long long>(doc.sheets.size()), wb, "active sheet");
    // The format count is checked before any cell, so each cell's format-index range is sound.
    checkRange(static_cast<long long>(doc.formats.size()), 1, DocumentLimits::maxFormats, wb,
               "format count");
    for (std::size_t i = 0; i < doc.formats.size(); ++i) {
        checkFormat(doc.formats[i], "format " + std::to_string(i));
    }
    checkRange(static_cast<long long>(doc.names.size()), 0, DocumentLimits::maxNames, wb,
               "name count");
    // Names are told apart by a hash that ignores ASCII case; only names of the same hash are
    // compared, so that the check takes no allocation per name.
    detail::FlatKeySet nameHashes;
    nameHashes.reserve(doc.names.size());
    for (std::size_t i = 0; i < doc.names.size(); ++i) {
        const NameRecord& n = doc.names[i];
        // As for cells, the place is only spelled out for a broken name.
        try {
            require(!n.name.empty(), {}, "name is empty");
            checkText(n.name, DocumentLimits::maxName, {}, "name");
            checkText(n.definition, DocumentLimits::maxText, {}, "definition");
            // insert fails only when the hash is already present; only then are earlier names
            // scanned with a case-blind comparison, so two different names with the same hash are
            // not reported.
            if (!nameHashes.insert(foldedHash(n.name))) {
                const bool twice =
                    std::any_of(doc.names.begin(), doc.names.begin() + static_cast<long>(i),
                                [&](const NameRecord& m) { return equalsNoCase(m.name, n.name); });
                require(!twice, {}, "defined twice");
            }
        } catch (const Broken& broken) {
            throw Broken{"name " + quoted(n.name) + broken.what};
        }
    }
    std::unordered_set<std::string> sheetNames;
    std::unordered_set<ObjectId> objectIds;
    std::size_t cellTotal = 0;
    for (std::size_t i = 0; i < doc.sheets.size(); ++i) {
        const SheetRecord& sheet = doc.sheets[i];
        const std::string place =
            "sheet " + std::to_string(i + 1) + " (" + quoted(sheet.name) + ")";
        require(!sheet.name.empty(), place, "sheet name is empty");
        checkText(sheet.name, DocumentLimits::maxSheetName, place, "sheet name");
        require(sheet.name.find_first_of(":\\/?*[]") == std::string::npos, place,
                "sheet name holds one of : \\ / ? * [ ]");
        // Sheet names are compared after ASCII lowering, so "Data" and "DATA" count as the same
        // name.
        require(sheetNames.insert(lowerAscii(sheet.name)).second, place, "sheet name used twice");
        checkSheet(sheet, place, doc.formats.size(), cellTotal, objectIds);
    }
}

// What `check` finds broken, without the first `skip` characters (", " when it names no
// place); nothing when it finds the thing sound.
template <class Check>
std::optional<std::string> whatIsBroken(Check&& check, std::size_t skip = 0) {
    // Runs the check and keeps only the first Broken thrown; any other exception passes through.
    try {
        check();
    } catch (const Broken& broken) {
        return broken.what.substr(skip);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> validateDocument(const WorkbookDocument& document) {
    return whatIsBroken([&] { checkDocument(document); });
}

std::optional<std::string> validateSheetView(const SheetView& view) {
    // With an empty place the sentence starts ", view: ", and skipping two characters leaves
    // "view: ...".
    return whatIsBroken([&] { checkView(view, ""); }, 2);
}

std::optional<std::string> validateFormat(const CellFormat& format) {
    return whatIsBroken([&] { checkFormat(format, "format"); });
}

std::optional<std::string> validatePageSetup(const PageSetup& setup) {
    // As for views, the two skipped characters drop the leading ", " and leave "page setup: ...".
    return whatIsBroken([&] { checkPageSetup(setup, ""); }, 2);
}

std::optional<std::string> validateObjects(const ObjectList& objects) {
    // Checks one list on its own, so ids only have to be unique within it and not across the
    // workbook.
    return whatIsBroken([&] {
        const auto& list = objects.objects();
        checkRange(static_cast<long long>(list.size()), 0, DocumentLimits::maxObjectsPerSheet,
                   "drawing objects", "count");
        std::unordered_set<ObjectId> ids;
        for (const DrawingObject& o : list) {
            const std::string place = "drawing object " + quoted(o.name);
            checkRange(o.id, 1, 0x7FFFFFFF, place, "id");
            require(ids.insert(o.id).second, place, "id " + std::to_string(o.id) + " used twice");
            checkObject(o, place);
        }
    });
}

} // namespace wb
