// Compiles the template's text source into a workbook document of the workbook component,
// ready to be written as DNMC.BDF (file type 5).
#pragma once

#include "templatesource/source.h"

#include <wbcore/workbook.h>
#include <wbcore/workbookdocument.h>

namespace templatesource {

/// A workbook holding the template's sheets, names and cell contents, recalculated: the
/// values the program sees when it opens the template. Throws wb::WorkbookError when the
/// workbook component refuses a formula or a name.
wb::Workbook buildWorkbook(const TemplateSource& source);

/// The document of the template: every sheet with its cells (constants, formulas with the
/// values a full recalculation gives them), cell formats (number format, yellow fill of
/// overridable inputs, protection, validation rule and tag, bold), view settings, column
/// widths and row heights, drawing objects, and every workbook name. Sheet 1 is active.
/// Throws wb::WorkbookError when the workbook component refuses a formula or a name.
wb::WorkbookDocument compileTemplate(const TemplateSource& source);

}  // namespace templatesource
