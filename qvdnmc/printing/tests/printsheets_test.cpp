// The print run: one document of the jobs in order, the page texts, dPrinting while it works,
// the view given back, the cancelled print dialog and the failure path.

#include "common/testing/tempfolder.h"
#include "printingfixture.h"
#include "wbcore/numberformat.h"

#include <QDate>
#include <QLineEdit>
#include <QLocale>

namespace dnmc::testing {
namespace {

using printing::PrintJob;

PrintJob job(int sheet, const char* range) {
    PrintJob j;
    j.sheet = sheet;
    j.range = range;
    return j;
}

const char* kPrintingError = "A printing error has occurred. It is suggested that you save your "
                             "file and restart the program.";

class PrintRunTest : public PrintingTest {
protected:
    PrintRunTest() {
        book().EntrySRC(1, 9, 3, "  Jane Roe  ");
        book().EntrySRC(1, 10, 3, "Sam Poe");
        book().EntrySRC(1, 11, 3, "5/1/2005");
        // The view as the user left it: a trust sheet scrolled to its own limits.
        book().Sheet(11);
        book().MaxRow(60);
        book().FixedRows(2);
    }

    /// The three reports, each a page, in an order that is not the sheets' own.
    void setThreeJobs() {
        printing.setPrintJobs(
            {job(37, "dcSec303_Rpt"), job(2, "dcEstateRpt"), job(35, "dcNetG_Rpt")});
    }

    /// Expects the view, dPrinting and the switches as the run must leave them.
    void expectGivenBack(const View& before) {
        EXPECT_EQ(view(), before);
        EXPECT_EQ(book().DefinedName("dPrinting"), "False");
        EXPECT_TRUE(book().Repaint());
        EXPECT_TRUE(book().UpdateSwitch(wbview::kUpdateBulkChange));
        EXPECT_FALSE(printing.isPrinting());
    }
};

TEST_F(PrintRunTest, JobsPrintInOrderAsOneDocumentWithTheHeaderAndFooterOnEveryPage) {
    // A preparer whose desktop writes dates day first still gets month/day/year.
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setThreeJobs();
    f.ui.setToday({2006, 7, 4});
    const View before = view();
    std::string duringRun;
    PrintDialogAnswer answer(true, [&] { duringRun = book().DefinedName("dPrinting"); });
    printing.PrintSheets();
    QLocale::setDefault(locale);

    EXPECT_EQ(answer.shown, 1) << "the print dialog comes once, before the first job";
    EXPECT_EQ(duringRun, "True");
    expectGivenBack(before);
    EXPECT_TRUE(f.ui.messages().empty());

    const auto pages = pdfTextPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    const char* titles[] = {"Section 303 Redemption", "Estate Tax Worksheet",
                            "Net Gift Calculation"};
    const std::string printed = "Printed: 7/4/2006"; // the date the UI services give
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string& page = pages[i];
        EXPECT_NE(page.find(titles[i]), std::string::npos) << "page " << i << ":\n" << page;
        for (const char* text : {"DUNMARROW", "QVDNMC 08/02 v.2006.0", "Client: Jane Roe\n",
                                 "Worksheet completed by: Sam Poe", "Date completed: 5/1/2005"}) {
            EXPECT_NE(page.find(text), std::string::npos) << text << " on page " << i;
        }
        EXPECT_NE(page.find(printed), std::string::npos) << "page " << i << ":\n" << page;
        EXPECT_LT(page.find("Date completed"), page.find(titles[i])) << "header above the report";
        EXPECT_GT(page.find(printed), page.find(titles[i])) << "footer below the report";
    }
}

TEST_F(PrintRunTest, EachJobPrintsItsSheetToTheLastRowAndGivesItsLimitsBack) {
    // The limits of the printed sheets as their own views had them.
    book().Sheet(2);
    book().MaxRow(40);
    book().FixedRows(3);
    book().Sheet(35);
    const View netG = view();
    book().Sheet(11);
    const View before = view();
    setThreeJobs();
    std::vector<View> printedWith;
    PrintDialogAnswer answer(true, [&] { printedWith.push_back(view()); });
    printing.PrintSheets();

    ASSERT_EQ(printedWith.size(), 1u);
    book().Sheet(37);
    const int lastRow = book().LastRow();
    EXPECT_EQ(printedWith[0], (View{37, lastRow, 0})) << "down to the last row, no title rows";
    book().Sheet(2);
    EXPECT_EQ(view(), (View{2, 40, 3}));
    book().Sheet(35);
    EXPECT_EQ(view(), netG);
    // The last job's print settings stay with its sheet.
    EXPECT_EQ(book().DefinedName("Print_Area"), book().DefinedName("dcNetG_Rpt"));
    EXPECT_EQ(book().PrintText(41), "&L&10Printed: &D / &T");
    EXPECT_TRUE(book().PrintOption(48));
    EXPECT_EQ(book().PrintMargin(43), 1.5);
    book().Sheet(11);
    expectGivenBack(before);
}

TEST_F(PrintRunTest, ACancelledPrintDialogPrintsNothing) {
    setThreeJobs();
    const View before = view();
    PrintDialogAnswer answer(false);
    printing.PrintSheets();
    EXPECT_EQ(answer.shown, 1) << "cancelling it once cancels the run";
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(f.ui.messages().empty()) << "a cancel is no error";
    expectGivenBack(before);
}

TEST_F(PrintRunTest, ARangeTheWorkbookLacksEndsTheRunWithTheMessageAndTheViewGivenBack) {
    printing.setPrintJobs(
        {job(2, "dcEstateRpt"), job(8, "dcNoSuchReport_Rpt"), job(35, "dcNetG_Rpt")});
    book().Sheet(8);
    const View gift = view();
    book().Sheet(11);
    const View before = view();
    PrintDialogAnswer answer(true);
    printing.PrintSheets();

    ASSERT_EQ(f.ui.messages().size(), 1u);
    const ui::MessageBox& box = f.ui.messages()[0];
    EXPECT_EQ(box.text, kPrintingError);
    EXPECT_EQ(box.title, "Dunmarrow");
    EXPECT_EQ(box.icon, ui::Icon::Information);
    EXPECT_EQ(box.buttons, ui::Buttons::OK);
    expectGivenBack(before);
    EXPECT_EQ(calls, std::vector<std::string>{"DisplayAll_F1_Objects"});
    book().Sheet(8);
    EXPECT_EQ(view(), gift) << "the failed job's sheet gets its limits back too";

    const auto pages = pdfTextPages(pdf);
    ASSERT_EQ(pages.size(), 1u) << "the job before the error stays printed, the rest is not";
    EXPECT_NE(pages[0].find("Estate Tax Worksheet"), std::string::npos);
}

TEST_F(PrintRunTest, ADateCompletedThatIsNoDateEndsTheRunBeforeAnythingPrints) {
    for (const char* entry : {"", "not yet"}) {
        book().EntrySRC(1, 11, 3, entry);
        setThreeJobs();
        const View before = view();
        const std::size_t shownBefore = f.ui.messages().size();
        PrintDialogAnswer answer(true);
        printing.PrintSheets();
        EXPECT_EQ(answer.shown, 0) << "[" << entry << "]";
        EXPECT_FALSE(std::filesystem::exists(pdf));
        ASSERT_EQ(f.ui.messages().size(), shownBefore + 1) << "[" << entry << "]";
        EXPECT_EQ(f.ui.messages().back().text, kPrintingError);
        expectGivenBack(before);
    }
}

TEST_F(PrintRunTest, NothingStartsASecondRunWhileOneIsInProgress) {
    setThreeJobs();
    bool tried = false;
    PrintDialogAnswer answer(true, [&] {
        if (tried)
            return;
        tried = true;
        EXPECT_TRUE(printing.isPrinting());
        printing.PrintSheets();        // returns at once
        printing.mnuFilePrint_Click(); // so does File > Print
        EXPECT_EQ(printing.dialog(), nullptr);
    });
    printing.PrintSheets();
    EXPECT_TRUE(tried);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(pdfTextPages(pdf).size(), 3u);
}

// The rates report runs onto a second page; that page begins with the title and the headings
// of the table it goes on with, and the report's headings stay with it alone.
TEST_F(PrintRunTest, TheRatesReportRepeatsItsHeadingsOnItsSecondPage) {
    printing.setPrintJobs(printing::printJobs(0, {false, false, false, false, false, true}));
    PrintDialogAnswer answer(true);
    printing.PrintSheets();
    ASSERT_TRUE(f.ui.messages().empty());
    const auto pages = pdfTextPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const std::string& second = pages[1];
    const auto title = second.find("Unified rate schedule of IRC 2001(c)(1) before 2002");
    const auto heading = second.find("that amount");
    const auto firstRow = second.find_first_of("0123456789", second.find("excess (%)"));
    ASSERT_NE(title, std::string::npos) << second;
    ASSERT_NE(heading, std::string::npos) << second;
    EXPECT_LT(second.find("Date completed"), title) << "below the page header";
    EXPECT_LT(title, heading);
    EXPECT_LT(heading, firstRow);
    EXPECT_TRUE(beginsLine(second, "3,000,000")) << "the schedule's last row:\n" << second;
    EXPECT_EQ(second.find("GST"), std::string::npos) << "only the table that goes on";
    EXPECT_TRUE(book().PrintTitles().empty()) << "the headings were the report's own";
}

// Print to File proposes a PDF beside the case, named after it; an untitled case's goes into
// the user data folder under the client's name. Accepting the proposal prints there.
TEST_F(PrintRunTest, PrintToFileProposesAFileBesideTheCase) {
    const std::filesystem::path folder = common::testing::freshFolder("print proposal");
    f.ctx.UserDataFolder = (folder / "Data").string();
    std::filesystem::create_directories(f.ctx.UserDataFolder);
    book().printToFile("");
    struct Case {
        std::string caseFile;
        std::filesystem::path proposed;
    };
    const Case cases[] = {
        {f.ctx.TemplatePath, folder / "Data" / "Jane Roe.pdf"},
        {(folder / "Smith Estate.dnm").string(), folder / "Smith Estate.pdf"},
    };
    for (const Case& c : cases) {
        f.ctx.CurrentFile = c.caseFile;
        setThreeJobs();
        std::string offered = "(no file name field)";
        PrintDialogAnswer answer(true, [&] {
            if (auto* field = QApplication::activeModalWidget()->findChild<QLineEdit*>("filename"))
                offered = field->text().toStdString();
        });
        printing.PrintSheets();
        EXPECT_EQ(offered, c.proposed.string());
        EXPECT_EQ(pdfTextPages(c.proposed).size(), 3u) << c.proposed;
    }
}

} // namespace
} // namespace dnmc::testing
