// The workbook's defined names: each name has an id that formulas keep, so a name used
// before it is defined comes alive when it is defined.
#pragma once

#include "formula.h"
#include "wbcore/cellvalue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wb::detail {

using NameId = std::uint32_t;

/// The id a formula that is only checked, never kept, gets for a name the workbook has never
/// seen (the table is not added to); it evaluates as an undefined name. Real ids stay below it.
inline constexpr NameId kUnknownName = ~NameId{0};

struct NameDefinition {
    enum class Kind : std::uint8_t {
        Undefined, ///< used by a formula but never defined (or its definition removed)
        Reference, ///< a cell or a range: `area`
        Constant,  ///< a number, text or boolean: `constant`
        Formula,   ///< any other formula: `formula`, evaluated at `origin`
    };
    Kind kind = Kind::Undefined;
    std::string spelling; ///< as first written
    std::string text;     ///< the definition as given, without "=" (Constant and Formula)
    Area area;
    CellValue constant;
    FormulaPtr formula;
    Origin origin;
};

/// Names by id, looked up case-insensitively. Ids stay valid for the table's life. A name gets
/// its id when it is first used, which may be before it is defined; the table also keeps the
/// order in which the names were defined.
class NameTable {
public:
    /// The id of a name, created undefined when new.
    NameId intern(std::string_view name);
    /// The id of a name, or nothing when the table has never seen it.
    const NameId* find(std::string_view name) const;
    /// Notes that the definition of a name was set: a name defined for the first time (or
    /// again after its definition was removed) comes after every name defined before it; a
    /// redefinition keeps its place.
    void noteDefinition(NameId id);
    /// The ids of the defined names, in the order they were defined.
    std::vector<NameId> definedInOrder() const;

    const NameDefinition& operator[](NameId id) const { return m_entries[id]; }
    NameDefinition& operator[](NameId id) { return m_entries[id]; }
    std::size_t size() const { return m_entries.size(); }
    void clear();

private:
    // Names compare without regard to case; lookups need no copy of the name.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::unordered_map<std::string, NameId, KeyHash, KeyEqual> m_index;
    std::vector<NameDefinition> m_entries;
    std::vector<std::uint64_t> m_definedAt; // by id: when it was defined, 0 while undefined
    std::uint64_t m_definitions = 0;
};

} // namespace wb::detail
