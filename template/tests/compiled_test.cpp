// The built template DNMC.BDF as the program reads it, and the recalculated template workbook.
#include "common/testing/programfolder.h"
#include "templatesource/compiler.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <string>
#include <vector>
#include <wbcore/workbookfile.h>

using namespace templatesource;

namespace {

std::filesystem::path templateDir() {
    const char* root = std::getenv("DNMC_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "template";
}

class CompiledTemplateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_source = new TemplateSource(readTemplateSource(templateDir()));
        s_file = new wb::WorkbookFile(wb::readWorkbookFile(common::testing::builtTemplatePath()));
    }
    static void TearDownTestSuite() {
        delete s_source;
        delete s_file;
    }
    static const wb::WorkbookDocument& doc() { return s_file->document; }
    static std::string definition(const std::string& name) {
        for (const auto& n : doc().names) {
            if (n.name == name) {
                return n.definition;
            }
        }
        return {};
    }
    static const wb::CellRecord* record(int sheet, CellRef at) {
        for (const auto& c : doc().sheets.at(sheet - 1).cells) {
            if (c.row == at.row && c.col == at.col) {
                return &c;
            }
        }
        return nullptr;
    }

    static TemplateSource* s_source;
    static wb::WorkbookFile* s_file;
};

TemplateSource* CompiledTemplateTest::s_source = nullptr;
wb::WorkbookFile* CompiledTemplateTest::s_file = nullptr;

TEST_F(CompiledTemplateTest, ReadsBackAsTypeFiveWithTheSheetsAndVersion) {
    EXPECT_EQ(s_file->fileType, wb::kFileTypeWorkbook);
    ASSERT_EQ(doc().sheets.size(), 38u);
    for (std::size_t i = 0; i < doc().sheets.size(); ++i) {
        EXPECT_EQ(doc().sheets[i].name, s_source->sheets[i].name);
    }
    EXPECT_EQ(definition("dvDataVerMajor"), "Info!$C$20");
    const wb::CellRecord* major = record(1, *parseA1("C20"));
    const wb::CellRecord* minor = record(1, *parseA1("C21"));
    ASSERT_TRUE(major && minor);
    EXPECT_EQ(major->value, wb::StoredValue::ofNumber(2006));
    EXPECT_EQ(minor->value, wb::StoredValue::ofNumber(0));
    EXPECT_EQ(doc().names.size(), s_source->names().size());
    EXPECT_EQ(doc().activeSheet, 1);
}

// Every cell of the delivered template holds a value, never an error: the defaults of a new
// case compute cleanly before anything is typed.
TEST_F(CompiledTemplateTest, NoErrorValues) {
    for (std::size_t i = 0; i < doc().sheets.size(); ++i) {
        for (const auto& c : doc().sheets[i].cells) {
            EXPECT_NE(c.value.kind, wb::StoredValue::Kind::Error)
                << doc().sheets[i].name << "!" << a1({c.row, c.col}) << " = " << c.value.text
                << " from " << c.formula;
        }
    }
}

// A cell that repeats what the preparer types as text (the client's name, a beneficiary's)
// shows nothing while that input is empty, never the 0 that a bare reference to an empty cell
// gives.
TEST_F(CompiledTemplateTest, EchoesOfEmptyTextInputsShowNothing) {
    struct TextInput {
        int sheet;
        std::string name;
        std::regex sameSheet, otherSheet; // the references that read it
    };
    std::vector<TextInput> inputs;
    for (const auto& s : s_source->sheets) {
        for (const auto& c : s.cells) {
            if (!c.unlocked || !c.numberFormat.empty() || c.isYellow() ||
                !c.validationTag.empty() || c.kind != ContentKind::Empty) {
                continue;
            }
            const std::string col = columnLetters(c.at.col);
            const std::string row = std::to_string(c.at.row);
            const std::string cell = "\\$?" + col + "\\$?" + row + "(?![0-9])";
            const std::string named = c.name.empty() ? "" : "|\\b" + c.name + "\\b";
            inputs.push_back({s.index, s.name + "!" + a1(c.at),
                              std::regex("(^|[^A-Za-z_!$])" + cell + named),
                              std::regex("\\b" + s.name + "!" + cell + named)});
        }
    }
    ASSERT_FALSE(inputs.empty());
    const wb::Workbook book = buildWorkbook(*s_source);
    for (const auto& s : s_source->sheets) {
        for (const auto& c : s.cells) {
            if (c.kind != ContentKind::Formula) {
                continue;
            }
            for (const TextInput& input : inputs) {
                const std::regex& reads =
                    input.sheet == s.index ? input.sameSheet : input.otherSheet;
                if (std::regex_search(c.text, reads)) {
                    EXPECT_EQ(book.TextSRC(s.index, c.at.row, c.at.col), "")
                        << s.name << "!" << a1(c.at) << " =" << c.text << " reads " << input.name;
                }
            }
        }
    }
}

TEST_F(CompiledTemplateTest, FormatsCarryFillProtectionAndValidation) {
    for (const auto& s : s_source->sheets) {
        for (const auto& c : s.cells) {
            const wb::CellRecord* r = record(s.index, c.at);
            ASSERT_TRUE(r);
            const wb::CellFormat& f = doc().formats.at(r->format);
            const std::string where = s.name + "!" + a1(c.at);
            EXPECT_EQ(f.protection().locked, !c.unlocked) << where;
            EXPECT_EQ(f.pattern().fore == 0x0000FFFF, c.isYellow()) << where;
            if (c.fill && !c.isYellow()) {
                EXPECT_EQ(f.pattern().fore, *c.fill) << where;
            }
            EXPECT_EQ(std::string(f.validation().tag()), c.validationTag) << where;
            EXPECT_EQ(f.numberFormat(), c.numberFormat) << where;
            if (c.isYellow()) {
                EXPECT_EQ(r->formula, c.overrideName) << where;
            }
        }
    }
    const wb::CellRecord* drill = record(2, *parseA1("D6"));
    ASSERT_TRUE(drill);
    EXPECT_EQ(doc().formats.at(drill->format).validation().rule, "DrillDown");
}

TEST_F(CompiledTemplateTest, ObjectsAndViews) {
    const auto& cra = doc().sheets.at(10);
    const wb::ObjectId id = cra.objects.objectId("lstCRA_OneLifeTable");
    ASSERT_NE(id, 0);
    const wb::DrawingObject& list = cra.objects.object(id);
    EXPECT_EQ(list.kind, wb::DrawingObject::Kind::ListBox);
    EXPECT_EQ(list.items, (std::vector<std::string>{"80CNSMT", "90CM"}));
    EXPECT_EQ(list.linkedCell, "CRA_One!$D$14");
    EXPECT_EQ(list.value, 2);
    EXPECT_FALSE(list.visible); // the template's transfer date lies after June 1999
    EXPECT_EQ(cra.view.fixedRow, 34);
    EXPECT_EQ(cra.view.activeRow, 36);
    EXPECT_EQ(cra.view.activeCol, 4);
    EXPECT_TRUE(cra.view.protection);
    EXPECT_EQ(doc().sheets.at(0).view.maxRow, 11);

    // The estate distribution's pie: the amounts into which the gross estate divides, labelled
    // by their rows, within the print range of the chart report.
    const auto& graph = doc().sheets.at(28);
    const wb::ObjectId chartId = graph.objects.objectId("lstEstateDistribChart");
    ASSERT_NE(chartId, 0);
    const wb::DrawingObject& chart = graph.objects.object(chartId);
    EXPECT_EQ(chart.kind, wb::DrawingObject::Kind::Chart);
    EXPECT_EQ(chart.caption, "Estate Distribution");
    EXPECT_EQ(chart.chartValues, "$C$32:$C$38");
    EXPECT_EQ(chart.chartLabels, "$B$32:$B$38");
    EXPECT_TRUE(chart.visible);
    EXPECT_EQ(definition("dcEstateDistribChart"), "EstateGraph!$B$30:$D$54");
}

// The evaluation cell follows dFormula, the life table follows dLifeTable, and a trust
// sheet's values follow its stored sums.
TEST_F(CompiledTemplateTest, TheWorkbookComputesAsTheProgramExpects) {
    wb::Workbook book = buildWorkbook(*s_source);
    book.DefinedName("dFormula", "2*3");
    EXPECT_EQ(book.NumberSRC(1, 23, 3), 6);
    EXPECT_EQ(book.DefinedName("dFormula"), "2*3");

    book.DefinedName("dLifeTable", "0");
    EXPECT_EQ(book.NumberSRC(28, 9, 2), 98740); // 80CNSMT l(1)
    book.DefinedName("dLifeTable", "1");
    EXPECT_EQ(book.NumberSRC(28, 9, 2), 99064); // 90CM l(1)
    book.DefinedName("dLifeTable", "2");
    EXPECT_EQ(book.NumberSRC(28, 9, 2), 99305); // 2000CM l(1)
    book.DefinedName("dLifeTable", "3");
    EXPECT_EQ(book.NumberSRC(28, 9, 2), 99382.28); // 2010CM l(1), every digit kept

    // The table of each valuation date (26 CFR 20.2031-7(d)(7), 20.2031-7A(e) to (g)); from
    // May 2019 to May 2023, when the final rule allows either, 2000CM and a note. The
    // beneficiary was born in 1940; a valuation date before the birth is noted too.
    book.EntrySRC(11, 41, 4, "1/1/1940");
    const struct {
        const char* date;
        const char* table;
        bool note;
    } dates[] = {{"4/30/1989", "80CNSMT", true}, {"5/1/1989", "80CNSMT", false},
                 {"7/1/1999", "90CM", false},    {"4/30/2009", "90CM", false},
                 {"5/1/2009", "2000CM", false},  {"4/30/2019", "2000CM", false},
                 {"5/1/2019", "2000CM", true},   {"5/31/2023", "2000CM", true},
                 {"6/1/2023", "2010CM", false},  {"1/1/2026", "2010CM", false},
                 {"12/31/1939", "80CNSMT", true}};
    for (const auto& d : dates) {
        book.EntrySRC(11, 38, 4, d.date);
        EXPECT_EQ(book.TextSRC(11, 16, 4), d.table) << d.date;
        EXPECT_EQ(book.TextSRC(11, 37, 3).empty(), !d.note) << d.date;
    }

    // The life-table choice of a transfer in June 1999 is the list's; before May 1999 it is
    // 80CNSMT whatever the list says.
    book.EntrySRC(11, 38, 4, "6/15/1999");
    book.NumberSRC(11, 14, 4, 1);
    EXPECT_EQ(book.TextSRC(11, 16, 4), "80CNSMT");
    book.NumberSRC(11, 14, 4, 2);
    EXPECT_EQ(book.TextSRC(11, 16, 4), "90CM");
    book.EntrySRC(11, 38, 4, "4/30/1999");
    EXPECT_EQ(book.TextSRC(11, 16, 4), "80CNSMT");

    // One-life annuity trust: a stored sum of 0.40 at 6 % is the remainder factor 0.412 once
    // deaths during the year are allowed for (1 + 0.06 / 2), so the annuity factor is
    // (1 - 0.412) / 0.06. The beneficiary is 59, and an annuity below the property's income
    // never exhausts it.
    book.EntrySRC(11, 41, 4, "6/15/1939");
    book.NumberSRC(11, 44, 4, 6);
    book.DefinedName("dCRA_OneSigma", "0.4");
    EXPECT_NEAR(book.NumberSRC(11, 54, 5), 0.412, 1e-9);
    EXPECT_NEAR(book.NumberSRC(11, 53, 5), 9.8, 1e-9);
    book.NumberSRC(11, 50, 5, 1000000);
    book.NumberSRC(11, 51, 5, 50000);
    const double k = book.NumberSRC(11, 52, 5); // annual payments at the end: Table K 1
    EXPECT_NEAR(k, 1.0, 1e-9);
    EXPECT_NEAR(book.NumberSRC(11, 59, 5), 1000000 - 50000 * 9.8, 0.5); // dcCRA_OneRemInt

    // The estate tax worksheet with the 2005 figures: a $3,000,000 estate of a death in 2005
    // owes 1,250,800 tentative tax less the 555,800 credit on the $1,500,000 exclusion.
    book.NumberSRC(3, 32, 3, 3000000);            // schedule A of the gross estate detail
    EXPECT_EQ(book.NumberSRC(2, 6, 4), 3000000);  // dcGrossEstCalc_H
    EXPECT_EQ(book.NumberSRC(2, 27, 4), 1250800); // dcTentativeTax_H
    EXPECT_EQ(book.NumberSRC(2, 28, 4), 555800);
    EXPECT_EQ(book.NumberSRC(2, 43, 4), 695000);
    // A constant state death tax is deducted for deaths after 2004.
    book.DefinedName("dStateDeathTaxMethod", "2");
    book.DefinedName("dStDthCnst_H", "100000");
    EXPECT_EQ(book.NumberSRC(2, 31, 4), 100000); // dcStateCalc_H
    EXPECT_EQ(book.NumberSRC(2, 14, 4), 100000);
    EXPECT_EQ(book.NumberSRC(2, 43, 4), 1203800 - 555800);

    // The age follows the dates while it holds its default formula.
    book.EntrySRC(11, 41, 4, "6/15/1939");
    book.EntrySRC(11, 38, 4, "6/15/2005");
    EXPECT_EQ(book.NumberSRC(11, 42, 4), 66);
}

// The dates of a trust sheet are typed in any order; while they do not fit together the note
// under the title (C37) says so, first of a first payment before the valuation date, then of a
// birth after it or more than 109 years before it (the age at the nearest birthday).
TEST_F(CompiledTemplateTest, EachTrustSheetNotesDatesThatDoNotFitTogether) {
    wb::Workbook book = buildWorkbook(*s_source);
    const std::string payment =
        "The first payment comes before the valuation date: check the dates.";
    const std::string after = "The valuation date comes before a date of birth: check the dates.";
    const std::string early = "A date of birth is over 109 years before the valuation date.";
    int sheetsChecked = 0;
    for (const auto& sheet : s_source->sheets) {
        // The grantor unitrust still compares its dates when they are typed.
        if (sheet.index < 11 || sheet.index > 32 || sheet.name == "GRU_Trm") {
            continue;
        }
        std::map<std::string, CellRef> dates; // "TDate", "1stPay", "BDate1", "BDate2"
        for (const auto& c : sheet.cells) {
            for (const char* kind : {"TDate", "1stPay", "BDate1", "BDate2"}) {
                if (c.name.ends_with(kind)) {
                    dates[kind] = c.at;
                }
            }
        }
        if (!dates.contains("1stPay") && !dates.contains("BDate1")) {
            continue; // only a valuation date: nothing to fit together
        }
        ++sheetsChecked;
        const auto put = [&](const std::string& kind, const char* date) {
            book.EntrySRC(sheet.index, dates.at(kind).row, dates.at(kind).col, date);
        };
        const auto note = [&] { return book.TextSRC(sheet.index, 37, 3); };
        // In order: a valuation on 6/30/2024 (2010CM, no other note), paid from that day.
        put("TDate", "6/30/2024");
        for (const auto& [kind, at] : dates) {
            if (kind == "1stPay") {
                put(kind, "6/30/2024");
            } else if (kind.starts_with("BDate")) {
                put(kind, "1/1/1950");
            }
        }
        EXPECT_EQ(note(), "") << sheet.name;
        struct Case {
            const char* kind;
            const char* date;
            const std::string* expected; // null: no note
            const char* restore;
        };
        const Case cases[] = {
            {"1stPay", "6/29/2024", &payment, "6/30/2024"},
            {"1stPay", "7/1/2024", nullptr, "6/30/2024"},
            {"BDate1", "7/1/2024", &after, "1/1/1950"},
            {"BDate1", "6/30/2024", nullptr, "1/1/1950"},
            {"BDate1", "1/1/1914", &early, "1/1/1950"},
            {"BDate1", "1/1/1915", nullptr, "1/1/1950"}, // 109 at the nearest birthday
            {"BDate2", "7/1/2024", &after, "1/1/1950"},
            {"BDate2", "1/1/1914", &early, "1/1/1950"},
        };
        for (const Case& c : cases) {
            if (!dates.contains(c.kind)) {
                continue;
            }
            put(c.kind, c.date);
            EXPECT_EQ(note(), c.expected != nullptr ? *c.expected : "")
                << sheet.name << " " << c.kind << " " << c.date;
            put(c.kind, c.restore);
        }
        // A first payment out of order is said before a date of birth.
        if (dates.contains("1stPay") && dates.contains("BDate1")) {
            put("1stPay", "6/29/2024");
            put("BDate1", "7/1/2024");
            EXPECT_EQ(note(), payment) << sheet.name;
        }
    }
    // The one- and two-life trusts, the term unitrusts, the pooled income funds, the grantor
    // annuity trust, the residence trust, the life estate and the life annuity.
    EXPECT_EQ(sheetsChecked, 16);
}

} // namespace
