// The reader of a workbook file's payload: one pass over the CBOR that puts the long parts of
// a case, the columns of each sheet's cells and the defined names, straight into typed storage
// and notes where each other member's value begins, for the decoder to read it from there.
//
// Why not a parsed tree: a case holds tens of thousands of cells and names, and a tree of them
// costs more to build and free than everything else a read does; a tree would also hold every
// member of a hostile file before any of it is checked.
//
// What the decoder never reads (unknown members, elements past a part's limit or past its
// first element of another kind) is skipped without being stored, so a file costs memory in
// proportion to what is kept of it. Bounds on nesting and on the number of values keep
// hostile data from making the reader walk without bound.
#include "workbookfile_parts.h"

#include <algorithm>
#include <optional>

namespace wb::fileformat {

namespace {

// The nesting of the format is 6 deep (workbookfile_cbor.h bounds any data at 16 levels), and
// a file within kMaxWorkbookFileSize never needs more values than this.
constexpr std::size_t kMaxValues = 8'000'000;

// The most elements a part gets room for before they are read: an array that claims more
// elements than the file holds fails when they run out.
constexpr std::size_t kMaxReserve = 65536;

// The nesting of the containers the reader walks: the root map is at level 1.
constexpr int kRootMember = 2, kSheet = 3, kSheetMember = 4, kColumn = 5, kColumnElement = 6;
constexpr int kNamePair = 3, kNameField = 4;

enum class Column : std::uint8_t { Rows, Cols, Formats, Values, FormulaCells, FormulaTexts };

std::optional<Column> columnNamed(std::string_view key) {
    static constexpr std::pair<std::string_view, Column> kColumns[] = {
        {"rows", Column::Rows},
        {"cols", Column::Cols},
        {"formats", Column::Formats},
        {"values", Column::Values},
        {"formulaCells", Column::FormulaCells},
        {"formulaTexts", Column::FormulaTexts},
    };
    for (const auto& [name, column] : kColumns) {
        if (key == name)
            return column;
    }
    return std::nullopt;
}

class PayloadReader {
public:
    explicit PayloadReader(std::string_view payload) : m_in(payload, kMaxValues) {
        m_parts.payload = payload;
    }

    PayloadParts read() {
        const Item root = m_in.head();
        m_parts.rootType = root.kind;
        if (root.kind == Kind::Map)
            readRoot(root);
        else
            m_in.skip(root, 1);
        if (!m_in.atEnd())
            m_in.malformed(); // bytes after the payload's one item
        return std::move(m_parts);
    }

private:
    // Calls `member(key)` for each member of a map whose head was just read; it reads or skips
    // the member's value.
    template <typename Member> void forEachMember(const Item& map, Member member) {
        for (std::uint64_t i = 0; i < map.value; ++i)
            member(m_in.key());
    }

    // Skips a member's value, giving where it begins.
    std::size_t note(int depth) {
        const std::size_t at = m_in.position();
        m_in.skipItem(depth);
        return at;
    }

    void readRoot(const Item& map) {
        forEachMember(map, [&](std::string_view key) {
            if (key == "sheets")
                readSheets();
            else if (key == "names")
                readNames();
            else if (key == "formats")
                m_parts.formats = note(kRootMember);
            else if (key == "activeSheet")
                m_parts.activeSheet = note(kRootMember);
            else
                m_in.skipItem(kRootMember);
        });
    }

    void readSheets() {
        const Item sheets = m_in.head();
        m_parts.sheetsInfo.restart(sheets.kind);
        m_parts.sheets.clear();
        if (sheets.kind != Kind::Array)
            return m_in.skip(sheets, kRootMember);
        for (std::uint64_t i = 0; i < sheets.value; ++i) {
            const Item sheet = m_in.head();
            m_parts.sheetsInfo.element(true, sheet.kind);
            if (!m_parts.sheetsInfo.keepsLast(DocumentLimits::maxSheets)) {
                m_in.skip(sheet, kSheet);
                continue;
            }
            SheetParts& parts = m_parts.sheets.emplace_back();
            parts.type = sheet.kind;
            if (sheet.kind == Kind::Map)
                readSheet(sheet, parts);
            else
                m_in.skip(sheet, kSheet);
        }
    }

    void readSheet(const Item& map, SheetParts& parts) {
        forEachMember(map, [&](std::string_view key) {
            if (key == "cells")
                readCells(parts);
            else if (key == "name")
                parts.name = note(kSheetMember);
            else if (key == "view")
                parts.view = note(kSheetMember);
            else if (key == "layout")
                parts.layout = note(kSheetMember);
            else if (key == "pageSetup")
                parts.pageSetup = note(kSheetMember);
            else if (key == "objects")
                parts.objects = note(kSheetMember);
            else
                m_in.skipItem(kSheetMember);
        });
    }

    void readCells(SheetParts& parts) {
        const Item map = m_in.head();
        parts.cellsInfo.restart(map.kind);
        parts.cells = CellParts();
        if (map.kind != Kind::Map)
            return m_in.skip(map, kSheetMember);
        CellParts& cells = parts.cells;
        forEachMember(map, [&](std::string_view key) {
            if (const auto column = columnNamed(key)) {
                readColumn(cells, *column);
            } else if (key == "types") {
                const Item types = m_in.head();
                cells.typesPresent = true;
                cells.typesType = types.kind;
                cells.types = {};
                if (types.kind == Kind::Text)
                    cells.types = m_in.text(types);
                else
                    m_in.skip(types, kColumn);
            } else {
                m_in.skipItem(kColumn);
            }
        });
    }

    // One column of the cells: the bulk of a case.
    void readColumn(CellParts& cells, Column column) {
        const Item array = m_in.head();
        IntPart* ints = nullptr;
        switch (column) {
        case Column::Rows:
            ints = &cells.rows;
            break;
        case Column::Cols:
            ints = &cells.cols;
            break;
        case Column::Formats:
            ints = &cells.formats;
            break;
        case Column::FormulaCells:
            ints = &cells.formulaCells;
            break;
        case Column::Values:
            cells.valuesInfo.restart(array.kind);
            cells.values.clear();
            break;
        case Column::FormulaTexts:
            cells.formulaTexts.restart(array.kind);
            break;
        }
        if (ints)
            ints->restart(array.kind);
        if (array.kind != Kind::Array)
            return m_in.skip(array, kColumn);
        const auto room =
            static_cast<std::size_t>(std::min<std::uint64_t>(array.value, kMaxReserve));
        if (ints)
            ints->items.reserve(room);
        else if (column == Column::Values)
            cells.values.reserve(room);
        else
            cells.formulaTexts.items.reserve(room);
        for (std::uint64_t i = 0; i < array.value; ++i) {
            const Item element = m_in.head();
            std::string_view text;
            if (element.kind == Kind::Text)
                text = m_in.text(element);
            else if (isContainer(element.kind))
                m_in.skip(element, kColumnElement);
            if (ints) {
                ints->add(element);
            } else if (column == Column::Values) {
                cells.valuesInfo.element(true, element.kind);
                if (cells.valuesInfo.keepsLast(DocumentLimits::maxCells))
                    cells.values.push_back({element.kind, element.asDouble(), text});
            } else {
                cells.formulaTexts.add(element.kind, text);
            }
        }
    }

    void readNames() {
        const Item names = m_in.head();
        m_parts.names.restart(names.kind);
        if (names.kind != Kind::Array)
            return m_in.skip(names, kRootMember);
        m_parts.names.items.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(names.value, kMaxReserve)));
        for (std::uint64_t i = 0; i < names.value; ++i) {
            const Item pair = m_in.head();
            if (pair.kind != Kind::Array) {
                m_in.skip(pair, kNamePair);
                noteName(false, {},
                         std::string("name: expected an array, found ") + kindName(pair.kind));
                continue;
            }
            Kind kinds[2] = {Kind::Null, Kind::Null};
            std::string_view texts[2];
            for (std::uint64_t f = 0; f < pair.value; ++f) {
                const Item field = m_in.head();
                std::string_view text;
                if (field.kind == Kind::Text)
                    text = m_in.text(field);
                else
                    m_in.skip(field, kNameField);
                if (f < 2) {
                    kinds[f] = field.kind;
                    texts[f] = text;
                }
            }
            std::string fault;
            if (pair.value != 2)
                fault = "name has " + std::to_string(pair.value) + " fields, expected 2";
            else if (kinds[0] != Kind::Text)
                fault = std::string("name: expected a text, found ") + kindName(kinds[0]);
            else if (kinds[1] != Kind::Text)
                fault = std::string("definition: expected a text, found ") + kindName(kinds[1]);
            const bool sound = fault.empty();
            noteName(sound, {texts[0], texts[1]}, std::move(fault));
        }
    }

    // The names after the first unsound one are never checked, so they are not kept.
    void noteName(bool sound, std::pair<std::string_view, std::string_view> name,
                  std::string fault) {
        NameParts& names = m_parts.names;
        const bool faultBefore = names.info.firstOther != kNone;
        names.info.element(sound, Kind::Array);
        if (faultBefore || names.info.count > DocumentLimits::maxNames)
            return;
        if (sound)
            names.items.push_back(name);
        else
            names.firstFault = std::move(fault);
    }

    CborReader m_in;
    PayloadParts m_parts;
};

} // namespace

PayloadParts readPayload(std::string_view payload) {
    return PayloadReader(payload).read();
}

} // namespace wb::fileformat
