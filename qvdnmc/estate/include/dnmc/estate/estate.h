// The estate sub-screens and the state death tax dialog, opened from the estate worksheet.
#pragma once

#include <memory>

class QWidget;

namespace dnmc {

class CaseContext;
class frmEstateSub;
class frmState;

class EstateScreens {
public:
    /// `owner` is the main window, which the modal windows belong to; it outlives this object
    /// (the main window owns it).
    EstateScreens(CaseContext& ctx, QWidget* owner);
    ~EstateScreens();

    // Each opener shows its window modally and returns when the user has closed it. The
    // first one loads its window, which then stays, hidden between uses, for the whole run.
    void FuneralAdmin();
    void GrossEstate();
    /// The Gross Estate Detail with the active cell on the line of schedule 1 to 9 (A to I)
    /// in the first spouse's or the surviving spouse's column; any other number opens it as
    /// GrossEstate does.
    void GrossEstateSchedule(int schedule, bool survivingSpouse);
    void Marital();
    void Charitable();
    void PriorTrans();
    void State();

    /// The windows once an opener has loaded them; null before.
    frmEstateSub* estateSub() const { return m_estateSub.get(); }
    frmState* stateDialog() const { return m_state.get(); }

private:
    frmEstateSub& loadEstateSub();
    template <typename F> void guarded(F&& open);

    CaseContext& m_ctx;
    QWidget* m_owner;
    std::unique_ptr<frmEstateSub> m_estateSub;
    std::unique_ptr<frmState> m_state;
};

} // namespace dnmc
