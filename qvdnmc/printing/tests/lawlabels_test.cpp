// The estate tax worksheet and the state death tax proof as printed for deaths under each law
// of the state death tax: a credit of the whole maximum (2001) or of a share of it (2004), and
// from 2005 a deduction instead. The labels say which law applies, and the proof names the
// method chosen in the State Death/Inheritance Tax Method dialog.

#include "printingfixture.h"

namespace dnmc::testing {
namespace {

class LawLabelsTest : public PrintingTest {
protected:
    /// Both reports of a case, as the print run gives them: the worksheet, then the proof.
    std::vector<std::string> printReports() {
        printing.setPrintJobs(printing::printJobs(0, {true, false, false, true}));
        PrintDialogAnswer answer(true);
        printing.PrintSheets();
        EXPECT_TRUE(f.ui.messages().empty());
        return pdfTextPages(pdf);
    }
};

TEST_F(LawLabelsTest, StateDeathTaxLinesFollowTheLawOfTheYearOfDeath) {
    const char* deduction = "State death tax deduction";
    const char* heading = "Credits against the estate tax";
    const char* headingAfter2004 = "State death taxes and credits against the estate tax";
    struct Case {
        const char* what;
        const char* firstDeath;
        const char* survivorDeath;
        double survivorEstate; // 0: a client without a surviving spouse's estate
        int method;
        const char* methodName;
        std::vector<std::string> worksheet; // lines that begin so, in this order
        std::vector<std::string> proof;
    };
    const Case cases[] = {
        {"2001: the credit in full",
         "6/30/2001",
         "6/30/2001",
         3000000,
         0,
         "State tax equals federal credit for state taxes",
         {"State death tax deduction (none before 2005)", heading, "State death taxes",
          "Credit for state death taxes"},
         {"Credit allowed against the federal estate tax",
          "Deduction from the gross estate (none before 2005)"}},
        {"2004: a quarter of the credit",
         "6/30/2004",
         "6/30/2004",
         3000000,
         3,
         "State tax equals federal credit for state taxes (pre-2001 Tax Act law)",
         {"State death tax deduction (none before 2005)", heading, "State death taxes",
          "Credit for state death taxes (25 % of the maximum)"},
         {"Credit allowed against the federal estate tax",
          "Deduction from the gross estate (none before 2005)"}},
        {"2005: a deduction",
         "6/30/2005",
         "6/30/2005",
         3000000,
         1,
         "State tax is computed per table",
         {deduction, headingAfter2004, "State death taxes (deducted above)",
          "Credit for state death taxes (none after 2004)"},
         {"Credit against the estate tax (none after 2004)", "Deduction from the gross estate"}},
        {"2025: a deduction",
         "6/30/2025",
         "6/30/2025",
         3000000,
         2,
         "State tax is a constant amount",
         {deduction, headingAfter2004, "State death taxes (deducted above)",
          "Credit for state death taxes (none after 2004)"},
         {"Credit against the estate tax (none after 2004)", "Deduction from the gross estate"}},
        {"spouses under two laws",
         "6/30/2004",
         "6/30/2025",
         3000000,
         2,
         "State tax is a constant amount",
         {"State death tax deduction (deaths after 2004)", headingAfter2004,
          "State death taxes (deducted above after 2004)",
          "Credit for state death taxes (deaths before 2005)"},
         {"Credit allowed against the federal estate tax", "Deduction from the gross estate"}},
        {"one client, dead in 2001",
         "6/30/2001",
         "6/30/2025",
         0,
         0,
         "State tax equals federal credit for state taxes",
         {"State death tax deduction (none before 2005)", heading, "State death taxes",
          "Credit for state death taxes"},
         {"Credit allowed against the federal estate tax",
          "Deduction from the gross estate (none before 2005)"}},
    };
    book().NumberSRC(3, 32, 3, 20000000); // the first estate's schedule A
    book().DefinedName("dStDthCnst_H", "2018400");
    book().DefinedName("dStDthCnst_W", "150000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book().EntrySRC(2, 4, 4, c.firstDeath);
        book().EntrySRC(2, 4, 5, c.survivorDeath);
        book().NumberSRC(3, 32, 4, c.survivorEstate);
        book().DefinedName("dStateDeathTaxMethod", std::to_string(c.method));
        const auto pages = printReports();
        ASSERT_EQ(pages.size(), 2u);
        const std::string& worksheet = pages[0];
        const std::string& proof = pages[1];
        std::size_t at = 0;
        for (const std::string& line : c.worksheet) {
            EXPECT_TRUE(beginsLine(worksheet, line)) << line << ":\n" << worksheet;
            const auto found = worksheet.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << " after the line before";
            at = found == std::string::npos ? at : found;
        }
        for (const std::string& line : c.proof) {
            EXPECT_TRUE(beginsLine(proof, line)) << line << ":\n" << proof;
        }
        EXPECT_TRUE(beginsLine(proof, "Method: " + std::string(c.methodName))) << proof;
        EXPECT_TRUE(beginsLine(proof, "State death tax by that method")) << proof;
        EXPECT_EQ(proof.find("by the method chosen"), std::string::npos);
        // A state death tax of a year without the credit never stands as one.
        if (c.worksheet[1] == headingAfter2004) {
            EXPECT_EQ(worksheet.find(heading), std::string::npos) << worksheet;
        }
    }
    // The 2025 case of the report that prompted this: the state's tax is deducted, not
    // credited, and the worksheet says so beside the amount.
    book().EntrySRC(2, 4, 4, "6/30/2025");
    book().EntrySRC(2, 4, 5, "6/30/2025");
    book().DefinedName("dStateDeathTaxMethod", "2");
    const auto pages = printReports();
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(std::regex_search(
        pages[0], std::regex(R"(State death taxes \(deducted above\) +2,018,400 )")))
        << pages[0];
}

} // namespace
} // namespace dnmc::testing
