// The start and end of edits typed into the grid, refused entries and drawing-object changes.
#include "dnmc/case/strings.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/worksheet/entryrules.h"
#include "dnmc/worksheet/sheettables.h"
#include "worksheetfixture.h"

namespace dnmc::testing {
namespace {

class EditEventsTest : public WorksheetTest {
protected:
    EditEventsTest() {
        // Note the action each refused entry leaves to the grid.
        auto handler = book().events.EntryRejected;
        book().events.EntryRejected = [this, handler](std::string& entry, int s, int r, int c,
                                                      const std::string& tag, int& action) {
            handler(entry, s, r, c, tag, action);
            actions.push_back(action);
        };
    }

    bool locked(const Cell& c) {
        return f.workbook().cellFormat(c.sheet, c.row, c.col).protection().locked;
    }
    std::string entryOf(const Cell& c) { return f.book().EntrySRC(c.sheet, c.row, c.col); }

    /// Goes to a named cell, puts `old` into it (nothing for null), forgets the messages,
    /// actions and calls so far, and types `typed` and Enter. Returns the cell.
    Cell typeInto(const char* name, const char* old, const std::string& typed) {
        forgetMessages();
        actions.clear();
        calls.clear();
        const Cell cell = go(name);
        if (old != nullptr) {
            book().EntrySRC(cell.sheet, cell.row, cell.col, old);
        }
        type(typed);
        return cell;
    }

    std::vector<int> actions;
};

// Each kind of cell: what the trust tracking sees (while the cell still holds its old
// content and before the override, life-table and family business rules) and what the cell
// and its dependents show afterwards.
TEST_F(EditEventsTest, EditEndHandsTheEntryOnInItsOrderForEachKindOfCell) {
    struct Case {
        const char* cell;
        const char* typed;
        std::vector<std::string> messages;
        const char* after; // the cell's entry afterwards
        bool marked;       // the typed-over mark
    };
    const std::string factor(worksheet::factorWarningText());
    const Case cases[] = {
        {"dcCRA_OneRate", "5", {}, "5", false},
        {"dcCLA_OneLn4", "0.5", {factor}, "0.5", true},
        {"dcCRA_OneDonor", "Jo Doe", {}, "Jo Doe", true},
        {"dcDeathDate_H", "12/31/2003", {}, "12/31/2003", false},
        {"dcCRA_OneTDate", "5/15/1999", {}, "5/15/1999", false},
    };
    const Cell biz = cellOf("dcFamilyBiz_H");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        calls.clear();
        forgetMessages();
        const Cell cell = go(c.cell);
        const std::string before = entryOf(cell);
        const int lifeTable = book().ObjectId("lstCRA_OneLifeTable");
        const std::string bizBefore = locked(biz) ? "locked" : "open";
        std::string seen;
        onTrustDirtCheck = [&] {
            seen = entryOf(cell) + "|" +
                   std::to_string(book().cellFormat(cell.row, cell.col).font().color) + "|" +
                   (locked(biz) ? "locked" : "open") +
                   (lifeTable != 0 && book().ObjectVisible(lifeTable) ? "|shown" : "");
            EXPECT_TRUE(messages().empty()); // no override message yet
        };
        type(c.typed);
        onTrustDirtCheck = {};
        const std::string reference = book().SheetName(cell.sheet) + "!$" +
                                      std::string(1, char('A' + cell.col - 1)) + "$" +
                                      std::to_string(cell.row);
        EXPECT_EQ(calls,
                  std::vector<std::string>{"TrustDirtCheck(" + reference + "|" + c.typed + ")"});
        EXPECT_EQ(seen, before + "|0|" + bizBefore);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(entryOf(cell), c.after);
        const wb::Font font = book().cellFormat(cell.row, cell.col).font();
        EXPECT_EQ(font.color, c.marked ? worksheet::kOverriddenFontColor : 0u);
        EXPECT_EQ(font.italic, c.marked);
        EXPECT_TRUE(f.ctx.DirtyFlag);
    }
    // The date of death opened the deduction; the transfer date showed the life-table choice.
    EXPECT_FALSE(locked(biz));
    book().Sheet(11);
    EXPECT_TRUE(book().ObjectVisible(book().ObjectId("lstCRA_OneLifeTable")));
}

TEST_F(EditEventsTest, RetypingTheStartTextOnlyMarksTheCaseChanged) {
    const Cell ln4 = go("dcCLA_OneLn4");
    book().EntrySRC(ln4.sheet, ln4.row, ln4.col, "0.25");
    type("0.25");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(book().cellFormat(ln4.row, ln4.col).font().color, 0u);
    EXPECT_TRUE(f.ctx.DirtyFlag);
}

TEST_F(EditEventsTest, ASlashNeedsADateFormat) {
    const Cell date = go("dcDeathDate_W");
    type("12/31/2004");
    EXPECT_EQ(entryOf(date), "12/31/2004");
    EXPECT_EQ(f.ui.beepCount(), 0);

    calls.clear();
    f.ctx.DirtyFlag = false;
    const Cell amount = go("dcCRA_OneLn1");
    book().EntrySRC(amount.sheet, amount.row, amount.col, "1000");
    type("1/2");
    EXPECT_EQ(entryOf(amount), "1000");
    EXPECT_EQ(f.ui.beepCount(), 1);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(f.ctx.DirtyFlag);
}

TEST_F(EditEventsTest, DollarSignsGoAndLongEntriesAreCut) {
    const Cell amount = go("dcCRA_OneLn1");
    type("$1,250");
    EXPECT_EQ(entryOf(amount), "1250");
    EXPECT_EQ(f.ui.beepCount(), 0);

    // Enter moves on after each entry: each goes back to the name cell first.
    const Cell name = go("dcCRA_OneBenef1");
    type("Ann");
    go("dcCRA_OneBenef1");
    type("$$$");
    EXPECT_EQ(entryOf(name), "");
    go("dcCRA_OneBenef1");
    type(std::string(35, 'b'));
    EXPECT_EQ(entryOf(name), std::string(35, 'b'));
    EXPECT_TRUE(messages().empty());
    go("dcCRA_OneBenef1");
    type(std::string(40, 'a'));
    EXPECT_EQ(entryOf(name), std::string(35, 'a'));
    EXPECT_EQ(messages(), std::vector<std::string>{LoadResString(17)});
    EXPECT_EQ(f.ui.messages().back().icon, ui::Icon::Exclamation);
    EXPECT_EQ(f.ui.messages().back().title, "Dunmarrow");
    EXPECT_EQ(f.ui.beepCount(), 1);
}

TEST_F(EditEventsTest, PseudoProtectedAndDrillDownCellsOpenNoEdit) {
    // An edit of a money cell notes its start text.
    const Cell debts = go(2, 9, 4);
    book().EntrySRC(debts.sheet, debts.row, debts.col, "300");
    book().StartEdit();
    book().CancelEdit();
    ASSERT_EQ(ws.EditStartValue(), "300");
    // The pseudo-protected cell beside the marital deduction refuses with a beep.
    go(2, 11, 5);
    book().StartEdit();
    EXPECT_FALSE(book().isEditing());
    EXPECT_EQ(f.ui.beepCount(), 1);
    EXPECT_EQ(ws.EditStartValue(), "300");
    // A drill-down cell opens its window instead of an edit; one matching no name opens none.
    go("dcFunAdm706Calc_W");
    book().StartEdit();
    EXPECT_EQ(calls, std::vector<std::string>{"FuneralAdmin"});
    EXPECT_FALSE(book().isEditing());
    calls.clear();
    go(2, 9, 4);
    book().SetValidation("DrillDown", "DrillDown");
    book().StartEdit();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(book().isEditing());
    EXPECT_EQ(ws.EditStartValue(), "300");
}

// Refused entries typed into the grid: the message, what the cell holds afterwards, the action
// left to the grid, and the active cell: a refused entry keeps its cell active, so that the
// next try lands in it; an entry taken (rounded) moves on.
TEST_F(EditEventsTest, RefusedEntriesByTagEntryAndOldContent) {
    const std::string s2 = LoadResString(2);
    // The trust sheets' impossible inputs.
    const std::string rate = "Please enter a rate above 0 and at most 100 per cent.";
    const std::string age =
        "Please enter an age in whole years from 0 to 109, the last age of the mortality tables.";
    const std::string term = "Please enter a term of at least one year, in whole years.";
    const std::string date = "Please enter a date in mm/dd/yyyy format";
    struct Case {
        const char* cell;
        const char* old; // written before the edit; nullptr keeps the template's content
        const char* typed;
        std::vector<std::string> messages;
        const char* after; // nullptr (with old nullptr): the template's content
        bool staysActive;
    };
    const Case cases[] = {
        {"dcCRA_OneLn1", "1000", "abc", {s2}, "1000", true}, // TextErr
        {"dcCRA_OneRate", "5", "3.456", {}, "3.46", false},  // RateErr rounds
        {"dcCRA_OneRate", "5", "1.2.3", {rate}, "5", true},  // two points refused
        {"dcCRA_OneRate", "5", "0", {rate}, "5", true},      // no rate refused
        {"dcCRU_OneLn2", "8", "101", {rate}, "8", true},
        {"dcCRA_OneAge1", nullptr, "-5", {age}, nullptr, true}, // the default formula stays
        {"dcCRA_OneAge1", nullptr, "110", {age}, nullptr, true},
        {"dcCRA_TrmTerm", "10", "0", {term}, "10", true},
        {"dcCRA_OneTDate", "1/1/2005", "soon", {date}, "1/1/2005", true}, // DateErr
        {"dcCRU_One1stPay", "1/1/2005", "0", {date}, "1/1/2005", true},
        {"dcGrossEst_H", nullptr, "abc", {s2}, nullptr, true}, // a formula keeps its formula
        {"dcDeathDate_H", nullptr, "12/45/2005", {date}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " typed " + c.typed);
        const std::string before = entryOf(cellOf(c.cell));
        const Cell cell = typeInto(c.cell, c.old, c.typed);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(entryOf(cell), c.after != nullptr ? std::string(c.after) : before);
        EXPECT_EQ(actions, std::vector<int>{2});
        EXPECT_EQ(book().Sheet(), cell.sheet);
        EXPECT_EQ(std::pair(book().ActiveRow(), book().ActiveCol()) ==
                      std::pair(cell.row, cell.col),
                  c.staysActive);
        EXPECT_FALSE(book().isEditing());
    }

    // Mortgages and liens, above the marital deduction's drill-down line: after the refusal
    // the next try lands in the same line, and the drill-down line opens nothing.
    forgetMessages();
    calls.clear();
    go(2, 10, 4);
    book().EntrySRC(2, 10, 4, "2500");
    type("x1");
    EXPECT_EQ(messages(), std::vector<std::string>{s2});
    type("3000");
    EXPECT_EQ(book().EntrySRC(2, 10, 4), "3000");
    EXPECT_EQ(calls, std::vector<std::string>{"TrustDirtCheck(EstateTax!$D$10|3000)"});
}

// A trust sheet's dates are taken in any order: a first payment before the valuation date, a
// birth after it or long before it goes in as typed and is handed on like any edit.
TEST_F(EditEventsTest, TrustDatesAreTakenInAnyOrder) {
    struct Case {
        const char* cell;
        const char* old;
        const char* typed;
    };
    const Case cases[] = {
        {"dcCRU_One1stPay", "3/31/2025", "12/31/2004"},
        {"dcCRU_OneTDate", "1/1/2025", "4/1/2025"},
        {"dcCRA_OneBDate1", "1/1/1950", "1/1/2030"},
        {"dcCLA_TwoBDate2", "1/1/1950", "1/1/1901"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " typed " + c.typed);
        const Cell cell = typeInto(c.cell, c.old, c.typed);
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(entryOf(cell), c.typed);
        EXPECT_TRUE(actions.empty()) << "no rule refused it";
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].rfind("TrustDirtCheck(", 0), 0u) << calls[0];
    }
}

// The program's own message boxes during the end of an edit take the focus from the grid; the
// edit being committed is never lost to that, whether or not Edit (F2) noted a yellow cell.
TEST_F(EditEventsTest, AnEntryTypedOverAfterF2SurvivesTheWarningThatTakesTheFocus) {
    messageBoxesTakeTheFocus();
    const std::string factor(worksheet::factorWarningText());
    const Cell ln4 = go("dcCRA_OneLn4");
    book().Recalc();
    ws.mnuEditEditF2_Click(OpenedBy::Key);
    ASSERT_TRUE(f.ctx.YellowCellEditing);
    ASSERT_TRUE(book().isEditing());
    key(wbview::Key::End);
    key(wbview::Key::Home, 0, true); // the whole text selected, then typed over
    type("11");
    EXPECT_EQ(messages(), std::vector<std::string>{factor});
    EXPECT_GT(focusLosses, 0);
    EXPECT_EQ(entryOf(ln4), "11");
    EXPECT_EQ(book().cellFormat(ln4.row, ln4.col).font().color, worksheet::kOverriddenFontColor);

    // The flag stays until the next F2; later entries typed into factor cells stay too.
    forgetMessages();
    const Cell ln5 = go("dcCRU_OneLn5");
    type("0.06");
    EXPECT_EQ(messages(), std::vector<std::string>{factor});
    EXPECT_EQ(entryOf(ln5), "0.06");
    EXPECT_TRUE(book().cellFormat(ln5.row, ln5.col).font().italic);

    // The user leaving the grid while the flag is set still abandons the open edit.
    const Cell ln6 = go("dcCRU_OneLn6");
    const std::string formula = entryOf(ln6);
    key('7', '7');
    ASSERT_TRUE(book().isEditing());
    book().events.LostFocus();
    EXPECT_FALSE(book().isEditing());
    EXPECT_EQ(entryOf(ln6), formula);
}

// Every message box that the end of an edit or a refused entry shows, with the flag of an
// earlier F2 on a yellow cell still set: the entry (or the refusal's put-back) stands.
TEST_F(EditEventsTest, NoMessageOfTheEditEndLosesTheEntry) {
    messageBoxesTakeTheFocus();
    go("dcCRA_OneLn4");
    ws.mnuEditEditF2_Click(OpenedBy::Key);
    key(wbview::Key::Escape);
    ASSERT_TRUE(f.ctx.YellowCellEditing);
    const std::string factor(worksheet::factorWarningText());
    const std::string cut = LoadResString(17);
    const std::string observation = "Observation - More GST tax exemption was allocated than is "
                                    "necessary to have a zero inclusion ratio";
    book().EntrySRC(33, 5, 3, "1000"); // GSTtax C5, the exemption allocated
    const Cell amount = cellOf("dcCRA_OneLn1");
    book().EntrySRC(amount.sheet, amount.row, amount.col, "1000");
    struct Case {
        Cell cell;
        std::string typed;
        std::vector<std::string> messages;
        std::string after;
    };
    const Case cases[] = {
        {cellOf("dcCRA_OneBenef1"), std::string(40, 'a'), {cut}, std::string(35, 'a')},
        {cellOf("dcGRA_TrmDonor"), "Ann Smith", {factor}, "Ann Smith"},
        {cellOf("dcGRA_TrmDonor"), std::string(40, 'b'), {cut, factor}, std::string(35, 'b')},
        {cellOf("dcCRU_OneLn5"), "0.06", {factor}, "0.06"},
        {cellOf("dcTGSTrate"), "40", {std::string(worksheet::overrideWarningText())}, "40"},
        {amount, "abc", {LoadResString(2)}, "1000"},
        // GSTtax C3 below the exemption allocated: taken with the observation.
        {Cell{33, 3, 3}, "500", {observation}, "500"},
        {cellOf("dcGSTDate"), "1980", {"GST did not apply in this year"}, "2005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sheet " + std::to_string(c.cell.sheet) + " row " +
                     std::to_string(c.cell.row) + " typed " + c.typed);
        forgetMessages();
        focusLosses = 0;
        const Cell cell = go(c.cell.sheet, c.cell.row, c.cell.col);
        type(c.typed);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_GE(focusLosses, static_cast<int>(c.messages.size()));
        EXPECT_EQ(entryOf(cell), c.after);
        EXPECT_FALSE(book().isEditing());
    }
}

// A refused entry in an overridable cell leaves it as it was, content and look, with only the
// refusal's message; one the refusal takes after all (rounded) is an override like any other.
TEST_F(EditEventsTest, ARefusedEntryLeavesAnOverridableCellAsItWas) {
    messageBoxesTakeTheFocus();
    const std::string factor(worksheet::factorWarningText());
    struct Case {
        const char* cell;
        const char* typed;
        std::vector<std::string> messages;
        const char* after;   // nullptr: the template's formula stays
        const char* tracked; // the entry the trust tracking saw; nullptr: none
    };
    const Case cases[] = {
        {"dcCRU_OneLn3", "abc", {LoadResString(4)}, nullptr, nullptr},
        {"dcCRA_OneAge1",
         "45.5",
         {"Please enter an age in whole years from 0 to 109, the last age of the mortality "
          "tables."},
         nullptr,
         nullptr},
        {"dcCRU_OneLn3", "0.12345678", {factor}, "0.123457", "0.123457"},
    };
    for (const bool afterF2 : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.cell) + " typed " + c.typed + (afterF2 ? " after F2" : ""));
            const Cell cell = go(c.cell);
            ws.mnuEditDeOverride_Click(); // the template's formula, in the reinstated look
            const std::string formula = entryOf(cell);
            const wb::Font font = book().cellFormat(cell.row, cell.col).font();
            if (afterF2) {
                ws.mnuEditEditF2_Click(OpenedBy::Key);
                key(wbview::Key::Escape);
                ASSERT_TRUE(f.ctx.YellowCellEditing);
            }
            calls.clear();
            forgetMessages();
            type(c.typed);
            EXPECT_EQ(messages(), c.messages);
            EXPECT_EQ(entryOf(cell), c.after != nullptr ? std::string(c.after) : formula);
            const wb::Font now = book().cellFormat(cell.row, cell.col).font();
            if (c.after == nullptr) {
                EXPECT_EQ(now.color, font.color);
                EXPECT_EQ(now.italic, font.italic);
                EXPECT_TRUE(calls.empty());
            } else {
                EXPECT_EQ(now.color, worksheet::kOverriddenFontColor);
                EXPECT_TRUE(now.italic);
                EXPECT_EQ(calls,
                          std::vector<std::string>{
                              "TrustDirtCheck(" +
                              referenceText(book().SheetName(cell.sheet), cell.row, cell.col) +
                              "|" + c.tracked + ")"});
            }
        }
    }
}

TEST_F(EditEventsTest, AGiftTaxRateAboveTheMaximumBringsTheDefaultFormulaBack) {
    const Cell rate = go("dcTGSTrate");
    const std::string formula = entryOf(rate);
    type("99");
    // The refused rate overrides nothing: no override warning before the refusal.
    EXPECT_EQ(messages(), std::vector<std::string>{"Gift tax rate can not exceed maximum"});
    EXPECT_EQ(entryOf(rate), "=dcTGSTrate_O");
    EXPECT_EQ(formula, "=dcTGSTrate_O");
    EXPECT_EQ(actions, std::vector<int>{0});
    const wb::Font font = book().cellFormat(rate.row, rate.col).font();
    EXPECT_EQ(font.color, worksheet::kReinstatedFontColor);
    EXPECT_FALSE(font.italic);
    // Only the reinstatement reaches the trust tracking, not the refused entry.
    EXPECT_EQ(calls, std::vector<std::string>{"TrustDirtCheck(TotalGST!$C$5|)"});
}

TEST_F(EditEventsTest, ThePutBackGoesIntoTheRefusingCellNotTheOneWhoseEditBegan) {
    const Cell rate = go("dcCRA_OneRate");
    book().EntrySRC(rate.sheet, rate.row, rate.col, "4");
    book().StartEdit();
    book().CancelEdit();
    ASSERT_EQ(ws.EditStartValue(), "4");
    const Cell amount = cellOf("dcCRA_OneLn1");
    book().EntrySRC(amount.sheet, amount.row, amount.col, "1000");
    std::string entry = "abc";
    int action = 0;
    book().events.EntryRejected(entry, amount.sheet, amount.row, amount.col, "TextErr", action);
    EXPECT_EQ(entry, "1000");
    EXPECT_EQ(action, 2);
}

// A changed drawing object, by the sheet on view.
TEST_F(EditEventsTest, DrawingObjectChangesMarkTheSheetForRecalculation) {
    struct Case {
        int sheet;
        int flag; // the HRecalcNeeded flag set, -1 none
        bool note;
        bool button;
    };
    const Case cases[] =
        {
            {11, 0, true, true},    {12, 1, true, true},   {17, 2, true, true},
            {18, 3, true, true},    {14, -1, true, true},  {25, -1, true, true},
            {32, -1, true, true},   {6, -1, false, false}, {31, -1, false, false},
            {13, -1, false, false}, // no trust builder: no button that could do nothing
            {2, -1, false, false},
        };
    for (const Case& c : cases) {
        SCOPED_TRACE("sheet " + std::to_string(c.sheet));
        calls.clear();
        f.ctx.HRecalcNeeded = {};
        f.ctx.DirtyFlag = false;
        go(c.sheet, 36, 4);
        book().TextRC(35, 3, "");
        book().events.TrustInputChanged(1, 1);
        EXPECT_TRUE(f.ctx.DirtyFlag);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(f.ctx.HRecalcNeeded[static_cast<std::size_t>(i)], i == c.flag);
        }
        EXPECT_EQ(book().TextRC(35, 3), c.note ? "Recalculation Needed!!" : "");
        EXPECT_EQ(calls, c.button ? std::vector<std::string>{"ShowRecalcButton(1)"}
                                  : std::vector<std::string>{});
        EXPECT_TRUE(book().UpdateSwitch(wbview::kUpdateStored53));
        EXPECT_TRUE(book().UpdateSwitch(wbview::kUpdateStored54));
    }
}

} // namespace
} // namespace dnmc::testing
