// The life-table choice, the family business deduction and the GRAT schedule after an edit.
#include "dnmc/case/trustsheets.h"
#include "dnmc/worksheet/sheettables.h"
#include "worksheetfixture.h"

namespace dnmc::testing {
namespace {

using namespace worksheet;
using DependentCellsTest = WorksheetTest;

TEST_F(DependentCellsTest, TheLifeTableChoiceFollowsAnEditedTransferDate) {
    struct Case {
        const char* typed;
        bool shown; // afterwards; the object starts hidden (the template's 2005 date)
    };
    const Case cases[] = {
        {"5/1/1999", true},  {"4/30/1999", false}, {"6/30/1999", true},
        {"7/1/1999", false}, {"6/15/1999", true},  {"soon", true}, // not a date: unchanged
        {"0", true},                                               // refused: the date stays
        {"1/1/2005", false}, // not after the template's first payment on the unitrust sheets
    };
    // Every sheet with the list, the two annuity sheets included, follows the edit at once.
    for (const TrustSheet& t : trustSheets()) {
        if (t.lifeTableList.empty()) {
            continue;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(t.transferDate) + " " + c.typed);
            go(std::string(t.transferDate));
            type(c.typed);
            EXPECT_EQ(book().ObjectVisible(book().ObjectId(t.lifeTableList)), c.shown);
        }
    }
    // Another cell of the sheet, or an empty entry in the date cell, touches no object.
    go("dcCRA_OneTDate");
    type("5/1/1999");
    go("dcCRA_OneRate");
    type("3");
    ws.EnableLifeTableChoice("CRA_One!$D$38", "");
    EXPECT_TRUE(book().ObjectVisible(book().ObjectId("lstCRA_OneLifeTable")));
}

class FamilyBizTest : public WorksheetTest {
protected:
    struct State {
        bool locked;
        wb::Pattern fill;
        std::string entry;
    };
    State stateOf(const std::string& name) {
        const Cell c = cellOf(name);
        const wb::CellFormat& format = f.workbook().cellFormat(c.sheet, c.row, c.col);
        return {format.protection().locked, format.pattern(),
                book().EntrySRC(c.sheet, c.row, c.col)};
    }
    wb::Pattern fillOf(const std::string& name) {
        const Cell c = cellOf(name);
        return f.workbook().cellFormat(c.sheet, c.row, c.col).pattern();
    }
};

// Deaths before 2004 open the deduction; from 2004 on it is a locked 0. Each spouse is decided
// by their own date in the same run.
TEST_F(FamilyBizTest, DeductionCellsByTheYearsOfDeath) {
    const wb::Pattern input = fillOf("dcGrossEst_H"); // on the estate sub-schedules
    const wb::Pattern computed = fillOf("dcTentativeTax_H");
    ASSERT_FALSE(input == computed);
    struct Case {
        const char* edited;
        const char* typed;
        const char* otherDate; // the other spouse's cell before the edit ("" empty)
        bool openH, openW;
    };
    const Case cases[] = {
        {"dcDeathDate_H", "12/31/2003", "1/1/2004", true, false},
        {"dcDeathDate_H", "1/1/2004", "12/31/2003", false, true},
        {"dcDeathDate_W", "6/1/2002", "3/3/2005", false, true},
        {"dcDeathDate_W", "2/2/2010", "", true, false},        // no other date: before 2004
        {"dcDeathDate_H", "2/2/2010", "someday", false, true}, // not a date: before 2004
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edited) + " " + c.typed);
        const std::string other =
            std::string(c.edited) == "dcDeathDate_H" ? "dcDeathDate_W" : "dcDeathDate_H";
        const Cell o = cellOf(other);
        f.workbook().EntrySRC(o.sheet, o.row, o.col, c.otherDate);
        // A deduction typed earlier stays in an open cell.
        for (const char* biz : {"dcFamilyBiz_H", "dcFamilyBiz_W"}) {
            const Cell b = cellOf(biz);
            f.workbook().NumberSRC(b.sheet, b.row, b.col, 1000);
        }
        const Cell edited = go(c.edited);
        type(c.typed);
        for (const auto& [name, open] :
             {std::pair{"dcFamilyBiz_H", c.openH}, std::pair{"dcFamilyBiz_W", c.openW}}) {
            const State s = stateOf(name);
            EXPECT_EQ(s.locked, !open) << name;
            EXPECT_EQ(s.fill, open ? input : computed) << name;
            EXPECT_EQ(s.entry, open ? "1000" : "0") << name;
        }
        EXPECT_EQ(book().Sheet(), edited.sheet);
        EXPECT_TRUE(book().Repaint());
    }
}

// A refused entry in a date of death leaves the date, and so the deductions, as they were.
TEST_F(FamilyBizTest, ARefusedDateOfDeathLeavesTheDeductionsAlone) {
    go("dcDeathDate_H");
    type("3/3/2005");
    ASSERT_TRUE(stateOf("dcFamilyBiz_H").locked);
    for (const char* typed : {"abc", "0"}) {
        SCOPED_TRACE(typed);
        go("dcDeathDate_H");
        type(typed);
        EXPECT_EQ(stateOf("dcDeathDate_H").entry, "3/3/2005");
        EXPECT_TRUE(stateOf("dcFamilyBiz_H").locked);
    }
}

TEST_F(FamilyBizTest, TheActiveCellAndSwitchesAreAsBefore) {
    go(2, 9, 4);
    book().UpdateSwitch(wbview::kUpdateBulkChange, true);
    book().UpdateSwitch(wbview::kUpdateStored54, false);
    ws.SetFamilyBizRows("EstateTax!$D$4", "1/1/2003");
    EXPECT_EQ(book().ActiveRow(), 9);
    EXPECT_EQ(book().ActiveCol(), 4);
    EXPECT_TRUE(book().UpdateSwitch(wbview::kUpdateBulkChange));
    EXPECT_FALSE(book().UpdateSwitch(wbview::kUpdateStored54));
    EXPECT_TRUE(book().Repaint());
    EXPECT_FALSE(stateOf("dcFamilyBiz_H").locked);
}

// The check box's value in G51 chooses the schedule's fill: the shade of D50 when ticked,
// the plain fill of G51 otherwise, for a case of this data version and for an older one.
TEST_F(DependentCellsTest, TheGratScheduleTakesTheFillItsCheckBoxChooses) {
    auto& w = f.workbook();
    const wb::Pattern shade = w.cellFormat(25, 50, 4).pattern();
    const wb::Pattern plain = w.cellFormat(25, 51, 7).pattern();
    ASSERT_FALSE(shade == plain);
    struct Case {
        double version;
        const char* box; // G51's entry: the check box writes 1 or 0, older cases TRUE/FALSE
        bool shaded;
    };
    const Case cases[] = {
        {2005, "1", true},    {2005, "0", false},     {0, "1", true},       {0, "0", false},
        {2003, "TRUE", true}, {2003, "FALSE", false}, {2005, "TRUE", true}, {2004, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.box);
        f.ctx.FileDataVerMajor = c.version;
        w.EntrySRC(25, 51, 7, c.box);
        go(25, 44, 4);
        book().events.TrustInputChanged(1, 1);
        for (int row = 52; row <= 61; ++row) {
            for (int col = 2; col <= 5; ++col) {
                ASSERT_EQ(w.cellFormat(25, row, col).pattern(), c.shaded ? shade : plain)
                    << "row " << row << " col " << col;
            }
        }
        EXPECT_EQ(book().ActiveRow(), 44);
        EXPECT_EQ(book().ActiveCol(), 4);
        EXPECT_TRUE(book().Repaint());
        EXPECT_TRUE(book().UpdateSwitch(wbview::kUpdateBulkChange));
        EXPECT_EQ(book().TextRC(35, 3), "Recalculation Needed!!");
    }
}

} // namespace
} // namespace dnmc::testing
