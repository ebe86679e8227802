// Convert on the main window's grid: an old case file read into F1Book1 and converted against
// the built template, with the template reload through the case context's Load.
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/casefiles/conversion.h"
#include "dnmc/casefiles/testing/oldcase.h"
#include "wbcore/numberformat.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>

namespace {

using dnmc::testing::makeOldCase;
using dnmc::testing::OldCaseOptions;

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Convert : public ::testing::Test {
protected:
    Convert() {
        f.ctx.calls.Load = [this] {
            ++loads;
            fileDuringLoad = f.ctx.CurrentFile;
            f.load();
        };
        f.ctx.calls.SetSheetProperties = [this] { ++sheetSettings; };
        f.ctx.calls.UpdateCaption = [this] { captionFile = f.ctx.CurrentFile; };
    }

    // Writes an old case built from the template's sheets and reads it into F1Book1 as the
    // open command does before the data-version check.
    void openOldCase(int version, const OldCaseOptions& options = {}) {
        const wb::Workbook old = makeOldCase(f.workbook(), version, options);
        oldCase = common::testing::freshFolder("conversion") / "old.dnm";
        old.WriteFile(oldCase, 5);
        oldBytes = fileBytes(oldCase);
        int fileType = 0;
        f.book().ReadFile(oldCase, fileType);
        f.ctx.CurrentFile = oldCase.string();
    }

    void convert(int version, dnmc::TrustBasis* basis = nullptr) {
        int v = version;
        dnmc::Convert(f.ctx, v, nullptr, basis);
        EXPECT_EQ(v, version);
        EXPECT_EQ(fileBytes(oldCase), oldBytes) << "the old file was written";
    }

    dnmc::testing::CaseFixture f;
    std::filesystem::path oldCase;
    std::string oldBytes;
    int loads = 0;
    int sheetSettings = 0;
    std::string fileDuringLoad;
    std::string captionFile = "(not set)";
};

TEST_F(Convert, ConvertedCaseKeepsItsPathAndCountsAsChanged) {
    OldCaseOptions options;
    options.method = "2";
    openOldCase(2002, options);
    const double typed = f.book().NumberSRC(2, 21, 5); // EstateTax E21 of the 2001-2004 layout
    convert(2002);

    EXPECT_EQ(loads, 1);
    EXPECT_EQ(fileDuringLoad, f.ctx.TemplatePath);
    EXPECT_EQ(sheetSettings, 1);
    EXPECT_EQ(captionFile, "(not set)");
    EXPECT_EQ(f.ctx.CurrentFile, oldCase.string());
    EXPECT_TRUE(f.ctx.DirtyFlag);
    EXPECT_TRUE(f.ctx.MainFormInitialised);
    EXPECT_EQ(f.ctx.StateDeathTaxMethod, 2);
    EXPECT_EQ(f.book().DefinedName("dStateDeathTaxMethod"), "2");
    EXPECT_TRUE(f.ui.messages().empty());

    // The workbook is the template with the inputs in it.
    EXPECT_EQ(f.book().SheetCount(), 38);
    const wb::Workbook templ = dnmc::testing::readTemplate();
    EXPECT_EQ(f.book().NumberSRC(2, 21, 5), typed);
    EXPECT_EQ(f.book().FormulaSRC(26, 36, 4), templ.FormulaSRC(26, 36, 4)); // GRU_Trm, guarded
    EXPECT_EQ(f.book().EntrySRC(33, 2, 3), templ.EntrySRC(33, 2, 3)); // GSTtax: not before 2003
    EXPECT_EQ(f.book().DefinedName("dtStateDthTaxTbl"), "MaxCredStTax!$C$52:$E$53");
}

TEST_F(Convert, StateTableCarriedForTheTableMethodOnly) {
    OldCaseOptions options;
    options.method = "1";
    options.stateTableRows = 5;
    options.stateTableRow = 30;
    openOldCase(98, options);
    convert(98);

    EXPECT_EQ(f.ctx.StateDeathTaxMethod, 1);
    EXPECT_EQ(f.book().Sheet(), 7);
    EXPECT_EQ(f.ctx.StateTableLastRow, 56);
    EXPECT_EQ(f.book().DefinedName("dtStateDthTaxTbl"), "MaxCredStTax!$C$52:$E$56");
    EXPECT_EQ(f.book().DefinedName("dcStDthTblCol1"), "MaxCredStTax!$C$52:$C$56");
    EXPECT_EQ(f.book().DefinedName("dcStateTable_Rpt"), "MaxCredStTax!$B$48:$E$56");
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(f.book().NumberSRC(7, 52 + r, 3 + c), dnmc::testing::stateTableValue(r, c));
        }
        EXPECT_EQ(f.book().RowHeight(52 + r), 347);
    }

    // Another method carries only itself: the table is the template's, even where the old
    // case has one.
    for (const char* method : {"0", "3"}) {
        options.method = method;
        openOldCase(99, options);
        f.ctx.StateTableLastRow = 53;
        convert(99);
        EXPECT_EQ(f.ctx.StateDeathTaxMethod, std::stoi(method));
        EXPECT_EQ(f.ctx.StateTableLastRow, 53);
        EXPECT_EQ(f.book().DefinedName("dtStateDthTaxTbl"), "MaxCredStTax!$C$52:$E$53");
        EXPECT_EQ(f.book().NumberSRC(7, 52, 3), 0);
        EXPECT_NE(f.book().FormulaSRC(7, 53, 5), "");
    }
    EXPECT_TRUE(f.ui.messages().empty());
}

// A failure leaves the template as an untitled case, the file rejected (File > Open puts the
// case that was open back), the changed flag as it was and the old file untouched, and says
// once what failed.
TEST_F(Convert, FailureLeavesTheTemplateAndSaysWhy) {
    OldCaseOptions options;
    options.sheets = 28; // ends before EstateGraph
    openOldCase(99, options);
    convert(99);

    EXPECT_EQ(f.ctx.CurrentFile, f.ctx.TemplatePath);
    EXPECT_EQ(captionFile, f.ctx.TemplatePath);
    EXPECT_FALSE(f.ctx.DirtyFlag);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(f.book().SheetCount(), 38);
    EXPECT_EQ(f.book().TextSRC(1, 9, 3), dnmc::testing::readTemplate().TextSRC(1, 9, 3));
    EXPECT_EQ(f.ui.beepCount(), 1);
    ASSERT_EQ(f.ui.messages().size(), 1u);
    const auto& box = f.ui.messages()[0];
    EXPECT_EQ(box.title, "Dunmarrow");
    EXPECT_EQ(box.icon, ui::Icon::Exclamation);
    EXPECT_EQ(box.buttons, ui::Buttons::OK);
    EXPECT_EQ(box.text.rfind("This case was saved by an older version of Dunmarrow (data version "
                             "99) and could not be converted: the entry of cell F126 of sheet "
                             "EstateGraph could not be copied from the old case (",
                             0),
              0u)
        << box.text;
    EXPECT_EQ(box.text.substr(box.text.size() - 32), "\r\rThe file has not been changed.");
    EXPECT_TRUE(f.ctx.FileRejected);
}

TEST_F(Convert, FailureAfterTheReloadAlsoEndsUntitled) {
    // A template without the state table's name: the table cannot be put back.
    wb::Workbook templ = dnmc::testing::readTemplate();
    templ.DefinedName("dtStateDthTaxTbl", "");
    const auto folder = common::testing::freshFolder("conversion-template");
    templ.WriteFile(folder / "DNMC.BDF", 5);
    f.ctx.TemplatePath = (folder / "DNMC.BDF").string();

    OldCaseOptions options;
    options.method = "1";
    options.stateTableRows = 3;
    openOldCase(2004, options);
    f.ctx.DirtyFlag = false;
    convert(2004);

    EXPECT_EQ(loads, 1);
    EXPECT_EQ(f.ctx.CurrentFile, f.ctx.TemplatePath);
    EXPECT_FALSE(f.ctx.DirtyFlag);
    EXPECT_EQ(f.book().NumberSRC(2, 45, 4), 0); // the reloaded template, not the converted case
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_NE(f.ui.messages()[0].text.find("the current template does not define "
                                           "dtStateDthTaxTbl."),
              std::string::npos)
        << f.ui.messages()[0].text;
}

TEST_F(Convert, MethodOtherThanZeroToThreeFails) {
    OldCaseOptions options;
    options.method = "7";
    openOldCase(2001, options);
    convert(2001);
    EXPECT_EQ(f.ctx.CurrentFile, f.ctx.TemplatePath);
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_NE(f.ui.messages()[0].text.find("its state death tax method (\"7\") is not 0, 1, 2 "
                                           "or 3."),
              std::string::npos)
        << f.ui.messages()[0].text;
}

// A name the old case lacks keeps the template's value; only when the preparer typed one of
// them does a message list what was not carried.
TEST_F(Convert, MissingNamesAreSkippedAndTypedOnesListed) {
    OldCaseOptions options;
    options.missingNames = {"dCRU_OneSigma1"};
    openOldCase(97, options);
    convert(97);
    EXPECT_TRUE(f.ctx.DirtyFlag);
    EXPECT_EQ(f.book().DefinedName("dCRU_OneSigma1"), "0");
    EXPECT_TRUE(f.ui.messages().empty());

    options.missingNames = {"dStDthBaseAdj_H", "dCRU_OneSigma1"};
    options.method = "";
    openOldCase(2003, options);
    f.ctx.StateDeathTaxMethod = 3;
    convert(2003);

    EXPECT_TRUE(f.ctx.DirtyFlag);
    EXPECT_EQ(f.ctx.CurrentFile, oldCase.string());
    EXPECT_EQ(f.ctx.StateDeathTaxMethod, 0); // the template's, read by the reload
    EXPECT_EQ(f.ui.beepCount(), 0);
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_EQ(f.ui.messages()[0].text,
              "This case was converted from data version 2003, but it did not hold these "
              "entries, which keep the values of a new case:\r"
              "\rstate death tax method (dStateDeathTaxMethod)"
              "\rstate adjustments to the federal taxable estate, first spouse to die "
              "(dStDthBaseAdj_H)"
              "\rdCRU_OneSigma1 (a stored result of sheet CRU_One)"
              "\r\rPlease check them before you save the case.");
    EXPECT_EQ(f.ui.messages()[0].icon, ui::Icon::Exclamation);
}

// A trust sheet the old case marked "Recalculation Needed!!" stays marked, its stored sums
// being as stale as before; a note on a sheet without a builder, or on a sheet that the old
// case's layout did not have (the grantor sheets before data version 98), marks nothing.
TEST_F(Convert, TheTrustSheetsTheOldCaseMarkedStayMarked) {
    const struct {
        int version;
        int sheet;
        bool marked;
    } cases[] = {
        {2003, 21, true},  // CLU_Two
        {97, 11, true},    // CRA_One, in every layout
        {2003, 13, false}, // CRA_Trm: no builder, no mark
        {98, 25, true},    // GRA_Trm
        {97, 25, false},   // GRA_Trm: not in a case of 97
        {2003, 30, false}, // RetLifeEstate: the conversion carries nothing of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " sheet " + std::to_string(c.sheet));
        openOldCase(c.version);
        f.book().workbook().TextSRC(c.sheet, 35, 3, "Recalculation Needed!!");
        dnmc::TrustBasis basis;
        convert(c.version, &basis);
        for (int sheet = 11; sheet <= 32; ++sheet) {
            const bool marked = f.book().TextSRC(sheet, 35, 3) == "Recalculation Needed!!";
            EXPECT_EQ(marked, c.marked && sheet == c.sheet) << "sheet " << sheet;
        }
        // Told, as the copies carry no note.
        EXPECT_EQ(basis.marked, c.marked ? std::vector<int>{c.sheet} : std::vector<int>{});
    }
}

// A trust date the old case held as no date (text, nothing, a serial of no year) is copied as a
// number that reads as a date, 12/30/1899 for text and nothing: the conversion tells which
// sheet's date it was and what the case held, the valuation date before the first payment. A
// sheet the version's maps do not carry is not read.
TEST_F(Convert, TheTrustDatesTheOldCaseHeldAsNoDatesAreTold) {
    using Write = std::function<void(wb::Workbook&, int, int, int)>;
    const Write soon = [](wb::Workbook& b, int s, int r, int c) { b.TextSRC(s, r, c, "soon"); };
    const Write nothing = [](wb::Workbook& b, int s, int r, int c) { b.EntrySRC(s, r, c, ""); };
    const Write late = [](wb::Workbook& b, int s, int r, int c) { b.NumberSRC(s, r, c, 1e7); };
    const struct {
        int version;
        std::vector<std::pair<const char*, Write>> dates;
        std::map<int, dnmc::HeldDate> told;
        double copied; // what the first date's cell holds once converted
    } cases[] = {
        {2003, {{"dcCRA_TwoTDate", soon}}, {{12, {"valuation date", "soon"}}}, 0},
        {97, {{"dcCRU_One1stPay", nothing}}, {{14, {"date of the first payment", ""}}}, 0},
        {2000, {{"dcCLU_OneTDate", late}}, {{20, {"valuation date", "10000000"}}}, 1e7},
        {2003,
         {{"dcCLU_Trm1stPay", soon}, {"dcCLU_TrmTDate", nothing}},
         {{22, {"valuation date", ""}}},
         0},
        {98, {{"dcPRT_TDate", soon}}, {{27, {"valuation date", "soon"}}}, 0},
        {97, {{"dcPRT_TDate", soon}}, {}, -1},             // not in a case of 97
        {2003, {{"dcRetLifeEstate_TDate", soon}}, {}, -1}, // carried by no copy
    };
    const wb::Workbook templ = dnmc::testing::readTemplate();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.dates.front().first);
        openOldCase(c.version);
        for (const auto& [name, write] : c.dates) {
            const std::string ref = templ.DefinedName(name);
            write(f.book().workbook(), dnmc::SheetOfReference(templ, ref), dnmc::GetRow(ref),
                  dnmc::GetCol(ref));
        }
        dnmc::TrustBasis basis;
        convert(c.version, &basis);
        EXPECT_EQ(basis.notDates, c.told);
        if (c.copied >= 0) {
            const auto [row, col] = dnmc::NamedCell(f.book().workbook(), c.dates.front().first);
            EXPECT_EQ(f.book().NumberSRC(c.told.begin()->first, row, col), c.copied);
        }
    }
}

// A line the old case typed over is named by what the old case held there, read before the
// copy, which carries a number line as a number (a text as 0): a text by its text, a number too
// long to write out as General shows it.
TEST_F(Convert, ATypedOverLineIsNamedByWhatTheOldCaseHeld) {
    const dnmc::CellAddress line{14, 54, 5}; // CRU_One's Table F factor, a number line
    const struct {
        const char* what;
        wb::CellValue held;
        std::string told;
    } cases[] = {
        {"a text", wb::CellValue::text("about 0.9"), "\"about 0.9\""},
        {"a number of 301 digits", wb::CellValue::number(1e300), "1E+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OldCaseOptions options;
        options.typedOver = true;
        openOldCase(2003, options);
        if (c.held.isText()) {
            f.book().workbook().TextSRC(line.sheet, line.row, line.col, c.held.text());
        } else {
            f.book().workbook().NumberSRC(line.sheet, line.row, line.col, c.held.number());
        }
        int version = 2003;
        std::vector<dnmc::TypedOverLine> typedOver;
        ASSERT_TRUE(dnmc::Convert(f.ctx, version, &typedOver));
        const auto it = std::ranges::find(typedOver, line, &dnmc::TypedOverLine::at);
        ASSERT_NE(it, typedOver.end());
        EXPECT_EQ(it->held, c.held);
        const auto kept = dnmc::FormulasThatTookOver(f.book().workbook(), {*it});
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].label, "Line 3 Table F factor (frequency, months to the first payment)");
        EXPECT_EQ(kept[0].before, c.told);
    }
}

// Every typed-over line that took its formula again is named, whether or not the formula gives
// what the case held, each value as the line shows it: a number in the line's format (one too
// long to write out as General shows it), a text in quotes, an error by its text, an empty
// text as "nothing".
TEST(FormulasThatTookOver, NamesEveryLineWithWhatItHeldAndWhatItShowsNow) {
    wb::Workbook book(std::vector<std::string>{"Info"});
    const struct {
        const char* label;
        const char* formula;
        wb::CellValue held;
        dnmc::FormulaKept told;
        const char* format = "";
    } lines[] = {
        {"Line 6", "0.58716", wb::CellValue::number(0.58716), {1, "Line 6", "0.58716", "0.58716"}},
        {"Line 8", "0.54876", wb::CellValue::number(0.57809), {1, "Line 8", "0.57809", "0.54876"}},
        {"Age:", "1/0", wb::CellValue::number(79), {1, "Age", "79", "#DIV/0!"}},
        {"Donor", "\"\"", wb::CellValue::text("Ann Lee"), {1, "Donor", "\"Ann Lee\"", "nothing"}},
        {"Line 1",
         "2500000",
         wb::CellValue::number(1e300),
         {1, "Line 1", "1E+300", "2,500,000"},
         "#,##0"},
        {"Line 2",
         "-1E+15",
         wb::CellValue::number(999999999999999),
         {1, "Line 2", "999,999,999,999,999", "-1E+15"},
         "#,##0"},
    };
    std::vector<dnmc::TypedOverLine> typedOver;
    std::vector<dnmc::FormulaKept> expected;
    int row = 0;
    for (const auto& l : lines) {
        ++row;
        book.TextSRC(1, row, 1, l.label);
        book.FormulaSRC(1, row, 3, l.formula);
        if (*l.format != '\0') {
            book.cellNumberFormat(1, row, 3, wb::NumberFormat::parse(l.format));
        }
        typedOver.push_back({{1, row, 3}, l.held});
        expected.push_back(l.told);
    }
    EXPECT_EQ(dnmc::FormulasThatTookOver(book, typedOver), expected);
}

} // namespace
