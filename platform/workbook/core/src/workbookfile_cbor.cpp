// The CBOR reader and writer of the workbook file (workbookfile_cbor.h).
#include "workbookfile_cbor.h"

#include <bit>
#include <cmath>

namespace wb::fileformat {

// Every number kind shares the name "number"; Null leaves the switch and falls to the return
// below, which also answers for any value outside the listed kinds.
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Unsigned:
    case Kind::Negative:
    case Kind::Float:
        return "number";
    case Kind::Text:
        return "string";
    case Kind::Array:
        return "array";
    case Kind::Map:
        return "object";
    case Kind::Boolean:
        return "boolean";
    case Kind::Null:
        break;
    }
    return "null";
}

namespace {

// A half-precision number (RFC 8949, appendix D).
double halfToDouble(unsigned half) {
    // Five exponent bits and ten mantissa bits: 0x3C00 gives exponent 15 and mantissa 0, so
    // ldexp(1024, -10) is 1.0; exponent 0 is subnormal, mantissa times 2^-24.
    const unsigned exponent = (half >> 10) & 0x1F;
    const unsigned mantissa = half & 0x3FF;
    double value;
    if (exponent == 0)
        value = std::ldexp(mantissa, -24);
    else if (exponent != 31)
        value = std::ldexp(mantissa + 1024, static_cast<int>(exponent) - 25);
    else
        value = mantissa == 0 ? HUGE_VAL : std::nan("");
    // The sign bit is applied last, so 0x8000 yields -0.0 and 0xFC00 yields minus infinity.
    return (half & 0x8000) ? -value : value;
}

} // namespace

// need(1) comes first so that a position at the end reports truncation rather than bad form;
// callers reset m_pos to the item's first byte so the 1-based byte number points at it.
void CborReader::malformed() const {
    need(1);
    damaged("the data is not well-formed at byte " + std::to_string(m_pos + 1) + " of the payload");
}

void CborReader::need(std::uint64_t bytes) const {
    // Comparing with the bytes left rather than adding to m_pos keeps a huge length from a header
    // argument from overflowing.
    if (bytes > m_data.size() - m_pos) {
        damaged("the data ends too early after " + std::to_string(m_data.size()) +
                " bytes of the payload (the file is truncated)");
    }
}

std::uint64_t CborReader::bigEndian(int bytes) {
    need(static_cast<std::uint64_t>(bytes));
    std::uint64_t value = 0;
    // Most significant byte first: 01 00 read with two bytes gives 256.
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | static_cast<unsigned char>(m_data[m_pos++]);
    return value;
}

Item CborReader::longHead() {
    need(1);
    // Each head read counts toward the limit, including ones rejected just below.
    if (++m_items > m_maxItems) {
        throw Damage{ErrorNumber::FileTooLarge,
                     "the data holds more than " + std::to_string(m_maxItems) + " values"};
    }
    const std::size_t start = m_pos;
    const auto initial = static_cast<unsigned char>(m_data[m_pos]);
    // The top three bits are the major type and the low five the argument: 0x83 is an array of
    // three.
    const unsigned major = initial >> 5;
    const unsigned info = initial & 0x1F;
    if (major == 7) {
        ++m_pos;
        // Simple values 20 and 21 are false and true, carried as 0 and 1; 25, 26 and 27 are half,
        // single and double floats.
        switch (info) {
        case 20:
        case 21:
            return {Kind::Boolean, info - 20u};
        case 22:
            return {Kind::Null};
        case 25:
            return {Kind::Float, 0, halfToDouble(static_cast<unsigned>(bigEndian(2)))};
        case 26:
            return {Kind::Float, 0, std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(4)))};
        case 27:
            return {Kind::Float, 0, std::bit_cast<double>(bigEndian(8))};
        default:
            m_pos = start;
            malformed();
        }
    }
    std::uint64_t argument = info;
    // Info 24 to 27 means a 1, 2, 4 or 8 byte argument follows; 28 to 30 are malformed, and 31 on
    // strings, arrays or maps gets its own message.
    if (info >= 24) {
        if (info > 27) {
            if (info == 31 && major >= 2 && major <= 5) {
                damaged("the data holds an item of indefinite length at byte " +
                        std::to_string(start + 1) +
                        " of the payload, which the format does "
                        "not use");
            }
            malformed();
        }
        ++m_pos;
        argument = bigEndian(1 << (info - 24));
    } else {
        ++m_pos;
    }
    switch (major) {
    case 0:
        return {Kind::Unsigned, argument};
    case 1:
        // Major 1 stands for -1 minus the argument, so an argument above the long long maximum
        // would fall below -2^63.
        if (argument > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
            damaged("the data holds a whole number below -9223372036854775808 at byte " +
                    std::to_string(start + 1) + " of the payload");
        }
        return {Kind::Negative, argument};
    case 2:
        damaged("the data holds binary values, which the format does not use");
    case 3:
        // For text the argument is its byte length; for arrays the element count; for maps the
        // pair count.
        return {Kind::Text, argument};
    case 4:
        return {Kind::Array, argument};
    case 5:
        return {Kind::Map, argument};
    default: // tags
        m_pos = start;
        malformed();
    }
}

std::string_view CborReader::text(const Item& item) {
    // The length is checked before the bytes are taken, then the position moves past them.
    need(item.value);
    const std::string_view bytes = m_data.substr(m_pos, static_cast<std::size_t>(item.value));
    m_pos += bytes.size();
    return bytes;
}

void CborReader::skip(const Item& item, int depth) {
    // Scalars are already consumed by their head, so only text bytes and container contents need
    // skipping.
    switch (item.kind) {
    case Kind::Text:
        text(item);
        return;
    case Kind::Array:
    case Kind::Map:
        break;
    default:
        return;
    }
    if (depth > kMaxNesting) {
        throw Damage{ErrorNumber::FileTooLarge, "the data is nested more than " +
                                                    std::to_string(kMaxNesting) + " levels deep"};
    }
    for (std::uint64_t i = 0; i < item.value; ++i) {
        // A map entry is a text key followed by a value, each value one level deeper.
        if (item.kind == Kind::Map)
            key();
        skipItem(depth + 1);
    }
}

std::string_view CborReader::key() {
    const std::size_t start = m_pos;
    const Item item = head();
    // Map keys must be text; the position is reset so the error names the key's first byte.
    if (item.kind != Kind::Text) {
        m_pos = start;
        malformed();
    }
    return text(item);
}

void CborWriter::grow(std::size_t bytes) {
    const auto used = static_cast<std::size_t>(m_p - m_out.data());
    // The string is resized, not reserved, so the raw pointers can write into it: at least double,
    // at least the request, and never below 64 bytes.
    m_out.resize(std::max({m_out.capacity(), 2 * m_out.size(), used + bytes, std::size_t{64}}));
    // Resizing may move the buffer, so both pointers are rebuilt from the saved offset.
    m_p = m_out.data() + used;
    m_end = m_out.data() + m_out.size();
}

void CborWriter::number(double value) {
    // The range check keeps the float conversion defined; 0.5 round-trips and takes 4 bytes, while
    // 0.1, NaN and infinities take 8.
    if (value >= std::numeric_limits<float>::lowest() &&
        value <= std::numeric_limits<float>::max() &&
        static_cast<double>(static_cast<float>(value)) == value) {
        put<4>(0xFA, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
    } else {
        put<8>(0xFB, std::bit_cast<std::uint64_t>(value));
    }
}

} // namespace wb::fileformat
