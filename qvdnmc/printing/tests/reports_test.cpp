// Every report of the six tabs of the print dialog, printed for a married couple's case into
// one PDF file and read back as a preparer handing it to a client would: from its text
// (pdftotext) and its rendered pages (pdftoppm). The reports say what each figure is without
// the screen's instructions, fill their pages, name the marital method chosen, print a choice
// as chosen, and never show a number cut at one side.

#include "dnmc/printing/printjobs.h"
#include "printingfixture.h"
#include "wbcore/reftext.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string_view>

namespace dnmc::testing {
namespace {

using common::testing::pdfWords;

// Texts that guide the user on screen and have no place in a report: how to enter or choose
// (a list's codes, "(1 annual, 2 semiannual...)"), and the controls that only the screen needs.
const std::regex kInstruction(R"(click|\(or type|type [0-9]|typed over|\(1 [a-z=]|chosen in )"
                              R"(the list|choose one|in column [A-Z]\b|press |F7|must be 0|)"
                              R"(White amounts|Shade the payment)",
                              std::regex::icase);

// An amount too wide for every column it prints in: its debts make the first estate's taxable
// estate negative by about as much.
constexpr double kTooWide = 99999986000000;

// One report: a ticked box of a tab, the jobs it gives, and the first text of its print range,
// with which its first page begins.
struct Report {
    int tab = 0;
    int box = 0;
    int sheet = 0;
    std::string title;
    std::size_t firstPage = 0; // from 0, once found
    std::size_t lastPage = 0;
};

// The share of a page's body (below the 1.5 inch top margin, above the 0.75 inch bottom one)
// that lies above the lowest ink on it; 0 for a body without ink.
double bodyFill(const QImage& page, double dpi) {
    const int top = static_cast<int>(1.5 * dpi);
    const int bottom = page.height() - static_cast<int>(0.75 * dpi);
    for (int y = bottom - 1; y >= top; --y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 160)
                return static_cast<double>(y - top + 1) / (bottom - top);
        }
    }
    return 0;
}

class ReportsTest : public PrintingTest {
protected:
    ReportsTest() {
        // The couple and the preparer.
        setEntry(1, "C9", "Robert and Mary Sample");
        setEntry(1, "C10", "Pat Preparer");
        setEntry(1, "C11", "5/1/2025");
        // Estate tax: dates of death, the schedules of both estates, expenses, debts.
        setEntry(2, "D4", "3/15/2024");
        setEntry(2, "E4", "8/1/2025");
        setNumber(3, "C32", 2400000);
        setNumber(3, "C33", 3100000);
        setNumber(3, "C35", 1000000);
        setNumber(3, "D32", 900000);
        setNumber(3, "D33", 1750000);
        setNumber(3, "C5", 18000);
        setNumber(3, "C6", 45000);
        setNumber(3, "D5", 15000);
        setNumber(3, "C11", 250000);
        setNumber(3, "C23", 12000);
        setNumber(3, "C24", 8000);
        setNumber(2, "D9", kTooWide);
        setNumber(2, "E9", 120000);
        // The marital bequests, by the dollar amount of the residual estate.
        setNumber(29, "F121", 800000);
        setNumber(29, "F122", 400000);
        setNumber(29, "F126", 50000);
        setNumber(29, "F128", 2500000);
        setNumber(29, "E132", 1500000);
        setNumber(29, "E134", 40);
        setNumber(29, "F137", 1000000);
        book().NumberSRC(29, f.rowOf("dcMaritalMethod"), f.colOf("dcMaritalMethod"), 2);
        // Gifts, and the stock of a family corporation.
        setNumber(8, "C3", 2000000);
        setNumber(8, "C6", 36000);
        setNumber(35, "C3", 500000);
        setNumber(37, "C6", 4200000);
        setNumber(37, "C17", 900000);
        // Three trusts: a remainder annuity trust, a lead unitrust, a residence trust.
        struct Input {
            int sheet;
            const char* name;
            const char* entry;
        };
        for (const Input& in : {Input{11, "dcCRA_OneBenef1", "Mary Sample"},
                                {11, "dcCRA_OneBDate1", "6/1/1950"},
                                {11, "dcCRA_OneRate", "5.2"},
                                {11, "dcCRA_OneLn1", "1000000"},
                                {11, "dcCRA_OneLn2", "60000"},
                                {20, "dcCLU_OneBenef1", "Robert Sample"},
                                {20, "dcCLU_OneBDate1", "2/1/1948"},
                                {20, "dcCLU_OneRate", "5.2"},
                                {20, "dcCLU_OneLn1", "750000"},
                                {20, "dcCLU_OneLn2", "6"},
                                {27, "dcPRT_BDate1", "6/1/1950"},
                                {27, "dcPRT_Term", "10"},
                                {27, "dcPRT_Rate", "5.2"}}) {
            book().EntrySRC(in.sheet, f.rowOf(in.name), f.colOf(in.name), in.entry);
        }
    }

    void setEntry(int sheet, const char* cell, const std::string& entry) {
        const auto [row, col] = at(cell);
        book().EntrySRC(sheet, row, col, entry);
    }
    void setNumber(int sheet, const char* cell, double value) {
        const auto [row, col] = at(cell);
        book().NumberSRC(sheet, row, col, value);
    }
    /// Types `entry` into the cell of the workbook name `name`.
    void setNamed(int sheet, const char* name, const std::string& entry) {
        book().EntrySRC(sheet, f.rowOf(name), f.colOf(name), entry);
    }
    static std::pair<int, int> at(const char* cell) {
        return {std::atoi(cell + 1), cell[0] - 'A' + 1};
    }

    /// The first text of a print range, row by row, as the sheet shows it now.
    std::string firstText(int sheet, const std::string& range) {
        const std::string ref = book().DefinedName(range);
        const auto cells = wb::readRangeRef(wb::splitSheetRef(ref).ref);
        EXPECT_TRUE(cells) << range;
        for (int row = cells->row1; row <= cells->row2; ++row) {
            for (int col = cells->col1; col <= cells->col2; ++col) {
                if (const std::string text = book().TextSRC(sheet, row, col); !text.empty())
                    return text;
            }
        }
        return {};
    }
};

TEST_F(ReportsTest, EveryReportOfTheSixTabsIsOneAPreparerCanHandToAClient) {
    std::vector<printing::PrintJob> jobs;
    std::vector<Report> reports;
    for (const printing::PrintBox& box : printing::printBoxes()) {
        reports.push_back({box.tab, box.box, box.sheet, firstText(box.sheet, box.ranges[0])});
        ASSERT_FALSE(reports.back().title.empty()) << box.ranges[0];
        std::vector<bool> ticked(static_cast<std::size_t>(printing::boxCount(box.tab)), false);
        ticked[static_cast<std::size_t>(box.box)] = true;
        for (auto& job : printing::printJobs(box.tab, ticked))
            jobs.push_back(std::move(job));
    }
    printing.setPrintJobs(jobs);
    PrintDialogAnswer answer(true);
    printing.PrintSheets();
    ASSERT_TRUE(f.ui.messages().empty()) << f.ui.messages().front().text;
    const auto pages = pdfTextPages(pdf);
    ASSERT_FALSE(pages.empty());

    // Each report begins on a page of its own, in the order printed, with the first text of
    // its print range.
    std::size_t next = 0;
    for (Report& r : reports) {
        while (next < pages.size() && !beginsLine(pages[next], r.title))
            ++next;
        ASSERT_LT(next, pages.size())
            << "tab " << r.tab << " box " << r.box << ": \"" << r.title << "\" begins no page";
        r.firstPage = next++;
    }
    for (std::size_t i = 0; i < reports.size(); ++i)
        reports[i].lastPage =
            i + 1 < reports.size() ? reports[i + 1].firstPage - 1 : pages.size() - 1;

    // No instruction of the screen on any report.
    for (const Report& r : reports) {
        for (std::size_t p = r.firstPage; p <= r.lastPage; ++p) {
            std::smatch found;
            EXPECT_FALSE(std::regex_search(pages[p], found, kInstruction))
                << "\"" << r.title << "\", page " << p + 1 << " says \"" << found.str() << "\"";
        }
    }

    // No page under a tenth full but a report's last.
    constexpr double dpi = 30;
    const auto prefix = pdf.parent_path() / "page";
    ASSERT_EQ(
        std::system(
            ("pdftoppm -r 30 -gray '" + pdf.string() + "' '" + prefix.string() + "'").c_str()),
        0);
    const int digits = static_cast<int>(std::to_string(pages.size()).size());
    const auto image = [&](std::size_t p) {
        std::string number = std::to_string(p + 1);
        number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
        return QImage(QString::fromStdString(prefix.string() + "-" + number + ".pgm"));
    };
    for (const Report& r : reports) {
        for (std::size_t p = r.firstPage; p < r.lastPage; ++p) {
            const QImage page = image(p);
            ASSERT_FALSE(page.isNull()) << "page " << p + 1;
            EXPECT_GE(bodyFill(page, dpi), 0.1)
                << "\"" << r.title << "\": page " << p + 1 << " of " << r.firstPage + 1 << "-"
                << r.lastPage + 1 << " is under a tenth full";
        }
    }

    // The marital deduction report names the method chosen and leaves the others' amounts out.
    const Report& marital = *std::find_if(reports.begin(), reports.end(),
                                          [](const Report& r) { return r.tab == 0 && r.box == 9; });
    const std::string& maritalPage = pages[marital.firstPage];
    EXPECT_NE(maritalPage.find("Marital method: Dollar amount of residual estate to spouse"),
              std::string::npos)
        << maritalPage;
    EXPECT_NE(maritalPage.find("1,500,000"), std::string::npos) << "the dollar amount chosen";
    for (const char* unused : {"bypass", "Percentage", "1,000,000"}) {
        EXPECT_EQ(maritalPage.find(unused), std::string::npos) << unused << ":\n" << maritalPage;
    }

    // Every list prints its chosen entry only (the frequency lists of the trusts hold
    // "Annual"), on the line of its label: "Payments made:  Annual  End of period".
    for (std::size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].find("Semiannual"), std::string::npos) << "page " << p + 1;
    }
    const auto words = pdfWords(pdf);
    int paymentLines = 0;
    for (const auto& label : words) {
        if (label.text != "made:")
            continue;
        ++paymentLines;
        for (const char* chosen : {"Annual", "End"}) {
            const auto entry = std::find_if(words.begin(), words.end(), [&](const auto& w) {
                return w.page == label.page && w.text == chosen && w.xMin > label.xMax &&
                       std::abs(w.yMax - label.yMax) < 6;
            });
            ASSERT_NE(entry, words.end()) << "page " << label.page << ": " << chosen;
            EXPECT_NEAR(entry->yMax, label.yMax, 0.5)
                << "page " << label.page << ": " << chosen << " beside its label";
        }
    }
    EXPECT_EQ(paymentLines, 9) << "the annuity reports of the charitable, grantor and annuity tabs";

    // A number too wide for its column shows as # marks, never cut at one side: no word holds
    // the digits of the amount too wide, and no number runs into the word beside it on its
    // line (pdftotext gives a cut number whole, over its neighbour).
    const auto isNumber = [](const std::string& text) {
        return text.find_first_of("0123456789#") != std::string::npos;
    };
    bool marks = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto& w = words[i];
        EXPECT_EQ(w.text.find("999,986"), std::string::npos)
            << "page " << w.page << ": " << w.text << " is cut";
        marks = marks || w.text.find_first_not_of('#') == std::string::npos;
        if (i + 1 < words.size() && words[i + 1].page == w.page &&
            std::abs(words[i + 1].yMin - w.yMin) < 1 && words[i + 1].xMin > w.xMin &&
            (isNumber(w.text) || isNumber(words[i + 1].text))) {
            EXPECT_LE(w.xMax, words[i + 1].xMin + 0.5)
                << "page " << w.page << ": " << w.text << " runs into " << words[i + 1].text;
        }
    }
    EXPECT_TRUE(marks) << "the amount too wide shows as # marks";
}

// A trust valued on a date of each mortality table prints, on one page, the table it is valued
// on (in May and June 1999 the one chosen in the list, which prints its choice there) and the
// note of its date whole.
TEST_F(ReportsTest, ATrustPrintsTheMortalityTableOfItsDateAndItsNote) {
    struct Case {
        const char* date;
        const char* table;
        const char* note; // "" for none
    };
    const Case cases[] = {
        {"3/1/1989", "80CNSMT",
         "Transfers before May 1989 fall under earlier tables than 80CNSMT."},
        {"3/1/1995", "80CNSMT", ""},
        {"5/15/1999", "80CNSMT", ""},
        {"6/1/2005", "90CM", ""},
        {"6/1/2015", "2000CM", ""},
        {"6/1/2020", "2000CM",
         "2010CM may also be used for this date; this valuation uses 2000CM."},
        {"7/1/2024", "2010CM", ""},
    };
    const int sheet = 11;
    const wb::ObjectId list = book().workbook().objects(sheet).objectId("lstCRA_OneLifeTable");
    ASSERT_NE(list, 0);
    for (const Case& c : cases) {
        book().EntrySRC(sheet, f.rowOf("dcCRA_OneTDate"), f.colOf("dcCRA_OneTDate"), c.date);
        // As the program does after the date is typed: the list shows in May and June 1999,
        // where the preparer chose 80CNSMT.
        wb::DrawingObject& choice = book().workbook().editObjects(sheet).object(list);
        choice.visible = std::string_view(c.date) == "5/15/1999";
        choice.value = 1;
        setNumber(sheet, "D14", 1);
        printing.setPrintJobs(printing::printJobs(2, {true}));
        PrintDialogAnswer answer(true);
        printing.PrintSheets();
        const auto pages = pdfTextPages(pdf);
        ASSERT_EQ(pages.size(), 1u) << c.date << ": a one-life trust fits on one page";
        const std::regex table("Mortality table of the valuation date: +" + std::string(c.table) +
                               "\\n");
        EXPECT_TRUE(std::regex_search(pages[0], table)) << c.date << ":\n" << pages[0];
        if (*c.note != '\0') {
            EXPECT_NE(pages[0].find(c.note), std::string::npos) << c.date << ":\n" << pages[0];
        }
    }
}

// The grantor trusts print the case of 26 CFR 25.2702-3(e) their box gives: the box on the line
// of the row it begins in, its caption beside a square that holds a cross when the box is
// ticked, and the bold line that names the method above the retained interest. Ticked, the
// unitrust of $1,000,000 paying 10 % a year at 5 % for 10 years is valued as a term certain by
// Table D (a gift of 367,584) and the annuity of $520,000 for 2 years at 5 % by its term-certain
// factor 1.85941 (a gift of 33,107).
TEST_F(ReportsTest, AGrantorTrustPrintsTheCaseItsBoxGives) {
    struct Trust {
        int sheet;
        int box; // of the Grantor Trusts tab
        const char* object;
        const char* caption;
        const char* termCertainGift;
    };
    const Trust trusts[] = {
        {25, 0, "chkGRA_TrmToEstate",
         "If the grantor dies within the term, the annuity is paid to the estate", "33,107"},
        {26, 1, "chkGRU_TrmToEstate",
         "If the grantor dies within the term, the unitrust amount is paid to the estate",
         "367,584"},
    };
    setNamed(25, "dcGRA_TrmTDate", "1/1/2024");
    setNamed(25, "dcGRA_TrmBDate1", "1/1/1954");
    setNamed(25, "dcGRA_TrmTerm", "2");
    setNamed(25, "dcGRA_TrmRate", "5");
    setNamed(26, "dcGRU_TrmTDate", "1/1/2024");
    setNamed(26, "dcGRU_TrmBDate1", "1/1/1954");
    setNamed(26, "dcGRU_Trm1stPay", "12/31/2024");
    setNamed(26, "dcGRU_TrmTerm", "10");
    setNamed(26, "dcGRU_TrmRate", "5");
    setNumber(25, "E49", 1000000);
    setNumber(25, "E50", 520000);
    setNumber(26, "E51", 1000000);
    setNumber(26, "E52", 10);
    book().DefinedName("dGRU_TrmMonths", "12");

    constexpr int dpi = 150;
    constexpr double pixelsPerPoint = dpi / 72.0;
    for (const Trust& t : trusts) {
        const wb::ObjectId id = book().workbook().objects(t.sheet).objectId(t.object);
        ASSERT_NE(id, 0) << t.object;
        for (const bool ticked : {true, false}) {
            const std::string where = std::string(t.object) + (ticked ? " ticked" : " cleared");
            // As a click on the box leaves it: the object's value and its cell.
            book().workbook().editObjects(t.sheet).object(id).value = ticked ? 1 : 0;
            setNumber(t.sheet, "D18", ticked ? 1 : 0);
            std::vector<bool> boxes(3, false);
            boxes[static_cast<std::size_t>(t.box)] = true;
            printing.setPrintJobs(printing::printJobs(4, boxes));
            PrintDialogAnswer answer(true);
            printing.PrintSheets();
            ASSERT_TRUE(f.ui.messages().empty()) << f.ui.messages().front().text;

            const auto pages = pdfTextPages(pdf);
            ASSERT_EQ(pages.size(), 1u) << where << ": a grantor trust fits on one page";
            EXPECT_NE(pages[0].find(t.caption), std::string::npos) << where << ":\n" << pages[0];
            const char* method = ticked ? "Valued as a term certain: the estate takes the rest "
                                          "(25.2702-3(e), Ex. 5)"
                                        : "Valued for the term or earlier death; reversion at 0 "
                                          "(25.2702-3(e), Ex. 6)";
            EXPECT_NE(pages[0].find(method), std::string::npos) << where << ":\n" << pages[0];
            EXPECT_EQ(pages[0].find(ticked ? "Ex. 6" : "Ex. 5"), std::string::npos) << where;
            if (ticked) {
                EXPECT_NE(pages[0].find(t.termCertainGift), std::string::npos) << where << ":\n"
                                                                               << pages[0];
            }

            // The square: the bounding box of the ink left of the caption's first word, on its
            // line; a cross inside it when ticked, nothing when cleared.
            const auto words = pdfWords(pdf);
            std::size_t at = 0;
            while (at + 1 < words.size() &&
                   !(words[at].text == "If" && words[at + 1].text == "the" &&
                     std::abs(words[at + 1].yMax - words[at].yMax) < 1)) {
                ++at;
            }
            ASSERT_LT(at + 1, words.size()) << where << ": the caption's words";
            const common::testing::PdfWord& first = words[at];
            const auto prefix = pdf.parent_path() / "box";
            ASSERT_EQ(std::system(("pdftoppm -r " + std::to_string(dpi) + " -gray -singlefile '" +
                                   pdf.string() + "' '" + prefix.string() + "'")
                                      .c_str()),
                      0);
            const QImage page(QString::fromStdString(prefix.string() + ".pgm"));
            ASSERT_FALSE(page.isNull()) << where;
            const double height = first.yMax - first.yMin;
            const int left = static_cast<int>((first.xMin - 1.5 * height) * pixelsPerPoint);
            const int right = static_cast<int>(first.xMin * pixelsPerPoint) - 3;
            const int top = static_cast<int>(first.yMin * pixelsPerPoint) - 1;
            const int bottom = static_cast<int>(first.yMax * pixelsPerPoint) + 1;
            const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
            QRect square;
            for (int y = top; y <= bottom; ++y) {
                for (int x = left; x <= right; ++x) {
                    if (dark(x, y))
                        square |= QRect(x, y, 1, 1);
                }
            }
            ASSERT_GE(square.width(), 6) << where << ": the square beside the caption";
            EXPECT_NEAR(square.width(), square.height(), 2) << where;
            int inside = 0;
            for (int y = square.top() + 2; y <= square.bottom() - 2; ++y) {
                for (int x = square.left() + 2; x <= square.right() - 2; ++x) {
                    inside += dark(x, y) ? 1 : 0;
                }
            }
            if (ticked) {
                EXPECT_GE(inside, square.width()) << where << ": the cross";
            } else {
                EXPECT_EQ(inside, 0) << where << ": an empty square";
            }
        }
    }
}

} // namespace
} // namespace dnmc::testing
