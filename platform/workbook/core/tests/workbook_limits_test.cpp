// What a workbook file can hold: text results capped at a cell's size, hostile files that open
// with an error in the cell or a WorkbookError (never anything else), calls refused before they
// would make a workbook that cannot be saved, and pastes over whole sheets.
#include "wbcore/limits.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookdocument.h"
#include "wbcore/workbookfile.h"
#include "workbooktestsupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wb::test {
namespace {

// `count` copies of `part` joined by `glue`.
std::string repeated(const std::string& part, int count, const std::string& glue) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (i == 0 ? "" : glue) + part;
    return out;
}

TEST_F(WorkbookModelTest, TextResultsStayWithinWhatACellHolds) {
    Workbook book;
    book.TextSRC(1, 1, 1, std::string(40000, 'a'));
    book.TextSRC(1, 1, 2, std::string(25536, 'b')); // A1&B1 is 65,536 bytes: the most a cell holds
    book.TextSRC(1, 1, 3, std::string(25537, 'c')); // one more
    book.TextSRC(1, 1, 4, [] {
        std::string s;
        for (int i = 0; i < 12768; ++i)
            s += "\xC3\xA9"; // é: 25,536 bytes, 12,768 characters
        return s;
    }());
    const struct {
        const char* formula;
        const char* shows;
        const char* source; // where the expected answer comes from
    } cases[] = {
        {"LEN(A1&B1)", "65536", "at the limit: the whole text"},
        {"LEN(A1&C1)", "#VALUE!", "one byte past the file's 65,536-byte cell"},
        {"LEN(CONCATENATE(A1,B1))", "65536", "CONCATENATE at the limit"},
        {"LEN(CONCATENATE(A1,\"\",C1))", "#VALUE!", "CONCATENATE past it"},
        {"LEN(A1&D1)", "52768", "bytes count, not characters: 40,000 + 25,536 bytes fit"},
        {"ISERROR(A1&A1&\"x\")", "TRUE", "the error passes on"},
        {"LEN(LEFT(A1&C1,10))", "#VALUE!", "an over-long text is never made, even in passing"},
    };
    int row = 2;
    for (const auto& c : cases) {
        book.FormulaSRC(1, row, 1, c.formula);
        EXPECT_EQ(book.TextSRC(1, row, 1), c.shows) << c.formula << " (" << c.source << ")";
        ++row;
    }
    book.WriteFile(file("long.dnm"), kFileTypeWorkbook);
    Workbook back;
    int fileType = 0;
    back.ReadFile(file("long.dnm"), fileType);
    EXPECT_EQ(back.TextSRC(1, 2, 1), "65536");
}

// A small file of forty cells, each joining the one above to itself: a result past a cell's size
// is #VALUE! and every cell after it passes the error on.
TEST_F(WorkbookModelTest, FileOfDoublingTextsOpens) {
    WorkbookDocument doc = Workbook().toDocument();
    CellRecord first;
    first.value = StoredValue::ofText(std::string(1600, 'x'));
    doc.sheets[0].cells.push_back(first);
    for (int r = 2; r <= 40; ++r) {
        CellRecord cell;
        cell.row = r;
        cell.formula = "A" + std::to_string(r - 1) + "&A" + std::to_string(r - 1);
        doc.sheets[0].cells.push_back(cell);
    }
    writeWorkbookFile(file("doubling.dnm"), doc);

    Workbook book;
    int fileType = 0;
    book.ReadFile(file("doubling.dnm"), fileType);
    EXPECT_EQ(book.TextSRC(1, 6, 1).size(), 1600u * 32) << "51,200 bytes fit";
    EXPECT_EQ(book.TextSRC(1, 7, 1), "#VALUE!") << "102,400 bytes do not";
    EXPECT_EQ(book.TextSRC(1, 40, 1), "#VALUE!");
    book.WriteFile(file("again.dnm"), kFileTypeWorkbook);
}

// Plain text has no limits of its own; what a workbook cannot hold is a WorkbookError.
TEST_F(WorkbookModelTest, TabTextBeyondAWorkbookIsRefused) {
    const struct {
        const char* name;
        std::string bytes;
        ErrorNumber number;
    } cases[] = {
        {"long.txt", "a\t" + std::string(70000, 'x') + "\n", ErrorNumber::FileTooLarge},
        {"fine.txt", "a\t" + std::string(60000, 'x') + "\n", ErrorNumber{0}},
    };
    for (const auto& c : cases) {
        put(file(c.name), c.bytes);
        Workbook book;
        int fileType = 0;
        EXPECT_EQ(errorNumber([&] { book.ReadFile(file(c.name), fileType); }),
                  static_cast<int>(c.number))
            << c.name;
    }
}

// Each call would leave a workbook the file cannot hold: it is refused with a WorkbookError, the
// workbook stays as it was, and it still saves. `prepare` sets a case up (sound changes); `call`
// is the one refused.
TEST_F(WorkbookModelTest, CallsBeyondWhatAFileHoldsAreRefused) {
    // "A9+A9+...": 65,534 characters; each A9 that becomes A10 adds one.
    const std::string nearLimit = repeated("A9", 21845, "+");
    const std::string notUtf8 = "Caf\xE9"; // Latin-1 é
    const auto insertRow = [](Workbook& b) { b.InsertRange(2, 5, 1, 5, kMaxCols, 3); };
    const auto nothing = [](Workbook&) {};
    const struct {
        const char* what;
        std::function<void(Workbook&)> prepare;
        std::function<void(Workbook&)> call;
        ErrorNumber number;
    } cases[] = {
        {"257 sheets", nothing, [](Workbook& b) { b.SheetCount(257); }, ErrorNumber::BadArgument},
        {"a workbook made with 257 sheets", nothing,
         [](Workbook&) {
             std::vector<std::string> names;
             for (int i = 1; i <= 257; ++i)
                 names.push_back("S" + std::to_string(i));
             Workbook tooMany(names);
         },
         ErrorNumber::BadArgument},
        {"a sheet name not UTF-8", nothing, [&](Workbook& b) { b.SheetName(1, notUtf8); },
         ErrorNumber::BadArgument},
        {"a text not UTF-8", nothing, [&](Workbook& b) { b.TextSRC(1, 1, 1, notUtf8); },
         ErrorNumber::BadArgument},
        {"an entry not UTF-8", nothing, [&](Workbook& b) { b.EntrySRC(1, 1, 1, notUtf8); },
         ErrorNumber::BadArgument},
        {"a text longer than a cell", nothing,
         [](Workbook& b) { b.TextSRC(1, 1, 1, std::string(65537, 'x')); },
         ErrorNumber::BadArgument},
        {"a range of values with a text not UTF-8", nothing,
         [&](Workbook& b) {
             b.SetRangeArray(1, 1, 1, 1, 2, {CellValue::number(1), CellValue::text(notUtf8)});
         },
         ErrorNumber::BadArgument},
        {"a formula not UTF-8", nothing,
         [&](Workbook& b) { b.FormulaSRC(1, 1, 1, "\"" + notUtf8 + "\""); },
         ErrorNumber::BadFormula},
        {"a name defined as text not UTF-8", nothing,
         [&](Workbook& b) { b.DefinedName("Cafe", "\"" + notUtf8 + "\""); },
         ErrorNumber::BadFormula},
        {"a row inserted lengthens a formula past the limit",
         [&](Workbook& b) { b.FormulaSRC(2, 1, 2, nearLimit); }, insertRow,
         ErrorNumber::BadFormula},
        {"a row inserted moves a formula whose references move with it and grow",
         [&](Workbook& b) { b.FormulaSRC(2, 10, 2, nearLimit); }, insertRow,
         ErrorNumber::BadFormula},
        {"a row inserted lengthens a validation rule past the limit",
         [&](Workbook& b) {
             b.cellFormat(2, 3, 3, CellFormat().withValidation({nearLimit + "=1", "Too big"}));
         },
         insertRow, ErrorNumber::BadFormula},
        {"a row inserted lengthens a name past the limit",
         [](Workbook& b) { b.DefinedName("Total", repeated("Data!$A$9", 6553, "+")); }, insertRow,
         ErrorNumber::BadFormula},
        {"a formula pasted where its references are longer",
         [&](Workbook& b) {
             b.FormulaSRC(2, 1, 2, nearLimit);
             b.Copy(2, 1, 2, 1, 2);
         },
         [](Workbook& b) { b.Paste(2, 1000, 2, 1000, 2); }, ErrorNumber::BadFormula},
        {"a validation rule pasted where its references are longer",
         [&](Workbook& b) {
             b.cellFormat(2, 3, 3, CellFormat().withValidation({nearLimit + "=1", "Too big"}));
             b.Copy(2, 3, 3, 3, 3);
         },
         [](Workbook& b) { b.Paste(2, 1000, 3, 1000, 3); }, ErrorNumber::BadFormula},
        {"a sheet renamed so that a formula naming it grows past the limit",
         [](Workbook& b) { b.FormulaSRC(2, 2, 2, repeated("Info!A1", 8191, "+")); },
         [](Workbook& b) { b.SheetName(1, std::string(31, 'I')); }, ErrorNumber::BadFormula},
        {"a page header longer than a file holds", nothing,
         [](Workbook& b) {
             PageSetup setup = b.pageSetup(1);
             setup.header = std::string(65537, 'h');
             b.pageSetup(1, setup);
         },
         ErrorNumber::BadArgument},
        {"a font name longer than a file holds", nothing,
         [](Workbook& b) {
             Font font;
             font.name = std::string(300, 'f');
             b.cellFormat(1, 1, 1, CellFormat().withFont(font));
         },
         ErrorNumber::BadArgument},
        {"drawing objects sharing an id", nothing,
         [](Workbook& b) {
             ObjectList list;
             DrawingObject o;
             o.id = 7;
             list.add(o);
             list.add(o);
             b.objects(1, list);
         },
         ErrorNumber::BadArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook book({"Info", "Data"});
        book.NumberSRC(1, 9, 1, 1);
        book.NumberSRC(1, 1000, 1, 2);
        c.prepare(book);
        const WorkbookDocument before = book.toDocument();
        EXPECT_EQ(errorNumber([&] { c.call(book); }), static_cast<int>(c.number));
        EXPECT_EQ(book.toDocument(), before) << "the workbook is as it was";
        EXPECT_EQ(errorNumber([&] { book.WriteFile(file("after.dnm"), kFileTypeWorkbook); }), 0);
    }
}

// A name past the most a file holds is refused; redefining one already there is not.
TEST_F(WorkbookModelTest, NamesBeyondWhatAFileHoldsAreRefused) {
    Workbook book;
    for (std::size_t i = 1; i <= DocumentLimits::maxNames; ++i)
        book.DefinedName("x_" + std::to_string(i), "1");
    EXPECT_EQ(errorNumber([&] { book.DefinedName("onemore", "1"); }), ErrorNumber::BadArgument);
    EXPECT_EQ(errorNumber([&] { book.DefinedName("x_1", "2"); }), 0);
    book.DefinedName("x_2", ""); // removed: room for one more
    EXPECT_EQ(errorNumber([&] { book.DefinedName("onemore", "1"); }), 0);
}

// The cells a file holds are counted over every way a cell gets content or a format.
TEST_F(WorkbookModelTest, CellsBeyondWhatAFileHoldsAreRefused) {
    Workbook book({"One", "Two"});
    book.NumberSRC(1, 1, 1, 5);
    book.Copy(1, 1, 1, 1, 1);
    // 2,000 rows of 500 cells: with A1, one more than a file holds.
    EXPECT_EQ(errorNumber([&] { book.Paste(1, 1, 2, 2000, 501); }), ErrorNumber::BadArgument);
    EXPECT_EQ(book.LastRow(1), 1) << "nothing was pasted";
    book.Paste(1, 1, 2, 2000, 500); // 998,000 cells: 998,001 in all
    const auto full = [&](const char* what, const std::function<void()>& call) {
        EXPECT_EQ(errorNumber(call), ErrorNumber::BadArgument) << what;
    };
    for (int i = 1; i < 2000; ++i)
        book.NumberSRC(2, i, 1, i); // the last 1,999 cells, on another sheet
    full("a number", [&] { book.NumberSRC(2, 2000, 1, 1); });
    full("a text", [&] { book.TextSRC(2, 2000, 1, "x"); });
    full("a formula", [&] { book.FormulaSRC(2, 2000, 1, "1"); });
    full("a format", [&] { book.cellFormat(2, 2000, 1, CellFormat().withNumberFormat("0.0")); });
    full("a date typed", [&] { book.EntrySRC(2, 2000, 1, "3/15/2001"); });
    full("a range of values",
         [&] { book.SetRangeArray(2, 2000, 1, 2000, 1, {CellValue::number(1)}); });
    book.NumberSRC(2, 1, 1, 7); // a cell that holds something takes a new value
    book.TextSRC(2, 2, 1, "");  // an emptied cell makes room
    book.NumberSRC(2, 2000, 1, 1);
    book.WriteFile(file("full.dnm"), kFileTypeWorkbook);
}

// A paste repeats the copied block over the target; a blank copied cell empties its places.
// Over a whole sheet it costs what the sheet and the block hold.
TEST_F(WorkbookModelTest, PasteOverAWholeSheet) {
    Workbook book({"Info", "Sums"});
    for (int r = 1; r <= 6; ++r)
        book.NumberSRC(1, r, 1, r);
    book.NumberSRC(1, kMaxRows, kMaxCols, 9);
    book.FormulaSRC(2, 1, 1, "SUM(Info!A1:A6)+Info!ZZ1048576");
    book.NumberSRC(1, 1, 3, 10); // the block C1:C2 copied: 10 over a blank
    book.Copy(1, 1, 3, 2, 3);
    book.Paste(1, 1, 1, 4, 1);
    const struct {
        int row;
        int col;
        double number;
        const char* source;
    } tiled[] = {
        {1, 1, 10, "the block's first cell"},    {2, 1, 0, "its blank empties A2"},
        {3, 1, 10, "the block repeated"},        {4, 1, 0, "and its blank again"},
        {5, 1, 5, "past the target: untouched"},
    };
    for (const auto& t : tiled)
        EXPECT_EQ(book.NumberSRC(1, t.row, t.col), t.number) << t.source;
    EXPECT_EQ(book.NumberSRC(2, 1, 1), 10 + 10 + 5 + 6 + 9);

    book.Copy(1, 1, 5, 1, 5); // a blank cell
    book.Paste(1, 1, 1, kMaxRows, kMaxCols);
    EXPECT_EQ(book.LastRow(1), 0) << "the whole sheet is empty";
    EXPECT_EQ(book.NumberSRC(2, 1, 1), 0) << "its reader follows";

    book.NumberSRC(1, 1, 1, 1);
    book.Copy(1, 1, 1, 2, 2); // one number in a 2 by 2 block: a quarter of the sheet would hold it
    EXPECT_EQ(errorNumber([&] { book.Paste(1, 1, 1, kMaxRows, kMaxCols); }),
              ErrorNumber::BadArgument);
}

// A validation rule reads from its own cell; pasted, it reads from the new cell as a formula does.
TEST_F(WorkbookModelTest, PastedValidationRulesFollowTheirNewPlace) {
    Workbook book;
    book.cellFormat(1, 1, 2, CellFormat().withValidation({"AND(A1>=0,$A$1<=B1)", "Out of range"}));
    book.Copy(1, 1, 2, 1, 2);
    book.Paste(1, 5, 3, 6, 3);
    EXPECT_EQ(book.cellFormat(1, 5, 3).validation().rule, "AND(B5>=0,$A$1<=C5)");
    EXPECT_EQ(book.cellFormat(1, 6, 3).validation().rule, "AND(B6>=0,$A$1<=C6)");
    EXPECT_EQ(book.cellFormat(1, 1, 2).validation().rule, "AND(A1>=0,$A$1<=B1)");
}

} // namespace
} // namespace wb::test
