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

void EstateScreens::FuneralAdmin() {
    guarded([&] { loadEstateSub().Open(EstateSchedule::FuneralAdmin); });
}
void EstateScreens::GrossEstate() {
    guarded([&] { loadEstateSub().Open(EstateSchedule::GrossEstate); });
}
void EstateScreens::GrossEstateSchedule(int schedule, bool survivingSpouse) {
    guarded([&] { loadEstateSub().Open(EstateSchedule::GrossEstate, schedule, survivingSpouse); });
}
void EstateScreens::Marital() {
    guarded([&] { loadEstateSub().Open(EstateSchedule::Marital); });
}
void EstateScreens::Charitable() {
    guarded([&] { loadEstateSub().Open(EstateSchedule::Charitable); });
}
void EstateScreens::PriorTrans() {
    guarded([&] { loadEstateSub().Open(EstateSchedule::PriorTrans); });
}

void EstateScreens::State() {
    guarded([&] {
        if (!m_state) {
            m_state = std::make_unique<frmState>(m_ctx, m_owner);
        }
        m_state->Open();
    });
}

} // namespace dnmc
