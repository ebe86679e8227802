/*
 * Runs the modal dialog where the preparer picks one of four state death tax methods (index 0
 * federal credit, 1 per table, 2 constant amount, 3 pre-2001 credit), types six amounts and edits
 * the state tax table shown in the grid F1State. Each amount box is tied to a defined name of the
 * case workbook, and each text change rewrites that name. Open fills the boxes with m_filling set,
 * so nothing is written back or marked dirty, then sets up the table view and runs the dialog
 * until it closes. Table rows are inserted, deleted, loaded and saved through the state table
 * helpers, which also keep the context's StateTableFirstRow, StateTableFirstCol and
 * StateTableLastRow current. OK, the close box and Esc all end in btnOK_Click, and m_closing keeps
 * that path from running twice.
 */
#include "frmstate.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/entrytext.h"
#include "dnmc/case/errorreport.h"
#include "dnmc/case/gridguards.h"
#include "dnmc/case/sheets.h"
#include "dnmc/case/standardview.h"
#include "dnmc/estate/amounttext.h"
#include "dnmc/estate/estateentry.h"
#include "dnmc/estate/statetable.h"
#include "gridrules.h"
#include "placing.h"
#include "typeaheadguard.h"
#include "wbview/f1book.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <tuple>

namespace dnmc {

using estate::placeTwips;

namespace {

// Shown by the Help button and by the help key, which the constructor routes to btnHelp_Click.
constexpr int kHelpContext = 1610;
// The help context given to the file dialogs of Load Table and Save Table.
constexpr int kTableFileHelpContext = 800;
// The sheet the grid shows; tableTextColor, InsertRow and DeleteRow act only while the view is on
// it.
constexpr int kTableSheet = sheets::MaxCredStTax;
/// Colours (&H00BBGGRR): the boxes' cyan and white, black and dark grey text, the dialog's grey
/// and the highlight frames' dark red.
constexpr std::int64_t kCyan = 0xFFFF00;
constexpr std::int64_t kWhite = 0xFFFFFF;
constexpr std::int64_t kBlack = 0x000000;
constexpr std::int64_t kGrey = 0x808080;
constexpr std::int64_t kDialogGrey = 0xC0C0C0;
constexpr std::int64_t kHighlight = 0x000080;

// Turns a &H00BBGGRR value into a colour name for a style sheet; only the highlight frames' border
// uses it.
QString cssColor(std::int64_t bgr) {
    return estate::colorOf(bgr).name();
}

/// The refusal of an amount that a box cannot take.
std::string amountRangeMessage() {
    // The bounds in the message are FormatAmount of kMaxAmount, so they match what the boxes
    // display.
    std::string most = FormatAmount(kMaxAmount);
    most.pop_back(); // the display format's trailing blank
    return "Please type an amount between -" + most + " and " + most + ".";
}

// Each section is a group box placed in twips, which placeTwips converts.
QGroupBox* frame(QWidget* parent, int left, int top, int width, int height) {
    auto* box = new QGroupBox(parent);
    placeTwips(*box, left, top, width, height);
    return box;
}

QLabel* label(const char* text, QWidget* parent, int left, int top, int width, int height) {
    auto* l = new QLabel(text, parent);
    placeTwips(*l, left, top, width, height);
    return l;
}

// Every box starts as "0", frameless and right-aligned, with no context menu and no drops, so text
// can arrive only through keys that amountKey filters. A maxLength of 0 leaves the length
// unlimited; the base-adjustment boxes pass 0.
QLineEdit* amountBox(QWidget* parent, int left, int top, int maxLength) {
    auto* box = new QLineEdit("0", parent);
    placeTwips(*box, left, top, 1100, 285);
    box->setFrame(false);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
    if (maxLength > 0) {
        box->setMaxLength(maxLength);
    }
    return box;
}

// With autoDefault off, focusing a button never makes it the default, so Enter in a box is not
// turned into a click; amountKey handles Enter itself.
QPushButton* button(const char* caption, QWidget* parent, int left, int top, int width) {
    auto* b = new QPushButton(caption, parent);
    placeTwips(*b, left, top, width, 300);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Any kind other than "open" or "saveas" sets only the filter and help file. With "open",
// cancelling yields an empty path, which btnLoadTable_Click checks for. With "saveas", cancelError
// is true, and btnSaveTable_Click catches ui::CancelError as well as checking for an empty path.
void SetupStateTableDialog(std::string_view kind, ui::FileDialogRequest& dialog,
                           const std::string& helpFile) {
    dialog.filter = "DNMC State Tax Table | *.dnt";
    dialog.helpFile = helpFile;
    if (kind == "open") {
        dialog.flags = ui::kOfnHideReadOnly | ui::kOfnShowHelp;
        dialog.title = "Open State Death/Inheritance Tax Table";
        dialog.cancelError = false;
    } else if (kind == "saveas") {
        dialog.flags = ui::kOfnOverwritePrompt | ui::kOfnHideReadOnly | ui::kOfnShowHelp |
                       ui::kOfnPathMustExist;
        dialog.defaultExt = "dnt";
        dialog.title = "Save State Death/Inheritance Tax Table As";
        dialog.cancelError = true;
    }
}

// tmrState runs F1State->SetFocus when it fires. buildLayout must run first because it creates
// F1State, which the event wiring below uses.
frmState::frmState(CaseContext& ctx, QWidget* owner)
    : QDialog(owner, kFixedDialogFlags), tmrState(ctx.ui, [this] { F1State->SetFocus(); }),
      m_ctx(ctx) {
    buildLayout();
    OnHelpKey(*this, [this] { btnHelp_Click(); });

    // The grid's events are routed to members so that they share the dialog's state.
    wbview::F1BookEvents& e = F1State->events;
    e.CellEditEnding = [this](std::string& entry, bool& cancel) {
        F1State_CellEditEnding(entry, cancel);
    };
    e.EntryRejected = [this](std::string& entry, int sheet, int row, int col,
                             const std::string& text, int& action) {
        F1State_EntryRejected(entry, sheet, row, col, text, action);
    };
    // A mouse press on the grid arms tmrState with 1, so the grid takes the focus after the press
    // has been handled, not during it.
    e.GridNotify = [this](int number, int, int) {
        if (number == wbview::Notify::MouseDown) {
            tmrState.arm(1);
        }
    };
    e.CellKeyDown = [this](int& keyCode, int) {
        // Esc abandons an open edit (the grid's own handling); with none open it closes the
        // dialog.
        if (keyCode == wbview::Key::Escape && !F1State->isEditing()) {
            // Zeroing the key keeps the grid from handling the Esc that has already closed the
            // dialog.
            keyCode = 0;
            reject();
        }
    };

    CenterForm(*this);
    // Attached to the workbook titled like the case's F1Book1, the grid edits the case's own
    // cells.
    F1State->Attach(m_ctx.F1Book1.Title());
}

frmState::~frmState() = default;

// Only twips are used for sizes and places; each is converted to pixels, so the layout scales with
// the screen.
void frmState::buildLayout() {
    setWindowTitle("State Death/Inheritance Tax Method");
    setModal(true);
    // The layout's 7530 by 6105 twips hold every control with its margins.
    setFixedSize(twipsToPixels(7530), twipsToPixels(6105));
    QPalette background = palette();
    background.setColor(QPalette::Window, estate::colorOf(kDialogGrey));
    // A switched-off section's captions in dark grey: the style's own disabled text is about
    // as light as the dialog's grey and would all but vanish.
    background.setColor(QPalette::Disabled, QPalette::WindowText, estate::colorOf(kGrey));
    setPalette(background);
    setAutoFillBackground(true);
    // The dialog's lettering: MS Sans Serif 8.25 where it exists, else a face of the same
    // measure, so the captions fit the places the layout gives them.
    QFont lettering;
    lettering.setFamilies(
        {"MS Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans", "Helvetica"});
    lettering.setPointSizeF(8.25);
    setFont(lettering);

    // Frame1 holds option 0, Frame4 option 3, Frame2 the constant section and Frame3 the table
    // section.
    Frame1 = frame(this, 45, -15, 7455, 420);
    Frame4 = frame(this, 45, 480, 7455, 420);
    Frame2 = frame(this, 30, 975, 7470, 915);
    Frame3 = frame(this, 30, 1965, 7485, 3480);

    // A caption's index is its method number; parents and places give each option its frame and
    // position.
    const char* captions[] = {
        "State tax equals federal credit for state taxes", "State tax is computed per table",
        "State tax is a constant amount",
        "State tax equals federal credit for state taxes (pre-2001 Tax Act law)"};
    QWidget* parents[] = {Frame1, Frame3, Frame2, Frame4};
    const int places[][4] = {
        {125, 150, 4200, 225}, {135, 165, 3690, 210}, {150, 195, 3195, 240}, {125, 150, 6360, 225}};
    QFont optionFont = font();
    optionFont.setBold(true);
    for (int i = 0; i < 4; ++i) {
        optStateTaxMeth[i] = new QRadioButton(captions[i], parents[i]);
        // An auto-exclusive radio button that is checked cannot be unchecked by setChecked(false).
        // Turning that off lets the Select and Enable helpers clear the options that are not
        // chosen. A click then re-checks through optStateTaxMeth_Click.
        optStateTaxMeth[i]->setAutoExclusive(false);
        optStateTaxMeth[i]->setFont(optionFont);
        placeTwips(*optStateTaxMeth[i], places[i][0], places[i][1], places[i][2], places[i][3]);
        // The filter makes the options beep on typed characters (see eventFilter).
        optStateTaxMeth[i]->installEventFilter(this);
        connect(optStateTaxMeth[i], &QRadioButton::clicked, this,
                [this, i] { optStateTaxMeth_Click(i); });
    }

    // The constant section.
    shpStateTax2 = new QFrame(Frame2);
    lblHeader_H = label("First Spouse to Die", Frame2, 4410, 285, 1410, 195);
    // Each surviving-spouse heading starts 45 twips right of its place in the original layout,
    // so that a word's gap parts it from the first-spouse heading, which takes its whole width.
    lblHeader_W = label("Surviving Spouse", Frame2, 5880, 285, 1320, 195);
    lblStateTaxConstant = label("Constant Amount:", Frame2, 3105, 555, 1335, 255);
    // Constants take at most 12 characters and the credit boxes 10; the base adjustments take any
    // length.
    txtStDthCnst_H = amountBox(Frame2, 4560, 525, 12);
    txtStDthCnst_W = amountBox(Frame2, 5910, 525, 12);

    // The table section.
    shpStateTax3 = new QFrame(Frame3);
    // The headings as wide and on one line as their twins above: 1380 twips cut off the last
    // letter of the first.
    lblHeader2_H = label("First Spouse to Die", Frame3, 4410, 195, 1410, 195);
    lblHeader2_W = label("Surviving Spouse", Frame3, 5880, 195, 1320, 195);
    lblStateBaseAdjust =
        label("State adjustments to federal taxable estate", Frame3, 1140, 450, 3180, 240);
    // 2400 twips (not 2250): the caption needs a little more than 2250.
    lblStateCredits = label("State credits to state death tax:", Frame3, 1170, 705, 2400, 255);
    txtStDthBaseAdj_H = amountBox(Frame3, 4560, 435, 0);
    txtStDthBaseAdj_W = amountBox(Frame3, 5895, 435, 0);
    txtStDthTaxCr_H = amountBox(Frame3, 4560, 750, 10);
    txtStDthTaxCr_W = amountBox(Frame3, 5895, 750, 10);
    // The grid sits inside Frame3 so that it is switched on and off with the table section.
    F1State = new wbview::F1Book(m_ctx.ui, Frame3);
    placeTwips(*F1State, 135, 1095, 6090, 2295);
    btnInsertLine = button("Insert Line", Frame3, 6300, 1410, 1100);
    btnDeleteLine = button("Delete Line", Frame3, 6300, 1785, 1100);
    btnLoadTable = button("Load Table", Frame3, 6300, 2340, 1100);
    btnSaveTable = button("Save Table", Frame3, 6300, 2670, 1100);

    // One highlight frame serves each section. It ignores the mouse, is lowered behind the boxes
    // and stays hidden until amountFocus puts it round the focused box.
    for (QFrame* shape : {shpStateTax2, shpStateTax3}) {
        shape->setStyleSheet("QFrame { border: 2px solid " + cssColor(kHighlight) +
                             "; background: transparent; }");
        shape->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeTwips(*shape, 180, 510, 1155, 285);
        shape->lower();
        shape->hide();
    }

    btnOK = button("OK", this, 2715, 5625, 1000);
    btnHelp = button("Help", this, 3795, 5625, 1000);

    connect(btnInsertLine, &QPushButton::clicked, this, [this] { InsertRow(); });
    connect(btnDeleteLine, &QPushButton::clicked, this, [this] { DeleteRow(); });
    connect(btnLoadTable, &QPushButton::clicked, this, [this] { btnLoadTable_Click(); });
    connect(btnSaveTable, &QPushButton::clicked, this, [this] { btnSaveTable_Click(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelp_Click(); });

    // The boxes in the order the dialog fills them.
    const std::tuple<QLineEdit*, const char*, QFrame*> boxes[] = {
        {txtStDthCnst_H, "dStDthCnst_H", shpStateTax2},
        {txtStDthBaseAdj_H, "dStDthBaseAdj_H", shpStateTax3},
        {txtStDthTaxCr_H, "dStDthTaxCr_H", shpStateTax3},
        {txtStDthCnst_W, "dStDthCnst_W", shpStateTax2},
        {txtStDthBaseAdj_W, "dStDthBaseAdj_W", shpStateTax3},
        {txtStDthTaxCr_W, "dStDthTaxCr_W", shpStateTax3}};
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        std::tie(m_boxes[i].box, m_boxes[i].name, m_boxes[i].shape) = boxes[i];
    }
    for (AmountBox& box : m_boxes) {
        box.lastGood = box.box->text();
        box.box->installEventFilter(this);
        // The lambda keeps a reference into m_boxes, so each box's changes reach its own entry.
        connect(box.box, &QLineEdit::textChanged, this, [this, &box] { amountChanged(box); });
        // Outside typing mode a box has a cyan background; setTyping switches it to white while
        // the preparer types.
        setTyping(box, false);
    }
    // The credit boxes start with grey text, as if the table section were switched off, until a
    // method is applied.
    setBoxColor(txtStDthTaxCr_H, false);
    setBoxColor(txtStDthTaxCr_W, false);

    // The options and their boxes come first in the tab order, then the table buttons, OK, Help
    // and the grid; option 3 comes last.
    QWidget* order[] = {optStateTaxMeth[0],
                        optStateTaxMeth[2],
                        txtStDthCnst_H,
                        txtStDthCnst_W,
                        optStateTaxMeth[1],
                        txtStDthBaseAdj_H,
                        txtStDthTaxCr_H,
                        txtStDthBaseAdj_W,
                        txtStDthTaxCr_W,
                        btnInsertLine,
                        btnDeleteLine,
                        btnLoadTable,
                        btnSaveTable,
                        btnOK,
                        btnHelp,
                        F1State,
                        optStateTaxMeth[3]};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

// --- opening -------------------------------------------------------------------------------------

void frmState::Open(OpenedBy openedBy) {
    wbview::F1Book& v = *F1State;
    // The fill ends below, or with an opening that fails on the way.
    const OnExit filled([this] { m_filling = false; });
    m_filling = true;
    // The defined name dtStateDthTaxTbl covers the whole table. Its selection gives the bounds
    // that F1State_CellEditEnding and the row buttons rely on.
    v.Sheet(kTableSheet);
    v.Selection(v.DefinedName("dtStateDthTaxTbl"));
    m_ctx.StateTableFirstCol = v.SelStartCol();
    m_ctx.StateTableFirstRow = v.SelStartRow();
    m_ctx.StateTableLastRow = v.SelEndRow();
    shpStateTax2->hide();
    shpStateTax3->hide();
    // The boxes show the names' amounts; filling them writes nothing back and marks nothing.
    for (AmountBox& box : m_boxes) {
        const AmountReading reading = ReadAmountText(v.DefinedName(box.name));
        // A name whose text is not a number shows as 0.
        const std::int64_t value = reading.kind == AmountReading::Kind::Number ? reading.value : 0;
        box.box->setText(QString::fromStdString(FormatAmount(value)));
        box.lastGood = box.box->text();
    }
    // This call runs while m_filling is set, so it sets the sections and rewrites
    // dStateDeathTaxMethod without marking the case dirty. A stored method outside 0 to 3 leaves
    // the options and sections as they were.
    optStateTaxMeth_Click(m_ctx.StateDeathTaxMethod);
    // Typing mode left over from the last showing is cleared, so every box opens cyan.
    for (AmountBox& box : m_boxes) {
        setTyping(box, false);
    }
    // Cleared here for the view setup below; the OnExit guard covers the case where the fill
    // fails.
    m_filling = false;

    v.Sheet(kTableSheet);
    // The standard view without switch 21 and the horizontal scroll bar, over the table and
    // its frozen heading rows.
    ApplyStandardView(v, {.stored21 = false, .hScrollMode = 0}, [&] {
        // The grid always keeps at least one row, even when the sheet's last row reads 0.
        v.MaxRow(std::max(1, v.LastRow()));
        v.MaxCol(5);
        v.FixedCol(2);
        v.FixedCols(1);
        v.FixedRows(4);
        v.FixedRow(48);
    });
    // The view opens on the table's first cell; InsertRow and DeleteRow act on the active row.
    v.SetSelection(m_ctx.StateTableFirstRow, m_ctx.StateTableFirstCol, m_ctx.StateTableFirstRow,
                   m_ctx.StateTableFirstCol);
    v.SetActiveCell(m_ctx.StateTableFirstRow, m_ctx.StateTableFirstCol);
    v.ShowActiveCell();
    v.ViewOption(wbview::kViewStored109, false);
    v.ViewOption(wbview::kViewStored110, false);
    // LeftCol(3) scrolls the view so that column 3 is the first one shown.
    v.LeftCol(3);
    // Each showing starts on one box, wherever the last showing left the focus, so that F2
    // chooses the same box every time: the first amount box of the method chosen, or, for a
    // method that reads no amount, its option.
    const int method = m_ctx.StateDeathTaxMethod;
    // Methods 0 and 3 read no amount, so they start on their own option. A method outside 0 to 3
    // also starts on option 0.
    QWidget* start = optStateTaxMeth[method == 3 ? 3 : 0];
    if (method == 1) {
        start = txtStDthBaseAdj_H;
    } else if (method == 2) {
        start = txtStDthCnst_H;
    }
    start->setFocus();
    // Keys typed on the worksheet line that opened the dialog were meant for that line: none
    // changes anything here until the preparer chooses a box or a line of the table.
    std::vector<QWidget*> lines{F1State};
    for (const AmountBox& box : m_boxes) {
        lines.push_back(box.box);
    }
    // Returns only when the dialog has been closed, which is always through btnOK_Click.
    estate::ExecDroppingTypeahead(*this, m_ctx.ui, openedBy, lines);
}

// --- the method ----------------------------------------------------------------------------------

void frmState::optStateTaxMeth_Click(int index) {
    if (index >= 0 && index <= 3) {
        SelectFederalCreditOption(index == 0);
        EnableConstantSection(index == 2);
        EnableTableSection(index == 1);
        SelectPre2001CreditOption(index == 3);
    }
    if (!m_filling && index != m_ctx.StateDeathTaxMethod) {
        m_ctx.DirtyFlag = true;
    }
    m_ctx.StateDeathTaxMethod = index;
    F1State->DefinedName("dStateDeathTaxMethod", std::to_string(index));
}

void frmState::SelectFederalCreditOption(bool on) {
    optStateTaxMeth[0]->setChecked(on);
}

void frmState::SelectPre2001CreditOption(bool on) {
    optStateTaxMeth[3]->setChecked(on);
}

// Text colour is set for all three colour groups, so a disabled box shows dark grey rather than
// the style's own disabled colour.
void frmState::setBoxColor(QLineEdit* box, bool on) {
    QPalette palette = box->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, estate::colorOf(on ? kBlack : kGrey));
    }
    box->setPalette(palette);
}

// The constant section is on only for method 2.
void frmState::EnableConstantSection(bool on) {
    optStateTaxMeth[2]->setChecked(on);
    for (QLabel* l : {lblHeader_H, lblHeader_W, lblStateTaxConstant}) {
        l->setEnabled(on);
    }
    for (QLineEdit* box : {txtStDthCnst_H, txtStDthCnst_W}) {
        box->setEnabled(on);
        setBoxColor(box, on);
    }
}

// The table section is on only for method 1. The same flag switches its four boxes, its labels,
// the grid's cell text, the grid itself and the four table buttons.
void frmState::EnableTableSection(bool on) {
    optStateTaxMeth[1]->setChecked(on);
    for (QLabel* l : {lblHeader2_H, lblHeader2_W, lblStateBaseAdjust, lblStateCredits}) {
        l->setEnabled(on);
    }
    for (QLineEdit* box :
         {txtStDthBaseAdj_H, txtStDthBaseAdj_W, txtStDthTaxCr_H, txtStDthTaxCr_W}) {
        box->setEnabled(on);
        setBoxColor(box, on);
    }
    tableTextColor(on);
    F1State->Enabled(on);
    for (QPushButton* b : {btnInsertLine, btnDeleteLine, btnLoadTable, btnSaveTable}) {
        b->setEnabled(on);
    }
}

// The text of the table's print range in black, or dark grey while another method is chosen.
void frmState::tableTextColor(bool on) {
    // The selection is saved before the print range is selected and put back at the end, so the
    // active cell does not move.
    wbview::F1Book& v = *F1State;
    const std::string saved = v.Selection();
    const std::string report = v.DefinedName("dcStateTable_Rpt");
    if (report.empty() || v.Sheet() != kTableSheet) {
        return;
    }
    v.Selection(report);
    const auto color = static_cast<wb::Color>(on ? kBlack : kGrey);
    for (int row = v.SelStartRow(); row <= v.SelEndRow(); ++row) {
        for (int col = v.SelStartCol(); col <= v.SelEndCol(); ++col) {
            const wb::CellFormat format = v.cellFormat(row, col);
            // A cell's format is rewritten only when its colour differs, so running this again
            // with the same flag changes nothing.
            if (format.font().color != color) {
                wb::Font font = format.font();
                font.color = color;
                v.cellFormat(row, col, format.withFont(font));
            }
        }
    }
    v.Selection(saved);
}

// --- the amount boxes ----------------------------------------------------------------------------

frmState::AmountBox* frmState::boxOf(const QObject* widget) {
    for (AmountBox& box : m_boxes) {
        if (box.box == widget) {
            return &box;
        }
    }
    return nullptr;
}

// A widget that is not one of the boxes counts as not being edited.
bool frmState::AmountEditing(const QLineEdit* box) const {
    for (const AmountBox& b : m_boxes) {
        if (b.box == box) {
            return b.editing;
        }
    }
    return false;
}

// The background is set in all colour groups, so the cyan and white colours hold while the box is
// disabled or inactive.
void frmState::setTyping(AmountBox& box, bool typing) {
    box.editing = typing;
    QPalette palette = box.box->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, estate::colorOf(typing ? kWhite : kCyan));
    }
    box.box->setPalette(palette);
}

// Leaves typing mode with the box showing `text`; the change rule stores its amount.
void frmState::endTyping(AmountBox& box, const QString& text) {
    box.box->setText(text);
    setTyping(box, false);
    // With the caret at the end, the next Backspace removes the last character.
    box.box->setCursorPosition(static_cast<int>(box.box->text().size()));
}

// Every change of a box's text, typed or set, defines its name as the whole number it reads.
void frmState::amountChanged(AmountBox& box) {
    // Open sets the boxes' text itself and stores lastGood, so during the fill this rule stays
    // silent.
    if (m_filling) {
        return;
    }
    const AmountReading reading = ReadAmountText(box.box->text().toStdString());
    if (reading.kind == AmountReading::Kind::OutOfRange) {
        // setText fires textChanged again, and that second run stores the restored amount before
        // the message is shown.
        box.box->setText(box.lastGood); // runs this rule again with the last good amount
        estate::exclaim(m_ctx, amountRangeMessage());
        return;
    }
    box.lastGood = box.box->text();
    // Text that does not read as a number, such as an empty box or a lone "-", is stored as 0.
    const std::string definition =
        AmountDefinition(reading.kind == AmountReading::Kind::Number ? reading.value : 0);
    // The comparison keeps a reformatting that leaves the amount the same, such as the reformat
    // done by Enter, from marking the case dirty.
    if (F1State->DefinedName(box.name) != definition) {
        F1State->DefinedName(box.name, definition);
        m_ctx.DirtyFlag = true;
    }
}

// Returning true swallows the key; returning false lets the box, and then the dialog, handle it as
// usual.
bool frmState::amountKey(AmountBox& box, QKeyEvent* event) {
    const int key = event->key();
    const QString text = event->text();
    // Moving keys: outside typing mode the arrows move through the tab order.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (!box.editing) {
            focusNextPrevChild(key == Qt::Key_Down);
        }
        return true;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        if (box.editing) {
            return false;
        }
        focusNextPrevChild(key == Qt::Key_Right);
        return true;
    }
    // The box's text is reread and reformatted, and anything that is not a number becomes 0.
    const auto formatted = [&] {
        const AmountReading reading = ReadAmountText(box.box->text().toStdString());
        return QString::fromStdString(
            FormatAmount(reading.kind == AmountReading::Kind::Number ? reading.value : 0));
    };
    // Enter is swallowed after reformatting, so it never reaches the dialog.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        endTyping(box, formatted());
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        endTyping(box, formatted());
        return false; // the focus moves on as usual
    }
    if (key == Qt::Key_Escape) {
        // Esc takes back what is being typed; in a box not being typed into it goes on to the
        // dialog, which it closes.
        if (box.editing) {
            endTyping(box, box.remembered);
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Backspace) {
        return false;
    }
    // Paste by key is swallowed, as the box has no menu and takes no drops.
    if (event->matches(QKeySequence::Paste)) {
        return true;
    }
    // The text the digit would produce is checked first. Outside typing mode that text is the
    // digit alone, because the first digit replaces the whole amount. For example, pressing 7 on a
    // box that shows an amount gives "7": the shown text is remembered for Esc, the box turns
    // white and is cleared, and the box then types the 7.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
        QString after = box.editing ? box.box->text() : QString();
        int at = box.editing ? box.box->cursorPosition() : 0;
        if (box.editing && box.box->hasSelectedText()) {
            at = box.box->selectionStart();
            after.remove(at, static_cast<int>(box.box->selectedText().size()));
        }
        after.insert(at, text);
        // A digit that would overflow is refused and leaves both the text and the mode unchanged.
        if (ReadAmountText(after.toStdString()).kind == AmountReading::Kind::OutOfRange) {
            estate::exclaim(m_ctx, amountRangeMessage());
            return true;
        }
        if (!box.editing) {
            box.remembered = box.box->text();
            setTyping(box, true);
            box.box->clear();
        }
        return false; // the box types the digit
    }
    if (text == "-") {
        // A minus goes through only into an empty box, for example after Backspace has cleared a
        // typed amount; it does not start typing mode.
        return !box.box->text().isEmpty();
    }
    // Any other character is swallowed without a sound; other keys (Delete, Home, End, F2)
    // work as usual.
    return !text.isEmpty();
}

// Losing the focus hides the frame. Gaining it clears any selection and puts the caret at the end.
void frmState::amountFocus(AmountBox& box, bool in) {
    if (!in) {
        box.shape->hide();
        return;
    }
    box.box->deselect();
    box.box->setCursorPosition(static_cast<int>(box.box->text().size()));
    const QRect r = box.box->geometry();
    // The frame starts 20 twips left of and above the box and is 50 twips wider and taller, so it
    // overhangs the right and bottom edges by 30 twips. Being lowered, it stays behind the box.
    box.shape->setGeometry(r.x() - twipsToPixels(20), r.y() - twipsToPixels(20),
                           r.width() + twipsToPixels(50), r.height() + twipsToPixels(50));
    box.shape->show();
    box.shape->lower();
}

bool frmState::eventFilter(QObject* watched, QEvent* event) {
    if (AmountBox* box = boxOf(watched)) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return amountKey(*box, static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            // The box takes the focus first (which may select its text), then the caret goes
            // to the end.
            box->box->event(event);
            amountFocus(*box, true);
            // The event has already been delivered to the box, so it is stopped here so that the
            // box does not receive it twice.
            return true;
        case QEvent::FocusOut:
            amountFocus(*box, false);
            return false;
        default:
            return false;
        }
    }
    // A character typed on a method option and any key released on it beep; the keys still
    // work as usual.
    for (QRadioButton* option : optStateTaxMeth) {
        if (watched == option) {
            if ((event->type() == QEvent::KeyPress &&
                 !static_cast<QKeyEvent*>(event)->text().isEmpty()) ||
                (event->type() == QEvent::KeyRelease &&
                 !static_cast<QKeyEvent*>(event)->isAutoRepeat())) {
                m_ctx.ui.beep();
            }
            return false;
        }
    }
    // Events on any other watched object go to the base class.
    return QDialog::eventFilter(watched, event);
}

// --- the table -----------------------------------------------------------------------------------

void frmState::setTableSwitches(bool on) {
    F1State->UpdateSwitch(wbview::kUpdateBulkChange, on);
    F1State->UpdateSwitch(wbview::kUpdateStored34, on);
    F1State->Repaint(on);
}

// The row is inserted only when the active row lies inside the table and the view is on the
// table's sheet; otherwise the dialog beeps. A table already at kStateTableRowLimit rows refuses
// with a message. After an insert, the active cell is the table's first column on the row below
// the one that was active. Protection and the switches are restored on every path, including a
// workbook error.
void frmState::InsertRow() {
    wbview::F1Book& v = *F1State;
    setTableSwitches(false);
    const int row = v.ActiveRow();
    try {
        const StateTableBounds table = ReadStateTableBounds(v.workbook());
        if (!table.containsRow(row) || v.Sheet() != table.sheet) {
            m_ctx.ui.beep();
        } else if (table.rows() >= kStateTableRowLimit) {
            estate::exclaim(m_ctx, "Tax table is limited to " +
                                       std::to_string(kStateTableRowLimit) + " rows");
            v.SetFocus();
        } else {
            v.Protection(false);
            const StateTableBounds after = InsertStateTableRow(v.workbook(), row);
            m_ctx.StateTableLastRow = after.lastRow;
            v.SetFocus();
            v.SetSelection(row + 1, after.firstCol, row + 1, after.firstCol);
            v.SetActiveCell(row + 1, after.firstCol);
            v.MaxRow(v.LastRow());
            m_ctx.DirtyFlag = true;
        }
    } catch (const wb::WorkbookError& error) {
        estate::exclaim(m_ctx, error.description());
    }
    setTableSwitches(true);
    v.Protection(true);
}

// A deletion needs the active row inside the table and at least two rows in it, and it asks first,
// with No as the default button. After a delete, the active row is clamped to the new last row.
// For example, deleting row 20 when the table now ends at 19 leaves the cell on row 19 in the same
// column.
void frmState::DeleteRow() {
    wbview::F1Book& v = *F1State;
    v.UpdateSwitch(wbview::kUpdateBulkChange, false);
    v.UpdateSwitch(wbview::kUpdateStored34, false);
    int row = v.ActiveRow();
    const int col = v.ActiveCol();
    try {
        const StateTableBounds table = ReadStateTableBounds(v.workbook());
        if (!table.containsRow(row) || v.Sheet() != table.sheet) {
            m_ctx.ui.beep();
        } else if (table.rows() <= 1) {
            estate::exclaim(m_ctx, "At least one row must remain");
            v.SetFocus();
            v.ShowActiveCell();
        } else {
            m_ctx.ui.beep();
            const ui::Answer answer = m_ctx.ui.messageBox(
                {"Are you sure you want to delete this row?", kAppTitle, ui::Buttons::YesNo,
                 ui::Icon::None, ui::DefaultButton::Second}); // No: Enter keeps the row
            if (answer == ui::Answer::Yes) {
                v.Protection(false);
                const StateTableBounds after = DeleteStateTableRow(v.workbook(), row);
                v.Protection(true);
                row = std::min(row, after.lastRow);
                v.SetSelection(row, col, row, col);
                v.SetActiveCell(row, col);
                m_ctx.StateTableLastRow = after.lastRow;
                v.MaxRow(v.LastRow());
                m_ctx.DirtyFlag = true;
            }
            v.SetFocus();
            v.ShowActiveCell();
        }
    } catch (const wb::WorkbookError& error) {
        estate::exclaim(m_ctx, error.description());
    }
    setTableSwitches(true);
    v.Protection(true);
}

void frmState::F1State_CellEditEnding(std::string& entry, bool& cancel) {
    wbview::F1Book& v = *F1State;
    // The case is marked dirty for every edit that ends, including one that is cancelled below.
    m_ctx.DirtyFlag = true;
    // A "$", or a slash that does not fit the cell's number format, cancels the edit with only a
    // beep.
    if (entry.find('$') != std::string::npos || isMisplacedSlash(entry, v.NumberFormat())) {
        v.CancelEdit();
        m_ctx.ui.beep();
        return;
    }
    // The check treats the table as three columns, from StateTableFirstCol to StateTableFirstCol +
    // 2, over the rows Open or the row buttons last stored.
    const StateTableBounds table{v.Sheet(), m_ctx.StateTableFirstRow, m_ctx.StateTableFirstCol,
                                 m_ctx.StateTableLastRow, m_ctx.StateTableFirstCol + 2};
    const StateTableFault fault =
        CheckStateTableEntry(v.workbook(), table, v.ActiveRow(), v.ActiveCol(), entry);
    if (fault == StateTableFault::None) {
        return;
    }
    const std::string text(StateTableFaultMessage(fault));
    // A rate out of range is refused with a message and the typed text is discarded.
    if (fault == StateTableFault::RateOutOfRange) {
        estate::exclaim(m_ctx, text);
        v.CancelEdit();
        return;
    }
    m_ctx.ui.beep();
    // For a first row that is not zero the edit is cancelled whichever button is pressed.
    if (fault == StateTableFault::FirstRowNotZero) {
        m_ctx.ui.messageBox({text, kAppTitle, ui::Buttons::OKCancel, ui::Icon::Exclamation});
        v.CancelEdit();
        return;
    }
    // For any other fault Retry keeps the edit open, and Cancel discards it.
    if (m_ctx.ui.messageBox({text, kAppTitle, ui::Buttons::RetryCancel, ui::Icon::None}) ==
        ui::Answer::Retry) {
        cancel = true; // the edit stays open with the typed text
    } else {
        v.CancelEdit();
    }
}

// Entries the grid's validation refuses are answered by the shared estate handler.
void frmState::F1State_EntryRejected(std::string& entry, int, int, int,
                                     const std::string& validationText, int& action) {
    estate::answerRefusedEntry(m_ctx, *F1State, entry, validationText, action);
}

// The table comes in whole or not at all; a load that fails is told in the table's words, and
// once the table is in, the view follows it whatever it meets.
void frmState::btnLoadTable_Click() {
    StateCMDLG1.fileName.clear();
    StateCMDLG1.helpContext = kTableFileHelpContext;
    SetupStateTableDialog("open", StateCMDLG1, m_ctx.HelpFile);
    StateCMDLG1.mode = ui::FileDialogMode::Open;
    // The dialog opens in the table folder remembered by m_tableFolder, which is given
    // UserDataFolder to start from.
    StateCMDLG1.initialFolder = m_tableFolder.startIn(m_ctx.UserDataFolder);
    const std::string path = m_ctx.ui.fileDialog(StateCMDLG1);
    if (path.empty()) {
        return;
    }
    m_tableFolder.chose(path);
    wbview::F1Book& v = *F1State;
    // The guards turn protection and the switches back on at every return, including after a
    // failed load; they run in reverse order, so the switches come first.
    const OnExit protectedAgain([&v] { v.Protection(true); });
    const OnExit switchesOn([this] { setTableSwitches(true); });
    v.Protection(false);
    setTableSwitches(false);
    StateTableBounds table;
    try {
        table = LoadStateTableRows(v.workbook(), ReadStateTableFile(path));
    } catch (const std::exception& error) {
        estate::exclaim(m_ctx,
                        path + "\r\n\r\nThe State Table you selected cannot be loaded, because " +
                            PlainReason(error) + ".");
        return;
    }
    // The bounds are stored only after a successful load, so a failed load leaves both the table
    // and the context's bounds untouched.
    m_ctx.DirtyFlag = true;
    m_ctx.StateTableFirstCol = table.firstCol;
    m_ctx.StateTableFirstRow = table.firstRow;
    m_ctx.StateTableLastRow = table.lastRow;
    carryOn([&] {
        v.SetFocus();
        v.SetSelection(table.firstRow, table.firstCol, table.firstRow, table.firstCol);
        v.SetActiveCell(table.firstRow, table.firstCol);
        v.MaxRow(v.LastRow());
    });
}

// Only workbook errors are reported; a cancelled dialog returns quietly, whether it threw
// ui::CancelError or gave an empty path.
void frmState::btnSaveTable_Click() {
    SetupStateTableDialog("saveas", StateCMDLG1, m_ctx.HelpFile);
    StateCMDLG1.fileName.clear();
    StateCMDLG1.helpContext = kTableFileHelpContext;
    StateCMDLG1.mode = ui::FileDialogMode::Save;
    StateCMDLG1.initialFolder = m_tableFolder.startIn(m_ctx.UserDataFolder);
    std::string path;
    try {
        path = m_ctx.ui.fileDialog(StateCMDLG1);
    } catch (const ui::CancelError&) {
        return;
    }
    if (path.empty()) {
        return;
    }
    m_tableFolder.chose(path);
    wbview::F1Book& v = *F1State;
    try {
        // The table's full range is selected before its rows are written, so the whole table is
        // saved.
        v.Selection(v.DefinedName("dtStateDthTaxTbl"));
        WriteStateTableFile(path, StateTableRows(v.workbook()));
    } catch (const wb::WorkbookError& error) {
        estate::exclaim(m_ctx, path + "\r\n\r\nThe State Table could not be saved, because " +
                                   error.description() + ".");
    }
}

// --- closing and focus ---------------------------------------------------------------------------

void frmState::btnOK_Click() {
    // SetStateDeathTaxSheet runs before the dialog hides. m_closing stays set while done() hides
    // the dialog, so the loss of activation does not arm the focus timer in changeEvent, and
    // reject does not come back here.
    call(m_ctx.calls.SetStateDeathTaxSheet);
    m_closing = true;
    done(QDialog::Accepted); // hides the dialog and ends State's modal showing
    m_closing = false;
    // The focus timer is armed with 10 only after the modal showing has ended.
    call(m_ctx.calls.ArmFocusTimer, 10);
    call(m_ctx.calls.Show);
}

void frmState::btnHelp_Click() {
    call(m_ctx.calls.ShowHelpContext, kHelpContext);
}

// While the dialog is shown and not closing, losing activation to another window arms the focus
// timer with 10.
void frmState::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() &&
        !m_closing) {
        call(m_ctx.calls.ArmFocusTimer, 10);
    }
}

void frmState::closeEvent(QCloseEvent* event) {
    // The close box does what OK does.
    event->ignore();
    reject();
}

void frmState::reject() {
    // Esc and the close box reach btnOK_Click only while the dialog is visible and not already
    // closing, so OK never runs twice.
    if (isVisible() && !m_closing) {
        btnOK_Click();
    }
}

} // namespace dnmc
