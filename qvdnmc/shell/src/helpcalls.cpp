/*
 * Turns each help action into one request to the case's UI services for the case's help file.
 * Every request goes through askHelp, which keeps the wait cursor up while the request runs.
 */
#include "dnmc/shell/helpcalls.h"

#include "dnmc/case/casecontext.h"
#include "uiservices/uiservices.h"

#include <QApplication>
#include <QCursor>

namespace dnmc {

namespace {

void askHelp(CaseContext& ctx, const ui::HelpRequest& request) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The pointer comes back however the request ends.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    ctx.ui.showHelp(request);
}

} // namespace

void ShowHelpContents(CaseContext& ctx, QWidget*) {
    // Only the Context request carries a topic number; the other commands pass zero and an empty
    // last field.
    askHelp(ctx, {ui::HelpCommand::Contents, ctx.HelpFile, 0, {}});
}

void ShowHelpSearch(CaseContext& ctx, QWidget*) {
    askHelp(ctx, {ui::HelpCommand::PartialKey, ctx.HelpFile, 0, {}});
}

void ShowHelpContext(CaseContext& ctx, QWidget*, std::int32_t context) {
    askHelp(ctx, {ui::HelpCommand::Context, ctx.HelpFile, context, {}});
}

void CloseHelp(CaseContext& ctx, QWidget*) {
    askHelp(ctx, {ui::HelpCommand::Quit, ctx.HelpFile, 0, {}});
}

} // namespace dnmc
