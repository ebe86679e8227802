#include "dnmc/shell/frmabout.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/formplacement.h"
#include "dnmc/case/version.h"
#include "dnmc/shell/pictures.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace dnmc {

namespace {

// A control's place and size, given in twips.
template <typename W> W* place(W* widget, int left, int top, int width, int height) {
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                        twipsToPixels(height));
    return widget;
}

// The places were laid out for a smaller system font: a label grows to a line of its own.
QLabel* fitHeight(QLabel* label) {
    const int line = label->fontMetrics().height() + 2;
    if (label->height() < line) {
        label->resize(label->width(), line);
    }
    return label;
}

QLabel* titleLabel(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    QFont font("Arial", 12);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0xC0)); // &H00C00000, dark blue
    label->setPalette(palette);
    return label;
}

} // namespace

frmAbout::frmAbout(CaseContext& ctx, std::function<void(QWidget*)> techSupport, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags), m_techSupport(std::move(techSupport)) {
    setWindowTitle(QStringLiteral("About Dunmarrow..."));
    setModal(true);

    Image1 = place(new QLabel(this), 195, 120, 615, 645);
    Image1->setPixmap(ProgramIcon(twipsToPixels(615)));
    Image1->setScaledContents(true);
    Label14 = fitHeight(place(titleLabel("Quorvane", this), 945, 45, 5085, 330));
    Label1 = fitHeight(place(titleLabel(kAppTitle, this), 960, 375, 5025, 300));
    Label3 = fitHeight(place(new QLabel(this), 915, 795, 2970, 225));
    Frame1 = place(new QFrame(this), 945, 2070, 4260, 990);
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Sunken);
    Label8 = fitHeight(place(new QLabel(Frame1), 165, 180, 3975, 180));
    Label9 = fitHeight(place(new QLabel(Frame1), 150, 405, 4020, 225));
    cmdOK = place(new QPushButton(QStringLiteral("OK"), this), 4905, 330, 1140, 345);
    cmdOK->setDefault(true);
    cmdOstrelle =
        place(new QPushButton(QStringLiteral("&Tech. Support"), this), 2070, 3360, 1710, 345);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdOstrelle, &QPushButton::clicked, this, [this] {
        if (m_techSupport) {
            m_techSupport(this);
        }
    });

    // The load event.
    Label3->setText(QString("Version %1.%2").arg(kVersionMajor).arg(kVersionMinor));
    Label8->setText(QString::fromStdString(ctx.RegisteredUserName));
    Label9->setText(QString::fromStdString(ctx.RegisteredCompanyName));
    // The outer size less the title bar the window manager draws above the inner area.
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips) - 26);
    CenterForm(*this);
}

} // namespace dnmc
