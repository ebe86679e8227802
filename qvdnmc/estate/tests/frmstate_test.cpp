// The state death tax dialog through the real window on the built template: opening from the
// case and the box each showing starts on, the four methods, the six amount boxes, OK, Help and
// the refocus timer, Insert and Delete at the table's limits, the order checks of the Taxable
// Amount column and the range of a typed Rate on Excess.
#include "dnmc/estate/statetable.h"
#include "dnmc/estate/testing/tablesnapshot.h"
#include "estatetesting.h"
#include "frmstate.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>

namespace dnmc::testing {
namespace {

class StateDialogTest : public EstateFixture {
protected:
    void open(const std::function<void()>& act) { openState(act); }
    std::array<bool, 4> options() const {
        std::array<bool, 4> on{};
        for (int i = 0; i < 4; ++i) {
            on[i] = dialog()->optStateTaxMeth[i]->isChecked();
        }
        return on;
    }
    wb::Color textColor(int row, int col) {
        return f.workbook().cellFormat(7, row, col).font().color;
    }
};

TEST_F(StateDialogTest, OpeningShowsTheCaseAndMarksNothing) {
    setMethod(2);
    f.book().DefinedName("dStDthCnst_H", "-5000");
    f.book().DefinedName("dStDthCnst_W", "1234567");
    f.book().DefinedName("dStDthTaxCr_W", "12.6"); // shown rounded, kept as it is
    open([&] {
        frmState& d = *dialog();
        EXPECT_EQ(d.windowTitle(), "State Death/Inheritance Tax Method");
        EXPECT_EQ(options(), (std::array<bool, 4>{false, false, true, false}));
        EXPECT_EQ(d.txtStDthCnst_H->text(), "(5,000 )");
        EXPECT_EQ(d.txtStDthCnst_W->text(), "1,234,567 ");
        EXPECT_EQ(d.txtStDthTaxCr_W->text(), "13 ");
        EXPECT_EQ(d.txtStDthBaseAdj_H->text(), "0 ");
        EXPECT_TRUE(d.txtStDthCnst_H->isEnabled());
        EXPECT_TRUE(d.lblStateTaxConstant->isEnabled());
        // The table section is greyed: labels, boxes, the table's text, the grid and buttons.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 d.lblHeader2_H, d.lblStateBaseAdjust, d.lblStateCredits, d.txtStDthBaseAdj_H,
                 d.txtStDthTaxCr_W, d.F1State, d.btnInsertLine, d.btnDeleteLine, d.btnLoadTable,
                 d.btnSaveTable}) {
            EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
        }
        EXPECT_EQ(textColor(52, 3), 0x808080u);
        EXPECT_EQ(textColor(48, 2), 0x808080u);
        for (QLineEdit* box : {d.txtStDthCnst_H, d.txtStDthTaxCr_W}) {
            EXPECT_FALSE(d.AmountEditing(box));
            EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0, 255, 255));
        }
        // The table's view.
        wbview::F1Book& v = grid();
        EXPECT_EQ(v.Sheet(), 7);
        EXPECT_EQ(v.FixedRow(), 48);
        EXPECT_EQ(v.FixedRows(), 4);
        EXPECT_EQ(v.MaxRow(), 53);
        EXPECT_EQ(v.MaxCol(), 5);
        EXPECT_EQ(v.VScrollMode(), 2);
        EXPECT_EQ(v.LeftCol(), 3);
        EXPECT_EQ(v.Selection(), "C52");
        EXPECT_EQ(&v.workbook(), &f.workbook());
        EXPECT_EQ(f.ctx.StateTableFirstCol, 3);
        EXPECT_EQ(f.ctx.StateTableFirstRow, 52);
        EXPECT_EQ(f.ctx.StateTableLastRow, 53);
    });
    EXPECT_FALSE(f.ctx.DirtyFlag);
    EXPECT_EQ(name("dStDthCnst_H"), "-5000");
    EXPECT_EQ(name("dStDthTaxCr_W"), "12.6");
    EXPECT_EQ(calls,
              (std::vector<std::string>{"SetStateDeathTaxSheet", "ArmFocusTimer 10", "Show"}));

    // Another case: the next opening shows its method and amounts.
    setMethod(1);
    f.book().DefinedName("dStDthCnst_H", "0");
    f.book().DefinedName("dStDthBaseAdj_W", "250000");
    open([&] {
        EXPECT_EQ(options(), (std::array<bool, 4>{false, true, false, false}));
        EXPECT_EQ(dialog()->txtStDthCnst_H->text(), "0 ");
        EXPECT_EQ(dialog()->txtStDthBaseAdj_W->text(), "250,000 ");
        EXPECT_FALSE(dialog()->txtStDthCnst_H->isEnabled());
        EXPECT_TRUE(dialog()->F1State->isEnabled());
        EXPECT_EQ(textColor(52, 3), 0x000000u);
    });
    EXPECT_FALSE(f.ctx.DirtyFlag);
}

TEST_F(StateDialogTest, TheFourMethods) {
    struct Case {
        int method;
        std::array<bool, 4> options;
        bool constant, table;
    };
    const Case cases[] = {
        {2, {false, false, true, false}, true, false},
        {0, {true, false, false, false}, false, false},
        {1, {false, true, false, false}, false, true},
        {3, {false, false, false, true}, false, false},
    };
    open([&] {
        frmState& d = *dialog();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.method);
            f.ctx.DirtyFlag = false;
            d.optStateTaxMeth[c.method]->click();
            EXPECT_EQ(options(), c.options);
            EXPECT_EQ(d.txtStDthCnst_W->isEnabled(), c.constant);
            EXPECT_EQ(d.lblHeader_W->isEnabled(), c.constant);
            EXPECT_EQ(d.txtStDthTaxCr_H->isEnabled(), c.table);
            EXPECT_EQ(d.F1State->isEnabled(), c.table);
            EXPECT_EQ(d.btnLoadTable->isEnabled(), c.table);
            EXPECT_EQ(textColor(53, 5), c.table ? 0x000000u : 0x808080u);
            EXPECT_EQ(d.txtStDthCnst_W->palette().color(QPalette::Text),
                      c.constant ? QColor(0, 0, 0) : QColor(128, 128, 128));
            EXPECT_EQ(f.ctx.StateDeathTaxMethod, c.method);
            EXPECT_EQ(name("dStateDeathTaxMethod"), std::to_string(c.method));
            EXPECT_TRUE(f.ctx.DirtyFlag);
            // Choosing the method chosen already changes nothing.
            f.ctx.DirtyFlag = false;
            d.optStateTaxMeth[c.method]->click();
            EXPECT_EQ(options(), c.options);
            EXPECT_FALSE(f.ctx.DirtyFlag);
        }
        // A character typed on an option beeps, and so does releasing the key.
        const int beeps = f.ui.beepCount();
        QTest::keyClick(d.optStateTaxMeth[0], Qt::Key_A);
        EXPECT_EQ(f.ui.beepCount(), beeps + 2);
    });
}

// Every caption of the dialog shows whole in its place, in the dialog's lettering (a face of
// the measure the layout was drawn for, which the build machine installs), and a section
// that is switched off still shows its captions, greyed.
TEST_F(StateDialogTest, EveryCaptionShowsWhole) {
    setMethod(0); // both sections off
    open([&] {
        frmState& d = *dialog();
        const QString face = QFontInfo(d.font()).family();
        EXPECT_TRUE(face == "Liberation Sans" || face == "Arial" || face == "MS Sans Serif")
            << face.toStdString();
        for (QWidget* w : d.findChildren<QWidget*>()) {
            QString text;
            int room = 0;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                text = label->text();
                room = label->contentsRect().width();
                EXPECT_LE(w->fontMetrics().height(), label->contentsRect().height())
                    << text.toStdString();
                // Greyed, not gone: some of its pixels are much darker than the dialog.
                const QImage shot = label->grab().toImage();
                int dark = 0;
                for (int y = 0; y < shot.height(); ++y) {
                    for (int x = 0; x < shot.width(); ++x)
                        dark += qGray(shot.pixel(x, y)) < 150;
                }
                EXPECT_GT(dark, 10) << text.toStdString() << " is not legible while off";
            } else if (auto* option = qobject_cast<QRadioButton*>(w)) {
                text = option->text();
                room = option->width() -
                       option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
                       option->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
            } else if (auto* button = qobject_cast<QPushButton*>(w)) {
                text = button->text();
                room = button->width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin);
            } else {
                continue;
            }
            EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room) << text.toStdString();
        }
        // Captions side by side keep at least a blank's width between them.
        const QList<QLabel*> labels = d.findChildren<QLabel*>();
        for (const QLabel* a : labels) {
            for (const QLabel* b : labels) {
                if (a->parent() != b->parent() || a->x() >= b->x() ||
                    a->geometry().bottom() < b->y() || b->geometry().bottom() < a->y())
                    continue;
                const QFontMetrics fm = a->fontMetrics();
                EXPECT_GE(b->x() - (a->x() + fm.horizontalAdvance(a->text())),
                          fm.horizontalAdvance(' '))
                    << a->text().toStdString() << " | " << b->text().toStdString();
            }
        }
    });
}

TEST_F(StateDialogTest, AmountBoxesTypeDigitsAndStoreWholeDollars) {
    setMethod(1);
    f.book().DefinedName("dStDthBaseAdj_H", "5000");
    open([&] {
        frmState& d = *dialog();
        QLineEdit* box = d.txtStDthBaseAdj_H;
        const int beeps = f.ui.beepCount();

        QTest::keyClicks(box, "1234");
        EXPECT_TRUE(d.AmountEditing(box));
        EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 255));
        EXPECT_EQ(box->text(), "1234");
        EXPECT_EQ(name("dStDthBaseAdj_H"), "1234"); // the name follows every keystroke
        EXPECT_TRUE(f.ctx.DirtyFlag);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(d.AmountEditing(box));
        EXPECT_EQ(box->text(), "1,234 ");
        EXPECT_EQ(box->cursorPosition(), box->text().size());

        // Esc puts back the text shown before the first digit, and its amount.
        QTest::keyClicks(box, "12");
        EXPECT_EQ(name("dStDthBaseAdj_H"), "12");
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(box->text(), "1,234 ");
        EXPECT_EQ(name("dStDthBaseAdj_H"), "1234");
        EXPECT_TRUE(d.isVisible()) << "Esc took back the typing only";

        // A minus sign only into an empty box; letters, points, commas and blanks never.
        QTest::keyClicks(box, "-x., ");
        EXPECT_EQ(box->text(), "1,234 ");
        QTest::keyClicks(box, "7");
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, "-5");
        EXPECT_EQ(box->text(), "-5");
        EXPECT_EQ(name("dStDthBaseAdj_H"), "-5");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->text(), "(5 )");
        EXPECT_EQ(f.ui.beepCount(), beeps);

        // Ctrl+Enter ends typing too; a lone "-" counts as 0.
        QTest::keyClicks(box, "9");
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, "-");
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "0 ");
        EXPECT_EQ(name("dStDthBaseAdj_H"), "0");

        // No amount beyond what the workbook holds exactly: the sixteenth digit is refused.
        QTest::keyClicks(box, "9999999999999999");
        EXPECT_EQ(box->text(), "999999999999999");
        EXPECT_EQ(name("dStDthBaseAdj_H"), "999999999999999");
        ASSERT_EQ(f.ui.messages().size(), 1u);
        EXPECT_EQ(f.ui.messages()[0].text, "Please type an amount between -999,999,999,999,999 "
                                           "and 999,999,999,999,999.");
        EXPECT_EQ(f.ui.beepCount(), beeps + 1);
        // A credit box holds ten characters.
        QTest::keyClicks(d.txtStDthTaxCr_W, "123456789012");
        EXPECT_EQ(d.txtStDthTaxCr_W->text(), "1234567890");
    });
}

TEST_F(StateDialogTest, ArrowsMoveThroughTheDialogOutsideTypingMode) {
    setMethod(2);
    open([&] {
        frmState& d = *dialog();
        d.activateWindow();
        d.txtStDthCnst_H->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), d.txtStDthCnst_H);
        EXPECT_TRUE(d.shpStateTax2->isVisible());
        EXPECT_EQ(d.shpStateTax2->geometry(), d.txtStDthCnst_H->geometry().adjusted(-1, -1, 2, 2));

        QTest::keyClick(d.txtStDthCnst_H, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), d.txtStDthCnst_W);
        QTest::keyClick(d.txtStDthCnst_W, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), d.txtStDthCnst_H);

        QTest::keyClicks(d.txtStDthCnst_H, "42");
        QTest::keyClick(d.txtStDthCnst_H, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), d.txtStDthCnst_H);
        // Clicking into another box leaves the first one typing, its name already set.
        d.txtStDthCnst_W->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(d.shpStateTax2->geometry(), d.txtStDthCnst_W->geometry().adjusted(-1, -1, 2, 2));
        EXPECT_TRUE(d.AmountEditing(d.txtStDthCnst_H));
        EXPECT_EQ(d.txtStDthCnst_H->text(), "42");
        EXPECT_EQ(name("dStDthCnst_H"), "42");
        // Esc in a box that is not typing changes nothing in it and closes the dialog.
        QTest::keyClick(d.txtStDthCnst_W, Qt::Key_Escape);
        EXPECT_EQ(d.txtStDthCnst_W->text(), "0 ");
        EXPECT_FALSE(d.isVisible());
    });
}

// Each showing starts with the focus on one box, whichever the showing before left it on: the
// first amount box of the method chosen, or, for a method that reads no amount, its option.
TEST_F(StateDialogTest, EachShowingStartsOnTheFirstAmountBoxOfItsMethod) {
    struct Case {
        int method;
        std::function<QWidget*(frmState&)> left;  // where the showing before leaves the focus
        std::function<QWidget*(frmState&)> start; // where the next one starts
    };
    const Case cases[] = {
        {1, [](frmState& d) { return d.F1State; }, [](frmState& d) { return d.txtStDthBaseAdj_H; }},
        {1, [](frmState& d) { return d.txtStDthTaxCr_W; },
         [](frmState& d) { return d.txtStDthBaseAdj_H; }},
        {2, [](frmState& d) { return d.txtStDthCnst_W; },
         [](frmState& d) { return d.txtStDthCnst_H; }},
        {0, [](frmState& d) { return d.btnOK; }, [](frmState& d) { return d.optStateTaxMeth[0]; }},
        {3, [](frmState& d) { return d.optStateTaxMeth[0]; },
         [](frmState& d) { return d.optStateTaxMeth[3]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        setMethod(c.method);
        open([&] { c.left(*dialog())->setFocus(); });
        QWidget* started = nullptr;
        open([&] { started = dialog()->focusWidget(); });
        EXPECT_EQ(started, c.start(*dialog()));
    }
}

// In the table Esc takes back an open edit first; with none open it closes the dialog as its
// close box does.
TEST_F(StateDialogTest, EscInTheTableClosesTheDialogOnceNoEditIsOpen) {
    setMethod(1);
    const int row = 53;
    const int rate = 4; // the rate on the excess
    const double before = f.book().NumberSRC(7, row, rate);
    bool openAfterFirstEsc = false;
    bool openAfterSecondEsc = true;
    open([&] {
        wbview::F1Book& g = grid();
        g.SetActiveCell(row, rate);
        type(g, "0.5");
        ASSERT_TRUE(g.isEditing());
        key(g, wbview::Key::Escape);
        openAfterFirstEsc = dialog()->isVisible();
        EXPECT_FALSE(g.isEditing());
        key(g, wbview::Key::Escape);
        openAfterSecondEsc = dialog()->isVisible();
    });
    EXPECT_TRUE(openAfterFirstEsc);
    EXPECT_FALSE(openAfterSecondEsc);
    EXPECT_EQ(f.book().NumberSRC(7, row, rate), before);
}

TEST_F(StateDialogTest, HelpAndTheGridsRefocusTimer) {
    setMethod(1);
    open([&] {
        frmState& d = *dialog();
        d.btnHelp->click();
        d.btnInsertLine->setFocus();
        grid().events.GridNotify(wbview::Notify::MouseDown, 52, 3);
        f.ui.advance(1);
        EXPECT_TRUE(d.F1State->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == d.F1State);
    });
    EXPECT_EQ(calls.front(), "ShowHelpContext 1610");
}

TEST_F(StateDialogTest, InsertAndDeleteAtTheTablesLimits) {
    setMethod(1);
    open([&] {
        frmState& d = *dialog();
        wbview::F1Book& v = grid();
        // Outside the table's rows both commands only beep.
        v.SetActiveCell(50, 3);
        int beeps = f.ui.beepCount();
        d.btnInsertLine->click();
        d.btnDeleteLine->click();
        EXPECT_EQ(f.ui.beepCount(), beeps + 2);
        EXPECT_TRUE(f.ui.messages().empty());
        EXPECT_FALSE(f.ctx.DirtyFlag);

        // Up to twenty rows.
        v.SetActiveCell(53, 4);
        for (int row = 54; row <= 71; ++row) {
            d.btnInsertLine->click();
            EXPECT_EQ(v.ActiveRow(), row);
            EXPECT_EQ(v.ActiveCol(), 3);
        }
        EXPECT_TRUE(f.ctx.DirtyFlag);
        EXPECT_EQ(f.ctx.StateTableLastRow, 71);
        EXPECT_EQ(name("dtStateDthTaxTbl"), "MaxCredStTax!$C$52:$E$71");
        EXPECT_EQ(name("dcStateTable_Rpt"), "MaxCredStTax!$B$48:$E$71");
        EXPECT_EQ(v.MaxRow(), 71);
        EXPECT_EQ(v.RowHeight(71), 347);
        EXPECT_EQ(v.EntryRC(71, 5), "=E70+(C71-C70)*D70");
        EXPECT_TRUE(v.Protection());
        d.btnInsertLine->click();
        ASSERT_EQ(messages(), std::vector<std::string>{"Tax table is limited to 20 rows"});
        EXPECT_EQ(f.ui.messages()[0].icon, ui::Icon::Exclamation);
        EXPECT_EQ(f.ctx.StateTableLastRow, 71);

        // Delete asks first; No changes nothing.
        f.ui.queueAnswer(ui::Answer::No);
        d.btnDeleteLine->click();
        EXPECT_EQ(f.ctx.StateTableLastRow, 71);
        EXPECT_EQ(f.ui.messages().back().buttons, ui::Buttons::YesNo);
        EXPECT_EQ(f.ui.messages().back().icon, ui::Icon::None);
        EXPECT_EQ(f.ui.messages().back().text, "Are you sure you want to delete this row?");
        EXPECT_EQ(f.ui.messages().back().defaultButton, ui::DefaultButton::Second)
            << "No is the default";
        // Deleting the last row moves the active cell up to the new last row.
        v.SetActiveCell(71, 4);
        f.ui.queueAnswer(ui::Answer::Yes);
        d.btnDeleteLine->click();
        EXPECT_EQ(f.ctx.StateTableLastRow, 70);
        EXPECT_EQ(v.ActiveRow(), 70);
        EXPECT_EQ(v.ActiveCol(), 4);
        EXPECT_EQ(name("dcStDthTblCol1"), "MaxCredStTax!$C$52:$C$70");
        while (f.ctx.StateTableLastRow > 52) {
            f.ui.queueAnswer(ui::Answer::Yes);
            d.btnDeleteLine->click();
        }
        const std::size_t shown = f.ui.messages().size();
        d.btnDeleteLine->click();
        ASSERT_EQ(f.ui.messages().size(), shown + 1);
        EXPECT_EQ(f.ui.messages().back().text, "At least one row must remain");
        EXPECT_EQ(v.EntryRC(52, 3), "0");
        EXPECT_TRUE(f.ui.allAnswersUsed());
    });
}

TEST_F(StateDialogTest, OrderChecksOfTheTaxableAmount) {
    setMethod(1);
    struct Case {
        int row, col;
        const char* entry;
        const char* message; // "" when the entry is taken
        const char* stored;  // the cell's entry when it is taken
    };
    const char* first = "Taxable Amount on the first row of a tax table must be zero.";
    const char* above =
        "Taxable Amount must be greater than or equal to the Taxable Amount in the row above.";
    const char* next =
        "Taxable Amount must be less than or equal to the Taxable Amount in the next row.";
    // The column before: 0, 100, 200 in rows 52 to 54.
    const Case cases[] = {
        {52, 3, "5", first, ""},     {52, 3, "0", "", "0"},     {53, 3, "50", "", "50"},
        {53, 3, "250", next, ""},    {53, 3, "200", "", "200"}, {53, 3, "1,000", next, ""},
        {53, 3, "-1", above, ""},    {54, 3, "50", above, ""},  {54, 3, "100", "", "100"},
        {54, 3, "5000", "", "5000"}, {53, 4, "0.5", "", "0.5"},
    };
    loadTable({{"0", "0.01", "0"},
               {"100", "0.02", "=E52+(C53-C52)*D52"},
               {"200", "0.03", "=E53+(C54-C53)*D53"}});
    open([&] {
        wbview::F1Book& v = grid();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col) + " " + c.entry);
            const std::string before = v.EntryRC(c.row, c.col);
            const std::size_t shown = f.ui.messages().size();
            if (*c.message != '\0') {
                f.ui.queueAnswer(c.message == first ? ui::Answer::OK : ui::Answer::Cancel);
            }
            v.SetActiveCell(c.row, c.col);
            type(v, std::string(c.entry) + "{ENTER}");
            if (*c.message == '\0') {
                EXPECT_EQ(f.ui.messages().size(), shown);
                EXPECT_EQ(v.EntryRC(c.row, c.col), c.stored);
            } else {
                ASSERT_EQ(f.ui.messages().size(), shown + 1);
                const ui::MessageBox& box = f.ui.messages().back();
                EXPECT_EQ(box.text, c.message);
                EXPECT_EQ(box.buttons,
                          c.message == first ? ui::Buttons::OKCancel : ui::Buttons::RetryCancel);
                EXPECT_EQ(box.icon, c.message == first ? ui::Icon::Exclamation : ui::Icon::None);
                EXPECT_EQ(v.EntryRC(c.row, c.col), before);
                EXPECT_FALSE(v.isEditing());
            }
            v.EntryRC(c.row, c.col, before);
        }

        // Retry keeps the edit open with what was typed.
        f.ui.queueAnswer(ui::Answer::Retry);
        v.SetActiveCell(53, 3);
        type(v, "250{ENTER}");
        EXPECT_TRUE(v.isEditing());
        EXPECT_EQ(v.editText(), "250");
        v.CancelEdit();

        // A dollar sign, or a slash where the format has none, is dropped with a beep only.
        const std::size_t shown = f.ui.messages().size();
        const int beeps = f.ui.beepCount();
        v.SetActiveCell(53, 3);
        type(v, "$5{ENTER}");
        v.SetActiveCell(53, 3);
        type(v, "1/2{ENTER}");
        EXPECT_EQ(f.ui.beepCount(), beeps + 2);
        EXPECT_EQ(f.ui.messages().size(), shown);
        EXPECT_EQ(v.EntryRC(53, 3), "100");
    });
    EXPECT_TRUE(f.ctx.DirtyFlag);
    EXPECT_TRUE(f.ui.allAnswersUsed());
}

// A Rate on Excess is a decimal fraction from 0 to 1: a rate typed as per cent (7 for 7 %),
// a negative one or a text is refused with one message and the cell keeps its rate; the
// Taxable Amounts and the tax keep theirs too.
TEST_F(StateDialogTest, RatesOnExcessAreDecimalFractionsFromZeroToOne) {
    setMethod(1);
    const char* refused =
        "Rate on Excess must be a decimal fraction from 0 to 1, such as 0.16 for 16 %.";
    struct Case {
        int row;
        const char* keys;   // typed, then Enter ("{%}" is the per cent sign)
        const char* stored; // the rate's entry afterwards: nullptr when refused
        double tax;         // E54 afterwards, from the rate of row 53
    };
    // Rows 52 to 54: 0, 100000, 300000 at 1 %, 2 %, 3 %; E54 = 1000 + 200000 * rate of row 53.
    const Case cases[] = {
        {53, "7", nullptr, 5000},        {53, "16", nullptr, 5000},     {53, "1.5", nullptr, 5000},
        {53, "-0.1", nullptr, 5000},     {53, "7abc", nullptr, 5000},   {53, "abc", nullptr, 5000},
        {52, "10", nullptr, 5000},       {54, "1.0001", nullptr, 5000}, {53, "0.16", "0.16", 33000},
        {53, "16{%}", "0.16", 33000},    {53, "1", "1", 201000},        {53, "0", "0", 1000},
        {53, "0.0725", "0.0725", 15500},
    };
    loadTable({{"0", "0.01", "0"},
               {"100000", "0.02", "=E52+(C53-C52)*D52"},
               {"300000", "0.03", "=E53+(C54-C53)*D53"}});
    open([&] {
        wbview::F1Book& v = grid();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.row) + " " + c.keys);
            const TableSnapshot before = TableSnapshot::of(f.workbook());
            const std::string rate = v.EntryRC(c.row, 4);
            const std::size_t shown = f.ui.messages().size();
            const int beeps = f.ui.beepCount();
            v.SetActiveCell(c.row, 4);
            type(v, std::string(c.keys) + "{ENTER}");
            EXPECT_FALSE(v.isEditing());
            if (c.stored == nullptr) {
                ASSERT_EQ(f.ui.messages().size(), shown + 1);
                const ui::MessageBox& box = f.ui.messages().back();
                EXPECT_EQ(box.text, refused);
                EXPECT_EQ(box.title, kAppTitle);
                EXPECT_EQ(box.buttons, ui::Buttons::OK);
                EXPECT_EQ(box.icon, ui::Icon::Exclamation);
                EXPECT_EQ(f.ui.beepCount(), beeps + 1);
                EXPECT_TRUE(TableSnapshot::of(f.workbook()) == before);
            } else {
                EXPECT_EQ(f.ui.messages().size(), shown);
                EXPECT_EQ(v.EntryRC(c.row, 4), c.stored);
            }
            EXPECT_DOUBLE_EQ(v.NumberRC(54, 5), c.tax);
            v.EntryRC(c.row, 4, rate);
        }
    });
}

// A table that came in broken (a negative Taxable Amount above) still takes no negative amount
// typed below it, although the order alone would pass it.
TEST_F(StateDialogTest, ATypedTaxableAmountIsNeverNegative) {
    setMethod(1);
    loadTable({{"0", "0.01", "0"},
               {"100", "0.02", "=E52+(C53-C52)*D52"},
               {"200", "0.03", "=E53+(C54-C53)*D53"}});
    f.workbook().EntrySRC(7, 52, 3, "-50"); // as a case saved with such a table holds it
    open([&] {
        wbview::F1Book& v = grid();
        f.ui.queueAnswer(ui::Answer::Cancel);
        v.SetActiveCell(53, 3);
        type(v, "-10{ENTER}");
        ASSERT_EQ(f.ui.messages().size(), 1u);
        EXPECT_EQ(f.ui.messages()[0].text, "Taxable Amount must not be negative.");
        EXPECT_EQ(f.ui.messages()[0].buttons, ui::Buttons::RetryCancel);
        EXPECT_EQ(v.EntryRC(53, 3), "100");
        v.SetActiveCell(53, 3);
        type(v, "0{ENTER}");
        EXPECT_EQ(f.ui.messages().size(), 1u);
        EXPECT_EQ(v.EntryRC(53, 3), "0");
    });
    EXPECT_TRUE(f.ui.allAnswersUsed());
}

} // namespace
} // namespace dnmc::testing
