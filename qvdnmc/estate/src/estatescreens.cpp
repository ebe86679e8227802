#include "dnmc/case/casecontext.h"
#include "dnmc/estate/estate.h"
#include "frmestatesub.h"
#include "frmstate.h"
#include "uiservices/uiservices.h"
#include "wbcore/error.h"

namespace dnmc {

EstateScreens::EstateScreens(CaseContext& ctx, QWidget* owner) : m_ctx(ctx), m_owner(owner) {}

EstateScreens::~EstateScreens() = default;

frmEstateSub& EstateScreens::loadEstateSub() {
    if (!m_estateSub) {
        m_estateSub = std::make_unique<frmEstateSub>(m_ctx, m_owner);
    }
    return *m_estateSub;
}

// A case without a name these windows read (a damaged or foreign workbook) ends the opening
// with the component's description instead of letting the error escape into the event loop.
template <typename F> void EstateScreens::guarded(F&& open) {
    try {
        open();
    } catch (const wb::WorkbookError& error) {
        m_ctx.ui.beep();
        m_ctx.ui.messageBox(
            {error.description(), kAppTitle, ui::Buttons::OK, ui::Icon::Exclamation});
    }
}

void EstateScreens::FuneralAdmin(Spouse spouse, OpenedBy openedBy) {
    guarded([&] { loadEstateSub().Open(EstateSchedule::FuneralAdmin, spouse, openedBy); });
}
void EstateScreens::GrossEstate(Spouse spouse, OpenedBy openedBy) {
    guarded([&] { loadEstateSub().Open(EstateSchedule::GrossEstate, spouse, openedBy); });
}
void EstateScreens::GrossEstateSchedule(int schedule, Spouse spouse, OpenedBy openedBy) {
    guarded([&] { loadEstateSub().OpenGrossEstateSchedule(schedule, spouse, openedBy); });
}
void EstateScreens::Marital(OpenedBy openedBy) {
    guarded([&] { loadEstateSub().Open(EstateSchedule::Marital, Spouse::First, openedBy); });
}
void EstateScreens::Charitable(Spouse spouse, OpenedBy openedBy) {
    guarded([&] { loadEstateSub().Open(EstateSchedule::Charitable, spouse, openedBy); });
}
void EstateScreens::PriorTrans(Spouse spouse, OpenedBy openedBy) {
    guarded([&] { loadEstateSub().Open(EstateSchedule::PriorTrans, spouse, openedBy); });
}

void EstateScreens::State(OpenedBy openedBy) {
    guarded([&] {
        if (!m_state) {
            m_state = std::make_unique<frmState>(m_ctx, m_owner);
        }
        m_state->Open(openedBy);
    });
}

} // namespace dnmc
