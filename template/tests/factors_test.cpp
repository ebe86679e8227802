// Trust factors as the template derives them from the sums that Recalc Trust stores. Each
// case puts into the stored names the sums worked out here over the life table, the way the
// trust valuation builds them, and compares the sheet's factors with the factors the IRS
// publishes (Table S and Table U(1) for 90CM, from tests/published-90cm-factors-sample.csv)
// or, where no published figure is at hand, with the same factor computed here by other
// algebra straight from the life table.
#include "common/testing/lifetable.h"
#include "templatesource/compiler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace templatesource;

namespace {

std::filesystem::path templateDir() {
    const char* root = std::getenv("DNMC_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "template";
}

// --- the life tables and the sums ---------------------------------------------------------

struct LifeTable {
    std::vector<double> lx; // ages 0 to 110
    /// l(age) as the workbook's VLOOKUP reads it: ages past the table's end read its last row.
    double l(int age) const { return lx.at(std::min(age, 110)); }
};

LifeTable readLifeTable(const std::string& file) {
    return {common::testing::readLifeTable(file, templateDir() / "lifetables")};
}

const LifeTable& table90cm() {
    static const LifeTable t = readLifeTable("90cm.csv");
    return t;
}

/// A mortality table with a valuation date that falls on it (26 CFR 20.2031-7(d)(7),
/// 20.2031-7A(e) to (g)): the name the sheets' choice cells show and the table's file.
struct TableOfDate {
    const char* name;
    const char* file;
    const char* transferDate;
};
const TableOfDate kTables[] = {
    {"80CNSMT", "80cnsmt.csv", "1/15/1998"},
    {"90CM", "90cm.csv", "4/30/2009"},
    {"2000CM", "2000cm.csv", "5/1/2009"},
    {"2010CM", "2010cm.csv", "6/1/2023"},
};
const LifeTable& lifeTable(const TableOfDate& t) {
    static std::map<std::string, LifeTable> tables;
    auto it = tables.find(t.file);
    if (it == tables.end()) {
        it = tables.emplace(t.file, readLifeTable(t.file)).first;
    }
    return it->second;
}

double round10(double x) {
    return std::round(x * 1e10) / 1e10;
}

/// Probability that the (last of the) measuring lives dies in year t + 1, t = 0 to 110, from
/// the survival columns rounded to ten places as the trust valuation writes them.
std::vector<double> deathsOneLife(const LifeTable& t, int x) {
    std::vector<double> g;
    for (int n = 0; n <= 110; ++n) {
        g.push_back(round10(1 - t.l(x + n + 1) / t.l(x)) - round10(1 - t.l(x + n) / t.l(x)));
    }
    return g;
}
std::vector<double> deathsTwoLives(const LifeTable& t, int x, int y) {
    std::vector<double> g;
    for (int n = 0; n <= 110; ++n) {
        const double cx = round10(1 - t.l(x + n + 1) / t.l(x));
        const double dx = round10(1 - t.l(x + n) / t.l(x));
        const double cy = round10(1 - t.l(y + n + 1) / t.l(y));
        const double dy = round10(1 - t.l(y + n) / t.l(y));
        g.push_back(cx * cy - dx * dy);
    }
    return g;
}
/// Annuity-kind sum: each year's deaths discounted at the rate i.
double annuitySum(const std::vector<double>& g, double i) {
    double s = 0;
    for (std::size_t n = 0; n < g.size(); ++n) {
        s += round10(std::pow(1 / (1 + i), n + 1) * g[n]);
    }
    return s;
}
/// Unitrust-kind sum: each year's deaths times what is left after n + 1 payouts at p.
double unitrustSum(const std::vector<double>& g, double p) {
    double s = 0;
    for (std::size_t n = 0; n < g.size(); ++n) {
        s += round10(std::pow(1 - p, n + 1) * g[n]);
    }
    return s;
}
/// The insurance A(x) = sum of v^(k+1) d(x+k) / l(x), straight from the table, and the joint
/// one A(xy), paid at the end of the year of the first of two deaths.
double insurance(const LifeTable& t, int x, double v) {
    double a = 0;
    for (int k = 0; k <= 110; ++k) {
        a += std::pow(v, k + 1) * (t.l(x + k) - t.l(x + k + 1)) / t.l(x);
    }
    return a;
}
double jointInsurance(const LifeTable& t, int x, int y, double v) {
    double a = 0;
    for (int k = 0; k <= 110; ++k) {
        a += std::pow(v, k + 1) * (t.l(x + k) * t.l(y + k) - t.l(x + k + 1) * t.l(y + k + 1)) /
             (t.l(x) * t.l(y));
    }
    return a;
}
double round6(double x) {
    return std::round(x * 1e6) / 1e6;
}
/// Commutation sums: N(a) = sum of v^age l(age) from age a on, M(a) = sum of v^(age+1) d(age).
double commN(const LifeTable& t, int from, int to, double i) {
    double s = 0;
    for (int a = from; a <= to; ++a) {
        s += std::pow(1 + i, -a) * t.l(a);
    }
    return s;
}
double commM(const LifeTable& t, int from, int to, double i) {
    double s = 0;
    for (int a = from; a <= to; ++a) {
        s += std::pow(1 + i, -(a + 1)) * (t.l(a) - t.l(a + 1));
    }
    return s;
}

/// The annuity for n years or the life's earlier end, straight from the table: the curtate
/// annuity of the years lived plus half a year's payment in the year of death (the published
/// factors' allowance for deaths during the year). And the insurance-kind part alone.
double termOrLifeAnnuity(const LifeTable& t, int x, int n, double i) {
    double a = 0;
    double deaths = 0;
    for (int k = 1; k <= n; ++k) {
        a += std::pow(1 + i, -k) * t.l(x + k) / t.l(x);
        deaths += std::pow(1 + i, -k) * (t.l(x + k - 1) - t.l(x + k)) / t.l(x);
    }
    return a + deaths / 2;
}
double deathsWithinTerm(const LifeTable& t, int x, int n, double i) {
    double deaths = 0;
    for (int k = 1; k <= n; ++k) {
        deaths += std::pow(1 + i, -k) * (t.l(x + k - 1) - t.l(x + k)) / t.l(x);
    }
    return deaths;
}

/// The unitrust interest for n years or the life's earlier end at the payout p, straight from
/// the table: 1 less what is left at the end of the term if the life lasts it, less what is
/// left at the end of the year of death, times the unitrust tables' allowance for deaths during
/// the year.
double termOrLifeUnitrust(const LifeTable& t, int x, int n, double p) {
    double deaths = 0;
    for (int k = 0; k < n; ++k) {
        deaths += std::pow(1 - p, k + 1) * (t.l(x + k) - t.l(x + k + 1)) / t.l(x);
    }
    return 1 - std::pow(1 - p, n) * t.l(x + n) / t.l(x) - (1 - p / 2) / (1 - p) * deaths;
}

/// One year's payments of 1/p each, paid at the end of each of the p periods or at its start,
/// discounted at i to the start of the year.
double yearOfPayments(double i, int p, bool atStart) {
    double s = 0;
    for (int k = 0; k < p; ++k) {
        s += std::pow(1 + i, -(k + (atStart ? 0 : 1)) / static_cast<double>(p)) / p;
    }
    return s;
}
double round4(double x) {
    return std::round(x * 1e4) / 1e4;
}
/// The factors of 26 CFR 20.2031-7(d)(6) that turn the value of yearly payments at the end of
/// each year into that of p payments a year, printed to four places: Table K for payments at
/// the end of each period (and for an annuity whose term depends on a life, paid at the start),
/// Table J for a term-certain annuity paid at the start of each period.
double tableK(double i, int p) {
    return round4(yearOfPayments(i, p, false) * (1 + i));
}
double tableJ(double i, int p) {
    return round4(yearOfPayments(i, p, true) * (1 + i));
}

std::string number(double x) {
    std::ostringstream s;
    s.precision(15);
    s << x;
    return s.str();
}

/// Five-place factors equal when they agree to half a unit of the fifth place.
constexpr double kFifthPlace = 0.5e-5 + 1e-12;

// --- the published factors -----------------------------------------------------------------

struct Published {
    std::string table;
    int age;
    double ratePercent;
    double factor;
};

// The samples of the published tables: Table S and Table U(1) as printed by the IRS for 90CM
// (valuation dates from May 1999 to April 2009) and for 2010CM (from June 2023).
struct Sample {
    const char* file;
    const TableOfDate& table;
};
const Sample kSamples[] = {{"published-90cm-factors-sample.csv", kTables[1]},
                           {"published-2010cm-factors-sample.csv", kTables[3]}};

std::vector<Published> publishedFactors(const Sample& sample, const std::string& table) {
    std::ifstream in(templateDir() / "tests" / sample.file);
    EXPECT_TRUE(in) << sample.file;
    std::vector<Published> rows;
    std::string line;
    std::getline(in, line); // table,age,rate_percent,factor
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Published p;
        std::string age, rate, factor;
        std::getline(fields, p.table, ',');
        std::getline(fields, age, ',');
        std::getline(fields, rate, ',');
        std::getline(fields, factor, ',');
        if (p.table == table) {
            p.age = std::stoi(age);
            p.ratePercent = std::stod(rate);
            p.factor = std::stod(factor);
            rows.push_back(p);
        }
    }
    return rows;
}

// --- the workbook --------------------------------------------------------------------------

struct Place {
    int sheet, row, col;
};

class TrustFactorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_source = new TemplateSource(readTemplateSource(templateDir()));
        s_places = new std::map<std::string, Place>();
        for (const auto& n : s_source->names()) {
            (*s_places)[n.name] = {n.sheet, n.range.first.row, n.range.first.col};
        }
    }
    static void TearDownTestSuite() {
        delete s_source;
        delete s_places;
    }

    TrustFactorTest() : book(buildWorkbook(*s_source)) {}

    static Place place(const std::string& name) {
        const auto it = s_places->find(name);
        if (it == s_places->end()) {
            ADD_FAILURE() << name << " is not a cell of the template";
            return {1, 1, 1};
        }
        return it->second;
    }
    void put(const std::string& name, double value) {
        const Place p = place(name);
        book.NumberSRC(p.sheet, p.row, p.col, value);
    }
    double get(const std::string& name) {
        const Place p = place(name);
        return book.NumberSRC(p.sheet, p.row, p.col);
    }
    void store(const std::string& name, double sum) { book.DefinedName(name, number(sum)); }
    /// Gives the sheet of `stem` a transfer date on which `table` applies; its choice cell must
    /// name the table.
    void valueOn(const std::string& stem, const TableOfDate& table) {
        const Place p = place("dc" + stem + "TDate");
        book.EntrySRC(p.sheet, p.row, p.col, table.transferDate);
        const Place choice = place("dc" + stem + "LifeTable");
        EXPECT_EQ(book.TextSRC(choice.sheet, choice.row, choice.col), table.name)
            << stem << " valued on " << table.transferDate;
    }

    /// Values the grantor retained annuity (sheet 25) on 90CM in July 2005 for a grantor of
    /// `age` at `ratePercent` over `term` years, its sums stored as Recalc Trust stores them.
    void valueGrat(int age, int term, double ratePercent) {
        const LifeTable& t = table90cm();
        const double i = ratePercent / 100;
        book.EntrySRC(25, 38, 4, "7/1/2005");
        book.EntrySRC(25, 40, 4, "7/1/" + std::to_string(2005 - age));
        put("dcGRA_TrmTerm", term);
        put("dcGRA_TrmRate", ratePercent);
        store("dGRA_TrmInitAge_Sigma1", commN(t, age + 1, age + 110, i));
        store("dGRA_TrmInitAge_Sigma2", commM(t, age, age + 110, i));
        store("dGRA_TrmTermAge_Sigma1", commN(t, age + term + 1, age + term + 110, i));
        store("dGRA_TrmTermAge_Sigma2", commM(t, age + term, age + term + 110, i));
    }

    static TemplateSource* s_source;
    static std::map<std::string, Place>* s_places;
    wb::Workbook book;
};

TemplateSource* TrustFactorTest::s_source = nullptr;
std::map<std::string, Place>* TrustFactorTest::s_places = nullptr;

// The annuity-kind one-life sheets against Table S: the remainder factor, and what each sheet
// derives from it (annuity factor, life estate), for the charitable annuity trusts, the life
// annuity, the retained life estate and the pooled income fund at the fund's own rate; every
// factor of the samples of 90CM and 2010CM, each sheet valued on a date of that table.
TEST_F(TrustFactorTest, OneLifeSheetsEqualTableS) {
    struct Sheet {
        const char* stem;
        int sheet;
        int remainderRow; // the remainder factor's line (column E)
        const char* derivedName;
        enum { Annuity, LifeEstate } derived;
    };
    const Sheet sheets[] = {
        {"CRA_One", 11, 54, "dcCRA_OneLn4", Sheet::Annuity},
        {"CLA_One", 17, 54, "dcCLA_OneLn4", Sheet::Annuity},
        {"AnnuPybl_One", 32, 51, "dcAnnuPybl_OneLn2", Sheet::Annuity},
        {"RetLifeEstate_", 30, 51, "dcRetLifeEstate_Ln2", Sheet::LifeEstate},
    };
    for (const Sample& sample : kSamples) {
        const LifeTable& table = lifeTable(sample.table);
        for (const char* stem :
             {"CRA_One", "CLA_One", "AnnuPybl_One", "RetLifeEstate_", "PIF_One"}) {
            valueOn(stem, sample.table);
        }
        const auto rows = publishedFactors(sample, "S-remainder");
        EXPECT_EQ(rows.size(), 30u) << sample.file;
        for (const Published& p : rows) {
            const double i = p.ratePercent / 100;
            const double sum = annuitySum(deathsOneLife(table, p.age), i);
            const std::string where = std::string(sample.table.name) + " age " +
                                      std::to_string(p.age) + " at " + number(p.ratePercent);
            for (const Sheet& s : sheets) {
                const std::string stem = s.stem;
                put("dc" + stem + "Age1", p.age);
                put("dc" + stem + "Rate", p.ratePercent);
                store(stem == "RetLifeEstate_" ? "dRetLifeEstateSigma" : "d" + stem + "Sigma", sum);
                EXPECT_NEAR(book.NumberSRC(s.sheet, s.remainderRow, 5), p.factor, 1e-9)
                    << stem << " " << where;
                const double derived = s.derived == Sheet::Annuity
                                           ? std::round((1 - p.factor) / i * 1e5) / 1e5
                                           : 1 - p.factor;
                EXPECT_NEAR(get(s.derivedName), derived, 1e-9) << stem << " " << where;
            }
            // Pooled income fund: Table S at the fund's rate of return, which lies on the table.
            put("dcPIF_OneAge1", p.age);
            put("dcPIF_OneLn2", p.ratePercent);
            store("dPIF_OneSigma1", sum);
            store("dPIF_OneSigma2", annuitySum(deathsOneLife(table, p.age), i + 0.002));
            EXPECT_NEAR(get("dcPIF_OneLn3"), i, 1e-12) << where;
            EXPECT_NEAR(get("dcPIF_OneLn4"), p.factor, 1e-9) << "PIF_One " << where;
            EXPECT_NEAR(book.NumberSRC(23, 59, 5), p.factor, 1e-9) << "PIF_One " << where;
        }
    }
}

// The one-life unitrust sheets against Table U(1) at the adjusted payout rate (a payout on the
// table's grid, with no frequency or timing adjustment), for both samples.
TEST_F(TrustFactorTest, OneLifeUnitrustsEqualTableU1) {
    const struct {
        const char* stem;
        int sheet;
        int interpolatedRow;
    } sheets[] = {{"CRU_One", 14, 66}, {"CLU_One", 20, 69}};
    for (const Sample& sample : kSamples) {
        const LifeTable& table = lifeTable(sample.table);
        const auto rows = publishedFactors(sample, "U1-remainder");
        EXPECT_EQ(rows.size(), 30u) << sample.file;
        for (const auto& s : sheets) {
            valueOn(s.stem, sample.table);
        }
        for (const Published& p : rows) {
            const double payout = p.ratePercent / 100;
            const auto deaths = deathsOneLife(table, p.age);
            const std::string where = std::string(sample.table.name) + " age " +
                                      std::to_string(p.age) + " at " + number(p.ratePercent);
            for (const auto& s : sheets) {
                const std::string stem = s.stem;
                put("dc" + stem + "Age1", p.age);
                put("dc" + stem + "Ln2", p.ratePercent);
                store("d" + stem + "Sigma1", unitrustSum(deaths, payout));
                store("d" + stem + "Sigma2", unitrustSum(deaths, payout + 0.002));
                EXPECT_NEAR(get("dc" + stem + "Ln5"), payout, 1e-12) << stem << " " << where;
                EXPECT_NEAR(get("dc" + stem + "Ln6"), p.factor, 1e-9) << stem << " " << where;
                EXPECT_NEAR(book.NumberSRC(s.sheet, s.interpolatedRow, 5), p.factor, 1e-9)
                    << stem << " " << where;
            }
        }
    }
}

// Every mortality table, one life and two (Tables S, U(1), R(2) and U(2)): the sheets' factors
// from the sums stored, against the same factors by other algebra straight from l(x): the
// last-survivor insurance A(xy-bar) = A(x) + A(y) - A(xy) at v = 1/(1 + i) (unitrusts at
// v = 1 - p), times the tables' allowance for deaths during the year. The lines that read the
// table themselves (the chance of outliving the trust) read the sheet's own table, whatever
// table the last Recalc Trust of another sheet switched dtTbl80CNSMT to.
TEST_F(TrustFactorTest, OneAndTwoLivesOnEveryTable) {
    struct Case {
        int x, y;
        double percent;
    };
    const Case cases[] = {{60, 65, 7.4}, {45, 50, 5.2}, {80, 72, 10.6}, {95, 30, 2.2}};
    for (const TableOfDate& tableOf : kTables) {
        const LifeTable& t = lifeTable(tableOf);
        for (const char* stem :
             {"CRA_One", "CRU_One", "CRA_Two", "CLA_Two", "PIF_Two", "CRU_Two", "CLU_Two"}) {
            valueOn(stem, tableOf);
        }
        book.DefinedName("dLifeTable", tableOf.name == std::string("90CM") ? "3" : "1");
        for (const Case& c : cases) {
            const double r = c.percent / 100;
            const std::string where = std::string(tableOf.name) + " " + std::to_string(c.x) + "/" +
                                      std::to_string(c.y) + " at " + number(c.percent);
            const double lastSurvivor = insurance(t, c.x, 1 / (1 + r)) +
                                        insurance(t, c.y, 1 / (1 + r)) -
                                        jointInsurance(t, c.x, c.y, 1 / (1 + r));
            const auto deaths = deathsTwoLives(t, c.x, c.y);
            for (const char* stem : {"CRA_Two", "CLA_Two"}) {
                put(std::string("dc") + stem + "Age1", c.x);
                put(std::string("dc") + stem + "Age2", c.y);
                put(std::string("dc") + stem + "Rate", c.percent);
                store(std::string("d") + stem + "Sigma", annuitySum(deaths, r));
                EXPECT_NEAR(book.NumberSRC(place(std::string("dc") + stem + "Ln4").sheet, 58, 5),
                            (1 + r / 2) * lastSurvivor, kFifthPlace)
                    << stem << " " << where;
            }
            put("dcPIF_TwoAge1", c.x);
            put("dcPIF_TwoAge2", c.y);
            put("dcPIF_TwoLn2", c.percent);
            store("dPIF_TwoSigma1", annuitySum(deaths, r));
            EXPECT_NEAR(get("dcPIF_TwoLn4"), (1 + r / 2) * lastSurvivor, kFifthPlace)
                << "PIF_Two " << where;
            for (const char* stem : {"CRU_Two", "CLU_Two"}) {
                put(std::string("dc") + stem + "Age1", c.x);
                put(std::string("dc") + stem + "Age2", c.y);
                put(std::string("dc") + stem + "Ln2", c.percent);
                store(std::string("d") + stem + "Sigma1", unitrustSum(deaths, r));
                store(std::string("d") + stem + "Sigma2", unitrustSum(deaths, r + 0.002));
                for (const auto& [line, p] : {std::pair{"Ln6", r}, std::pair{"Ln8", r + 0.002}}) {
                    const double v = 1 - p;
                    const double unitrustLastSurvivor = insurance(t, c.x, v) +
                                                        insurance(t, c.y, v) -
                                                        jointInsurance(t, c.x, c.y, v);
                    EXPECT_NEAR(get(std::string("dc") + stem + line),
                                (1 - p / 2) / (1 - p) * unitrustLastSurvivor, kFifthPlace)
                        << stem << " " << line << " " << where;
                }
            }

            // One life: Table S and U(1) by the same algebra.
            const auto oneDeaths = deathsOneLife(t, c.x);
            put("dcCRA_OneAge1", c.x);
            put("dcCRA_OneRate", c.percent);
            store("dCRA_OneSigma", annuitySum(oneDeaths, r));
            EXPECT_NEAR(book.NumberSRC(11, 54, 5), (1 + r / 2) * insurance(t, c.x, 1 / (1 + r)),
                        kFifthPlace)
                << "CRA_One " << where;
            put("dcCRU_OneAge1", c.x);
            put("dcCRU_OneLn2", c.percent);
            store("dCRU_OneSigma1", unitrustSum(oneDeaths, r));
            EXPECT_NEAR(get("dcCRU_OneLn6"), (1 - r / 2) / (1 - r) * insurance(t, c.x, 1 - r),
                        kFifthPlace)
                << "CRU_One " << where;

            // The chance that the beneficiary (one of the two) outlives the trust, from the
            // sheet's own table for the whole years the property lasts.
            put("dcCRA_OneLn1", 1000000);
            put("dcCRA_OneLn2", 90000);
            const int n = static_cast<int>(get("dcCRA_OneWholeYrs"));
            EXPECT_NEAR(get("dcCRA_OneLn6"), round6(t.l(c.x + n + 1) / t.l(c.x)), 1e-12)
                << "CRA_One " << where << ", " << n << " years";
            put("dcCRA_TwoLn1", 1000000);
            put("dcCRA_TwoLn2", 90000);
            const int m = static_cast<int>(get("dcCRA_TwoWholeYrs"));
            EXPECT_NEAR(
                get("dcCRA_TwoLn8"),
                round6(1 - (1 - t.l(c.x + m + 1) / t.l(c.x)) * (1 - t.l(c.y + m + 1) / t.l(c.y))),
                1e-12)
                << "CRA_Two " << where << ", " << m << " years";
        }
    }
}

// Annuities for a number of years or an earlier death, from commutation sums: the exhaustion
// lines of the one-life annuity trusts and the grantor retained annuity trust (with its
// reversion on death during the term); and the grantor retained unitrust's retained interest.
TEST_F(TrustFactorTest, TermOrEarlierDeathFactors) {
    struct Case {
        int x, n;
        double percent;
        const TableOfDate& table;
        int year; // of the transfer, 1 July
    };
    for (const Case& c : {Case{65, 10, 6.0, kTables[1], 2005}, Case{40, 20, 4.4, kTables[1], 2005},
                          Case{78, 15, 8.2, kTables[2], 2012}, Case{95, 12, 5.0, kTables[3], 2024},
                          Case{70, 2, 5.0, kTables[3], 2025}}) {
        const LifeTable& t = lifeTable(c.table);
        const double i = c.percent / 100;
        const std::string where = std::string(c.table.name) + " age " + std::to_string(c.x) +
                                  " for " + std::to_string(c.n);
        const std::string transfer = "7/1/" + std::to_string(c.year);
        for (const char* stem : {"CRA_One", "CLA_One"}) {
            const Place date = place(std::string("dc") + stem + "TDate");
            book.EntrySRC(date.sheet, date.row, date.col, transfer);
        }
        const double expected = termOrLifeAnnuity(t, c.x, c.n, i);
        for (const char* stem : {"CRA_One", "CLA_One"}) {
            const std::string s = stem;
            put("dc" + s + "Age1", c.x);
            put("dc" + s + "Rate", c.percent);
            put("dc" + s + "WholeYrs", c.n);
            const int x = c.x;
            const int n = c.n;
            store("d" + s + "HSigma1", commN(t, x + 1, x + 110, i));
            store("d" + s + "HSigma2", commM(t, x, x + 110, i));
            store("d" + s + "HSigma3", commN(t, x + n + 1, x + n + 110, i));
            store("d" + s + "HSigma4", commM(t, x + n, x + n + 110, i));
            store("d" + s + "HSigma5", commN(t, x + n + 2, x + n + 111, i));
            store("d" + s + "HSigma6", commM(t, x + n + 1, x + n + 111, i));
            EXPECT_NEAR(get("dc" + s + "Ln7b"), expected, kFifthPlace) << s << " " << where;
        }
        // The grantor's age comes from the dates: born on the transfer date, x years before.
        book.EntrySRC(25, 38, 4, transfer);
        book.EntrySRC(25, 40, 4, "7/1/" + std::to_string(c.year - c.x));
        put("dcGRA_TrmTerm", c.n);
        put("dcGRA_TrmRate", c.percent);
        ASSERT_EQ(get("dcGRA_TrmAge1"), c.x);
        store("dGRA_TrmInitAge_Sigma1", commN(t, c.x + 1, c.x + 110, i));
        store("dGRA_TrmInitAge_Sigma2", commM(t, c.x, c.x + 110, i));
        store("dGRA_TrmTermAge_Sigma1", commN(t, c.x + c.n + 1, c.x + c.n + 110, i));
        store("dGRA_TrmTermAge_Sigma2", commM(t, c.x + c.n, c.x + c.n + 110, i));
        EXPECT_NEAR(book.NumberSRC(25, 67, 5), expected, kFifthPlace) << "GRA_Trm " << where;
        EXPECT_NEAR(book.NumberSRC(25, 75, 5), (1 + i / 2) * deathsWithinTerm(t, c.x, c.n, i),
                    kFifthPlace)
            << "GRA_Trm " << where;

        // Grantor retained unitrust at a payout on the table's grid: what is kept for the
        // term or until an earlier death, each death year's part allowed for as the
        // unitrust tables do.
        const double p = c.percent / 100;
        book.EntrySRC(26, 38, 4, transfer);
        book.EntrySRC(26, 39, 4, "7/1/" + std::to_string(c.year - c.x));
        put("dcGRU_TrmTerm", c.n);
        book.NumberSRC(26, 52, 5, c.percent);
        ASSERT_EQ(get("dcGRU_TrmLowRate"), c.percent);
        const auto initDeaths = deathsOneLife(t, c.x);
        const auto termDeaths = deathsOneLife(t, c.x + c.n);
        store("dGRU_TrmInitAge_Sigma1", unitrustSum(initDeaths, p));
        store("dGRU_TrmInitAge_Sigma2", unitrustSum(initDeaths, p + 0.002));
        store("dGRU_TrmTermAge_Sigma1", unitrustSum(termDeaths, p));
        store("dGRU_TrmTermAge_Sigma2", unitrustSum(termDeaths, p + 0.002));
        EXPECT_NEAR(book.NumberSRC(26, 62, 5), termOrLifeUnitrust(t, c.x, c.n, p), 0.5e-6 + 1e-12)
            << "GRU_Trm " << where;
    }
}

// Payments more often than yearly, at the end or the start of each period (26 CFR
// 20.2031-7(d)(2)(iv), 1.664-2(c), 25.2512-5(d)(2)(iv)): the annuity factor times Table K for
// payments at the end of each period; for an annuity that lasts for a life (or lives), Table K
// and then the first payment (1/p of the year's amount) added when paid at the start of each
// period; for a term certain paid at the start, Table J instead of Table K. The sheets show
// the factor of the table as printed (four places). The test's own factors are checked
// against a sample of the published Table K first.
TEST_F(TrustFactorTest, PaymentFrequencyAndTimingAsTheRegulations) {
    const struct {
        double percent;
        double k[4]; // annual, semiannual, quarterly, monthly
    } published[] = {{4.4, {1.0000, 1.0109, 1.0164, 1.0200}},
                     {6.0, {1.0000, 1.0148, 1.0222, 1.0272}},
                     {8.2, {1.0000, 1.0201, 1.0302, 1.0370}},
                     {10.8, {1.0000, 1.0263, 1.0396, 1.0486}}};
    const int perYear[] = {1, 2, 4, 12}; // the frequency list's items 1 to 4
    for (const auto& row : published) {
        for (int f = 0; f < 4; ++f) {
            ASSERT_NEAR(tableK(row.percent / 100, perYear[f]), row.k[f], 1e-12)
                << row.percent << " % " << perYear[f] << " a year";
        }
    }

    struct Sheet {
        const char* stem;
        int sheet;
        bool forLife;       // the annuity's term depends on one or two lives
        int adjustmentRow;  // the Table K (or J) line, column E
        const char* factor; // the annuity factor before the adjustment, typed over here
        int adjustedRow;    // the adjusted annuity factor, column E
        int valueRow;       // the present value of the annuity, column E
        const char* amount; // the annual annuity amount
    };
    const Sheet sheets[] = {
        {"CRA_One", 11, true, 52, "dcCRA_OneLn4", 55, 57, "dcCRA_OneLn2"},
        {"CRA_Two", 12, true, 56, "dcCRA_TwoLn4", 59, 61, "dcCRA_TwoLn2"},
        {"CLA_One", 17, true, 52, "dcCLA_OneLn4", 56, 58, "dcCLA_OneLn2"},
        {"CLA_Two", 18, true, 56, "dcCLA_TwoLn4", 59, 61, "dcCLA_TwoLn2"},
        {"AnnuPybl_One", 32, true, 54, "dcAnnuPybl_OneLn2", 56, 58, "dcAnnuPybl_OneLn1"},
        {"CRA_Trm", 13, false, 52, "dcCRA_TrmLn4", 55, 57, "dcCRA_TrmLn2"},
        {"CLA_Trm", 19, false, 52, "dcCLA_TrmLn4", 55, 57, "dcCLA_TrmLn2"},
        {"AnnuPybl_Trm", 31, false, 52, "dcAnnuPybl_TrmLn2", 56, 58, nullptr},
    };
    const double factor = 9.87654;
    const double amount = 123456;
    for (const Sheet& s : sheets) {
        const std::string stem = s.stem;
        put(s.factor, factor);
        if (s.amount) {
            put(s.amount, amount);
        } else {
            book.NumberSRC(s.sheet, 48, 5, amount);
        }
        for (const double percent : {4.4, 6.0, 8.2, 10.8}) {
            const double i = percent / 100;
            put("dc" + stem + "Rate", percent);
            for (int f = 0; f < 4; ++f) {
                const int p = perYear[f];
                for (const bool atStart : {false, true}) {
                    book.NumberSRC(s.sheet, 10, 4, f + 1);
                    book.NumberSRC(s.sheet, 12, 4, atStart ? 2 : 1);
                    const std::string where = stem + " at " + number(percent) + " %, " +
                                              std::to_string(p) + " a year at the " +
                                              (atStart ? "start" : "end");
                    const double adjustment = atStart && !s.forLife ? tableJ(i, p) : tableK(i, p);
                    const double adjusted =
                        std::round((factor * adjustment + (atStart && s.forLife ? 1.0 / p : 0)) *
                                   1e5) /
                        1e5;
                    EXPECT_NEAR(book.NumberSRC(s.sheet, s.adjustmentRow, 5), adjustment, 1e-12)
                        << where;
                    EXPECT_NEAR(book.NumberSRC(s.sheet, s.adjustedRow, 5), adjusted, 1e-9) << where;
                    EXPECT_EQ(book.NumberSRC(s.sheet, s.valueRow, 5), std::round(amount * adjusted))
                        << where;
                }
            }
        }
    }

    // The grantor retained annuity (26 CFR 25.2702-3(e)): paid to the estate for the rest of the
    // term if the grantor dies (Example 5), a term certain, Table K at the end of each period
    // and Table J at the start; stopping at the grantor's death (Example 6), the term or the
    // earlier death, whose term depends on a life, so Table K, and the first payment when paid
    // at the start.
    const LifeTable& t = table90cm();
    const int x = 65;
    const int n = 10;
    const double i = 0.06;
    valueGrat(x, n, 6.0);
    book.NumberSRC(25, 50, 5, amount);
    const double termOrLife = book.NumberSRC(25, 67, 5);
    ASSERT_NEAR(termOrLife, termOrLifeAnnuity(t, x, n, i), kFifthPlace);
    const double termCertain = book.NumberSRC(25, 65, 5);
    ASSERT_NEAR(termCertain, (1 - std::pow(1 + i, -n)) / i, kFifthPlace);
    for (const bool toEstate : {true, false}) {
        book.NumberSRC(25, 18, 4, toEstate ? 1 : 0);
        for (int f = 0; f < 4; ++f) {
            const int p = perYear[f];
            for (const bool atStart : {false, true}) {
                book.NumberSRC(25, 10, 4, f + 1);
                book.NumberSRC(25, 12, 4, atStart ? 2 : 1);
                const std::string where =
                    std::string("GRA_Trm ") + (toEstate ? "to the estate, " : "for life, ") +
                    std::to_string(p) + " a year at the " + (atStart ? "start" : "end");
                const double adjustment = atStart && toEstate ? tableJ(i, p) : tableK(i, p);
                EXPECT_NEAR(book.NumberSRC(25, 63, 5), adjustment, 1e-12) << where;
                EXPECT_EQ(book.NumberSRC(25, 69, 5),
                          std::round(amount * (toEstate ? adjustment * termCertain
                                                        : adjustment * termOrLife +
                                                              (atStart ? 1.0 / p : 0))))
                    << where;
            }
        }
    }
}

// A grantor retained annuity valued by 26 CFR 25.2702-3(e): a 2-year GRAT of
// $1,000,000 paying $520,000 a year at the end of each year at 5 %. Paid to the estate if the
// grantor dies (Example 5): the term-certain factor 1.85941 (Table B, 2 years at 5 %) gives a
// retained annuity of 966,893 and a gift of 33,107. Stopping at the grantor's death (Example 6):
// the factor for the term or the earlier death, the reversion counting as 0. The payment
// schedule shows each year's payments discounted as they are paid.
TEST_F(TrustFactorTest, GrantorRetainedAnnuityAsTheRegulationsExamples) {
    const LifeTable& t = table90cm();
    const int x = 70;
    const int n = 2;
    const double i = 0.05;
    valueGrat(x, n, 5.0);
    book.NumberSRC(25, 49, 5, 1000000);
    book.NumberSRC(25, 50, 5, 520000);

    // The template's default is Example 5, and the sheet says which case it shows.
    EXPECT_EQ(book.NumberSRC(25, 18, 4), 1);
    EXPECT_NEAR(book.NumberSRC(25, 65, 5), 1.85941, 1e-12);
    EXPECT_EQ(book.NumberSRC(25, 69, 5), 966893);
    EXPECT_EQ(book.NumberSRC(25, 71, 5), 33107);
    EXPECT_NE(book.TextSRC(25, 68, 3).find("Ex. 5"), std::string::npos);
    // The schedule: two years of $520,000, worth 495,238 and 471,655, together the annuity.
    EXPECT_EQ(book.NumberSRC(25, 52, 3), 520000);
    EXPECT_EQ(book.NumberSRC(25, 53, 3), 520000);
    EXPECT_EQ(book.NumberSRC(25, 54, 3), 0);
    EXPECT_NEAR(book.NumberSRC(25, 52, 4), 0.952381, 1e-12);
    EXPECT_NEAR(book.NumberSRC(25, 53, 4), 0.907029, 1e-12);
    EXPECT_EQ(book.NumberSRC(25, 52, 5) + book.NumberSRC(25, 53, 5), 966893);

    book.NumberSRC(25, 18, 4, 0);
    const double termOrLife = termOrLifeAnnuity(t, x, n, i);
    EXPECT_NEAR(book.NumberSRC(25, 67, 5), termOrLife, kFifthPlace);
    EXPECT_EQ(book.NumberSRC(25, 69, 5), std::round(520000 * book.NumberSRC(25, 67, 5)));
    EXPECT_EQ(book.NumberSRC(25, 71, 5), 1000000 - book.NumberSRC(25, 69, 5));
    EXPECT_NE(book.TextSRC(25, 68, 3).find("Ex. 6"), std::string::npos);

    // Paid quarterly at the start of each quarter, each year's discount factor is that of its
    // four payments: worked out here payment by payment.
    book.NumberSRC(25, 10, 4, 3);
    book.NumberSRC(25, 12, 4, 2);
    for (int year = 1; year <= 10; ++year) {
        EXPECT_NEAR(book.NumberSRC(25, 51 + year, 4),
                    std::round(std::pow(1 + i, -(year - 1)) * yearOfPayments(i, 4, true) * 1e6) /
                        1e6,
                    1e-12)
            << "year " << year;
    }
}

// A grantor retained unitrust valued by 26 CFR 25.2702-3(e): $1,000,000 put in trust on 1 January
// 2024 (2010CM), paying 10 % of its yearly value, at a section 7520 rate of 5 %. The payout is
// adjusted by Table F for the frequency and the months to the first payment, and each factor is
// interpolated between the table rates a fifth of a per cent apart around it. Paid to the estate
// if the grantor dies within the term (Example 5, the box ticked, the template's choice): a term
// certain, the retained interest 1 minus the remainder factor of Table D. Stopping at the
// grantor's death (Example 6): the term or the earlier death, as the sheet valued every grantor
// unitrust before. The expected values are worked out here: Table F payment by payment, Table D
// as what the payouts leave year by year, the interest for the term or the earlier death
// straight from the life table; and each row's gifts, worked out by hand, hold those sums too.
TEST_F(TrustFactorTest, GrantorRetainedUnitrustAsTheRegulationsExamples) {
    const LifeTable& t = lifeTable(kTables[3]);
    const double property = 1000000;
    const double payout = 10; // per cent
    const double i = 0.05;
    struct Case {
        const char* what;
        int x, n;
        int item, perYear;    // the frequency list's item and the payments a year
        const char* firstPay; // the first payment
        int months;           // full months from the transfer to the first payment
        double giftTermCertain, giftTermOrDeath;
    };
    const Case cases[] = {
        {"age 70, 10 years, yearly at the end", 70, 10, 1, 1, "12/31/2024", 12, 367584, 429835},
        {"age 60, 2 years, yearly at the end", 60, 2, 1, 1, "12/31/2024", 12, 818592, 820176},
        {"age 70, 10 years, quarterly at the start", 70, 10, 3, 4, "1/1/2024", 0, 355722, 418709},
        {"age 70, 10 years, quarterly at the end", 70, 10, 3, 4, "3/31/2024", 3, 360457, 423153},
    };
    // The template's choice is Example 5, in the cell and on the box.
    EXPECT_EQ(book.NumberSRC(26, 18, 4), 1);
    const wb::ObjectId box = book.objects(26).objectId("chkGRU_TrmToEstate");
    ASSERT_NE(box, 0);
    EXPECT_EQ(book.objects(26).object(box).value, 1);
    int linkSheet = 0, linkRow = 0, linkCol = 0;
    ASSERT_TRUE(book.linkedCell(box, linkSheet, linkRow, linkCol));
    EXPECT_EQ(std::tuple(linkSheet, linkRow, linkCol), std::tuple(26, 18, 4));

    for (const Case& c : cases) {
        const std::string where = c.what;
        book.EntrySRC(26, 38, 4, "1/1/2024");
        book.EntrySRC(26, 39, 4, "1/1/" + std::to_string(2024 - c.x));
        book.EntrySRC(26, 42, 4, c.firstPay);
        put("dcGRU_TrmTerm", c.n);
        put("dcGRU_TrmRate", 5.0);
        book.NumberSRC(26, 10, 4, c.item);
        store("dGRU_TrmMonths", c.months);
        book.NumberSRC(26, 51, 5, property);
        book.NumberSRC(26, 52, 5, payout);
        ASSERT_EQ(get("dcGRU_TrmInitAge"), c.x) << where;
        ASSERT_EQ(book.TextSRC(26, 16, 4), "2010CM") << where;

        // Table F: a year's p payments of 1/p, the first m months after the transfer.
        const double tableF =
            round6(std::pow(1 + i, -c.months / 12.0) * yearOfPayments(i, c.perYear, true));
        const double adjusted = std::round(payout * tableF * 1000) / 1000; // per cent
        const double low = std::floor(adjusted * 5 + 1e-9) / 5;
        const double high = low + 0.2;
        const double weight = (adjusted - low) / (high - low);
        EXPECT_NEAR(book.NumberSRC(26, 54, 5), tableF, 1e-12) << where;
        EXPECT_NEAR(book.NumberSRC(26, 56, 5), adjusted, 1e-9) << where;
        ASSERT_NEAR(get("dcGRU_TrmLowRate"), low, 1e-9) << where;

        // Table D: what n yearly payouts at the rate leave of the trust.
        const auto tableD = [&](double percent) {
            double left = 1;
            for (int year = 0; year < c.n; ++year) {
                left *= 1 - percent / 100;
            }
            return round6(left);
        };
        const double remainder = round6(tableD(low) - weight * (tableD(low) - tableD(high)));
        const auto forLife = [&](double percent) {
            return round6(termOrLifeUnitrust(t, c.x, c.n, percent / 100));
        };
        const double kept = round6(forLife(low) - weight * (forLife(low) - forLife(high)));
        EXPECT_EQ(property - std::round(property * (1 - remainder)), c.giftTermCertain) << where;
        EXPECT_EQ(property - std::round(property * kept), c.giftTermOrDeath) << where;

        // The sums Recalc Trust stores for the term or the earlier death, at the two rates.
        const auto initDeaths = deathsOneLife(t, c.x);
        const auto termDeaths = deathsOneLife(t, c.x + c.n);
        store("dGRU_TrmInitAge_Sigma1", unitrustSum(initDeaths, low / 100));
        store("dGRU_TrmInitAge_Sigma2", unitrustSum(initDeaths, high / 100));
        store("dGRU_TrmTermAge_Sigma1", unitrustSum(termDeaths, low / 100));
        store("dGRU_TrmTermAge_Sigma2", unitrustSum(termDeaths, high / 100));

        for (const bool toEstate : {true, false}) {
            book.NumberSRC(26, 18, 4, toEstate ? 1 : 0);
            const std::string which = where + (toEstate ? ", to the estate" : ", for life");
            // Side by side: the term certain in column D, the term or death in column E.
            EXPECT_NEAR(book.NumberSRC(26, 62, 4), 1 - tableD(low), 1e-12) << which;
            EXPECT_NEAR(book.NumberSRC(26, 64, 4), 1 - tableD(high), 1e-12) << which;
            EXPECT_NEAR(book.NumberSRC(26, 66, 4), 1 - remainder, 1e-12) << which;
            EXPECT_NEAR(book.NumberSRC(26, 66, 5), kept, 1e-12) << which;
            EXPECT_NE(book.TextSRC(26, 67, 3).find(toEstate ? "Ex. 5" : "Ex. 6"), std::string::npos)
                << which;
            const double gift = toEstate ? c.giftTermCertain : c.giftTermOrDeath;
            EXPECT_EQ(book.NumberSRC(26, 68, 5), property - gift) << which;
            EXPECT_EQ(book.NumberSRC(26, 70, 5), gift) << which;
        }
        book.NumberSRC(26, 18, 4, 1);
    }
}

// The test of exhaustion (Rev. Rul. 77-374) counts the whole years for which the property,
// earning the section 7520 rate, pays the annuity as it is paid: found here by adding up the
// discounted payments year by year. Paid at the start of each period, the property runs out
// sooner. The annuity for those years follows the timing as the annuity itself does.
TEST_F(TrustFactorTest, ExhaustionFollowsThePaymentTiming) {
    const double property = 1000000;
    const double annuity = 80000;
    const double i = 0.06;
    const auto wholeYears = [&](int p, bool atStart) {
        int years = 0;
        double paid = 0;
        for (;;) {
            const double year = annuity * std::pow(1 + i, -years) * yearOfPayments(i, p, atStart);
            if (paid + year > property) {
                return years;
            }
            paid += year;
            ++years;
        }
    };
    const struct {
        const char* stem;
        int sheet;
        const char* factor; // the annuity factor for those years, typed over here
        int valueRow;       // the annuity for those years, column E
    } sheets[] = {{"CRA_One", 11, "dcCRA_OneLn7b", 71},
                  {"CLA_One", 17, "dcCLA_OneLn7b", 72},
                  {"CRA_Two", 12, "dcCRA_TwoLn9b", 77},
                  {"CLA_Two", 18, "dcCLA_TwoLn9b", 77}};
    const double factor = 11.2345;
    for (const auto& s : sheets) {
        const std::string stem = s.stem;
        put("dc" + stem + "Ln1", property);
        put("dc" + stem + "Ln2", annuity);
        put("dc" + stem + "Rate", 6.0);
        put(s.factor, factor);
        const struct { int item, p; } frequencies[] = {{1, 1}, {2, 2}, {3, 4}};
        for (const auto& [item, p] : frequencies) {
            for (const bool atStart : {false, true}) {
                book.NumberSRC(s.sheet, 10, 4, item);
                book.NumberSRC(s.sheet, 12, 4, atStart ? 2 : 1);
                const std::string where = stem + " " + std::to_string(p) + " a year at the " +
                                          (atStart ? "start" : "end");
                EXPECT_EQ(get("dc" + stem + "WholeYrs"), wholeYears(p, atStart)) << where;
                EXPECT_EQ(book.NumberSRC(s.sheet, s.valueRow, 5),
                          std::round(annuity * (tableK(i, p) * factor + (atStart ? 1.0 / p : 0))))
                    << where;
            }
        }
    }
}

// A charitable remainder annuity trust whose beneficiary is more than 5 % likely to outlive the
// property (Rev. Rul. 77-374) earns no deduction: the remainder line shows 0 and the line under
// it says so, within the printed range; a trust that passes shows its remainder and no word.
TEST_F(TrustFactorTest, NoDeductionForATrustThatFailsTheExhaustionTest) {
    const struct {
        const char* stem;
        int sheet, remainderRow, testRow;
        const char* printRange; // the page that holds the deduction
    } sheets[] = {{"CRA_One", 11, 59, 66, "dcCRA_OneRptP2"},
                  {"CRA_Two", 12, 63, 70, "dcCRA_TwoRptP2"}};
    const LifeTable& t = table90cm();
    for (const auto& s : sheets) {
        const std::string stem = s.stem;
        put("dc" + stem + "Age1", 60);
        if (stem == "CRA_Two") {
            put("dcCRA_TwoAge2", 62);
        }
        put("dc" + stem + "Rate", 2.2);
        put("dc" + stem + "Ln1", 1000000);
        store("d" + stem + "Sigma",
              annuitySum(stem == "CRA_One" ? deathsOneLife(t, 60) : deathsTwoLives(t, 60, 62),
                         0.022));
        const int warningRow = s.remainderRow + 1;
        // 10 % a year runs the property out in eleven years, which a 60-year-old outlives.
        put("dc" + stem + "Ln2", 100000);
        EXPECT_EQ(book.TextSRC(s.sheet, s.testRow, 5), "Fails") << stem;
        EXPECT_EQ(book.NumberSRC(s.sheet, s.remainderRow, 5), 0) << stem;
        EXPECT_NE(book.TextSRC(s.sheet, warningRow, 3).find("NO CHARITABLE DEDUCTION"),
                  std::string::npos)
            << stem;
        const auto range = s_source->names();
        const auto it = std::find_if(range.begin(), range.end(),
                                     [&](const auto& n) { return n.name == s.printRange; });
        ASSERT_NE(it, range.end()) << s.printRange;
        EXPECT_LE(it->range.first.row, warningRow) << s.printRange;
        EXPECT_GE(it->range.last.row, warningRow) << s.printRange;
        // 2 % a year never exhausts it.
        put("dc" + stem + "Ln2", 20000);
        EXPECT_EQ(book.TextSRC(s.sheet, s.testRow, 5), "Passes") << stem;
        const double presentValue = book.NumberSRC(s.sheet, s.remainderRow - 2, 5);
        EXPECT_GT(presentValue, 0) << stem;
        EXPECT_EQ(book.NumberSRC(s.sheet, s.remainderRow, 5), 1000000 - presentValue) << stem;
        EXPECT_EQ(book.TextSRC(s.sheet, warningRow, 3), "") << stem;
    }
}

// What cannot be is refused on every trust sheet by the cell's own rule: an age below 0 or past
// the tables' last age with anyone alive (109), a rate at or below 0 or above 100 %, a term
// under a year, a date that is no date. A date that does not fit the sheet's others is taken
// (the sheet's note and Recalc Trust say so), except on the grantor unitrust, whose dates
// still compare: a first payment before the transfer (or a transfer after it), a birth date
// that gives an age outside 0 to 109 at the valuation date.
TEST_F(TrustFactorTest, ImpossibleInputsAreRefusedOnEveryTrustSheet) {
    struct Entry {
        const char* entry;
        bool valid;
    };
    const std::map<std::string, std::vector<Entry>> byTag = {
        {"AgeErr", {{"-1", false}, {"0", true}, {"109", true}, {"110", false}, {"45.5", false}}},
        {"RateErr",
         {{"0", false}, {"-1", false}, {"0.01", true}, {"100", true}, {"100.01", false}}},
        {"TermErr", {{"0", false}, {"1", true}, {"2.5", false}, {"30", true}}},
        {"BirthDateErr",
         {{"7/1/2020", false}, {"6/30/2020", true}, {"1/1/1915", true}, {"1/1/1905", false}}},
        {"DateErr",
         {{"7/1/2020", true},
          {"6/29/2020", true},
          {"1/1/1905", true},
          {"soon", false},
          {"0", false}}},
    };
    std::map<std::string, int> checked;
    for (const auto& n : s_source->names()) {
        const bool trustSheet = n.sheet >= 11 && n.sheet <= 32 && n.sheet != 28;
        if (!trustSheet || n.kind != NameKind::Cell) {
            continue;
        }
        const Place p = place(n.name);
        const wb::CellFormat& format = book.cellFormat(p.sheet, p.row, p.col);
        const std::string tag(format.validation().tag());
        if (format.protection().locked) {
            continue;
        }
        // Every rate, term and typed age of the trust sheets, and every date, has its tag.
        const std::string name = n.name;
        if (name.ends_with("Rate")) {
            EXPECT_EQ(tag, "RateErr") << name;
        } else if (name.ends_with("Term")) {
            EXPECT_EQ(tag, "TermErr") << name;
        } else if (std::regex_search(name, std::regex("Age\\d$"))) {
            EXPECT_EQ(tag, "AgeErr") << name;
        }
        if (tag == "PayDateErr" || tag == "BirthDateErr" || tag == "DateErr") {
            // The sheet's dates: "dcCRU_One" of dcCRU_One1stPay, dcCRU_OneTDate, dcCRU_OneBDate1.
            const std::size_t suffix = name.ends_with("TDate") ? 5 : 6;
            const std::string base = name.substr(0, name.size() - suffix);
            book.EntrySRC(p.sheet, place(base + "TDate").row, place(base + "TDate").col,
                          "6/30/2020");
            if (s_places->contains(base + "1stPay")) {
                const Place pay = place(base + "1stPay");
                book.EntrySRC(pay.sheet, pay.row, pay.col, "6/30/2020");
            }
        }
        std::vector<Entry> entries;
        if (tag == "PayDateErr") {
            entries = {{"6/30/2020", true}, {"soon", false}};
            entries.push_back({name.ends_with("1stPay") ? "6/29/2020" : "7/1/2020", false});
        } else if (byTag.contains(tag)) {
            entries = byTag.at(tag);
        } else {
            continue;
        }
        ++checked[tag];
        for (const Entry& e : entries) {
            EXPECT_EQ(book.entryIsValid(p.sheet, p.row, p.col, e.entry), e.valid)
                << name << " typed " << e.entry;
        }
    }
    // Ages typed over on 12 sheets (two on the 5 two-life sheets), terms on the 7 named term
    // sheets; the dates of the trust sheets (47: 20 dates of birth, 14 transfer and first
    // payment dates of the 7 unitrust sheets, the transfer dates of the 13 other sheets), each
    // a date in itself, in any order; the section 7520 rates of the 18 sheets that
    // take one, the payouts of the 6 unitrusts and the funds' rates of return (the grantor
    // unitrust's payout and the term annuity's term carry the same rules unnamed).
    EXPECT_EQ(checked["AgeErr"], 17);
    EXPECT_EQ(checked["TermErr"], 7);
    EXPECT_EQ(checked["DateErr"], 47);
    EXPECT_EQ(checked["RateErr"], 26);
}

// The regulation's worked example of a term unitrust (26 CFR 1.664-4(e)): 8 % paid quarterly,
// the first payment three months after the valuation date, at a section 7520 rate of 9.6 %:
// Table F factor .944628, adjusted payout rate 7.557 %, factors .397495 and .387314 at 7.4 %
// and 7.6 % for 12 years, interpolated .389503, remainder of $100,000 worth $38,950.
TEST_F(TrustFactorTest, UnitrustPayoutRateAsTheRegulationsExample) {
    put("dcCRU_TrmTerm", 12);
    put("dcCRU_TrmLn1", 100000);
    put("dcCRU_TrmLn2", 8);
    put("dcCRU_TrmRate", 9.6);
    book.NumberSRC(16, 10, 4, 3); // quarterly
    store("dCRU_TrmMonths", 3);
    // Every unitrust sheet's Table F line gives the example's factor.
    const struct {
        const char* stem;
        int sheet, tableFRow;
    } unitrusts[] = {{"CRU_One", 14, 54}, {"CRU_Two", 15, 59}, {"CRU_Trm", 16, 55},
                     {"CLU_One", 20, 55}, {"CLU_Two", 21, 59}, {"CLU_Trm", 22, 55},
                     {"GRU_Trm", 26, 54}};
    for (const auto& u : unitrusts) {
        const std::string stem = u.stem;
        put("dc" + stem + "Rate", 9.6);
        book.NumberSRC(u.sheet, 10, 4, 3);
        store("d" + stem + "Months", 3);
        EXPECT_NEAR(book.NumberSRC(u.sheet, u.tableFRow, 5), 0.944628, 1e-12) << stem;
    }
    EXPECT_NEAR(book.NumberSRC(16, 57, 5), 0.07557, 1e-12);
    EXPECT_NEAR(get("dcCRU_TrmLn5"), 0.074, 1e-12);
    EXPECT_NEAR(get("dcCRU_TrmLn6"), 0.397495, 1e-12);
    EXPECT_NEAR(get("dcCRU_TrmLn8"), 0.387314, 1e-12);
    EXPECT_NEAR(book.NumberSRC(16, 69, 5), 0.389503, 1e-12);
    EXPECT_EQ(get("dcCRU_TrmRemInt"), 38950);
}

} // namespace
