// Sheet settings after a load, the view restores of sheets 7 and 29, help contexts, drawing
// objects and command enabling.
#include "dnmc/case/trustsheets.h"
#include "dnmc/worksheet/sheettables.h"
#include "worksheetfixture.h"

namespace dnmc::testing {
namespace {

using namespace worksheet;

using SheetSettingsTest = WorksheetTest;

TEST_F(SheetSettingsTest, EveryConfiguredSheetGetsItsViewAndProtection) {
    EXPECT_TRUE(f.ui.messages().empty()) << f.ui.messages().front().text;
    auto& b = book();
    struct Expect {
        int sheet, maxRow, maxCol, fixedCols, fixedRow, fixedRows, hScroll;
        bool gridlines, option86;
        int row, col;
    };
    // maxRow 0: the sheet's last used row; fixedRow/fixedRows -1: not set (the
    // template's own value stays); hScroll -1: not set.
    const Expect cases[] = {
        {1, 11, 3, 2, -1, 8, -1, false, true, 9, 3},  {2, 48, 5, 3, 1, 3, 2, true, true, 4, 4},
        {5, 0, 4, 2, -1, -1, 2, true, true, 3, 3},    {6, 44, 6, 1, -1, -1, 2, true, true, 3, 2},
        {7, 26, 5, 2, 1, 5, 2, true, true, 6, 3},     {8, 24, 3, 2, 1, 1, 2, true, true, 2, 3},
        {9, 0, 3, 2, 1, 1, 2, true, true, 2, 3},      {11, 0, 5, 2, 34, 2, 2, true, true, 36, 4},
        {17, 0, 5, 2, 34, 2, 2, true, true, 36, 4},   {27, 0, 5, 2, 34, 2, 2, true, true, 36, 4},
        {29, 54, 8, 2, 29, 1, 2, false, true, 29, 3}, {31, 0, 5, 2, 34, 2, 2, true, true, 36, 4},
        {35, 22, 3, 2, 1, 1, 2, true, false, 2, 3},   {36, 16, 7, 1, 1, 1, 2, true, false, 4, 2},
        {38, 18, 3, 2, 1, 1, 2, true, true, 3, 3},
    };
    for (const Expect& e : cases) {
        b.Sheet(e.sheet);
        SCOPED_TRACE("sheet " + std::to_string(e.sheet));
        EXPECT_EQ(b.MaxRow(), e.maxRow == 0 ? b.LastRow() : e.maxRow);
        EXPECT_EQ(b.MaxCol(), e.maxCol);
        EXPECT_EQ(b.FixedCols(), e.fixedCols);
        if (e.fixedRow > 0) {
            EXPECT_EQ(b.FixedRow(), e.fixedRow);
        }
        if (e.fixedRows >= 0) {
            EXPECT_EQ(b.FixedRows(), e.fixedRows);
        }
        if (e.hScroll >= 0) {
            EXPECT_EQ(b.HScrollMode(), e.hScroll);
        }
        EXPECT_EQ(b.VScrollMode(), 2);
        EXPECT_TRUE(b.Protection());
        EXPECT_EQ(b.ViewOption(wbview::kViewGridlines), e.gridlines);
        EXPECT_EQ(b.ViewOption(wbview::kViewStored86), e.option86);
        EXPECT_TRUE(b.ViewOption(wbview::kViewStored63));
        EXPECT_FALSE(b.ViewOption(wbview::kViewReinstateFormula));
        EXPECT_EQ(b.ViewColor(wbview::kViewBackColor), 0xFFFFFF);
        EXPECT_EQ(b.ActiveRow(), e.row);
        EXPECT_EQ(b.ActiveCol(), e.col);
    }
    b.Sheet(2);
    EXPECT_TRUE(b.ViewOption(wbview::kViewStored58));
    b.Sheet(17);
    EXPECT_EQ(b.RowHeight(55), 390);
    EXPECT_EQ(b.RowHeight(66), 390);
    b.Sheet(24);
    for (const int row : {55, 57, 60, 62}) {
        EXPECT_EQ(b.RowHeight(row), 144) << "row " << row;
    }
    EXPECT_EQ(b.RowHeight(68), 360);
}

TEST_F(SheetSettingsTest, TheRunEndsOnSheet38AndLeavesTheUnshownSheetsAlone) {
    auto& wbk = f.workbook();
    f.load();
    const wb::SheetView aux = wbk.sheetView(4);
    const wb::SheetView tables = wbk.sheetView(28);
    const bool estateSubProtection = wbk.sheetView(3).protection;
    ws.SetSheetProperties();
    EXPECT_EQ(book().Sheet(), 38);
    EXPECT_EQ(book().ActiveRow(), 3);
    EXPECT_EQ(book().ActiveCol(), 3);
    EXPECT_EQ(wbk.sheetView(4), aux);
    EXPECT_EQ(wbk.sheetView(28), tables);
    book().Sheet(3);
    EXPECT_EQ(book().Protection(), estateSubProtection);
    EXPECT_EQ(book().HScrollMode(), 0);
    EXPECT_EQ(book().VScrollMode(), 0);
    EXPECT_EQ(wbk.sheetView(3).switches.args("Call", 242), (std::vector<std::int64_t>{15, 20, 1}));
    EXPECT_TRUE(f.ui.messages().empty());
}

// The life-table choice shows for a transfer in May or June 1999, on every sheet with one.
TEST_F(SheetSettingsTest, LifeTableChoiceAtLoadByTransferDate) {
    const std::pair<double, bool> dates[] = {
        {36280, false}, {36281, true}, {36341, true}, {36341.5, false}, {36342, false}};
    for (const auto& [serial, shown] : dates) {
        for (const TrustSheet& t : trustSheets()) {
            if (t.lifeTableList.empty()) {
                continue;
            }
            const Cell c = cellOf(std::string(t.transferDate));
            ASSERT_EQ(c.sheet, t.sheet) << t.transferDate;
            f.workbook().NumberSRC(c.sheet, c.row, c.col, serial);
        }
        ws.SetSheetProperties();
        for (const TrustSheet& t : trustSheets()) {
            if (t.lifeTableList.empty()) {
                continue;
            }
            book().Sheet(t.sheet);
            EXPECT_EQ(book().ObjectVisible(book().ObjectId(t.lifeTableList)), shown)
                << t.lifeTableList << " at " << serial;
        }
    }
    EXPECT_TRUE(f.ui.messages().empty());
}

// A damaged case shows one box for the run, not one a sheet; every later sheet is still
// configured. A transfer date that is no date is no failure: the list of tables is hidden, and
// the sheet's own note and Recalc Trust speak for the date.
TEST_F(SheetSettingsTest, TheFirstFailedStepIsReportedAndTheRunGoesOn) {
    // Sheets 12 and 17 lose their life-table objects; sheet 14's transfer date is text.
    f.workbook().objects(12, {});
    f.workbook().objects(17, {});
    const Cell date = cellOf("dcCRU_OneTDate");
    f.workbook().EntrySRC(date.sheet, date.row, date.col, "soon");
    ws.SetSheetProperties();
    const auto texts = messages();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with("Error #  20101 has occurred in DNMC (SetSheetProperties)\r"))
        << texts[0];
    EXPECT_NE(texts[0].find("lstCRA_TwoLifeTable"), std::string::npos);
    book().Sheet(14);
    EXPECT_FALSE(book().ObjectVisible(book().ObjectId("lstCRU_OneLifeTable")));
    // The next run reports again.
    ws.SetSheetProperties();
    EXPECT_EQ(messages().size(), 2u);
    for (const auto& m : f.ui.messages()) {
        EXPECT_EQ(m.title, "Dunmarrow");
        EXPECT_EQ(m.icon, ui::Icon::Exclamation);
    }
    // Every later sheet is still configured.
    EXPECT_EQ(book().Sheet(), 38);
    book().Sheet(32);
    EXPECT_TRUE(book().Protection());
}

TEST_F(SheetSettingsTest, TheSplashClosesBeforeAnErrorReport) {
    f.ctx.SplashShowing = true;
    f.workbook().objects(11, {});
    ws.SetSheetProperties();
    ASSERT_EQ(calls, std::vector<std::string>{"CloseSplash"});
    EXPECT_EQ(f.ui.messages().size(), 1u);
}

TEST_F(SheetSettingsTest, MaritalSheetRestoreKeepsTheSheetShownAndItsSwitches) {
    auto& b = book();
    // A second view (an estate sub-screen) does not touch the main view's settings, but code
    // acting on the main grid might: undo a few of them.
    b.Sheet(29);
    b.MaxRow(200);
    b.FixedRow(5);
    b.SetActiveCell(121, 6);
    b.Sheet(2);
    b.UpdateSwitch(wbview::kUpdateBulkChange, true);
    ws.SetMaritalSheet();
    EXPECT_EQ(b.Sheet(), 2);
    EXPECT_TRUE(b.Repaint());
    EXPECT_TRUE(b.UpdateSwitch(wbview::kUpdateBulkChange));
    b.Sheet(29);
    EXPECT_EQ(b.MaxRow(), 54);
    EXPECT_EQ(b.MaxCol(), 8);
    EXPECT_EQ(b.FixedRow(), 29);
    EXPECT_EQ(b.FixedRows(), 1);
    EXPECT_EQ(b.ActiveRow(), 29);
    EXPECT_EQ(b.ActiveCol(), 3);
}

TEST_F(SheetSettingsTest, StateDeathTaxSheetRestoreLeavesRepaintAndBulkSwitchAlone) {
    auto& b = book();
    b.Sheet(7);
    b.SetActiveCell(52, 3);
    b.MaxRow(80);
    b.Sheet(8);
    b.Repaint(false);
    b.UpdateSwitch(wbview::kUpdateBulkChange, false);
    ws.SetStateDeathTaxSheet();
    EXPECT_EQ(b.Sheet(), 8);
    EXPECT_FALSE(b.Repaint());
    EXPECT_FALSE(b.UpdateSwitch(wbview::kUpdateBulkChange));
    b.Repaint(true);
    b.Sheet(7);
    EXPECT_EQ(b.MaxRow(), 26);
    EXPECT_EQ(b.FixedRows(), 5);
    EXPECT_EQ(b.Selection(), "C6");
    EXPECT_EQ(b.ActiveRow(), 6);
}

TEST_F(SheetSettingsTest, HelpContextFollowsTheSheetAtEverySelectionMove) {
    auto& b = book();
    for (int sheet = 1; sheet <= 38; ++sheet) {
        if (sheet == 4 || sheet == 28) {
            continue; // never shown in the main view
        }
        b.HelpContextID(42);
        b.Sheet(sheet);
        b.events.SelectionMoved();
        const int expected = helpContext(sheet) == 0 ? 42 : helpContext(sheet);
        EXPECT_EQ(b.HelpContextID(), expected) << "sheet " << sheet;
    }
}

TEST_F(SheetSettingsTest, DisplayAllShowsEveryObjectOfTheSheetShown) {
    auto& b = book();
    b.Sheet(11);
    for (int id = b.FirstObject(); id != 0; id = b.NextObject(id)) {
        b.ObjectVisible(id, false);
    }
    ws.DisplayAll_F1_Objects();
    int objects = 0;
    for (int id = b.FirstObject(); id != 0; id = b.NextObject(id), ++objects) {
        EXPECT_TRUE(b.ObjectVisible(id));
    }
    EXPECT_GT(objects, 0);
    b.Sheet(1);
    ws.DisplayAll_F1_Objects(); // no objects: nothing happens
}

// Reinstate Formula and Recalc Trust by sheet and cell, with ViewOption23.
TEST_F(SheetSettingsTest, CommandEnablingBySheetAndCell) {
    EXPECT_FALSE(reinstateEnabled);
    EXPECT_FALSE(recalcEnabled);
    struct Case {
        const char* cell; // a workbook name, or "" for the sheet's own cell below
        int sheet, row, col;
        bool reinstate, recalc;
    };
    const Case cases[] = {
        {"dcClient", 0, 0, 0, false, false},          // sheet 1
        {"dcMaritalCalc_H", 0, 0, 0, false, false},   // sheet 2
        {"", 29, 121, 6, false, false},               // sheet 29, yellow or not
        {"dcAnnuPybl_TrmDonor", 0, 0, 0, true, true}, // yellow on sheet 31
        {"dcTGSTrate", 0, 0, 0, true, true},          // yellow on sheet 34
        {"dcCRA_TrmRate", 0, 0, 0, false, true},      // white on sheet 13
        {"", 33, 3, 3, false, true},                  // GST sheet without overrides
    };
    for (const Case& c : cases) {
        if (*c.cell != '\0') {
            go(c.cell);
        } else {
            go(c.sheet, c.row, c.col);
        }
        book().events.SelectionMoved();
        SCOPED_TRACE(std::string(c.cell) + " sheet " + std::to_string(book().Sheet()));
        EXPECT_EQ(reinstateEnabled, c.reinstate);
        EXPECT_EQ(recalcEnabled, c.recalc);
        EXPECT_EQ(book().ViewOption(wbview::kViewReinstateFormula), c.reinstate);
    }
    // From a yellow cell to a white one on the same sheet.
    go("dcCRA_OneLn4");
    book().events.SelectionMoved();
    EXPECT_TRUE(reinstateEnabled);
    go("dcCRA_OneRate");
    book().events.SelectionMoved();
    EXPECT_FALSE(reinstateEnabled);
    EXPECT_FALSE(book().ViewOption(wbview::kViewReinstateFormula));
}

} // namespace
} // namespace dnmc::testing
