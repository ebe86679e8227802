#include "hive.h"

#include "common/asciicase.h"
#include "common/trim.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace settings::detail {

using common::lowerAscii;

namespace {

/// The position of the first `c` in `text` from `from`, or npos. A long text is searched
/// with memchr, which keeps it cheap in every build.
std::size_t findByte(std::string_view text, char c, std::size_t from) {
    if (from >= text.size()) {
        return std::string_view::npos;
    }
    const void* found = std::memchr(text.data() + from, c, text.size() - from);
    return found != nullptr
               ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
               : std::string_view::npos;
}

} // namespace

Key* Key::child(std::string_view name) const {
    auto it = m_childIndex.find(lowerAscii(name));
    return it == m_childIndex.end() ? nullptr : m_children[it->second].get();
}

Key& Key::addChild(std::string name) {
    m_childIndex.emplace(lowerAscii(name), m_children.size());
    m_children.push_back(std::make_unique<Key>(std::move(name)));
    return *m_children.back();
}

const Value* Key::value(std::string_view name) const {
    auto it = m_valueIndex.find(lowerAscii(name));
    return it == m_valueIndex.end() ? nullptr : &m_values[it->second];
}

void Key::setValue(std::string name, std::uint32_t type, std::vector<std::uint8_t> data) {
    auto folded = lowerAscii(name);
    auto it = m_valueIndex.find(folded);
    if (it != m_valueIndex.end()) {
        // The stored name keeps its first spelling, as the registry's does.
        m_values[it->second].type = type;
        m_values[it->second].data = std::move(data);
        return;
    }
    m_valueIndex.emplace(std::move(folded), m_values.size());
    m_values.push_back(Value{std::move(name), type, std::move(data)});
}

bool Key::removeValue(std::string_view name) {
    auto it = m_valueIndex.find(lowerAscii(name));
    if (it == m_valueIndex.end()) {
        return false;
    }
    std::size_t position = it->second;
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(position));
    m_valueIndex.erase(it);
    for (auto& entry : m_valueIndex) {
        if (entry.second > position) {
            --entry.second;
        }
    }
    return true;
}

bool isValidKeyName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxKeyNameLength &&
           name.find_first_of(std::string_view("\\\r\n\0", 4)) == std::string_view::npos;
}

bool isValidValueName(std::string_view name) {
    return name.size() <= kMaxValueNameLength &&
           name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/// Reads a quoted text with the escapes \\ and \" from the start of `s`; on success `s` is left
/// after the closing quote.
bool readQuoted(std::string_view& s, std::string* out) {
    if (s.empty() || s.front() != '"') {
        return false;
    }
    out->clear();
    // Runs without escapes are taken whole; each byte is searched once.
    std::size_t i = 1;
    std::size_t quote = findByte(s, '"', i);
    for (;;) {
        if (quote != std::string_view::npos && quote < i) {
            quote = findByte(s, '"', i);
        }
        if (quote == std::string_view::npos) {
            return false;
        }
        std::size_t backslash = findByte(s.substr(0, quote), '\\', i);
        if (backslash == std::string_view::npos) {
            out->append(s.substr(i, quote - i));
            s.remove_prefix(quote + 1);
            return true;
        }
        out->append(s.substr(i, backslash - i));
        if (backslash + 1 >= s.size() || (s[backslash + 1] != '\\' && s[backslash + 1] != '"')) {
            return false;
        }
        out->push_back(s[backslash + 1]);
        i = backslash + 2;
    }
}

/// Reads "xx,xx,..." (possibly empty) into bytes; the whole of `s` must be consumed.
bool readHexBytes(std::string_view s, std::vector<std::uint8_t>* out) {
    out->clear();
    s = common::trimmed(s);
    if (s.empty()) {
        return true;
    }
    for (;;) {
        s = common::trimmedFront(s);
        if (s.size() < 2) {
            return false;
        }
        int high = hexDigit(s[0]);
        int low = hexDigit(s[1]);
        if (high < 0 || low < 0) {
            return false;
        }
        out->push_back(static_cast<std::uint8_t>(high * 16 + low));
        s = common::trimmedFront(s.substr(2));
        if (s.empty()) {
            return true;
        }
        if (s.front() != ',') {
            return false;
        }
        s.remove_prefix(1);
    }
}

/// Reads the data part of a value line (after the '='). `more` supplies continuation lines
/// for hex data that end in a backslash.
template <class NextLine>
bool readData(std::string_view data, NextLine&& more, std::uint32_t* type,
              std::vector<std::uint8_t>* bytes) {
    data = common::trimmedBack(data);
    if (!data.empty() && data.front() == '"') {
        std::string text;
        if (!readQuoted(data, &text) || !common::trimmedFront(data).empty()) {
            return false;
        }
        *type = 1; // REG_SZ
        bytes->assign(text.begin(), text.end());
        bytes->push_back(0);
        return true;
    }
    if (common::startsWithNoCase(data, "dword:")) {
        data.remove_prefix(6);
        if (data.empty() || data.size() > 8) {
            return false;
        }
        std::uint32_t number = 0;
        for (char c : data) {
            int digit = hexDigit(c);
            if (digit < 0) {
                return false;
            }
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        *type = 4; // REG_DWORD
        bytes->assign({static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                       static_cast<std::uint8_t>(number >> 16),
                       static_cast<std::uint8_t>(number >> 24)});
        return true;
    }
    if (!common::startsWithNoCase(data, "hex")) {
        return false;
    }
    data.remove_prefix(3);
    std::uint32_t valueType = 3; // REG_BINARY
    if (!data.empty() && data.front() == '(') {
        std::size_t close = data.find(')');
        if (close == std::string_view::npos || close < 2 || close > 9) {
            return false;
        }
        valueType = 0;
        for (char c : data.substr(1, close - 1)) {
            int digit = hexDigit(c);
            if (digit < 0) {
                return false;
            }
            valueType = valueType * 16 + static_cast<std::uint32_t>(digit);
        }
        data.remove_prefix(close + 1);
    }
    if (data.empty() || data.front() != ':') {
        return false;
    }
    data.remove_prefix(1);
    std::string joined;
    while (!data.empty() && data.back() == '\\') {
        joined.append(data.substr(0, data.size() - 1));
        std::string_view next;
        if (!more(&next)) {
            return false;
        }
        data = common::trimmed(next);
    }
    joined.append(data);
    if (!readHexBytes(joined, bytes)) {
        return false;
    }
    *type = valueType;
    return true;
}

/// Splits a section header's path into its key names below the hive's root. False when the
/// header names another root or a name that a key cannot have.
bool readSectionPath(std::string_view path, std::string_view hiveName,
                     std::vector<std::string_view>* names) {
    names->clear();
    std::size_t slash = path.find('\\');
    std::string_view rootName = path.substr(0, slash);
    if (!common::equalsNoCase(rootName, hiveName)) {
        return false;
    }
    if (slash == std::string_view::npos) {
        return true;
    }
    path.remove_prefix(slash + 1);
    for (;;) {
        slash = path.find('\\');
        std::string_view name = path.substr(0, slash);
        if (!isValidKeyName(name) || names->size() >= kMaxDepth) {
            return false;
        }
        names->push_back(name);
        if (slash == std::string_view::npos) {
            return true;
        }
        path.remove_prefix(slash + 1);
    }
}

} // namespace

ParseResult parseHive(std::string_view text, std::string_view hiveName) {
    ParseResult result;
    result.root = std::make_unique<Key>(std::string(hiveName));

    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::size_t position = 0;
    auto nextLine = [&](std::string_view* line) {
        if (position >= text.size()) {
            return false;
        }
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        *line = text.substr(position, end - position);
        position = end + 1;
        // The export format ends its lines with CR LF; the CR belongs to the line's end.
        if (!line->empty() && line->back() == '\r') {
            line->remove_suffix(1);
        }
        return true;
    };

    bool headerSeen = false;
    Key* current = nullptr; // null before the first section and under a damaged header
    std::vector<std::string_view> names;
    std::string_view line;
    while (nextLine(&line)) {
        std::string_view trimmed = common::trimmedBack(line);
        if (trimmed.empty() || trimmed.front() == ';') {
            continue; // blank lines and comments
        }
        if (!headerSeen) {
            headerSeen = true;
            if (trimmed == kHeaderLine) {
                continue;
            }
            ++result.damagedLines; // read on: the sections may still be sound
            if (trimmed.front() != '[') {
                continue;
            }
        }
        if (trimmed.front() == '[') {
            current = nullptr;
            if (trimmed.back() != ']' || trimmed.size() < 2 ||
                !readSectionPath(trimmed.substr(1, trimmed.size() - 2), hiveName, &names)) {
                ++result.damagedLines;
                continue;
            }
            Key* key = result.root.get();
            for (std::string_view name : names) {
                Key* next = key->child(name);
                key = next ? next : &key->addChild(std::string(name));
            }
            current = key;
            continue;
        }

        std::string name;
        std::string_view rest = trimmed;
        bool nameRead = false;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
            nameRead = true;
        } else {
            nameRead = readQuoted(rest, &name) && isValidValueName(name);
        }
        rest = common::trimmedFront(rest);
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
        bool sound = nameRead && !rest.empty() && rest.front() == '=' &&
                     readData(common::trimmedFront(rest.substr(1)), nextLine, &type, &data);
        if (!sound || current == nullptr) {
            ++result.damagedLines;
            continue;
        }
        current->setValue(std::move(name), type, std::move(data));
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t from = 0;
    std::size_t quote = findByte(text, '"', 0);
    std::size_t backslash = findByte(text, '\\', 0);
    for (;;) {
        const std::size_t special = std::min(quote, backslash);
        if (special == std::string_view::npos) {
            out.append(text.substr(from));
            break;
        }
        out.append(text.substr(from, special - from));
        out.push_back('\\');
        out.push_back(text[special]);
        from = special + 1;
        if (special == quote) {
            quote = findByte(text, '"', from);
        } else {
            backslash = findByte(text, '\\', from);
        }
    }
    out.push_back('"');
}

/// A REG_SZ whose bytes are one line of text ending in its only zero is written as "text";
/// anything else keeps its exact bytes in the hex form.
bool fitsQuotedForm(const Value& value) {
    if (value.type != 1 || value.data.empty() || value.data.back() != 0) {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(value.data.data()),
                                value.data.size() - 1);
    return findByte(text, '\0', 0) == std::string_view::npos &&
           findByte(text, '\r', 0) == std::string_view::npos &&
           findByte(text, '\n', 0) == std::string_view::npos;
}

/// Appends one value's line; false as soon as the text passes `limit` bytes.
bool appendValue(std::string& out, const Value& value, std::size_t limit) {
    // Every form takes at least a byte of text for each byte of data.
    if (value.data.size() > limit || out.size() > limit - value.data.size()) {
        return false;
    }
    if (value.name.empty()) {
        out.push_back('@');
    } else {
        appendQuoted(out, value.name);
    }
    out.push_back('=');
    char buffer[16];
    if (fitsQuotedForm(value)) {
        appendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                           value.data.size() - 1));
    } else if (value.type == 4 && value.data.size() == 4) {
        std::uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                               (static_cast<std::uint32_t>(value.data[3]) << 24);
        std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
        out += buffer;
    } else {
        if (value.type == 3) {
            out += "hex:";
        } else {
            std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
            out += buffer;
        }
        // Lines of at most 25 bytes, continued with a backslash as the export format does.
        static constexpr char kDigits[] = "0123456789abcdef";
        constexpr std::size_t kLineBytes = 25;
        const std::uint8_t* data = value.data.data();
        const std::size_t size = value.data.size();
        char line[kLineBytes * 3 + 4];
        for (std::size_t start = 0; start < size; start += kLineBytes) {
            const std::size_t end = std::min(start + kLineBytes, size);
            std::size_t n = 0;
            for (std::size_t i = start; i < end; ++i) {
                line[n++] = kDigits[data[i] >> 4];
                line[n++] = kDigits[data[i] & 15];
                if (i + 1 < size) {
                    line[n++] = ',';
                }
            }
            if (end < size) {
                for (char c : {'\\', '\n', ' ', ' '}) {
                    line[n++] = c;
                }
            }
            out.append(line, n);
            if (out.size() > limit) {
                return false;
            }
        }
    }
    out.push_back('\n');
    return out.size() <= limit;
}

bool appendKey(std::string& out, const Key& key, std::string& path, std::size_t limit) {
    out.push_back('[');
    out += path;
    out += "]\n";
    for (const Value& value : key.values()) {
        if (!appendValue(out, value, limit)) {
            return false;
        }
    }
    out.push_back('\n');
    if (out.size() > limit) {
        return false;
    }
    // Depth is bounded by kMaxDepth, so the recursion is too.
    for (const auto& child : key.children()) {
        std::size_t length = path.size();
        path.push_back('\\');
        path += child->name();
        if (!appendKey(out, *child, path, limit)) {
            return false;
        }
        path.resize(length);
    }
    return true;
}

} // namespace

std::optional<std::string> serializeHive(const Key& root, std::size_t limit) {
    std::string out(kHeaderLine);
    out += "\n\n";
    std::string path = root.name();
    if (!appendKey(out, root, path, limit)) {
        return std::nullopt;
    }
    return out;
}

std::string serializeHive(const Key& root) {
    return *serializeHive(root, std::numeric_limits<std::size_t>::max());
}

} // namespace settings::detail
