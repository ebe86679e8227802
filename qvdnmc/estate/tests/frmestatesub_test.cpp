// The estate sub-screens through the real window on the built template: each opener's view and
// layout, the marital method options, the edits and refused entries of the grid, F7 on the
// gross estate cells, and the marital screen's key path.
#include "dnmc/case/strings.h"
#include "estatetesting.h"
#include "frmestatesub.h"
#include "placing.h"
#include "wbcore/entry.h"
#include "wbcore/reftext.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>
#include <tuple>

namespace dnmc::testing {
namespace {

// Each test works on the one sub-screen object that `screens` holds, through the grid it shows.
// Marital method reads and writes go straight to sheet 29, past the screen, so each opening must
// read the stored value back into its options.
class EstateSubTest : public EstateFixture {
protected:
    frmEstateSub* window() const { return screens.estateSub(); }
    // F1EstVue is dereferenced unchecked, so view() is only usable once window() returns a screen,
    // as it does inside and after an opening.
    wbview::F1Book& view() const { return *window()->F1EstVue; }

    /// Opens a schedule from a spouse's worksheet line with the mouse, runs `act` while it is
    /// shown (after the view has settled), then OK.
    void open(EstateSchedule schedule, const std::function<void()>& act,
              Spouse spouse = Spouse::First) {
        // whileOpen is queued before the opener runs, because the opener shows the window modally
        // and returns only once it closes. The action ends with an OK click; if a check inside
        // fails first, whileOpen still closes the window as Rejected.
        whileOpen([this] { return window(); },
                  [this, act] {
                      act();
                      window()->cmdOK->click();
                  });
        // Every opening here is by mouse, so the keys a test types go to the screen rather than
        // being held back as keys meant for the worksheet.
        const OpenedBy mouse = OpenedBy::Mouse;
        switch (schedule) {
        case EstateSchedule::FuneralAdmin:
            screens.FuneralAdmin(spouse, mouse);
            break;
        case EstateSchedule::GrossEstate:
            screens.GrossEstate(spouse, mouse);
            break;
        // The marital screen takes no spouse: `spouse` is ignored for it, and it starts on F121
        // whoever opened it.
        case EstateSchedule::Marital:
            screens.Marital(mouse);
            break;
        case EstateSchedule::Charitable:
            screens.Charitable(spouse, mouse);
            break;
        case EstateSchedule::PriorTrans:
            screens.PriorTrans(spouse, mouse);
            break;
        }
    }

    // The method cell is found by its defined name on sheet 29. A new case holds 0 there, which
    // names no option.
    double maritalMethod() {
        return f.book().NumberSRC(29, f.rowOf("dcMaritalMethod"), f.colOf("dcMaritalMethod"));
    }
    void setMaritalMethod(double value) {
        f.book().NumberSRC(29, f.rowOf("dcMaritalMethod"), f.colOf("dcMaritalMethod"), value);
    }
    // Option i shows checked when the stored method is i + 1. For example, a stored 2 checks
    // option 1, and a click on option 2 stores 3. A stored value naming no option, such as 0 or 7,
    // leaves all three unchecked.
    std::array<bool, 3> optionsChecked() const {
        return {window()->optMaritalMethod[0]->isChecked(),
                window()->optMaritalMethod[1]->isChecked(),
                window()->optMaritalMethod[2]->isChecked()};
    }
};

TEST_F(EstateSubTest, EachOpenerPointsTheViewAndLaysOutTheWindow) {
    const wb::SheetLayout& marital = f.workbook().sheetLayout(29);
    // The marital sizes come from the template's own rows and columns. The height is 100 twips
    // plus the heights of rows 117 to 137, and the width is 150 plus the widths of columns 1 to 6,
    // so the expected layout follows the sheet.
    int maritalHeight = 100;
    for (int row = 117; row <= 137; ++row) {
        maritalHeight += marital.rowHeight(row);
    }
    int maritalWidth = 150;
    for (int col = 1; col <= 6; ++col) {
        maritalWidth += marital.colWidth(col);
    }
    // All sizes and positions are in twips and are compared exactly after twipsToPixels, so the
    // window must round the same way.
    struct Case {
        EstateSchedule opener;
        const char* caption;
        int help, sheet, row, col, maxRow, maxCol, fixedCols, fixedRow, fixedRows;
        int viewWidth, viewHeight, buttonsTop, okLeft;
        bool grossEstate, marital;
    };
    // On the four worksheet schedules the buttons sit 150 twips below the view. For example,
    // funeral's view is 2040 tall with buttons at 2190, and gross estate's is 6000 tall with
    // buttons at 6150. Marital does the same at maritalHeight + 150.
    const Case cases[] = {
        {EstateSchedule::FuneralAdmin, "Funeral and Administrative Expenses", 18000, 3, 5, 3, 8, 4,
         2, 3, 2, 7495, 2040, 2190, 2160, false, false},
        {EstateSchedule::GrossEstate, "Gross Estate Detail", 14000, 3, 30, 3, 47, 4, 2, 28, 2, 7495,
         6000, 6150, 2160, true, false},
        {EstateSchedule::Marital, "Marital Bequests", 1230, 29, 121, 6, 137, 6, 4, 117, 2,
         maritalWidth, maritalHeight, maritalHeight + 150, 2300, false, true},
        {EstateSchedule::Charitable, "Charitable Bequests", 1220, 3, 11, 3, 12, 4, 2, 9, 2, 7495,
         2040, 2190, 2160, false, false},
        {EstateSchedule::PriorTrans, "Credit for Tax on Prior Transfers", 1240, 3, 23, 3, 26, 4, 2,
         21, 2, 7495, 2040, 2190, 2160, false, false},
    };
    // `first` keeps the window from the first opening; every later opening must give back the same
    // object.
    const frmEstateSub* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Calls are cleared for each case, so the expected list holds only this opening's calls.
        calls.clear();
        open(c.opener, [&] {
            frmEstateSub& w = *window();
            wbview::F1Book& v = view();
            EXPECT_TRUE(w.isModal());
            EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
            EXPECT_EQ(w.HelpContextID(), c.help);
            EXPECT_EQ(v.Sheet(), c.sheet);
            EXPECT_EQ(v.ActiveRow(), c.row);
            EXPECT_EQ(v.ActiveCol(), c.col);
            EXPECT_EQ(v.Selection(), wb::cellRefText(c.row, c.col, false));
            EXPECT_EQ(v.MaxRow(), c.maxRow);
            EXPECT_EQ(v.MaxCol(), c.maxCol);
            EXPECT_EQ(v.FixedCols(), c.fixedCols);
            EXPECT_EQ(v.FixedRow(), c.fixedRow);
            EXPECT_EQ(v.FixedRows(), c.fixedRows);
            EXPECT_EQ(v.width(), twipsToPixels(c.viewWidth));
            EXPECT_EQ(v.height(), twipsToPixels(c.viewHeight));
            EXPECT_EQ(w.cmdOK->pos(), QPoint(twipsToPixels(c.okLeft), twipsToPixels(c.buttonsTop)));
            // Help sits 1890 twips right of OK on the four worksheet schedules and 2000 on the
            // marital one.
            EXPECT_EQ(w.cmdHelp->pos(), QPoint(twipsToPixels(c.okLeft + (c.marital ? 2000 : 1890)),
                                               twipsToPixels(c.buttonsTop)));
            // The window must reach below OK's bottom edge, so the buttons are not cut off.
            EXPECT_GT(w.height(), w.cmdOK->geometry().bottom());
            // Only the gross estate view has formula reinstating on; it is the screen where F7
            // puts a formula back, as GrossEstateOverrideAndF7 shows.
            EXPECT_EQ(v.ViewOption(wbview::kViewReinstateFormula), c.grossEstate);
            EXPECT_FALSE(v.ViewOption(wbview::kViewStored21));
            EXPECT_TRUE(v.Protection());
            EXPECT_FALSE(v.ViewOption(wbview::kViewRowHeadings)); // no row or column headings
            EXPECT_FALSE(v.ViewOption(wbview::kViewColumnHeadings));
            if (c.marital) {
                EXPECT_EQ(v.LeftCol(), 5);
            }
            EXPECT_EQ(w.fraMaritalMethod->isVisible(), c.marital);
            // The second view shows the case's own workbook.
            EXPECT_EQ(&v.workbook(), &f.workbook());
            // Help is clicked while the window is open, so its call comes first. SetMaritalSheet
            // and Show follow on the OK closing, for every schedule, not only the marital one.
            w.cmdHelp->click();
        });
        EXPECT_FALSE(window()->isVisible());
        EXPECT_EQ(calls, (std::vector<std::string>{"ShowHelpContext " + std::to_string(c.help),
                                                   "SetMaritalSheet", "Show"}));
        // One window for the whole run.
        if (first == nullptr) {
            first = window();
        }
        EXPECT_EQ(window(), first);
    }
    // Opening, Help and OK with no edit leave the case unmarked and show no message box.
    EXPECT_FALSE(f.ctx.DirtyFlag);
    EXPECT_TRUE(f.ui.messages().empty());
}

// A screen opened from the surviving spouse's line starts on the same line of the survivor's
// column (D), so that what is typed there is the survivor's; from the first spouse's line it
// starts on the first spouse's (C). The gross estate's schedule digit names the line.
TEST_F(EstateSubTest, EachScreenStartsOnTheColumnOfTheSpouseWhoseLineOpenedIt) {
    struct Case {
        const char* name;
        std::function<void()> opening;
        int row, col;
    };
    const OpenedBy mouse = OpenedBy::Mouse;
    // For the gross estate, schedule digit n starts on row 31 + n: 3 gives row 34 and 9 gives row
    // 40. Digit 0 names no schedule and stays on the total line, row 30. The keyed openings only
    // read the position and click OK, so no typing is involved.
    const Case cases[] = {
        {"funeral, first", [&] { screens.FuneralAdmin(Spouse::First, mouse); }, 5, 3},
        {"funeral, surviving", [&] { screens.FuneralAdmin(Spouse::Surviving, mouse); }, 5, 4},
        {"gross estate, first", [&] { screens.GrossEstate(Spouse::First, mouse); }, 30, 3},
        {"gross estate, surviving", [&] { screens.GrossEstate(Spouse::Surviving, mouse); }, 30, 4},
        {"schedule C, first", [&] { screens.GrossEstateSchedule(3, Spouse::First, OpenedBy::Key); },
         34, 3},
        {"schedule I, surviving",
         [&] { screens.GrossEstateSchedule(9, Spouse::Surviving, OpenedBy::Key); }, 40, 4},
        {"no schedule 0, surviving",
         [&] { screens.GrossEstateSchedule(0, Spouse::Surviving, OpenedBy::Key); }, 30, 4},
        {"charitable, first", [&] { screens.Charitable(Spouse::First, mouse); }, 11, 3},
        {"charitable, surviving", [&] { screens.Charitable(Spouse::Surviving, mouse); }, 11, 4},
        {"prior transfers, first", [&] { screens.PriorTrans(Spouse::First, mouse); }, 23, 3},
        {"prior transfers, surviving", [&] { screens.PriorTrans(Spouse::Surviving, mouse); }, 23,
         4},
        {"marital", [&] { screens.Marital(mouse); }, 121, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position is captured inside the showing and checked after the opener returns. The
        // zero start makes a showing that never ran the action fail, since every case expects a
        // nonzero cell.
        int row = 0;
        int col = 0;
        std::string selection;
        whileOpen([this] { return window(); },
                  [&] {
                      row = view().ActiveRow();
                      col = view().ActiveCol();
                      selection = view().Selection();
                      window()->cmdOK->click();
                  });
        // This opens the screen modally; the read queued by whileOpen runs once it is open.
        c.opening();
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(selection, wb::cellRefText(c.row, c.col, false));
    }
}

TEST_F(EstateSubTest, MaritalOptionsShowTheStoredMethodAndAClickStoresItAtOnce) {
    // A stored 2 must show as the second option checked.
    setMaritalMethod(2);
    open(EstateSchedule::Marital, [&] {
        frmEstateSub& w = *window();
        EXPECT_EQ(optionsChecked(), (std::array<bool, 3>{false, true, false}));

        // The group lies over B130:D134, one option over each of rows 130, 132 and 134.
        const wbview::TwipsRect area = view().RangeToTwips(130, 2, 134, 4);
        // The frame is placed over the grid's own twips rectangle for B130:D134, so it moves with
        // the row heights and column widths.
        EXPECT_EQ(w.fraMaritalMethod->geometry(),
                  QRect(twipsToPixels(area.left), twipsToPixels(area.top),
                        twipsToPixels(area.width), twipsToPixels(area.height)));
        const int h130 = view().RowHeight(130), h131 = view().RowHeight(131);
        EXPECT_EQ(w.optMaritalMethod[0]->y(), 0);
        // Each option's top is the height of the rows above it inside the group. Option 1 sits
        // below rows 130 and 131, and option 2 below rows 130 to 133.
        EXPECT_EQ(w.optMaritalMethod[1]->y(), twipsToPixels(h130 + h131));
        EXPECT_EQ(w.optMaritalMethod[2]->y(),
                  twipsToPixels(h130 + h131 + view().RowHeight(132) + view().RowHeight(133)));

        // The click stores 3 while the screen is still open and marks the case; the flag is then
        // reset so the repeated click's effect can be seen.
        w.optMaritalMethod[2]->click();
        EXPECT_EQ(maritalMethod(), 3);
        EXPECT_TRUE(f.ctx.DirtyFlag);
        f.ctx.DirtyFlag = false;
        // A click on the option already checked changes no stored value and leaves the case
        // unmarked.
        w.optMaritalMethod[2]->click(); // the method chosen already: no change
        EXPECT_EQ(optionsChecked(), (std::array<bool, 3>{false, false, true}));
        EXPECT_FALSE(f.ctx.DirtyFlag);
    });

    setMaritalMethod(7); // names no option
    open(EstateSchedule::Marital, [&] {
        EXPECT_EQ(optionsChecked(), (std::array<bool, 3>{false, false, false}));
    });
    // The same window object is reused, so a gross estate opening after a marital one must hide
    // the frame again.
    open(EstateSchedule::GrossEstate,
         [&] { EXPECT_FALSE(window()->fraMaritalMethod->isVisible()); });
}

TEST_F(EstateSubTest, EndedEditsAndRefusedEntries) {
    // Two cells get rules of their own: whole numbers, and a tag the screen lets through.
    wb::Workbook& book = f.workbook();
    // This replaces the validation of column C on a sheet 3 row with `rule` and `tag`, keeping the
    // rest of the cell's format.
    const auto tagged = [&](int row, const std::string& rule, const char* tag) {
        const wb::CellFormat& format = book.cellFormat(3, row, 3);
        book.cellFormat(3, row, 3, format.withValidation({rule, tag}));
    };
    tagged(33, "AND(ISNUMBER(C33),C33=INT(C33))", "FractionErr");
    // Entry 5 fails C34>100 yet stays in the cell, since the screen lets this tag through; it is
    // checked by the "another tag" case.
    tagged(34, "C34>100", "DateErr");
    // Thirty-six digits are cut to 35, shown with message 17 and a beep. The 35 left read as
    // 1.2345678901234567e34, which is the same entry the plain 35-digit case stores.
    const std::string longDigits = "123456789012345678901234567890123456";

    struct Case {
        const char* name;
        EstateSchedule opener;
        int row, col;
        std::string keys;
        std::string entry; // the cell's entry afterwards
        int message;       // the string shown, 0 for none
        int beeps;
    };
    // "=5" keeps only 5, since no formula can be typed. A slash with no date format clears the
    // entry and beeps without a message. The locked label cell beeps and keeps its text.
    const Case cases[] = {
        {"dollar signs removed", EstateSchedule::GrossEstate, 32, 3, "$1,250{ENTER}", "1250", 0, 0},
        {"a slash without a date format", EstateSchedule::GrossEstate, 32, 3, "1/2{ENTER}", "", 0,
         1},
        {"36 characters cut to 35", EstateSchedule::GrossEstate, 32, 3, longDigits + "{ENTER}",
         wb::plainNumberText(1.2345678901234567e34), 17, 1},
        {"35 characters pass", EstateSchedule::GrossEstate, 32, 3,
         longDigits.substr(0, 35) + "{ENTER}", wb::plainNumberText(1.2345678901234567e34), 0, 0},
        {"text in a number cell", EstateSchedule::GrossEstate, 32, 3, "abc{ENTER}", "", 2, 1},
        {"no formula can be typed", EstateSchedule::GrossEstate, 32, 3, "=5{ENTER}", "5", 0, 0},
        {"a fraction where whole numbers go", EstateSchedule::GrossEstate, 33, 3, "2.5{ENTER}", "",
         3, 1},
        {"another tag takes the entry", EstateSchedule::GrossEstate, 34, 3, "5{ENTER}", "5", 0, 0},
        {"locked cells refuse typing", EstateSchedule::GrossEstate, 32, 2, "5",
         "Schedule A: real estate", 0, 1},
        {"Percent2 takes digits and points", EstateSchedule::Marital, 134, 5, "3.555{ENTER}",
         "3.555", 0, 0},
        {"Percent2 refuses a comma", EstateSchedule::Marital, 134, 5, "3,5{ENTER}", "", 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.ctx.DirtyFlag = false;
        // The scripted UI keeps its message boxes and beep count across cases, so each case counts
        // from where the last one left off.
        const std::size_t messagesBefore = f.ui.messages().size();
        const int beepsBefore = f.ui.beepCount();
        // Only keys ending in {ENTER} end an edit. The locked-cell case types "5" alone and must
        // leave the case unmarked.
        const bool edits = c.keys.find("{ENTER}") != std::string::npos;
        open(c.opener, [&] {
            view().SetActiveCell(c.row, c.col);
            type(view(), c.keys);
            EXPECT_EQ(view().EntryRC(c.row, c.col), c.entry);
        });
        // This is an ASSERT so that back() is never read when no box appeared.
        ASSERT_EQ(f.ui.messages().size(), messagesBefore + (c.message ? 1 : 0));
        if (c.message != 0) {
            const ui::MessageBox& box = f.ui.messages().back();
            EXPECT_EQ(box.text, LoadResString(c.message));
            EXPECT_EQ(box.title, kAppTitle);
            EXPECT_EQ(box.icon, ui::Icon::Exclamation);
        }
        EXPECT_EQ(f.ui.beepCount() - beepsBefore, c.beeps);
        // Every ended edit marks the case, a refused one too.
        EXPECT_EQ(f.ctx.DirtyFlag, edits);
        if (edits) {
            // The cell is emptied in the book so that a later case on the same cell starts blank.
            // Marital cells live on sheet 29, the others on sheet 3.
            f.book().EntrySRC(c.opener == EstateSchedule::Marital ? 29 : 3, c.row, c.col, "");
        }
    }
}

TEST_F(EstateSubTest, GrossEstateOverrideAndF7) {
    const auto colorAt = [&](int row, int col) {
        return f.workbook().cellFormat(3, row, col).font().color;
    };
    open(EstateSchedule::GrossEstate, [&] {
        wbview::F1Book& v = view();
        // Ending an edit of the surviving spouse's gross estate, unchanged, still warns.
        v.SetActiveCell(30, 4);
        v.StartEdit();
        v.EndEdit();
        EXPECT_EQ(calls, std::vector<std::string>{"ShowOverrideWarning"});
        EXPECT_EQ(colorAt(30, 4), 0xFF00FFu);
        EXPECT_EQ(v.EntryRC(30, 4), "=dcGrossEstO_W");

        v.SetActiveCell(30, 3);
        type(v, "500000{ENTER}");
        EXPECT_EQ(v.EntryRC(30, 3), "500000");
        EXPECT_EQ(colorAt(30, 3), 0xFF00FFu);

        f.ctx.DirtyFlag = false;
        v.SetActiveCell(30, 3);
        // F7 on the typed-over total puts back the formula dcGrossEstO_H with the colour 0x008000
        // and no italic, and marks the case.
        key(v, wbview::Key::F7);
        EXPECT_EQ(v.FormulaRC(30, 3), "dcGrossEstO_H");
        EXPECT_EQ(colorAt(30, 3), 0x008000u);
        EXPECT_FALSE(f.workbook().cellFormat(3, 30, 3).font().italic);
        EXPECT_TRUE(f.ctx.DirtyFlag);

        // F7 elsewhere on the sheet beeps and changes nothing.
        f.ctx.DirtyFlag = false;
        const int beeps = f.ui.beepCount();
        v.SetActiveCell(32, 3);
        key(v, wbview::Key::F7);
        EXPECT_EQ(f.ui.beepCount(), beeps + 1);
        // C32's colour is compared with C33's, an untouched schedule line, to show that F7 left
        // C32 coloured like the other lines.
        EXPECT_EQ(colorAt(32, 3), f.workbook().cellFormat(3, 33, 3).font().color);
        EXPECT_FALSE(f.ctx.DirtyFlag);
    });
    const int beeps = f.ui.beepCount();
    open(EstateSchedule::Marital, [&] {
        // F7 on the marital screen's start cell, F121, does not beep.
        key(view(), wbview::Key::F7);
        EXPECT_EQ(f.ui.beepCount(), beeps);
    });
}

// The residual estate and the bypass amount of the marital screen are yellow defaults that
// follow the case: the residual is the estate worksheet's gross estate less its lines 8, 9, 10,
// 12 and 13 and the specific marital bequests, the bypass the applicable exclusion of the year
// of death less the adjusted taxable gifts. Each row changes one figure as a preparer would
// and gives both amounts worked out by hand from the figures typed so far.
TEST_F(EstateSubTest, ResidualEstateAndBypassFollowTheEstate) {
    f.book().EntrySRC(2, 4, 4, "3/15/2024"); // an exclusion of 13,610,000
    // The residual is F128 and the bypass F137 on the marital sheet.
    const auto residual = [&] { return f.book().NumberSRC(29, 128, 6); };
    const auto bypass = [&] { return f.book().NumberSRC(29, 137, 6); };
    struct Step {
        const char* what;
        std::optional<EstateSchedule> opener; // none: typed on the estate tax worksheet
        int row, col;
        const char* entry;
        double residual, bypass;
    };
    const auto gross = EstateSchedule::GrossEstate;
    // Each row works out from the last one. Schedules A and F make 20,000,000. Funeral expenses of
    // 300,000 leave 19,700,000. Raising F by 1,250,000 gives 20,950,000, and the debts, mortgages
    // and losses bring it to 20,400,000. The survivor's D32 changes nothing. Gifts of 3,000,000
    // take the bypass to 10,610,000, and the 2025 exclusion gives 10,990,000. Selling Schedule A
    // leaves 17,400,000 − 12,000,000 = 5,400,000. Both amounts stop at 0 rather than going below
    // it.
    const Step steps[] = {
        {"Schedule A", gross, 32, 3, "12000000", 12000000, 13610000},
        {"Schedule F", gross, 37, 3, "8000000", 20000000, 13610000},
        {"funeral expenses (line 8)", EstateSchedule::FuneralAdmin, 5, 3, "300000", 19700000,
         13610000},
        {"1,250,000 more on Schedule F", gross, 37, 3, "9250000", 20950000, 13610000},
        {"debts (line 9)", std::nullopt, 9, 4, "400000", 20550000, 13610000},
        {"mortgages (line 10)", std::nullopt, 10, 4, "100000", 20450000, 13610000},
        {"losses (line 12)", std::nullopt, 12, 4, "50000", 20400000, 13610000},
        {"charitable bequests (line 13)", EstateSchedule::Charitable, 11, 3, "1000000", 19400000,
         13610000},
        {"outright to the spouse", EstateSchedule::Marital, 121, 6, "2000000", 17400000, 13610000},
        {"the survivor's own schedule", gross, 32, 4, "5000000", 17400000, 13610000},
        {"adjusted taxable gifts (line 25)", std::nullopt, 25, 4, "3000000", 17400000, 10610000},
        {"a death in 2025", std::nullopt, 4, 4, "6/1/2025", 17400000, 10990000},
        {"Schedule A sold", gross, 32, 3, "0", 5400000, 10990000},
        {"less left than the debts and bequests", gross, 37, 3, "2000000", 0, 10990000},
        {"gifts above the exclusion", std::nullopt, 25, 4, "20000000", 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.opener) {
            // A step with no opener writes straight to the estate worksheet, sheet 2, as a
            // preparer typing there would. The other steps type in the sub-screen and press Enter.
            f.book().EntrySRC(2, step.row, step.col, step.entry);
        } else {
            open(*step.opener, [&] {
                view().SetActiveCell(step.row, step.col);
                type(view(), std::string(step.entry) + "{ENTER}");
            });
        }
        EXPECT_EQ(residual(), step.residual);
        EXPECT_EQ(bypass(), step.bypass);
    }
    // No step typed over a yellow default, so no override warning may appear while the defaults
    // follow the case.
    EXPECT_TRUE(calls.end() ==
                std::find(calls.begin(), calls.end(), std::string("ShowOverrideWarning")));
    EXPECT_TRUE(f.ui.messages().empty());
}

// A residual typed over the default stays when the estate changes, marked as typed over; F7
// puts the default back, and the chosen method passes the residual less the bypass to the
// spouse. A new case has no method chosen, so its residual passes to no one.
TEST_F(EstateSubTest, ATypedResidualStaysUntilF7) {
    f.book().EntrySRC(2, 4, 4, "3/15/2024");
    // With the 2024 exclusion, the residual starts at 20,000,000 and the bypass at 13,610,000.
    f.book().EntrySRC(3, 32, 3, "20000000");
    const auto colorAt = [&](int row, int col) {
        return f.workbook().cellFormat(29, row, col).font().color;
    };
    // The marital deduction is read from D11 of the estate worksheet.
    const auto maritalDeduction = [&] { return f.book().NumberSRC(2, 11, 4); };
    EXPECT_EQ(maritalMethod(), 0);
    EXPECT_EQ(maritalDeduction(), 0) << "no method chosen yet";
    open(EstateSchedule::Marital, [&] {
        EXPECT_EQ(optionsChecked(), (std::array<bool, 3>{false, false, false}));
        // Choosing the first method passes the residual less the bypass: 20,000,000 − 13,610,000 =
        // 6,390,000.
        window()->optMaritalMethod[0]->click();
        EXPECT_EQ(maritalDeduction(), 20000000 - 13610000);

        view().SetActiveCell(128, 6);
        type(view(), "15000000{ENTER}");
        EXPECT_EQ(calls, std::vector<std::string>{"ShowOverrideWarning"});
        EXPECT_EQ(colorAt(128, 6), 0xFF00FFu);
        view().SetActiveCell(137, 6);
        type(view(), "5000000{ENTER}");
        EXPECT_EQ(colorAt(137, 6), 0xFF00FFu);
        // Both typed amounts now drive the deduction: 15,000,000 − 5,000,000 = 10,000,000.
        EXPECT_EQ(maritalDeduction(), 15000000 - 5000000);
    });
    // The estate grows; the typed amounts stay.
    f.book().EntrySRC(3, 32, 3, "21250000");
    f.book().EntrySRC(2, 25, 4, "1000000");
    EXPECT_EQ(f.book().NumberSRC(29, 128, 6), 15000000);
    EXPECT_EQ(f.book().NumberSRC(29, 137, 6), 5000000);

    open(EstateSchedule::Marital, [&] {
        // F7 runs on the residual first and then the bypass. Each restored default reflects the
        // grown estate: 21,250,000, and 13,610,000 less the 1,000,000 of gifts.
        for (const auto& [row, formula, value] :
             {std::tuple{128, "dc_doMaritalResidual", 21250000.0},
              std::tuple{137, "dc_doMaritalBypass", 13610000.0 - 1000000}}) {
            f.ctx.DirtyFlag = false;
            const int beeps = f.ui.beepCount();
            view().SetActiveCell(row, 6);
            key(view(), wbview::Key::F7);
            EXPECT_EQ(view().FormulaRC(row, 6), formula);
            EXPECT_EQ(view().NumberRC(row, 6), value);
            EXPECT_EQ(colorAt(row, 6), 0x008000u);
            EXPECT_EQ(view().ActiveRow(), row) << "F7 moves nowhere";
            EXPECT_EQ(f.ui.beepCount(), beeps);
            EXPECT_TRUE(f.ctx.DirtyFlag);
        }
    });
    // The deduction follows the restored defaults: 21,250,000 − 12,610,000 = 8,640,000.
    EXPECT_EQ(maritalDeduction(), 21250000 - (13610000 - 1000000));
}

TEST_F(EstateSubTest, MaritalKeyPath) {
    using namespace wbview::Key;
    struct Case {
        int row, col, key;
        int toRow, toCol;
        const char* sent; // keys sent to the grid, "" for none
    };
    // Arrows, Tab and PageDown move along a fixed path. F121 is its start and F137 its end, where
    // keys leading off the path leave the cell in place. From F128 the path drops to E132,
    // skipping the rows between, and PageDown from E134 goes to F137. On F125, F122 and E128 the
    // cell does not move; the key queues the listed keys for sending instead.
    const Case cases[] = {
        {121, 6, Down, 122, 6, ""},        {121, 6, PageDown, 122, 6, ""},
        {121, 6, Tab, 122, 6, ""},         {121, 6, Up, 121, 6, ""},
        {121, 6, Left, 121, 6, ""},        {121, 6, Right, 121, 6, ""},
        {128, 6, Down, 132, 5, ""},        {132, 5, Up, 128, 6, ""},
        {134, 5, PageDown, 137, 6, ""},    {137, 6, Up, 134, 5, ""},
        {137, 6, Down, 137, 6, ""},        {137, 6, Right, 137, 6, ""},
        {125, 6, Up, 125, 6, "+{ENTER}"},  {122, 6, Down, 122, 6, "{ENTER}"},
        {128, 5, Down, 128, 5, "{ENTER}"},
    };
    open(EstateSchedule::Marital, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col) + " key " +
                         std::to_string(c.key));
            view().SetActiveCell(c.row, c.col);
            key(view(), c.key);
            EXPECT_EQ(view().ActiveRow(), c.toRow);
            EXPECT_EQ(view().ActiveCol(), c.toCol);
            // The queued keys are compared in the queue's own notation. They are then delivered
            // with no target, so they are dropped and the next case starts on an empty queue.
            EXPECT_EQ(f.ui.pendingKeys(), ui::parseKeys(c.sent));
            f.ui.deliverKeys(); // no key target: the keys are dropped
        }
        // The ends of the path stay typeable.
        for (int row : {121, 137}) {
            // Even at the path's ends, where arrows stop, typing 5 and Enter stores the entry.
            view().SetActiveCell(row, 6);
            type(view(), "5{ENTER}");
            EXPECT_EQ(view().EntryRC(row, 6), "5");
        }
    });
}

TEST_F(EstateSubTest, DeleteClearsAScheduleLineAndTheTotalFollows) {
    open(EstateSchedule::GrossEstate, [&] {
        wbview::F1Book& v = view();
        v.SetActiveCell(32, 3);
        type(v, "1250{ENTER}");
        // This is an ASSERT so that a total that never picked up the line stops the test before
        // the Delete checks.
        ASSERT_EQ(v.NumberRC(30, 3), 1250);
        v.SetActiveCell(32, 3);
        key(v, wbview::Key::Delete);
        EXPECT_EQ(v.EntryRC(32, 3), "");
        // After Delete empties C32, the gross estate total C30 recomputes from its formula rather
        // than holding a typed value.
        EXPECT_EQ(v.NumberRC(30, 3), 0) << "the empty line counts as 0";
        EXPECT_FALSE(v.FormulaRC(30, 3).empty()) << "the total is no override";
    });
    EXPECT_TRUE(f.ui.messages().empty());
}

// F1 shows the window's own topic whichever control has the focus; the close box does what
// OK does.
TEST_F(EstateSubTest, F1AndTheCloseBoxOfBothWindows) {
    whileOpen([this] { return window(); },
              [this] {
                  // Window activation is asynchronous, so the test waits until the window is
                  // active before sending F1 with QTest.
                  window()->activateWindow();
                  EXPECT_TRUE(
                      QTest::qWaitFor([this] { return QApplication::activeWindow() == window(); }));
                  QTest::keyClick(&view(), Qt::Key_F1);
                  // The window is closed by its close box, not OK, yet the calls recorded match an
                  // OK closing: help, then SetMaritalSheet and Show.
                  window()->close();
                  EXPECT_FALSE(window()->isVisible()) << "the close box closes it";
              });
    screens.Marital(OpenedBy::Mouse);
    EXPECT_EQ(calls, (std::vector<std::string>{"ShowHelpContext 1230", "SetMaritalSheet", "Show"}));

    calls.clear();
    whileOpen([this] { return dialog(); },
              [this] {
                  dialog()->activateWindow();
                  EXPECT_TRUE(
                      QTest::qWaitFor([this] { return QApplication::activeWindow() == dialog(); }));
                  // On the state dialog, F1 goes to the OK button rather than the grid, and the
                  // topic is still the window's own, 1610.
                  QTest::keyClick(dialog()->btnOK, Qt::Key_F1);
                  dialog()->close();
                  EXPECT_FALSE(dialog()->isVisible());
              });
    screens.State(OpenedBy::Mouse);
    EXPECT_EQ(calls.front(), "ShowHelpContext 1610");
    // The state dialog records more calls than these, so only the first call and the presence of
    // SetStateDeathTaxSheet are checked.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetStateDeathTaxSheet"), calls.end());
    for (QDialog* window : {static_cast<QDialog*>(window()), static_cast<QDialog*>(dialog())}) {
        const Qt::WindowFlags flags = window->windowFlags();
        // Both windows have a close box but neither a minimize nor a maximize button.
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    }
}

TEST_F(EstateSubTest, ClickCollapsesARangeAndEscClosesTheSplash) {
    open(EstateSchedule::GrossEstate, [&] {
        wbview::F1Book& v = view();
        v.SetSelection(30, 3, 32, 4);
        // A click inside a selected range collapses it to the single active cell.
        v.events.CellClick(30, 3);
        EXPECT_EQ(v.Selection(), wb::cellRefText(v.ActiveRow(), v.ActiveCol(), false));
        key(v, wbview::Key::Escape);
    });
    // `calls` is never cleared in this test, so its first entry is the first call of the whole
    // test; the Esc with no edit open leads to CloseSplash.
    EXPECT_EQ(calls.front(), "CloseSplash");
}

// Esc takes back an open edit first; with none open it closes the window as its close box
// does, from the grid or from a button, and the main view is put back.
TEST_F(EstateSubTest, EscClosesTheWindowOnceNoEditIsOpen) {
    const int row = 33; // schedule B of the first spouse
    const int col = 3;
    // The stored 1500 makes a taken-back edit visible after "99" is typed over it.
    f.book().NumberSRC(3, row, col, 1500);
    struct Case {
        const char* name;
        bool fromButton;
    };
    for (const Case c : {Case{"the grid", false}, Case{"the OK button", true}}) {
        SCOPED_TRACE(c.name);
        calls.clear();
        bool openAfterFirstEsc = false;
        bool openAfterSecondEsc = true;
        whileOpen([this] { return window(); },
                  [&] {
                      wbview::F1Book& v = view();
                      v.SetActiveCell(row, col);
                      // Typing "99" without Enter leaves an edit open, so the first Esc has an
                      // edit to take back.
                      type(v, "99");
                      ASSERT_TRUE(v.isEditing());
                      key(v, wbview::Key::Escape);
                      // The first Esc only cancels the edit; the window must still be open.
                      openAfterFirstEsc = window()->isVisible();
                      EXPECT_FALSE(v.isEditing());
                      if (c.fromButton) {
                          // From a button, Esc is sent through Qt to OK rather than as a grid key.
                          QTest::keyClick(window()->cmdOK, Qt::Key_Escape);
                      } else {
                          key(v, wbview::Key::Escape);
                      }
                      openAfterSecondEsc = window()->isVisible();
                  });
        screens.GrossEstate(Spouse::First, OpenedBy::Mouse);
        EXPECT_TRUE(openAfterFirstEsc);
        EXPECT_FALSE(openAfterSecondEsc);
        EXPECT_EQ(f.book().NumberSRC(3, row, col), 1500) << "the edit was taken back";
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetMaritalSheet"), calls.end());
        // Either way of closing puts the main view back: SetMaritalSheet is called and Show comes
        // last.
        EXPECT_EQ(calls.back(), "Show");
    }
}

TEST_F(EstateSubTest, ACaseWithoutTheNamesTheWindowsReadIsReported) {
    // With the table's name emptied, the state dialog cannot open. Nothing modal appears, so no
    // whileOpen is queued; the call reports one message box and beeps once.
    f.book().DefinedName("dtStateDthTaxTbl", "");
    screens.State(OpenedBy::Mouse); // returns at once: nothing is shown
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_EQ(f.ui.messages()[0].title, kAppTitle);
    EXPECT_EQ(f.ui.beepCount(), 1);
}

} // namespace
} // namespace dnmc::testing
