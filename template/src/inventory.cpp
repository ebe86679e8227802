// Rendering of the names inventory.
#include "templatesource/inventory.h"

#include <algorithm>
#include <sstream>

namespace templatesource {

// Maps each kind to the word the Kinds paragraph of the inventory uses; "unknown" is returned only
// for a value outside the enum.
std::string kindText(NameKind kind) {
    switch (kind) {
    case NameKind::Cell:
        return "cell";
    case NameKind::Range:
        return "range";
    case NameKind::Constant:
        return "constant";
    case NameKind::Formula:
        return "formula";
    case NameKind::DefaultFormula:
        return "default formula";
    }
    return "unknown";
}

// Starts from names(), which are already sorted by name. The stable sort keeps that order among
// equal keys, so entries at the same place stay alphabetical.
std::string renderNamesInventory(const TemplateSource& source) {
    std::vector<NameEntry> names = source.names();
    // Orders by sheet, with workbook-level names (sheet 0) first, then by the first corner of the
    // range, row before column, then by kind.
    std::stable_sort(names.begin(), names.end(), [](const NameEntry& a, const NameEntry& b) {
        if (a.sheet != b.sheet) {
            return a.sheet < b.sheet;
        }
        if (a.range.first != b.range.first) {
            return a.range.first < b.range.first;
        }
        // A yellow cell's Cell entry and its DefaultFormula entry share the same range, so the
        // Cell entry is listed first.
        return a.kind < b.kind;
    });
    std::ostringstream out;
    out << "# Workbook names of the template\n\n"
        << "Generated from the text source in `template/` by `dnmc-template-inventory`; do not "
           "edit by hand.\nRegenerate with `build/tools/dnmc-template-inventory template "
           "template/NAMES.md`.\n\n"
        << "Kinds: *cell* a single input or result cell; *range* a print range or table; "
           "*constant* a value\nor switch stored as the definition text; *formula* a name "
           "defined as a formula; *default formula*\nthe saved default formula of the yellow "
           "cell at the address given.\n\n"
        << names.size() << " names.\n\n"
        << "| name | sheet | address | kind | definition |\n"
        << "|---|---|---|---|---|\n";
    for (const auto& n : names) {
        std::string sheet = "-";
        std::string address = "-";
        // Sheet indexes count from 1, so sheet 2 is sheets[1], shown as "2 " and its name.
        if (n.sheet > 0) {
            sheet = std::to_string(n.sheet) + " " + source.sheets[n.sheet - 1].name;
            address = n.range.isSingleCell() ? a1(n.range.first)
                                             : a1(n.range.first) + ":" + a1(n.range.last);
        }
        std::string definition = n.definition;
        // Keep the table intact: a bar inside a definition would end its column.
        for (std::size_t p = definition.find('|'); p != std::string::npos;
             p = definition.find('|', p + 2)) {
            // The next search starts at p + 2, past the backslash and the bar just written, so the
            // same bar is not escaped twice: "a|b" becomes "a\|b" and the search resumes at index
            // 3.
            definition.replace(p, 1, "\\|");
        }
        out << "| `" << n.name << "` | " << sheet << " | " << address << " | " << kindText(n.kind)
            << " | `" << definition << "` |\n";
    }
    return out.str();
}

} // namespace templatesource
