// The classic spreadsheet rules a case relies on, each a table of formulas with the answer a
// classic spreadsheet gives and where that answer comes from: lookups over ranges with blank
// cells, sums that cancel, texts counted in characters, amounts typed as preparers type them,
// text-formatted cells, functions the engine lacks, and number format codes.
#include "wbcore/entry.h"
#include "wbcore/error.h"
#include "wbcore/numberformat.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookdocument.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A value as the tables write it: a number in plain form, a text in quotes, TRUE/FALSE, an
// error's text, or "empty".
std::string shown(const wb::CellValue& v) {
    switch (v.kind()) {
    case wb::CellValue::Kind::Empty:
        return "empty";
    case wb::CellValue::Kind::Number:
        return wb::plainNumberText(v.number());
    case wb::CellValue::Kind::Text:
        return "\"" + v.text() + "\"";
    case wb::CellValue::Kind::Boolean:
        return v.boolean() ? "TRUE" : "FALSE";
    case wb::CellValue::Kind::Error:
        return std::string(wb::errorText(v.error()));
    }
    return "?";
}

struct FormulaCase {
    const char* formula;
    const char* expected; ///< as shown() writes it
    const char* source;   ///< where the expected answer comes from
};

// Evaluates each formula in Z1 of sheet 1 and compares the value.
void expectFormulas(wb::Workbook& book, const std::vector<FormulaCase>& cases) {
    for (const FormulaCase& c : cases) {
        book.FormulaSRC(1, 1, 26, c.formula);
        EXPECT_EQ(shown(book.cellValue(1, 1, 26)), c.expected)
            << "=" << c.formula << " (" << c.source << ")";
    }
}

// --- approximate lookups pass over blank cells ---------------------------------------------------

TEST(EngineClassicRules, ApproximateLookupsSkipBlankCells) {
    wb::Workbook book;
    // A state death tax table whose range runs two rows past its data (A1:B8), as the
    // template's table ranges do, and one with a blank key inside (D1:E5).
    const double keys[] = {0, 40000, 90000, 140000, 240000, 440000};
    const double taxes[] = {0, 0, 400, 1200, 3600, 8000};
    for (int i = 0; i < 6; ++i) {
        book.NumberSRC(1, i + 1, 1, keys[i]);
        book.NumberSRC(1, i + 1, 2, taxes[i]);
    }
    for (int i : {1, 2, 4, 5}) {
        book.NumberSRC(1, i, 4, i);
        book.NumberSRC(1, i, 5, 10 * i);
    }
    // A row of keys with gaps (G1:L2) and a descending column with a gap (N1:N3).
    book.NumberSRC(1, 1, 7, 10);
    book.NumberSRC(1, 1, 9, 30);
    for (int c = 7; c <= 12; ++c)
        book.TextSRC(1, 2, c, std::string(1, static_cast<char>('a' + c - 7)));
    book.NumberSRC(1, 1, 14, 30);
    book.NumberSRC(1, 3, 14, 10);
    // Text keys with a blank between them (P1:Q3).
    book.TextSRC(1, 1, 16, "apple");
    book.TextSRC(1, 3, 16, "pear");
    book.NumberSRC(1, 1, 17, 1);
    book.NumberSRC(1, 3, 17, 3);
    expectFormulas(book,
                   {
                       {"VLOOKUP(500000,A1:B8,2)", "8000",
                        "beyond the last key: the last non-blank row, not the blank one"},
                       {"VLOOKUP(440000,A1:B8,2)", "8000", "the last key itself"},
                       {"VLOOKUP(300000,A1:B8,2)", "3600", "between 240,000 and 440,000"},
                       {"VLOOKUP(500000,A1:B1048576,2)", "8000", "a whole-column table"},
                       {"VLOOKUP(-1,A1:B8,2)", "#N/A", "below the first key"},
                       {"VLOOKUP(3.5,D1:E5,2)", "20", "a blank key inside: 2 is the last <= 3.5"},
                       {"VLOOKUP(3,D1:E5,2,TRUE)", "20", "the blank row 3 is never found"},
                       {"VLOOKUP(4,D1:E5,2)", "40", "the key after the blank"},
                       {"VLOOKUP(0,D1:E5,2,FALSE)", "#N/A", "exact: a blank cell is no 0"},
                       {"VLOOKUP(5,X1:Y10,2)", "#N/A", "a table with no keys at all"},
                       {"HLOOKUP(25,G1:L2,2)", "\"a\"", "across a row: 10 is the last <= 25"},
                       {"HLOOKUP(99,G1:L2,2)", "\"c\"", "across a row: 30 is the last key"},
                       {"MATCH(300000,A1:A8)", "5", "MATCH's default type 1"},
                       {"MATCH(500000,A1:A8,1)", "6", "past the data"},
                       {"MATCH(15,N1:N3,-1)", "1", "descending: 30 is the last not below 15"},
                       {"MATCH(5,N1:N3,-1)", "3", "descending: past the blank to 10"},
                       {"VLOOKUP(\"orange\",P1:Q3,2)", "1", "texts: apple <= orange < pear"},
                       {"VLOOKUP(\"zebra\",P1:Q3,2)", "3", "texts: beyond the last"},
                   });
}

// A recalculation that searches one long range again and again indexes it: each search must
// find what a walk down the range finds (texts without regard to case, numbers to 15 digits,
// the first of equal values, blanks never, an empty key 0).
TEST(EngineClassicRules, RepeatedExactLookupsFindWhatAWalkFinds) {
    wb::WorkbookDocument doc = wb::Workbook().toDocument();
    auto& cells = doc.sheets[0].cells;
    const std::vector<wb::StoredValue> values = {
        wb::StoredValue::ofNumber(-7.25), wb::StoredValue::ofNumber(0.3),
        wb::StoredValue::ofNumber(0),     wb::StoredValue::ofNumber(5),
        wb::StoredValue::ofText("José"),  wb::StoredValue::ofBool(false),
        wb::StoredValue::ofText(""),      wb::StoredValue::ofError("#N/A"),
    };
    // Rows 1 to 240 of column A: the values over and over, every third row blank.
    for (int r = 1, i = 0; r <= 240; ++r) {
        if (r % 3 != 0)
            cells.push_back({r, 1, values[static_cast<std::size_t>(i++ % 8)], "", 0});
    }
    struct Case {
        const char* key;
        const char* expected;
        const char* source;
    };
    const Case cases[] = {
        {"-7.25", "1", "the first row"},
        {"0.1+0.2", "2", "0.3 to 15 digits"},
        {"0", "4", "row 3 is blank"},
        {"5", "5", "the first of many"},
        {"\"josé\"", "7", "a text without regard to case"},
        {"\"JOSE\"", "#N/A", "E is no É"},
        {"FALSE", "8", "a boolean"},
        {"TRUE", "#N/A", "not in the range"},
        {"\"\"", "10", "an empty text is a text"},
        {"C1000", "4", "an empty key matches 0"},
        {"A2", "2", "a key read from the range"},
        {"1/3", "#N/A", "no such number"},
        {"\"5\"", "#N/A", "a text is never a number"},
    };
    int row = 1;
    for (const Case& c : cases) {
        for (int copy = 0; copy < 3; ++copy) // all in one recalculation when the file is read
            cells.push_back(
                {row++, 4, {}, "MATCH(" + std::string(c.key) + ",$A$1:$A$1048576,0)", 0});
    }
    const wb::Workbook indexed = wb::Workbook::fromDocument(doc);
    wb::Workbook walked = wb::Workbook::fromDocument(doc);
    row = 1;
    for (const Case& c : cases) {
        for (int copy = 0; copy < 3; ++copy, ++row) {
            EXPECT_EQ(shown(indexed.cellValue(1, row, 4)), c.expected)
                << "MATCH(" << c.key << ") (" << c.source << ")";
            // One search per recalculation: a walk.
            walked.FormulaSRC(1, row, 5, walked.FormulaSRC(1, row, 4));
            EXPECT_EQ(shown(walked.cellValue(1, row, 5)), c.expected) << "MATCH(" << c.key << ")";
        }
    }
}

// --- a sum or difference that cancels is zero where it is read ----------------------------------

// The expected values are what LibreOffice Calc 7.4 shows for the same formulas. Calc reads
// every sum that cancels as 0; the engine does so where the sum is the formula's value (also in
// parentheses or with a sign) or an operand of a comparison, and a product or a function's
// argument keeps the binary residue.
TEST(EngineClassicRules, SumsThatCancelGiveZero) {
    wb::Workbook book;
    book.NumberSRC(1, 1, 1, 300.3);
    book.FormulaSRC(1, 2, 1, "100.1+200.2");
    book.FormulaSRC(1, 3, 1, "100.1+200.2-300.3");
    book.DefinedName("dCancel", "0.1+0.2-0.3");
    book.NumberSRC(1, 1, 2, 0.1);
    book.NumberSRC(1, 2, 2, 0.2);
    book.NumberSRC(1, 3, 2, 0.3);
    expectFormulas(
        book,
        {
            {"100.1+200.2-300.3", "0", "-5.68E-14 in binary, 0 to 15 digits"},
            {"0.1+0.2-0.3", "0", "the textbook case"},
            {"A2-A1", "0", "cell operands: 300.29999999999995 - 300.3"},
            {"-A1+A2", "0", "a final addition of opposite numbers"},
            {"0.1*3-0.3", "0", "a difference of a product and a number"},
            {"IF(A3=0,\"zero\",\"not\")", "\"zero\"", "the stored result tests as 0"},
            {"dCancel", "0", "a name's formula ends in the subtraction"},
            {"(0.1+0.2-0.3)", "0", "parentheses around the value"},
            {"((B1+B2-B3))", "0", "cells, parentheses twice"},
            {"+(0.1+0.2-0.3)", "0", "a plus sign before the parentheses"},
            {"-(0.1+0.2-0.3)", "0", "a minus sign before them"},
            {"IF(0.1+0.2-0.3=0,\"zero\",\"not zero\")", "\"zero\"", "a comparison's operand"},
            {"IF(B1+B2-B3=0,\"balanced\",\"off\")", "\"balanced\"", "a balance check"},
            {"0=B1+B2-B3", "TRUE", "the right operand"},
            {"(0.1+0.2-0.3)=0", "TRUE", "an operand in parentheses"},
            {"-(0.1+0.2-0.3)=0", "TRUE", "an operand with a sign"},
            {"B1+B2-B3>0", "FALSE", "no more than 0"},
            {"IF(100.1+200.2-300.3<0,\"negative\",\"not negative\")", "\"not negative\"",
             "no less than 0"},
            {"0.1+0.2-0.3<>0", "FALSE", "not different from 0"},
            {"(0.1+0.2-0.3)*1", "5.55111512312578E-17", "a product keeps the residue (Calc: 0)"},
            {"(B1+B2-B3)/1", "5.55111512312578E-17", "a quotient keeps it (Calc: 0)"},
            {"ABS(0.1+0.2-0.3)", "5.55111512312578E-17",
             "a function's argument keeps it (Calc: 0)"},
            {"1.0000000000001-1", "9.99200722162641E-14", "a difference at digit 14 is real"},
            {"1+1E-16", "1", "no cancellation, the double's own rounding"},
            {"1E-300-0", "1E-300", "nothing cancels against 0"},
            {"5-5", "0", "exact already"},
        });
}

// --- texts count characters ----------------------------------------------------------------------

TEST(EngineClassicRules, TextFunctionsCountCharacters) {
    wb::Workbook book;
    book.TextSRC(1, 1, 1, "josé");
    book.TextSRC(1, 2, 1, "Zoë");
    expectFormulas(
        book,
        {
            {"LEN(\"José\")", "4", "J-o-s-é: four characters, five bytes"},
            {"LEFT(\"José\",4)", "\"José\"", "the whole name, é not cut in half"},
            {"LEFT(\"José\",3)", "\"Jos\"", "three characters"},
            {"RIGHT(\"José\",1)", "\"é\"", "the last character"},
            {"RIGHT(\"José\",9)", "\"José\"", "more than there are"},
            {"MID(\"Ünïcödé\",2,3)", "\"nïc\"", "characters 2 to 4"},
            {"MID(\"Ünïcödé\",7,5)", "\"é\"", "the last character onwards"},
            {"MID(\"José\",5,2)", "\"\"", "past the end"},
            {"LEN(\"€100\")", "4", "a three-byte character counts once"},
            {"LEFT(\"€100\",1)", "\"€\"", "and is cut whole"},
            {"RIGHT(\"a\xF0\x9F\x98\x80\",1)", "\"\xF0\x9F\x98\x80\"", "a four-byte character"},
            {"UPPER(\"josé ångström\")", "\"JOSÉ ÅNGSTRÖM\"", "Latin-1 letters"},
            {"LOWER(\"JOSÉ ÅNGSTRÖM\")", "\"josé ångström\"", "and back"},
            {"UPPER(\"łódź ÿ\")", "\"ŁÓDŹ Ÿ\"", "Latin Extended-A; ÿ's capital is outside Latin-1"},
            {"LOWER(\"ŁÓDŹ Ÿ\")", "\"łódź ÿ\"", "and back"},
            {"UPPER(\"straße\")", "\"STRAßE\"", "ß has no one-letter capital: kept"},
            {"UPPER(\"άλφα σ ς\")", "\"ΆΛΦΑ Σ Σ\"", "Greek, the final sigma too"},
            {"UPPER(\"привет\")", "\"ПРИВЕТ\"", "Cyrillic"},
            {"LOWER(\"ПРИВЕТ Ё\")", "\"привет ё\"", "Cyrillic"},
            {"UPPER(\"x÷y\")", "\"X÷Y\"", "÷ sits among the letters but is none"},
            {"A1=\"JOSÉ\"", "TRUE", "texts compare without regard to case"},
            {"A2<\"ZOE\"", "FALSE", "ë sorts after e"},
            {"MATCH(\"JOSÉ\",A1:A2,0)", "1", "an exact lookup ignores case too"},
        });
    // Every result is text a file can hold.
    book.FormulaSRC(1, 1, 2, "LEFT(A1,4)&MID(A2,3,1)&RIGHT(A1,1)");
    EXPECT_EQ(book.TextSRC(1, 1, 2), "joséëé");
    EXPECT_EQ(wb::validateDocument(book.toDocument()), std::nullopt);
}

// --- amounts typed as preparers type them --------------------------------------------------------

TEST(EngineClassicRules, TypedAmountsAreNumbersEverywhere) {
    wb::Workbook book;
    // A money cell: its rule accepts numbers only.
    book.cellFormat(1, 1, 2,
                    wb::CellFormat()
                        .withNumberFormat("#,##0 ;(#,##0 )")
                        .withValidation({"ISNUMBER(B1)", "TextErr"}));
    struct Case {
        const char* typed;
        const char* expected;
        const char* source;
    };
    const Case cases[] = {
        {"(5,000)", "-5000", "accounting brackets"},
        {"(1,234.50)", "-1234.5", "accounting brackets with cents"},
        {"5,000-", "-5000", "a trailing minus"},
        {"-$5", "-5", "sign and dollar sign"},
        {"$1,000.50", "1000.5", "dollar sign, groups and cents"},
    };
    for (const Case& c : cases) {
        const std::string quoted = "\"" + std::string(c.typed) + "\"";
        EXPECT_TRUE(book.entryIsValid(1, 1, 2, c.typed))
            << c.typed << ": the money rule refuses it";
        book.EntrySRC(1, 1, 1, c.typed);
        EXPECT_EQ(shown(book.cellValue(1, 1, 1)), c.expected) << "typed " << c.typed;
        expectFormulas(book, {
                                 {("VALUE(" + quoted + ")").c_str(), c.expected, c.source},
                                 {(quoted + "*1").c_str(), c.expected, c.source},
                                 {("SUM(" + quoted + ")").c_str(), c.expected, c.source},
                             });
    }
    expectFormulas(book, {
                             {"VALUE(\"$5%\")", "#VALUE!", "dollars are no per cent"},
                             {"\"(-5)\"+0", "#VALUE!", "no sign inside brackets"},
                         });
    EXPECT_FALSE(book.entryIsValid(1, 1, 2, "(five)"));
}

// --- a function the engine lacks -----------------------------------------------------------------

// A formula naming a function the engine does not have reads, keeps its text and shows #NAME?,
// whether it is typed or read from a file; a file that holds one opens and saves it back.
TEST(EngineClassicRules, UnknownFunctionsShowNameErrorEnteredOrRead) {
    struct Case {
        const char* formula;
        const char* value; ///< as shown() writes it
        const char* source;
    };
    const Case cases[] = {
        {"NOSUCH(1)", "#NAME?", "a classic spreadsheet shows #NAME? for an unknown function"},
        {"NetWorkDays.Intl(A1,A1+30)", "#NAME?", "kept as written, dots and case"},
        {"IF(A1>0,5,XIRR(A1))", "5", "a branch not taken is not evaluated"},
        {"ISERROR(NOSUCH())", "TRUE", "the error can be tested for, no arguments"},
        {"SUM(1,NOSUCH(2,,3))+1", "#NAME?", "the error propagates"},
    };
    wb::WorkbookDocument doc = wb::Workbook().toDocument();
    doc.sheets[0].cells.push_back({1, 1, wb::StoredValue::ofNumber(7), "", 0});
    int row = 2;
    for (const Case& c : cases) {
        wb::Workbook typed;
        typed.NumberSRC(1, 1, 1, 7);
        typed.FormulaSRC(1, 1, 2, c.formula);
        EXPECT_EQ(shown(typed.cellValue(1, 1, 2)), c.value) << c.formula << " (" << c.source << ")";
        EXPECT_EQ(typed.FormulaSRC(1, 1, 2), c.formula);
        doc.sheets[0].cells.push_back({row++, 1, {}, c.formula, 0});
    }
    const wb::Workbook read = wb::Workbook::fromDocument(doc);
    row = 2;
    for (const Case& c : cases) {
        EXPECT_EQ(shown(read.cellValue(1, row, 1)), c.value) << c.formula << " read from a file";
        EXPECT_EQ(read.EntrySRC(1, row, 1), "=" + std::string(c.formula));
        ++row;
    }
    EXPECT_EQ(wb::Workbook::fromDocument(read.toDocument()).toDocument(), read.toDocument());
    // Its references follow an inserted row and a paste like any other's.
    wb::Workbook book;
    book.FormulaSRC(1, 2, 2, "NOSUCH(\"a\",A2,$A$1:A3)&\"b\"");
    book.InsertRange(1, 1, 1, 1, 1, 3);
    EXPECT_EQ(book.FormulaSRC(1, 2, 2), "NOSUCH(\"a\",A3,$A$2:A4)&\"b\"");
    book.Copy(1, 2, 2, 2, 2);
    book.Paste(1, 3, 3, 3, 3);
    EXPECT_EQ(book.FormulaSRC(1, 3, 3), "NOSUCH(\"a\",B4,$A$2:B5)&\"b\"");
}

// --- number format codes are shown right or refused ----------------------------------------------

TEST(EngineClassicRules, NumberFormatsShowRightOrAreRefused) {
    struct Case {
        const char* code;
        double value;
        const char* display; ///< nullptr: the code is refused
        const char* source;
    };
    const Case cases[] = {
        {"0.00E+00", 12345, "1.23E+04", "was shown 12345.00E+00"},
        {"# ?/?", 0.5, " 1/2", "was shown \"  /1\""},
        {"[h]:mm", 1.5, "36:00", "elapsed hours"},
        {"[>=100]0;0.0", 5, nullptr, "a condition is not supported"},
        {"0;0;0;@;0", 5, nullptr, "a fifth section is not a format"},
        {"[DBNum1]0", 5, nullptr, "another numeral system"},
    };
    for (const Case& c : cases) {
        wb::Workbook book;
        book.NumberSRC(1, 1, 1, c.value);
        book.cellFormat(1, 1, 1, wb::CellFormat().withNumberFormat("0.0"));
        const int refusedFormat = [&] {
            try {
                book.cellFormat(1, 1, 1, wb::CellFormat().withNumberFormat(c.code));
            } catch (const wb::WorkbookError& e) {
                EXPECT_NE(e.description().find(c.code), std::string::npos) << e.description();
                return e.number();
            }
            return 0;
        }();
        const int refusedParsed = [&] {
            try {
                book.cellNumberFormat(1, 1, 2, wb::NumberFormat::parse(c.code));
            } catch (const wb::WorkbookError& e) {
                return e.number();
            }
            return 0;
        }();
        if (c.display == nullptr) {
            EXPECT_EQ(refusedFormat, wb::ErrorNumber::BadArgument) << c.code << ": " << c.source;
            EXPECT_EQ(refusedParsed, wb::ErrorNumber::BadArgument) << c.code << ": " << c.source;
            EXPECT_EQ(book.cellFormat(1, 1, 1).numberFormat(), "0.0") << "changed by " << c.code;
            EXPECT_EQ(book.cellNumberFormat(1, 1, 2), nullptr) << "changed by " << c.code;
            // A file that holds the code anyway opens and shows the value as General.
            wb::WorkbookDocument doc = book.toDocument();
            doc.formats[1] = doc.formats[1].withNumberFormat(c.code);
            EXPECT_EQ(wb::Workbook::fromDocument(doc).TextSRC(1, 1, 1), wb::formatGeneral(c.value));
        } else {
            EXPECT_EQ(refusedFormat, 0) << c.code;
            EXPECT_EQ(refusedParsed, 0) << c.code;
            EXPECT_EQ(book.TextSRC(1, 1, 1), c.display) << c.code << ": " << c.source;
        }
    }
}

// --- a text-formatted cell keeps what was typed --------------------------------------------------

// The cell holds and shows what LibreOffice Calc 7.4 holds and shows when the entry is typed
// into a cell of that format.
TEST(EngineClassicRules, TextFormattedCellsKeepWhatWasTyped) {
    struct Case {
        const char* format;
        const char* typed;
        const char* value;   ///< as shown() writes it
        const char* display; ///< TextSRC
        const char* source;
    };
    const Case cases[] = {
        {"@", "02134", "\"02134\"", "02134", "a ZIP code keeps its leading zero"},
        {"@", "5,000", "\"5,000\"", "5,000", "an amount stays as typed"},
        {"@", "1/2/2001", "\"1/2/2001\"", "1/2/2001", "a date stays as typed"},
        {"@", " 7 ", "\" 7 \"", " 7 ", "blanks and all"},
        {"@", "abc", "\"abc\"", "abc", "text is text anyway"},
        {"@", "=1+1", "\"=1+1\"", "=1+1", "a formula stays as typed"},
        {"@", "=SUM(A2,3)", "\"=SUM(A2,3)\"", "=SUM(A2,3)", "one with a function and a cell"},
        {"@", "=1+", "\"=1+\"", "=1+", "no formula at all: nothing to refuse"},
        {"\"ZIP \"@", "02134", "\"02134\"", "ZIP 02134", "a text format with literals"},
        {"\"ZIP \"@", "=1+1", "\"=1+1\"", "ZIP =1+1", "a formula too"},
        {"", "02134", "2134", "2134", "General: a number"},
        {"", "=1+1", "2", "2", "General: a formula"},
        {"0;0;0;@", "02134", "2134", "2134", "a number format with a text section: a number"},
        {"0;0;0;@", "=1+1", "2", "2", "and a formula"},
    };
    for (const Case& c : cases) {
        wb::Workbook book;
        book.cellFormat(1, 1, 1,
                        wb::CellFormat().withNumberFormat(c.format).withValidation(
                            {"NOT(ISNUMBER(A1))", "TextErr"}));
        book.EntrySRC(1, 1, 1, c.typed);
        const std::string what = std::string(c.format) + " <- " + c.typed + " (" + c.source + ")";
        EXPECT_EQ(shown(book.cellValue(1, 1, 1)), c.value) << what;
        EXPECT_EQ(book.TextSRC(1, 1, 1), c.display) << what;
        // The validation of an entry sees the value the cell would hold.
        EXPECT_EQ(book.entryIsValid(1, 1, 1, c.typed), !book.cellValue(1, 1, 1).isNumber()) << what;
        if (book.cellValue(1, 1, 1).isText()) {
            EXPECT_EQ(book.EntrySRC(1, 1, 1), c.typed) << what;
        }
    }
}

} // namespace
