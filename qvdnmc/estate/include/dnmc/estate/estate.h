// The estate sub-screens and the state death tax dialog, opened from the estate worksheet.
#pragma once

#include "dnmc/case/drilldown.h"

#include <memory>

class QWidget;

namespace dnmc {

class CaseContext;
class frmEstateSub;
class frmState;

class EstateScreens {
public:
    /// `owner` is the main window, which the modal windows belong to; it outlives this object
    /// (the main window owns it). Makes the windows, as views of F1Book1 (whose title must be
    /// set).
    EstateScreens(CaseContext& ctx, QWidget* owner);
    ~EstateScreens();

    // Each opener shows its window modally and returns when the user has closed it. The
    // windows are made with this object and stay, hidden between uses, for the whole run. A
    // failure of the opening is told in one message in plain words.
    // `spouse`: whose line of the estate worksheet opened the window; it starts on that
    // spouse's column. `openedBy`: a window that a key typed on the line opened takes no
    // typed key until the preparer chooses one of its lines (estate/src/typeaheadguard.h).
    void FuneralAdmin(Spouse spouse, OpenedBy openedBy);
    void GrossEstate(Spouse spouse, OpenedBy openedBy);
    /// The Gross Estate Detail with the active cell on the line of schedule 1 to 9 (A to I)
    /// in the spouse's column; any other number opens it as GrossEstate does.
    void GrossEstateSchedule(int schedule, Spouse spouse, OpenedBy openedBy);
    /// The marital bequests are the first spouse's alone.
    void Marital(OpenedBy openedBy);
    void Charitable(Spouse spouse, OpenedBy openedBy);
    void PriorTrans(Spouse spouse, OpenedBy openedBy);
    /// The state death tax dialog shows both spouses' amounts alike.
    void State(OpenedBy openedBy);

    /// The windows.
    frmEstateSub* estateSub() const { return m_estateSub.get(); }
    frmState* stateDialog() const { return m_state.get(); }

private:
    template <typename F> void guarded(F&& open);

    CaseContext& m_ctx;
    std::unique_ptr<frmEstateSub> m_estateSub;
    std::unique_ptr<frmState> m_state;
};

} // namespace dnmc
