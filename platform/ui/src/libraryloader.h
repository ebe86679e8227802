// Loading a shared library of ours by absolute path and resolving one export.
#pragma once

#include "uiservices/uiservices.h"

namespace ui::detail {

/// dlopen of an absolute path (RTLD_NOW | RTLD_LOCAL), then dlsym. A relative or bare name is
/// refused without a search. The handle is never closed: the export stays valid until the
/// program ends.
LoadedExport loadExportFromFile(const std::string& libraryPath, const std::string& name);

} // namespace ui::detail
