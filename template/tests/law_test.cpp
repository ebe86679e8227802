// The transfer tax law of every year as the template applies it, against the statute's own
// figures written out here: the rate schedule of each period as the Code prints it, the
// exclusions, exemptions, limits and the state death tax credit table.
#include "templatesource/compiler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace templatesource;

namespace {

std::filesystem::path templateDir() {
    const char* root = std::getenv("DNMC_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "template";
}

// --- the statute ---------------------------------------------------------------------------

struct Bracket {
    double over;
    double base;
    double rate; // per cent on the excess
};

// IRC 2001(c)(1): the brackets every period shares, up to $500,000.
const std::vector<Bracket> kFirstBrackets = {
    {0, 0, 18},          {10000, 1800, 20},   {20000, 3800, 22},
    {40000, 8200, 24},   {60000, 13000, 26},  {80000, 18200, 28},
    {100000, 23800, 30}, {150000, 38800, 32}, {250000, 70800, 34},
};

/// The unified rate schedule of the year as the statute of that year prints it: before 2002
/// the original table (with the 5 % surtax, below); EGTRRA 511 for 2002 to 2009; TRA 2010
/// 302(a) for 2010 to 2012; ATRA 101(c) from 2013.
std::vector<Bracket> scheduleOf(int year) {
    std::vector<Bracket> s = kFirstBrackets;
    auto add = [&](std::initializer_list<Bracket> more) { s.insert(s.end(), more); };
    if (year >= 2010 && year <= 2012) {
        add({{500000, 155800, 35}});
        return s;
    }
    if (year >= 2013) {
        add({{500000, 155800, 37}, {750000, 248300, 39}, {1000000, 345800, 40}});
        return s;
    }
    add({{500000, 155800, 37},
         {750000, 248300, 39},
         {1000000, 345800, 41},
         {1250000, 448300, 43},
         {1500000, 555800, 45}});
    if (year >= 2007) {
        return s; // 2007 to 2009: 45 % over $1,500,000
    }
    if (year >= 2003) {
        add({{2000000, 780800, 49.0 - (year - 2003)}}); // 49, 48, 47, 46 % over $2,000,000
        return s;
    }
    add({{2000000, 780800, 49}});
    if (year == 2002) {
        add({{2500000, 1025800, 50}});
        return s;
    }
    add({{2500000, 1025800, 53}, {3000000, 1290800, 55}});
    return s;
}

/// Tentative tax of IRC 2001(c) on an amount, in the year: the schedule, and before 2002 the
/// 5 % of 2001(c)(2) on the part between $10,000,000 and $17,184,000.
double tentativeTax(double amount, int year) {
    const auto s = scheduleOf(year);
    const Bracket* b = &s.front();
    for (const auto& bracket : s) {
        if (amount >= bracket.over) {
            b = &bracket;
        }
    }
    double tax = b->base + (amount - b->over) * b->rate / 100;
    if (year <= 2001) {
        tax += std::max(0.0, std::min(amount, 17184000.0) - 10000000) * 5 / 100;
    }
    return tax;
}

/// The figures of one year (IRC 2010(c), 2505(a), 2631(c), 2641, 2503(b), 2031(c)(3),
/// 2011(b)(2), 2057(a)(2)).
struct YearLaw {
    int year;
    double basicExclusion, giftExclusion, gstExemption, gstRate, annualExclusion;
    double easementLimit, creditShare, familyBusinessLimit;
};

const std::vector<YearLaw> kYears = {
    {1999, 650000, 650000, 1010000, 55, 10000, 200000, 1, 675000},
    {2000, 675000, 675000, 1030000, 55, 10000, 300000, 1, 675000},
    {2001, 675000, 675000, 1060000, 55, 10000, 400000, 1, 675000},
    {2002, 1000000, 1000000, 1100000, 50, 11000, 500000, 0.75, 675000},
    {2003, 1000000, 1000000, 1120000, 49, 11000, 500000, 0.50, 675000},
    {2004, 1500000, 1000000, 1500000, 48, 11000, 500000, 0.25, 0},
    {2005, 1500000, 1000000, 1500000, 47, 11000, 500000, 0, 0},
    {2006, 2000000, 1000000, 2000000, 46, 12000, 500000, 0, 0},
    {2007, 2000000, 1000000, 2000000, 45, 12000, 500000, 0, 0},
    {2008, 2000000, 1000000, 2000000, 45, 12000, 500000, 0, 0},
    {2009, 3500000, 1000000, 3500000, 45, 13000, 500000, 0, 0},
    {2010, 5000000, 1000000, 5000000, 0, 13000, 500000, 0, 0},
    {2011, 5000000, 5000000, 5000000, 35, 13000, 500000, 0, 0},
    {2012, 5120000, 5120000, 5120000, 35, 13000, 500000, 0, 0},
    {2013, 5250000, 5250000, 5250000, 40, 14000, 500000, 0, 0},
    {2014, 5340000, 5340000, 5340000, 40, 14000, 500000, 0, 0},
    {2015, 5430000, 5430000, 5430000, 40, 14000, 500000, 0, 0},
    {2016, 5450000, 5450000, 5450000, 40, 14000, 500000, 0, 0},
    {2017, 5490000, 5490000, 5490000, 40, 14000, 500000, 0, 0},
    {2018, 11180000, 11180000, 11180000, 40, 15000, 500000, 0, 0},
    {2019, 11400000, 11400000, 11400000, 40, 15000, 500000, 0, 0},
    {2020, 11580000, 11580000, 11580000, 40, 15000, 500000, 0, 0},
    {2021, 11700000, 11700000, 11700000, 40, 15000, 500000, 0, 0},
    {2022, 12060000, 12060000, 12060000, 40, 16000, 500000, 0, 0},
    {2023, 12920000, 12920000, 12920000, 40, 17000, 500000, 0, 0},
    {2024, 13610000, 13610000, 13610000, 40, 18000, 500000, 0, 0},
    {2025, 13990000, 13990000, 13990000, 40, 19000, 500000, 0, 0},
    {2026, 15000000, 15000000, 15000000, 40, 19000, 500000, 0, 0},
};

const YearLaw& lawOf(int year) {
    for (const auto& y : kYears) {
        if (y.year == year) {
            return y;
        }
    }
    throw std::out_of_range("no law for the year");
}

/// Maximum credit for state death taxes, IRC 2011(b), on the adjusted taxable estate.
double maximumStateCredit(double adjustedTaxableEstate) {
    static const std::vector<Bracket> table = {
        {0, 0, 0},
        {40000, 0, 0.8},
        {90000, 400, 1.6},
        {140000, 1200, 2.4},
        {240000, 3600, 3.2},
        {440000, 10000, 4.0},
        {640000, 18000, 4.8},
        {840000, 27600, 5.6},
        {1040000, 38800, 6.4},
        {1540000, 70800, 7.2},
        {2040000, 106800, 8.0},
        {2540000, 146800, 8.8},
        {3040000, 190800, 9.6},
        {3540000, 238800, 10.4},
        {4040000, 290800, 11.2},
        {5040000, 402800, 12.0},
        {6040000, 522800, 12.8},
        {7040000, 650800, 13.6},
        {8040000, 786800, 14.4},
        {9040000, 930800, 15.2},
        {10040000, 1082800, 16.0},
    };
    const Bracket* b = &table.front();
    for (const auto& bracket : table) {
        if (adjustedTaxableEstate >= bracket.over) {
            b = &bracket;
        }
    }
    return b->base + (adjustedTaxableEstate - b->over) * b->rate / 100;
}

double dollars(double x) {
    return std::round(x);
}

/// Net estate tax of a first spouse's estate with no deductions but those given: the tentative
/// tax less the applicable credit on the exclusion, less the state death tax credit of the
/// year (the federal credit, the template's default method).
double netEstateTax(double taxable, double exclusion, int year) {
    const YearLaw& law = lawOf(year);
    const double afterCredit = std::max(0.0, dollars(tentativeTax(taxable, year)) -
                                                 dollars(tentativeTax(exclusion, year)));
    const double stateCredit =
        std::min(afterCredit, dollars(dollars(maximumStateCredit(std::max(0.0, taxable - 60000))) *
                                      law.creditShare));
    return afterCredit - stateCredit;
}

/// The net gift G of a first gift whose donee pays the tax: G + tax(G) = the gross taxable
/// gift, tax(G) being the tentative tax on G less the year's whole credit. Found by bisection,
/// as G + tax(G) only grows with G.
double netGiftOf(double gross, int year) {
    const double credit = tentativeTax(lawOf(year).giftExclusion, year);
    double low = 0, high = gross;
    for (int step = 0; step < 100; ++step) {
        const double g = (low + high) / 2;
        (g + std::max(0.0, tentativeTax(g, year) - credit) < gross ? low : high) = g;
    }
    return low;
}

// --- the workbook --------------------------------------------------------------------------

// Sheets and cells the cases use.
constexpr int kEstate = 2, kEstateSub = 3, kProof = 5, kStateTable = 7, kGift = 8, kGst = 33,
              kTotalGst = 34, kNetGift = 35, kGstExempt = 36;

class LawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_source = new TemplateSource(readTemplateSource(templateDir()));
    }
    static void TearDownTestSuite() { delete s_source; }

    LawTest() : book(buildWorkbook(*s_source)) {}

    void date(int sheet, int row, int col, int year) {
        book.EntrySRC(sheet, row, col, "6/30/" + std::to_string(year));
    }
    double at(int sheet, int row, int col) { return book.NumberSRC(sheet, row, col); }
    /// A first spouse's estate: gross estate, adjusted taxable gifts, year of death.
    void estate(double gross, double gifts, int year) {
        book.NumberSRC(kEstateSub, 32, 3, gross); // schedule A of the gross estate
        book.NumberSRC(kEstate, 25, 4, gifts);
        date(kEstate, 4, 4, year);
    }

    static TemplateSource* s_source;
    wb::Workbook book;
};

TemplateSource* LawTest::s_source = nullptr;

// The delivered template, nothing typed yet: every blank amount counts as 0 (MIN and MAX
// leave blank cells out, which would put another amount in their place).
TEST_F(LawTest, BlankInputsCountAsNothing) {
    EXPECT_EQ(at(kEstate, 43, 4), 0);
    EXPECT_EQ(at(kGift, 16, 3), 0);
    EXPECT_EQ(at(kGift, 24, 3), 0);
    EXPECT_EQ(at(kNetGift, 10, 3), 0);
    EXPECT_EQ(at(kNetGift, 15, 3), 0);
    book.NumberSRC(kGst, 3, 3, 1000000);
    EXPECT_EQ(at(kGst, 9, 3), 1) << "nothing allocated: inclusion ratio 1";
    book.NumberSRC(kTotalGst, 3, 3, 1000000);
    EXPECT_EQ(at(kTotalGst, 7, 3), 1);
    book.NumberSRC(kGstExempt, 4, 4, 1000000);
    EXPECT_EQ(at(kGstExempt, 4, 7), 1);
    book.NumberSRC(29, 140, 7, 2);
    book.NumberSRC(29, 128, 6, 800000);
    EXPECT_EQ(at(29, 136, 6), 0) << "method 2 with no dollar amount gives no marital deduction";
}

// Section 303 reads each spouse's column of the estate worksheet, so the survivor it shows is
// the one the worksheet, the proof schedule and the chart show: what passes from the first
// estate counts for the survivor once the preparer puts it into the survivor's gross estate.
TEST_F(LawTest, Section303ShowsEachSpouseAsTheWorksheetDoes) {
    constexpr int kSec303 = 37, kChart = 29;
    date(kEstate, 4, 4, 2024);
    date(kEstate, 4, 5, 2025);
    struct Spouse {
        int col; // of the worksheet: D first to die, E survivor
        double schedule, funeral, debts, mortgages, losses, gst;
    };
    for (const Spouse& s : {Spouse{4, 30000000, 300000, 200000, 150000, 60000, 90000},
                            Spouse{5, 3000000, 40000, 25000, 0, 10000, 0}}) {
        book.NumberSRC(kEstateSub, 32, s.col - 1, s.schedule);
        book.NumberSRC(kEstateSub, 5, s.col - 1, s.funeral);
        book.NumberSRC(kEstate, 9, s.col, s.debts);
        book.NumberSRC(kEstate, 10, s.col, s.mortgages);
        book.NumberSRC(kEstate, 12, s.col, s.losses);
        book.NumberSRC(kEstate, 45, s.col, s.gst);
    }
    book.NumberSRC(kChart, 140, 7, 2); // a dollar amount of the residual to the survivor
    book.NumberSRC(kChart, 132, 5, 5000000);
    ASSERT_GT(at(kProof, 10, 3), 0) << "the first estate leaves something to the survivor";
    ASSERT_GT(at(kEstate, 43, 4), 0) << "the first estate pays a tax";
    for (int col : {4, 5}) {
        SCOPED_TRACE(col == 4 ? "first to die" : "survivor");
        const int sec303 = col - 1; // C and D
        EXPECT_EQ(at(kSec303, 2, sec303), at(kEstate, 6, col));
        EXPECT_EQ(at(kSec303, 3, sec303), at(kEstate, 8, col) + at(kEstate, 9, col) +
                                              at(kEstate, 10, col) + at(kEstate, 12, col));
        EXPECT_EQ(at(kSec303, 10, sec303), at(kEstate, 43, col));
        EXPECT_EQ(at(kSec303, 11, sec303), at(kEstate, 31, col));
        EXPECT_EQ(at(kSec303, 12, sec303), at(kEstate, 45, col));
        EXPECT_EQ(at(kSec303, 13, sec303), at(kEstate, 8, col));
        EXPECT_EQ(at(kSec303, 2, sec303), at(kProof, 4, col - 1));
        book.NumberSRC(kChart, 29, 3, col - 3); // the chart's estate: 1 first, 2 survivor
        EXPECT_EQ(at(kSec303, 2, sec303), at(kChart, 31, 3));
        EXPECT_EQ(at(kSec303, 10, sec303) + at(kSec303, 12, sec303), at(kChart, 34, 3));
    }
    EXPECT_EQ(at(kSec303, 2, 4), 3000000) << "the survivor's own estate, nothing added";
}

// Net estate tax of a death in each year at several estates, with and without adjusted
// taxable gifts (state death taxes by the federal credit, the template's default method).
TEST_F(LawTest, NetEstateTaxInEveryYear) {
    for (int year = 1999; year <= 2026; ++year) {
        const YearLaw& law = lawOf(year);
        for (double taxable : {900000.0, 3500000.0, 12000000.0, 30000000.0}) {
            for (double gifts : {0.0, 2000000.0}) {
                estate(taxable, gifts, year);
                const double tentative = dollars(tentativeTax(taxable + gifts, year));
                const double credit = dollars(tentativeTax(law.basicExclusion, year));
                const double afterCredit = std::max(0.0, tentative - credit);
                const double stateCredit =
                    std::min(afterCredit,
                             dollars(dollars(maximumStateCredit(std::max(0.0, taxable - 60000))) *
                                     law.creditShare));
                const std::string where = std::to_string(year) + " estate " +
                                          std::to_string(taxable) + " gifts " +
                                          std::to_string(gifts);
                EXPECT_EQ(at(kEstate, 27, 4), tentative) << where;
                EXPECT_EQ(at(kEstate, 28, 4), credit) << where;
                EXPECT_EQ(at(kEstate, 32, 4), stateCredit) << where;
                EXPECT_EQ(at(kEstate, 43, 4), afterCredit - stateCredit) << where;
            }
        }
    }
}

// Gift tax on gifts of each year to one donee, with taxable gifts of earlier periods that
// used part of the credit: the tax on all gifts less the tax on the earlier ones, both at the
// year's rates, less the credit left.
TEST_F(LawTest, GiftTaxInEveryYearWithEarlierGifts) {
    for (int year = 1999; year <= 2026; ++year) {
        const YearLaw& law = lawOf(year);
        for (double gift : {400000.0, 2500000.0, 18000000.0}) {
            for (double earlier : {0.0, 1500000.0}) {
                const double creditUsed = dollars(
                    std::min(tentativeTax(earlier, year), tentativeTax(law.giftExclusion, year)));
                date(kGift, 2, 3, year);
                book.NumberSRC(kGift, 3, 3, gift);
                book.NumberSRC(kGift, 6, 3, law.annualExclusion);
                book.NumberSRC(kGift, 12, 3, earlier);
                book.NumberSRC(kGift, 18, 3, creditUsed);
                const double taxable = gift - law.annualExclusion;
                const double tax = dollars(tentativeTax(earlier + taxable, year)) -
                                   dollars(tentativeTax(earlier, year));
                const double creditLeft =
                    std::max(0.0, dollars(tentativeTax(law.giftExclusion, year)) - creditUsed);
                const std::string where = std::to_string(year) + " gift " + std::to_string(gift) +
                                          " earlier " + std::to_string(earlier);
                EXPECT_EQ(at(kGift, 17, 3), tax) << where;
                EXPECT_EQ(at(kGift, 20, 3), creditLeft) << where;
                EXPECT_EQ(at(kGift, 24, 3), std::max(0.0, tax - creditLeft)) << where;
            }
        }
    }
}

// The credit for state death taxes never exceeds the year's maximum, whatever the method;
// after 2004 there is no credit and the state tax is deducted instead (IRC 2058), which the
// proof schedule shows.
TEST_F(LawTest, StateDeathTaxCreditUnderEachMethodAtTheCap) {
    // A state table of a flat 20 %, far above the federal credit.
    book.NumberSRC(kStateTable, 52, 4, 0.2);
    book.NumberSRC(kStateTable, 53, 4, 0.2);
    const double taxable = 5000000;
    struct Case {
        int method;
        double stateTax; // before 2005; the case computes the year's reduced credit itself
    };
    const double fullCredit = dollars(maximumStateCredit(taxable - 60000));
    for (int year : {2001, 2002, 2003, 2004, 2005, 2012}) {
        const YearLaw& law = lawOf(year);
        const double cap = dollars(fullCredit * law.creditShare);
        for (const Case& c :
             {Case{0, cap}, Case{1, 0.2 * taxable}, Case{2, 2000000}, Case{3, fullCredit}}) {
            book.DefinedName("dStateDeathTaxMethod", std::to_string(c.method));
            book.DefinedName("dStDthCnst_H", "2000000");
            estate(taxable, 0, year);
            const std::string where = std::to_string(year) + " method " + std::to_string(c.method);
            EXPECT_EQ(at(kEstate, 31, 4), c.stateTax) << where;
            const double deduction = year >= 2005 ? c.stateTax : 0;
            const double tentative = dollars(tentativeTax(taxable - deduction, year));
            const double afterCredit =
                std::max(0.0, tentative - dollars(tentativeTax(law.basicExclusion, year)));
            const double credit = year >= 2005 ? 0 : std::min({c.stateTax, cap, afterCredit});
            EXPECT_EQ(at(kEstate, 32, 4), credit) << where;
            EXPECT_EQ(at(kEstate, 14, 4), deduction) << where;
            EXPECT_EQ(at(kProof, 18, 3), deduction) << where;
            EXPECT_EQ(at(kEstate, 43, 4), afterCredit - credit) << where;
        }
    }
}

// IRC 2057(a)(3): with a family-owned business deduction the exclusion is $625,000 plus the
// part of $675,000 the deduction leaves unused, never above the year's own amount; the
// deduction is refused above $675,000, and for deaths after 2003 at all.
TEST_F(LawTest, FamilyOwnedBusinessDeductionAndTheExclusion) {
    struct Case {
        int year;
        double deduction;
        double exclusion;
    };
    for (const Case& c :
         {Case{1999, 675000, 625000}, Case{2000, 300000, 675000}, Case{2002, 0, 1000000},
          Case{2003, 500000, 800000}, Case{2003, 675000, 625000}, Case{2003, 100000, 1000000}}) {
        estate(3000000, 0, c.year);
        book.NumberSRC(kEstate, 21, 4, c.deduction);
        const std::string where = std::to_string(c.year) + " " + std::to_string(c.deduction);
        EXPECT_EQ(at(kEstate, 29, 4), c.exclusion) << where;
        EXPECT_EQ(at(kEstate, 28, 4), dollars(tentativeTax(c.exclusion, c.year))) << where;
        EXPECT_EQ(at(kEstate, 24, 4), 3000000 - c.deduction) << where;
    }
    // The surviving spouse's column follows the surviving spouse's own date.
    date(kEstate, 4, 5, 2001);
    book.NumberSRC(kEstate, 21, 5, 675000);
    EXPECT_EQ(at(kEstate, 29, 5), 625000);
}

// Entries above the year's amount are refused, in every year, with the tag of the limits set
// by law: the conservation easement exclusion, the net gift's annual exclusion, the
// family-owned business deduction (nothing after 2003).
TEST_F(LawTest, AmountsAboveTheYearsLimitAreRefused) {
    struct Limit {
        const char* what;
        int sheet, row, col;  // the amount
        int dateRow, dateCol; // the date that decides the year
        double YearLaw::*limit;
    };
    const Limit limits[] = {
        {"easement, first spouse", kEstate, 16, 4, 4, 4, &YearLaw::easementLimit},
        {"easement, surviving spouse", kEstate, 16, 5, 4, 5, &YearLaw::easementLimit},
        {"annual exclusion of a net gift", kNetGift, 6, 3, 2, 3, &YearLaw::annualExclusion},
        {"family business, first spouse", kEstate, 21, 4, 4, 4, &YearLaw::familyBusinessLimit},
        {"family business, surviving spouse", kEstate, 21, 5, 4, 5, &YearLaw::familyBusinessLimit},
    };
    for (const Limit& l : limits) {
        EXPECT_EQ(std::string(book.cellFormat(l.sheet, l.row, l.col).validation().tag()),
                  "FamilyOwnedBusErr")
            << l.what;
        for (const YearLaw& law : kYears) {
            date(l.sheet, l.dateRow, l.dateCol, law.year);
            const int limit = static_cast<int>(law.*l.limit);
            const std::string where = std::string(l.what) + " in " + std::to_string(law.year);
            EXPECT_TRUE(book.entryIsValid(l.sheet, l.row, l.col, std::to_string(limit))) << where;
            EXPECT_FALSE(book.entryIsValid(l.sheet, l.row, l.col, std::to_string(limit + 1)))
                << where;
            EXPECT_FALSE(book.entryIsValid(l.sheet, l.row, l.col, "-1")) << where;
        }
    }
}

// A date changed after an amount was typed can lower the year's limit below it: the entry
// stays refused as typed, the worksheet uses no more than the new year allows, shows the
// amount used (or says it was limited where the view has no line to spare) and computes the
// tax on it. Each case types the amount in a year that allows it, then changes the date.
TEST_F(LawTest, AmountsLimitedToTheYearWhenTheDateChanges) {
    struct Cell {
        int row, col;
    };
    // Where a limited amount is typed and where the sheet shows what it does.
    struct Amount {
        int sheet;
        Cell date;
        bool yearOnly; // the date cell holds a year
        Cell typed, used, result;
        Cell note = {};             // where the sheet says it was limited, if not on a line
        const char* says = nullptr; // what it says then
    };
    const Amount easementH{kEstate, {4, 4}, false, {16, 4}, {18, 4}, {43, 4}};
    const Amount easementW{kEstate, {4, 5}, false, {16, 5}, {18, 5}, {43, 5}};
    const Amount familyBizH{kEstate, {4, 4}, false, {21, 4}, {22, 4}, {43, 4}};
    const Amount familyBizW{kEstate, {4, 5}, false, {21, 5}, {22, 5}, {43, 5}};
    const Amount netGiftExclusion{kNetGift, {2, 3}, false, {6, 3}, {7, 3}, {14, 3}};
    const char* const limitedRatio = "Inclusion ratio (line 5 limited to the year's exemption)";
    const Amount gstExemption{kGst, {2, 3}, true, {5, 3}, {7, 6}, {10, 3}, {9, 2}, limitedRatio};
    const Amount totalGstExemption{kTotalGst, {2, 3}, true, {4, 3}, {6, 3}, {9, 3}};
    const Amount totalGstRate{kTotalGst, {2, 3}, true, {5, 3}, {8, 3}, {9, 3}};
    const Amount allocation{kGstExempt, {4, 2}, false, {4, 5}, {4, 8}, {4, 7}, {4, 1}, "*"};

    // Every case's workbook: two estates, a net gift and a generation-skipping transfer.
    const double gross = 5000000, netGiftValue = 3000000, transfer = 20000000;
    const auto setUp = [&] {
        book = buildWorkbook(*s_source);
        book.NumberSRC(kEstateSub, 32, 3, gross);
        book.NumberSRC(kEstateSub, 32, 4, gross);
        book.NumberSRC(kNetGift, 3, 3, netGiftValue);
        book.NumberSRC(kGst, 3, 3, transfer);
        book.NumberSRC(kTotalGst, 3, 3, transfer);
        book.NumberSRC(kGstExempt, 4, 4, transfer);
    };
    const auto inclusionRatio = [&](double exemption) {
        return std::round((1 - exemption / transfer) * 1000) / 1000;
    };
    const auto gstTax = [&](double exemption, int year) {
        return dollars(transfer * inclusionRatio(exemption) * lawOf(year).gstRate / 100);
    };
    const auto limit = [](double typed, int year, double YearLaw::*of) {
        return std::min(typed, lawOf(year).*of);
    };
    const double easement1999 = limit(500000, 1999, &YearLaw::easementLimit);
    const double easement2000 = limit(400000, 2000, &YearLaw::easementLimit);
    const double annual2001 = limit(14000, 2001, &YearLaw::annualExclusion);
    const double gst2005 = limit(15000000, 2005, &YearLaw::gstExemption);
    const double rate2013 = limit(45, 2013, &YearLaw::gstRate);

    struct Case {
        const char* what;
        const Amount& at;
        int typedYear;
        double typed;
        int laterYear;
        double used;   // the amount the sheet may use in the later year
        double result; // the tax (or the inclusion ratio) on it
        double tolerance = 0;
    };
    const Case cases[] = {
        {"easement, first spouse", easementH, 2005, 500000, 1999, easement1999,
         netEstateTax(gross - easement1999, lawOf(1999).basicExclusion, 1999)},
        {"easement, surviving spouse", easementW, 2001, 400000, 2000, easement2000,
         netEstateTax(gross - easement2000, lawOf(2000).basicExclusion, 2000)},
        // IRC 2057(a)(3): a deduction used lowers the exclusion to $625,000 plus its unused
        // part of $675,000; a death after 2003 allows none and keeps the whole exclusion.
        {"family business, death after 2003", familyBizH, 2003, 675000, 2005,
         limit(675000, 2005, &YearLaw::familyBusinessLimit),
         netEstateTax(gross, lawOf(2005).basicExclusion, 2005)},
        {"family business, within the limit", familyBizW, 2003, 500000, 1999,
         limit(500000, 1999, &YearLaw::familyBusinessLimit),
         netEstateTax(gross - 500000, std::min(lawOf(1999).basicExclusion, 625000.0 + 175000),
                      1999)},
        {"annual exclusion of a net gift", netGiftExclusion, 2013, 14000, 2001, annual2001,
         netGiftOf(netGiftValue - annual2001, 2001), 1.0},
        {"GST exemption of the GST calculation", gstExemption, 2026, 15000000, 2005, gst2005,
         gstTax(gst2005, 2005)},
        {"GST exemption of the total cost", totalGstExemption, 2026, 15000000, 2005, gst2005,
         gstTax(gst2005, 2005)},
        {"GST rate typed over", totalGstRate, 2009, 45, 2013, rate2013,
         dollars(transfer * rate2013 / 100)},
        {"GST exemption allocated to a gift", allocation, 2026, 14000000, 2005, gst2005,
         inclusionRatio(gst2005)},
    };
    for (const Case& c : cases) {
        const Amount& a = c.at;
        const auto setYear = [&](int year) {
            if (a.yearOnly) {
                book.NumberSRC(a.sheet, a.date.row, a.date.col, year);
            } else {
                date(a.sheet, a.date.row, a.date.col, year);
            }
        };
        const std::string typed = std::to_string(static_cast<long long>(c.typed));
        setUp();
        setYear(c.typedYear);
        ASSERT_TRUE(book.entryIsValid(a.sheet, a.typed.row, a.typed.col, typed)) << c.what;
        book.EntrySRC(a.sheet, a.typed.row, a.typed.col, typed);
        EXPECT_EQ(at(a.sheet, a.used.row, a.used.col), c.typed) << c.what << ", as typed";
        if (a.says) {
            EXPECT_NE(book.TextSRC(a.sheet, a.note.row, a.note.col), a.says) << c.what;
        }

        setYear(c.laterYear);
        EXPECT_EQ(at(a.sheet, a.typed.row, a.typed.col), c.typed) << c.what << ": kept";
        EXPECT_EQ(book.entryIsValid(a.sheet, a.typed.row, a.typed.col, typed), c.used == c.typed)
            << c.what << ": the entry's rule is the later year's";
        EXPECT_EQ(at(a.sheet, a.used.row, a.used.col), c.used) << c.what;
        EXPECT_NEAR(at(a.sheet, a.result.row, a.result.col), c.result, c.tolerance) << c.what;
        if (a.says) {
            EXPECT_EQ(book.TextSRC(a.sheet, a.note.row, a.note.col), a.says) << c.what;
        }
    }
}

// The exemption allocation table limits each gift's allocation to what the earlier rows leave
// of the exemption of the gift's own year, and counts only what was used.
TEST_F(LawTest, ExemptionAllocationsUseWhatTheEarlierRowsLeave) {
    const auto gift = [&](int row, int year, double value, double allocated) {
        date(kGstExempt, row, 2, year);
        book.NumberSRC(kGstExempt, row, 4, value);
        book.EntrySRC(kGstExempt, row, 5, std::to_string(static_cast<long long>(allocated)));
    };
    gift(4, 2026, 20000000, 14000000);
    gift(5, 2026, 2000000, 1000000);
    EXPECT_EQ(at(kGstExempt, 5, 6), 0);
    EXPECT_EQ(book.TextSRC(kGstExempt, 1, 5), "");

    // The first gift moved to 2005 keeps $1,500,000; the second, still in 2026, may use its
    // whole allocation of what that year's $15,000,000 leaves.
    date(kGstExempt, 4, 2, 2005);
    EXPECT_EQ(at(kGstExempt, 4, 8), 1500000);
    EXPECT_EQ(at(kGstExempt, 4, 6), 0);
    EXPECT_EQ(at(kGstExempt, 5, 8), 1000000);
    EXPECT_EQ(at(kGstExempt, 5, 6), 15000000 - 1500000 - 1000000);
    EXPECT_EQ(at(kGstExempt, 5, 7), 0.5);
    EXPECT_EQ(book.TextSRC(kGstExempt, 4, 1), "*");
    EXPECT_EQ(book.TextSRC(kGstExempt, 5, 1), "");
    EXPECT_NE(book.TextSRC(kGstExempt, 1, 5), "");

    // The entry rule counts the earlier rows with what they use: in 2026 the second gift may
    // take what the 2005 gift, limited to $1,500,000, leaves of 2026's $15,000,000, more than
    // the $14,000,000 typed above it would leave.
    EXPECT_TRUE(book.entryIsValid(kGstExempt, 5, 5, "2000000"));
    EXPECT_FALSE(book.entryIsValid(kGstExempt, 5, 5, "2000001")); // the gift's value

    // Moved to 2005 as well, the second gift finds the year's exemption used up.
    date(kGstExempt, 5, 2, 2005);
    EXPECT_EQ(at(kGstExempt, 5, 8), 0);
    EXPECT_EQ(at(kGstExempt, 5, 7), 1);
    EXPECT_EQ(book.TextSRC(kGstExempt, 5, 1), "*");
    EXPECT_FALSE(book.entryIsValid(kGstExempt, 5, 5, "1"));
    // Every row of the table is in the view, the three the new-case dates fill included.
    EXPECT_EQ(book.sheetView(kGstExempt).maxRow, 16);
}

// The inclusion ratio is 1 less the applicable fraction rounded to the nearest one-thousandth,
// a half rounded up (26 CFR 26.2642-1(a)): an exemption of $1,010,000 on $20,000,000 is a
// fraction of .0505, rounded .051, so the ratio is .949 (rounding the ratio .9495 would give
// .950). Away from a half either way gives the same.
TEST_F(LawTest, InclusionRatioRoundsTheApplicableFraction) {
    const struct {
        double transfer, exemption, ratio;
    } cases[] = {{20000000, 1010000, 0.949},
                 {20000000, 1009000, 0.950},
                 {3000000, 1000000, 0.667},
                 {1000000, 1000000, 0}};
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.exemption) + " on " + std::to_string(c.transfer);
        // The GST calculation (line 9), the total cost of a direct skip (line 7) and the
        // exemption allocation table (column G), all in 2005 ($1,500,000 of exemption).
        book.NumberSRC(kGst, 2, 3, 2005);
        book.NumberSRC(kGst, 3, 3, c.transfer);
        book.NumberSRC(kGst, 5, 3, c.exemption);
        EXPECT_NEAR(at(kGst, 9, 3), c.ratio, 1e-12) << "GSTtax " << where;
        book.NumberSRC(kTotalGst, 2, 3, 2005);
        book.NumberSRC(kTotalGst, 3, 3, c.transfer);
        book.NumberSRC(kTotalGst, 4, 3, c.exemption);
        EXPECT_NEAR(at(kTotalGst, 7, 3), c.ratio, 1e-12) << "TotalGST " << where;
        date(kGstExempt, 4, 2, 2005);
        book.NumberSRC(kGstExempt, 4, 4, c.transfer);
        book.NumberSRC(kGstExempt, 4, 5, c.exemption);
        EXPECT_NEAR(at(kGstExempt, 4, 7), c.ratio, 1e-12) << "GSTexempt " << where;
    }
}

// The net gift G, with the gift tax T that the donee pays on it, makes up the gross taxable
// gift, and T is the tax on G at the year's rates in G's own bracket.
TEST_F(LawTest, NetGiftSatisfiesItsOwnEquation) {
    struct Case {
        int year;
        double value, earlier, creditUsed;
    };
    const std::vector<Case> cases = {
        {2005, 3000000, 0, 0},        {2005, 1286000, 0, 0},
        {2001, 30000000, 0, 0},       {2009, 2400000, 800000, 0},
        {2010, 2000000, 0, 0},        {2012, 9000000, 0, 0},
        {2020, 14000000, 6000000, 0}, {2025, 22000000, 0, 0},
        {2026, 400000, 0, 0},         {2003, 5000000, 2000000, 345800},
    };
    for (const Case& c : cases) {
        const YearLaw& law = lawOf(c.year);
        date(kNetGift, 2, 3, c.year);
        book.NumberSRC(kNetGift, 3, 3, c.value);
        book.NumberSRC(kNetGift, 6, 3, law.annualExclusion);
        book.NumberSRC(kNetGift, 8, 3, c.earlier);
        book.NumberSRC(kNetGift, 20, 3, c.creditUsed);
        const double gross = c.value - law.annualExclusion;
        const double credit =
            std::max(0.0, dollars(tentativeTax(law.giftExclusion, c.year)) - c.creditUsed);
        const double net = at(kNetGift, 14, 3);
        const double tax = at(kNetGift, 15, 3);
        const double taxOnNet = std::max(0.0, tentativeTax(c.earlier + net, c.year) -
                                                  tentativeTax(c.earlier, c.year) - credit);
        const std::string where = std::to_string(c.year) + " value " + std::to_string(c.value);
        EXPECT_EQ(at(kNetGift, 11, 3), credit) << where;
        EXPECT_EQ(net + tax, gross) << where;
        EXPECT_NEAR(tax, taxOnNet, 1.0) << where;
        if (c.year == 2026) {
            EXPECT_EQ(tax, 0) << "a gift within the credit owes nothing";
        } else {
            EXPECT_GT(tax, 0) << where;
        }
    }
}

// GST exemption and rate of each year on the three GST sheets; the year cells take every
// year from 1986, 2010 (a 0 % rate) and later years included.
TEST_F(LawTest, GstExemptionAndRateByYear) {
    book.NumberSRC(kTotalGst, 3, 3, 10000000);
    book.NumberSRC(kGst, 3, 3, 4000000);
    book.NumberSRC(kGstExempt, 4, 4, 2000000);
    book.NumberSRC(kGstExempt, 4, 5, 500000);
    for (int year = 1999; year <= 2026; ++year) {
        const YearLaw& law = lawOf(year);
        const std::string where = std::to_string(year);
        book.NumberSRC(kTotalGst, 2, 3, year);
        book.NumberSRC(kGst, 2, 3, year);
        date(kGstExempt, 4, 2, year);
        EXPECT_EQ(at(kTotalGst, 4, 6), law.gstExemption) << where;
        EXPECT_EQ(at(kTotalGst, 5, 3), law.gstRate) << where;
        EXPECT_EQ(at(kTotalGst, 9, 3), dollars(10000000 * law.gstRate / 100)) << where;
        EXPECT_EQ(at(kGst, 5, 6), law.gstExemption) << where;
        EXPECT_EQ(at(kGst, 10, 3), dollars(4000000 * law.gstRate / 100)) << where;
        EXPECT_EQ(at(kGstExempt, 4, 6), law.gstExemption - 500000) << where;
        EXPECT_TRUE(book.entryIsValid(kGst, 2, 3, where)) << where;
        EXPECT_TRUE(book.entryIsValid(kTotalGst, 2, 3, where)) << where;
    }
    for (int sheet : {kGst, kTotalGst}) {
        EXPECT_TRUE(book.entryIsValid(sheet, 2, 3, "1986"));
        EXPECT_FALSE(book.entryIsValid(sheet, 2, 3, "1985"));
    }
    book.NumberSRC(kTotalGst, 2, 3, 1987);
    EXPECT_EQ(at(kTotalGst, 4, 6), 1000000);
    EXPECT_EQ(at(kTotalGst, 5, 3), 55);
}

} // namespace
