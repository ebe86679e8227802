// What opening a case from before changed: the figures compared, and the message's text.
#include "dnmc/casefiles/upgradenotice.h"
#include "wbcore/workbook.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Three sheets: figures on 1 and 3, the hidden sheet 4's and the evaluation cell's left out.
wb::Workbook smallCase() {
    wb::Workbook book(std::vector<std::string>{"Info", "EstateTax", "EstateSub", "EstateAux"});
    book.NumberSRC(1, 1, 1, 100);
    book.FormulaSRC(1, 1, 2, "A1*2");    // a figure
    book.FormulaSRC(1, 2, 2, "\"Yes\""); // a text: no figure
    book.FormulaSRC(1, 5, 5, "A1");      // the evaluation cell
    book.DefinedName("dcFormulaCell", "Info!$E$5");
    book.NumberSRC(3, 1, 1, 7); // a constant: no figure
    book.FormulaSRC(3, 2, 1, "A1+1");
    book.FormulaSRC(4, 1, 1, "Info!A1");
    return book;
}

TEST(CaseFigures, OnlyTheFiguresOfFormulasOnSheetsThatShowCount) {
    const struct {
        const char* name;
        void (*edit)(wb::Workbook&);
        std::vector<int> changed;
    } cases[] = {
        {"nothing changed", [](wb::Workbook&) {}, {}},
        {"a formula gives another figure", [](wb::Workbook& b) { b.NumberSRC(1, 1, 1, 101); }, {1}},
        {"a rounding difference", [](wb::Workbook& b) { b.NumberSRC(1, 1, 1, 100 + 1e-12); }, {}},
        {"a formula gives the same figure another way",
         [](wb::Workbook& b) { b.FormulaSRC(1, 1, 2, "A1+100"); },
         {}},
        {"a constant and a text changed",
         [](wb::Workbook& b) {
             b.NumberSRC(3, 1, 1, 8); // and with it the figure of A2
             b.FormulaSRC(1, 2, 2, "\"No\"");
         },
         {3}},
        {"a figure replaced by a label", [](wb::Workbook& b) { b.TextSRC(1, 1, 2, "Total"); }, {}},
        {"the hidden sheet and the evaluation cell",
         [](wb::Workbook& b) {
             b.FormulaSRC(4, 1, 1, "Info!A1*3");
             b.FormulaSRC(1, 5, 5, "A1*4");
         },
         {}},
    };
    for (const auto& c : cases) {
        wb::Workbook book = smallCase();
        const dnmc::CaseFigures saved(book);
        c.edit(book);
        EXPECT_EQ(saved.changedSheets(book), c.changed) << c.name;
    }
}

TEST(UpgradeNotice, NamesEachSheetOnceWithWhyItChanged) {
    using dnmc::UpgradeKind;
    const std::vector<dnmc::TrustSheetChange> trusts = {
        {.sheet = 11,
         .tableBefore = "90CM",
         .tableAfter = "2000CM",
         .monthsBefore = 0,
         .monthsAfter = 0,
         .noDate = "",
         .marked = true},
        {.sheet = 14,
         .tableBefore = "90CM",
         .tableAfter = "90CM",
         .monthsBefore = 2,
         .monthsAfter = 3,
         .noDate = "",
         .marked = true},
        {.sheet = 27,
         .tableBefore = "90CM",
         .tableAfter = "2010CM",
         .monthsBefore = 0,
         .monthsAfter = 0,
         .noDate = "",
         .marked = false},
        {.sheet = 20,
         .tableBefore = "",
         .tableAfter = "",
         .monthsBefore = 0,
         .monthsAfter = 0,
         .noDate = "date of the first payment",
         .marked = true,
         .held = ""},
        // Term sheets, which have no builder to mark: told, their figures unchanged.
        {.sheet = 13, .noDate = "valuation date", .held = "soon"},
        {.sheet = 16, .tooFar = "12/31/9999", .monthsKept = "6", .leftOut = true},
    };
    const std::string text =
        dnmc::UpgradeNoticeText(UpgradeKind::Refreshed, 2005, {11, 27, 34}, trusts);
    EXPECT_EQ(text, "This case was saved by an earlier version of Dunmarrow. It now follows the "
                    "current worksheets, and on these sheets its figures differ from those it "
                    "was saved with, or a date needs mending:\r"
                    "\r- Charitable Remainder Annuity Trust - One Life: valued on 2000CM, the "
                    "mortality table of its valuation date (it was valued on 90CM); marked "
                    "\"Recalculation Needed!!\"."
                    "\r- Charitable Remainder Annuity Trust - Term of Years: its valuation date "
                    "is not a date (the case held \"soon\"; its figures do not rest on that "
                    "date)."
                    "\r- Charitable Remainder Unitrust - One Life: the months to the first "
                    "payment counted as Table F reads them (3, where the case had 2); marked "
                    "\"Recalculation Needed!!\"."
                    "\r- Charitable Remainder Unitrust - Term of Years: its date of the first "
                    "payment, 12/31/9999, lies too far after its valuation date to count the "
                    "months between them (its Table F factor keeps the 6 months to the first "
                    "payment that the case held, and a printout leaves the sheet out until a "
                    "nearer date is typed)."
                    "\r- Charitable Lead Unitrust - One Life: its date of the first payment is "
                    "not a date (the case left it empty; Recalc Trust values the sheet once a "
                    "date is typed); marked \"Recalculation Needed!!\"."
                    "\r- Personal Residence Trust: valued on 2010CM, the mortality table of its "
                    "valuation date (it was valued on 90CM)."
                    "\r- Total Cost of GST: the inclusion ratio is 1 less the applicable "
                    "fraction rounded to three places (26 CFR 26.2642-1(a))."
                    "\r\rA sheet marked \"Recalculation Needed!!\" shows its figures from "
                    "before until Recalc Trust (F9) values it again."
                    "\r\rThe case counts as changed: save it to keep the new figures.");

    // Without a date to mend, the figures alone are news.
    const std::string figures =
        dnmc::UpgradeNoticeText(UpgradeKind::Refreshed, 2005, {11, 27, 34}, {trusts[0]});
    EXPECT_EQ(figures.rfind("This case was saved by an earlier version of Dunmarrow. It now "
                            "follows the current worksheets, and these figures differ from those "
                            "it was saved with:\r\r- Charitable Remainder Annuity Trust - One "
                            "Life: valued on 2000CM",
                            0),
              0u)
        << figures;

    // Nothing changed and nothing marked: no message. A refreshed trust sheet whose figures
    // stayed is no news; a converted one is, since nothing was compared.
    EXPECT_EQ(dnmc::UpgradeNoticeText(UpgradeKind::Refreshed, 2005, {}, {}), "");
    EXPECT_EQ(dnmc::UpgradeNoticeText(UpgradeKind::Refreshed, 2005, {}, {trusts[2]}), "");
    const std::string converted =
        dnmc::UpgradeNoticeText(UpgradeKind::Converted, 2003, {}, {trusts[2]});
    EXPECT_EQ(converted.rfind("This case of data version 2003 has been converted", 0), 0u)
        << converted;
    EXPECT_NE(converted.find("Personal Residence Trust: valued on 2010CM"), std::string::npos);
    EXPECT_EQ(converted.find("Recalc Trust (F9)"), std::string::npos);
}

// What a converted case's line says of what the sheet no longer shows: the date it held that
// was no date (its copy reads 12/30/1899), a first payment too far ahead to count the months to
// it, what a term sheet keeps meanwhile, the mark it was saved with (said once, with the note on
// marked sheets), and each line that took its formula again, with the value the case held
// whether or not the formula gives it now.
TEST(UpgradeNotice, AConvertedCaseSaysWhatItsSheetsNoLongerShow) {
    const std::vector<dnmc::TrustSheetChange> trusts = {
        {.sheet = 11,
         .noDate = "valuation date",
         .marked = true,
         .held = "soon",
         .shown = "12/30/1899"},
        {.sheet = 12,
         .noDate = "valuation date",
         .marked = true,
         .held = "",
         .shown = "12/30/1899"},
        {.sheet = 14, .marked = true, .tooFar = "12/31/9999"},
        {.sheet = 16,
         .noDate = "date of the first payment",
         .held = "",
         .shown = "12/30/1899",
         .monthsKept = "1",
         .leftOut = true},
        {.sheet = 19, .noDate = "valuation date", .held = "10000000"},
        {.sheet = 21, .marked = true, .markedWhenSaved = true},
        {.sheet = 22,
         .noDate = "date of the first payment",
         .held = "soon",
         .shown = "12/30/1899",
         .monthsKept = "0"},
    };
    const std::vector<dnmc::FormulaKept> kept = {
        {14, "Line 6 Remainder factor at the rate of line 5", "0.58716", "0.58716"},
        {14, "Line 8 Remainder factor at the rate of line 7", "0.57809", "0.57810"},
        {21, "Age at the nearest birthday", "79", "69"},
    };
    EXPECT_EQ(dnmc::UpgradeNoticeText(dnmc::UpgradeKind::Converted, 2003, {}, trusts, kept),
              "This case of data version 2003 has been converted into the current worksheets. "
              "On these sheets it differs from the case as it was saved:\r"
              "\r- Charitable Remainder Annuity Trust - One Life: its valuation date is not a "
              "date (the case held \"soon\", which reads 12/30/1899 once converted; Recalc "
              "Trust values the sheet once a date is typed); marked \"Recalculation Needed!!\"."
              "\r- Charitable Remainder Annuity Trust - Two Lives: its valuation date is not a "
              "date (the case left it empty, which reads 12/30/1899 once converted; Recalc Trust "
              "values the sheet once a date is typed); marked \"Recalculation Needed!!\"."
              "\r- Charitable Remainder Unitrust - One Life: its date of the first payment, "
              "12/31/9999, lies too far after its valuation date to count the months between "
              "them (Recalc Trust values the sheet once a nearer date is typed); \"Line 6 "
              "Remainder factor at the rate of line 5\" takes the worksheet's formula again (the "
              "case held 0.58716, as the formula gives now); \"Line 8 Remainder factor at the "
              "rate of line 7\" takes the worksheet's formula again (the case held 0.57809, the "
              "formula gives 0.57810); marked \"Recalculation Needed!!\"."
              "\r- Charitable Remainder Unitrust - Term of Years: its date of the first payment "
              "is not a date (the case left it empty, which reads 12/30/1899 once converted; its "
              "Table F factor keeps the 1 month to the first payment that the case held, and a "
              "printout leaves the sheet out until a date is typed)."
              "\r- Charitable Lead Annuity Trust - Term of Years: its valuation date is not a "
              "date (the case held \"10000000\"; its figures do not rest on that date)."
              "\r- Charitable Lead Unitrust - Two Lives: \"Age at the nearest birthday\" takes "
              "the worksheet's formula again (the case held 79, the formula gives 69); it was "
              "marked \"Recalculation Needed!!\" when saved and stays marked until Recalc Trust "
              "values it."
              "\r- Charitable Lead Unitrust - Term of Years: its date of the first payment is "
              "not a date (the case held \"soon\", which reads 12/30/1899 once converted; its "
              "Table F factor keeps the 0 months to the first payment that the case held)."
              "\r\rA sheet marked \"Recalculation Needed!!\" shows its figures from before "
              "until Recalc Trust (F9) values it again."
              "\r\rThe case counts as changed: save it to keep the new figures.");
}

} // namespace
