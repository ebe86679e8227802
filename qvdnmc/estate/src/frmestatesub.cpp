#include "frmestatesub.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/cellmarks.h"
#include "dnmc/case/entrytext.h"
#include "dnmc/case/figurecells.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/standardview.h"
#include "dnmc/case/strings.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/estate/estateentry.h"
#include "gridrules.h"
#include "placing.h"
#include "typeaheadguard.h"
#include "uiservices/uiservices.h"
#include "wbview/f1book.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

namespace dnmc {

namespace {

constexpr EstateSubscreen kSubscreens[] = {
    {"Funeral and Administrative Expenses", 18000, 3, 8, 4, 2, 3, 2, "C5", 5, 3,
     EstateSubscreen::Layout::Standard},
    {"Gross Estate Detail", 14000, 3, 47, 4, 2, 28, 2, "C30", 30, 3,
     EstateSubscreen::Layout::GrossEstate},
    {"Marital Bequests", 1230, 29, 137, 6, 4, 117, 2, "F121", 121, 6,
     EstateSubscreen::Layout::Marital},
    {"Charitable Bequests", 1220, 3, 12, 4, 2, 9, 2, "C11", 11, 3,
     EstateSubscreen::Layout::Standard},
    {"Credit for Tax on Prior Transfers", 1240, 3, 26, 4, 2, 21, 2, "C23", 23, 3,
     EstateSubscreen::Layout::Standard},
};

/// The gross estate's nine schedules A to I stand on rows 32 to 40, below their total.
constexpr int kGrossEstateSchedules = 9;
constexpr int kFirstScheduleRow = 32;

constexpr int kMaritalSheet = sheets::EstateGraph;
constexpr int kScheduleSheet = sheets::EstateSub;

// The standard view of the sub-screens' grid: without scroll bars, and with switches 21 and
// 23 on only for the gross estate.
StandardView subscreenView(bool grossEstate) {
    return {.stored21 = grossEstate,
            .reinstateFormula = grossEstate,
            .hScrollMode = 0,
            .vScrollMode = 0};
}

/// The yellow defaults of the sub-screens: a cell's workbook name and the name of the default
/// formula that F7 writes back into it. A typed amount replaces the default until then.
struct ScreenDefault {
    const char* cell;
    const char* formula;
};
constexpr ScreenDefault kScreenDefaults[] = {
    {"dcGrossEst_H", "dcGrossEstO_H"},
    {"dcGrossEst_W", "dcGrossEstO_W"},
    {"dcMaritalResidual", "dc_doMaritalResidual"},
    {"dcMaritalBypass", "dc_doMaritalBypass"},
};

/// The height the window's caption bar and borders take from the sizes the layouts give.
constexpr int kCaptionTwips = 360;
/// The buttons' size (twips).
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;

} // namespace

const EstateSubscreen& subscreenOf(EstateSchedule schedule) {
    return kSubscreens[static_cast<int>(schedule)];
}

frmEstateSub::frmEstateSub(CaseContext& ctx, QWidget* owner)
    : QDialog(owner, kFixedDialogFlags), m_ctx(ctx) {
    setWindowTitle("Estate Tax");
    setModal(true);
    OnHelpKey(*this, [this] { cmdHelp_Click(); });

    F1EstVue = new wbview::F1Book(ctx.ui, this);
    F1EstVue->move(0, 0);

    // The marital method: three options laid over B130:D134 of sheet 29 when it is shown.
    fraMaritalMethod = new QWidget(this);
    fraMaritalMethod->setAutoFillBackground(true);
    fraMaritalMethod->hide();
    m_maritalGroup = new QButtonGroup(this);
    const char* captions[] = {"Combination of marital deduction and bypass trust",
                              "Dollar amount of residual estate to spouse",
                              "Percentage of residual estate to spouse"};
    const int widths[] = {4575, 3855, 3855};
    for (int i = 0; i < 3; ++i) {
        optMaritalMethod[i] = new QRadioButton(captions[i], fraMaritalMethod);
        optMaritalMethod[i]->setFont(QFont("Arial", 9));
        optMaritalMethod[i]->setAutoFillBackground(true);
        estate::placeTwips(*optMaritalMethod[i], 120, 0, widths[i], 255);
        m_maritalGroup->addButton(optMaritalMethod[i], i);
    }
    connect(m_maritalGroup, &QButtonGroup::idClicked, this,
            [this](int index) { optMaritalMethod_Click(index); });

    cmdOK = new QPushButton("OK", this);
    cmdHelp = new QPushButton("Help", this);
    for (QPushButton* button : {cmdOK, cmdHelp}) {
        button->setAutoDefault(false);
        button->resize(twipsToPixels(kButtonWidth), twipsToPixels(kButtonHeight));
    }
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });

    wbview::F1BookEvents& e = F1EstVue->events;
    e.CellClick = [this](int row, int col) { F1EstVue_CellClick(row, col); };
    e.CellEditEnding = [this](std::string& entry, bool& cancel) {
        F1EstVue_CellEditEnding(entry, cancel);
    };
    e.EntryRejected = [this](std::string& entry, int sheet, int row, int col,
                             const std::string& text, int& action) {
        F1EstVue_EntryRejected(entry, sheet, row, col, text, action);
    };
    e.CellKeyDown = [this](int& keyCode, int shift) { F1EstVue_KeyDown(keyCode, shift); };
    e.CellKeyPress = [this](int& keyAscii) { F1EstVue_KeyPress(keyAscii); };
    e.LostFocus = [this] { F1EstVue->EndEdit(); };
    e.ViewChanged = [this] { F1EstVue_ViewChanged(); };

    // Load: once per run.
    CenterForm(*this);
    F1EstVue->Attach("F1Book1");
}

frmEstateSub::~frmEstateSub() = default;

// --- opening -------------------------------------------------------------------------------------

void frmEstateSub::Open(EstateSchedule schedule, Spouse spouse, OpenedBy openedBy) {
    open(schedule, 0, spouse, openedBy);
}

void frmEstateSub::OpenGrossEstateSchedule(int schedule, Spouse spouse, OpenedBy openedBy) {
    const bool named = schedule >= 1 && schedule <= kGrossEstateSchedules;
    open(EstateSchedule::GrossEstate, named ? kFirstScheduleRow + schedule - 1 : 0, spouse,
         openedBy);
}

void frmEstateSub::open(EstateSchedule schedule, int row, Spouse spouse, OpenedBy openedBy) {
    const EstateSubscreen& s = subscreenOf(schedule);
    wbview::F1Book& v = *F1EstVue;
    const bool gross = s.layout == EstateSubscreen::Layout::GrossEstate;
    v.Sheet(s.sheet);
    ApplyStandardView(v, subscreenView(gross), [&] {
        v.MaxRow(s.maxRow);
        v.MaxCol(s.maxCol);
        v.FixedCols(s.fixedCols);
        if (s.layout == EstateSubscreen::Layout::Standard) {
            v.FixedRow(s.fixedRow);
            v.FixedRows(s.fixedRows);
        } else {
            v.FixedRows(s.fixedRows);
            v.FixedRow(s.fixedRow);
        }
    });
    v.Selection(s.startCell);
    v.SetActiveCell(s.startRow, s.startCol);
    // The line the window starts on stands in the column of the spouse whose line opened it
    // (the surviving spouse's is the next one), so that what is typed there is that spouse's.
    const int startRow = row != 0 ? row : s.startRow;
    const int startCol = spouse == Spouse::Surviving ? s.startCol + 1 : s.startCol;
    if (startRow != s.startRow || startCol != s.startCol) {
        v.SetSelection(startRow, startCol, startRow, startCol);
        v.SetActiveCell(startRow, startCol);
    }
    v.ShowActiveCell();
    if (s.layout == EstateSubscreen::Layout::Marital) {
        v.LeftCol(5);
    }
    setWindowTitle(s.caption);
    m_helpContext = s.helpContext;
    switch (s.layout) {
    case EstateSubscreen::Layout::Standard:
        SetStandardSubscreen();
        break;
    case EstateSubscreen::Layout::GrossEstate:
        SetGrossEstateSubscreen();
        break;
    case EstateSubscreen::Layout::Marital:
        SetMaritalSubscreen();
        break;
    }
    // Keys typed on the worksheet line that opened the window were meant for that line: the
    // window opens with its line active and unchanged, and takes no key until a line is chosen.
    estate::ExecDroppingTypeahead(*this, m_ctx.ui, openedBy, {F1EstVue});
}

void frmEstateSub::setWindowSizeTwips(int width, int height) {
    setFixedSize(twipsToPixels(width), twipsToPixels(height - kCaptionTwips));
}

void frmEstateSub::placeButtons(int top, int okLeft, int helpLeft) {
    cmdOK->move(twipsToPixels(okLeft), twipsToPixels(top));
    cmdHelp->move(twipsToPixels(helpLeft), twipsToPixels(top));
}

void frmEstateSub::SetStandardSubscreen() {
    fraMaritalMethod->hide();
    setWindowSizeTwips(7500, 3015);
    F1EstVue->Width(7495);
    F1EstVue->Height(2040);
    placeButtons(2190, 2160, 4050);
    SetSheetProperties();
}

void frmEstateSub::SetGrossEstateSubscreen() {
    fraMaritalMethod->hide();
    setWindowSizeTwips(7500, 7000);
    F1EstVue->Width(7495);
    F1EstVue->Height(6000);
    placeButtons(6150, 2160, 4050);
    SetSheetProperties();
    F1EstVue->ViewOption(wbview::kViewReinstateFormula, true);
}

void frmEstateSub::SetSheetProperties() {
    wbview::F1Book& v = *F1EstVue;
    v.Sheet(kScheduleSheet);
    ApplyStandardView(v, subscreenView(false));
    v.ViewOption(wbview::kViewStored109, false);
    v.ViewOption(wbview::kViewStored110, false);
    v.Call(wbview::kCallStored242, {15, 20, 1});
    v.ShowActiveCell();
}

void frmEstateSub::SetMaritalSubscreen() {
    wbview::F1Book& v = *F1EstVue;
    if (v.Sheet() != kMaritalSheet) {
        return;
    }
    int viewHeight = 100;
    for (int row = 117; row <= 137; ++row) {
        viewHeight += v.RowHeight(row);
    }
    int viewWidth = 150;
    for (int col = 1; col <= 6; ++col) {
        viewWidth += v.ColWidth(col);
    }
    setWindowSizeTwips(viewWidth, viewHeight + 975);
    v.Width(viewWidth);
    v.Height(viewHeight);
    placeButtons(viewHeight + 150, 2300, 4300);

    // The option of the stored method; a value other than 1, 2 or 3 names none, and then no
    // option is shown chosen.
    int row = 0;
    int col = 0;
    int index = -1;
    if (maritalMethodCell(row, col)) {
        const double method = std::round(v.NumberSRC(kMaritalSheet, row, col) - 1);
        if (method >= 0 && method <= 2) {
            index = static_cast<int>(method);
        }
    }
    if (index >= 0) {
        optMaritalMethod[index]->setChecked(true);
    } else if (QAbstractButton* checked = m_maritalGroup->checkedButton()) {
        m_maritalGroup->setExclusive(false);
        checked->setChecked(false);
        m_maritalGroup->setExclusive(true);
    }
}

bool frmEstateSub::maritalMethodCell(int& row, int& col) const {
    try {
        const std::string definition = F1EstVue->DefinedName("dcMaritalMethod");
        row = GetRow(definition);
        col = GetCol(definition);
    } catch (const wb::WorkbookError&) {
        return false;
    }
    return row >= 1 && col >= 1;
}

// Lays the option group over B130:D134 whenever the marital view's visible part changes.
void frmEstateSub::F1EstVue_ViewChanged() {
    wbview::F1Book& v = *F1EstVue;
    if (v.Sheet() != kMaritalSheet) {
        return;
    }
    fraMaritalMethod->hide();
    v.ViewOption(wbview::kViewStored15, false);
    const wbview::TwipsRect area = v.RangeToTwips(130, 2, 134, 4);
    fraMaritalMethod->setGeometry(v.x() + twipsToPixels(area.left), v.y() + twipsToPixels(area.top),
                                  twipsToPixels(area.width), twipsToPixels(area.height));
    const int h130 = v.RowHeight(130);
    const int h131 = v.RowHeight(131);
    const int h132 = v.RowHeight(132);
    const int h133 = v.RowHeight(133);
    const int tops[] = {0, h130 + h131, h130 + h131 + h132 + h133};
    const int heights[] = {h130, h132, v.RowHeight(134)};
    const int widths[] = {4575, 3855, 3855};
    const QColor back = estate::colorOf(v.GridBackColor());
    QPalette palette = fraMaritalMethod->palette();
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::Button, back);
    fraMaritalMethod->setPalette(palette);
    for (int i = 0; i < 3; ++i) {
        estate::placeTwips(*optMaritalMethod[i], 120, tops[i], widths[i], heights[i]);
        optMaritalMethod[i]->setPalette(palette);
    }
    fraMaritalMethod->show();
    fraMaritalMethod->raise();
}

void frmEstateSub::optMaritalMethod_Click(int index) {
    int row = 0;
    int col = 0;
    if (index < 0 || index > 2 || !maritalMethodCell(row, col)) {
        return;
    }
    const double method = index + 1;
    if (F1EstVue->NumberSRC(kMaritalSheet, row, col) != method ||
        F1EstVue->TypeRC(row, col) == wb::TypeFormula) {
        m_ctx.DirtyFlag = true;
    }
    F1EstVue->NumberSRC(kMaritalSheet, row, col, method);
}

// --- life cycle ----------------------------------------------------------------------------------

void frmEstateSub::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    F1EstVue->MousePointer(wbview::kPointerArrow);
    F1EstVue->SetFocus();
    CenterForm(*this);
}

void frmEstateSub::closeEvent(QCloseEvent* event) {
    // The window's close box does what OK does: OK is the way out that puts the main view back.
    event->ignore();
    reject();
}

void frmEstateSub::reject() {
    if (isVisible()) {
        cmdOK_Click();
    }
}

void frmEstateSub::cmdOK_Click() {
    F1EstVue->SetFocus();
    call(m_ctx.calls.SetMaritalSheet);
    done(QDialog::Accepted); // hides the window and ends the opener's modal showing
    call(m_ctx.calls.Show);
    m_ctx.F1Book1.SetFocus();
}

void frmEstateSub::cmdHelp_Click() {
    call(m_ctx.calls.ShowHelpContext, m_helpContext);
}

// --- editing -------------------------------------------------------------------------------------

std::string frmEstateSub::activeReference() const {
    return referenceText(F1EstVue->SheetName(F1EstVue->Sheet()), F1EstVue->ActiveRow(),
                         F1EstVue->ActiveCol());
}

void frmEstateSub::F1EstVue_CellClick(int, int) {
    wbview::F1Book& v = *F1EstVue;
    if (v.SelEndRow() > v.SelStartRow() || v.SelEndCol() > v.SelStartCol()) {
        v.SetSelection(v.ActiveRow(), v.ActiveCol(), v.ActiveRow(), v.ActiveCol());
    }
}

void frmEstateSub::F1EstVue_CellEditEnding(std::string& entry, bool&) {
    m_ctx.DirtyFlag = true;
    if (isMisplacedSlash(entry, F1EstVue->NumberFormat())) {
        F1EstVue->CancelEdit();
        m_ctx.ui.beep();
        return;
    }
    entry = withoutDollars(entry);
    if (cutToEntryLength(entry)) {
        estate::exclaim(m_ctx, LoadResString(17));
    }
    // A per-cent cell refuses here what its own rule would let pass as another figure than
    // the one meant ("60%" read as 0.6 per cent, a percentage above 100), before it could
    // override a default; another character gets the cell's own refusal.
    const FigureFault fault =
        figureFault(entry, {F1EstVue->Sheet(), F1EstVue->ActiveRow(), F1EstVue->ActiveCol()});
    if (fault == FigureFault::NotDigits) {
        std::string rule;
        std::string tag;
        F1EstVue->GetValidation(rule, tag);
        int action = 0;
        estate::answerRefusedEntry(m_ctx, *F1EstVue, entry, tag, action);
        if (action != 2) {
            return; // the edit is abandoned: the cell keeps its content
        }
    } else if (fault != FigureFault::None) {
        estate::exclaim(m_ctx, std::string(figureFaultMessage(fault)));
        F1EstVue->CancelEdit();
        return;
    }
    CheckDefaultOverride();
}

const char* frmEstateSub::activeDefaultFormula() const {
    const std::string reference = activeReference();
    if (reference.empty()) {
        return nullptr;
    }
    for (const ScreenDefault& d : kScreenDefaults) {
        if (reference == F1EstVue->DefinedName(d.cell)) {
            return d.formula;
        }
    }
    return nullptr;
}

void frmEstateSub::CheckDefaultOverride() {
    if (activeDefaultFormula() != nullptr) {
        call(m_ctx.calls.ShowOverrideWarning);
        markActiveCell(kOverriddenFontColor);
    }
}

void frmEstateSub::F1EstVue_EntryRejected(std::string& entry, int, int, int,
                                          const std::string& validationText, int& action) {
    estate::answerRefusedEntry(m_ctx, *F1EstVue, entry, validationText, action);
}

void frmEstateSub::F1EstVue_KeyPress(int& keyAscii) {
    if (keyAscii == 27) {
        call(m_ctx.calls.CloseSplash);
        // Esc abandons an open edit (the grid's own handling); with none open it closes the
        // window.
        if (!F1EstVue->isEditing()) {
            keyAscii = 0;
            reject();
            return;
        }
    }
    if (keyAscii == '=') {
        keyAscii = 0; // no formula can be typed here
    }
    wbview::F1Book& v = *F1EstVue;
    v.Protection(false);
    bool locked = false;
    bool hidden = false;
    v.GetProtection(locked, hidden);
    if (locked) {
        keyAscii = 0;
        m_ctx.ui.beep();
    }
    v.Protection(true);
}

void frmEstateSub::F1EstVue_KeyDown(int& keyCode, int) {
    wbview::F1Book& v = *F1EstVue;
    if (v.Sheet() == kScheduleSheet) {
        if (keyCode == wbview::Key::F7) {
            RestoreDefaultFormula();
        }
        return;
    }
    if (v.Sheet() != kMaritalSheet) {
        return;
    }
    // F7 on the residual estate or the bypass amount puts its default back; elsewhere on the
    // marital screen it does nothing.
    if (keyCode == wbview::Key::F7 && activeDefaultFormula() != nullptr) {
        RestoreDefaultFormula();
        return;
    }
    const MaritalKey key = MaritalKeyDown(v.ActiveRow(), v.ActiveCol(), keyCode);
    switch (key.action) {
    case MaritalKey::Action::Pass:
        break;
    case MaritalKey::Action::Drop:
        keyCode = 0;
        break;
    case MaritalKey::Action::MoveTo:
        keyCode = 0;
        v.SetActiveCell(key.row, key.col);
        break;
    case MaritalKey::Action::SendEnter:
        keyCode = 0;
        m_ctx.ui.sendKeys(key.keys);
        break;
    }
}

// F7: the default cell under the cursor gets its default formula back.
void frmEstateSub::RestoreDefaultFormula() {
    const char* formula = activeDefaultFormula();
    if (formula == nullptr) {
        m_ctx.ui.beep();
        return;
    }
    F1EstVue->Formula(formula);
    markActiveCell(kReinstatedFontColor);
    m_ctx.DirtyFlag = true;
}

// The font of the active cell in an override's colour, not italic; the rest of it stays.
void frmEstateSub::markActiveCell(unsigned color) {
    wbview::F1Book& v = *F1EstVue;
    const wb::CellFormat format = v.cellFormat(v.ActiveRow(), v.ActiveCol());
    wb::Font font = format.font();
    font.italic = false;
    font.color = color;
    v.cellFormat(v.ActiveRow(), v.ActiveCol(), format.withFont(font));
}

} // namespace dnmc
