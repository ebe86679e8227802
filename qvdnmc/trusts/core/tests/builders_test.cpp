// The builders of Recalc Trust on the built template: their stored sums against the same sums
// computed here by direct loops over l(x), the life-table switch, and the scratch area.
#include "dnmc/trusts/trustvaluation.h"
#include "trusttesting.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using trusttesting::LifeTable;
using trusttesting::roundTo;
using trusttesting::TemplateBook;

constexpr int kTrustTables = 28;
constexpr int kFirst = 8; // the first row of dtTbl80CNSMT in the template
constexpr int kLast = kFirst + 110;

// --- the independent model ---------------------------------------------------------------

// The probability, to 10 decimals, that a person aged x dies within `years` years.
double diesWithin(const LifeTable& t, double x, int years) {
    return roundTo(1 - t.l(x + years) / t.l(x), 10);
}

// The probability of death in year n + 1: of one life, or the later of two (y < 0: one life).
double deathInYear(const LifeTable& t, double x, double y, int n) {
    if (y < 0) {
        return diesWithin(t, x, n + 1) - diesWithin(t, x, n);
    }
    return diesWithin(t, x, n + 1) * diesWithin(t, y, n + 1) -
           diesWithin(t, x, n) * diesWithin(t, y, n);
}

enum class Kind { Annuity, Unitrust, PooledIncome };

double discount(Kind kind, double value, int n) {
    switch (kind) {
    case Kind::Annuity:
        return std::pow(1 / (1 + value / 100), n + 1);
    case Kind::Unitrust:
        return std::pow(1 - value, n + 1);
    case Kind::PooledIncome:
        return std::pow(1 / (1 + value), n + 1);
    }
    return 0;
}

// The sum a builder stores: every year's discounted death probability, rounded to 10 decimals.
double builderSum(const LifeTable& t, double x, double y, Kind kind, double value) {
    double sum = 0;
    for (int n = 0; n <= 110; ++n) {
        sum += roundTo(discount(kind, value, n) * deathInYear(t, x, y, n), 10);
    }
    return sum;
}

// --- helpers -------------------------------------------------------------------------------

struct Book : TemplateBook {
    dnmc::TrustValuation valuation{book, formulaCell};
    dnmc::CommutationFlags flags{};

    void run(int sheet) { valuation.runBuilder(sheet, flags); }

    // The first cell of the scratch area (from row kFirst, columns C to lastCol) that does not
    // hold the formula "0", as "H17 holds ..."; "" when all do.
    std::string notAtRest(int lastCol, int first = kFirst) const {
        for (int col = 3; col <= lastCol; ++col) {
            for (int row = first; row <= first + 110; ++row) {
                const std::string f = book.FormulaSRC(kTrustTables, row, col);
                if (f != "0") {
                    return std::string(1, static_cast<char>('A' + col - 1)) + std::to_string(row) +
                           " holds \"" + f + "\"";
                }
            }
        }
        return "";
    }
};

// The mortality tables by valuation date: a transfer date that falls on each, and the value
// of dLifeTable that a builder of such a sheet sets.
struct TableOfDate {
    const LifeTable& table;
    const char* transferDate;
    const char* lifeTableSwitch;
};
enum Table { T80CNSMT, T90CM, T2000CM, T2010CM };
const TableOfDate& tableOfDate(Table t) {
    static const TableOfDate tables[] = {
        {trusttesting::table80(), "1/1/1995", "0"},
        {trusttesting::table90(), "1/1/2005", "1"},
        {trusttesting::table2000(), "6/15/2015", "2"},
        {trusttesting::table2010(), "6/1/2023", "3"},
    };
    return tables[t];
}

// --- the life-table family -------------------------------------------------------------------

struct Member {
    int sheet;
    const char* stem;
    const char* age1;
    const char* age2; // nullptr: one life
    Kind kind;
    const char* cell1;
    const char* cell2; // nullptr: one rate
    const char* result1;
    const char* result2;
};

const Member kMembers[] = {
    {11, "CRA_One", "dcCRA_OneAge1", nullptr, Kind::Annuity, "dcCRA_OneRate", nullptr,
     "dCRA_OneSigma", nullptr},
    {17, "CLA_One", "dcCLA_OneAge1", nullptr, Kind::Annuity, "dcCLA_OneRate", nullptr,
     "dCLA_OneSigma", nullptr},
    {30, "RetLifeEstate_", "dcRetLifeEstate_Age1", nullptr, Kind::Annuity, "dcRetLifeEstate_Rate",
     nullptr, "dRetLifeEstateSigma", nullptr},
    {32, "AnnuPybl_One", "dcAnnuPybl_OneAge1", nullptr, Kind::Annuity, "dcAnnuPybl_OneRate",
     nullptr, "dAnnuPybl_OneSigma", nullptr},
    {12, "CRA_Two", "dcCRA_TwoAge1", "dcCRA_TwoAge2", Kind::Annuity, "dcCRA_TwoRate", nullptr,
     "dCRA_TwoSigma", nullptr},
    {18, "CLA_Two", "dcCLA_TwoAge1", "dcCLA_TwoAge2", Kind::Annuity, "dcCLA_TwoRate", nullptr,
     "dCLA_TwoSigma", nullptr},
    {14, "CRU_One", "dcCRU_OneAge1", nullptr, Kind::Unitrust, "dcCRU_OneLn5", "dcCRU_OneLn7",
     "dCRU_OneSigma1", "dCRU_OneSigma2"},
    {20, "CLU_One", "dcCLU_OneAge1", nullptr, Kind::Unitrust, "dcCLU_OneLn5", "dcCLU_OneLn7",
     "dCLU_OneSigma1", "dCLU_OneSigma2"},
    {23, "PIF_One", "dcPIF_OneAge1", nullptr, Kind::PooledIncome, "dcPIF_OneLn3", "dcPIF_OneLn5",
     "dPIF_OneSigma1", "dPIF_OneSigma2"},
    {15, "CRU_Two", "dcCRU_TwoAge1", "dcCRU_TwoAge2", Kind::Unitrust, "dcCRU_TwoLn5",
     "dcCRU_TwoLn7", "dCRU_TwoSigma1", "dCRU_TwoSigma2"},
    {21, "CLU_Two", "dcCLU_TwoAge1", "dcCLU_TwoAge2", Kind::Unitrust, "dcCLU_TwoLn5",
     "dcCLU_TwoLn7", "dCLU_TwoSigma1", "dCLU_TwoSigma2"},
    {24, "PIF_Two", "dcPIF_TwoAge1", "dcPIF_TwoAge2", Kind::PooledIncome, "dcPIF_TwoLn3",
     "dcPIF_TwoLn5", "dPIF_TwoSigma1", "dPIF_TwoSigma2"},
};

struct Inputs {
    const char* name;
    double x, y;
    double rate;         // per cent, for the annuity kind
    double line1, line2; // fractions, for the unitrust and pooled income fund kinds
    Table table;
};

const Inputs kInputs[] = {
    {"retirement ages, 90CM", 65, 60, 6.2, 0.05, 0.072, T90CM},
    {"young and old, 80CNSMT", 30, 83, 2.4, 0.09, 0.115, T80CNSMT},
    {"newborn and the last age, 90CM", 0, 109, 11.6, 0.2, 0.0, T90CM},
    {"fractional ages, rate 0, 80CNSMT", 47.6, 52.2, 0, 0, 0.5, T80CNSMT},
    {"retirement ages, 2000CM", 72, 68, 3.4, 0.05, 0.062, T2000CM},
    {"old and young, 2010CM", 88, 41, 5.2, 0.11, 0.052, T2010CM},
    {"the last age, 2010CM", 109, 2, 2.0, 0.06, 0.2, T2010CM},
};

TEST(LifeTableBuilders, StoreTheSumsOfTheirDiscountColumns) {
    Book b;
    for (const Member& m : kMembers) {
        for (const Inputs& in : kInputs) {
            SCOPED_TRACE(std::string(m.stem) + ", " + in.name);
            const TableOfDate& tableOf = tableOfDate(in.table);
            const LifeTable& table = tableOf.table;
            b.setEntry(std::string("dc") + m.stem + "TDate", tableOf.transferDate);
            b.setNumber(m.age1, in.x);
            if (m.age2) {
                b.setNumber(m.age2, in.y);
            }
            const bool annuity = m.kind == Kind::Annuity;
            b.setNumber(m.cell1, annuity ? in.rate : in.line1);
            if (m.cell2) {
                b.setNumber(m.cell2, in.line2);
            }
            // A one-rate builder must leave column I alone.
            b.book.FormulaSRC(kTrustTables, kFirst + 3, 9, "1234");

            b.run(m.sheet);

            EXPECT_EQ(b.book.DefinedName("dLifeTable"), tableOf.lifeTableSwitch);
            const double y = m.age2 ? in.y : -1;
            EXPECT_NEAR(b.stored(m.result1),
                        builderSum(table, in.x, y, m.kind, annuity ? in.rate : in.line1), 1e-9);
            if (m.cell2) {
                EXPECT_NEAR(b.stored(m.result2), builderSum(table, in.x, y, m.kind, in.line2),
                            1e-9);
                EXPECT_EQ(b.notAtRest(9), "");
            } else {
                EXPECT_EQ(b.notAtRest(8), "");
                EXPECT_EQ(b.book.FormulaSRC(kTrustTables, kFirst + 3, 9), "1234");
            }
            // The last sum read through the evaluation cell names the scratch rows.
            EXPECT_EQ(b.book.DefinedName("dFormula"), std::string("SUM(TrustTables!$") +
                                                          (m.cell2 ? "I" : "H") + "$8:$" +
                                                          (m.cell2 ? "I" : "H") + "$118)");
        }
    }
}

// Every formula put into the scratch area, in order, as the workbook holds it when written.
struct FormulaSpy {
    struct Put {
        int row, col;
        std::string formula;
    };
    wb::Workbook& book;
    std::vector<Put> puts;
    int token;
    explicit FormulaSpy(wb::Workbook& b) : book(b) {
        token = book.addChangeListener([this](const wb::WorkbookChange& c) {
            if (c.what == wb::WorkbookChange::What::Formula && c.sheet == kTrustTables) {
                puts.push_back({c.row1, c.col1, book.FormulaSRC(c.sheet, c.row1, c.col1)});
            }
        });
    }
    ~FormulaSpy() { book.removeChangeListener(token); }
    // The formulas written into a row before the first blanking, by column.
    std::string at(int row, int col) const {
        for (const Put& p : puts) {
            if (p.row == row && p.col == col && p.formula != "0") {
                return p.formula;
            }
        }
        return "";
    }
};

TEST(LifeTableBuilders, WriteTheFormulaTextsOfTheirRows) {
    Book b;
    {
        FormulaSpy spy(b.book);
        b.run(11);
        EXPECT_EQ(spy.at(8, 3), "ROUND((1-VLOOKUP(dcCRA_OneAge1+0+1,dtTbl80CNSMT,2)/"
                                "VLOOKUP(dcCRA_OneAge1,dtTbl80CNSMT,2)),10)");
        EXPECT_EQ(spy.at(8, 4), "ROUND((1-VLOOKUP(dcCRA_OneAge1+0,dtTbl80CNSMT,2)/"
                                "VLOOKUP(dcCRA_OneAge1,dtTbl80CNSMT,2)),10)");
        EXPECT_EQ(spy.at(8, 7), "C8-D8");
        EXPECT_EQ(spy.at(118, 8), "ROUND((1/(1+(dcCRA_OneRate/100)))^(110+1)*G118,10)");
        // 111 rows of C, D, G and H, then C to H blanked.
        EXPECT_EQ(spy.puts.size(), 444u + 666u);
        EXPECT_EQ(spy.puts.front().col, 3);
        EXPECT_EQ(spy.puts[3].col, 8);
        EXPECT_EQ(spy.puts[4].row, 9);
    }
    {
        FormulaSpy spy(b.book);
        b.run(15);
        EXPECT_EQ(spy.at(8, 5), "ROUND((1-VLOOKUP(dcCRU_TwoAge2+0+1,dtTbl80CNSMT,2)/"
                                "VLOOKUP(dcCRU_TwoAge2,dtTbl80CNSMT,2)),10)");
        EXPECT_EQ(spy.at(8, 7), "C8*E8-D8*F8");
        EXPECT_EQ(spy.at(8, 8), "ROUND((1-dcCRU_TwoLn5)^(0+1)*G8,10)");
        EXPECT_EQ(spy.at(8, 9), "ROUND((1-dcCRU_TwoLn7)^(0+1)*G8,10)");
        EXPECT_EQ(spy.puts.size(), 777u + 777u);
    }
    {
        FormulaSpy spy(b.book);
        b.run(24);
        EXPECT_EQ(spy.at(57, 9), "ROUND((1/(1+dcPIF_TwoLn5))^(49+1)*G57,10)");
    }
    {
        FormulaSpy spy(b.book);
        b.run(25);
        EXPECT_EQ(spy.at(8, 4), "(1/(1+dTempRate)^(dTempAge+0+1)*(VLOOKUP(dTempAge+0,"
                                "dtTbl80CNSMT,2)-VLOOKUP(dTempAge+0+1,dtTbl80CNSMT,2)))");
        EXPECT_EQ(spy.at(9, 3), "(1/(1+dTempRate)^(dTempAge+1)*VLOOKUP(dTempAge+1,"
                                "dtTbl80CNSMT,2))");
        EXPECT_EQ(spy.at(8, 3), ""); // the survivor column starts a year on
    }
}

TEST(LifeTableSwitch, OnlyTheExactText80CNSMTChoosesThatTable) {
    struct Case {
        const char* shown;
        const char* dLifeTable;
    };
    const Case cases[] = {
        {"80CNSMT", "0"},  {"90CM", "1"},     {"80cnsmt", "1"},
        {" 80CNSMT", "1"}, {"80CNSMT ", "1"}, {"", "1"},
    };
    Book b;
    for (const Case& c : cases) {
        b.setText("dcCRA_OneLifeTable", c.shown);
        b.run(11);
        EXPECT_EQ(b.book.DefinedName("dLifeTable"), c.dLifeTable) << "\"" << c.shown << "\"";
    }
}

// Remainder factors of one life for every age of the table: the annuity-kind sum is the
// remainder factor (Table S before its adjustment for deaths during the year), the
// unitrust-kind sum the unitrust remainder factor (Table U(1) likewise). Against the unrounded
// sums to 5 decimals, and the invariant of a life table: with no discount the probabilities of
// death in every future year sum to 1. The rates and payouts take turns over the ages.
TEST(RemainderFactors, EveryAgeAgainstTheUnroundedSums) {
    Book b;
    b.setEntry("dcCRA_OneTDate", "1/1/2005");
    b.setEntry("dcCRU_OneTDate", "1/1/2005");
    const LifeTable& t = trusttesting::table90();
    const double rates[] = {2.2, 6.0, 11.4};
    const double payouts[] = {0.05, 0.064, 0.1};
    b.setNumber("dcCRU_OneLn7", 0.0);
    for (int x = 0; x <= 109; ++x) {
        const double rate = rates[x % 3];
        const double payout = payouts[x % 3];
        double remainder = 0;
        double unitrust = 0;
        for (int n = 0; n <= 110; ++n) {
            const double dies = (t.l(x + n) - t.l(x + n + 1)) / t.l(x);
            remainder += std::pow(1 + rate / 100, -(n + 1)) * dies;
            unitrust += std::pow(1 - payout, n + 1) * dies;
        }
        b.setNumber("dcCRA_OneAge1", x);
        b.setNumber("dcCRA_OneRate", rate);
        b.run(11);
        EXPECT_NEAR(b.stored("dCRA_OneSigma"), remainder, 5e-7) << "age " << x << " at " << rate;

        b.setNumber("dcCRU_OneAge1", x);
        b.setNumber("dcCRU_OneLn5", payout);
        b.run(14);
        EXPECT_NEAR(b.stored("dCRU_OneSigma1"), unitrust, 5e-7) << "age " << x << " at " << payout;
        EXPECT_NEAR(b.stored("dCRU_OneSigma2"), 1.0, 1e-8) << "age " << x << ", no payout";
    }
}

// The factors printed in the published tables for life table 90CM, to their last digit. The
// published factors hold the adjustment for deaths during the year, which the sheets apply to
// the stored sums: (1 + i/2) to an annuity-kind sum, (1 - p/2)/(1 - p) to a unitrust-kind sum.
TEST(RemainderFactors, TurnedIntoFactorsEqualThePublishedOnes) {
    std::ifstream file(trusttesting::envPath("DNMC_SOURCE_DIR") /
                       "template/tests/published-90cm-factors-sample.csv");
    ASSERT_TRUE(file) << "the published sample is missing";
    Book b;
    b.setEntry("dcCRA_OneTDate", "1/1/2005");
    b.setEntry("dcCRU_OneTDate", "1/1/2005");
    std::string line;
    std::getline(file, line);
    int checked = 0;
    while (std::getline(file, line)) {
        std::stringstream fields(line);
        std::string kind, age, percent, published;
        std::getline(fields, kind, ',');
        std::getline(fields, age, ',');
        std::getline(fields, percent, ',');
        std::getline(fields, published, ',');
        const double rate = std::stod(percent) / 100;
        double factor = 0;
        if (kind == "S-remainder") {
            b.setNumber("dcCRA_OneAge1", std::stod(age));
            b.setNumber("dcCRA_OneRate", std::stod(percent));
            b.run(11);
            factor = b.stored("dCRA_OneSigma") * (1 + rate / 2);
        } else {
            b.setNumber("dcCRU_OneAge1", std::stod(age));
            b.setNumber("dcCRU_OneLn5", rate);
            b.run(14);
            factor = b.stored("dCRU_OneSigma1") * (1 - rate / 2) / (1 - rate);
        }
        EXPECT_NEAR(roundTo(factor, 5), std::stod(published), 1e-9) << line;
        ++checked;
    }
    EXPECT_EQ(checked, 60);
}

// The later of two deaths comes no sooner than either, so its remainder is worth no more.
TEST(RemainderFactors, TwoLivesAreWorthNoMoreThanEitherLife) {
    Book b;
    for (const char* stem : {"CRA_One", "CRA_Two"}) {
        b.setEntry(std::string("dc") + stem + "TDate", "1/1/2005");
        b.setNumber(std::string("dc") + stem + "Rate", 5.4);
    }
    const int ages[] = {0, 40, 70, 95, 109};
    std::vector<double> one;
    for (int x : ages) {
        b.setNumber("dcCRA_OneAge1", x);
        b.run(11);
        one.push_back(b.stored("dCRA_OneSigma"));
    }
    for (std::size_t i = 0; i < std::size(ages); ++i) {
        for (std::size_t j = 0; j < std::size(ages); ++j) {
            b.setNumber("dcCRA_TwoAge1", ages[i]);
            b.setNumber("dcCRA_TwoAge2", ages[j]);
            b.run(12);
            const double two = b.stored("dCRA_TwoSigma");
            EXPECT_LE(two, one[i] + 1e-9) << ages[i] << " and " << ages[j];
            EXPECT_LE(two, one[j] + 1e-9) << ages[i] << " and " << ages[j];
        }
    }
}

// --- the grantor builders and the residence trust ---------------------------------------------

// N(a) and M(a) of the commutation functions, over the whole table.
double bigN(const LifeTable& t, double a, double i) {
    double sum = 0;
    for (int k = 0; a + k <= 111; ++k) {
        sum += std::pow(1 + i, -(a + k)) * t.l(a + k);
    }
    return sum;
}
double bigM(const LifeTable& t, double a, double i) {
    double sum = 0;
    for (int k = 0; a + k <= 111; ++k) {
        sum += std::pow(1 + i, -(a + k + 1)) * (t.l(a + k) - t.l(a + k + 1));
    }
    return sum;
}

TEST(GrantorBuilders, AnnuityTrustStoresCommutationSumsAtBothAges) {
    struct Case {
        double age, termAge, rate;
        Table table;
    };
    const Case cases[] = {{62, 72, 5.8, T90CM},
                          {35, 45, 0, T2000CM},
                          {99, 109, 3.2, T2010CM},
                          {70, 72, 5.0, T2010CM}};
    Book b;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.age) + " to " + std::to_string(c.termAge));
        b.setEntry("dcGRA_TrmTDate", tableOfDate(c.table).transferDate);
        const LifeTable& t = tableOfDate(c.table).table;
        b.setNumber("dcGRA_TrmAge1", c.age);
        b.setNumber("dcGRA_TrmTermAge", c.termAge);
        b.setNumber("dcGRA_TrmRate", c.rate);
        b.run(25);
        const double i = c.rate / 100;
        // N(x+1) rests on the survivors from one year on; M(x) on the deaths from now on.
        EXPECT_NEAR(b.stored("dGRA_TrmInitAge_Sigma1"), bigN(t, c.age + 1, i), 1e-7);
        EXPECT_NEAR(b.stored("dGRA_TrmInitAge_Sigma2"), bigM(t, c.age, i), 1e-7);
        EXPECT_NEAR(b.stored("dGRA_TrmTermAge_Sigma1"), bigN(t, c.termAge + 1, i), 1e-7);
        EXPECT_NEAR(b.stored("dGRA_TrmTermAge_Sigma2"), bigM(t, c.termAge, i), 1e-7);
        EXPECT_EQ(b.notAtRest(8), "");
        EXPECT_EQ(b.book.DefinedName("dTempAge"), "dcGRA_TrmTermAge");
        EXPECT_EQ(b.book.DefinedName("dTempRate"), "VALUE(dcGRA_TrmRate)/100");
    }
}

TEST(GrantorBuilders, UnitrustStoresBothRatesAtBothAgesAndLeavesItsSecondPass) {
    Book b;
    b.setEntry("dcGRU_TrmTDate", "1/1/1995");
    b.setNumber("dcGRU_TrmInitAge", 58);
    b.setNumber("dcGRU_TrmTermAge", 68);
    b.setNumber("dcGRU_TrmLowRate", 5);
    b.setNumber("dcGRU_TrmHighRate", 0);
    b.run(26);
    const LifeTable& t = trusttesting::table80();
    EXPECT_NEAR(b.stored("dGRU_TrmInitAge_Sigma1"), builderSum(t, 58, -1, Kind::Unitrust, 0.05),
                1e-9);
    EXPECT_NEAR(b.stored("dGRU_TrmInitAge_Sigma2"), builderSum(t, 58, -1, Kind::Unitrust, 0), 1e-9);
    EXPECT_NEAR(b.stored("dGRU_TrmTermAge_Sigma1"), builderSum(t, 68, -1, Kind::Unitrust, 0.05),
                1e-9);
    EXPECT_NEAR(b.stored("dGRU_TrmTermAge_Sigma2"), 1.0, 1e-8); // a payout of 0
    EXPECT_EQ(b.book.FormulaSRC(kTrustTables, kFirst, 9),
              "ROUND((1-dcGRU_TrmHighRate/100)^(0+1)*G8,10)");
    EXPECT_EQ(b.book.FormulaSRC(kTrustTables, kLast, 3),
              "ROUND((1-VLOOKUP(dcGRU_TrmTermAge+110+1,dtTbl80CNSMT,2)/"
              "VLOOKUP(dcGRU_TrmTermAge,dtTbl80CNSMT,2)),10)");
    EXPECT_EQ(b.book.FormulaSRC(kTrustTables, kFirst, 5), "0"); // E and F are not written
}

// After the grantor unitrust builder its formulas stay in the scratch area; the grantor
// annuity builder then still sums only what it wrote.
TEST(GrantorBuilders, AnnuityTrustAfterTheUnitrustGivesTheSameSums) {
    Book fresh;
    Book afterUnitrust;
    for (Book* b : {&fresh, &afterUnitrust}) {
        b->setNumber("dcGRA_TrmAge1", 50);
        b->setNumber("dcGRA_TrmTermAge", 60);
        b->setNumber("dcGRA_TrmRate", 4.4);
        b->setNumber("dcGRU_TrmInitAge", 40);
        b->setNumber("dcGRU_TrmTermAge", 45);
        b->setNumber("dcGRU_TrmLowRate", 7);
        b->setNumber("dcGRU_TrmHighRate", 8);
    }
    afterUnitrust.run(26);
    ASSERT_NE(afterUnitrust.notAtRest(9), "");
    fresh.run(25);
    afterUnitrust.run(25);
    for (const char* name : {"dGRA_TrmInitAge_Sigma1", "dGRA_TrmInitAge_Sigma2",
                             "dGRA_TrmTermAge_Sigma1", "dGRA_TrmTermAge_Sigma2"}) {
        EXPECT_EQ(afterUnitrust.book.DefinedName(name), fresh.book.DefinedName(name)) << name;
    }
}

TEST(GrantorBuilders, ResidenceTrustOnlySwitchesTheLifeTable) {
    Book b;
    b.run(30); // dFormula holds a sum
    b.setText("dcPRT_LifeTable", "80CNSMT");
    b.book.FormulaSRC(kTrustTables, kFirst, 3, "77");
    const std::string formulaBefore = b.book.DefinedName("dFormula");
    const auto names = b.book.definedNames();
    std::vector<std::string> before;
    for (const auto& n : names) {
        before.push_back(b.book.DefinedName(n));
    }
    b.run(27);
    EXPECT_EQ(b.book.DefinedName("dLifeTable"), "0");
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k] != "dLifeTable") {
            EXPECT_EQ(b.book.DefinedName(names[k]), before[k]) << names[k];
        }
    }
    EXPECT_EQ(b.book.FormulaSRC(kTrustTables, kFirst, 3), "77");
    EXPECT_EQ(b.book.DefinedName("dFormula"), formulaBefore);
    // The life table shown is now 80CNSMT's.
    EXPECT_EQ(b.book.NumberSRC(kTrustTables, kFirst + 1, 2), trusttesting::table80().l(1));
}

// --- the scratch area -----------------------------------------------------------------------

TEST(ScratchArea, FollowsTheFirstRowOfTheLifeTable) {
    Book b;
    b.setNumber("dcCRA_OneAge1", 70);
    b.setNumber("dcCRA_OneRate", 4);
    b.run(11);
    const std::string expected = b.book.DefinedName("dCRA_OneSigma");
    // Twelve rows inserted above the table move it, with its name, to rows 20 to 130.
    b.book.InsertRange(kTrustTables, 1, 1, 12, 12, 3);
    ASSERT_EQ(b.book.DefinedName("dtTbl80CNSMT"), "TrustTables!$A$20:$B$130");
    b.run(11);
    EXPECT_EQ(b.book.DefinedName("dCRA_OneSigma"), expected);
    EXPECT_EQ(b.book.DefinedName("dFormula"), "SUM(TrustTables!$H$20:$H$130)");
    EXPECT_EQ(b.notAtRest(8, 20), "");
}

TEST(ScratchArea, BlankTempFormulasFillsItsRectangleOnly) {
    Book b;
    b.valuation.BlankTempFormulas(8, 3, 118, 8);
    EXPECT_EQ(b.notAtRest(8), "");
    EXPECT_EQ(b.book.FormulaSRC(kTrustTables, 8, 9), "");
    EXPECT_EQ(b.book.FormulaSRC(kTrustTables, 7, 3), "");
    EXPECT_EQ(b.book.FormulaSRC(kTrustTables, 119, 3), "");
    // An empty rectangle writes nothing.
    b.valuation.BlankTempFormulas(30, 9, 29, 9);
    b.valuation.BlankTempFormulas(30, 10, 30, 9);
    EXPECT_EQ(b.book.FormulaSRC(kTrustTables, 30, 9), "");
}

TEST(Builders, OnlyTheFifteenSheetsHaveOne) {
    std::vector<int> sheets;
    for (int s = 1; s <= 38; ++s) {
        if (dnmc::hasBuilder(s)) {
            sheets.push_back(s);
        }
    }
    EXPECT_EQ(sheets,
              (std::vector<int>{11, 12, 14, 15, 17, 18, 20, 21, 23, 24, 25, 26, 27, 30, 32}));
    // A sheet without a builder: nothing is written.
    Book b;
    const std::string before = b.book.DefinedName("dFormula");
    for (int s : {13, 16, 19, 22, 31, 33, 1, 28}) {
        b.run(s);
    }
    EXPECT_EQ(b.book.DefinedName("dFormula"), before);
    EXPECT_EQ(b.book.FormulaSRC(kTrustTables, kFirst, 3), "");
}

TEST(Builders, AMissingNameRaisesAndKeepsWhatWasStored) {
    Book b;
    b.book.DefinedName("dCRA_OneSigma", "0.5");
    b.book.DefinedName("dtTbl80CNSMT", "");
    EXPECT_THROW(b.run(11), wb::WorkbookError);
    // The result was reset before the scratch area's place was looked up.
    EXPECT_EQ(b.book.DefinedName("dCRA_OneSigma"), "0");
}

} // namespace
