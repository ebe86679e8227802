#include "dnmc/shell/frmktrv.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/formplacement.h"
#include "dnmc/case/settingsstore.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/shell/pictures.h"
#include "uiservices/uiservices.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace dnmc {

namespace {

struct Presentation {
    const char* label;
    const char* page; ///< the web page, shipped in the program folder
    const char* deck; ///< the slide show, opened too when the user has put it there
    QColor accent;
};
const Presentation kPresentations[] = {
    {"Spousal Property Transfers", "SpousalPropTrnsfr.htm", "SpousalPropTrnsfr.ppt",
     QColor(176, 120, 20)},
    {"Charitable Remainder Trusts", "CharitableRemainderTrusts.htm",
     "CharitableRemainderTrusts.ppt", QColor(30, 110, 70)},
};

} // namespace

frmKTRV::frmKTRV(CaseContext& ctx, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Presentation Navigator"));
    setModal(true);
    // The window manager draws its frame around this: the box at the bottom needs the room.
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));

    Picture1 = new QLabel(this);
    Picture1->setGeometry(0, 0, twipsToPixels(8655), twipsToPixels(6135));
    Picture1->setPixmap(NavigatorBackground(Picture1->size()));

    const char* labels[3] = {kPresentations[0].label, kPresentations[1].label, "Guided Tour"};
    const QColor accents[3] = {kPresentations[0].accent, kPresentations[1].accent,
                               QColor(16, 60, 130)};
    const int tops[3] = {720, 1320, 1920};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(this);
        button->setGeometry(twipsToPixels(240), twipsToPixels(tops[i]), twipsToPixels(3255),
                            twipsToPixels(375));
        // A picture button: the picture carries the label.
        button->setFlat(true);
        button->setIcon(QIcon(NavigatorButtonPicture(button->size(), labels[i], accents[i])));
        button->setIconSize(button->size());
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
        button->setAccessibleName(QString::fromUtf8(labels[i]));
        button->setToolTip(QString::fromUtf8(labels[i]));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<std::size_t>(i)] = button;
    }

    Check1 = new QCheckBox(QStringLiteral("Do not show at start up"), this);
    Check1->setGeometry(twipsToPixels(240), twipsToPixels(5160), twipsToPixels(2535) + 20,
                        std::max(twipsToPixels(255), Check1->sizeHint().height()));
    Check1->setAutoFillBackground(true); // the window's background colour behind black text
    QPalette palette = Check1->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    Check1->setPalette(palette);

    // The load event.
    CenterForm(*this);
    Check1->setChecked(GetShowNavigatorFlag() != 0);
}

void frmKTRV::Command1_Click(int index) {
    if (index == 2) {
        m_ctx.ui.showHelp({ui::HelpCommand::Context, kTourFile, kTourContext, {}});
        return;
    }
    const Presentation& show = kPresentations[index];
    // Both open with the desktop's handler by their full paths, so a folder with blanks reaches
    // it whole. The slide decks are not shipped; one the user has put beside the program opens
    // too, and a missing one is passed over without a word.
    m_ctx.ui.openDocument(m_ctx.AppFolder + show.page);
    const std::string deck = m_ctx.AppFolder + show.deck;
    if (FileExists(deck)) {
        m_ctx.ui.openDocument(deck);
    }
}

void frmKTRV::done(int result) {
    SetShowNavigatorFlag(Check1->isChecked() ? 1 : 0);
    QDialog::done(result);
}

} // namespace dnmc
