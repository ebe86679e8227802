// The workbook through a file: every kind of content round trip, formulas read back at their
// own places, tab text, failed reads that leave the open workbook whole, the one file type
// written.
#include "wbcore/workbook.h"
#include "wbcore/workbookdocument.h"
#include "wbcore/workbookfile.h"
#include "workbooktestsupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wb::test {
namespace {

// A workbook that holds every kind of content: constants of each kind, formulas (one of them
// circular), names of each kind with the print area, formats of every part, view settings and
// switches, row heights and column widths, page setup and objects on two sheets.
Workbook richWorkbook() {
    Workbook book({"Info", "Estate Tax", "Trusts"});
    book.DefinedName("Rate", "0.55");
    book.DefinedName("dTaxBase", "'Estate Tax'!$B$2");
    book.DefinedName("Twice", "Info!$A$1*2");
    book.DefinedName("Print_Area", "'Estate Tax'!$A$1:$C$9");
    book.NumberSRC(1, 1, 1, 1234.5);
    book.TextSRC(1, 1, 2, "Smith, John \"Jr\"");
    book.FormulaSRC(1, 1, 3, "TRUE");
    book.FormulaSRC(1, 1, 4, "1/0");
    book.EntrySRC(1, 2, 1, "3/15/2001");
    book.FormulaSRC(2, 2, 2, "Info!A1*Rate+Twice");
    book.FormulaSRC(2, 3, 2, "SUM(B2:B2)+dTaxBase");
    book.FormulaSRC(2, 5, 5, "E6+1");
    book.FormulaSRC(2, 6, 5, "E5+1");
    book.NumberSRC(3, 1000, 700, -0.25);

    Font font;
    font.name = "Times New Roman";
    font.setSize(12);
    font.bold = font.italic = true;
    font.color = rgbColor(255, 0, 0);
    Alignment alignment;
    alignment.horizontal = Alignment::Horizontal::Right;
    alignment.wrap = true;
    const CellFormat input = CellFormat()
                                 .withFont(font)
                                 .withPattern({1, rgbColor(255, 255, 0), 0})
                                 .withAlignment(alignment)
                                 .withNumberFormat("#,##0.00")
                                 .withProtection({false, true})
                                 .withValidation({"AND(A1>=0,A1<=1E9)", "TextErr"});
    book.cellFormat(1, 1, 1, input);
    book.cellFormat(2, 40, 3, CellFormat().withProtection({false, false})); // format only

    SheetView view = book.sheetView(2);
    view.maxRow = 58;
    view.fixedRows = 2;
    view.protection = true;
    view.selection = {{3, 2, 4, 3}, {7, 1, 7, 1}};
    view.activeRow = 3;
    view.activeCol = 2;
    view.switches.set("ViewOption", 63, 1);
    view.switches.setArgs("Call", 242, {15, 20, 1});
    book.sheetView(2, view);
    book.SetRowHeight(2, 4, 6, 347);
    SheetLayout layout = book.sheetLayout(2);
    layout.setColWidth(1, 1, 3000);
    book.sheetLayout(2, layout);
    PageSetup page;
    page.header = "&C&B&14Estate Planning";
    page.footer = "Printed: &D &T";
    page.setPrintMargin(43, 0.5);
    page.setPrintOption(37, true);
    book.pageSetup(2, page);

    DrawingObject list;
    list.name = "lstTrustsLifeTable";
    list.kind = DrawingObject::Kind::ListBox;
    list.items = {"Table 80CNSMT", "Table 90CM"};
    list.value = 2;
    list.visible = false;
    list.linkedCell = "Trusts!$A$1";
    list.position = {100, 200, 2400, 600};
    book.addObject(3, list);
    DrawingObject button;
    button.name = "cmdGo";
    button.caption = "Go";
    book.addObject(1, button);
    book.Sheet(2);
    return book;
}

// Every value of every cell a document names, as the workbook shows it.
std::vector<std::string> shownValues(const Workbook& book) {
    std::vector<std::string> out;
    const WorkbookDocument doc = book.toDocument();
    for (std::size_t s = 0; s < doc.sheets.size(); ++s) {
        for (const CellRecord& c : doc.sheets[s].cells) {
            const int sheet = static_cast<int>(s) + 1;
            out.push_back(std::to_string(sheet) + "!" + book.RefText(c.row, c.col, false) + " " +
                          book.TextSRC(sheet, c.row, c.col) + " | " +
                          book.EntrySRC(sheet, c.row, c.col));
        }
    }
    return out;
}

TEST_F(WorkbookModelTest, EverythingRoundTripsThroughAFile) {
    const Workbook book = richWorkbook();
    EXPECT_EQ(book.TextSRC(2, 5, 5), "#CIRC!");
    book.WriteFile(file("case.dnm"), kFileTypeWorkbook);

    Workbook read;
    int fileType = 0;
    read.ReadFile(file("case.dnm"), fileType);
    EXPECT_EQ(fileType, kFileTypeWorkbook);
    EXPECT_EQ(read.toDocument(), book.toDocument());
    EXPECT_EQ(shownValues(read), shownValues(book));
    EXPECT_EQ(read.NumberSRC(2, 3, 2), 1234.5 * 0.55 + 2469 + 1234.5 * 0.55 + 2469);
    EXPECT_EQ(read.definedNames(),
              (std::vector<std::string>{"Rate", "dTaxBase", "Twice", "Print_Area"}));
    EXPECT_EQ(read.DefinedName("Print_Area"), "'Estate Tax'!$A$1:$C$9");
    EXPECT_EQ(read.Sheet(), 2);
    EXPECT_EQ(read.objects(3).object(read.objects(3).firstObject()).items.size(), 2u);
    // New objects of the read workbook get ids of their own.
    EXPECT_GT(read.addObject(1, DrawingObject{}), read.objects(1).firstObject());
}

// Names keep the order they were defined in, through the workbook and through a file, also
// when a formula or another name used one before it was defined.
TEST_F(WorkbookModelTest, NamesKeepTheOrderTheyWereDefinedIn) {
    Workbook book({"Info"});
    book.FormulaSRC(1, 1, 1, "dLater*2"); // used long before it is defined
    book.DefinedName("dFirst", "dLater+1");
    book.DefinedName("dSecond", "Info!$A$1");
    book.DefinedName("dLater", "5");
    book.DefinedName("dGone", "1");
    book.DefinedName("dGone", "");
    book.DefinedName("dSecond", "Info!$B$2"); // a redefinition keeps its place
    const std::vector<std::string> order = {"dFirst", "dSecond", "dLater"};
    EXPECT_EQ(book.definedNames(), order);
    EXPECT_EQ(book.NumberSRC(1, 1, 1), 10);

    // Through a file and back, twice: the order written is the order read.
    std::vector<NameRecord> written = book.toDocument().names;
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].name, "dFirst");
    EXPECT_EQ(written[2].name, "dLater");
    for (int round = 1; round <= 2; ++round) {
        book.WriteFile(file("names.dnm"), kFileTypeWorkbook);
        int fileType = 0;
        book.ReadFile(file("names.dnm"), fileType);
        EXPECT_EQ(book.definedNames(), order) << "round " << round;
        EXPECT_EQ(book.toDocument().names, written) << "round " << round;
    }

    // A name removed and defined anew comes last.
    book.DefinedName("dFirst", "");
    book.DefinedName("dFirst", "3");
    EXPECT_EQ(book.definedNames(), (std::vector<std::string>{"dSecond", "dLater", "dFirst"}));
}

// A load shares one parsed formula between cells of the same text at the same place; each
// cell must still read what its own text names at its own place.
TEST_F(WorkbookModelTest, ReadFormulasOfOneTextReadTheirOwnPlaces) {
    WorkbookDocument doc;
    doc.sheets.resize(2);
    doc.sheets[0].name = "One";
    doc.sheets[1].name = "Two";
    auto number = [](int row, int col, double v) {
        CellRecord c;
        c.row = row;
        c.col = col;
        c.value = StoredValue::ofNumber(v);
        return c;
    };
    auto formula = [](int row, int col, std::string text) {
        CellRecord c;
        c.row = row;
        c.col = col;
        c.formula = std::move(text);
        return c;
    };
    for (int s = 0; s < 2; ++s) {
        auto& cells = doc.sheets[static_cast<std::size_t>(s)].cells;
        cells.push_back(number(1, 1, 10 * (s + 1)));  // A1: 10 on One, 20 on Two
        cells.push_back(number(1, 2, 100 * (s + 1))); // B1: 100 on One, 200 on Two
        cells.push_back(formula(2, 1, "A1*2"));
        cells.push_back(formula(2, 2, "A1*2")); // the same text one column on
        cells.push_back(formula(3, 1, "A1+One!B1"));
        cells.push_back(formula(3, 2, "$B$1+1"));
        cells.push_back(formula(3, 3, "$B$1+1"));
    }
    Workbook written = Workbook::fromDocument(doc);
    written.WriteFile(file("shared.dnm"), kFileTypeWorkbook);
    Workbook read;
    int fileType = 0;
    read.ReadFile(file("shared.dnm"), fileType);
    struct Case {
        int sheet, row, col;
        double value;
    };
    const Case cases[] = {
        {1, 2, 1, 20},  {2, 2, 1, 40},  {1, 2, 2, 20},  {2, 2, 2, 40},  {1, 3, 1, 110},
        {2, 3, 1, 120}, {1, 3, 2, 101}, {2, 3, 2, 201}, {1, 3, 3, 101}, {2, 3, 3, 201},
    };
    for (const Workbook* book : {&written, &read}) {
        for (const Case& c : cases) {
            EXPECT_EQ(book->NumberSRC(c.sheet, c.row, c.col), c.value)
                << (book == &read ? "read" : "built") << ": sheet " << c.sheet << ", row " << c.row
                << ", column " << c.col;
        }
    }
    EXPECT_EQ(read.FormulaSRC(2, 2, 2), "A1*2");
    EXPECT_EQ(read.FormulaSRC(2, 3, 1), "A1+One!B1");
}

TEST_F(WorkbookModelTest, TabTextReadsAsTypedEntries) {
    put(file("table.txt"), "Year\tRate\n2001\t55%\n=B2*2\t3/15/2001\n");
    Workbook book;
    int fileType = 0;
    book.ReadFile(file("table.txt"), fileType);
    EXPECT_EQ(fileType, kFileTypeTabText);
    EXPECT_EQ(book.TextSRC(1, 1, 2), "Rate");
    EXPECT_EQ(book.NumberSRC(1, 2, 2), 0.55);
    EXPECT_EQ(book.NumberSRC(1, 3, 1), 1.1) << "a formula, calculated";
    EXPECT_EQ(book.EntrySRC(1, 3, 2), "3/15/2001");
}

TEST_F(WorkbookModelTest, FailedReadLeavesTheOpenWorkbookUntouched) {
    Workbook good = richWorkbook();
    good.WriteFile(file("good.dnm"), kFileTypeWorkbook);
    std::string bytes;
    {
        std::ifstream in(file("good.dnm"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A sound file whose formula text does not parse.
    WorkbookDocument badFormula = good.toDocument();
    badFormula.sheets[1].cells[0].formula = "SUM(";
    writeWorkbookFile(file("formula.dnm"), badFormula);
    put(file("empty.dnm"), "");
    put(file("truncated.dnm"), bytes.substr(0, bytes.size() / 2));
    put(file("binary.dnm"), std::string("\x01\x02\x03", 3));

    const struct {
        const char* name;
        ErrorNumber number;
    } cases[] = {
        {"empty.dnm", ErrorNumber::EmptyFile},       {"missing.dnm", ErrorNumber::FileOpen},
        {"truncated.dnm", ErrorNumber::FileDamaged}, {"binary.dnm", ErrorNumber::FileNotWorkbook},
        {"formula.dnm", ErrorNumber::FileDamaged},
    };
    for (const auto& c : cases) {
        Workbook book = richWorkbook();
        const WorkbookDocument before = book.toDocument();
        int changes = 0;
        book.addChangeListener([&](const WorkbookChange&) { ++changes; });
        int fileType = -1;
        EXPECT_EQ(errorNumber([&] { book.ReadFile(file(c.name), fileType); }), c.number) << c.name;
        EXPECT_EQ(book.toDocument(), before) << c.name;
        EXPECT_EQ(changes, 0) << c.name;
        EXPECT_EQ(fileType, -1) << c.name;
    }
    EXPECT_EQ(ErrorNumber::EmptyFile, 20012);
}

TEST_F(WorkbookModelTest, WriteFileWritesTypeFiveOnly) {
    const Workbook book;
    EXPECT_EQ(errorNumber([&] { book.WriteFile(file("x.txt"), kFileTypeTabText); }),
              ErrorNumber::BadArgument);
    EXPECT_FALSE(fs::exists(file("x.txt")));
}

} // namespace
} // namespace wb::test
