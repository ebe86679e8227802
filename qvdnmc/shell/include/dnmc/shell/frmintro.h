// The splash window: the product picture while the program starts. It closes itself 4000 ms
// after it was loaded, or earlier when the main window closes it (CaseContext::SplashShowing
// tells whether it is still shown; every closer goes through the main window's CloseSplash).
#pragma once

#include "uiservices/uiservices.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace dnmc {

class frmIntro : public QWidget {
public:
    /// Loads the window: centred on the screen, kept above the others, Timer1 started.
    /// `onTimer` runs at Timer1's tick (it sets SplashShowing False and unloads the window).
    frmIntro(ui::UiServices& services, std::function<void()> onTimer);

    /// Unloads the window: Timer1 stopped, no longer kept on top, hidden and deleted once the
    /// running handler has returned.
    void Unload();

    /// Outer size in twips.
    static constexpr int kWidthTwips = 8970;
    static constexpr int kHeightTwips = 5970;
    static constexpr int kTimerMs = 4000;

    ui::OneShotTimer Timer1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

} // namespace dnmc
