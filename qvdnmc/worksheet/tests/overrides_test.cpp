// Typing over default formulas, Reinstate Formula (F7) and Edit (F2) on the built template.
#include "dnmc/worksheet/sheettables.h"
#include "worksheetfixture.h"

namespace dnmc::testing {
namespace {

using namespace worksheet;
using OverridesTest = WorksheetTest;

// The template holds every cell of the table as a yellow input on its sheet, with the default
// formula that reinstates it.
TEST_F(OverridesTest, EveryOverridableCellIsAYellowInputOfTheTemplate) {
    // Each entry is checked by name: the cell must be on the sheet the table gives, show as
    // yellow, and be unlocked in the workbook's own format. The formula F7 would write must be a
    // defined name, except for the client-name formula, which this check skips.
    for (const OverrideCell& entry : overrideCells()) {
        SCOPED_TRACE(std::string(entry.cell));
        const Cell c = go(std::string(entry.cell));
        EXPECT_EQ(c.sheet, entry.sheet);
        EXPECT_TRUE(ws.IsYellowCell());
        EXPECT_FALSE(f.workbook().cellFormat(c.sheet, c.row, c.col).protection().locked);
        const std::string formula = reinstatedFormula(entry);
        if (formula != kClientNameFormula) {
            EXPECT_FALSE(book().DefinedName(formula).empty()) << formula;
        }
    }
}

// template -> typed over -> reinstated -> typed over again.
TEST_F(OverridesTest, TypedOverThenReinstatedThenTypedOverAgain) {
    const Cell ln4 = go("dcCLA_OneLn4");
    const std::string templateFormula = book().EntryRC(ln4.row, ln4.col);
    EXPECT_EQ(templateFormula, "=dc_doCLA_OneLn4");
    // The lambda reads the format again on each call, so later checks see the font as it is at
    // that moment, not as it was when the lambda was made.
    const auto font = [&] { return book().cellFormat(ln4.row, ln4.col).font(); };
    const wb::Font templateFont = font();

    // Typing over the template formula turns the font to the overridden colour and italic but
    // keeps its name and size. It also shows the factor warning and beeps once.
    type("0.5");
    EXPECT_EQ(book().EntryRC(ln4.row, ln4.col), "0.5");
    EXPECT_EQ(font().color, kOverriddenFontColor);
    EXPECT_TRUE(font().italic);
    EXPECT_EQ(font().name, templateFont.name);
    EXPECT_EQ(font().size, templateFont.size);
    EXPECT_EQ(messages(), std::vector<std::string>{std::string(factorWarningText())});
    EXPECT_EQ(f.ui.beepCount(), 1);

    // Calls are cleared here, so only what Reinstate itself reports is compared below.
    calls.clear();
    go("dcCLA_OneLn4");
    ws.mnuEditDeOverride_Click();
    EXPECT_EQ(book().EntryRC(ln4.row, ln4.col), templateFormula);
    EXPECT_EQ(font().color, kReinstatedFontColor);
    EXPECT_FALSE(font().italic);
    // Reinstating reports a dirt check that names the cell's sheet and address. The beep count
    // stays at 1, so reinstating does not beep.
    EXPECT_EQ(calls, std::vector<std::string>{"TrustDirtCheck(CLA_One!$E$53|)"});
    EXPECT_EQ(f.ui.beepCount(), 1);

    go("dcCLA_OneLn4");
    type("0.25");
    EXPECT_EQ(font().color, kOverriddenFontColor);
    EXPECT_TRUE(font().italic);
    // A second override of the same cell adds a second warning; the first one is still recorded,
    // which gives 2.
    EXPECT_EQ(messages().size(), 2u); // the warning comes at every changed edit
}

// Per cell: the message that typing over it shows and what F7 writes back.
TEST_F(OverridesTest, MessagesAndReinstatedFormulasByCell) {
    struct Case {
        const char* cell;
        const char* typed;
        OverrideMessage message;
        std::string reinstated;
    };
    // The table and reinstatedFormula hold the client-name formula without its "=" (see the
    // comparison above), while the cell's entry carries one.
    const std::string client = "=" + std::string(kClientNameFormula);
    const Case cases[] = {
        {"dcCRA_OneDonor", "Ann Smith", OverrideMessage::None, client},
        {"dcCRA_TwoAge2", "45", OverrideMessage::None, "=dc_doCRA_TwoAge2"},
        {"dcGRA_TrmDonor", "Ann Smith", OverrideMessage::FactorWarning, client},
        {"dcRetLifeEstate_Age1", "60", OverrideMessage::FactorWarning, "=dc_doRetLifeEstateAge1"},
        {"dcAnnuPybl_OneDonor", "Ann Smith", OverrideMessage::FactorWarning, client},
        {"dcAnnuPybl_TrmDonor", "Ann Smith", OverrideMessage::FactorWarning, client},
        {"dcTGSTrate", "40", OverrideMessage::OverrideWarning, "=dcTGSTrate_O"},
        {"dcSec303GrossEst_W", "2500000", OverrideMessage::OverrideWarning,
         "=dc_doSec303GrossEst_W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // The messages are forgotten so that each case sees only the ones its own typing caused.
        forgetMessages();
        const Cell cell = go(c.cell);
        type(c.typed);
        EXPECT_EQ(book().EntryRC(cell.row, cell.col), c.typed);
        // None expects no message, FactorWarning expects the factor text, and any other value
        // expects the override warning text.
        const std::vector<std::string> expected =
            c.message == OverrideMessage::None ? std::vector<std::string>{}
            : c.message == OverrideMessage::FactorWarning
                ? std::vector<std::string>{std::string(factorWarningText())}
                : std::vector<std::string>{std::string(overrideWarningText())};
        EXPECT_EQ(messages(), expected);
        go(c.cell);
        ws.mnuEditDeOverride_Click();
        EXPECT_EQ(book().EntryRC(cell.row, cell.col), c.reinstated);
    }
}

// After reinstating, the donor follows dcClient as a live formula. It is empty while the client is
// empty and shows "Jane Roe" once the client cell is written straight into the workbook.
TEST_F(OverridesTest, AReinstatedDonorShowsTheClientOrNothing) {
    const Cell client = cellOf("dcClient");
    const Cell donor = go("dcAnnuPybl_TrmDonor");
    type("Someone Else");
    go("dcAnnuPybl_TrmDonor");
    ws.mnuEditDeOverride_Click();
    EXPECT_EQ(book().TextRC(donor.row, donor.col), "");
    f.workbook().EntrySRC(client.sheet, client.row, client.col, "Jane Roe");
    EXPECT_EQ(book().TextRC(donor.row, donor.col), "Jane Roe");
}

// On these sheets F7 leaves the entry as it was and does not beep, so the count is still 0 after
// the loop.
TEST_F(OverridesTest, ReinstateDoesNothingOffTheTrustSheetsAndBeepsOnOtherCells) {
    // Sheets 1 to 10, 28 and 29: not even a beep.
    for (const int sheet : {1, 2, 7, 10, 28, 29}) {
        go(sheet, 5, 3);
        const std::string before = book().EntryRC(5, 3);
        ws.mnuEditDeOverride_Click();
        EXPECT_EQ(book().EntryRC(5, 3), before) << "sheet " << sheet;
    }
    EXPECT_EQ(f.ui.beepCount(), 0);
    // Sheets without overridable cells, a plain cell of the section 303 sheet and one of a
    // trust sheet beep.
    for (const int sheet : {33, 35, 36, 37, 38}) {
        go(sheet, 4, 3);
        ws.mnuEditDeOverride_Click();
    }
    go("dcCRA_OneRate");
    ws.mnuEditDeOverride_Click();
    // Five sheets without overrides plus the plain cell dcCRA_OneRate give 6 beeps. None of them
    // reports a dirt check.
    EXPECT_EQ(f.ui.beepCount(), 6);
    EXPECT_TRUE(calls.empty());
}

TEST_F(OverridesTest, MarksKeepTheFontSizeWithItsFractionalPoints) {
    const Cell ln4 = go("dcCLA_OneLn4");
    // Sizes are in twentieths of a point, so 210 is 10.5 pt and 190 is 9.5 pt. A mark that rounded
    // to whole points would fail these checks.
    const auto setSize = [&](int twentieths) {
        wb::Font font = book().cellFormat(ln4.row, ln4.col).font();
        font.size = twentieths;
        book().cellFormat(ln4.row, ln4.col, book().cellFormat(ln4.row, ln4.col).withFont(font));
    };
    setSize(210);
    type("0.5");
    EXPECT_EQ(book().cellFormat(ln4.row, ln4.col).font().size, 210);
    setSize(190);
    go("dcCLA_OneLn4");
    ws.mnuEditDeOverride_Click();
    EXPECT_EQ(book().cellFormat(ln4.row, ln4.col).font().size, 190);
}

TEST_F(OverridesTest, OnlyTheActiveCellIsMarkedWhateverRangeIsSelected) {
    const Cell ln4 = go("dcCLA_OneLn4");
    book().SetSelection(ln4.row - 2, ln4.col, ln4.row + 2, ln4.col);
    book().SetActiveCell(ln4.row, ln4.col);
    // The range is set again after SetActiveCell, so a five-row selection is in place when
    // Override runs.
    book().SetSelection(ln4.row - 2, ln4.col, ln4.row + 2, ln4.col);
    ws.Override();
    EXPECT_EQ(book().cellFormat(ln4.row, ln4.col).font().color, kOverriddenFontColor);
    // Only the active cell gets the overridden colour; the row below keeps colour 0.
    EXPECT_EQ(book().cellFormat(ln4.row + 1, ln4.col).font().color, 0u);
}

TEST_F(OverridesTest, EditF2NotesAYellowCellUntilTheNextF2) {
    go("dcCRA_OneLn4");
    // F2 on a yellow cell starts an edit and sets the yellow-editing flag. Escape ends the edit
    // but leaves the flag set.
    ws.mnuEditEditF2_Click(OpenedBy::Key);
    EXPECT_TRUE(book().isEditing());
    EXPECT_TRUE(f.ctx.YellowCellEditing);
    key(wbview::Key::Escape);
    // An edit started by typing leaves the flag as it is.
    go("dcCRA_OneRate");
    type("4");
    EXPECT_TRUE(f.ctx.YellowCellEditing);
    go("dcCRA_OneRate");
    // Only F2 resets the flag. Here it is pressed on dcCRA_OneRate, which is not yellow, so the
    // flag clears.
    ws.mnuEditEditF2_Click(OpenedBy::Key);
    EXPECT_FALSE(f.ctx.YellowCellEditing);
}

} // namespace
} // namespace dnmc::testing
