// The print dialog's job table and the page texts of the print run.

#include "dnmc/printing/printjobs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace dnmc::printing {
namespace {

// Builds one flag per box of the tab, all false except the listed boxes; every listed box must be
// below boxCount(tab), since flags are written by index without a bounds check.
std::vector<bool> tickedBoxes(int tab, const std::vector<int>& boxes) {
    std::vector<bool> ticked(static_cast<std::size_t>(boxCount(tab)), false);
    for (const int box : boxes) {
        ticked[static_cast<std::size_t>(box)] = true;
    }
    return ticked;
}

std::string describe(const std::vector<PrintJob>& jobs) {
    std::string out;
    for (const PrintJob& job : jobs) {
        // Writes each job as sheet:range, separated by spaces, with "+" before a job that
        // continues the report before it, so a whole job list compares as one string such as
        // "5:dcPrTransRptP1 +5:dcPrTransRptP2".
        out += (out.empty() ? "" : " ") + std::string(job.continuesReport ? "+" : "") +
               std::to_string(job.sheet) + ":" + job.range;
    }
    return out;
}

TEST(PrintJobs, TickedBoxesOfATabGiveOneJobPerPrintRangeInBoxOrder) {
    struct Case {
        const char* name;
        int tab;
        std::vector<int> boxes;
        const char* jobs; // sheet:range in printing order, "+" where a report goes on
    };
    const std::vector<Case> cases = {
        {"nothing ticked", 0, {}, ""},
        {"main worksheet", 0, {0}, "2:dcEstateRpt"},
        {"prior transfers: two pages", 0, {4}, "5:dcPrTransRptP1 +5:dcPrTransRptP2"},
        {"box order, not ticking order", 0, {11, 0}, "2:dcEstateRpt 37:dcSec303_Rpt"},
        {"every estate report",
         0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         "2:dcEstateRpt 3:dcEstateSubRpt 5:dcEstateDistribRpt 5:dcStateTaxRpt "
         "5:dcPrTransRptP1 +5:dcPrTransRptP2 6:dcUnifRateRpt 7:dcMaxCredStTaxRpt "
         "7:dcStateTable_Rpt 29:dcEstateDistribChart 29:dcEstateMaritalRpt "
         "3:dcGrossEstDetail_Rpt 37:dcSec303_Rpt"},
        {"gift tax", 1, {0, 1}, "8:dcGiftTax_Rpt 35:dcNetG_Rpt"},
        {"lead annuity, two lives: three pages",
         2,
         {7},
         "18:dcCLA_TwoRptP1 +18:dcCLA_TwoRptP2 +18:dcCLA_TwoRptP3"},
        {"remainder unitrust one life has one page", 2, {3}, "14:dcCRU_OneRptP1"},
        {"pooled income funds", 2, {12, 13}, "23:dcPIF_OneRpt 24:dcPIF_TwoRpt"},
        {"generation skipping",
         3,
         {0, 1, 2, 3, 4, 5},
         "9:dcDirectSkip_Rpt 10:dcTrustIR_Rpt 33:dcGSTtax_Rpt 34:dcTotalGST_Rpt "
         "36:dcGSTexempt_Rpt 38:dcTaxTerm_Rpt"},
        {"grantor trusts",
         4,
         {0, 1, 2},
         "25:dcGRA_TrmRptP1 +25:dcGRA_TrmRptP2 26:dcGRU_TrmRptP1 +26:dcGRU_TrmRptP2 "
         "27:dcPRT_Rpt"},
        {"annuities: life is sheet 32, term 31",
         5,
         {0, 1, 2},
         "30:dcRetLifeEstate_Rpt 32:dcAnnuPybl_OneRpt 31:dcAnnuPybl_TrmRpt"},
    };
    // Each case checks both the job list and that pageCount predicts its length, so the two
    // functions cannot drift apart.
    for (const Case& c : cases) {
        const auto ticked = tickedBoxes(c.tab, c.boxes);
        const auto jobs = printJobs(c.tab, ticked);
        EXPECT_EQ(describe(jobs), c.jobs) << c.name;
        EXPECT_EQ(pageCount(c.tab, ticked), static_cast<int>(jobs.size())) << c.name;
    }
}

TEST(PrintJobs, EachBoxAddsItsNumberOfPages) {
    // The pages per box as the dialog counts them: tab 0 box 4 two; tab 2 boxes 0, 1 and 7
    // three, boxes 4, 5, 6, 9, 10 and 11 two; tab 4 boxes 0 and 1 two; every other box one.
    const std::vector<std::vector<int>> pages = {
        {1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1},
        {1, 1},
        {3, 3, 1, 1, 2, 2, 2, 3, 1, 2, 2, 2, 1, 1},
        {1, 1, 1, 1, 1, 1},
        {2, 2, 1},
        {1, 1, 1},
    };
    for (int tab = 0; tab < kTabCount; ++tab) {
        const auto& expected = pages[static_cast<std::size_t>(tab)];
        // The assert stops the tab before expected is indexed past its end whenever the table's
        // box count changes.
        ASSERT_EQ(boxCount(tab), static_cast<int>(expected.size())) << "tab " << tab;
        for (int box = 0; box < boxCount(tab); ++box) {
            // Ticking one box at a time isolates that box's page count from its neighbours.
            EXPECT_EQ(pageCount(tab, tickedBoxes(tab, {box})), expected[std::size_t(box)])
                << "tab " << tab << " box " << box;
        }
    }
    // Tab 6 lies outside the table, so it has no boxes.
    EXPECT_EQ(boxCount(6), 0);
    EXPECT_EQ(pageCount(0, {}), 0) << "no flags: nothing ticked";
    // Only five flags are given, so box 4 is ticked and boxes 5 to 11 count as unticked; box 4 has
    // two ranges, giving 2.
    EXPECT_EQ(pageCount(0, {false, false, false, false, true}), 2) << "missing flags: unticked";
}

TEST(PrintJobs, MarginsAndGridlinesPerReport) {
    // Ticks every box of a tab, so the checks below cover every job the table can produce.
    const auto all = [](int tab) {
        return printJobs(tab, std::vector<bool>(static_cast<std::size_t>(boxCount(tab)), true));
    };
    int jobs = 0;
    for (int tab = 0; tab < kTabCount; ++tab) {
        for (const PrintJob& job : all(tab)) {
            ++jobs;
            // Only the exemption allocation report has 0.25 inch sides; every other job keeps the
            // default 0.5.
            const bool exemption = job.range == "dcGSTexempt_Rpt";
            EXPECT_EQ(job.margin43, 1.5) << job.range;
            EXPECT_EQ(job.margin45, 0.75) << job.range;
            EXPECT_EQ(job.margin42, exemption ? 0.25 : 0.5) << job.range;
            EXPECT_EQ(job.margin44, job.margin42) << job.range;
        }
    }
    // 55 is the sum of all pages: 13 on tab 0, 2 on tab 1, 26 on tab 2, 6 on tab 3, 5 on tab 4 and
    // 3 on tab 5.
    EXPECT_EQ(jobs, 55);
    // Gridlines print on the estate sub-schedules, the rate tables, the state table, the chart
    // and the marital report only.
    std::vector<std::string> gridlines;
    for (int tab = 0; tab < kTabCount; ++tab) {
        for (const PrintJob& job : all(tab)) {
            if (job.option37) {
                gridlines.push_back(job.range);
            }
        }
    }
    // The vector is compared in order, so it also fixes that these reports come in table order
    // within tab 0.
    EXPECT_EQ(gridlines, (std::vector<std::string>{"dcEstateSubRpt", "dcUnifRateRpt",
                                                   "dcMaxCredStTaxRpt", "dcStateTable_Rpt",
                                                   "dcEstateDistribChart", "dcEstateMaritalRpt"}));
}

// The reports that run onto more pages name the headings of their tables: the rates report
// its three, the state death tax table, which grows by rows, its own.
TEST(PrintJobs, ReportsOfMorePagesNameTheHeadingsOfTheirTables) {
    const std::map<std::string, std::vector<std::string>> headings = {
        {"dcUnifRateRpt", {"dcUnifRateHead1", "dcUnifRateHead2", "dcUnifRateHead3"}},
        {"dcStateTable_Rpt", {"dcStateTableHead"}},
    };
    for (int tab = 0; tab < kTabCount; ++tab) {
        for (const PrintJob& job :
             printJobs(tab, std::vector<bool>(static_cast<std::size_t>(boxCount(tab)), true))) {
            const auto it = headings.find(job.range);
            // A job not in the map must have no headings at all, so a heading added to any other
            // box fails here until the map lists it.
            EXPECT_EQ(job.headings, it == headings.end() ? std::vector<std::string>{} : it->second)
                << job.range;
        }
    }
}

TEST(PrintJobs, PrintToFileProposesAFileBesideTheCaseNamedAfterIt) {
    struct Case {
        const char* name;
        const char* caseFile;
        bool untitled;
        const char* client;
        const char* file;
    };
    // The untitled cases pass a case file that plays no part in the result, since only the user
    // data folder and the client shape it; the dots case checks that ".." does not lead to the
    // folder's parent.
    const Case cases[] = {
        {"a saved case", "/cases/2025/Smith Estate.dnm", false, "Ann Smith",
         "/cases/2025/Smith Estate.pdf"},
        {"a case without an extension", "/cases/Jones", false, "", "/cases/Jones.pdf"},
        {"an untitled case by its client", "/opt/dunmarrow/DNMC.BDF", true, "  Robert Sample  ",
         "/home/pat/Dunmarrow/Robert Sample.pdf"},
        {"a client name with a slash", "/opt/dunmarrow/DNMC.BDF", true, "Roe/Doe",
         "/home/pat/Dunmarrow/Roe_Doe.pdf"},
        {"no client yet", "/opt/dunmarrow/DNMC.BDF", true, "   ",
         "/home/pat/Dunmarrow/Untitled.pdf"},
        {"a client of dots", "/opt/dunmarrow/DNMC.BDF", true, "..",
         "/home/pat/Dunmarrow/Untitled.pdf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printFileFor(c.caseFile, c.untitled, "/home/pat/Dunmarrow", c.client), c.file)
            << c.name;
    }
}

TEST(PrintJobs, NonZeroTrustsAndHelpContexts) {
    const auto boxes = nonZeroBoxes();
    ASSERT_EQ(boxes.size(), 14u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // The fourteen trust sheets are consecutive, 11 to 24, in box order, so the sheet of box i
        // is 11 + i.
        EXPECT_EQ(boxes[i].sheet, 11 + static_cast<int>(i));
    }
    EXPECT_STREQ(boxes[0].name, "dcCRA_OneRemInt");
    EXPECT_STREQ(boxes[6].name, "dcCLA_OneAnnuityVal");
    EXPECT_STREQ(boxes[9].name, "dcCLU_OneLeadInt");
    EXPECT_STREQ(boxes[13].name, "dcPIF_TwoRemInt");

    // Tabs 4 and 5 share the general printing topic, 65, instead of having their own.
    const std::vector<std::optional<int>> contexts = {100, 110, 120, 130, 65, 65};
    for (int tab = 0; tab < kTabCount; ++tab) {
        EXPECT_EQ(helpContextOfTab(tab), contexts[std::size_t(tab)]) << "tab " << tab;
    }
    // One past the last tab gives no context at all.
    EXPECT_EQ(helpContextOfTab(kTabCount), std::nullopt);
}

TEST(PageTexts, DateCompletedIsADateWrittenMonthDayYear) {
    struct Case {
        const char* entry;
        std::optional<std::string> text;
    };
    // A two-digit year such as "05" reads as 2005, an impossible day such as February 30 is
    // refused, and neither a bare number like "38473" nor a formula is taken as a date.
    const std::vector<Case> cases = {
        {"5/1/2005", "5/1/2005"},   {"05/01/2005", "5/1/2005"},  {"  12/31/1999 ", "12/31/1999"},
        {"1/2/05", "1/2/2005"},     {"", std::nullopt},          {"   ", std::nullopt},
        {"May 1", std::nullopt},    {"2/30/2001", std::nullopt}, {"38473", std::nullopt},
        {"=TODAY()", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateCompletedText(c.entry), c.text) << "[" << c.entry << "]";
    }
}

TEST(PageTexts, HeaderHoldsProductVersionClientPreparerAndDate) {
    // Spaces around the client and the preparer are dropped, and version 2005, 0 is written
    // "v.2005.0".
    EXPECT_EQ(headerText("  Jane Roe ", "Sam Poe  ", "5/1/2005", 2005, 0),
              "&C&B&11DUNMARROW&R&8QVDNMC 08/02 v.2005.0&L&10\u00A0\r\n\u00A0\r\n"
              "Client: Jane Roe\r\nWorksheet completed by: Sam Poe\r\nDate completed: 5/1/2005");
    // The centre section "&C&B&11DUNMARROW" is 16 characters long, so the 26 characters after it
    // are exactly the right section with a two-digit minor version.
    EXPECT_EQ(headerText("", "", "1/1/2005", 2006, 12).substr(16, 26),
              "&R&8QVDNMC 08/02 v.2006.12");
    // Tabs inside the text or at either end survive, and only the trailing space goes.
    EXPECT_EQ(trimBlanks("\tA B\t "), "\tA B\t") << "only blanks are removed";
    EXPECT_STREQ(kFooterText, "&L&10Printed: &D / &T");
}

// A case of this version is opened only when every range the print run prints or repeats lies
// within the template's (the check of the case files, which reads the cells each range has in
// template/programnames.txt): each print range and heading of the boxes is listed there with
// its cells, so that no report of a file prints more than the template's.
TEST(PrintJobs, EveryRangeThePrintReadsIsListedWithItsCells) {
    // The source folder comes from the environment, so outside ctest the test fails instead of
    // guessing a path.
    const char* source = std::getenv("DNMC_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run through ctest";
    std::ifstream list(std::filesystem::path(source) / "template/programnames.txt");
    ASSERT_TRUE(list);
    std::map<std::string, std::string> listed; // name: its cells and kind
    // Each line is read as four words (name, sheet, cells and kind); shorter lines and names
    // starting with "#" are skipped, and a repeated name keeps its last line.
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string name, sheet, cells, kind;
        if (words >> name >> sheet >> cells >> kind && !name.starts_with("#"))
            listed[name] = cells + " " + kind;
    }
    for (const PrintBox& box : printBoxes()) {
        // Print ranges and heading rows are checked the same way, skipping the null places of each
        // array.
        for (const auto& names : {box.ranges, box.headings}) {
            for (const char* name : names) {
                if (name == nullptr)
                    continue;
                const auto it = listed.find(name);
                ASSERT_NE(it, listed.end()) << name;
                // The kind must be exactly "range", since kind is one word preceded by a space in
                // the stored text, and cells starting with "*" are refused.
                EXPECT_TRUE(it->second.ends_with(" range") && !it->second.starts_with("*"))
                    << name << ": " << it->second;
            }
        }
    }
}

} // namespace
} // namespace dnmc::printing
