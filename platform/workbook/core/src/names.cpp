#include "names.h"

#include "common/asciicase.h"
#include "value.h"

#include <algorithm>

namespace wb::detail {

std::size_t NameTable::KeyHash::operator()(std::string_view name) const {
    std::size_t h = 14695981039346656037ULL; // FNV-1a over the upper-cased letters
    for (char c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return h;
}

bool NameTable::KeyEqual::operator()(std::string_view a, std::string_view b) const {
    return common::equalsNoCase(a, b);
}

NameId NameTable::intern(std::string_view name) {
    if (const auto it = m_index.find(name); it != m_index.end()) {
        return it->second;
    }
    const auto id = static_cast<NameId>(m_entries.size());
    m_entries.emplace_back();
    m_definedAt.push_back(0);
    m_entries.back().spelling = std::string(name);
    m_index.emplace(std::string(name), id);
    return id;
}

const NameId* NameTable::find(std::string_view name) const {
    const auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &it->second;
}

void NameTable::noteDefinition(NameId id) {
    if (m_entries[id].kind == NameDefinition::Kind::Undefined)
        m_definedAt[id] = 0;
    else if (m_definedAt[id] == 0)
        m_definedAt[id] = ++m_definitions;
}

std::vector<NameId> NameTable::definedInOrder() const {
    std::vector<NameId> ids;
    for (NameId id = 0; id < m_entries.size(); ++id) {
        if (m_entries[id].kind != NameDefinition::Kind::Undefined)
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end(),
              [&](NameId a, NameId b) { return m_definedAt[a] < m_definedAt[b]; });
    return ids;
}

void NameTable::clear() {
    m_index.clear();
    m_entries.clear();
    m_definedAt.clear();
    m_definitions = 0;
}

} // namespace wb::detail
