// The template as the open case, untitled: where a read fails or a file is refused, every
// routine puts the template in its place this one way.
#pragma once

#include "dnmc/case/casecontext.h"

namespace dnmc {

/// CurrentFile becomes TemplatePath, the caption follows it, and the template is read into
/// F1Book1. Returns the file type read. Whatever the read raises goes to the caller, with
/// CurrentFile already naming the template. The view switches and the new-case set-up around
/// it are the caller's.
int ReadTemplateAsUntitled(CaseContext& ctx);

} // namespace dnmc
