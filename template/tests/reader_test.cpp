// The reader of the template's text source: what it reads and how it reports faults.
#include "common/testing/tempfolder.h"
#include "templatesource/inventory.h"
#include "templatesource/source.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace templatesource;

namespace {

Sheet parse(const std::string& body, const std::map<std::string, std::string>& styles = {}) {
    return parseSheet("sheet 3 Test\n" + body, "03-Test.txt", styles);
}

} // namespace

// Rows count from 1 and columns are lettered with A=1 up to Z=26 and AA=27, so ZZ is 26+26*26=702,
// and lowercase letters are accepted ("c52" gives column 3).
TEST(CellRefTest, A1RoundTrip) {
    struct Case {
        const char* text;
        int row;
        int col;
    };
    const Case cases[] = {
        {"A1", 1, 1}, {"Z9", 9, 26}, {"AA10", 10, 27}, {"ZZ1", 1, 702}, {"c52", 52, 3}};
    for (const auto& c : cases) {
        const auto ref = parseA1(c.text);
        ASSERT_TRUE(ref) << c.text;
        EXPECT_EQ(ref->row, c.row) << c.text;
        EXPECT_EQ(ref->col, c.col) << c.text;
    }
    // The rejected references are: no letters or no row, row 0, three letters, a leading zero in
    // the row, a letter after the row, and dollar signs.
    for (const char* bad : {"", "A", "1", "A0", "AAA1", "A01", "A1B", "$A$1"}) {
        EXPECT_FALSE(parseA1(bad)) << bad;
    }
    // A range whose two corners are the same cell is written as that one cell, "$C$52".
    EXPECT_EQ(absoluteA1({{8, 3}, {118, 9}}), "$C$8:$I$118");
    EXPECT_EQ(absoluteA1({{52, 3}, {52, 3}}), "$C$52");
    // Reversed corners are put in order, so "I118:C8" gives first C8 and last I118.
    const auto r = parseRange("I118:C8");
    ASSERT_TRUE(r);
    EXPECT_EQ(a1(r->first), "C8");
    EXPECT_EQ(a1(r->last), "I118");
}

TEST(ReaderTest, ReadsEveryContentKindAndAttribute) {
    const Sheet s = parse(R"(
# a comment line
view maxrow=last maxcol=5 fixedcols=2 fixedrow=34 fixedrows=2 cell=D36 leftcol=2
width B 4000
height 55 390
range dcTestRpt B34:E60
object lstTest list D20:E21 link=D12 items="80CNSMT","90CM"
object chtTest chart B62:E70 data=E50:E51 labels=B50:B51 text="Shares"
C36 "Donor: the person who makes the ""gift"" | a bar"
D36 =IF(LEN(dcClient)=0,"",dcClient) | name dcTestDonor; override dc_doTestDonor
D38 5/1/1999 | name dcTestTDate; input; fmt "m/d/yyyy"; valid DateErr
D44 7.4 | input; valid Percent2
D12 1
E50 | style money; name dcTestLn1
E51 -12.5 | bold; fill &H00E0E0E0
)",
                          {{"money", R"x(input; fmt "#,##0;(#,##0)"; valid TextErr)x"}});
    // The index and name come from the header line that parse adds.
    EXPECT_EQ(s.index, 3);
    EXPECT_EQ(s.name, "Test");
    EXPECT_TRUE(s.view.maxRowIsLastRow);
    EXPECT_EQ(s.view.maxCol, 5);
    EXPECT_EQ(s.view.fixedRow, 34);
    EXPECT_EQ(a1(*s.view.activeCell), "D36");
    EXPECT_EQ(s.view.leftCol, 2);
    // Column widths are keyed by column number, so column B is 2.
    EXPECT_EQ(s.columnWidths.at(2), 4000);
    EXPECT_EQ(s.rowHeights.at(55), 390);
    ASSERT_EQ(s.ranges.size(), 1u);
    EXPECT_EQ(s.ranges[0].name, "dcTestRpt");
    ASSERT_EQ(s.objects.size(), 2u);
    EXPECT_EQ(s.objects[0].items, (std::vector<std::string>{"80CNSMT", "90CM"}));
    EXPECT_EQ(a1(*s.objects[0].link), "D12");
    EXPECT_EQ(s.objects[1].kind, "chart");
    EXPECT_EQ(a1(s.objects[1].data->first) + ":" + a1(s.objects[1].data->last), "E50:E51");
    EXPECT_EQ(a1(s.objects[1].labels->first) + ":" + a1(s.objects[1].labels->last), "B50:B51");
    EXPECT_EQ(s.objects[1].text, "Shares");

    // A cell is addressed as {row, col}, so {36, 3} is C36. Doubled quotes become one quote, and a
    // "|" inside the quotes does not start the attributes.
    const Cell* label = s.cell({36, 3});
    ASSERT_TRUE(label);
    EXPECT_EQ(label->kind, ContentKind::Text);
    EXPECT_EQ(label->text, "Donor: the person who makes the \"gift\" | a bar");
    EXPECT_FALSE(label->unlocked);

    // The stored formula has lost its leading '='. The cell has no `input` attribute, yet the test
    // expects the override to make it unlocked and yellow.
    const Cell* donor = s.cell({36, 4});
    EXPECT_EQ(donor->kind, ContentKind::Formula);
    EXPECT_EQ(donor->text, "IF(LEN(dcClient)=0,\"\",dcClient)");
    EXPECT_TRUE(donor->isYellow());
    EXPECT_TRUE(donor->unlocked);
    EXPECT_EQ(donor->overrideName, "dc_doTestDonor");

    const Cell* date = s.cell({38, 4});
    EXPECT_EQ(date->kind, ContentKind::Date);
    EXPECT_DOUBLE_EQ(date->number, 36281); // 1 May 1999
    EXPECT_EQ(date->numberFormat, "m/d/yyyy");
    // The DateErr tag expands to a rule that refers to the cell's own address, D38.
    EXPECT_EQ(effectiveValidationRule(*date), "AND(ISNUMBER(D38),D38>=1)");

    // E50 has no content. Its `style money` adds the style's input, fmt and valid attributes, and
    // its own `name` is kept as well.
    const Cell* styled = s.cell({50, 5});
    EXPECT_EQ(styled->kind, ContentKind::Empty);
    EXPECT_TRUE(styled->unlocked);
    EXPECT_EQ(styled->numberFormat, "#,##0;(#,##0)");
    EXPECT_EQ(styled->validationTag, "TextErr");
    EXPECT_EQ(styled->name, "dcTestLn1");

    EXPECT_DOUBLE_EQ(s.cell({51, 5})->number, -12.5);
    EXPECT_TRUE(s.cell({51, 5})->bold);
    // The &H00 prefix is dropped from the fill value.
    EXPECT_EQ(s.cell({51, 5})->fill, 0xE0E0E0u);
    EXPECT_EQ(s.cell({12, 4})->kind, ContentKind::Number);
}

// Each case must throw SourceError, and the error's line, a fragment of its message and its
// "03-Test.txt:<line>" prefix must all match.
TEST(ReaderTest, FaultsNameTheLine) {
    struct Case {
        const char* body;
        int line; // line of the sheet text, the "sheet" line being 1
        const char* message;
    };
    const Case cases[] = {
        {"C3 hello\n", 2, "a text goes in double quotes"},
        {"C3 \"open\n", 2, "one double-quoted string"},
        {"C3 =\n", 2, "empty formula"},
        {"C3 =IF(A1=\"x,1,2)\n", 2, "unbalanced double quotes"},
        {"C3 2/30/2005\n", 2, "not a date"},
        {"C3 1\nC3 2\n", 3, "given twice"},
        {"AA3 1 | name dcFar\n", 2, "columns A to Z"},
        {"C3 1 | override dc_doX\n", 2, "must hold its default formula"},
        {"C3 1 | valid NoSuchTag\n", 2, "unknown validation tag"},
        {"C3 1 | colour red\n", 2, "unknown attribute"},
        {"C3 1 | name 9bad\n", 2, "not a valid workbook name"},
        {"C3 1 | fmt 0.00\n", 2, "double quotes"},
        {"C3 1 | fill yellow\n", 2, "&H00BBGGRR"},
        {"C3 1 | fill &H01000000\n", 2, "&H00BBGGRR"},
        {"C3 1 | rule ISNUMBER(C3)\n", 2, "needs a validation tag"},
        {"C3 1 | style nothing\n", 2, "unknown style"},
        {"view maxrow=ten\n", 2, "whole number"},
        {"view cell=D36\nview cell=D36\n", 3, "given twice"},
        {"object lstX list D1:E2\n", 2, "needs its items"},
        {"object lstX spinner D1:E2\n", 2, "unknown object kind"},
        {"object chtX chart D1:E2 labels=A1:A2\n", 2, "needs its data range"},
        {"object chtX chart D1:E2 data=B1:B3 labels=A1:A2\n", 2, "one label per value"},
        {"object chtX chart D1:E2 data=B1-B3\n", 2, "not a range"},
        {"object lstX list D1:E2 items=\"a\" data=B1:B2\n", 2, "only a chart"},
        {"range dcX C3-C4\n", 2, "not a range"},
        {"frobnicate\n", 2, "unknown directive"},
        {"\n\nsheet 4 Other\n", 4, "one sheet"},
        {"C3 1 | a | b\n", 2, "more than one"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.body);
            ADD_FAILURE() << "no fault for: " << c.body;
        } catch (const SourceError& e) {
            EXPECT_EQ(e.line(), c.line) << c.body << " -> " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.body << " -> " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("03-Test.txt:" + std::to_string(c.line), 0), 0u)
                << e.what();
        }
    }
    // Text whose first line is not a sheet header faults, even with no styles given.
    EXPECT_THROW(parseSheet("C3 1\n", "01-Info.txt"), SourceError);
}

// A const takes a quoted value and a formula takes "= value". The test expects the stored
// definitions without quotes and without '='.
TEST(ReaderTest, WorkbookFileFaults) {
    const auto ok = parseWorkbookFile("const dPrinting \"False\"\nformula dFormula = 0\n"
                                      "style money input; fmt \"#,##0\"\n",
                                      "workbook.txt");
    ASSERT_EQ(ok.values.size(), 2u);
    EXPECT_EQ(ok.values[0].definition, "False");
    EXPECT_FALSE(ok.values[0].isFormula);
    EXPECT_EQ(ok.values[1].definition, "0");
    EXPECT_TRUE(ok.values[1].isFormula);
    EXPECT_EQ(ok.styles.at("money"), "input; fmt \"#,##0\"");

    struct Case {
        const char* text;
        int line;
    };
    // The faults are: an unquoted const value, a formula with no '=', a style holding a name, an
    // unquoted fmt, a style defined twice (reported at its second line), and the unknown directive
    // "name".
    const Case cases[] = {{"const dX 0\n", 1},
                          {"\nformula dX 0\n", 2},
                          {"style s name dcX\n", 1},
                          {"style s fmt x\n", 1},
                          {"style s input\nstyle s input\n", 2},
                          {"name dX\n", 1}};
    for (const auto& c : cases) {
        try {
            parseWorkbookFile(c.text, "workbook.txt");
            ADD_FAILURE() << "no fault for: " << c.text;
        } catch (const SourceError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text << " -> " << e.what();
        }
    }
}

// A whole source folder: sheet numbering, file names and names defined once.
class SourceFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::make_unique<common::testing::TempFolder>("templatesource");
        m_dir = m_folder->folder("");
        std::filesystem::create_directories(m_dir / "sheets");
        write("workbook.txt", "const dPrinting \"False\"\n");
    }
    void TearDown() override { m_folder.reset(); }
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(m_dir / rel) << text;
    }
    // The result is an empty string when the folder reads without a fault.
    std::string fault() {
        try {
            readTemplateSource(m_dir);
        } catch (const SourceError& e) {
            return e.what();
        }
        return "";
    }
    std::unique_ptr<common::testing::TempFolder> m_folder;
    std::filesystem::path m_dir;
};

// The workbook const, two cell names, a range name and the override name make five names in all.
TEST_F(SourceFolderTest, ReadsAndNamesEverything) {
    write("sheets/01-Info.txt", "sheet 1 Info\nC9 \"\" | name dcClient; input\n"
                                "C4 =1 | name dcX; override dc_doX\n");
    write("sheets/02-Two.txt", "sheet 2 Two\nrange dcTwoRpt A1:C3\n");
    const auto source = readTemplateSource(m_dir);
    ASSERT_EQ(source.sheets.size(), 2u);
    const auto names = source.names();
    ASSERT_EQ(names.size(), 5u);
    // The expected order is the byte order of the names: 'P' sorts before 'c', and 'X' sorts
    // before '_'.
    EXPECT_EQ(names[0].name, "dPrinting");
    EXPECT_EQ(names[1].name, "dcClient");
    // A cell name is defined as the sheet name, '!' and the cell's absolute A1 reference.
    EXPECT_EQ(names[1].definition, "Info!$C$9");
    EXPECT_EQ(names[2].name, "dcTwoRpt");
    EXPECT_EQ(names[2].definition, "Two!$A$1:$C$3");
    EXPECT_EQ(names[3].name, "dcX");
    EXPECT_EQ(names[4].name, "dc_doX");
    // An override adds a separate DefaultFormula name whose definition is the cell's formula
    // without '='.
    EXPECT_EQ(names[4].kind, NameKind::DefaultFormula);
    EXPECT_EQ(names[4].definition, "1");
    const std::string md = renderNamesInventory(source);
    EXPECT_NE(md.find("| `dcClient` | 1 Info | C9 | cell | `Info!$C$9` |"), std::string::npos)
        << md;
}

// Each step rewrites only what its fault needs, so the files left from earlier steps are still
// read by later steps.
TEST_F(SourceFolderTest, FolderFaults) {
    write("sheets/01-Info.txt", "sheet 1 Info\nC9 1 | name dPrinting\n");
    EXPECT_NE(fault().find("01-Info.txt:2: name dPrinting is already defined at workbook.txt:1"),
              std::string::npos)
        << fault();
    write("sheets/01-Info.txt", "sheet 1 Info\n");
    write("sheets/03-Three.txt", "sheet 3 Three\n");
    // Sheet files must be numbered 1, 2, 3 with no gap.
    EXPECT_NE(fault().find("expected sheet number 2"), std::string::npos) << fault();
    std::filesystem::remove(m_dir / "sheets/03-Three.txt");
    write("sheets/02-Two.txt", "sheet 2 Deux\n");
    // The header must match the file name, number and name alike.
    EXPECT_NE(fault().find("must read: sheet 2 Two"), std::string::npos) << fault();
    write("sheets/02-Two.txt", "sheet 2 Two\nobject lstA list D1:E2 link=D9 items=\"a\"\n");
    // A list object's link must point at a cell that has its own cell line.
    EXPECT_NE(fault().find("02-Two.txt:2: the linked cell D9 has no cell line"), std::string::npos)
        << fault();
    write("sheets/notes.md", "x");
    // 02-Two.txt still holds the link fault, yet the file-name fault is the one that must be
    // reported.
    EXPECT_NE(fault().find("named NN-Name.txt"), std::string::npos) << fault();
    // Without a sheets folder, reading must still fault.
    std::filesystem::remove_all(m_dir / "sheets");
    EXPECT_FALSE(fault().empty());
}
