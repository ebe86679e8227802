#include "wbcore/cellformat.h"

#include "common/trim.h"
#include "wbcore/error.h"

#include <string>

namespace wb {

namespace {

constexpr int kMaxFontPoints = 409;

// Boost's hash_combine: good enough spreading for the few fields of a format.
void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

void Font::setSize(int newSize) {
    const long long twips = newSize > 0 ? newSize * 20LL : -static_cast<long long>(newSize);
    if (twips < 20 || twips > kMaxFontPoints * 20) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "Font size " + std::to_string(newSize) +
                                " is out of range (1 to 409 points, or -20 to -8180 twentieths)");
    }
    size = static_cast<Twips>(twips);
}

std::string_view Validation::tag() const {
    return common::trimmed(text, " ");
}

CellFormat::CellFormat() {
    rehash();
}

template <typename T> CellFormat CellFormat::changed(T CellFormat::*field, T value) const {
    CellFormat f = *this;
    f.*field = std::move(value);
    f.rehash();
    return f;
}

CellFormat CellFormat::withFont(Font font) const {
    return changed(&CellFormat::m_font, std::move(font));
}
CellFormat CellFormat::withPattern(Pattern pattern) const {
    return changed(&CellFormat::m_pattern, pattern);
}
CellFormat CellFormat::withAlignment(Alignment alignment) const {
    return changed(&CellFormat::m_alignment, alignment);
}
CellFormat CellFormat::withNumberFormat(std::string code) const {
    return changed(&CellFormat::m_numberFormat, std::move(code));
}
CellFormat CellFormat::withProtection(Protection protection) const {
    return changed(&CellFormat::m_protection, protection);
}
CellFormat CellFormat::withValidation(Validation validation) const {
    return changed(&CellFormat::m_validation, std::move(validation));
}

void CellFormat::rehash() {
    std::hash<std::string> hs;
    std::size_t h = hs(m_font.name);
    combine(h, static_cast<std::size_t>(m_font.size));
    combine(h, (m_font.bold ? 1u : 0u) | (m_font.italic ? 2u : 0u) | (m_font.underline ? 4u : 0u) |
                   (m_font.strikeout ? 8u : 0u) | (m_font.outline ? 16u : 0u) |
                   (m_font.shadow ? 32u : 0u));
    combine(h, m_font.color);
    combine(h, static_cast<std::size_t>(m_pattern.pattern));
    combine(h, m_pattern.fore);
    combine(h, m_pattern.back);
    combine(h, static_cast<std::size_t>(m_alignment.horizontal));
    combine(h, static_cast<std::size_t>(m_alignment.vertical));
    combine(h, m_alignment.wrap ? 1u : 0u);
    combine(h, static_cast<std::size_t>(m_alignment.orientation));
    combine(h, hs(m_numberFormat));
    combine(h, (m_protection.locked ? 1u : 0u) | (m_protection.hidden ? 2u : 0u));
    combine(h, hs(m_validation.rule));
    combine(h, hs(m_validation.text));
    m_hash = h;
}

FormatTable::FormatTable() {
    intern(CellFormat());
}

std::uint32_t FormatTable::intern(const CellFormat& format) {
    if (auto it = m_index.find(format); it != m_index.end())
        return it->second;
    const auto index = static_cast<std::uint32_t>(m_formats.size());
    m_formats.push_back(std::make_shared<const CellFormat>(format));
    m_index.emplace(format, index);
    return index;
}

const CellFormat& FormatTable::at(std::uint32_t index) const {
    return *shared(index);
}

std::shared_ptr<const CellFormat> FormatTable::shared(std::uint32_t index) const {
    if (index >= m_formats.size()) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "Format index " + std::to_string(index) + " is out of range (0 to " +
                                std::to_string(m_formats.size() - 1) + ")");
    }
    return m_formats[index];
}

} // namespace wb
