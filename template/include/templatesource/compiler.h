// Compiles the template's text source into a workbook of the workbook component, which
// writes it as DNMC.BDF (file type 5).
#pragma once

#include "templatesource/source.h"

#include <wbcore/workbook.h>

namespace templatesource {

/// The template workbook: every sheet with its cells (constants, and formulas with the values
/// a full recalculation gives them), cell formats (number format, yellow fill of overridable
/// inputs, protection, validation rule and tag, bold), view settings, column widths and row
/// heights, drawing objects, and every workbook name; sheet 1 is current. It is what the
/// program sees when it opens DNMC.BDF. Throws wb::WorkbookError when the workbook component
/// refuses a formula or a name.
wb::Workbook buildWorkbook(const TemplateSource& source);

} // namespace templatesource
