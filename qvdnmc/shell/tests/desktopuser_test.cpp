// What a preparer meets on the desktop, through the main window's own handlers: F1 on the sheet
// or window in front, a digit on the gross estate, a number typed on a drill-down line, emptying
// an input, where the file dialogs start, what a failed open says and leaves enabled, the trust
// commands of the sheet on view, and a trust sheet printed while marked.
#include "common/testing/pdftext.h"
#include "dnmc/case/testing/typist.h"
#include "dnmc/estate/amounttext.h"
#include "dnmc/shell/toolbar.h"
#include "shellfixture.h"
#include "wbcore/workbookfile.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

using namespace dnmc;
using namespace dnmc::testing;
using nav::Strip;

namespace {

class DesktopUser : public ShellTest {
protected:
    /// The main window shown and active, as F1 needs it.
    frmMain& startActive() {
        frmMain& m = startShown();
        m.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &m; }));
        return m;
    }
    /// The context of the last help request.
    int lastHelpContext() const {
        return ui.helpRequests().empty() ? 0 : ui.helpRequests().back().context;
    }
    void type(wbview::F1Book& grid, const std::string& keys) {
        for (const ui::KeyStroke& key : ui::parseKeys(keys)) {
            grid.typeKey(key);
        }
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const ui::MessageBox& box : ui.messages()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    /// Types `entry` into the cell of a workbook name on the sheet shown, then Enter.
    void enter(const std::string& name, const std::string& entry) {
        const auto [row, col] = cellOf(name);
        book().SetActiveCell(row, col);
        type(book(), entry + "{ENTER}");
    }
    /// The text a workbook name's cell shows on its sheet, without the blank an amount's
    /// format ends with.
    std::string textOf(int sheet, const std::string& name) {
        const auto [row, col] = cellOf(name);
        const std::string text = book().TextSRC(sheet, row, col);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    /// File > Print into `pdf`: the tab captioned `tab` on view, `tick` ticks its boxes, then
    /// Print; the system print dialog, each time it comes, keeps the PDF file offered. Returns
    /// how often it came.
    int printFrom(const fs::path& pdf, const QString& tab,
                  const std::function<void(QDialog*)>& tick) {
        book().printToFile(pdf);
        int printDialogs = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&printDialogs] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                ++printDialogs;
                dialog->accept();
            }
        });
        answer.start(5);
        whenModal<QDialog>([&](QDialog* select) {
            button(select, tab)->click();
            tick(select);
            button(select, "Print")->click();
        });
        main().mnuFilePrint->trigger();
        return printDialogs;
    }
    /// Ticks the box `caption` in the group `group` of the print dialog.
    static void tickIn(QDialog* select, const QString& group, const QString& caption) {
        for (QGroupBox* frame : select->findChildren<QGroupBox*>()) {
            if (frame->title() != group)
                continue;
            for (QCheckBox* box : frame->findChildren<QCheckBox*>()) {
                if (box->text() == caption)
                    box->setChecked(true);
            }
        }
    }
    /// The lines of a page's text that hold `text`.
    static std::vector<std::string> linesWith(const std::string& page, const std::string& text) {
        std::vector<std::string> lines;
        std::stringstream in(page);
        for (std::string line; std::getline(in, line);) {
            if (line.find(text) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }
};

// F1 shows the topic of the sheet on view however the user got there (the tabs move no
// selection), the toolbar's Help the same; in a detail window F1 shows that window's topic.
TEST_F(DesktopUser, F1ShowsTheTopicOfTheSheetOrWindowInFront) {
    frmMain& m = startActive();
    QTest::keyClick(m.F1Book1, Qt::Key_F1);
    EXPECT_EQ(lastHelpContext(), 1000) << "the Info sheet";

    struct Step {
        Strip strip;
        int tab;
        int context;
    };
    const Step steps[] = {
        {Strip::General, 1, 1100}, // the estate tax worksheet
        {Strip::Estate, 4, 1260},  // graphics: a topic of its own
        {Strip::Estate, 3, 1620},  // maximum credit for state tax
        {Strip::General, 2, 2000}, // gift tax
        {Strip::General, 5, 11000} // retained life estate
    };
    for (const Step& s : steps) {
        main().strip(s.strip).CurrentTab(s.tab);
        const std::size_t before = ui.helpRequests().size();
        QTest::keyClick(m.F1Book1, Qt::Key_F1);
        ASSERT_EQ(ui.helpRequests().size(), before + 1) << "F1 once on sheet " << book().Sheet();
        EXPECT_EQ(ui.helpRequests().back().command, ui::HelpCommand::Context);
        EXPECT_EQ(lastHelpContext(), s.context) << "sheet " << book().Sheet();
        m.SSToolbar2->Tool(7)->trigger();
        EXPECT_EQ(lastHelpContext(), s.context) << "the toolbar's Help, sheet " << book().Sheet();
    }

    // F1 while a cell is being typed into leaves the edit open.
    m.strip(Strip::General).CurrentTab(1);
    m.strip(Strip::Estate).CurrentTab(0);
    book().SetActiveCell(9, 4); // an amount of the estate tax worksheet
    type(book(), "12");
    QTest::keyClick(m.F1Book1, Qt::Key_F1);
    EXPECT_EQ(lastHelpContext(), 1100);
    EXPECT_TRUE(book().isEditing());
    book().CancelEdit();

    // In the Gross Estate Detail F1 shows its topic, whichever control has the focus.
    const auto [grossRow, grossCol] = cellOf("dcGrossEstCalc_H");
    int detailContext = 0;
    whenModal<QDialog>([&](QDialog* detail) {
        detail->activateWindow(); // as the window manager does with a new window
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == detail; }));
        auto* grid = detail->findChild<wbview::F1Book*>();
        QTest::keyClick(grid, Qt::Key_F1);
        detailContext = lastHelpContext();
        button(detail, "OK")->click();
    });
    book().events.CellDblClick(grossRow, grossCol);
    EXPECT_EQ(detailContext, 14000);
}

// A digit typed on a gross estate line opens Gross Estate Detail on the schedule it names (1 to
// 9: A to I) in that spouse's column; after a rest, F2 chooses that line, and the amount typed
// next lands on it, not on the total as an override. Real keys at 60 ms a key, through the
// screen's guard.
TEST_F(DesktopUser, TheAmountTypedAfterADigitLandsInTheScheduleItNames) {
    frmMain& m = startShown();
    m.worksheetItem(2)->trigger();
    struct Case {
        const char* name;
        const char* digit;
        int row; // the schedule's line on sheet 3
        int col; // C: the first spouse, D: the surviving spouse
    };
    const Case cases[] = {
        {"dcGrossEstCalc_H", "3", 34, 3}, // schedule C
        {"dcGrossEstCalc_W", "9", 40, 4}, // schedule I
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [row, col] = cellOf(c.name);
        const std::string total = book().FormulaSRC(3, 30, c.col);
        ASSERT_FALSE(total.empty());
        book().SetActiveCell(row, col);
        int activeRow = 0;
        int activeCol = 0;
        Typist typist(ui, *m.F1Book1);
        typist.type(c.digit, 60).then([&] {
            auto* grid = QApplication::activeModalWidget()->findChild<wbview::F1Book*>();
            activeRow = grid->ActiveRow();
            activeCol = grid->ActiveCol();
        });
        typist.pause(600).type("{F2}20000000{ENTER}", 60).then([&] {
            button(QApplication::activeModalWidget(), "OK")->click();
        });
        ASSERT_TRUE(typist.play());
        EXPECT_EQ(activeRow, c.row);
        EXPECT_EQ(activeCol, c.col);
        EXPECT_EQ(book().NumberSRC(3, c.row, c.col), 20000000);
        EXPECT_EQ(book().FormulaSRC(3, 30, c.col), total) << "the total stays a sum";
        EXPECT_TRUE(ui.messages().empty()) << "no override warning";
        EXPECT_GE(book().NumberRC(row, col), 20000000) << "the worksheet follows";
        EXPECT_FALSE(book().isEditing()) << "the digit typed nothing here";
    }
}

// Keys typed on each drill-down line of both spouses at 60 ms a key, as a preparer types figures
// off paper heads down, and the mouse. A key typed on the line (the first key of the script; on
// the gross estate the digit names the schedule) or F2 opens the line's screen, which drops
// every key but Esc (which closes it) until the keyboard has rested for half a second, F2 and
// a held key's repeats among them, flagged as repeats or not; after the rest it takes no typed
// key until the preparer presses F2 on the highlighted line, while the arrow keys move the
// highlight and choose nothing. A click on a line chooses it at any time, and a line at the
// foot says how to go on. A screen opened with the mouse takes the amount typed next on its
// start line. Each screen starts on the column of the spouse whose line opened it, the state
// death tax dialog on its first amount box. For every line and sequence: every amount of the
// screens before and after (those that changed as "where: before -> after") and whether the
// screen was still open.
TEST_F(DesktopUser, KeysTypedOnADrillDownLineWaitForALineOfTheScreen) {
    frmMain& m = startShown();
    m.worksheetItem(2)->trigger();
    book().DefinedName("dStateDeathTaxMethod", "2"); // a constant amount per spouse
    m.ctx.StateDeathTaxMethod = 2;
    // Every line of the screens holds an amount of its own, which a key taken there would
    // replace: the funeral expenses, commissions and other expenses of both spouses (338,000
    // and 220,000 deducted), their charitable bequests, prior transfers and gross estate
    // schedules, the marital bequests, and the constant state taxes.
    const int funeral[2][3] = {{28000, 250000, 60000}, {61000, 120000, 39000}};
    for (int col = 3; col <= 4; ++col) {
        for (int row = 5; row <= 7; ++row)
            book().NumberSRC(3, row, col, funeral[col - 3][row - 5]);
        for (int row : {11, 12, 23, 24, 25, 26, 32, 33, 34, 35, 36, 37, 38, 39, 40})
            book().NumberSRC(3, row, col, 1000 * row + 100 * col);
    }
    book().NumberSRC(29, 121, 6, 500000);
    book().NumberSRC(29, 122, 6, 300000);
    book().DefinedName("dStDthCnst_H", "400000");
    book().DefinedName("dStDthCnst_W", "500000");
    const std::vector<std::string> kNames = {
        "dStateDeathTaxMethod", "dStDthCnst_H",  "dStDthCnst_W", "dStDthBaseAdj_H",
        "dStDthBaseAdj_W",      "dStDthTaxCr_H", "dStDthTaxCr_W"};
    // What the screens show, by where: the sub-schedules of sheet 3, the marital bequests of
    // sheet 29, the state death tax table with the method and the six amounts.
    const auto screenContent = [&] {
        std::map<std::string, std::string> content;
        const auto add = [&](int sheet, int firstRow, int lastRow, int lastCol) {
            for (int row = firstRow; row <= lastRow; ++row)
                for (int col = 1; col <= lastCol; ++col)
                    content[book().SheetName(sheet) + "!" + char('A' + col - 1) +
                            std::to_string(row)] = book().workbook().EntrySRC(sheet, row, col);
        };
        add(3, 1, 47, 4);
        add(29, 117, 137, 6);
        add(7, 48, book().workbook().LastRow(7), 5);
        for (const std::string& name : kNames)
            content[name] = book().DefinedName(name);
        return content;
    };
    const auto screen = [] { return dynamic_cast<QDialog*>(QApplication::activeModalWidget()); };
    const auto gridOf = [](QDialog* window) -> wbview::F1Book* {
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (auto* view = dynamic_cast<wbview::F1Book*>(child))
                return view; // the screen's one grid (a class without a meta-object)
        }
        return nullptr;
    };
    // A click on a line of the screen: a cell of its grid ("EstateSub!C5"), or the state death
    // tax dialog's amount box of a name.
    const auto clickLine = [&](const std::string& where) {
        if (const auto bang = where.find('!'); bang != std::string::npos) {
            const std::string cell = where.substr(bang + 1);
            clickCell(gridOf(screen()), std::stoi(cell.substr(1)), cell[0] - 'A' + 1);
            return;
        }
        const std::string shown = FormatAmount(std::stoll(book().DefinedName(where)));
        for (QLineEdit* box : screen()->findChildren<QLineEdit*>()) {
            if (box->isEnabled() && box->text().toStdString() == shown) {
                QTest::mouseClick(box, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no box shows " << shown;
    };

    // The drill-down lines. Where the screen starts when the key "3" opened it (on the gross
    // estate, schedule C) and when the mouse did (the state death tax dialog on the first
    // amount box of its method, the constant amounts); where the arrow keys `down` move the
    // highlight to; and the line a click chooses.
    struct Line {
        const char* name;
        const char* byKey;
        const char* byMouse;
        const char* down;
        const char* below;
        const char* clicked;
    };
    const Line lines[] = {
        {"dcFunAdm706Calc_H", "EstateSub!C5", "EstateSub!C5", "{DOWN}", "EstateSub!C6",
         "EstateSub!C5"},
        {"dcFunAdm706Calc_W", "EstateSub!D5", "EstateSub!D5", "{DOWN}", "EstateSub!D6",
         "EstateSub!D5"},
        {"dcGrossEstCalc_H", "EstateSub!C34", "EstateSub!C30", "{DOWN}", "EstateSub!C35",
         "EstateSub!C34"},
        {"dcGrossEstCalc_W", "EstateSub!D34", "EstateSub!D30", "{DOWN}", "EstateSub!D35",
         "EstateSub!D34"},
        {"dcMaritalCalc_H", "EstateGraph!F121", "EstateGraph!F121", "{DOWN}", "EstateGraph!F122",
         "EstateGraph!F121"},
        {"dcCharitableCalc_H", "EstateSub!C11", "EstateSub!C11", "{DOWN}", "EstateSub!C12",
         "EstateSub!C11"},
        {"dcCharitableCalc_W", "EstateSub!D11", "EstateSub!D11", "{DOWN}", "EstateSub!D12",
         "EstateSub!D11"},
        {"dcPriorTransCalc_H", "EstateSub!C23", "EstateSub!C23", "{DOWN}", "EstateSub!C24",
         "EstateSub!C23"},
        {"dcPriorTransCalc_W", "EstateSub!D23", "EstateSub!D23", "{DOWN}", "EstateSub!D24",
         "EstateSub!D23"},
        {"dcStateCalc_H", "dStDthCnst_H", "dStDthCnst_H", "{DOWN}", "dStDthCnst_W", "dStDthCnst_H"},
        {"dcStateCalc_W", "dStDthCnst_H", "dStDthCnst_H", "{DOWN}", "dStDthCnst_W", "dStDthCnst_W"},
    };
    // The sequences: the opening (the key `first` typed on the worksheet's line or held down
    // on it for 0.7 s, its repeats flagged or not; a double-click on the line; Edit chosen from
    // the menu), then the script. The amount it types (each case one of its own) lands on the
    // line `taker` names, or nowhere.
    enum class Opening { Key, HeldFlagged, HeldUnflagged, DoubleClick, Menu };
    enum class Taker { None, ByKey, ByMouse, Below, Clicked };
    struct Sequence {
        const char* name;
        Opening opening;
        const char* first;
        std::function<void(Typist&, const Line&, const std::string& amount)> script;
        Taker taker;
        bool open = true;
    };
    const Sequence sequences[] = {
        {"a column with the arrow key", Opening::Key, "3",
         [](Typist& t, const Line&, const std::string&) {
             t.type("38000{DOWN}185000{DOWN}420000{DOWN}", 60);
         },
         Taker::None},
        {"a column with Enter", Opening::Key, "3",
         [](Typist& t, const Line&, const std::string&) {
             t.type("38000{ENTER}185000{ENTER}420000{ENTER}", 60);
         },
         Taker::None},
        {"a pause, the arrow key, an amount", Opening::Key, "3",
         [](Typist& t, const Line&, const std::string& amount) {
             t.type("38000", 60).pause(600).type("{DOWN}" + amount + "{ENTER}", 60);
         },
         Taker::None},
        {"the arrow key and F2 inside a typed column", Opening::Key, "3",
         [](Typist& t, const Line&, const std::string&) {
             t.type("38000{DOWN}{F2}185000{DOWN}420000{DOWN}", 60);
         },
         Taker::None},
        {"F2 on the worksheet, then an amount", Opening::Key, "{F2}",
         [](Typist& t, const Line&, const std::string& amount) { t.type(amount + "{ENTER}", 60); },
         Taker::None},
        {"F2 held, its repeats flagged, then an amount", Opening::HeldFlagged, "{F2}",
         [](Typist& t, const Line&, const std::string& amount) { t.type(amount + "{ENTER}", 60); },
         Taker::None},
        {"F2 held, its repeats unflagged, then an amount", Opening::HeldUnflagged, "{F2}",
         [](Typist& t, const Line&, const std::string& amount) { t.type(amount + "{ENTER}", 60); },
         Taker::None},
        {"F2 three times 100 ms apart, then an amount", Opening::Key, "{F2}",
         [](Typist& t, const Line&, const std::string& amount) {
             t.type("{F2}{F2}", 100).type(amount + "{ENTER}", 60);
         },
         Taker::None},
        {"a key, a click on a line, an amount", Opening::Key, "3",
         [&](Typist& t, const Line& line, const std::string& amount) {
             t.type("8000", 60).then([&] { clickLine(line.clicked); });
             t.type(amount + "{ENTER}", 60);
         },
         Taker::Clicked},
        {"a key (the schedule digit), a rest, F2, an amount", Opening::Key, "3",
         [](Typist& t, const Line&, const std::string& amount) {
             t.pause(600).type("{F2}" + amount + "{ENTER}", 60);
         },
         Taker::ByKey},
        {"a key, a rest, the arrow keys to another line, F2, an amount", Opening::Key, "3",
         [](Typist& t, const Line& line, const std::string& amount) {
             t.pause(600).type(line.down + ("{F2}" + amount + "{ENTER}"), 60);
         },
         Taker::Below},
        {"a double-click, then an amount at once", Opening::DoubleClick, nullptr,
         [](Typist& t, const Line&, const std::string& amount) { t.type(amount + "{ENTER}", 0); },
         Taker::ByMouse},
        {"Edit chosen from the menu, then an amount", Opening::Menu, nullptr,
         [](Typist& t, const Line&, const std::string& amount) { t.type(amount + "{ENTER}", 60); },
         Taker::ByMouse},
        {"Esc inside the burst", Opening::Key, "3",
         [](Typist& t, const Line&, const std::string&) { t.type("8{ESC}", 60); }, Taker::None,
         false},
    };
    const auto takerOf = [](const Line& line, Taker taker) -> const char* {
        switch (taker) {
        case Taker::None:
            return nullptr;
        case Taker::ByKey:
            return line.byKey;
        case Taker::ByMouse:
            return line.byMouse;
        case Taker::Below:
            return line.below;
        case Taker::Clicked:
            return line.clicked;
        }
        return nullptr;
    };
    int amount = 250000;
    for (const Line& line : lines) {
        for (const Sequence& sequence : sequences) {
            SCOPED_TRACE(std::string(line.name) + ", " + sequence.name);
            amount += 1000;
            const auto [row, col] = cellOf(line.name);
            book().SetActiveCell(row, col);
            book().ShowActiveCell();
            const std::string lineBefore = book().EntryRC(row, col);
            const std::map<std::string, std::string> before = screenContent();
            const std::size_t messagesBefore = ui.messages().size();

            Typist typist(ui, *m.F1Book1);
            switch (sequence.opening) {
            case Opening::Key:
                typist.type(sequence.first, 60);
                break;
            case Opening::HeldFlagged:
            case Opening::HeldUnflagged:
                typist.hold(sequence.first, 60, 700, sequence.opening == Opening::HeldFlagged);
                break;
            case Opening::DoubleClick:
                typist.then([&] { clickCell(&book(), row, col, true); });
                break;
            case Opening::Menu:
                typist.then([&] { m.mnuEditEditF2->trigger(); });
                break;
            }
            std::string note;
            typist.then([&] {
                ASSERT_NE(screen(), nullptr) << "no screen opened";
                if (auto* label = screen()->findChild<QLabel*>("lblTypeahead");
                    label && label->isVisible())
                    note = label->text().toStdString();
            });
            sequence.script(typist, line, std::to_string(amount));
            bool open = false;
            typist.pause(100).then([&] {
                open = screen() != nullptr;
                if (open)
                    button(screen(), "OK")->click();
            });
            ASSERT_TRUE(typist.play());

            std::vector<std::string> changed;
            for (const auto& [where, after] : screenContent()) {
                if (after != before.at(where))
                    changed.push_back(where + ": " + before.at(where) + " -> " + after);
            }
            std::vector<std::string> expected;
            const char* taker = takerOf(line, sequence.taker);
            if (taker != nullptr)
                expected.push_back(std::string(taker) + ": " + before.at(taker) + " -> " +
                                   std::to_string(amount));
            EXPECT_EQ(changed, expected);
            EXPECT_EQ(open, sequence.open);
            const bool byKey =
                sequence.opening != Opening::DoubleClick && sequence.opening != Opening::Menu;
            EXPECT_EQ(note, byKey ? "Keys typed on the worksheet are not taken here. Click a line, "
                                    "or press F2 to type on the highlighted one."
                                  : "");
            EXPECT_EQ(book().EntryRC(row, col), lineBefore) << "the worksheet's line";
            EXPECT_FALSE(book().isEditing());
            EXPECT_EQ(screen(), nullptr);
            // Typing over the gross estate's total, a yellow default, brings the override
            // warning; nothing else says a word.
            const bool total = taker != nullptr && (std::string(taker) == "EstateSub!C30" ||
                                                    std::string(taker) == "EstateSub!D30");
            EXPECT_EQ(messagesSince(messagesBefore).size(), total ? 1u : 0u)
                << (messagesSince(messagesBefore).empty() ? ""
                                                          : messagesSince(messagesBefore).front());
        }
    }
}

// A trust sheet's dates typed in any order: each goes in as typed; while they do not fit
// together the sheet says so under its title, and Recalc Trust refuses with a message naming
// both dates instead of valuing the sheet. Each row starts from a new case, whose dates are all
// today's (3/10/2025).
TEST_F(DesktopUser, TrustDatesAreTypedInAnyOrderAndRecalcTrustNamesAConflict) {
    ui.setToday({2025, 3, 10});
    frmMain& m = startShown();
    const std::string payment =
        "The first payment comes before the valuation date: check the dates.";
    const std::string after = "The valuation date comes before a date of birth: check the dates.";
    const std::string early = "A date of birth is over 109 years before the valuation date.";
    const std::string refusal = "Recalc Trust cannot value this sheet: ";
    const std::string mend = ". Please correct one of the two dates.";
    struct Case {
        const char* name;
        int sheet;
        std::vector<std::pair<const char*, const char*>> typed; // in this order
        std::string note;                                       // C37 afterwards
        std::string refused; // Recalc Trust's message between its two fixed parts; "" values
    };
    const Case cases[] = {
        {"a transfer planned for next month, typed first",
         14,
         {{"dcCRU_OneTDate", "4/10/2025"}},
         payment,
         "the date of the first payment, 3/10/2025, comes before the valuation date, 4/10/2025"},
        {"then its first payment",
         14,
         {{"dcCRU_OneTDate", "4/10/2025"}, {"dcCRU_One1stPay", "7/10/2025"}},
         "",
         ""},
        {"the first payment typed before the transfer",
         14,
         {{"dcCRU_One1stPay", "7/10/2025"}, {"dcCRU_OneTDate", "4/10/2025"}},
         "",
         ""},
        {"a term unitrust's transfer after its payment",
         22,
         {{"dcCLU_Trm1stPay", "3/31/2025"}, {"dcCLU_TrmTDate", "4/1/2025"}},
         payment,
         "the date of the first payment, 3/31/2025, comes before the valuation date, 4/1/2025"},
        {"a date of birth typed before the valuation date's",
         11,
         {{"dcCRA_OneBDate1", "6/1/1955"}, {"dcCRA_OneTDate", "1/2/2024"}},
         "",
         ""},
        {"a valuation date moved back before a birth",
         11,
         {{"dcCRA_OneBDate1", "6/1/2024"}, {"dcCRA_OneTDate", "1/2/2024"}},
         after,
         "the date of birth, 6/1/2024, comes after the valuation date, 1/2/2024"},
        {"a grantor unitrust's transfer after its payment",
         26,
         {{"dcGRU_TrmTDate", "4/10/2025"}},
         payment,
         "the date of the first payment, 3/10/2025, comes before the valuation date, 4/10/2025"},
        {"the second life 110 years back",
         18,
         {{"dcCLA_TwoBDate1", "6/1/1955"}, {"dcCLA_TwoBDate2", "3/10/1915"}},
         early,
         "the second date of birth, 3/10/1915, lies more than 109 years before the valuation "
         "date, 3/10/2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (m.ctx.DirtyFlag) {
            ui.queueAnswer(ui::Answer::No);
        }
        m.mnuFileNew->trigger();
        m.worksheetItem(c.sheet)->trigger();
        const std::size_t shown = ui.messages().size();
        for (const auto& [name, date] : c.typed) {
            const auto [row, col] = cellOf(name);
            book().SetActiveCell(row, col);
            type(book(), std::string(date) + "{ENTER}");
            EXPECT_EQ(book().EntryRC(row, col), date) << name;
        }
        EXPECT_EQ(ui.messages().size(), shown) << "no date was refused";
        EXPECT_EQ(book().TextRC(37, 3), c.note);
        // The term unitrusts have no sums to store: their dates mark nothing.
        const std::string marked = c.sheet == 22 ? "" : "Recalculation Needed!!";
        EXPECT_EQ(book().TextRC(35, 3), marked);

        const int beeps = ui.beepCount();
        m.mnuEditRecalcTrust->trigger();
        if (c.refused.empty()) {
            EXPECT_EQ(ui.messages().size(), shown);
            EXPECT_EQ(book().TextRC(35, 3), "") << "valued";
        } else {
            ASSERT_EQ(ui.messages().size(), shown + 1);
            EXPECT_EQ(ui.messages().back().text, refusal + c.refused + mend);
            EXPECT_EQ(ui.messages().back().title, "Dunmarrow");
            EXPECT_EQ(ui.beepCount(), beeps + 1);
            EXPECT_EQ(book().TextRC(35, 3), marked) << "still to be valued";
        }
    }

    // A date impossible in itself is still refused, and the cell keeps its date and stays active.
    m.worksheetItem(14)->trigger();
    const auto [row, col] = cellOf("dcCRU_OneTDate");
    book().SetActiveCell(row, col);
    const std::string before = book().EntryRC(row, col);
    const std::size_t shown = ui.messages().size();
    type(book(), "2/30/2025{ENTER}");
    ASSERT_EQ(ui.messages().size(), shown + 1);
    EXPECT_EQ(ui.messages().back().text, "Please enter a date in mm/dd/yyyy format");
    EXPECT_EQ(book().EntryRC(row, col), before);
    EXPECT_EQ(std::pair(book().ActiveRow(), book().ActiveCol()), std::pair(row, col));
}

// Delete, or an edit emptied, clears an input; the sheet reads it as 0. A cell that must hold
// a number or a date says why it keeps its value.
TEST_F(DesktopUser, EmptyingAnInputClearsItOrSaysWhyItCannot) {
    frmMain& m = startShown();
    m.worksheetItem(2)->trigger();
    const int row = 9;
    const int col = 4; // an amount of the first spouse
    book().SetActiveCell(row, col);
    type(book(), "1250{ENTER}");
    ASSERT_EQ(book().NumberRC(row, col), 1250);

    book().SetActiveCell(row, col);
    book().typeKey({wbview::Key::Delete});
    EXPECT_EQ(book().EntryRC(row, col), "");
    EXPECT_TRUE(ui.messages().empty()) << messageTexts().front();
    EXPECT_TRUE(m.ctx.DirtyFlag);

    // Typed again, then emptied in the edit: F2, Ctrl+A, Backspace, Enter.
    type(book(), "1250{ENTER}");
    book().SetActiveCell(row, col);
    type(book(), "{F2}^a{BACKSPACE}{ENTER}");
    EXPECT_EQ(book().EntryRC(row, col), "");
    EXPECT_TRUE(ui.messages().empty()) << messageTexts().front();

    // The date of death must stay a date; the section 303 amounts are compared with others.
    const auto [dateRow, dateCol] = cellOf("dcDeathDate_H");
    const std::string date = book().EntryRC(dateRow, dateCol);
    book().SetActiveCell(dateRow, dateCol);
    book().typeKey({wbview::Key::Delete});
    EXPECT_EQ(book().EntryRC(dateRow, dateCol), date);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              "This date cannot be left empty. Please enter a date in mm/dd/yyyy format.");

    m.worksheetItem(37)->trigger();
    book().SetActiveCell(6, 3); // the value of the stock, a plain input
    type(book(), "5000{ENTER}");
    book().SetActiveCell(6, 3);
    book().typeKey({wbview::Key::Delete});
    EXPECT_EQ(book().NumberRC(6, 3), 5000);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_NE(ui.messages()[1].text.find("cannot be left empty"), std::string::npos);
}

// Open starts in the user data folder, then in the folder last chosen; Save As of a new case
// too.
TEST_F(DesktopUser, FileDialogsStartInTheUserDataFolderThenInTheFolderLastUsed) {
    frmMain& m = startShown();
    ui.queueFileDialog("");
    m.mnuFileOpen->trigger();
    ASSERT_EQ(ui.fileDialogs().size(), 1u);
    EXPECT_EQ(ui.fileDialogs()[0].initialFolder, m.ctx.UserDataFolder);
    EXPECT_FALSE(m.ctx.UserDataFolder.empty());

    const fs::path elsewhere = root.folder() / "clients";
    fs::create_directories(elsewhere);
    ui.queueFileDialog((elsewhere / "smith").string());
    m.mnuFileSaveAs->trigger();
    ASSERT_EQ(ui.fileDialogs().size(), 2u);
    EXPECT_EQ(ui.fileDialogs()[1].initialFolder, m.ctx.UserDataFolder) << "a new case";
    ASSERT_TRUE(fs::exists(elsewhere / "smith.dnm"));

    ui.queueFileDialog("");
    m.mnuFileOpen->trigger();
    EXPECT_EQ(ui.fileDialogs().back().initialFolder, elsewhere.string());
}

// A file that is not a case is named with a plain reason, without error numbers or the file
// format's words; afterwards the open case, its caption, the sheet on view and its commands are
// as they were, whether the file was read or not.
TEST_F(DesktopUser, AFailedOpenSpeaksPlainlyAndLeavesTheCaseAndItsCommands) {
    frmMain& m = startShown();
    const fs::path folder = root.folder() / "files";
    fs::create_directories(folder);
    const std::string picture = (folder / "picture.dnm").string();
    std::ofstream(picture, std::ios::binary) << "\x89PNG\r\n\x1a\n\x01\x02";
    const std::string notes = (folder / "notes.dnm").string();
    std::ofstream(notes) << "Dear client,\n";
    const std::string workbook = (folder / "book.dnm").string();
    wb::writeWorkbookFile(workbook, wb::Workbook(std::vector<std::string>{"Sheet1"}).toDocument());

    for (const std::string& path : {picture, notes, workbook}) {
        // On a trust sheet's yellow cell both commands are on; a value typed is not saved.
        m.worksheetItem(11)->trigger();
        const auto [row, col] = cellOf("dcCRA_OneLn4");
        book().SetActiveCell(row, col);
        book().events.SelectionMoved();
        ASSERT_TRUE(m.mnuEditDeOverride->isEnabled()) << path;
        ASSERT_TRUE(m.mnuEditRecalcTrust->isEnabled()) << path;
        const auto [rateRow, rateCol] = cellOf("dcCRA_OneRate");
        book().SetActiveCell(rateRow, rateCol);
        type(book(), "6.2{ENTER}");
        book().SetActiveCell(row, col);
        book().events.SelectionMoved();
        const QString caption = m.windowTitle();
        ui.queueAnswer(ui::Answer::No); // keep the typed rate unsaved

        const std::size_t before = ui.messages().size();
        ui.queueFileDialog(path);
        m.mnuFileOpen->trigger();
        ASSERT_EQ(ui.messages().size(), before + 2) << path; // the prompt, then the failure
        const ui::MessageBox& box = ui.messages().back();
        EXPECT_EQ(box.text, "File cannot be opened.\r\n\r\n\"" + path + "\" is not a case file.");
        EXPECT_EQ(box.title, "Dunmarrow");

        EXPECT_EQ(book().Sheet(), 11) << path;
        EXPECT_EQ(book().NumberRC(rateRow, rateCol), 6.2) << path;
        EXPECT_TRUE(m.ctx.DirtyFlag) << path;
        EXPECT_EQ(m.windowTitle(), caption) << path;
        EXPECT_TRUE(m.mnuEditDeOverride->isEnabled()) << path;
        EXPECT_TRUE(m.mnuEditRecalcTrust->isEnabled()) << path;
        EXPECT_TRUE(m.SSToolbar2->Tool(4)->isEnabled()) << path;
        EXPECT_TRUE(m.SSToolbar2->Tool(5)->isEnabled()) << path;
    }
}

// Reinstate Formula and Recalc Trust follow the sheet on view, however it came on view: after
// File > Open, by the tab strips and by the Edit menu, they are set as the table of command
// enabling says for the sheet and its active cell, with their tools, their keys (F7, F9) and the
// grid's Reinstate Formula switch alike, without a cell being clicked first.
TEST_F(DesktopUser, TheTrustCommandsFollowTheSheetOnViewAfterOpenTabsAndMenu) {
    frmMain& m = startActive();
    // A case whose grantor unitrust needs a recalculation: its rate typed, then saved.
    m.worksheetItem(26)->trigger();
    const auto [rateRow, rateCol] = cellOf("dcGRU_TrmRate");
    book().SetActiveCell(rateRow, rateCol);
    type(book(), "5.4{ENTER}");
    ASSERT_EQ(book().TextSRC(26, 35, 3), "Recalculation Needed!!");
    const std::string path = (root.folder() / "grantor.dnm").string();
    ui.queueFileDialog(path);
    m.mnuFileSaveAs->trigger();
    const std::size_t shown = ui.messages().size(); // that the case was saved
    m.mnuFileNew->trigger();
    ui.queueFileDialog(path);
    m.mnuFileOpen->trigger();
    ASSERT_EQ(ui.messages().size(), shown) << messageTexts().back();
    ASSERT_EQ(book().Sheet(), 1);

    // On the trust sheets the donor D36, where a sheet starts, is a yellow default; the
    // rate is a plain input.
    const auto [rateRow11, rateCol11] = cellOf("dcCRA_OneRate");
    struct Step {
        const char* how;
        std::function<void()> act;
        int sheet;
        bool recalcTrust;
        bool reinstateFormula;
    };
    const Step steps[] = {
        {"the case just opened", [] {}, 1, false, false},
        {"the Grantor Trusts tab", [&] { m.strip(Strip::General).CurrentTab(4); }, 25, true, true},
        {"its Retained Unitrust tab", [&] { m.strip(Strip::Grantor).CurrentTab(1); }, 26, true,
         true},
        {"the Estate Tax tab", [&] { m.strip(Strip::General).CurrentTab(1); }, 2, false, false},
        {"Edit > Charitable Trusts > Remainder Annuity Trusts > One Life",
         [&] { m.worksheetItem(11)->trigger(); }, 11, true, true},
        {"a click on the rate there",
         [&] {
             book().SetActiveCell(rateRow11, rateCol11);
             book().events.SelectionMoved();
         },
         11, true, false},
        {"Edit > Info tab", [&] { m.worksheetItem(1)->trigger(); }, 1, false, false},
        {"the Charitable Trusts tab, back on the rate",
         [&] { m.strip(Strip::General).CurrentTab(3); }, 11, true, false},
        {"the Estate Tax tab's Graphics",
         [&] {
             m.strip(Strip::General).CurrentTab(1);
             m.strip(Strip::Estate).CurrentTab(4);
         },
         29, false, false},
        {"Edit > Annuities > Annuity Payable for Term of Years",
         [&] { m.worksheetItem(31)->trigger(); }, 31, true, true},
        {"Edit > Estate Tax > Estate Tax Worksheet", [&] { m.worksheetItem(2)->trigger(); }, 2,
         false, false},
        {"File > New", [&] { m.mnuFileNew->trigger(); }, 1, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.how);
        s.act();
        ASSERT_EQ(book().Sheet(), s.sheet);
        EXPECT_EQ(m.mnuEditRecalcTrust->isEnabled(), s.recalcTrust);
        EXPECT_EQ(m.SSToolbar2->Tool(5)->isEnabled(), s.recalcTrust);
        EXPECT_EQ(m.mnuEditDeOverride->isEnabled(), s.reinstateFormula);
        EXPECT_EQ(m.SSToolbar2->Tool(4)->isEnabled(), s.reinstateFormula);
        EXPECT_EQ(book().ViewOption(wbview::kViewReinstateFormula), s.reinstateFormula);
    }
    EXPECT_EQ(ui.messages().size(), shown) << messageTexts().back();

    // F9 on the grantor unitrust reached by its tab right after the open values the sheet.
    ui.queueFileDialog(path);
    m.mnuFileOpen->trigger();
    m.strip(Strip::General).CurrentTab(4);
    m.strip(Strip::Grantor).CurrentTab(1);
    ASSERT_EQ(book().TextSRC(26, 35, 3), "Recalculation Needed!!");
    EXPECT_TRUE(m.btnRecalcTrust->isVisible());
    QTest::keyClick(m.F1Book1, Qt::Key_F9);
    EXPECT_EQ(book().TextSRC(26, 35, 3), "");
    EXPECT_FALSE(m.btnRecalcTrust->isVisible());
}

// A trust sheet marked "Recalculation Needed!!" is worked out again before it prints: File >
// Print of a one-life annuity trust whose inputs changed prints the figures that Recalc Trust
// (F9) gives, never those of the earlier inputs.
TEST_F(DesktopUser, AMarkedTrustSheetPrintsTheFiguresRecalcTrustGives) {
    frmMain& m = startShown();
    m.worksheetItem(11)->trigger();
    for (const auto& [name, entry] : {std::pair{"dcCRA_OneBDate1", "6/1/1950"},
                                      {"dcCRA_OneRate", "5.2"},
                                      {"dcCRA_OneLn1", "1000000"},
                                      {"dcCRA_OneLn2", "60000"}}) {
        const auto [row, col] = cellOf(name);
        book().SetActiveCell(row, col);
        type(book(), std::string(entry) + "{ENTER}");
    }
    constexpr int kNoteRow = 35, kNoteCol = 3, kValueCol = 5;
    constexpr int kPresentValueRow = 57, kRemainderRow = 59, kExhaustionRow = 66;
    ASSERT_EQ(book().TextSRC(11, kNoteRow, kNoteCol), "Recalculation Needed!!");
    const std::string stale = book().TextSRC(11, kPresentValueRow, kValueCol);

    // File > Print: the charitable trusts tab, the annuity trust for one life, Print; the
    // system print dialog keeps the PDF file offered.
    const fs::path pdf = root.folder() / "trust.pdf";
    book().printToFile(pdf);
    whenModal<QDialog>([&](QDialog* select) {
        button(select, "Charitable Trusts")->click();
        for (QGroupBox* group : select->findChildren<QGroupBox*>()) {
            if (group->title() == "Charitable Remainder Annuity Trusts")
                group->findChildren<QCheckBox*>().front()->setChecked(true);
        }
        whenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
        button(select, "Print")->click();
    });
    m.mnuFilePrint->trigger();
    ASSERT_TRUE(ui.messages().empty()) << messageTexts().front();
    const auto pages = common::testing::pdfTextPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const std::string& page = pages[0];
    EXPECT_EQ(page.find("Recalculation Needed!!"), std::string::npos) << page;
    EXPECT_EQ(book().TextSRC(11, kNoteRow, kNoteCol), "") << "the sheet is no longer marked";
    EXPECT_FALSE(m.btnRecalcTrust->isVisible());

    // F9 on the same inputs gives what was printed, which the earlier sums did not.
    const std::string printed[] = {book().TextSRC(11, kPresentValueRow, kValueCol),
                                   book().TextSRC(11, kRemainderRow, kValueCol),
                                   book().TextSRC(11, kExhaustionRow, kValueCol)};
    EXPECT_NE(printed[0], stale);
    m.mnuEditRecalcTrust->trigger();
    const std::string labels[] = {"Present value of the annuity", "Charitable remainder",
                                  "Exhaustion test"};
    for (std::size_t i = 0; i < 3; ++i) {
        const int row = i == 0 ? kPresentValueRow : i == 1 ? kRemainderRow : kExhaustionRow;
        EXPECT_EQ(book().TextSRC(11, row, kValueCol), printed[i]) << labels[i];
        const std::string value = printed[i].substr(0, printed[i].find_last_not_of(' ') + 1);
        const std::regex line(labels[i] + "[^\\n]* " + value + " *\\n");
        EXPECT_TRUE(std::regex_search(page, line)) << labels[i] << " " << value << ":\n" << page;
    }
}

// A trust sheet that Recalc Trust cannot value prints no figure: a unitrust valued at a 6 %
// payout, then given 7 % and a first payment before its transfer, is left out of the printout
// with a message that names its report and says why, and the other reports ticked print. Once
// the dates are mended it prints the figures of 7 %. Each row prints from the charitable
// trusts tab into a file of its own.
TEST_F(DesktopUser, ATrustSheetThatCannotBeValuedIsLeftOutOfThePrintout) {
    ui.setToday({2025, 3, 10}); // the new case's dates, the transfer's among them
    frmMain& m = startShown();
    m.worksheetItem(14)->trigger();
    enter("dcCRU_OneBDate1", "6/1/1955");
    enter("dcCRU_OneRate", "5.2");
    enter("dcCRU_OneLn1", "1000000");
    enter("dcCRU_OneLn2", "6");
    m.mnuEditRecalcTrust->trigger();
    const std::string atSix = textOf(14, "dcCRU_OneRemInt");
    enter("dcCRU_OneLn2", "7");
    enter("dcCRU_One1stPay", "2/1/2025");
    ASSERT_EQ(book().TextSRC(14, 35, 3), "Recalculation Needed!!");
    ASSERT_TRUE(ui.messages().empty()) << messageTexts().front();
    const std::string unitrust = "Charitable Remainder Unitrusts: Life of One Individual";
    const std::string why = "Recalc Trust cannot value this sheet: the date of the first "
                            "payment, 2/1/2025, comes before the valuation date, 3/10/2025. "
                            "Please correct one of the two dates.";
    const std::string unitrustTitle = "Charitable Remainder Unitrust - One Life";
    const std::string annuityTitle = "Charitable Remainder Annuity Trust - One Life";

    struct Case {
        const char* name;
        bool withAnnuityTrust;    // ticked besides the unitrust
        const char* firstPayment; // typed before printing; null leaves it before the transfer
        std::string message;      // "" for none
        int printDialogs;
        std::vector<std::string> titles; // of the reports printed, in order
    };
    const Case cases[] = {
        {"the unitrust with the annuity trust for one life",
         true,
         nullptr,
         "The report \"" + unitrust + "\" is left out of this printout.\n\n" + why +
             "\n\nThe other reports print.",
         1,
         {annuityTitle}},
        {"the unitrust alone",
         false,
         nullptr,
         "The report \"" + unitrust + "\" is left out of this printout.\n\n" + why +
             "\n\nNo other report was chosen: nothing is printed.",
         0,
         {}},
        {"the unitrust once its dates are mended",
         true,
         "3/10/2025",
         "",
         1,
         {annuityTitle, unitrustTitle}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.firstPayment) {
            enter("dcCRU_One1stPay", c.firstPayment);
        }
        const std::size_t shown = ui.messages().size();
        const int beeps = ui.beepCount();
        const fs::path pdf = root.folder() / ("run" + std::to_string(++run) + ".pdf");
        const int printDialogs = printFrom(pdf, "Charitable Trusts", [&](QDialog* select) {
            tickIn(select, "Charitable Remainder Unitrusts", "Life of One Individual");
            if (c.withAnnuityTrust)
                tickIn(select, "Charitable Remainder Annuity Trusts", "Life of One Individual");
        });
        EXPECT_EQ(printDialogs, c.printDialogs);
        if (c.message.empty()) {
            EXPECT_EQ(ui.messages().size(), shown) << messageTexts().back();
            EXPECT_EQ(book().TextSRC(14, 35, 3), "") << "valued before it printed";
        } else {
            ASSERT_EQ(ui.messages().size(), shown + 1);
            const ui::MessageBox& box = ui.messages().back();
            EXPECT_EQ(box.text, c.message);
            EXPECT_EQ(box.title, "Dunmarrow");
            EXPECT_EQ(box.icon, ui::Icon::Exclamation);
            EXPECT_EQ(ui.beepCount(), beeps + 1);
            EXPECT_EQ(book().TextSRC(14, 35, 3), "Recalculation Needed!!") << "still stale";
            EXPECT_TRUE(m.btnRecalcTrust->isVisible());
        }
        EXPECT_EQ(book().DefinedName("dPrinting"), "False");
        if (c.titles.empty()) {
            EXPECT_FALSE(fs::exists(pdf)) << "nothing printed";
            continue;
        }
        std::string printed;
        for (const std::string& page : common::testing::pdfTextPages(pdf)) {
            printed += page;
        }
        std::size_t from = 0;
        for (const std::string& title : c.titles) {
            const std::size_t at = printed.find(title, from);
            EXPECT_NE(at, std::string::npos) << title << " in order:\n" << printed;
            from = at == std::string::npos ? from : at + title.size();
        }
        const bool unitrustPrinted = std::ranges::find(c.titles, unitrustTitle) != c.titles.end();
        EXPECT_EQ(printed.find(unitrustTitle) != std::string::npos, unitrustPrinted) << printed;
        const std::vector<std::string> remainder =
            linesWith(printed, "Charitable remainder (line 1 x");
        if (!unitrustPrinted) {
            EXPECT_TRUE(remainder.empty()) << remainder.front();
            EXPECT_EQ(printed.find(atSix), std::string::npos) << "the stale figure " << atSix;
            continue;
        }
        // Printed at 7 %: what Recalc Trust gives on the same inputs, not the figure of 6 %.
        const std::string atSeven = textOf(14, "dcCRU_OneRemInt");
        m.mnuEditRecalcTrust->trigger();
        EXPECT_EQ(textOf(14, "dcCRU_OneRemInt"), atSeven);
        EXPECT_NE(atSeven, atSix);
        ASSERT_EQ(remainder.size(), 1u) << printed;
        EXPECT_TRUE(remainder[0].ends_with(" " + atSeven)) << remainder[0];
    }
}

// A new case has no marital method: until one is chosen on the marital screen the marital
// deduction is only the specific bequests, and the worksheet's line says so on screen and on
// the printed worksheet; once a method is chosen the line reads as before. Each row starts
// from a new case with a bequest to the spouse of 250,000 typed on the marital screen.
TEST_F(DesktopUser, TheMaritalLineSaysWhileNoMaritalMethodIsChosen) {
    frmMain& m = startShown();
    const std::string none = "Marital deduction (no marital method chosen)";
    const std::string chosen = "Marital deduction";
    struct Case {
        const char* option; // the marital screen's option clicked; null clicks none
        std::string label;
    };
    const Case cases[] = {
        {nullptr, none},
        {"Combination of marital deduction and bypass trust", chosen},
        {"Dollar amount of residual estate to spouse", chosen},
        {"Percentage of residual estate to spouse", chosen},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "no method");
        if (m.ctx.DirtyFlag) {
            ui.queueAnswer(ui::Answer::No);
        }
        m.mnuFileNew->trigger();
        const std::size_t shown = ui.messages().size();
        m.worksheetItem(2)->trigger();
        const auto [row, col] = cellOf("dcMaritalCalc_H");
        whenModal<QDialog>([&](QDialog* marital) {
            auto* grid = marital->findChild<wbview::F1Book*>();
            type(*grid, "250000{ENTER}"); // the bequest outright to the spouse, F121
            for (QRadioButton* option : marital->findChildren<QRadioButton*>()) {
                if (c.option && option->text() == c.option)
                    option->click();
            }
            button(marital, "OK")->click();
        });
        book().events.CellDblClick(row, col);
        ASSERT_EQ(book().Sheet(), 2);
        EXPECT_EQ(book().TextRC(row, col - 1), c.label) << "on screen";

        const fs::path pdf = root.folder() / ("worksheet" + std::to_string(++run) + ".pdf");
        EXPECT_EQ(printFrom(pdf, "Estate Tax", [](QDialog*) {}), 1) << "the main worksheet";
        ASSERT_EQ(ui.messages().size(), shown) << messageTexts().back();
        const auto pages = common::testing::pdfTextPages(pdf);
        ASSERT_EQ(pages.size(), 1u);
        const std::vector<std::string> lines = linesWith(pages[0], "Marital deduction");
        ASSERT_EQ(lines.size(), 1u) << pages[0];
        // The label, then the first spouse's deduction as the screen shows it.
        const std::string printed = lines[0].substr(lines[0].find_first_not_of(' '));
        EXPECT_TRUE(printed.starts_with(c.label + "  ")) << "on paper: " << printed;
        const std::string amount = textOf(2, "dcMaritalCalc_H");
        EXPECT_EQ(amount, "250,000");
        EXPECT_NE(printed.find("  " + amount + " "), std::string::npos) << printed;
    }
}

// At the size a new user's window has (the stored placement's default), every caption of
// every strip shows whole, with no scroll arrows.
TEST_F(DesktopUser, EveryTabCaptionShowsWholeAtTheDefaultSize) {
    frmMain& m = startShown();
    m.showNormal();
    m.resize(650, 500);
    QCoreApplication::processEvents();
    for (const nav::StripDef& def : nav::strips()) {
        TabStrip& strip = m.strip(def.strip);
        const QFontMetrics metrics(strip.font());
        for (int i = 0; i < strip.count(); ++i) {
            const QRect tab = strip.tabRect(i);
            EXPECT_LE(tab.right(), strip.width() - 1) << def.name << " tab " << i;
            EXPECT_GE(tab.width(), metrics.horizontalAdvance(strip.tabText(i)))
                << def.name << " tab " << i;
        }
        EXPECT_GE(strip.font().pointSizeF(), 6.5) << def.name;
    }
}

} // namespace
