// The conversion maps expanded into copies: hand-picked cells typed from the layouts of the old
// data versions (not generated from the tables), the totals those layouts state, and the
// template's own list of the cells a conversion writes.
#include "dnmc/case/sheets.h"
#include "dnmc/casefiles/conversionmaps.h"
#include "wbcore/error.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

namespace {

using dnmc::CellAddress;
using dnmc::Copy;
using dnmc::CopyKind;
using dnmc::copyPlan;

// The data versions whose maps are checked here. Each gets a first-pass plan in the hand-picked
// test, and both pass plans are compared in the second-pass test.
constexpr int kVersions[] = {97, 98, 99, 2000, 2001, 2002, 2003, 2004};

// Searches kNames from index 1 up to kCount, so the table is indexed from 1. An unknown name
// records a failure without stopping the test and returns 0, so the cell built from it matches
// nothing.
int sheetNumber(const std::string& name) {
    for (int s = 1; s <= dnmc::sheets::kCount; ++s) {
        if (name == dnmc::sheets::kNames[s]) {
            return s;
        }
    }
    ADD_FAILURE() << "no sheet " << name;
    return 0;
}

// "EstateTax!D21" or "2!C17" as an address.
CellAddress address(const std::string& text) {
    // Expects "sheet!cell" with upper-case column letters. A leading digit makes the sheet part a
    // number; otherwise it is looked up by name.
    const auto bang = text.find('!');
    const std::string sheet = text.substr(0, bang);
    CellAddress at;
    at.sheet =
        std::isdigit(static_cast<unsigned char>(sheet[0])) ? std::stoi(sheet) : sheetNumber(sheet);
    std::size_t i = bang + 1;
    at.col = 0;
    // Reads the column letters in base 26 with A as 1. For example, "D21" gives column 4 and row
    // 21, and "AB7" gives column 1*26+2 = 28.
    while (std::isalpha(static_cast<unsigned char>(text[i]))) {
        at.col = at.col * 26 + (text[i++] - 'A' + 1);
    }
    at.row = std::stoi(text.substr(i));
    return at;
}

// Name copies are skipped, so only cell copies are matched. The first copy with that target is
// returned, so a second copy into the same cell would not be seen here; the template-list test
// reports such duplicates.
std::optional<Copy> copyInto(const std::vector<Copy>& plan, const CellAddress& target) {
    for (const Copy& copy : plan) {
        if (copy.kind != CopyKind::Name && copy.to == target) {
            return copy;
        }
    }
    return std::nullopt;
}

// One row of the printed layouts. A source of "-" means the version must have no copy into the
// target. The kind defaults to Number and guarded to false, so most rows give only three fields.
struct HandPicked {
    int version;
    const char* target;
    const char* source; // "-": no copy for this version
    CopyKind kind = CopyKind::Number;
    bool guarded = false;
};

// Short aliases that keep the rows of the table below on one line.
constexpr auto T = CopyKind::Text;
constexpr auto N = CopyKind::Number;

// Typed from the printed layouts, a few cells per sheet, where the sheets and versions differ.
const HandPicked kHandPicked[] = {
    // Info
    {97, "Info!C9", "1!C9", T},
    {2003, "Info!C10", "1!C10", T},
    {99, "Info!C11", "1!C11", N},
    // EstateTax: columns C and D in 97 and 98, rows apart from row 17 on
    {97, "EstateTax!D4", "2!C3"},
    {98, "EstateTax!E4", "2!D3"},
    {97, "EstateTax!E10", "2!D9"},
    {98, "EstateTax!D12", "2!C10"},
    {99, "EstateTax!D12", "2!D11"},
    {2000, "EstateTax!E12", "2!E11"},
    {2001, "EstateTax!E12", "2!E12"},
    {2000, "EstateTax!D16", "2!D15"},
    {97, "EstateTax!D21", "-"},
    {97, "EstateTax!E21", "-"},
    {98, "EstateTax!E21", "2!D17"},
    {99, "EstateTax!D21", "2!D20"},
    {97, "EstateTax!D25", "2!C18"},
    {98, "EstateTax!D25", "2!C19"},
    {2000, "EstateTax!E25", "2!E23"},
    {97, "EstateTax!E35", "2!D23"},
    {98, "EstateTax!D40", "2!C28"},
    {99, "EstateTax!E40", "2!E37"},
    {97, "EstateTax!D45", "2!C31"},
    {98, "EstateTax!E45", "2!D32"},
    {2004, "EstateTax!D45", "2!D45"},
    // EstateSub: the gross-estate pair from sheet 2
    {97, "EstateSub!C30", "2!C5"},
    {98, "EstateSub!D30", "2!D5"},
    {99, "EstateSub!C30", "2!D6"},
    {2004, "EstateSub!D30", "2!E6"},
    {97, "EstateSub!C5", "3!C4"},
    {98, "EstateSub!D6", "3!D5"},
    {2000, "EstateSub!C7", "-"},
    {2001, "EstateSub!D7", "3!D7"},
    {97, "EstateSub!C12", "3!C10"},
    {98, "EstateSub!C23", "3!C19"},
    {97, "EstateSub!D26", "3!D22"},
    {99, "EstateSub!D24", "3!D24"},
    // EstateGraph: two cells from sheet 3 in 97 and 98, five more from 99 on
    {97, "EstateGraph!F126", "3!C14"},
    {98, "EstateGraph!E134", "3!C15"},
    {99, "EstateGraph!F126", "29!F126"},
    {98, "EstateGraph!E132", "-"},
    {97, "EstateGraph!F122", "-"},
    {99, "EstateGraph!F121", "29!F121"},
    {2000, "EstateGraph!F123", "29!F123"},
    {2002, "EstateGraph!G140", "29!G140"},
    // GiftTax, DirectSkip, TrustIR: the same cells in every version
    {97, "GiftTax!C3", "8!C3"},
    {2004, "GiftTax!C9", "8!C9"},
    {98, "GiftTax!C19", "8!C19"},
    {97, "GiftTax!C5", "-"},
    {2001, "GiftTax!C11", "-"},
    {97, "DirectSkip!C12", "9!C12"},
    {2003, "DirectSkip!C3", "-"},
    {99, "TrustIR!C15", "10!C15"},
    {97, "TrustIR!C8", "-"},
    // Grantor sheets from 98 on
    {97, "GRA_Trm!D10", "-"},
    {98, "GRA_Trm!E50", "25!E50"},
    {2000, "GRA_Trm!D36", "25!D36", T, true},
    {2001, "GRA_Trm!D39", "-"},
    {98, "GRU_Trm!D39", "26!D39"},
    {2004, "GRU_Trm!E52", "26!E52"},
    {99, "GRU_Trm!D40", "-"},
    {98, "PRT!D46", "27!D46"},
    {2002, "PRT!D36", "27!D36", T, true},
    {98, "PRT!D10", "-"},
    // GSTtax, TotalGST, NetG from 2003 on
    {2002, "GSTtax!C2", "-"},
    {2003, "GSTtax!C7", "33!C7"},
    {2004, "TotalGST!C5", "34!C5"},
    {2003, "TotalGST!C6", "-"},
    {2003, "NetG!C20", "35!C20"},
    {2002, "NetG!C20", "-"},
    {2004, "NetG!C4", "-"},
    // Pooled income funds
    {97, "PIF_One!D40", "23!D40", T},
    {98, "PIF_One!D42", "23!D42", N, true},
    {2001, "PIF_One!E47", "23!E47"},
    {99, "PIF_One!E57", "23!E57", N, true},
    {97, "PIF_Two!D44", "24!D44", T},
    {2004, "PIF_Two!D46", "24!D46", N, true},
    {98, "PIF_Two!E51", "24!E51"},
    {99, "PIF_Two!E61", "24!E61", N, true},
    // Charitable remainder annuity trusts
    {97, "CRA_One!D41", "11!D41"},
    {98, "CRA_One!D42", "11!D42", N, true},
    {2004, "CRA_One!E64", "11!E64", N, true},
    {99, "CRA_One!E68", "11!E68"},
    {97, "CRA_One!E69", "11!E69", N, true},
    {2000, "CRA_Two!D44", "12!D44", T},
    {97, "CRA_Two!D46", "12!D46", N, true},
    {98, "CRA_Two!E67", "12!E67", N, true},
    {2003, "CRA_Two!E74", "12!E74"},
    {97, "CRA_Trm!D42", "13!D42"},
    {2001, "CRA_Trm!E63", "13!E63", N, true},
    {2004, "CRA_Trm!D41", "-"},
    // Charitable remainder unitrusts
    {97, "CRU_One!D42", "14!D42", T},
    {98, "CRU_One!D44", "14!D44", N, true},
    {99, "CRU_One!E58", "14!E58", N, true},
    {2004, "CRU_One!E51", "14!E51"},
    {97, "CRU_Two!D46", "15!D46", T},
    {2000, "CRU_Two!D48", "15!D48", N, true},
    {2002, "CRU_Two!D50", "15!D50"},
    {98, "CRU_Two!E73", "15!E73", N, true},
    {97, "CRU_Trm!D44", "16!D44"},
    {2003, "CRU_Trm!E65", "16!E65", N, true},
    {99, "CRU_Trm!D43", "-"},
    // Charitable lead annuity trusts
    {97, "CLA_One!E65", "17!E65", N, true},
    {2004, "CLA_One!E69", "17!E69"},
    {98, "CLA_One!E64", "-"},
    {99, "CLA_Two!E70", "18!E70", N, true},
    {2001, "CLA_Two!D44", "18!D44", T},
    {97, "CLA_Two!E67", "-"},
    {98, "CLA_Trm!D42", "19!D42"},
    {2002, "CLA_Trm!E60", "19!E60", N, true},
    // Charitable lead unitrusts
    {97, "CLU_One!E52", "20!E52"},
    {2004, "CLU_One!D44", "20!D44", N, true},
    {98, "CLU_One!E55", "20!E55", N, true},
    {99, "CLU_One!D46", "20!D46"},
    {97, "CLU_Two!D46", "21!D46", T},
    {2003, "CLU_Two!D47", "21!D47"},
    {2000, "CLU_Two!D48", "21!D48", N, true},
    {98, "CLU_Two!E59", "21!E59", N, true},
    {97, "CLU_Trm!D44", "22!D44"},
    {2004, "CLU_Trm!E67", "22!E67", N, true},
    {99, "CLU_Trm!D43", "-"},
};

// Builds each version's first-pass plan once, and every hand-picked row is looked up in it.
TEST(ConversionMaps, HandPickedCellsOfEveryMap) {
    std::map<int, std::vector<Copy>> plans;
    for (int v : kVersions) {
        plans[v] = copyPlan(v, true);
    }
    for (const HandPicked& c : kHandPicked) {
        // Tags any failure below with the target and version it came from.
        SCOPED_TRACE(std::string(c.target) + " in version " + std::to_string(c.version));
        const auto copy = copyInto(plans[c.version], address(c.target));
        if (std::string(c.source) == "-") {
            // The streamed message is only evaluated when the expectation fails, that is, when a
            // copy was found. So dereferencing copy here never touches an empty optional.
            EXPECT_FALSE(copy) << "copied from sheet " << copy->from.sheet << " row "
                               << copy->from.row << " column " << copy->from.col;
            continue;
        }
        // Stops the test at the first missing copy, because the lines after it dereference copy.
        ASSERT_TRUE(copy);
        const CellAddress from = address(c.source);
        EXPECT_EQ(copy->from.sheet, from.sheet);
        EXPECT_EQ(copy->from.row, from.row);
        EXPECT_EQ(copy->from.col, from.col);
        EXPECT_EQ(copy->kind, c.kind);
        EXPECT_EQ(copy->guarded, c.guarded);
    }
}

// Totals of cells, guarded cells, texts and names that the layouts state, by version.
TEST(ConversionMaps, CopyTotalsByVersion) {
    // Counts as the layouts state them. Cells include the guarded and text cells, so in version 97
    // the 270 cells hold 85 guarded and 35 text ones. Names are counted apart from the cells.
    struct Totals {
        int version, cells, guarded, texts, names;
    };
    const Totals expected[] = {
        {97, 270, 85, 35, 56},   {98, 297, 88, 38, 73},   {99, 302, 88, 38, 73},
        {2000, 302, 88, 38, 73}, {2001, 304, 88, 38, 73}, {2002, 304, 88, 38, 73},
        {2003, 319, 88, 38, 73}, {2004, 319, 88, 38, 73},
    };
    for (const Totals& t : expected) {
        int cells = 0, guarded = 0, texts = 0, names = 0;
        for (const Copy& copy : copyPlan(t.version, true)) {
            // A name copy is counted only as a name and skipped, so it never adds to the cell,
            // guarded or text totals.
            if (copy.kind == CopyKind::Name) {
                ++names;
                continue;
            }
            ++cells;
            guarded += copy.guarded ? 1 : 0;
            texts += copy.kind == CopyKind::Text ? 1 : 0;
        }
        EXPECT_EQ(cells, t.cells) << t.version;
        EXPECT_EQ(guarded, t.guarded) << t.version;
        EXPECT_EQ(texts, t.texts) << t.version;
        EXPECT_EQ(names, t.names) << t.version;
    }
}

TEST(ConversionMaps, NamesByVersion) {
    // Collects the names a version's plan copies. The set insert reports a name that is copied
    // twice, so each name must appear once per plan.
    const auto namesOf = [](int version) {
        std::set<std::string> names;
        for (const Copy& copy : copyPlan(version, true)) {
            if (copy.kind == CopyKind::Name) {
                EXPECT_TRUE(names.insert(std::string(copy.name->name)).second)
                    << copy.name->name << " copied twice";
            }
        }
        return names;
    };
    const auto v97 = namesOf(97);
    const auto v98 = namesOf(98);
    // Names that both the 97 and the 98 plans must carry.
    for (const char* name :
         {"dStDthCnst_H", "dStDthTaxCr_W", "dCRA_OneHSigma6", "dCRA_TwoHVal2", "dCRU_TrmMonths",
          "dCLA_TwoHSigma1", "dCLU_OneSigma2", "dPIF_TwoSigma1"}) {
        EXPECT_TRUE(v97.count(name)) << name;
        EXPECT_TRUE(v98.count(name)) << name;
    }
    // Grantor names that first appear in 98. They must be absent from 97 and present from 98 on.
    for (const char* name : {"dGRA_Trm_N_InitAge", "dGRA_TrmHSigma6", "dGRA_TrmTermAge_Sigma2",
                             "dGRU_TrmMonths", "dGRU_TrmInitAge_Sigma1"}) {
        EXPECT_FALSE(v97.count(name)) << name;
        EXPECT_TRUE(v98.count(name)) << name;
    }
    // The names the trust reset clears are not the grantor names the conversion carries.
    EXPECT_FALSE(v98.count("dGRA_TrmN_InitAge"));
    // This name is not in the 98 plan either.
    EXPECT_FALSE(v98.count("dStateDeathTaxMethod"));
}

// In pass 2 every copy reads the scratch workbook where pass 1 wrote it.
TEST(ConversionMaps, SecondPassReadsEachTargetItself) {
    // The pass-2 plan is compared with pass 1 index by index, so the two must list the same copies
    // in the same order. Only the source changes: each copy reads its own target cell.
    for (int v : kVersions) {
        const auto first = copyPlan(v, true);
        const auto second = copyPlan(v, false);
        ASSERT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(second[i].to, first[i].to);
            EXPECT_EQ(second[i].from, second[i].to);
            EXPECT_EQ(second[i].kind, first[i].kind);
        }
    }
}

// Versions outside kVersions, including 0, must be refused with a WorkbookError rather than given
// an empty plan.
TEST(ConversionMaps, OtherVersionsAreNotConverted) {
    for (int v : {0, 96, 1999, 2005, 2006}) {
        EXPECT_THROW(copyPlan(v, true), wb::WorkbookError) << v;
    }
}

// The template's list of the cells a conversion writes (sheet, name, cell, kind, guard),
// kept with the template, against the copies of a case of 2003 (which has every copy).
TEST(ConversionMaps, TargetsMatchTheTemplatesList) {
    // The list is read from the source tree, so the test needs DNMC_SOURCE_DIR set and fails at
    // once without it.
    const char* source = std::getenv("DNMC_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/template/tests/conversion_targets.txt");
    ASSERT_TRUE(in);
    std::set<std::tuple<int, int, int, bool, bool>> listed;
    std::string line;
    // Blank lines and lines starting with '#' are skipped.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        int sheet = 0;
        std::string name, cell, kind, guard;
        // Each entry is five fields separated by whitespace: the sheet number, the sheet name, the
        // cell, the kind and the guard.
        fields >> sheet >> name >> cell >> kind >> guard;
        // The listed name must be the one kNames gives for the listed number. The address is then
        // rebuilt from the name, so both must agree.
        EXPECT_EQ(name, dnmc::sheets::kNames[sheet]);
        const CellAddress at = address(name + "!" + cell);
        // Only "text" counts as a text kind and only "guarded" as guarded; any other word gives
        // false.
        listed.insert({at.sheet, at.row, at.col, kind == "text", guard == "guarded"});
    }
    // Built from the 2003 plan, since that plan has every copy. A target inserted twice is
    // reported, as copyInto would hide it.
    std::set<std::tuple<int, int, int, bool, bool>> planned;
    for (const Copy& copy : copyPlan(2003, true)) {
        if (copy.kind != CopyKind::Name) {
            EXPECT_TRUE(planned
                            .insert({copy.to.sheet, copy.to.row, copy.to.col,
                                     copy.kind == CopyKind::Text, copy.guarded})
                            .second)
                << "cell copied twice: sheet " << copy.to.sheet << " " << copy.to.row << ","
                << copy.to.col;
        }
    }
    // The whole sets are compared, so a cell that is listed but not planned fails the test, and so
    // does one that is planned but not listed.
    EXPECT_EQ(planned, listed);
}

} // namespace
