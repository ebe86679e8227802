#include "common/testing/tempfolder.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/workbook.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct RefCase {
    const char* text;
    int row;
    int col;
};

TEST(WorkbookNames, GetRowAndGetColReadTheFirstCell) {
    const RefCase cases[] = {
        {"EstateTax!$C$52", 52, 3}, {"TrustTables!$C$8:$I$118", 8, 3},
        {"Sheet!$AB$7", 7, 28},     {"$ZZ$1", 1, 702},
        {"EstateTax!$C$", 0, 3},    {"Info!$ABC$4", 4, 0},  // three letters: no column
        {"'My Sheet'!$A$1", 1, 1},  {"CRU_One!$d$5", 5, 4}, // lower case as capitals
        {"$aB$7", 7, 28},           {"$ZZ$1048576", 1048576, 702},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dnmc::GetRow(c.text), c.row);
        EXPECT_EQ(dnmc::GetCol(c.text), c.col);
    }
}

// GetCol fails only where the text cannot be split; GetRow also for a row past a sheet's
// last, refused before it is made an int: 2^31, 1e11 and a row of 400 digits (infinite as a
// double) would not fit one.
TEST(WorkbookNames, TextsWithoutTwoDollarSignsOrWithRowsPastASheetFailWithError5) {
    const struct {
        std::string text;
        std::optional<int> col; // none where the text cannot be split
    } cases[] = {
        {"EstateTax!C52", std::nullopt},
        {"EstateTax!$C52", std::nullopt},
        {"", std::nullopt},
        {"no reference", std::nullopt},
        {"CRU_One!$D$1048577", 4},
        {"CRU_One!$D$2147483648", 4},
        {"CRU_One!$D$99999999999", 4},
        {"$A$" + std::string(400, '9'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            dnmc::GetRow(c.text);
            FAIL() << "GetRow accepted it";
        } catch (const dnmc::ProgramError& e) {
            EXPECT_EQ(e.number(), 5);
            EXPECT_EQ(e.source(), "DNMC");
        }
        if (c.col) {
            EXPECT_EQ(dnmc::GetCol(c.text), *c.col);
        } else {
            EXPECT_THROW(dnmc::GetCol(c.text), dnmc::ProgramError);
        }
    }
}

TEST(WorkbookNames, EvaluateFormulaReadsTheEvaluationCellAndKeepsTheName) {
    wb::Workbook book({"Info"});
    book.FormulaSRC(1, 3, 2, "=dFormula");
    const dnmc::FormulaCell cell{1, 3, 2};
    EXPECT_EQ(dnmc::EvaluateFormula(book, cell, "2*3"), 6);
    EXPECT_EQ(book.DefinedName("dFormula"), "2*3");
    EXPECT_EQ(dnmc::EvaluateFormula(book, cell, "SUM(1,2,3)/4"), 1.5);
    EXPECT_THROW(dnmc::EvaluateFormula(book, cell, "2*"), wb::WorkbookError);
}

TEST(WorkbookNames, FileExistsOnlyForOrdinaryVisibleFiles) {
    namespace fs = std::filesystem;
    const common::testing::TempFolder dir("workbooknames");
    dir.folder("folder");
    std::ofstream(dir / "case.dnm") << "x";
    std::ofstream(dir / ".hidden") << "x";
    std::ofstream(dir / "copy[1].dnm") << "x";

    struct Case {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {(dir / "case.dnm").string(), true},
        {(dir / "folder").string(), false},
        {(dir / ".hidden").string(), false},
        {(dir / "missing.dnm").string(), false},
        {"/no/such/drive/case.dnm", false},
        {"", false},
        {(dir / "*.dnm").string(), true}, // a pattern matching an ordinary file
        {(dir / "c?se.*").string(), true},
        {(dir / "*.dnt").string(), false},
        {(dir / "*hidden").string(), false}, // patterns never match hidden files
        // Only * and ? are wildcards: brackets stand for themselves.
        {(dir / "copy[1]*").string(), true},
        {(dir / "copy[0-9].dnm").string(), false},
        {(dir / "*[1].d?m").string(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dnmc::FileExists(c.path), c.exists);
    }
}

TEST(ReferenceText, SpellsTheCellAsANameDefinitionDoes) {
    EXPECT_EQ(dnmc::referenceText("EstateTax", 52, 3), "EstateTax!$C$52");
    EXPECT_EQ(dnmc::referenceText("CRA_One", 12, 3), "CRA_One!$C$12");
    EXPECT_EQ(dnmc::referenceText("TotalGST", 5, 26), "TotalGST!$Z$5");
    // A column past Z cannot be written, and so never matches a name.
    EXPECT_EQ(dnmc::referenceText("TotalGST", 5, 27), "");
    EXPECT_FALSE(dnmc::sameCell("", ""));
    EXPECT_FALSE(dnmc::sameCell("CRA_One!$C$12", "cra_one!$C$12"));
    EXPECT_TRUE(dnmc::sameCell("CRA_One!$C$12", "CRA_One!$C$12"));
}

} // namespace
