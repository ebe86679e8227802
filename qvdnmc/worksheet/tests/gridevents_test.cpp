// The grid's clicks, selection moves, keys and focus on the built template.
#include "dnmc/worksheet/sheettables.h"
#include "worksheetfixture.h"

#include <array>

namespace dnmc::testing {
namespace {

namespace Key = wbview::Key;
using GridEventsTest = WorksheetTest;

// What a key going down does on a row of a sheet: swallowed with a key queued in its place,
// or left to the grid.
TEST_F(GridEventsTest, ArrowKeysBecomeMovesBetweenInputCells) {
    struct Case {
        int sheet, row, key;
        const char* queued; // "" when the key goes on to the grid
    };
    const Case cases[] = {
        {2, 4, Key::Up, ""},
        {2, 4, Key::Down, "{ENTER}"},
        {2, 4, Key::PageDown, "{ENTER}"},
        {2, 47, Key::Up, "+{ENTER}"},
        {2, 47, Key::Down, "{ENTER}"},
        {2, 48, Key::Down, ""},
        {2, 48, Key::PageUp, "+{ENTER}"},
        {2, 30, Key::Left, ""},
        {11, 36, Key::Up, ""},
        {11, 36, Key::Down, "{ENTER}"},
        {11, 20, Key::Up, "+{ENTER}"},
        {11, 99, Key::Down, "{ENTER}"},
        {11, 100, Key::Down, ""},
        {11, 130, Key::PageDown, ""},
        {11, 130, Key::Up, "+{ENTER}"},
        {33, 5, Key::Up, "+{ENTER}"},
        {33, 9, Key::Down, "{ENTER}"},
        {38, 24, Key::Down, ""},
        {38, 18, Key::Down, "{ENTER}"},
        {1, 10, Key::Down, ""},
        {29, 40, Key::Up, ""},
        {7, 10, Key::Down, ""},
    };
    for (const Case& c : cases) {
        go(c.sheet, c.row, 3);
        int keyCode = c.key;
        book().events.CellKeyDown(keyCode, 0);
        const std::vector<ui::KeyStroke> expected =
            *c.queued == '\0' ? std::vector<ui::KeyStroke>{} : ui::parseKeys(c.queued);
        SCOPED_TRACE("sheet " + std::to_string(c.sheet) + " row " + std::to_string(c.row) +
                     " key " + std::to_string(c.key));
        EXPECT_EQ(keyCode, expected.empty() ? c.key : 0);
        EXPECT_EQ(f.ui.pendingKeys(), expected);
        f.ui.setKeyTarget({});
        f.ui.deliverKeys(); // drop them
        f.ui.setKeyTarget([this](const ui::KeyStroke& k) { book().typeKey(k); });
    }
}

TEST_F(GridEventsTest, DownOnTheEstateWorksheetGoesToTheNextInputCell) {
    go("dcDeathDate_H");
    const int row = book().ActiveRow();
    key(Key::Down);
    f.ui.deliverKeys();
    EXPECT_EQ(book().ActiveCol(), 4);
    EXPECT_GT(book().ActiveRow(), row);
    bool locked = true, hidden = false;
    book().GetProtection(locked, hidden);
    EXPECT_FALSE(locked);
}

TEST_F(GridEventsTest, ExemptionSheetKeysFollowItsOwnBlock) {
    struct Case {
        int row, col, key;
        int keyAfter;             // the key code the grid gets
        int activeRow, activeCol; // the active cell when the handler returns
        const char* queued;
    };
    const Case cases[] = {
        {13, 5, Key::Enter, 0, 4, 2, ""},         // last row wraps to B4
        {7, 5, Key::Enter, 0, 8, 2, ""},          // next row's first column
        {7, 3, Key::Enter, 0, 7, 3, "{TAB}"},     // along the row
        {3, 2, Key::Up, Key::Up, 5, 2, ""},       // B5 first, then the grid's Up
        {7, 6, Key::Right, Key::Right, 7, 4, ""}, // D7 first, then the grid's Right
        {9, 2, Key::Down, Key::Down, 9, 2, ""},
    };
    for (const Case& c : cases) {
        go(36, c.row, c.col);
        int keyCode = c.key;
        book().events.CellKeyDown(keyCode, 0);
        SCOPED_TRACE("row " + std::to_string(c.row) + " col " + std::to_string(c.col));
        EXPECT_EQ(keyCode, c.keyAfter);
        EXPECT_EQ(book().ActiveRow(), c.activeRow);
        EXPECT_EQ(book().ActiveCol(), c.activeCol);
        const auto expected =
            *c.queued == '\0' ? std::vector<ui::KeyStroke>{} : ui::parseKeys(c.queued);
        EXPECT_EQ(f.ui.pendingKeys(), expected);
        f.ui.setKeyTarget({});
        f.ui.deliverKeys();
        f.ui.setKeyTarget([this](const ui::KeyStroke& k) { book().typeKey(k); });
    }
}

// A double-click on a calculated estate cell opens its window on the column of the spouse
// whose line it is; the first spouse's name is compared before the surviving spouse's.
TEST_F(GridEventsTest, DrillDownByDoubleClick) {
    const std::array<const char*, 3> cases[] = {
        {"dcFunAdm706Calc_H", "FuneralAdmin", "first"},
        {"dcFunAdm706Calc_W", "FuneralAdmin", "surviving"},
        {"dcGrossEstCalc_H", "GrossEstate", "first"},
        {"dcGrossEstCalc_W", "GrossEstate", "surviving"},
        {"dcMaritalCalc_H", "Marital", "first"},
        {"dcCharitableCalc_H", "Charitable", "first"},
        {"dcCharitableCalc_W", "Charitable", "surviving"},
        {"dcPriorTransCalc_H", "PriorTrans", "first"},
        {"dcPriorTransCalc_W", "PriorTrans", "surviving"},
        {"dcStateCalc_H", "State", "first"},
        {"dcStateCalc_W", "State", "surviving"},
    };
    for (const auto& [name, opener, spouse] : cases) {
        calls.clear();
        openings.clear();
        const Cell c = go(name);
        book().events.CellDblClick(c.row, c.col);
        EXPECT_EQ(calls, std::vector<std::string>{opener}) << name;
        EXPECT_EQ(openings, std::vector<std::string>{std::string(spouse) + ", mouse"}) << name;
    }
    // The surviving spouse's marital cell, a plain cell and a column past Z open nothing.
    calls.clear();
    const Cell marital = cellOf("dcMaritalCalc_H");
    book().Sheet(2);
    book().events.CellDblClick(marital.row, marital.col + 1);
    book().events.CellDblClick(40, 3);
    book().events.CellDblClick(marital.row, 30);
    EXPECT_TRUE(calls.empty());
}

TEST_F(GridEventsTest, ADoubleClickOrDigitOpensTheWindowOnceThoughAnEditFollows) {
    const Cell gross = go("dcGrossEstCalc_H");
    const std::string before = book().EntryRC(gross.row, gross.col);
    // The grid starts an edit of the double-clicked cell after the event.
    book().events.CellDblClick(gross.row, gross.col);
    book().StartEdit();
    EXPECT_EQ(calls, std::vector<std::string>{"GrossEstate"});
    EXPECT_FALSE(book().isEditing());

    // A digit on the surviving spouse's cell opens the detail on the schedule it names; the
    // digit then reaches the grid, whose edit the drill-down cell refuses.
    calls.clear();
    openings.clear();
    const Cell w = go("dcGrossEstCalc_W");
    const std::string beforeW = book().EntryRC(w.row, w.col);
    key('5', '5');
    EXPECT_EQ(calls, std::vector<std::string>{"GrossEstateSchedule(5)"});
    EXPECT_EQ(openings, std::vector<std::string>{"surviving, key"});
    EXPECT_FALSE(book().isEditing());
    EXPECT_EQ(book().EntryRC(w.row, w.col), beforeW);
    // The key 0 opens nothing by itself; an edit that a key or F2 starts opens it.
    calls.clear();
    int zero = '0';
    book().events.CellKeyDown(zero, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(zero, '0');
    book().StartEdit();
    EXPECT_EQ(calls, std::vector<std::string>{"GrossEstate"});
    EXPECT_EQ(book().EntryRC(gross.row, gross.col), before);
}

// The screen a drill-down opens learns how: a key typed on the line (a digit on the gross
// estate, a character, Backspace or Delete starting an edit, Edit by its key F2) or the mouse
// (a double-click, Edit chosen from the menu).
TEST_F(GridEventsTest, TheScreenADrillDownOpensKnowsWhetherAKeyOpenedIt) {
    struct Case {
        const char* name;
        const char* line;
        std::function<void(const Cell&)> gesture;
        const char* opened;
        const char* opening;
    };
    const Case cases[] = {
        {"a double-click", "dcCharitableCalc_H",
         [this](const Cell& c) {
             book().events.CellDblClick(c.row, c.col);
             book().StartEdit(); // the grid's edit after the double-click
         },
         "Charitable", "first, mouse"},
        {"a digit on the gross estate", "dcGrossEstCalc_H", [this](const Cell&) { key('4', '4'); },
         "GrossEstateSchedule(4)", "first, key"},
        {"a digit elsewhere", "dcFunAdm706Calc_H", [this](const Cell&) { key('3', '3'); },
         "FuneralAdmin", "first, key"},
        {"Backspace", "dcStateCalc_W", [this](const Cell&) { key(Key::Backspace); }, "State",
         "surviving, key"},
        {"Delete", "dcMaritalCalc_H", [this](const Cell&) { key(Key::Delete); }, "Marital",
         "first, key"},
        {"Edit by its key F2", "dcPriorTransCalc_W",
         [this](const Cell&) { ws.mnuEditEditF2_Click(OpenedBy::Key); }, "PriorTrans",
         "surviving, key"},
        {"Edit chosen with the mouse", "dcPriorTransCalc_H",
         [this](const Cell&) { ws.mnuEditEditF2_Click(OpenedBy::Mouse); }, "PriorTrans",
         "first, mouse"},
        {"Edit chosen with the mouse, the survivor's line", "dcFunAdm706Calc_W",
         [this](const Cell&) { ws.mnuEditEditF2_Click(OpenedBy::Mouse); }, "FuneralAdmin",
         "surviving, mouse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        openings.clear();
        const Cell line = go(c.line);
        const std::string before = book().EntryRC(line.row, line.col);
        c.gesture(line);
        EXPECT_EQ(calls, std::vector<std::string>{c.opened});
        EXPECT_EQ(openings, std::vector<std::string>{c.opening});
        EXPECT_FALSE(book().isEditing());
        EXPECT_EQ(book().EntryRC(line.row, line.col), before);
    }
}

TEST_F(GridEventsTest, TypingIsRefusedInLockedCellsAndEqualsNeverTypes) {
    // Sheet 8 keeps a locked selection; typing into it beeps and changes nothing.
    go(8, 1, 1);
    const std::string label = book().EntryRC(1, 1);
    key('X', 'x');
    EXPECT_EQ(f.ui.beepCount(), 1);
    EXPECT_FALSE(book().isEditing());
    EXPECT_EQ(book().EntryRC(1, 1), label);
    // Enter on a locked cell still moves, without a beep.
    key(Key::Enter);
    EXPECT_EQ(f.ui.beepCount(), 1);
    EXPECT_FALSE(book().ActiveRow() == 1 && book().ActiveCol() == 1);

    // "=" is swallowed in an input cell too: no formula can be typed.
    const Cell rate = go("dcCRA_OneRate");
    type("=5");
    EXPECT_EQ(book().EntryRC(rate.row, rate.col), "5");
    EXPECT_TRUE(book().Protection());
}

TEST_F(GridEventsTest, TheSelectionOfAGuardedSheetStaysOnInputCellsOfThatSheet) {
    auto& b = book();
    const Cell rate = go("dcCRA_OneRate");
    b.events.SelectionMoved();
    // A move onto a locked label goes back to the last input cell.
    b.SetActiveCell(rate.row, 3);
    b.events.SelectionMoved();
    EXPECT_EQ(b.ActiveRow(), rate.row);
    EXPECT_EQ(b.ActiveCol(), rate.col);
    EXPECT_TRUE(b.Repaint());

    // Sheet 12 has no remembered selection yet: sheet 11's is not applied there.
    go(12, 50, 3);
    b.events.SelectionMoved();
    EXPECT_EQ(b.Selection(), "C50");

    // A click leaves a locked active cell on a trust sheet the same way, without collapsing.
    go(11, 50, 3);
    b.events.CellClick(50, 3);
    EXPECT_EQ(b.Selection(), f.workbook().RefText(rate.row, rate.col, false));

    // Sheets without the guard keep a locked selection.
    go(5, 10, 1);
    b.events.SelectionMoved();
    EXPECT_EQ(b.ActiveRow(), 10);
    EXPECT_EQ(b.ActiveCol(), 1);
}

TEST_F(GridEventsTest, ProofSheetKeepsItsTitleRowsInView) {
    go(5, 1, 3);
    book().events.SelectionMoved();
    EXPECT_EQ(book().ActiveRow(), 3);
    EXPECT_EQ(book().ActiveCol(), 3);
    EXPECT_EQ(book().TopRow(), 1);
}

TEST_F(GridEventsTest, ClicksMarkTheOptionGroupAndCollapseARange) {
    auto& b = book();
    go(3, 64, 1);
    b.events.CellClick(64, 1);
    EXPECT_EQ(b.TextRC(63, 1), "\u00A1");
    EXPECT_EQ(b.TextRC(64, 1), "\u00A4");
    EXPECT_EQ(b.TextRC(65, 1), "\u00A1");
    go(3, 64, 2);
    b.events.CellClick(64, 2);
    EXPECT_EQ(b.TextRC(64, 1), "\u00A4");

    const Cell date = go("dcDeathDate_H");
    b.SetSelection(date.row, date.col, date.row + 2, date.col + 1);
    b.events.CellClick(date.row, date.col);
    EXPECT_EQ(b.SelStartRow(), b.SelEndRow());
    EXPECT_EQ(b.SelStartCol(), b.SelEndCol());
}

TEST_F(GridEventsTest, TheFirstUserActionClosesTheSplash) {
    const std::function<void()> actions[] = {
        [&] { book().events.CellMouseDown(1, 0, 10, 10); },
        [&] { book().events.GridNotify(wbview::Notify::Scrolled, 1, 1); },
        [&] { book().events.GridNotify(wbview::Notify::OutsideCells, 0, 3); },
        [&] { book().events.CellClick(9, 3); },
        [&] { key(Key::Escape); },
    };
    for (const auto& action : actions) {
        calls.clear();
        f.ctx.SplashShowing = true;
        go(1, 9, 3);
        action();
        EXPECT_EQ(calls, std::vector<std::string>{"CloseSplash"});
    }
    // Without the splash nothing is closed.
    calls.clear();
    book().events.CellMouseDown(1, 0, 10, 10);
    EXPECT_TRUE(calls.empty());
}

TEST_F(GridEventsTest, LosingTheFocusEndsAnEditOrCancelsAYellowOne) {
    const Cell rate = go("dcCRA_OneRate");
    key('7', '7');
    ASSERT_TRUE(book().isEditing());
    book().events.LostFocus();
    EXPECT_FALSE(book().isEditing());
    EXPECT_EQ(book().EntryRC(rate.row, rate.col), "7");

    const Cell donor = go("dcCRA_OneDonor");
    const std::string formula = book().EntryRC(donor.row, donor.col);
    ws.mnuEditEditF2_Click(OpenedBy::Key);
    ASSERT_TRUE(f.ctx.YellowCellEditing);
    key('Q', 'Q');
    book().events.LostFocus();
    EXPECT_FALSE(book().isEditing());
    EXPECT_EQ(book().EntryRC(donor.row, donor.col), formula);
}

TEST_F(GridEventsTest, RecalculationShowsTheHourglassWhileItRuns) {
    int pointerDuring = 0;
    auto begins = book().events.RecalcBegins;
    book().events.RecalcBegins = [&] {
        begins();
        pointerDuring = book().MousePointer();
    };
    book().Recalc();
    EXPECT_EQ(pointerDuring, 11);
    EXPECT_EQ(book().MousePointer(), 1);
}

} // namespace
} // namespace dnmc::testing
