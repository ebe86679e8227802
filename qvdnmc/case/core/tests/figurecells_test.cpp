// The per-cent cells and the fraction lines: what each refuses, and the two tables against the
// labels of the built template.
#include "common/testing/programfolder.h"
#include "dnmc/case/figurecells.h"
#include "dnmc/case/sheets.h"
#include "wbcore/cellformat.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace {

using dnmc::CellAddress;
using dnmc::FigureFault;
using namespace dnmc::sheets;

std::string nameOf(const CellAddress& c) {
    return std::string(kNames[c.sheet]) + "!" + static_cast<char>('A' + c.col - 1) +
           std::to_string(c.row);
}

// A per-cent cell refuses a per-cent sign, and every other character but the digits and the
// point except on the GST tax rate, whose own rule reads a rate as the workbook reads a number;
// the marital percentage, whose own rule takes any figure, refuses one above 100. A fraction
// line reads the entry as the workbook does and refuses a figure below 0 or above 1. Every
// other cell, an annuity factor among them, leaves the entry to its own rule.
TEST(CellAddresss, WhatEachKindOfCellRefuses) {
    const CellAddress payout{CRU_One, 52, 5};
    const CellAddress marital{EstateGraph, 134, 5};
    const CellAddress gstRate{TotalGST, 5, 3};
    const CellAddress exhaustion{CRA_One, 68, 5};
    const CellAddress annuityFactor{CRA_One, 53, 5};
    using enum FigureFault;
    struct Case {
        CellAddress cell;
        const char* entry;
        FigureFault fault;
    };
    const Case cases[] = {
        {payout, "6%", PerCentSign},
        {payout, "6 %", PerCentSign},
        {marital, "60%", PerCentSign},
        {gstRate, "40%", PerCentSign},
        {gstRate, "40 %", PerCentSign},
        {payout, "-6", NotDigits},
        {payout, " 6", NotDigits},
        {payout, "+6", NotDigits},
        {marital, "abc", NotDigits},
        {gstRate, "+40", None}, // 40 to the workbook and to the cell's own rule
        {gstRate, " 40", None},
        {gstRate, "40 ", None},
        {gstRate, "-6", None}, // its own rule refuses it
        {gstRate, "1,000", None},
        {gstRate, "abc", None},
        {payout, "6", None},
        {payout, "150", None}, // its own rule refuses it, with its own message
        {gstRate, "150", None},
        {payout, "", None},
        {marital, "100", None},
        {marital, "100.01", AboveHundred},
        {marital, "150", AboveHundred},
        {marital, "150.5.1", AboveHundred}, // the estate screen would take it as 150.5
        {exhaustion, "0.05", None},
        {exhaustion, "1", None},
        {exhaustion, "6%", None}, // the 0.06 meant
        {exhaustion, "0", None},
        {exhaustion, "-0", None},
        {exhaustion, "150%", NotFraction},
        {exhaustion, "5", NotFraction},
        {exhaustion, "5.6", NotFraction},
        {exhaustion, "1.000001", NotFraction},
        {exhaustion, "1e1", NotFraction},
        {exhaustion, "1.2.3", NotFraction},
        {exhaustion, "-0.5", NotFraction},
        {exhaustion, "-0.000001", NotFraction},
        {exhaustion, "-6%", NotFraction},
        {exhaustion, "-1e-9", NotFraction},
        {exhaustion, "", None},
        {exhaustion, "abc", None}, // the cell's own rule refuses text
        {annuityFactor, "12.5", None},
        {annuityFactor, "6%", None},
        {{Info, 9, 3}, "6%", None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dnmc::figureFault(c.entry, c.cell), c.fault)
            << "\"" << c.entry << "\" typed into " << nameOf(c.cell);
    }
    for (const FigureFault refusal : {PerCentSign, AboveHundred, NotFraction}) {
        EXPECT_FALSE(dnmc::figureFaultMessage(refusal).empty());
    }
    EXPECT_TRUE(dnmc::figureFaultMessage(None).empty());
    EXPECT_TRUE(dnmc::figureFaultMessage(NotDigits).empty()); // the cell's own message
}

class CellAddresssInTheTemplate : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_book = std::make_unique<wb::Workbook>();
        int type = 0;
        s_book->ReadFile(common::testing::builtTemplatePath(), type);
    }
    static void TearDownTestSuite() { s_book.reset(); }

    /// The label of a cell as the screen shows it, in lower case: the texts to its left on its
    /// row, or else the texts of the three cells above it.
    static std::string labelOf(const CellAddress& c) {
        std::string label;
        for (int col = 1; col < c.col; ++col) {
            if (s_book->cellValue(c.sheet, c.row, col).isText()) {
                label += s_book->TextSRC(c.sheet, c.row, col) + " ";
            }
        }
        for (int row = c.row - 1; label.empty() && row >= std::max(1, c.row - 3); --row) {
            if (s_book->cellValue(c.sheet, row, c.col).isText()) {
                label += s_book->TextSRC(c.sheet, row, c.col);
            }
        }
        std::ranges::transform(label, label.begin(), [](unsigned char ch) {
            return static_cast<char>(std::tolower(ch));
        });
        return label;
    }

    static bool saysPerCent(const std::string& label) {
        return label.find("per cent") != std::string::npos ||
               label.find("percent") != std::string::npos || label.find('%') != std::string::npos;
    }

    /// Every cell the preparer may type into: an input, or a yellow default typed over.
    static std::vector<CellAddress> inputCells() {
        std::vector<CellAddress> cells;
        for (int sheet = 1; sheet <= s_book->SheetCount(); ++sheet) {
            s_book->forEachUsedCell(sheet, [&](int row, int col) {
                if (!s_book->cellFormat(sheet, row, col).protection().locked) {
                    cells.push_back({sheet, row, col});
                }
            });
        }
        return cells;
    }

    static std::set<std::tuple<int, int, int>> asSet(const auto& cells) {
        std::set<std::tuple<int, int, int>> out;
        for (const CellAddress& c : cells) {
            out.emplace(c.sheet, c.row, c.col);
        }
        return out;
    }

    static std::unique_ptr<wb::Workbook> s_book;
};

std::unique_ptr<wb::Workbook> CellAddresssInTheTemplate::s_book;

// The per-cent cells are exactly the input cells whose label says per cent ("(per cent)",
// "(%)", "Percentage:"); each refuses a figure above 100, by its own rule or, where that
// takes any, by the program.
TEST_F(CellAddresssInTheTemplate, APerCentCellIsAnInputWhoseLabelSaysPerCent) {
    std::vector<CellAddress> labelled;
    for (const CellAddress& c : inputCells()) {
        if (saysPerCent(labelOf(c))) {
            labelled.push_back(c);
        }
    }
    std::vector<CellAddress> listed;
    for (const dnmc::PerCentCell& p : dnmc::perCentCells()) {
        listed.push_back(p.cell);
        const bool ownRuleTakes150 =
            s_book->entryIsValid(p.cell.sheet, p.cell.row, p.cell.col, "150");
        EXPECT_EQ(p.atMost100, ownRuleTakes150) << nameOf(p.cell) << " " << labelOf(p.cell);
    }
    EXPECT_EQ(asSet(listed), asSet(labelled));
    EXPECT_EQ(listed.size(), 27u + 2u); // the trust sheets' rates, the marital share, GST rate
}

// The fraction lines are exactly the input cells of four to six decimal places whose label
// names no annuity (an annuity factor, or an annuity's share of the property, can exceed 1),
// but for the state death tax table's rates, which the table's own check holds from 0 to 1.
TEST_F(CellAddresssInTheTemplate, AFractionLineIsADecimalInputThatIsNoAnnuity) {
    std::vector<CellAddress> decimals;
    for (const CellAddress& c : inputCells()) {
        const std::string_view tag = s_book->cellFormat(c.sheet, c.row, c.col).validation().tag();
        if (tag.starts_with("Decimal") && c.sheet != MaxCredStTax &&
            labelOf(c).find("annuity") == std::string::npos) {
            EXPECT_FALSE(saysPerCent(labelOf(c))) << nameOf(c);
            decimals.push_back(c);
        }
    }
    EXPECT_EQ(asSet(dnmc::fractionLines()), asSet(decimals));
    EXPECT_EQ(dnmc::fractionLines().size(), 49u);
}

} // namespace
