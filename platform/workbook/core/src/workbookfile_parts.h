// The workbook file format's private parts, shared by the files that read and write it:
//
//   workbookfile.cpp          dispatch: which reader a file's bytes go to, the header line and
//                             its checksum, files read whole
//   workbookfile_cbor.h/.cpp  the CBOR reader and writer of the payload
//   workbookfile_encode.cpp   the encoder of a document into a payload
//   workbookfile_payload.cpp  the reader of a payload into the parts below
//   workbookfile_decode.cpp   the decoder of those parts into a document, every value checked
//   workbookfile_tabtext.cpp  the reader of tab-separated text
// The write itself is common::writeFileAtomically.
#pragma once

#include "wbcore/error.h"
#include "wbcore/workbookfile.h"
#include "workbookfile_cbor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace wb::fileformat {

inline std::string systemError(int err) {
    return std::strerror(err);
}

inline std::string quotedPath(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

/// The kinds of drawing objects as the file names them, in the order of DrawingObject::Kind.
inline constexpr const char* kObjectKindNames[] = {"button",      "listBox",  "comboBox",
                                                   "optionGroup", "checkBox", "chart"};

// ---------------------------------------------------------------------------------------------
// The payload as read: the long parts of a case (the columns of each sheet's cells and the
// defined names) in typed storage, and of every other member only where its value begins in
// the payload, to be decoded from there. Each long part keeps what the decoder needs to report
// a fault exactly as for any other member: whether it was there, what it was when not an
// array, its length, and the first element that is not of its kind. Texts are views into the
// payload, which outlives the parts.

inline constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

struct PartInfo {
    bool present = false;
    Kind type = Kind::Array;        // what the member was
    std::size_t count = 0;          // its elements, when an array
    std::size_t firstOther = kNone; // the first element not of the part's kind
    Kind otherType = Kind::Null;

    void restart(Kind memberType) {
        *this = PartInfo();
        present = true;
        type = memberType;
    }
    void element(bool ofKind, Kind elementType) {
        if (!ofKind && firstOther == kNone) {
            firstOther = count;
            otherType = elementType;
        }
        ++count;
    }
    // Whether the element just counted can ever be read: the checks stop at the first element
    // of another kind, and a part longer than `limit` is refused before any element is read.
    // What is not kept costs no memory, so a hostile file cannot make the reader hold more
    // than the file's values.
    bool keepsLast(std::size_t limit) const { return firstOther == kNone && count <= limit; }
    // The checks of a member that must be an array of at most `limit` elements.
    std::size_t arrayCount(const char* what, std::size_t limit) const {
        if (!present)
            damaged(std::string("\"") + what + "\" is missing");
        if (type != Kind::Array)
            damaged(std::string(what) + ": expected an array, found " + kindName(type));
        if (count > limit) {
            throw Damage{ErrorNumber::FileTooLarge,
                         std::string(what) + ": " + std::to_string(count) +
                             " entries, more than the limit of " + std::to_string(limit)};
        }
        return count;
    }
    std::size_t sameCount(const char* what, std::size_t rows) const {
        const std::size_t n = arrayCount(what, rows);
        if (n != rows) {
            damaged(std::string(what) + " has " + std::to_string(n) + " entries, \"rows\" has " +
                    std::to_string(rows));
        }
        return n;
    }
};

struct IntPart {
    PartInfo info;
    std::vector<long long> items;

    void restart(Kind type) {
        info.restart(type);
        items.clear();
    }
    void add(const Item& item) {
        info.element(isWhole(item.kind), item.kind);
        if (info.keepsLast(DocumentLimits::maxCells))
            items.push_back(item.whole());
    }
    long long at(std::size_t i, const char* what, long long low, long long high) const {
        if (i == info.firstOther) {
            damaged(std::string(what) + ": expected a whole number, found " +
                    kindName(info.otherType));
        }
        const long long v = items[i];
        if (v < low || v > high) {
            damaged(std::string(what) + ": " + std::to_string(v) + " is out of range " +
                    std::to_string(low) + " to " + std::to_string(high));
        }
        return v;
    }
};

struct TextPart {
    PartInfo info;
    std::vector<std::string_view> items;

    void restart(Kind type) {
        info.restart(type);
        items.clear();
    }
    void add(Kind kind, std::string_view text) {
        info.element(kind == Kind::Text, kind);
        if (info.keepsLast(DocumentLimits::maxCells)) // only while every element is a text
            items.push_back(text);
    }
    std::string_view at(std::size_t i, const char* what) const {
        if (i == info.firstOther)
            damaged(std::string(what) + ": expected a text, found " + kindName(info.otherType));
        return items[i];
    }
};

// A cell's value as read; its type letter, read apart, says what it must be.
struct RawValue {
    Kind kind = Kind::Null;
    double number = 0; // a number, or a Boolean as 0 or 1
    std::string_view text;
};

struct CellParts {
    IntPart rows, cols, formats, formulaCells;
    TextPart formulaTexts;
    PartInfo valuesInfo;
    std::vector<RawValue> values;
    bool typesPresent = false;
    Kind typesType = Kind::Text;
    std::string_view types;
};

// The defined names: pairs of texts. The first pair that is not sound is noted with its fault;
// nothing of the names after it is ever checked.
struct NameParts {
    PartInfo info;
    std::vector<std::pair<std::string_view, std::string_view>> items;
    std::string firstFault;

    void restart(Kind type) {
        info.restart(type);
        items.clear();
        firstFault.clear();
    }
};

// A sheet as read: the columns of its cells apart, its other members by where they begin.
struct SheetParts {
    Kind type = Kind::Map; // what the sheet was
    PartInfo cellsInfo;    // whether "cells" was there, and what it was
    CellParts cells;
    std::size_t name = kNone, view = kNone, layout = kNone, pageSetup = kNone, objects = kNone;
};

// The payload as read: the sheets and the names apart, its other members by where they begin.
struct PayloadParts {
    std::string_view payload;
    Kind rootType = Kind::Map;
    std::size_t activeSheet = kNone, formats = kNone;
    PartInfo sheetsInfo;
    std::deque<SheetParts> sheets; // stays where it is while the sheets after it are read
    NameParts names;
};

/// Reads a payload (the CBOR after the header line). Throws Damage for data that is not
/// well-formed or goes beyond the bounds on nesting and values.
PayloadParts readPayload(std::string_view payload);

/// The document the parts hold, every member checked (validateDocument included). Throws
/// Damage naming the first fault and its place.
WorkbookDocument decodePayload(PayloadParts& parts);

/// Appends the payload of a sound document to `out`.
void encodePayload(const WorkbookDocument& document, std::string& out);

/// The CRC-32C (Castagnoli) of bytes, continuing from the CRC of the bytes before them; by the
/// processor's instruction where it has one, unless `tablesOnly` (for tests of the tables).
std::uint32_t crc32c(std::string_view bytes, std::uint32_t crc = 0, bool tablesOnly = false);

/// Whether bytes are text: no control characters but tab, carriage return and line feed.
bool isPlainText(std::string_view bytes);

/// One sheet "Sheet1" of the tab-separated fields of a text, each read as a typed entry.
/// Throws Damage beyond the limits of a sheet or a document.
WorkbookDocument decodeTabText(std::string_view bytes);

} // namespace wb::fileformat
