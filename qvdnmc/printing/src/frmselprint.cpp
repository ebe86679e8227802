#include "frmselprint.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/errorreport.h"
#include "dnmc/case/formplacement.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/printing/printing.h"
#include "dnmc/printing/printjobs.h"
#include "indextab.h"
#include "uiservices/uiservices.h"
#include "wbview/f1book.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dnmc {

namespace {

// Sizes of the window in twips.
constexpr int kWidthTwips = 8145;
constexpr int kHeightTwips = 5850;
// Back colour &H00C0C0C0.
const QColor kBackColor(0xC0, 0xC0, 0xC0);

QFont boldFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    return font;
}

QLabel* heading(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFont(boldFont(label));
    return label;
}

} // namespace

frmSelPrint::frmSelPrint(Printing& printing, CaseContext& ctx, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags), m_printing(printing), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Select Sheets to Print"));
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackColor);
    palette.setColor(QPalette::Button, kBackColor);
    setPalette(palette);
    setAutoFillBackground(true);

    SSSelPrnTabs = new IndexTab(this);
    SSSelPrnTabs->addTab(makeEstateTab(), QStringLiteral("Estate Tax"));
    SSSelPrnTabs->addTab(makeListTab(1, {"Gift Tax Worksheet", "Net Gift Calculation"}),
                         QStringLiteral("Gift Tax"));
    SSSelPrnTabs->addTab(makeCharitableTab(), QStringLiteral("Charitable Trusts"));
    SSSelPrnTabs->addTab(makeListTab(3, {"Inclusion Ratio for a Direct Skip",
                                         "Inclusion Ratio for a Transfer to a Trust",
                                         "Simple calculation of potential GST tax",
                                         "Cost of Generation Skipping Transfer",
                                         "Generation-Skipping Transfer Tax Exemption Allocation",
                                         "Allocation of General Trust Expenses to a Terminated "
                                         "Interest"}),
                         QStringLiteral("Generation Skipping"));
    SSSelPrnTabs->addTab(makeListTab(4, {"Grantor Retained Annuity Trust",
                                         "Grantor Retained UniTrust", "Personal Residence Trust"}),
                         QStringLiteral("Grantor Trusts"));
    SSSelPrnTabs->addTab(makeListTab(5, {"Retained Life Estate", "Annuity Payable for Life",
                                         "Annuity Payable for a Term of Years"}),
                         QStringLiteral("Annuities / Life Estate"));
    // F1 shows the topic of the tab on view.
    OnHelpKey(*this, [this] {
        if (m_helpContext != 0) {
            call(m_ctx.calls.ShowHelpContext, m_helpContext);
        }
    });

    btnSelPrnOK = new QPushButton(QStringLiteral("Print"), this);
    btnSelPrnCancel = new QPushButton(QStringLiteral("Return to Worksheets (do not print)"), this);
    for (QPushButton* button : {btnSelPrnOK, btnSelPrnCancel}) {
        button->setFont(boldFont(button));
        button->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSelPrnOK);
    buttons->addSpacing(24);
    buttons->addWidget(btnSelPrnCancel);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(SSSelPrnTabs, 1);
    layout->addLayout(buttons);

    SSSelPrnTabs->TabClick = [this] { SSSelPrnTabs_TabClick(); };
    connect(btnSelPrnOK, &QPushButton::clicked, this, [this] { btnSelPrnOK_Click(); });
    connect(btnSelPrnCancel, &QPushButton::clicked, this, [this] { btnSelPrnCancel_Click(); });
    connect(btnNonZero, &QPushButton::clicked, this, [this] { btnNonZero_Click(); });
    connect(chkTab0PrintAll, &QCheckBox::toggled, this, [this] { chkTab0PrintAll_Click(); });

    Load();
}

void frmSelPrint::Load() {
    m_unload = false;
    SSSelPrnTabs->CurrentTab(0);
    m_helpContext = printing::helpContextOfTab(0).value_or(0);
    chkTab0PrintAll->setChecked(false);
    for (int tab = 0; tab < 6; ++tab) {
        for (QCheckBox* box : boxesOf(tab)) {
            box->setChecked(false);
        }
    }
    chkTab0[0]->setChecked(true);
    CenterForm();
}

QCheckBox* frmSelPrint::makeBox(int tab, int index, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    boxesOf(tab)[static_cast<std::size_t>(index)] = box;
    return box;
}

std::span<QCheckBox*> frmSelPrint::boxesOf(int tab) {
    switch (tab) {
    case 0:
        return chkTab0;
    case 1:
        return chkTab1;
    case 2:
        return chkTab2;
    case 3:
        return chkTab3;
    case 4:
        return chkTab4;
    case 5:
        return chkTab5;
    default:
        return {};
    }
}

QWidget* frmSelPrint::makeEstateTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(16);
    int row = 0;
    // Left column: the worksheet, its sub-screens and the marital deduction; right column: the
    // chart, the gross estate detail and the section 303 redemption.
    grid->addWidget(makeBox(0, 0, "Estate Tax: Main Worksheet", page), row, 0);
    grid->addWidget(makeBox(0, 8, "Estate Distribution Pie Chart", page), row++, 1);
    grid->addWidget(makeBox(0, 1, "Estate Tax: Subsidiary Input Screens", page), row, 0);
    grid->addWidget(makeBox(0, 10, "Estate Tax: Gross Estate Detail", page), row++, 1);
    auto* screens = new QLabel(QStringLiteral("Funeral and Administrative Expenses\n"
                                              "Charitable Bequests\n"
                                              "Credit for Tax on Prior Transfers"),
                               page);
    screens->setContentsMargins(22, 0, 0, 0);
    grid->addWidget(screens, row, 0);
    grid->addWidget(makeBox(0, 11, "Section 303 Redemption", page), row++, 1, Qt::AlignTop);
    grid->addWidget(makeBox(0, 9, "Estate Tax: Marital Deduction", page), row++, 0);
    grid->setRowMinimumHeight(row++, 8);

    grid->addWidget(heading("Estate tax proof schedules....", page), row, 0);
    grid->addWidget(heading("Rate Tables...", page), row++, 1);
    grid->addWidget(makeBox(0, 2, "Distribution of Estate", page), row, 0);
    grid->addWidget(makeBox(0, 5, "Rates and Exclusion Amount Table", page), row++, 1);
    grid->addWidget(makeBox(0, 3, "State Death/Inheritance Tax", page), row, 0);
    grid->addWidget(makeBox(0, 6, "Maximum Credit for State Taxes", page), row++, 1);
    grid->addWidget(makeBox(0, 4, "Prior Transfers", page), row, 0);
    grid->addWidget(makeBox(0, 7, "State Death/Inheritance Tax Table", page), row++, 1);

    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, row++, 0, 1, 2);
    chkTab0PrintAll = new QCheckBox(QStringLiteral("Print All Worksheets"), page);
    grid->addWidget(chkTab0PrintAll, row++, 0);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* frmSelPrint::makeListTab(int tab, std::initializer_list<const char*> captions) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    int index = 0;
    for (const char* caption : captions) {
        column->addWidget(makeBox(tab, index++, caption, page));
    }
    column->addStretch(1);
    return page;
}

QWidget* frmSelPrint::makeCharitableTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setSpacing(4);
    static constexpr const char* kFamilies[] = {
        "Charitable Remainder Annuity Trusts", "Charitable Remainder Unitrusts",
        "Charitable Lead Annuity Trusts", "Charitable Lead Unitrusts", "Pooled Income Funds"};
    static constexpr const char* kTerms[] = {"Life of One Individual", "Lives of Two Individuals",
                                             "Term of Years"};
    int index = 0;
    for (int family = 0; family < 5; ++family) {
        auto* frame = new QGroupBox(QString::fromUtf8(kFamilies[family]), page);
        frame->setFont(boldFont(frame));
        auto* boxes = new QVBoxLayout(frame);
        boxes->setContentsMargins(8, 2, 8, 2);
        boxes->setSpacing(0);
        const int terms = family == 4 ? 2 : 3; // pooled income funds have no term of years
        for (int term = 0; term < terms; ++term) {
            QCheckBox* box = makeBox(2, index++, kTerms[term], frame);
            QFont plain = frame->font();
            plain.setBold(false);
            box->setFont(plain);
            boxes->addWidget(box);
        }
        grid->addWidget(frame, family / 2, family % 2, Qt::AlignTop);
    }
    btnNonZero = new QPushButton(
        QStringLiteral("Check off all trusts with non-zero remainder, lead, or annuity interest"),
        page);
    btnNonZero->setAutoDefault(false);
    grid->addWidget(btnNonZero, 3, 0, 1, 2);
    grid->setRowStretch(2, 1);
    return page;
}

void frmSelPrint::CenterForm() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - frameGeometry().width()) / 2,
         area.top() + (area.height() - frameGeometry().height()) / 2);
}

int frmSelPrint::CurrentTab() const {
    return SSSelPrnTabs->CurrentTab();
}

QCheckBox* frmSelPrint::box(int tab, int index) const {
    const auto boxes = const_cast<frmSelPrint*>(this)->boxesOf(tab);
    return index >= 0 && index < static_cast<int>(boxes.size())
               ? boxes[static_cast<std::size_t>(index)]
               : nullptr;
}

std::vector<bool> frmSelPrint::ticked(int tab) const {
    std::vector<bool> flags;
    for (int i = 0; i < printing::boxCount(tab); ++i) {
        flags.push_back(box(tab, i)->isChecked());
    }
    return flags;
}

void frmSelPrint::SSSelPrnTabs_TabClick() {
    if (const auto context = printing::helpContextOfTab(CurrentTab())) {
        m_helpContext = *context;
    }
}

void frmSelPrint::btnSelPrnOK_Click() {
    if (m_printing.isPrinting()) {
        return;
    }
    const int tab = CurrentTab();
    const std::vector<bool> flags = ticked(tab);
    if (printing::pageCount(tab, flags) == 0) {
        // Nothing to print: the dialog only hides and keeps its ticks and its tab.
        m_unload = false;
        done(QDialog::Rejected);
        call(m_ctx.calls.Show);
        return;
    }
    m_printing.setPrintJobs(printing::printJobs(tab, flags));
    m_printing.PrintSheets();
    m_unload = true;
    done(QDialog::Accepted);
    call(m_ctx.calls.Show);
}

void frmSelPrint::btnSelPrnCancel_Click() {
    if (m_printing.isPrinting()) {
        return;
    }
    m_unload = true;
    done(QDialog::Rejected);
    call(m_ctx.calls.Show);
    call(m_ctx.calls.ArmFocusTimer, 10);
}

void frmSelPrint::btnNonZero_Click() {
    const auto trusts = printing::nonZeroBoxes();
    try {
        for (std::size_t i = 0; i < trusts.size(); ++i) {
            const std::string reference = m_ctx.F1Book1.DefinedName(trusts[i].name);
            const double value =
                m_ctx.F1Book1.NumberSRC(trusts[i].sheet, GetRow(reference), GetCol(reference));
            chkTab2.at(i)->setChecked(value != 0);
        }
    } catch (const wb::WorkbookError& error) {
        // Only a case without one of the trusts' names gets here: the program's error report
        // names it, and the boxes ticked so far stay as they are.
        m_ctx.ui.messageBox({ErrorReportText(error, "btnNonZero_Click"), kAppTitle, ui::Buttons::OK,
                             ui::Icon::Exclamation});
    }
}

void frmSelPrint::chkTab0PrintAll_Click() {
    for (QCheckBox* box : chkTab0) {
        box->setChecked(chkTab0PrintAll->isChecked());
    }
}

void frmSelPrint::reject() {
    btnSelPrnCancel_Click();
}

} // namespace dnmc
