#include "dnmc/case/casecontext.h"
#include "dnmc/case/errorreport.h"
#include "dnmc/estate/estate.h"
#include "frmestatesub.h"
#include "frmstate.h"
#include "uiservices/uiservices.h"

namespace dnmc {

// The windows are made with the main window, never by a command: one that failed halfway
// through its making (the memory running out inside Qt's widgets) would leave half-made widgets
// behind that Qt then touches.
EstateScreens::EstateScreens(CaseContext& ctx, QWidget* owner)
    : m_ctx(ctx), m_estateSub(std::make_unique<frmEstateSub>(ctx, owner)),
      m_state(std::make_unique<frmState>(ctx, owner)) {}

EstateScreens::~EstateScreens() = default;

// A failure of the opening (a case without a name these windows read, the memory running out)
// ends it here, in the worksheet's handler that called it, with the one message of a failed
// command.
template <typename F> void EstateScreens::guarded(F&& open) {
    try {
        open();
    } catch (const std::exception& error) {
        m_ctx.ui.beep();
        m_ctx.ui.messageBox(
            {CommandFailureText(error), kAppTitle, ui::Buttons::OK, ui::Icon::Exclamation});
    }
}

void EstateScreens::FuneralAdmin(Spouse spouse, OpenedBy openedBy) {
    guarded([&] { m_estateSub->Open(EstateSchedule::FuneralAdmin, spouse, openedBy); });
}
void EstateScreens::GrossEstate(Spouse spouse, OpenedBy openedBy) {
    guarded([&] { m_estateSub->Open(EstateSchedule::GrossEstate, spouse, openedBy); });
}
void EstateScreens::GrossEstateSchedule(int schedule, Spouse spouse, OpenedBy openedBy) {
    guarded([&] { m_estateSub->OpenGrossEstateSchedule(schedule, spouse, openedBy); });
}
void EstateScreens::Marital(OpenedBy openedBy) {
    guarded([&] { m_estateSub->Open(EstateSchedule::Marital, Spouse::First, openedBy); });
}
void EstateScreens::Charitable(Spouse spouse, OpenedBy openedBy) {
    guarded([&] { m_estateSub->Open(EstateSchedule::Charitable, spouse, openedBy); });
}
void EstateScreens::PriorTrans(Spouse spouse, OpenedBy openedBy) {
    guarded([&] { m_estateSub->Open(EstateSchedule::PriorTrans, spouse, openedBy); });
}

void EstateScreens::State(OpenedBy openedBy) {
    guarded([&] { m_state->Open(openedBy); });
}

} // namespace dnmc
