// The template's source as the program needs it: sheets, names, conversion targets, yellow
// cells, the life table, view settings, formats and labels, and the names inventory.
#include "templatesource/inventory.h"
#include "templatesource/source.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

using namespace templatesource;

namespace {

std::filesystem::path templateDir() {
    const char* root = std::getenv("DNMC_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "template";
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Lines of a checked-in list (a path below template/), comments and blank lines left out, split
/// into words.
std::vector<std::vector<std::string>> listFile(const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(readText(templateDir() / name));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;) {
            row.push_back(w);
        }
        rows.push_back(row);
    }
    return rows;
}

class TemplateContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_source = new TemplateSource(readTemplateSource(templateDir()));
        s_names = new std::map<std::string, NameEntry>();
        for (const auto& n : s_source->names()) {
            (*s_names)[n.name] = n;
        }
    }
    static void TearDownTestSuite() {
        delete s_source;
        delete s_names;
    }
    static const Sheet& sheet(int index) { return s_source->sheets.at(index - 1); }
    static const NameEntry* name(const std::string& n) {
        const auto it = s_names->find(n);
        return it == s_names->end() ? nullptr : &it->second;
    }
    /// The cell a single-cell name stands for, or nullptr.
    static const Cell* namedCell(const std::string& n) {
        const NameEntry* e = name(n);
        if (!e || e->kind != NameKind::Cell) {
            return nullptr;
        }
        return sheet(e->sheet).cell(e->range.first);
    }

    static TemplateSource* s_source;
    static std::map<std::string, NameEntry>* s_names;
};

TemplateSource* TemplateContentTest::s_source = nullptr;
std::map<std::string, NameEntry>* TemplateContentTest::s_names = nullptr;

TEST_F(TemplateContentTest, ThirtyEightSheetsInCatalogueOrder) {
    const char* catalogue[] = {
        "Info",         "EstateTax",    "EstateSub",  "EstateAux",   "Proof",       "UnifRate",
        "MaxCredStTax", "GiftTax",      "DirectSkip", "TrustIR",     "CRA_One",     "CRA_Two",
        "CRA_Trm",      "CRU_One",      "CRU_Two",    "CRU_Trm",     "CLA_One",     "CLA_Two",
        "CLA_Trm",      "CLU_One",      "CLU_Two",    "CLU_Trm",     "PIF_One",     "PIF_Two",
        "GRA_Trm",      "GRU_Trm",      "PRT",        "TrustTables", "EstateGraph", "RetLifeEstate",
        "AnnuPybl_Trm", "AnnuPybl_One", "GSTtax",     "TotalGST",    "NetG",        "GSTexempt",
        "Sec303",       "TaxTerm"};
    ASSERT_EQ(s_source->sheets.size(), std::size(catalogue));
    for (std::size_t i = 0; i < std::size(catalogue); ++i) {
        EXPECT_EQ(s_source->sheets[i].name, catalogue[i]) << "sheet " << i + 1;
    }
}

TEST_F(TemplateContentTest, VersionAndEvaluationCells) {
    const Cell* major = namedCell("dvDataVerMajor");
    const Cell* minor = namedCell("dvDataVerMinor");
    const Cell* eval = namedCell("dcFormulaCell");
    ASSERT_TRUE(major && minor && eval);
    EXPECT_EQ(name("dvDataVerMajor")->sheet, 1);
    EXPECT_EQ(name("dvDataVerMinor")->sheet, 1);
    EXPECT_EQ(name("dcFormulaCell")->sheet, 1);
    EXPECT_EQ(major->kind, ContentKind::Number);
    EXPECT_EQ(major->number, 2006);
    EXPECT_EQ(minor->kind, ContentKind::Number);
    EXPECT_EQ(minor->number, 0);
    EXPECT_EQ(eval->kind, ContentKind::Formula);
    EXPECT_EQ(eval->text, "dFormula");
    ASSERT_TRUE(name("dFormula"));
    EXPECT_EQ(name("dPrinting")->definition, "False");
    const std::string method = name("dStateDeathTaxMethod")->definition;
    EXPECT_TRUE(method == "0" || method == "1" || method == "2" || method == "3") << method;
}

// Every name of the program's tables exists, of its kind, on the expected sheet and, where the
// tables fix it, at the expected address.
TEST_F(TemplateContentTest, EveryNameOfTheProgramResolves) {
    const auto rows = listFile("programnames.txt");
    ASSERT_GT(rows.size(), 500u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 4u) << row[0];
        const NameEntry* e = name(row[0]);
        if (!e) {
            ADD_FAILURE() << row[0] << " is not defined";
            continue;
        }
        EXPECT_EQ(e->sheet, std::stoi(row[1])) << row[0];
        EXPECT_EQ(kindText(e->kind), row[3] == "default" ? "default formula" : row[3]) << row[0];
        if (row[2] != "*") {
            const auto expected = parseRange(row[2]);
            ASSERT_TRUE(expected) << row[2];
            EXPECT_EQ(e->range, *expected) << row[0] << " lies at " << a1(e->range.first);
        }
        if (e->kind == NameKind::Cell) {
            EXPECT_LE(e->range.first.col, 26) << row[0];
            EXPECT_EQ(e->definition, sheet(e->sheet).name + "!" + absoluteA1(e->range)) << row[0];
        }
    }
    for (const auto& row : listFile("programobjects.txt")) {
        const auto& objects = sheet(std::stoi(row[1])).objects;
        const auto it = std::find_if(objects.begin(), objects.end(),
                                     [&](const DrawingObject& o) { return o.name == row[0]; });
        ASSERT_NE(it, objects.end()) << row[0] << " missing on sheet " << row[1];
        EXPECT_EQ(it->items, (std::vector<std::string>{"80CNSMT", "90CM"})) << row[0];
        ASSERT_TRUE(it->link) << row[0];
        EXPECT_LE(it->at.last.col, 5) << row[0] << " must lie in the columns the view shows";
        EXPECT_GE(it->at.first.row, 36) << row[0] << " must lie below the title rows";
    }
}

// The conversion of older cases writes these cells: unguarded ones must be plain inputs,
// guarded ones must hold the template's default formula (else the old value would win).
TEST_F(TemplateContentTest, ConversionTargetsFitTheirCopies) {
    const auto rows = listFile("tests/conversion_targets.txt");
    ASSERT_EQ(rows.size(), 319u);
    for (const auto& row : rows) {
        const int index = std::stoi(row[0]);
        ASSERT_EQ(sheet(index).name, row[1]);
        const auto at = parseA1(row[2]);
        const Cell* cell = sheet(index).cell(*at);
        const std::string where = row[1] + "!" + row[2];
        if (!cell) {
            ADD_FAILURE() << where << " has no cell line";
            continue;
        }
        if (row[4] == "guarded") {
            EXPECT_EQ(cell->kind, ContentKind::Formula) << where;
            EXPECT_TRUE(cell->isYellow()) << where;
        } else {
            // An unguarded copy writes over the cell: a plain input, or a yellow cell whose
            // converted value then counts as typed over.
            EXPECT_TRUE(cell->kind != ContentKind::Formula || cell->isYellow()) << where;
        }
        if (row[3] == "text") {
            EXPECT_TRUE(cell->kind != ContentKind::Number && cell->kind != ContentKind::Date)
                << where << " receives a text";
        } else {
            EXPECT_NE(cell->kind, ContentKind::Text) << where << " receives a number";
        }
    }
}

TEST_F(TemplateContentTest, YellowCellsHaveTheirDefaultNames) {
    const std::map<std::string, std::string> exceptions = {
        {"dcRetLifeEstate_Age1", "dc_doRetLifeEstateAge1"},
        {"dcTGSTrate", "dcTGSTrate_O"},
        {"dcGrossEst_H", "dcGrossEstO_H"},
        {"dcGrossEst_W", "dcGrossEstO_W"},
    };
    int yellow = 0;
    for (const auto& s : s_source->sheets) {
        for (const auto& c : s.cells) {
            if (!c.isYellow()) {
                continue;
            }
            ++yellow;
            const std::string where = s.name + "!" + a1(c.at);
            EXPECT_TRUE(c.unlocked) << where;
            ASSERT_FALSE(c.name.empty()) << where << " needs a cell name";
            const auto it = exceptions.find(c.name);
            const std::string expected =
                it != exceptions.end() ? it->second : "dc_do" + c.name.substr(2);
            EXPECT_EQ(c.overrideName, expected) << where;
            const NameEntry* def = name(c.overrideName);
            ASSERT_TRUE(def) << c.overrideName;
            EXPECT_EQ(def->kind, NameKind::DefaultFormula);
            EXPECT_EQ(def->definition, c.text) << where;
        }
    }
    // The override table's 113 cells, and the sub-screens' two gross estate cells, residual
    // estate and bypass amount.
    EXPECT_EQ(yellow, 117);
}

TEST_F(TemplateContentTest, LifeTableMatchesTheDataFiles) {
    const NameEntry* table = name("dtTbl80CNSMT");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->sheet, 28);
    EXPECT_EQ(table->definition, "TrustTables!$A$8:$B$118");
    const NameEntry* tables4 = name("dtLifeTables");
    ASSERT_TRUE(tables4);
    EXPECT_EQ(tables4->definition, "TrustTables!$J$8:$N$118");
    const Sheet& tables = sheet(28);
    const char* lifeTables = std::getenv("DNMC_LIFE_TABLES");
    const std::filesystem::path dir =
        lifeTables ? std::filesystem::path(lifeTables) : templateDir() / "lifetables";
    // The columns of dtLifeTables, in the order of the switch dLifeTable (0 to 3).
    struct Column {
        const char* file;
        int col;
    };
    const Column columns[] = {
        {"80cnsmt.csv", 11}, {"90cm.csv", 12}, {"2000cm.csv", 13}, {"2010cm.csv", 14}};
    for (const Column& column : columns) {
        std::istringstream in(readText(dir / column.file));
        std::string line;
        std::getline(in, line);
        ASSERT_EQ(line, "age,lx");
        int rows = 0;
        while (std::getline(in, line)) {
            if (line.empty()) {
                continue;
            }
            const int age = std::stoi(line.substr(0, line.find(',')));
            const double lx = std::stod(line.substr(line.find(',') + 1));
            const int row = 8 + age;
            for (int ageCol : {1, 10}) {
                const Cell* ageCell = tables.cell({row, ageCol});
                ASSERT_TRUE(ageCell) << column.file << " age " << age;
                EXPECT_EQ(ageCell->number, age);
            }
            const Cell* lxCell = tables.cell({row, column.col});
            ASSERT_TRUE(lxCell) << column.file << " age " << age;
            EXPECT_EQ(lxCell->kind, ContentKind::Number);
            EXPECT_EQ(lxCell->number, lx) << column.file << " age " << age;
            const Cell* chosen = tables.cell({row, 2});
            ASSERT_TRUE(chosen);
            const std::string r = std::to_string(row);
            EXPECT_EQ(chosen->text, "IF(dLifeTable=0,K" + r + ",IF(dLifeTable=1,L" + r +
                                        ",IF(dLifeTable=2,M" + r + ",N" + r + ")))");
            ++rows;
        }
        EXPECT_EQ(rows, 111) << column.file;
    }
    // The scratch area C8:I118 belongs to the trust valuation.
    for (const auto& c : tables.cells) {
        EXPECT_FALSE(c.at.row >= 8 && c.at.row <= 118 && c.at.col >= 3 && c.at.col <= 9)
            << "TrustTables!" << a1(c.at) << " lies in the scratch area";
    }
}

TEST_F(TemplateContentTest, ViewSettingsOfEachSheet) {
    struct View {
        int sheet;
        int maxRow; // -1: the last used row
        int maxCol, fixedCols, fixedRow, fixedRows;
        const char* cell;
        int leftCol;
    };
    std::vector<View> views = {
        {1, 11, 3, 2, 0, 8, "C9", 0},    {2, 48, 5, 3, 1, 3, "D4", 0},
        {5, -1, 4, 2, 0, 0, "C3", 0},    {6, 44, 6, 1, 0, 0, "B3", 0},
        {7, 26, 5, 2, 1, 5, "C6", 0},    {8, 24, 3, 2, 1, 1, "C2", 0},
        {9, -1, 3, 2, 1, 1, "C2", 0},    {10, -1, 3, 2, 1, 1, "C2", 0},
        {29, 54, 8, 2, 29, 1, "C29", 1}, {33, 10, 3, 2, 1, 1, "C2", 0},
        {34, 13, 3, 2, 1, 1, "C2", 0},   {35, 22, 3, 2, 1, 1, "C2", 0},
        {36, 16, 7, 1, 1, 1, "B4", 0},   {37, 21, 4, 2, 1, 1, "C2", 0},
        {38, 18, 3, 2, 1, 1, "C3", 0},
    };
    for (int trust :
         {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32}) {
        views.push_back({trust, -1, 5, 2, 34, 2, "D36", 2});
    }
    for (const auto& v : views) {
        const ViewSettings& got = sheet(v.sheet).view;
        ASSERT_TRUE(got.present) << "sheet " << v.sheet;
        EXPECT_EQ(got.maxRowIsLastRow, v.maxRow < 0) << "sheet " << v.sheet;
        if (v.maxRow >= 0) {
            EXPECT_EQ(got.maxRow, v.maxRow) << "sheet " << v.sheet;
        }
        EXPECT_EQ(got.maxCol, v.maxCol) << "sheet " << v.sheet;
        EXPECT_EQ(got.fixedCols, v.fixedCols) << "sheet " << v.sheet;
        EXPECT_EQ(got.fixedRow, v.fixedRow) << "sheet " << v.sheet;
        EXPECT_EQ(got.fixedRows, v.fixedRows) << "sheet " << v.sheet;
        ASSERT_TRUE(got.activeCell) << "sheet " << v.sheet;
        EXPECT_EQ(a1(*got.activeCell), v.cell) << "sheet " << v.sheet;
        EXPECT_EQ(got.leftCol, v.leftCol) << "sheet " << v.sheet;
        // The first cell is where a preparer types first, except on the proof and table
        // sheets 5 to 7.
        const Cell* first = sheet(v.sheet).cell(*got.activeCell);
        ASSERT_TRUE(first) << "sheet " << v.sheet;
        if (v.sheet < 5 || v.sheet > 7) {
            EXPECT_TRUE(first->unlocked) << "sheet " << v.sheet;
        }
    }
    for (int unset : {3, 4, 28}) {
        EXPECT_FALSE(sheet(unset).view.present) << "sheet " << unset;
    }
}

// Date cells carry a format with "/" (else an entry with slashes is refused) and DateErr: the
// trust sheets' dates are typed in any order, their order being the note's and Recalc Trust's
// to check. The grantor unitrust's dates still carry tags whose rules compare them with the
// valuation date (a birth date giving an age of 0 to 109, a first payment not before the
// transfer, and the transfer not after it). Every input cell has a label that says what it is.
TEST_F(TemplateContentTest, DateFormatsAndLabels) {
    const std::regex dateName(
        R"(^(dc\w*(TDate|BDate\d|1stPay|Date_[HW]|PrepDate|GiftDate|NetGdate)|dt(GSTexemptB\d+|TaxTerm\w+))$)");
    int dates = 0;
    for (const auto& [n, e] : *s_names) {
        // The two GST year cells hold a year, not a date.
        if (e.kind != NameKind::Cell || !std::regex_match(n, dateName) || n == "dcGSTDate") {
            continue;
        }
        ++dates;
        const Cell* c = namedCell(n);
        EXPECT_NE(c->numberFormat.find('/'), std::string::npos) << n;
        EXPECT_EQ(c->validationTag, "DateErr") << n;
        EXPECT_TRUE(c->unlocked) << n;
    }
    EXPECT_EQ(dates, 20 + 47 + 1); // new-case dates, trust dates, the entire-term date
    for (const auto& s : s_source->sheets) {
        for (const auto& c : s.cells) {
            if (!c.unlocked) {
                continue;
            }
            bool labelled = false;
            for (const auto& other : s.cells) {
                const bool leftOfIt = other.at.row == c.at.row && other.at.col < c.at.col;
                const bool aboveIt = other.at.col == c.at.col && other.at.row < c.at.row &&
                                     other.at.row >= c.at.row - 3;
                const bool heading = s.index == 36 && other.at.row == 3 && other.at.col == c.at.col;
                // A label may read otherwise on paper, IF(dPrinting,"on paper","on screen"), or
                // as the case stands, IF(condition,"one label","another").
                const bool label =
                    (other.kind == ContentKind::Text && !other.text.empty()) ||
                    (other.kind == ContentKind::Formula &&
                     (other.text.starts_with("IF(dPrinting,") ||
                      (other.text.starts_with("IF(") && other.text.ends_with("\")"))));
                if (label && (leftOfIt || aboveIt || heading)) {
                    labelled = true;
                    break;
                }
            }
            EXPECT_TRUE(labelled) << s.name << "!" << a1(c.at) << " has no label";
        }
    }
}

// Every name a formula reads is defined, every sheet it names exists, and it calls only the
// functions the workbook component is asked to provide.
TEST_F(TemplateContentTest, FormulasReadDefinedNamesAndKnownFunctions) {
    const std::set<std::string> functions = {"IF",  "ROUND", "VLOOKUP", "SUM",  "LEN",
                                             "MAX", "MIN",   "INT",     "YEAR", "AND",
                                             "OR",  "LN",    "ISNUMBER"};
    std::set<std::string> sheetNames;
    for (const auto& s : s_source->sheets) {
        sheetNames.insert(s.name);
    }
    // A string literal, an absolute or mixed cell reference, or a word with what follows it.
    const std::regex token(
        R"("(?:[^"]|"")*"|\$[A-Z]{1,2}\$?\d+|[A-Z]{1,2}\$\d+|([A-Za-z_][A-Za-z0-9_.]*)(\s*[(!])?)");
    const std::regex cellRef(R"(^\$?[A-Z]{1,2}\$?\d+$)");
    auto check = [&](const std::string& formula, const std::string& where) {
        for (std::sregex_iterator it(formula.begin(), formula.end(), token), end; it != end; ++it) {
            const auto& m = *it;
            if (!m[1].matched) {
                continue; // a string literal
            }
            const std::string word = m[1];
            const std::string after = m[2].matched ? m[2].str() : "";
            if (after.find('(') != std::string::npos) {
                EXPECT_TRUE(functions.contains(word)) << where << ": function " << word;
            } else if (after.find('!') != std::string::npos) {
                EXPECT_TRUE(sheetNames.contains(word)) << where << ": sheet " << word;
            } else if (!std::regex_match(word, cellRef)) {
                EXPECT_TRUE(s_names->contains(word)) << where << ": name " << word;
            }
        }
    };
    for (const auto& s : s_source->sheets) {
        for (const auto& c : s.cells) {
            const std::string where = s.name + "!" + a1(c.at);
            if (c.kind == ContentKind::Formula) {
                check(c.text, where);
            }
            if (!c.validationTag.empty() && c.validationTag != "DrillDown" &&
                c.validationTag != "PseudoProtected") {
                check(effectiveValidationRule(c), where + " (rule)");
            }
        }
    }
    for (const auto& v : s_source->values) {
        if (v.isFormula) {
            check(v.definition, v.name);
        }
    }
}

// The state death tax table is the last used area of sheet 7, starts at C52 and keeps its
// companion names in step.
TEST_F(TemplateContentTest, StateDeathTaxTable) {
    const NameEntry* table = name("dtStateDthTaxTbl");
    const NameEntry* col1 = name("dcStDthTblCol1");
    const NameEntry* report = name("dcStateTable_Rpt");
    ASSERT_TRUE(table && col1 && report);
    EXPECT_EQ(a1(table->range.first), "C52");
    EXPECT_EQ(table->range.last.col - table->range.first.col, 2);
    EXPECT_EQ(col1->range.first, table->range.first);
    EXPECT_EQ(col1->range.last, (CellRef{table->range.last.row, 3}));
    EXPECT_EQ(report->range.last, table->range.last);
    int lastUsed = 0;
    for (const auto& c : sheet(7).cells) {
        lastUsed = std::max(lastUsed, c.at.row);
    }
    EXPECT_EQ(lastUsed, table->range.last.row);
    const Cell* first = sheet(7).cell(table->range.first);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->number, 0);
}

TEST_F(TemplateContentTest, NamesInventoryIsCurrent) {
    const std::string onDisk = readText(templateDir() / "NAMES.md");
    const std::string fresh = renderNamesInventory(*s_source);
    EXPECT_TRUE(onDisk == fresh)
        << "template/NAMES.md is out of date: run build/tools/dnmc-template-inventory template "
           "template/NAMES.md";
}

} // namespace
