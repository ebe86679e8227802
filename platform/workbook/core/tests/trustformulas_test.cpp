// The trust builders' formulas on the real life table, against sums computed directly from
// l(x) in plain C++.
#include "common/testing/lifetable.h"
#include "wbcore/workbook.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kInfo = 1;
constexpr int kCRA_One = 2;
constexpr int kTrustTables = 3;
constexpr int kFirst = 8;
constexpr int kLast = kFirst + 110;

std::vector<double> lifeTable() {
    return common::testing::readLifeTable("80cnsmt.csv", "template/lifetables");
}

// A workbook laid out as the template lays out what the builders use: the life table at
// TrustTables!$A$8:$B$118, the evaluation cell on sheet 1 holding =dFormula, and the
// one-life annuity trust's age and rate cells.
struct TrustBook {
    std::vector<double> lx = lifeTable();
    wb::Workbook book{std::vector<std::string>{"Info", "CRA_One", "TrustTables"}};

    TrustBook() {
        for (int n = 0; n <= 110; ++n) {
            book.NumberSRC(kTrustTables, kFirst + n, 1, n);
            book.NumberSRC(kTrustTables, kFirst + n, 2, lx.at(static_cast<std::size_t>(n)));
        }
        book.DefinedName("dtTbl80CNSMT", "TrustTables!$A$8:$B$118");
        book.DefinedName("dcCRA_OneAge1", "CRA_One!$D$10");
        book.DefinedName("dcCRA_OneRate", "CRA_One!$D$11");
        book.DefinedName("dcFormulaCell", "Info!$B$3");
        book.FormulaSRC(kInfo, 3, 2, "dFormula");
        for (int r = kFirst; r <= kLast; ++r) {
            for (int c = 3; c <= 8; ++c)
                book.FormulaSRC(kTrustTables, r, c, "0");
        }
    }

    // The one-life annuity-kind builder: survival columns C, D, G and the discount column H
    // for every year, one cell at a time; then the sum of H through the evaluation cell; then
    // the formula "0" back into every cell written.
    double runOneLifeAnnuityBuilder() {
        for (int n = 0; n <= 110; ++n) {
            const std::string sn = std::to_string(n);
            const std::string row = std::to_string(kFirst + n);
            const int r = kFirst + n;
            book.FormulaSRC(kTrustTables, r, 3,
                            "ROUND((1-VLOOKUP(dcCRA_OneAge1+" + sn +
                                "+1,dtTbl80CNSMT,2)/VLOOKUP(dcCRA_OneAge1,dtTbl80CNSMT,2)),10)");
            book.FormulaSRC(kTrustTables, r, 4,
                            "ROUND((1-VLOOKUP(dcCRA_OneAge1+" + sn +
                                ",dtTbl80CNSMT,2)/VLOOKUP(dcCRA_OneAge1,dtTbl80CNSMT,2)),10)");
            book.FormulaSRC(kTrustTables, r, 7, "C" + row + "-D" + row);
            book.FormulaSRC(kTrustTables, r, 8,
                            "ROUND((1/(1+(dcCRA_OneRate/100)))^(" + sn + "+1)*G" + row + ",10)");
        }
        book.DefinedName("dFormula", "SUM(TrustTables!$H$8:$H$118)");
        const double sum = book.NumberSRC(kInfo, 3, 2);
        for (int c = 3; c <= 8; ++c) {
            for (int r = kFirst; r <= kLast; ++r)
                book.FormulaSRC(kTrustTables, r, c, "0");
        }
        return sum;
    }

    double l(int age) const { return lx.at(static_cast<std::size_t>(std::min(age, 110))); }
};

TEST(EngineTrust, OneLifeAnnuitySumMatchesDirectComputation) {
    TrustBook t;
    ASSERT_EQ(t.lx.size(), 111u) << "life table not found; set DNMC_LIFE_TABLES";
    t.book.NumberSRC(kCRA_One, 10, 4, 60);
    t.book.TextSRC(kCRA_One, 11, 4, "10"); // the rate as a user typed it into a text cell
    const double workbook = t.runOneLifeAnnuityBuilder();

    // The discounted probability of death in each future year, from l(x) alone:
    // sum over n of v^(n+1) * (l(60+n) - l(61+n)) / l(60), v = 1/1.1.
    const int x = 60;
    const double v = 1.0 / 1.1;
    double direct = 0.0;
    for (int n = 0; n <= 110; ++n) {
        direct += std::pow(v, n + 1) * (t.l(x + n) - t.l(x + n + 1)) / t.l(x);
    }
    EXPECT_NEAR(workbook, direct, 1e-9) << "workbook " << workbook << ", direct " << direct;
    EXPECT_GT(direct, 0.2);
    EXPECT_LT(direct, 0.5);

    // Afterwards the scratch area holds the formula "0" again.
    for (int c = 3; c <= 8; ++c) {
        EXPECT_EQ(t.book.FormulaSRC(kTrustTables, kFirst, c), "0");
        EXPECT_EQ(t.book.FormulaSRC(kTrustTables, kLast, c), "0");
    }
    // A second run after a change of age gives that age's sum, unaffected by the first run.
    t.book.NumberSRC(kCRA_One, 10, 4, 75);
    const double second = t.runOneLifeAnnuityBuilder();
    double direct75 = 0.0;
    for (int n = 0; n <= 110; ++n) {
        direct75 += std::pow(v, n + 1) * (t.l(75 + n) - t.l(75 + n + 1)) / t.l(75);
    }
    EXPECT_NEAR(second, direct75, 1e-9);
}

TEST(EngineTrust, ZeroRateSumsTheDeathProbabilities) {
    TrustBook t;
    ASSERT_EQ(t.lx.size(), 111u);
    t.book.NumberSRC(kCRA_One, 10, 4, 60);
    // An empty rate cell: a discount factor of 1 in every row, so the sum is the probability
    // of dying some time, 1, up to the rounding of each row to 10 decimals.
    EXPECT_NEAR(t.runOneLifeAnnuityBuilder(), 1.0, 111 * 1e-10);
}

} // namespace
