// The names inventory of the template (template/NAMES.md): every workbook name with its
// sheet, address and kind, generated from the text source.
#pragma once

#include "templatesource/source.h"

#include <string>

namespace templatesource {

/// The kind as the inventory writes it: "cell", "range", "constant", "formula" or
/// "default formula".
std::string kindText(NameKind kind);

/// The Markdown text of NAMES.md: workbook-level names first, then each sheet's names in
/// sheet order and, within a sheet, by row and column. Deterministic, so the checked-in file
/// can be compared with a fresh rendering.
std::string renderNamesInventory(const TemplateSource& source);

} // namespace templatesource
