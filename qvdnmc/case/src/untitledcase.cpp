/*
 * Points the case at the template, refreshes the caption through the context's call hook, then
 * reads the template into F1Book1 and returns its file type.
 */
#include "dnmc/case/untitledcase.h"

#include "wbview/f1book.h"

namespace dnmc {

int ReadTemplateAsUntitled(CaseContext& ctx) {
    ctx.CurrentFile = ctx.TemplatePath;
    call(ctx.calls.UpdateCaption);
    int fileType = 0;
    ctx.F1Book1.ReadFile(ctx.TemplatePath, fileType);
    return fileType;
}

} // namespace dnmc
