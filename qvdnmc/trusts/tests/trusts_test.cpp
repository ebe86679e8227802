// The Recalc Trust command and the trust-input tracking as the main window runs them: on the
// case fixture's F1Book1 holding the template, with the button seen through ctx.calls.
#include "../core/tests/trusttesting.h"
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/trusts/trusts.h"
#include "wbcore/workbookfile.h"
#include "wbview/f1book.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kNote = "Recalculation Needed!!";

struct Trusts : ::testing::Test {
    dnmc::testing::CaseFixture f;
    dnmc::Trusts trusts{f.ctx};
    std::vector<bool> button; // every ShowRecalcButton call

    Trusts() {
        f.ctx.calls.ShowRecalcButton = [this](bool visible) { button.push_back(visible); };
    }

    wbview::F1Book& grid() { return f.book(); }
    std::string note(int sheet) { return grid().TextSRC(sheet, 35, 3); }
    std::optional<bool> lastButton() const {
        return button.empty() ? std::nullopt : std::optional<bool>(button.back());
    }
    std::string ref(const std::string& name) { return grid().DefinedName(name); }
    void setNumber(const std::string& name, double value) {
        const std::string r = ref(name);
        grid().NumberSRC(sheetOf(r), dnmc::GetRow(r), dnmc::GetCol(r), value);
    }
    void setEntry(const std::string& name, const std::string& entry) {
        const std::string r = ref(name);
        grid().EntrySRC(sheetOf(r), dnmc::GetRow(r), dnmc::GetCol(r), entry);
    }
    int sheetOf(const std::string& r) {
        const std::string sheet = r.substr(0, r.find('!'));
        for (int s = 1; s <= grid().SheetCount(); ++s) {
            if (grid().SheetName(s) == sheet) {
                return s;
            }
        }
        return 0;
    }
    bool flag(dnmc::CommutationSheet s) { return f.ctx.hRecalcNeeded(s); }
    // The grid as a builder leaves it: arrow pointer, repainting, every update switch on.
    void expectGridRestored() {
        EXPECT_EQ(grid().MousePointer(), 1);
        EXPECT_TRUE(grid().Repaint());
        for (int n : {wbview::kUpdateStored34, wbview::kUpdateStored53, wbview::kUpdateStored54,
                      wbview::kUpdateBulkChange}) {
            EXPECT_TRUE(grid().UpdateSwitch(n)) << "UpdateSwitch" << n;
        }
    }
    std::vector<std::string> allDefinitions() {
        std::vector<std::string> all;
        for (const std::string& name : f.workbook().definedNames()) {
            all.push_back(name + "=" + f.workbook().DefinedName(name));
        }
        return all;
    }
};

TEST_F(Trusts, RecalcOnASheetWithoutABuilderDoesNothing) {
    const auto before = allDefinitions();
    for (int sheet : {1, 9, 10, 13, 16, 19, 22, 28, 29, 31, 33, 38}) {
        grid().Sheet(sheet);
        grid().TextSRC(sheet, 35, 3, kNote);
        grid().MousePointer(0);
        grid().UpdateSwitch(wbview::kUpdateStored53, false);
        trusts.mnuEditRecalcTrust_Click();
        EXPECT_EQ(note(sheet), kNote) << sheet;
        EXPECT_EQ(grid().MousePointer(), 0) << sheet;
        EXPECT_FALSE(grid().UpdateSwitch(wbview::kUpdateStored53)) << sheet;
    }
    EXPECT_TRUE(button.empty());
    EXPECT_FALSE(f.ctx.DirtyFlag);
    EXPECT_EQ(allDefinitions(), before);
}

TEST_F(Trusts, RecalcOnEveryBuilderSheetClearsItsNoteAndRestoresTheGrid) {
    for (int sheet : {11, 12, 14, 15, 17, 18, 20, 21, 23, 24, 25, 26, 27, 30, 32}) {
        SCOPED_TRACE(sheet);
        f.ctx.DirtyFlag = false;
        grid().Sheet(sheet);
        grid().TextSRC(sheet, 35, 3, kNote);
        grid().Repaint(false);
        grid().UpdateSwitch(wbview::kUpdateBulkChange, false);
        trusts.mnuEditRecalcTrust_Click();
        EXPECT_EQ(note(sheet), "");
        EXPECT_EQ(lastButton(), false);
        EXPECT_TRUE(f.ctx.DirtyFlag); // the case changed: closing asks to save
        expectGridRestored();
    }
    EXPECT_TRUE(f.ui.messages().empty());
}

TEST_F(Trusts, TheButtonStaysWhileAnotherSheetIsMarked) {
    grid().Sheet(11);
    trusts.TrustDirtCheck(ref("dcCRA_OneRate"), "5");
    grid().Sheet(14);
    trusts.TrustDirtCheck(ref("dcCRU_OneRate"), "5");
    EXPECT_EQ(note(11), kNote);
    EXPECT_EQ(note(14), kNote);
    EXPECT_EQ(lastButton(), true);

    trusts.mnuEditRecalcTrust_Click(); // sheet 14
    EXPECT_EQ(note(14), "");
    EXPECT_EQ(note(11), kNote);
    EXPECT_EQ(lastButton(), true);

    grid().Sheet(11);
    trusts.btnRecalcTrust_Click(); // the button does what F9 does
    EXPECT_EQ(note(11), "");
    EXPECT_EQ(lastButton(), false);
}

TEST_F(Trusts, AFailingBuilderLeavesTheProgramUsable) {
    grid().Sheet(15);
    // An evaluation cell outside the sheet: every sum read raises, after the rows are written.
    const dnmc::FormulaCell good = f.ctx.formulaCell;
    f.ctx.formulaCell = {1, 0, 0};
    trusts.mnuEditRecalcTrust_Click();

    ASSERT_EQ(f.ui.messages().size(), 1u);
    const auto& message = f.ui.messages().front();
    EXPECT_EQ(message.title, "Dunmarrow");
    EXPECT_EQ(message.icon, ui::Icon::Exclamation);
    EXPECT_EQ(message.buttons, ui::Buttons::OK);
    EXPECT_EQ(message.text.rfind("Error # ", 0), 0u) << message.text;
    // The shared error report: a number that is not negative has a blank in its sign's place.
    EXPECT_TRUE(message.text.starts_with("Error #  ") &&
                std::isdigit(static_cast<unsigned char>(message.text[9])))
        << message.text;
    EXPECT_NE(message.text.find(" (Recalc Trust)\r"), std::string::npos) << message.text;
    expectGridRestored();
    for (int row = 8; row <= 118; ++row) {
        for (int col = 3; col <= 9; ++col) {
            ASSERT_EQ(grid().FormulaSRC(28, row, col), "0") << row << ", " << col;
        }
    }
    // The sums are not valid: the sheet stays marked.
    EXPECT_EQ(note(15), kNote);
    EXPECT_EQ(lastButton(), true);

    f.ctx.formulaCell = good;
    trusts.mnuEditRecalcTrust_Click();
    EXPECT_EQ(f.ui.messages().size(), 1u);
    EXPECT_EQ(note(15), "");
    EXPECT_NE(f.workbook().DefinedName("dCRU_TwoSigma1"), "0");
}

// The commutation flags are not kept with a case: every file read marks them all, and the
// next Recalc Trust of a one-life annuity sheet computes its commutation values.
TEST_F(Trusts, ReadingACaseMarksEveryCommutationValue) {
    EXPECT_EQ(f.ctx.HRecalcNeeded, (std::array<bool, 4>{}));
    f.load();
    EXPECT_EQ(f.ctx.HRecalcNeeded, (std::array<bool, 4>{true, true, true, true}));

    setNumber("dcCLA_OneAge1", 60);
    setNumber("dcCLA_OneRate", 5);
    grid().Sheet(17);
    trusts.mnuEditRecalcTrust_Click();
    EXPECT_FALSE(flag(dnmc::CommutationSheet::CLA_One));
    EXPECT_NE(f.workbook().DefinedName("dCLA_OneHSigma1"), "0");
    EXPECT_TRUE(flag(dnmc::CommutationSheet::CRA_One));

    // Neither the residence trust's own recalculation nor a full one is a file read.
    f.ctx.HRecalcNeeded.fill(false);
    grid().Sheet(27);
    trusts.mnuEditRecalcTrust_Click();
    grid().Recalc();
    EXPECT_EQ(f.ctx.HRecalcNeeded, (std::array<bool, 4>{}));
}

struct EditCase {
    const char* name;
    int sheet;
    std::string address; // a workbook name, or "=" and a literal address
    std::string entry;
    bool noted;
    std::optional<dnmc::CommutationSheet> flag;
};

TEST_F(Trusts, EditsOfWatchedInputsMarkTheirSheet) {
    using C = dnmc::CommutationSheet;
    const EditCase cases[] = {
        {"a rate", 11, "dcCRA_OneRate", "5", true, C::CRA_One},
        {"a birth date, age computed", 11, "dcCRA_OneBDate1", "1/1/1940", true, C::CRA_One},
        {"an input only of the commutation values", 17, "dcCLA_OneLn1", "1000", true, C::CLA_One},
        {"the second age of two lives", 12, "dcCRA_TwoAge2", "55", true, C::CRA_Two},
        {"a grantor trust's birth date", 25, "dcGRA_TrmBDate1", "1/1/1940", true, std::nullopt},
        {"the residence trust's transfer date", 27, "dcPRT_TDate", "1/1/2004", true, std::nullopt},
        {"a term-of-years sheet", 13, "dcCRA_TrmRate", "5", false, std::nullopt},
        {"the beneficiary's name", 11, "dcCRA_OneBenef1", "Ann", false, std::nullopt},
        {"another sheet", 1, "=Info!$C$9", "Client", false, std::nullopt},
        {"a sheet name in lower case", 11, "=cra_one!$D$44", "5", false, std::nullopt},
        {"a reference without $", 11, "=CRA_One!D44", "5", false, std::nullopt},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        f.ctx.HRecalcNeeded.fill(false);
        button.clear();
        grid().TextSRC(c.sheet, 35, 3, "");
        grid().Sheet(c.sheet);
        const std::string address = c.address[0] == '=' ? c.address.substr(1) : ref(c.address);
        trusts.TrustDirtCheck(address, c.entry);
        EXPECT_EQ(note(c.sheet), c.noted ? kNote : "");
        EXPECT_EQ(lastButton(), c.noted ? std::optional<bool>(true) : std::nullopt);
        for (C s : {C::CRA_One, C::CRA_Two, C::CLA_One, C::CLA_Two}) {
            EXPECT_EQ(flag(s), c.flag == s) << static_cast<int>(s);
        }
        EXPECT_TRUE(grid().UpdateSwitch(wbview::kUpdateStored53));
        EXPECT_TRUE(grid().UpdateSwitch(wbview::kUpdateStored54));
    }
}

TEST_F(Trusts, ABirthDateDoesNotCountOnceTheAgeIsTypedOver) {
    setNumber("dcCRA_OneAge1", 64);
    grid().Sheet(11);
    trusts.TrustDirtCheck(ref("dcCRA_OneBDate1"), "1/1/1940");
    EXPECT_EQ(note(11), "");
    EXPECT_TRUE(button.empty());
    EXPECT_FALSE(flag(dnmc::CommutationSheet::CRA_One));
    // Typing over the age itself always counts.
    trusts.TrustDirtCheck(ref("dcCRA_OneAge1"), "65");
    EXPECT_EQ(note(11), kNote);
    EXPECT_TRUE(flag(dnmc::CommutationSheet::CRA_One));
}

TEST_F(Trusts, DateEditsOfAUnitrustKeepItsMonths) {
    setEntry("dcCRU_One1stPay", "6/15/2005");
    grid().Sheet(14);
    trusts.TrustDirtCheck(ref("dcCRU_OneTDate"), "6/15/2003");
    EXPECT_EQ(f.workbook().DefinedName("dCRU_OneMonths"), "24");
    EXPECT_EQ(note(14), kNote);
    trusts.TrustDirtCheck(ref("dcCRU_OneTDate"), "8/1/2005");
    EXPECT_EQ(f.workbook().DefinedName("dCRU_OneMonths"), "0");

    // A term-of-years unitrust keeps its months without a note or the button.
    button.clear();
    setEntry("dcCLU_TrmTDate", "1/31/2003");
    grid().Sheet(22);
    trusts.TrustDirtCheck(ref("dcCLU_Trm1stPay"), "2/28/2003");
    EXPECT_EQ(f.workbook().DefinedName("dCLU_TrmMonths"), "1");
    EXPECT_EQ(note(22), "");
    EXPECT_TRUE(button.empty());

    // An entry that is no date ends the check silently: the note written stays, the months
    // keep their count, and the switches stay off until the next check.
    grid().Sheet(14);
    grid().TextSRC(14, 35, 3, "");
    trusts.TrustDirtCheck(ref("dcCRU_OneTDate"), "soon");
    EXPECT_EQ(note(14), kNote);
    EXPECT_EQ(f.workbook().DefinedName("dCRU_OneMonths"), "0");
    EXPECT_FALSE(grid().UpdateSwitch(wbview::kUpdateStored53));
    EXPECT_FALSE(grid().UpdateSwitch(wbview::kUpdateStored54));
    EXPECT_TRUE(f.ui.messages().empty());
}

TEST_F(Trusts, ResetUsesTodayOfTheServices) {
    f.ui.setToday({2006, 7, 4});
    setEntry("dcCRU_OneTDate", "1/1/2001");
    f.workbook().DefinedName("dCRU_OneMonths", "17");
    trusts.ResetTrustSheets();
    const std::string r = ref("dcCRU_OneTDate");
    EXPECT_EQ(grid().EntrySRC(14, dnmc::GetRow(r), dnmc::GetCol(r)), "7/4/2006");
    EXPECT_EQ(f.workbook().DefinedName("dCRU_OneMonths"), "0");
    EXPECT_EQ(f.ctx.HRecalcNeeded, (std::array<bool, 4>{}));
    EXPECT_TRUE(button.empty());
}

TEST_F(Trusts, TrustHRecalcShowsTheHourglassAndLeavesIt) {
    grid().MousePointer(wbview::kPointerArrow);
    EXPECT_FALSE(trusts.TrustHRecalc("PRT"));
    EXPECT_EQ(grid().MousePointer(), 11);
}

// A case from before, brought up to the template: the sheet whose sum was made on 90CM for a
// transfer of 2015 shows the note, and the button is shown. Every case read afterwards shows
// the button exactly while one of its sheets is marked.
TEST_F(Trusts, TheButtonFollowsTheMarksOfTheCaseRead) {
    setEntry("dcCRA_OneTDate", "6/15/2015");
    f.workbook().DefinedName("dCRA_OneSigma", "0.4321");
    const auto changes = trusts.TrustSheetsRead({dnmc::TablesValuedOn(f.workbook(), false)});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].sheet, 11);
    EXPECT_EQ(note(11), kNote);
    EXPECT_EQ(lastButton(), true);
    EXPECT_TRUE(grid().Repaint());
    EXPECT_TRUE(f.ui.messages().empty());

    const auto folder = common::testing::freshFolder("trusts-button-on-read");
    const auto readBack = [&](const std::filesystem::path& file) {
        f.workbook().WriteFile(file, wb::kFileTypeWorkbook);
        int fileType = 0;
        grid().ReadFile(file.string(), fileType);
    };
    readBack(folder / "marked.dnm");
    EXPECT_EQ(lastButton(), true);
    grid().TextSRC(11, 35, 3, "");
    readBack(folder / "unmarked.dnm");
    EXPECT_EQ(lastButton(), false);
}

TEST_F(Trusts, BlankTempFormulasWritesSheet28) {
    trusts.BlankTempFormulas(8, 3, 118, 8);
    EXPECT_EQ(grid().FormulaSRC(28, 8, 3), "0");
    EXPECT_EQ(grid().FormulaSRC(28, 118, 8), "0");
    EXPECT_EQ(grid().FormulaSRC(28, 118, 9), "");
}

} // namespace
