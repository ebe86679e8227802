// The commutation values of the one-life annuity trusts and the two-life term factor, against
// the same values computed here by direct loops over l(x).
#include "dnmc/trusts/trustvaluation.h"
#include "trusttesting.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using trusttesting::LifeTable;
using trusttesting::roundTo;
using trusttesting::TemplateBook;

constexpr int kTrustTables = 28;
constexpr int kFirst = 8;

struct Book : TemplateBook {
    dnmc::TrustValuation valuation{book, formulaCell};
    dnmc::CommutationFlags flags{};

    std::vector<std::string> allDefinitions() const {
        std::vector<std::string> all;
        for (const std::string& name : book.definedNames()) {
            all.push_back(name + "=" + book.DefinedName(name));
        }
        return all;
    }
};

// N(a) = sum of v^b l(b) and M(a) = sum of v^(b+1) d(b) over the ages b from a to the table's
// end (nobody lives past it).
double bigN(const LifeTable& t, double a, double i) {
    double sum = 0;
    for (double b = a; b <= 111; b += 1) {
        sum += std::pow(1 + i, -b) * t.l(b);
    }
    return sum;
}
double bigM(const LifeTable& t, double a, double i) {
    double sum = 0;
    for (double b = a; b <= 111; b += 1) {
        sum += std::pow(1 + i, -(b + 1)) * (t.l(b) - t.l(b + 1));
    }
    return sum;
}

void expectRelativelyNear(double value, double expected, const std::string& what) {
    EXPECT_NEAR(value, expected, 1e-10 * std::max(1.0, std::abs(expected))) << what;
}

TEST(OneLifeCommutation, SixSumsOfTheStem) {
    struct Case {
        const char* stem;
        double age, rate;
        int years;
        const char* transferDate; // which table the sheet values on
        const LifeTable& table;
    };
    const Case cases[] = {
        {"CRA_One", 65, 6.2, 12, "1/1/2005", trusttesting::table90()},
        {"CLA_One", 40, 2.4, 30, "1/1/1995", trusttesting::table80()},
        {"CRA_One", 0, 0, 0, "1/1/2005", trusttesting::table90()},
        {"CLA_One", 101, 11.0, 20, "1/1/2005", trusttesting::table90()},
        {"CRA_One", 109, 4.0, 1, "1/1/1995", trusttesting::table80()},
        {"CRA_One", 68, 2.2, 18, "5/1/2009", trusttesting::table2000()},
        {"CLA_One", 77, 5.4, 9, "6/1/2023", trusttesting::table2010()},
    };
    Book b;
    for (const Case& c : cases) {
        const std::string stem = c.stem;
        SCOPED_TRACE(stem + " age " + std::to_string(c.age));
        b.setEntry("dc" + stem + "TDate", c.transferDate);
        b.setNumber("dc" + stem + "Age1", c.age);
        b.setNumber("dc" + stem + "Rate", c.rate);
        b.setNumber("dc" + stem + "WholeYrs", c.years);
        const int sheet = stem == "CRA_One" ? 11 : 17;
        const auto flag =
            stem == "CRA_One" ? dnmc::CommutationSheet::CRA_One : dnmc::CommutationSheet::CLA_One;
        b.flags[static_cast<int>(flag)] = true;
        b.valuation.runBuilder(sheet, b.flags);
        EXPECT_FALSE(b.flags[static_cast<int>(flag)]);

        const LifeTable& t = c.table;
        const double i = c.rate / 100, x = c.age, n = c.years;
        const double expected[] = {bigN(t, x + 1, i), bigM(t, x, i),         bigN(t, x + n + 1, i),
                                   bigM(t, x + n, i), bigN(t, x + n + 2, i), bigM(t, x + n + 1, i)};
        for (int k = 1; k <= 6; ++k) {
            const std::string name = "d" + stem + "HSigma" + std::to_string(k);
            expectRelativelyNear(b.stored(name), expected[k - 1], name);
        }
        // The formulas stay; the first row of the survivor columns holds the builder's "0".
        for (int col = 3; col <= 8; ++col) {
            const bool survivors = col == 3 || col == 5 || col == 7;
            EXPECT_EQ(b.book.FormulaSRC(kTrustTables, kFirst, col) == "0", survivors) << col;
            EXPECT_NE(b.book.FormulaSRC(kTrustTables, kFirst + 1, col), "0") << col;
            EXPECT_NE(b.book.FormulaSRC(kTrustTables, kFirst + 110, col), "0") << col;
        }
        EXPECT_EQ(b.book.DefinedName("dWholeYears"), "dc" + stem + "WholeYrs");
    }
}

TEST(OneLifeCommutation, ARateTypedAsTextIsReadAsItsNumber) {
    Book b;
    b.setNumber("dcCRA_OneAge1", 70);
    b.setNumber("dcCRA_OneWholeYrs", 5);
    b.setText("dcCRA_OneRate", "5.2");
    ASSERT_TRUE(b.valuation.TrustHRecalc("CRA_One"));
    expectRelativelyNear(b.stored("dCRA_OneHSigma2"), bigM(trusttesting::table90(), 70, 0.052),
                         "M(x)");
}

// Which builders ask for the commutation values, and what becomes of their flags.
TEST(CommutationStep, RunsOnlyForAFlaggedAnnuityTrust) {
    Book b;
    using dnmc::CommutationSheet;
    const auto idx = [](CommutationSheet s) { return static_cast<int>(s); };

    b.book.DefinedName("dCRA_OneHSigma1", "42");
    b.valuation.runBuilder(11, b.flags); // flag clear: the stored values stay
    EXPECT_EQ(b.book.DefinedName("dCRA_OneHSigma1"), "42");

    b.flags[idx(CommutationSheet::CRA_One)] = true;
    b.valuation.runBuilder(11, b.flags);
    EXPECT_NE(b.book.DefinedName("dCRA_OneHSigma1"), "42");
    EXPECT_FALSE(b.flags[idx(CommutationSheet::CRA_One)]);

    // A two-life stem computes its term factors at every run and keeps its flag.
    b.setNumber("dcCRA_TwoRate", 5);
    b.setNumber("dcCRA_TwoWholeYrs", 8);
    b.flags[idx(CommutationSheet::CRA_Two)] = true;
    for (int run = 0; run < 2; ++run) {
        b.book.DefinedName("dCRA_TwoHVal1", "42");
        b.valuation.runBuilder(12, b.flags);
        EXPECT_NE(b.book.DefinedName("dCRA_TwoHVal1"), "42");
        EXPECT_TRUE(b.flags[idx(CommutationSheet::CRA_Two)]);
    }
    // The other builders never ask, whatever the flags.
    b.flags.fill(true);
    b.book.DefinedName("dCLA_OneHSigma1", "42");
    for (int sheet : {30, 32, 14, 23, 25, 26}) {
        b.valuation.runBuilder(sheet, b.flags);
    }
    EXPECT_EQ(b.book.DefinedName("dCLA_OneHSigma1"), "42");
    EXPECT_EQ(b.flags, (dnmc::CommutationFlags{true, true, true, true}));
}

TEST(TrustHRecalc, AnyOtherStemChangesNothing) {
    Book b;
    const auto before = b.allDefinitions();
    for (const char* stem : {"PRT", "", "cra_one", "CRA_One ", "GRA_Trm"}) {
        EXPECT_FALSE(b.valuation.TrustHRecalc(stem)) << stem;
    }
    EXPECT_EQ(b.allDefinitions(), before);
    EXPECT_EQ(b.book.FormulaSRC(kTrustTables, kFirst, 4), "");
}

TEST(TrustHRecalc, AnErrorGivesFalseAndKeepsWhatWasStored) {
    Book b;
    b.book.DefinedName("dtTbl80CNSMT", "");
    b.book.DefinedName("dCRA_OneHSigma6", "42");
    EXPECT_FALSE(b.valuation.TrustHRecalc("CRA_One"));
    EXPECT_EQ(b.book.DefinedName("dCRA_OneHSigma6"), "0"); // reset before the failing step
}

// --- the two-life term factor --------------------------------------------------------------

// The probability that a life aged x ends within k years, as the table implies it: to 10
// decimals, and for an age past the table's end (nobody of that age in the table) within the
// first year.
double endsWithin(const LifeTable& t, double x, int k, bool rounded = true) {
    if (t.l(x) <= 0) {
        return k >= 1 ? 1 : 0;
    }
    const double q = 1 - t.l(x + k) / t.l(x);
    return rounded ? roundTo(q, 10) : q;
}

// The term factor for n years or until the later of two deaths, as the sheet computes it.
double termFactor(const LifeTable& t, double x, double y, double ratePercent, int n) {
    const double i = ratePercent / 100;
    const double v = 1 / (1 + i);
    double sigma = 0;
    for (int k = 0; k < n; ++k) {
        const double later = endsWithin(t, x, k + 1) * endsWithin(t, y, k + 1) -
                             endsWithin(t, x, k) * endsWithin(t, y, k);
        sigma += roundTo(std::pow(v, k + 1) * later, 10);
    }
    const double both = endsWithin(t, x, n, false) * endsWithin(t, y, n, false);
    return roundTo((1 - (std::pow(v, n) * (1 - both) + (1 + i / 2) * sigma)) / i, 4);
}

// The same without any rounding, at a rate so small that it stands for the limit at 0.
double termFactorNearZeroRate(const LifeTable& t, double x, double y, int n) {
    const double i = 1e-7;
    const double v = 1 / (1 + i);
    double sigma = 0;
    for (int k = 0; k < n; ++k) {
        const double later = endsWithin(t, x, k + 1, false) * endsWithin(t, y, k + 1, false) -
                             endsWithin(t, x, k, false) * endsWithin(t, y, k, false);
        sigma += std::pow(v, k + 1) * later;
    }
    const double both = endsWithin(t, x, n, false) * endsWithin(t, y, n, false);
    return (1 - (std::pow(v, n) * (1 - both) + (1 + i / 2) * sigma)) / i;
}

struct TermCase {
    const char* name;
    double x, y, rate;
    int years;
};

const TermCase kTermCases[] = {
    {"ages adding up to 90", 40, 30, 6, 20},
    {"ages and years beyond 110 (preset 1, then computed)", 60, 55, 5, 5},
    {"older lives, low rate", 75, 72, 2.2, 10},
    {"the table's last ages", 109, 108, 4.6, 3},
    {"a long term past both lives", 90, 95, 7.4, 40},
    {"no years", 50, 45, 5, 0},
    {"a first life past the table's end", 110, 60, 5, 10},
    {"a second life far past the end", 62, 117, 8, 15},
    {"a negative rate", 70, 65, -1, 6},
};

TEST(TwoLifeTermFactor, ForTheTermAndOneYearMore) {
    Book b;
    b.setEntry("dcCLA_TwoTDate", "1/1/2005");
    const LifeTable& t = trusttesting::table90();
    for (const TermCase& c : kTermCases) {
        SCOPED_TRACE(c.name);
        b.setNumber("dcCLA_TwoAge1", c.x);
        b.setNumber("dcCLA_TwoAge2", c.y);
        b.setNumber("dcCLA_TwoRate", c.rate);
        b.setNumber("dcCLA_TwoWholeYrs", c.years);
        b.flags[static_cast<int>(dnmc::CommutationSheet::CLA_Two)] = true;
        b.valuation.runBuilder(18, b.flags);
        const double hVal1 = b.stored("dCLA_TwoHVal1");
        const double hVal2 = b.stored("dCLA_TwoHVal2");
        EXPECT_NEAR(hVal1, termFactor(t, c.x, c.y, c.rate, c.years), 1e-12);
        EXPECT_NEAR(hVal2, termFactor(t, c.x, c.y, c.rate, c.years + 1), 1e-12);
        // The inputs as the names hold them, the years of the second call.
        EXPECT_EQ(b.stored("dJSI_Age1"), c.x);
        EXPECT_EQ(b.stored("dJSI_Rate"), c.rate);
        EXPECT_EQ(b.stored("dJSI_Years"), c.years + 1);
        // The rows written go back to "0".
        for (int row = kFirst; row <= kFirst + c.years; ++row) {
            EXPECT_EQ(b.book.FormulaSRC(kTrustTables, row, 8), "0") << row;
        }
    }
}

TEST(TwoLifeTermFactor, ValuesThatTheTableImplies) {
    Book b;
    b.setEntry("dcCRA_TwoTDate", "1/1/2005");
    const auto factors = [&](double x, double y, double rate, int years) {
        b.setNumber("dcCRA_TwoAge1", x);
        b.setNumber("dcCRA_TwoAge2", y);
        b.setNumber("dcCRA_TwoRate", rate);
        b.setNumber("dcCRA_TwoWholeYrs", years);
        EXPECT_FALSE(b.valuation.TrustHRecalc("CRA_Two"));
        return std::pair{b.stored("dCRA_TwoHVal1"), b.stored("dCRA_TwoHVal2")};
    };
    // Both lives past the table's end: the later death falls in the first year, so only that
    // year is paid, with the adjustment for deaths during it: (1 - (1 + i/2) v) / i.
    EXPECT_EQ(factors(112, 120, 5, 3).first, 0.4762);
    // No years: nothing is paid; one year: at most one payment.
    const auto [none, one] = factors(50, 45, 6, 0);
    EXPECT_EQ(none, 0);
    EXPECT_GT(one, 0.9);
    EXPECT_LT(one, 1 / 1.06 + 1e-4);
    // Certain lives (both young) for 5 years at 5 %: nearly the annuity certain, v + ... + v^5.
    EXPECT_NEAR(factors(10, 12, 5, 5).first, (1 - std::pow(1.05, -5)) / 0.05, 2e-4);
    // A life past the end leaves the other life's factor.
    EXPECT_EQ(factors(110, 60, 5, 10).first, factors(60, 115, 5, 10).first);
}

// At a rate of 0 the factor is the limit of the formula, not a division by zero.
TEST(TwoLifeTermFactor, ARateOfZeroGivesTheLimit) {
    Book b;
    b.setEntry("dcCLA_TwoTDate", "1/1/2005");
    const LifeTable& t = trusttesting::table90();
    struct Case {
        double x, y;
        int years;
    };
    for (const Case& c : {Case{40, 30, 20}, Case{80, 85, 15}, Case{100, 104, 12}, Case{20, 25, 0},
                          Case{111, 70, 6}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        b.setNumber("dcCLA_TwoAge1", c.x);
        b.setNumber("dcCLA_TwoAge2", c.y);
        b.setNumber("dcCLA_TwoRate", 0);
        b.setNumber("dcCLA_TwoWholeYrs", c.years);
        b.valuation.TrustHRecalc("CLA_Two");
        EXPECT_NEAR(b.stored("dCLA_TwoHVal1"), termFactorNearZeroRate(t, c.x, c.y, c.years),
                    5e-5 + 1e-6);
        EXPECT_NEAR(b.stored("dCLA_TwoHVal2"), termFactorNearZeroRate(t, c.x, c.y, c.years + 1),
                    5e-5 + 1e-6);
        // The weight column is blanked with the others.
        EXPECT_EQ(b.book.FormulaSRC(kTrustTables, kFirst, 9), "0");
    }
}

// A longer term is never worth less, and two lives never less than the term would give one.
TEST(TwoLifeTermFactor, LongerTermsAreNeverWorthLess) {
    Book b;
    b.setEntry("dcCRA_TwoTDate", "1/1/1995");
    for (double rate : {0.0, 3.0, 9.0}) {
        for (auto [x, y] : {std::pair{30.0, 35.0}, {70.0, 68.0}, {95.0, 105.0}}) {
            b.setNumber("dcCRA_TwoAge1", x);
            b.setNumber("dcCRA_TwoAge2", y);
            b.setNumber("dcCRA_TwoRate", rate);
            double previous = -1;
            for (int years = 0; years <= 40; years += 8) {
                b.setNumber("dcCRA_TwoWholeYrs", years);
                b.valuation.TrustHRecalc("CRA_Two");
                const double hVal1 = b.stored("dCRA_TwoHVal1");
                EXPECT_GE(hVal1, previous) << x << ", " << y << " at " << rate << "%, " << years;
                EXPECT_GE(b.stored("dCRA_TwoHVal2"), hVal1);
                previous = hVal1;
            }
        }
    }
}

} // namespace
