#include "names.h"

namespace wb::detail {

std::string NameTable::key(std::string_view name) {
    std::string k(name);
    for (char& c : k) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return k;
}

NameId NameTable::intern(std::string_view name) {
    std::string k = key(name);
    const auto it = m_index.find(k);
    if (it != m_index.end()) {
        return it->second;
    }
    const auto id = static_cast<NameId>(m_entries.size());
    m_entries.emplace_back();
    m_entries.back().spelling = std::string(name);
    m_index.emplace(std::move(k), id);
    return id;
}

const NameId* NameTable::find(std::string_view name) const {
    const auto it = m_index.find(key(name));
    return it == m_index.end() ? nullptr : &it->second;
}

void NameTable::clear() {
    m_index.clear();
    m_entries.clear();
}

}  // namespace wb::detail
