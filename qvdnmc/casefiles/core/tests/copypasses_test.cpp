// The copy passes on workbooks: synthetic old cases (a value of their own in every source
// cell) carried through a scratch workbook into the built template, the guard, names the old
// case lacks, a refused copy, and the state death tax table.
#include "dnmc/casefiles/copypasses.h"
#include "dnmc/casefiles/testing/oldcase.h"
#include "wbcore/error.h"
#include "wbcore/reftext.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>

namespace {

using dnmc::Convert_2;
using dnmc::Copy;
using dnmc::CopyKind;
using dnmc::copyPlan;
using dnmc::testing::makeOldCase;
using dnmc::testing::OldCaseOptions;
using dnmc::testing::readTemplate;

wb::Workbook scratchWorkbook() {
    wb::Workbook book;
    book.Call(177);
    book.SheetCount(35);
    return book;
}

std::string where(const Copy& copy) {
    if (copy.kind == CopyKind::Name) {
        return std::string(copy.name->name);
    }
    return std::string(copy.map->title) + "!" + dnmc::a1(copy.to.row, copy.to.col);
}

class CopyPasses : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_template = new wb::Workbook(readTemplate()); }
    static void TearDownTestSuite() {
        delete s_template;
        s_template = nullptr;
    }
    static const wb::Workbook& templ() { return *s_template; }

    // Both passes: old case -> scratch -> `target` (a fresh template unless given).
    static std::vector<dnmc::SkippedName> convert(const wb::Workbook& old, int version,
                                                  wb::Workbook& scratch, wb::Workbook& target) {
        auto skipped = Convert_2(old, scratch, true, version);
        Convert_2(scratch, target, false, version);
        return skipped;
    }

    static wb::Workbook* s_template;
};

wb::Workbook* CopyPasses::s_template = nullptr;

// Every target receives its source's value, or keeps the template's formula where the copy
// is guarded; every cell and name outside the map is the template's.
TEST_F(CopyPasses, EveryVersionGroupLandsInTheCurrentLayout) {
    for (int version : {97, 98, 99, 2000, 2002, 2004}) {
        SCOPED_TRACE("data version " + std::to_string(version));
        const wb::Workbook old = makeOldCase(templ(), version);
        wb::Workbook scratch = scratchWorkbook();
        wb::Workbook target = readTemplate();
        EXPECT_TRUE(convert(old, version, scratch, target).empty());

        std::set<std::tuple<int, int, int>> targets;
        std::set<std::string> names;
        for (const Copy& copy : copyPlan(version, true)) {
            SCOPED_TRACE(where(copy));
            const auto& to = copy.to;
            const auto& from = copy.from;
            if (copy.kind == CopyKind::Name) {
                names.insert(std::string(copy.name->name));
                EXPECT_EQ(scratch.DefinedName(copy.name->name), old.DefinedName(copy.name->name));
                EXPECT_EQ(target.DefinedName(copy.name->name), old.DefinedName(copy.name->name));
                continue;
            }
            targets.insert({to.sheet, to.row, to.col});
            // Pass 1 makes every copy, guarded or not: the scratch workbook has no formulas.
            if (copy.kind == CopyKind::Number) {
                EXPECT_EQ(scratch.NumberSRC(to.sheet, to.row, to.col),
                          old.NumberSRC(from.sheet, from.row, from.col));
            } else {
                EXPECT_EQ(scratch.TextSRC(to.sheet, to.row, to.col),
                          old.TextSRC(from.sheet, from.row, from.col));
            }
            const std::string formula = templ().FormulaSRC(to.sheet, to.row, to.col);
            if (copy.guarded && !formula.empty()) {
                EXPECT_EQ(target.FormulaSRC(to.sheet, to.row, to.col), formula);
            } else if (copy.kind == CopyKind::Number) {
                EXPECT_EQ(target.FormulaSRC(to.sheet, to.row, to.col), "");
                EXPECT_EQ(target.NumberSRC(to.sheet, to.row, to.col),
                          old.NumberSRC(from.sheet, from.row, from.col));
            } else {
                EXPECT_EQ(target.TextSRC(to.sheet, to.row, to.col),
                          old.TextSRC(from.sheet, from.row, from.col));
            }
        }

        for (int s = 1; s <= templ().SheetCount(); ++s) {
            for (int r = 1; r <= templ().LastRow(s); ++r) {
                for (int c = 1; c <= templ().LastCol(s); ++c) {
                    if (!targets.count({s, r, c})) {
                        ASSERT_EQ(target.EntrySRC(s, r, c), templ().EntrySRC(s, r, c))
                            << templ().SheetName(s) << "!" << dnmc::a1(r, c);
                    }
                }
            }
        }
        for (const std::string& name : templ().definedNames()) {
            if (!names.count(name)) {
                EXPECT_EQ(target.DefinedName(name), templ().DefinedName(name)) << name;
            }
        }
    }
}

// The second pass tests the template cell: a guarded copy goes only where it holds no formula;
// a plain copy replaces a formula.
TEST_F(CopyPasses, GuardTestsTheTemplatesCell) {
    const wb::Workbook old = makeOldCase(templ(), 2001);
    wb::Workbook scratch = scratchWorkbook();
    Convert_2(old, scratch, true, 2001);

    wb::Workbook target = readTemplate();
    ASSERT_NE(target.FormulaSRC(11, 53, 5), ""); // CRA_One E53, guarded
    ASSERT_NE(target.FormulaSRC(25, 36, 4), ""); // GRA_Trm D36, guarded text
    target.NumberSRC(14, 44, 4, 7);              // CRU_One D44, guarded: a constant now
    target.TextSRC(27, 36, 4, "");               // PRT D36, guarded: empty now
    target.FormulaSRC(8, 12, 3, "=1+1");         // GiftTax C12, plain copy: a formula now
    Convert_2(scratch, target, false, 2001);

    EXPECT_EQ(target.FormulaSRC(11, 53, 5), templ().FormulaSRC(11, 53, 5));
    EXPECT_EQ(target.FormulaSRC(25, 36, 4), templ().FormulaSRC(25, 36, 4));
    EXPECT_EQ(target.NumberSRC(14, 44, 4), old.NumberSRC(14, 44, 4));
    EXPECT_EQ(target.TextSRC(27, 36, 4), old.TextSRC(27, 36, 4));
    EXPECT_EQ(target.FormulaSRC(8, 12, 3), "");
    EXPECT_EQ(target.NumberSRC(8, 12, 3), old.NumberSRC(8, 12, 3));
}

// The guarded cells where a value of the old case may give way to the template's formula: pass
// 1 notes those whose old cell held a value of its own (not a formula's), pass 2 those left
// with the target's formula.
TEST_F(CopyPasses, GuardedCellsAreNotedWhereAValueMayGiveWay) {
    for (const bool typedOver : {false, true}) {
        OldCaseOptions options;
        options.typedOver = typedOver;
        const wb::Workbook old = makeOldCase(templ(), 2001, options);
        wb::Workbook scratch = scratchWorkbook();
        std::vector<dnmc::CellAddress> typed;
        Convert_2(old, scratch, true, 2001, &typed);
        wb::Workbook target = readTemplate();
        target.NumberSRC(14, 44, 4, 7); // CRU_One D44, guarded: a constant now
        std::vector<dnmc::CellAddress> kept;
        Convert_2(scratch, target, false, 2001, &kept);

        const dnmc::CellAddress e53{11, 53, 5}, d44{14, 44, 4};
        const auto has = [](const std::vector<dnmc::CellAddress>& cells, dnmc::CellAddress at) {
            return std::find(cells.begin(), cells.end(), at) != cells.end();
        };
        EXPECT_EQ(has(typed, e53), typedOver);
        EXPECT_EQ(has(typed, d44), typedOver);
        EXPECT_EQ(typed.empty(), !typedOver);
        EXPECT_TRUE(has(kept, e53)) << "the template's formula stays";
        EXPECT_FALSE(has(kept, d44)) << "copied over the constant";
    }
}

TEST_F(CopyPasses, NamesTheOldCaseLacksKeepTheTemplates) {
    OldCaseOptions options;
    options.missingNames = {"dStDthCnst_W", "dCRU_OneSigma1", "dGRU_TrmMonths"};
    const wb::Workbook old = makeOldCase(templ(), 2000, options);
    wb::Workbook scratch = scratchWorkbook();
    wb::Workbook target = readTemplate();
    target.DefinedName("dStDthCnst_W", "125");
    const auto skipped = convert(old, 2000, scratch, target);

    ASSERT_EQ(skipped.size(), 3u);
    EXPECT_EQ(skipped[0].name, "dStDthCnst_W");
    EXPECT_EQ(skipped[0].origin, dnmc::NameOrigin::Typed);
    EXPECT_EQ(skipped[0].holds, "constant state death tax amount, surviving spouse");
    EXPECT_EQ(skipped[1].name, "dCRU_OneSigma1");
    EXPECT_EQ(skipped[1].origin, dnmc::NameOrigin::Stored);
    EXPECT_EQ(skipped[1].sheet, "CRU_One");
    EXPECT_EQ(skipped[2].name, "dGRU_TrmMonths");
    EXPECT_EQ(target.DefinedName("dStDthCnst_W"), "125");
    EXPECT_EQ(target.DefinedName("dCRU_OneSigma1"), templ().DefinedName("dCRU_OneSigma1"));
    EXPECT_EQ(target.DefinedName("dCRU_OneSigma2"), old.DefinedName("dCRU_OneSigma2"));
}

// A refused read ends the pass there: the copies before it stay, none after it is made, and
// the error says which copy failed.
TEST_F(CopyPasses, RefusedCopyEndsThePassAndSaysWhere) {
    OldCaseOptions options;
    options.sheets = 34; // no NetG, which 2003 reads after the grantor sheets
    const wb::Workbook old = makeOldCase(templ(), 2003, options);
    wb::Workbook scratch = scratchWorkbook();
    try {
        Convert_2(old, scratch, true, 2003);
        FAIL() << "the copy from a missing sheet went through";
    } catch (const wb::WorkbookError& e) {
        EXPECT_NE(e.description().find("the entry of cell C2 of sheet NetG could not be copied "
                                       "from the old case ("),
                  std::string::npos)
            << e.description();
    }
    EXPECT_EQ(scratch.NumberSRC(27, 46, 4), old.NumberSRC(27, 46, 4)); // PRT, before NetG
    EXPECT_EQ(scratch.NumberSRC(33, 2, 3), 0);                         // GSTtax, after it
    EXPECT_EQ(scratch.DefinedName("dPIF_TwoSigma2"), old.DefinedName("dPIF_TwoSigma2"));

    // A failure of a cell that moved names where it was read.
    options.sheets = 2; // no EstateSub, where 97 kept the schedules one row higher
    const wb::Workbook tiny = makeOldCase(templ(), 97, options);
    wb::Workbook scratch2 = scratchWorkbook();
    try {
        Convert_2(tiny, scratch2, true, 97);
        FAIL() << "the copy from a missing sheet went through";
    } catch (const wb::WorkbookError& e) {
        EXPECT_NE(e.description().find("the entry of cell C5 of sheet EstateSub could not be "
                                       "copied from cell C4 of sheet 3 of the old case"),
                  std::string::npos)
            << e.description();
    }
}

// --- The state death tax table ---------------------------------------------------------------

TEST_F(CopyPasses, StateTableIsReadFromItsOwnSheet) {
    OldCaseOptions options;
    options.stateTableRows = 4;
    options.stateTableRow = 30;
    const wb::Workbook old = makeOldCase(templ(), 98, options);
    const auto table = dnmc::readStateTable(old);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows.size(), 4u);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(table->rows[r][c], dnmc::testing::stateTableValue(r, c));
        }
    }
    EXPECT_FALSE(dnmc::readStateTable(makeOldCase(templ(), 98)));

    wb::Workbook quoted(std::vector<std::string>{"Info", "Max Cred"});
    quoted.NumberSRC(2, 5, 3, 42);
    quoted.DefinedName("dtStateDthTaxTbl", "'Max Cred'!$C$5:$E$5");
    ASSERT_TRUE(dnmc::readStateTable(quoted));
    EXPECT_EQ(dnmc::readStateTable(quoted)->rows.at(0)[0], 42);

    for (const char* bad : {"12.5", "Info!$C$5+1", "Info!$C$5*Info!$C$6"}) {
        wb::Workbook book(std::vector<std::string>{"Info"});
        book.DefinedName("dtStateDthTaxTbl", bad);
        EXPECT_THROW(dnmc::readStateTable(book), wb::WorkbookError) << bad;
    }
}

struct Restored {
    int lastRow;
    wb::Workbook book;
};

Restored restore(int rows) {
    dnmc::StateTable table;
    for (int r = 0; r < rows; ++r) {
        table.rows.push_back({dnmc::testing::stateTableValue(r, 0),
                              dnmc::testing::stateTableValue(r, 1),
                              dnmc::testing::stateTableValue(r, 2)});
    }
    wb::Workbook book = readTemplate();
    const int last = dnmc::restoreStateTable(book, table);
    return {last, std::move(book)};
}

// The carried rows start at the template table's first row (C52 on MaxCredStTax), take its
// first row's look (validation rules reading their own row), and the names end at the last
// carried row.
TEST_F(CopyPasses, StateTableIsRestoredAtTheTemplatesTable) {
    const std::string sheetName = templ().SheetName(7);
    ASSERT_EQ(templ().DefinedName("dtStateDthTaxTbl"), sheetName + "!$C$52:$E$53");

    auto [last, book] = restore(5);
    EXPECT_EQ(last, 56);
    for (int r = 52; r <= 56; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(book.NumberSRC(7, r, 3 + c), dnmc::testing::stateTableValue(r - 52, c));
            EXPECT_EQ(book.FormulaSRC(7, r, 3 + c), "");
            // The first row's look, its validation rules reading their own row as pasted
            // formulas do (as the template's second row reads row 53).
            const wb::CellFormat first = templ().cellFormat(7, 52, 3 + c);
            wb::Validation validation = first.validation();
            const std::string row = std::to_string(r);
            for (std::size_t at = 0; (at = validation.rule.find("52", at)) != std::string::npos;
                 at += row.size())
                validation.rule.replace(at, 2, row);
            EXPECT_EQ(book.cellFormat(7, r, 3 + c), first.withValidation(validation));
        }
        EXPECT_EQ(book.sheetLayout(7).rowHeight(r), 347);
    }
    EXPECT_EQ(book.DefinedName("dtStateDthTaxTbl"), sheetName + "!$C$52:$E$56");
    EXPECT_EQ(book.DefinedName("dcStDthTblCol1"), sheetName + "!$C$52:$C$56");
    EXPECT_EQ(book.DefinedName("dcStateTable_Rpt"), sheetName + "!$B$48:$E$56");
    EXPECT_EQ(book.EntrySRC(7, 57, 3), "");

    // One row: the table and its names shrink to it; the template's second row goes.
    auto [oneLast, one] = restore(1);
    EXPECT_EQ(oneLast, 52);
    EXPECT_EQ(one.NumberSRC(7, 52, 4), dnmc::testing::stateTableValue(0, 1));
    EXPECT_EQ(one.DefinedName("dtStateDthTaxTbl"), sheetName + "!$C$52:$E$52");
    EXPECT_EQ(one.DefinedName("dcStDthTblCol1"), sheetName + "!$C$52");
    EXPECT_EQ(one.DefinedName("dcStateTable_Rpt"), sheetName + "!$B$48:$E$52");
    for (int c = 3; c <= 5; ++c) {
        EXPECT_EQ(one.EntrySRC(7, 53, c), "");
        EXPECT_EQ(one.cellFormat(7, 53, c), templ().cellFormat(7, 54, c));
    }
}

} // namespace
