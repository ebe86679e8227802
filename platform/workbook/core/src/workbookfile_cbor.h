// CBOR (RFC 8949) as the workbook file's payload uses it: the items of the JSON data model
// (maps with text keys, arrays, texts, whole numbers, floating-point numbers, true, false,
// null), each of definite length. The reader is a cursor over the bytes that reads one item's
// head at a time and skips what nobody reads without storing it; the writer appends items to
// a string in the shortest form that holds them exactly.
//
// The codec is our own for a measured reason: a general JSON/CBOR library allocated about
// 750 MB for a hostile 8 MB file and took 2.7 times the instructions to decode. This reader
// stores nothing it skips and refuses an array over its limit from the array's head, so a
// file's memory cost follows what the workbook keeps (ARCHITECTURE.md, "The workbook file
// format").
#pragma once

#include "wbcore/errornumbers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace wb::fileformat {

// A fault found while decoding, with the place where it was found; the places are added on the
// way out so that nothing is spelled out while a sound file is read.
struct Damage {
    ErrorNumber number;
    std::string what;
};

[[noreturn]] inline void damaged(std::string what) {
    throw Damage{ErrorNumber::FileDamaged, std::move(what)};
}

/// The kinds of item the format's data model has.
enum class Kind : std::uint8_t { Unsigned, Negative, Float, Text, Array, Map, Boolean, Null };

/// The name of a kind as a fault spells it ("expected an array, found string").
const char* kindName(Kind kind);

inline bool isWhole(Kind kind) {
    return kind == Kind::Unsigned || kind == Kind::Negative;
}
inline bool isNumber(Kind kind) {
    return isWhole(kind) || kind == Kind::Float;
}
inline bool isContainer(Kind kind) {
    return kind == Kind::Array || kind == Kind::Map;
}

/// One item's head: its kind and its argument. A text's bytes, an array's elements and a map's
/// keys and values follow the head in the data.
struct Item {
    Kind kind = Kind::Null;
    /// Unsigned: the number; Negative: n of the number -1 - n (at most 2^63 - 1, so that every
    /// whole number fits a long long or an unsigned one); Text: its bytes; Array: its
    /// elements; Map: its members; Boolean: 1 for true.
    std::uint64_t value = 0;
    double number = 0; ///< Float: the number

    /// A whole number; an unsigned one past the range of long long reads as its largest value,
    /// which every range check refuses.
    long long whole() const {
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
        if (kind == Kind::Negative)
            return -1 - static_cast<long long>(value);
        return static_cast<long long>(value < kMax ? value : kMax);
    }
    /// Any number as a double, a Boolean as 0 or 1.
    double asDouble() const {
        switch (kind) {
        case Kind::Unsigned:
        case Kind::Boolean:
            return static_cast<double>(value);
        case Kind::Negative:
            return -1.0 - static_cast<double>(value);
        default:
            return number;
        }
    }
};

/// The nesting of containers the reader follows; deeper data is refused as too large.
inline constexpr int kMaxNesting = 16;

/// A cursor over CBOR data. Every fault throws Damage: data that ends early (a truncated
/// file), bytes that are no item of the data model (binary strings, tags, items of indefinite
/// length, simple values other than true, false and null), a negative number below -2^63,
/// nesting deeper than kMaxNesting and more items than a given count.
class CborReader {
public:
    explicit CborReader(std::string_view data,
                        std::size_t maxItems = std::numeric_limits<std::size_t>::max())
        : m_data(data), m_maxItems(maxItems) {}

    std::size_t position() const { return m_pos; }
    void seek(std::size_t position) { m_pos = position; }
    bool atEnd() const { return m_pos == m_data.size(); }

    /// Reads the head of the next item.
    Item head() {
        // Most items of a case are whole numbers below 65536, short texts, arrays, maps, true,
        // false and null, whose head takes at most three bytes: told here from the first byte.
        const std::size_t left = m_data.size() - m_pos;
        if (left >= 3 && m_items < m_maxItems) {
            const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_pos);
            const unsigned major = p[0] >> 5;
            const unsigned info = p[0] & 0x1F;
            static constexpr Kind kKinds[] = {Kind::Unsigned, Kind::Negative, Kind::Null,
                                              Kind::Text,     Kind::Array,    Kind::Map};
            if (major != 2 && major < 6 && info < 26) {
                ++m_items;
                if (info < 24) {
                    m_pos += 1;
                    return {kKinds[major], info};
                }
                if (info == 24) {
                    m_pos += 2;
                    return {kKinds[major], p[1]};
                }
                m_pos += 3;
                return {kKinds[major], static_cast<std::uint64_t>(p[1]) << 8 | p[2]};
            }
            if (p[0] >= 0xF4 && p[0] <= 0xF6) {
                ++m_items;
                m_pos += 1;
                return p[0] == 0xF6 ? Item{Kind::Null} : Item{Kind::Boolean, p[0] - 0xF4u};
            }
        }
        return longHead();
    }
    /// The bytes of a text whose head was just read, as a view into the data.
    std::string_view text(const Item& item);
    /// Skips the rest of an item whose head was just read; `depth` is the item's nesting
    /// (1 for an item outside any container).
    void skip(const Item& item, int depth);
    /// Skips the next item.
    void skipItem(int depth) { skip(head(), depth); }
    /// Reads the key of a map's member.
    std::string_view key();

    /// Throws the fault for the byte at the cursor: malformed data there.
    [[noreturn]] void malformed() const;

private:
    Item longHead();
    void need(std::uint64_t bytes) const;
    std::uint64_t bigEndian(int bytes);

    std::string_view m_data;
    std::size_t m_pos = 0;
    std::size_t m_items = 0;
    std::size_t m_maxItems;
};

/// Appends CBOR items to a string. A map's or an array's head gives its length; its members or
/// elements follow as the next items written.
class CborWriter {
public:
    explicit CborWriter(std::string& out) : m_out(out), m_p(out.data() + out.size()), m_end(m_p) {}
    /// Gives the string the bytes written and no more.
    ~CborWriter() { m_out.resize(static_cast<std::size_t>(m_p - m_out.data())); }
    CborWriter(const CborWriter&) = delete;
    CborWriter& operator=(const CborWriter&) = delete;

    void map(std::size_t members) { head(5, members); }
    void array(std::size_t elements) { head(4, elements); }
    void text(std::string_view text) {
        head(3, text.size());
        room(text.size());
        std::memcpy(m_p, text.data(), text.size());
        m_p += text.size();
    }
    void whole(long long value) {
        if (value >= 0)
            head(0, static_cast<std::uint64_t>(value));
        else
            head(1, static_cast<std::uint64_t>(-1 - value));
    }
    /// A number in single precision when that holds it exactly, else in double precision.
    void number(double value);
    void boolean(bool value) { byte(value ? 0xF5 : 0xF4); }
    void null() { byte(0xF6); }

private:
    // Room for `bytes` more bytes: the string grows ahead of the writes (into the room it has
    // reserved first), and the destructor cuts it to what was written.
    void room(std::size_t bytes) {
        if (static_cast<std::size_t>(m_end - m_p) < bytes)
            grow(bytes);
    }
    void grow(std::size_t bytes);
    void byte(unsigned value) {
        room(1);
        *m_p++ = static_cast<char>(value);
    }
    // An initial byte and an argument of `Bytes` bytes, most significant first.
    template <int Bytes> void put(unsigned initial, std::uint64_t argument) {
        room(1 + Bytes);
        *m_p++ = static_cast<char>(initial);
        for (int shift = 8 * (Bytes - 1); shift >= 0; shift -= 8)
            *m_p++ = static_cast<char>(argument >> shift);
    }
    void head(unsigned major, std::uint64_t argument) {
        const unsigned type = major << 5;
        if (argument < 24)
            byte(type | static_cast<unsigned>(argument));
        else if (argument <= 0xFF)
            put<1>(type | 24, argument);
        else if (argument <= 0xFFFF)
            put<2>(type | 25, argument);
        else if (argument <= 0xFFFFFFFF)
            put<4>(type | 26, argument);
        else
            put<8>(type | 27, argument);
    }

    std::string& m_out;
    char* m_p;   // where the next byte goes
    char* m_end; // the end of the string's bytes
};

} // namespace wb::fileformat
