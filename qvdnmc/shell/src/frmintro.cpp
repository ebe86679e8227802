#include "dnmc/shell/frmintro.h"

#include "dnmc/case/formplacement.h"
#include "dnmc/shell/pictures.h"

#include <QPainter>

namespace dnmc {

frmIntro::frmIntro(ui::UiServices& services, std::function<void()> onTimer)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      Timer1(services, std::move(onTimer)) {
    setAttribute(Qt::WA_OpaquePaintEvent); // the picture covers every pixel
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    setWindowTitle(QString());
    // Drawn once and kept, so the picture survives being covered while the program is busy.
    m_picture = SplashPicture(size());
    CenterForm(*this);
    SetTopmost(*this, true);
    Timer1.arm(kTimerMs);
}

void frmIntro::Unload() {
    Timer1.cancel();
    hide();
    SetTopmost(*this, false);
    deleteLater();
}

void frmIntro::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

} // namespace dnmc
