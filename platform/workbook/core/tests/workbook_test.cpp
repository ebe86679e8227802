// The Workbook's members: sheets, cells, names, the immediate-update rule, incremental
// recalculation, circles and bad input.
#include "wbcore/entry.h"
#include "wbcore/error.h"
#include "wbcore/numberformat.h"
#include "wbcore/workbook.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

template <class F> int errorNumberOf(F&& f) {
    try {
        f();
    } catch (const wb::WorkbookError& e) {
        return e.number();
    }
    return 0;
}

TEST(EngineWorkbook, SheetsCountFromOneAndKeepTheirNames) {
    wb::Workbook book({"Info", "EstateTax"});
    EXPECT_EQ(book.SheetCount(), 2);
    EXPECT_EQ(book.SheetName(2), "EstateTax");
    EXPECT_EQ(book.Sheet(), 1);
    book.SheetCount(4);
    EXPECT_EQ(book.SheetName(3), "Sheet3");
    EXPECT_EQ(book.SheetName(4), "Sheet4");
    book.Sheet(4);
    EXPECT_EQ(book.Sheet(), 4);
    EXPECT_EQ(errorNumberOf([&] { book.Sheet(5); }), wb::ErrorNumber::BadArgument);
    EXPECT_EQ(errorNumberOf([&] { book.SheetName(0); }), wb::ErrorNumber::BadArgument);
    EXPECT_EQ(errorNumberOf([&] { book.SheetName(3, "info"); }), wb::ErrorNumber::BadArgument);
    EXPECT_EQ(errorNumberOf([&] { book.SheetName(3, "a/b"); }), wb::ErrorNumber::BadArgument);
    EXPECT_EQ(errorNumberOf([&] { book.SheetName(3, ""); }), wb::ErrorNumber::BadArgument);
    EXPECT_EQ(errorNumberOf([&] { book.SheetCount(0); }), wb::ErrorNumber::BadArgument);
    EXPECT_EQ(errorNumberOf([] { wb::Workbook({"A", "a"}); }), wb::ErrorNumber::BadArgument);
}

TEST(EngineWorkbook, RenamedAndRemovedSheetsInFormulasAndNames) {
    wb::Workbook book({"Info", "Data", "Extra"});
    book.NumberSRC(2, 1, 1, 5);
    book.NumberSRC(3, 1, 1, 7);
    book.FormulaSRC(1, 1, 1, "Data!A1*2");
    book.DefinedName("dcData", "Data!$A$1");
    book.SheetName(2, "Numbers");
    EXPECT_EQ(book.FormulaSRC(1, 1, 1), "Numbers!A1*2");
    EXPECT_EQ(book.DefinedName("dcData"), "Numbers!$A$1");
    EXPECT_EQ(book.NumberSRC(1, 1, 1), 10.0);
    book.FormulaSRC(1, 1, 2, "Numbers!A1+Extra!A1");
    EXPECT_EQ(book.NumberSRC(1, 1, 2), 12.0);
    book.SheetCount(2);
    EXPECT_EQ(book.cellValue(1, 1, 2), wb::CellValue::error(wb::CellError::Ref));
    EXPECT_EQ(book.NumberSRC(1, 1, 1), 10.0);
}

TEST(EngineWorkbook, CellKindsAndTypeRC) {
    wb::Workbook book;
    book.NumberRC(1, 1, 2.5);
    book.TextRC(1, 2, "abc");
    book.EntryRC(1, 3, "=A1*2");
    book.FormulaSRC(1, 1, 4, "1=1");
    book.FormulaSRC(1, 1, 5, "1/0");
    book.EntryRC(1, 6, "#N/A");
    struct Case {
        int col;
        int type;
        double number;
        const char* text;
    };
    const Case cases[] = {
        {1, wb::TypeNumber, 2.5, "2.5"},      {2, wb::TypeText, 0.0, "abc"},
        {3, wb::TypeFormula, 5.0, "5"},       {4, wb::TypeFormula, 1.0, "TRUE"},
        {5, wb::TypeFormula, 0.0, "#DIV/0!"}, {6, wb::TypeText, 0.0, "#N/A"},
        {7, wb::TypeEmpty, 0.0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(book.TypeRC(1, c.col), c.type) << c.col;
        EXPECT_EQ(book.NumberRC(1, c.col), c.number) << c.col;
        EXPECT_EQ(book.TextRC(1, c.col), c.text) << c.col;
    }
    EXPECT_EQ(book.LastRow(), 1);
    EXPECT_EQ(book.LastCol(), 6);
    book.NumberSRC(1, 65536, 702, 1);
    EXPECT_EQ(book.LastRow(), 65536);
    EXPECT_EQ(book.LastCol(), 702);
    book.TextSRC(1, 65536, 702, "");
    EXPECT_EQ(book.LastRow(), 1);
    EXPECT_EQ(book.RefText(52, 3, true), "$C$52");
    EXPECT_EQ(book.RefText(7, 28, false), "AB7");
    EXPECT_EQ(book.RefText(1, 702, true), "$ZZ$1");
}

TEST(EngineWorkbook, BadAddressesThrowAndNameTheValue) {
    wb::Workbook book;
    const std::vector<std::vector<int>> bad = {{0, 1, 1}, {2, 1, 1},   {1, 0, 1},
                                               {1, 1, 0}, {1, 1, 703}, {1, 1048577, 1}};
    for (const auto& a : bad) {
        try {
            book.NumberSRC(a[0], a[1], a[2], 1.0);
            ADD_FAILURE() << a[0] << "," << a[1] << "," << a[2];
        } catch (const wb::WorkbookError& e) {
            EXPECT_EQ(e.number(), wb::ErrorNumber::BadArgument);
            EXPECT_NE(e.description().find(std::to_string(a[0] == 0 || a[0] == 2 ? a[0] : a[1])),
                      std::string::npos)
                << e.description();
        }
        EXPECT_THROW(book.TextSRC(a[0], a[1], a[2]), wb::WorkbookError);
        if (a[0] == 1) {
            EXPECT_THROW(book.RefText(a[1], a[2], true), wb::WorkbookError);
        }
    }
    EXPECT_THROW(book.NumberSRC(1, 1, 1, std::nan("")), wb::WorkbookError);
}

TEST(EngineWorkbook, DisplayedTextGoesThroughTheNumberFormat) {
    struct Case {
        const char* format;
        const char* entry;
        const char* text;
        const char* editForm;
    };
    const Case cases[] = {
        {"", "1234.5", "1234.5", "1234.5"},
        {"#,##0.00", "1234.5", "1,234.50", "1234.5"},
        {"$#,##0", "1234.5", "$1,235", "1234.5"},
        {"0%", "0.125", "13%", "0.125"},
        {"0.00%", "5%", "5.00%", "0.05"},
        {"", "5/1/1999", "5/1/1999", "5/1/1999"},
        {"mm/dd/yy", "5/1/1999", "05/01/99", "5/1/1999"},
        {"#,##0 ;(#,##0 )", "-1234", "(1,234 )", "-1234"},
    };
    for (const Case& c : cases) {
        wb::Workbook book;
        if (*c.format)
            book.cellNumberFormat(1, 1, 1, wb::NumberFormat::parse(c.format));
        book.EntrySRC(1, 1, 1, c.entry);
        EXPECT_EQ(book.TextSRC(1, 1, 1), c.text) << c.format << " " << c.entry;
        EXPECT_EQ(book.EntrySRC(1, 1, 1), c.editForm) << c.format << " " << c.entry;
    }
    wb::Workbook book;
    book.EntrySRC(1, 1, 1, "5/1/1999");
    ASSERT_TRUE(book.cellNumberFormat(1, 1, 1));
    EXPECT_TRUE(book.cellNumberFormat(1, 1, 1)->isDate());
    EXPECT_EQ(book.NumberSRC(1, 1, 1), 36281.0);
}

// EvaluateFormula: define dFormula, read the evaluation cell at once, no Recalc between.
TEST(EngineWorkbook, EvaluationCellFollowsEveryRedefinitionAtOnce) {
    wb::Workbook book({"Info", "TrustTables"});
    book.DefinedName("dcFormulaCell", "Info!$D$4");
    book.FormulaSRC(1, 4, 4, "dFormula");
    EXPECT_EQ(book.cellValue(1, 4, 4), wb::CellValue::error(wb::CellError::Name));
    book.DefinedName("dFormula", "2*3");
    EXPECT_EQ(book.NumberSRC(1, 4, 4), 6.0);
    EXPECT_EQ(book.DefinedName("dFormula"), "2*3");
    for (int row = 8; row <= 118; ++row)
        book.NumberSRC(2, row, 8, row);
    book.DefinedName("dFormula", "SUM(TrustTables!$H$8:$H$118)");
    EXPECT_EQ(book.NumberSRC(1, 4, 4), (8.0 + 118.0) * 111.0 / 2.0);
    book.NumberSRC(2, 50, 8, 0);
    EXPECT_EQ(book.NumberSRC(1, 4, 4), (8.0 + 118.0) * 111.0 / 2.0 - 50.0);
    // a bad definition leaves the name and the cell as they were
    EXPECT_EQ(errorNumberOf([&] { book.DefinedName("dFormula", "SUM(TrustTables!$H$8:"); }),
              wb::ErrorNumber::BadFormula);
    EXPECT_EQ(book.DefinedName("dFormula"), "SUM(TrustTables!$H$8:$H$118)");
    EXPECT_EQ(book.NumberSRC(1, 4, 4), (8.0 + 118.0) * 111.0 / 2.0 - 50.0);
    EXPECT_EQ(errorNumberOf([&] { book.DefinedName("1bad", "1"); }), wb::ErrorNumber::BadName);
}

// A change recomputes the cells that depend on it, and the count does not grow with the rest
// of the workbook.
TEST(EngineWorkbook, ChangeRecomputesOnlyDependents) {
    for (int rows : {10, 1000}) {
        std::vector<std::string> names;
        for (int s = 1; s <= 38; ++s)
            names.push_back("S" + std::to_string(s));
        wb::Workbook book(names);
        for (int s = 1; s <= 38; ++s) {
            for (int r = 1; r <= rows; ++r) {
                const std::string row = std::to_string(r);
                book.NumberSRC(s, r, 1, r);
                book.FormulaSRC(s, r, 2, "A" + row + "*2");
                book.FormulaSRC(s, r, 3, "B" + row + "+1");
            }
            book.FormulaSRC(s, rows + 1, 3, "SUM(C1:C" + std::to_string(rows) + ")");
        }
        book.FormulaSRC(1, 1, 5, "S20!C" + std::to_string(rows + 1) + "+S21!C1");
        const auto before = book.evaluationCount();
        book.NumberSRC(20, 5, 1, 1000);
        // S20!B5, S20!C5, S20!C(rows+1), S1!E1
        EXPECT_EQ(book.evaluationCount() - before, 4u) << rows;
        EXPECT_EQ(book.NumberSRC(20, 5, 3), 2001.0);
        // a value that does not change stops the recalculation early
        const auto again = book.evaluationCount();
        book.FormulaSRC(20, 6, 2, "A6+A6"); // same value as A6*2
        EXPECT_EQ(book.evaluationCount() - again, 1u) << rows;
    }
}

TEST(EngineWorkbook, LongChainsNeedNoStack) {
    constexpr int kRows = 100000;
    wb::Workbook book;
    for (int r = 2; r <= kRows; ++r) {
        book.FormulaSRC(1, r, 1, "A" + std::to_string(r - 1) + "+1");
    }
    book.NumberSRC(1, 1, 1, 1);
    EXPECT_EQ(book.NumberSRC(1, kRows, 1), static_cast<double>(kRows));
    book.NumberSRC(1, 1, 1, 10);
    EXPECT_EQ(book.NumberSRC(1, kRows, 1), static_cast<double>(kRows + 9));
    // closing the chain into a circle marks every cell, and reopening it heals them
    book.FormulaSRC(1, 1, 1, "A" + std::to_string(kRows) + "+1");
    EXPECT_EQ(book.cellValue(1, kRows / 2, 1), wb::CellValue::error(wb::CellError::Circular));
    book.NumberSRC(1, 1, 1, 0);
    EXPECT_EQ(book.NumberSRC(1, kRows, 1), static_cast<double>(kRows - 1));
    book.Recalc();
    EXPECT_EQ(book.NumberSRC(1, kRows, 1), static_cast<double>(kRows - 1));
}

// Names evaluate once per recalculation, however many cells or terms read them, and without
// recursion: fan-outs and chains of any depth give their value; only real circles give #CIRC!.
TEST(EngineWorkbook, NameChainsAndFanOutsGiveTheirValue) {
    wb::Workbook book;
    auto define = [&](const std::string& stem, int levels, const std::string& step,
                      const std::string& last) {
        for (int i = 1; i < levels; ++i) {
            const std::string next = stem + std::to_string(i + 1);
            std::string text = step;
            for (std::size_t at; (at = text.find('@')) != std::string::npos;)
                text.replace(at, 1, next);
            book.DefinedName(stem + std::to_string(i), text);
        }
        book.DefinedName(stem + std::to_string(levels), last);
    };
    define("f_", 60, "@+@", "1");       // each name reads the next twice: 2^59 paths
    define("c_", 65, "@+1", "1");       // one past the old limit of 64
    define("l_", 10000, "@+1", "1");    // far deeper than any stack of calls would go
    define("t_", 16, "@&@", "\"a\"");   // texts kept between the names that read them
    book.DefinedName("cycA", "cycB+1"); // a circle of two names
    book.DefinedName("cycB", "cycA+1");
    book.DefinedName("self", "self*2");      // a name that reads itself
    book.DefinedName("intoCycle", "cycA*2"); // reads a circle without being on it
    book.DefinedName("d_1", "d_2+1");        // a chain that ends in a circle (d_2 <-> d_3)
    book.DefinedName("d_2", "d_3+1");
    book.DefinedName("d_3", "d_2+1");
    struct Case {
        const char* formula;
        const char* expected;
        const char* source;
    };
    const Case cases[] = {
        {"f_1/2^49", "1024", "f_1 is 2^59 by hand"},
        {"f_41", "524288", "2^19: a 20-level fan-out"},
        {"c_1", "65", "65 names, each adds 1"},
        {"l_1+l_5000", "15001", "10,000 + 5,001"},
        {"LEN(t_1)", "32768", "2^15 characters, doubled at each of 15 names"},
        {"cycA", "#CIRC!", "a real circle"},
        {"self", "#CIRC!", "a name that reads itself"},
        {"intoCycle", "#CIRC!", "the circle's error passes on"},
        {"IF(ISERROR(cycB),0,1)", "0", "and can be tested for"},
        {"d_1", "#CIRC!", "a chain into a circle"},
    };
    for (const Case& c : cases) {
        book.FormulaSRC(1, 1, 1, c.formula);
        const wb::CellValue v = book.cellValue(1, 1, 1);
        const std::string shown =
            v.isError() ? std::string(wb::errorText(v.error())) : wb::plainNumberText(v.number());
        EXPECT_EQ(shown, c.expected) << c.formula << " (" << c.source << ")";
    }
    // A name's value follows its definitions: every reader sees the new one at once.
    book.FormulaSRC(1, 2, 1, "f_50+c_60");
    EXPECT_EQ(book.NumberSRC(1, 2, 1), 1024.0 + 6.0);
    book.DefinedName("f_60", "2");
    book.DefinedName("c_65", "100");
    EXPECT_EQ(book.NumberSRC(1, 2, 1), 2048.0 + 105.0);
    book.DefinedName("cycB", "1"); // the circle broken
    book.FormulaSRC(1, 3, 1, "intoCycle");
    EXPECT_EQ(book.NumberSRC(1, 3, 1), 4.0);
}

TEST(EngineWorkbook, ErrorsPropagateAndCellsOnCirclesShowCirc) {
    wb::Workbook book;
    book.FormulaSRC(1, 1, 1, "B1");
    book.FormulaSRC(1, 1, 2, "C1");
    book.FormulaSRC(1, 1, 3, "A1");
    book.FormulaSRC(1, 2, 1, "A1+1");
    book.FormulaSRC(1, 2, 2, "IF(ISERROR(A1),0,1)");
    const wb::CellValue circ = wb::CellValue::error(wb::CellError::Circular);
    EXPECT_EQ(book.cellValue(1, 1, 1), circ);
    EXPECT_EQ(book.cellValue(1, 1, 3), circ);
    EXPECT_EQ(book.cellValue(1, 2, 1), circ); // reads the circle: the error propagates
    EXPECT_EQ(book.NumberSRC(1, 2, 2), 0.0);  // and can be tested for
    EXPECT_EQ(book.TextSRC(1, 1, 1), "#CIRC!");
    book.NumberSRC(1, 1, 3, 4);
    EXPECT_EQ(book.NumberSRC(1, 2, 1), 5.0);
    EXPECT_EQ(book.NumberSRC(1, 2, 2), 1.0);
}

} // namespace

namespace {

// Random edits of cells and names: after every edit the incrementally updated values must be
// exactly what a full recalculation gives.
TEST(EngineWorkbook, IncrementalValuesEqualFullRecalculation) {
    std::mt19937 rng(99);
    wb::Workbook book({"One", "Two"});
    const char* names[] = {"n_a", "n_b", "n_c"};
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto plainCell = [&]() {
        return std::string(1, static_cast<char>('A' + pick(5))) + std::to_string(1 + pick(5));
    };
    auto cellText = [&]() { return (pick(4) == 0 ? "Two!" : "") + plainCell(); };
    auto operand = [&]() -> std::string {
        switch (pick(6)) {
        case 0:
            return std::to_string(pick(10));
        case 1:
            return names[pick(3)];
        case 2:
            return "SUM(" + cellText() + ":" + plainCell() + ")";
        default:
            return cellText();
        }
    };
    auto expression = [&]() {
        const char* ops[] = {"+", "-", "*", "/", "&", ">"};
        std::string s = operand();
        for (int k = pick(3); k > 0; --k)
            s += std::string(ops[pick(6)]) + operand();
        return pick(5) == 0 ? "IF(" + s + "," + operand() + "," + operand() + ")" : s;
    };
    for (int step = 0; step < 1500; ++step) {
        const int sheet = 1 + pick(2);
        const int row = 1 + pick(5);
        const int col = 1 + pick(5);
        try {
            switch (pick(6)) {
            case 0:
                book.NumberSRC(sheet, row, col, pick(100) / 4.0);
                break;
            case 1:
                book.TextSRC(sheet, row, col, pick(2) ? "" : "x");
                break;
            case 2:
                book.DefinedName(names[pick(3)], pick(2) ? expression() : cellText());
                break;
            default:
                book.FormulaSRC(sheet, row, col, expression());
                break;
            }
        } catch (const wb::WorkbookError& e) {
            FAIL() << "step " << step << ": " << e.description();
        }
        std::vector<wb::CellValue> incremental;
        for (int s = 1; s <= 2; ++s)
            for (int r = 1; r <= 5; ++r)
                for (int c = 1; c <= 5; ++c)
                    incremental.push_back(book.cellValue(s, r, c));
        book.Recalc();
        std::size_t i = 0;
        for (int s = 1; s <= 2; ++s) {
            for (int r = 1; r <= 5; ++r) {
                for (int c = 1; c <= 5; ++c, ++i) {
                    ASSERT_TRUE(book.cellValue(s, r, c) == incremental[i])
                        << "step " << step << " cell " << s << "!" << r << "," << c
                        << ": =" << book.FormulaSRC(s, r, c) << " was " << book.TextSRC(s, r, c)
                        << " after Recalc, " << incremental[i].number() << "/"
                        << incremental[i].text() << " before";
                }
            }
        }
    }
}

} // namespace
