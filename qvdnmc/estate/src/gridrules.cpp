#include "gridrules.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/strings.h"
#include "dnmc/estate/estateentry.h"
#include "uiservices/uiservices.h"
#include "wbview/f1book.h"

namespace dnmc::estate {

void exclaim(CaseContext& ctx, const std::string& text) {
    ctx.ui.beep();
    ctx.ui.messageBox({text, kAppTitle, ui::Buttons::OK, ui::Icon::Exclamation});
}

void answerRefusedEntry(CaseContext& ctx, wbview::F1Book& grid, std::string& entry,
                        const std::string& validationText, int& action) {
    action = 0;
    const RefusedEntry decision = DecideRefusedEntry(entry, validationText);
    if (decision.message != 0) {
        exclaim(ctx, LoadResString(decision.message));
        grid.CancelEdit();
        return;
    }
    entry = decision.entry;
    action = 2;
}

} // namespace dnmc::estate
