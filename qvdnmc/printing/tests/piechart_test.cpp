// The estate distribution's pie chart of sheet 29, as the Graphics tab shows it and as its
// report prints: each slice takes the share of the pie that its amount has of the whole.

#include "printingfixture.h"
#include "wbview/chart.h"

#include <QImage>
#include <cstdlib>
#include <map>
#include <regex>

namespace dnmc::testing {
namespace {

// The share of the pie's coloured area that each slice colour takes, by value index, for the
// `count` first slice colours; a pixel counts when each channel is within 3 of the colour (a
// PDF renderer may round). The legend's small swatches count too.
std::map<int, double> sliceShares(const QImage& image, int count) {
    std::map<int, long> pixels;
    long total = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            for (int i = 0; i < count; ++i) {
                const QColor slice = wbview::pieSliceColor(i);
                if (std::abs(c.red() - slice.red()) <= 3 &&
                    std::abs(c.green() - slice.green()) <= 3 &&
                    std::abs(c.blue() - slice.blue()) <= 3) {
                    ++pixels[i];
                    ++total;
                }
            }
        }
    }
    std::map<int, double> shares;
    for (const auto& [index, n] : pixels)
        shares[index] = static_cast<double>(n) / static_cast<double>(total);
    return shares;
}

class PieChartTest : public PrintingTest {
protected:
    PieChartTest() {
        book().EntrySRC(1, 11, 3, "5/1/2005");
        // The distribution of a 2,000,000 estate: expenses 100,000, federal taxes 300,000,
        // charity 200,000, the spouse 1,400,000; nothing to debts, state taxes or the heirs.
        book().NumberSRC(29, 31, 3, 2000000);
        const double amounts[] = {100000, 0, 300000, 0, 200000, 1400000, 0};
        for (int i = 0; i < 7; ++i)
            book().NumberSRC(29, 32 + i, 3, amounts[i]);
    }

    void expectShares(const std::map<int, double>& shares, const std::string& where) {
        const std::map<int, double> expected = {{0, 0.05}, {2, 0.15}, {4, 0.10}, {5, 0.70}};
        ASSERT_EQ(shares.size(), expected.size()) << where << ": only amounts above zero";
        for (const auto& [index, share] : expected) {
            ASSERT_TRUE(shares.contains(index)) << where << " slice " << index;
            EXPECT_NEAR(shares.at(index), share, 0.015) << where << " slice " << index;
        }
    }
};

TEST_F(PieChartTest, TheGraphicsSheetShowsThePie) {
    book().resize(1000, 760);
    book().show();
    book().Sheet(29);
    QApplication::processEvents();
    expectShares(sliceShares(book().grab().toImage(), 7), "on screen");
}

TEST_F(PieChartTest, TheChartReportPrintsThePieWithItsTitleAndLegend) {
    printing::PrintJob chart;
    chart.sheet = 29;
    chart.range = "dcEstateDistribChart";
    chart.option37 = true;
    printing.setPrintJobs({chart});
    PrintDialogAnswer answer(true);
    printing.PrintSheets();
    ASSERT_TRUE(f.ui.messages().empty());

    const auto pages = pdfTextPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const auto shows = [&](const char* pattern) {
        return std::regex_search(pages[0], std::regex(pattern));
    };
    EXPECT_TRUE(shows("Estate Distribution")) << pages[0];
    EXPECT_TRUE(shows("Funeral and administration expenses +5\\.0%")) << pages[0];
    EXPECT_TRUE(shows("Federal estate and GST taxes +15\\.0%")) << pages[0];
    EXPECT_TRUE(shows("Passing to the surviving spouse +70\\.0%")) << pages[0];
    EXPECT_FALSE(shows("Passing to the heirs +[0-9.]+%")) << "no line for a zero amount";

    const auto png = pdf.parent_path() / "page";
    ASSERT_EQ(std::system(
                  ("pdftoppm -r 100 -png -singlefile '" + pdf.string() + "' '" + png.string() + "'")
                      .c_str()),
              0);
    const QImage page(QString::fromStdString(png.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    expectShares(sliceShares(page, 7), "on paper");
}

// The legend's shares are the figures of the table beside the pie, to the last digit: a share
// on a half of the last place (30.05 %) rounds alike in both, and so do the shares of an estate
// whose debts exceed it, which the pie takes of the amounts above zero.
TEST_F(PieChartTest, TheLegendShowsTheSharesOfTheTable) {
    struct Case {
        const char* what;
        std::vector<double> amounts; // rows 32 to 38
    };
    const Case cases[] = {
        {"a share on a half of the last place", {601000, 0, 299000, 0, 100000, 1000000, 0}},
        {"thirds", {100000, 100000, 100000, 0, 0, 0, 0}},
        {"debts above the estate", {50000, 2500000, 0, 0, 0, 0, -550000}},
    };
    printing::PrintJob chart;
    chart.sheet = 29;
    chart.range = "dcEstateDistribChart";
    chart.option37 = true;
    for (const Case& c : cases) {
        for (int i = 0; i < 7; ++i)
            book().NumberSRC(29, 32 + i, 3, c.amounts[static_cast<std::size_t>(i)]);
        std::filesystem::remove(pdf);
        printing.setPrintJobs({chart});
        PrintDialogAnswer answer(true);
        printing.PrintSheets();
        const auto pages = pdfTextPages(pdf);
        ASSERT_EQ(pages.size(), 1u) << c.what;
        // The page's words with single blanks between them, as the legend's lines are compared.
        const std::string page = std::regex_replace(pages[0], std::regex("[ \n]+"), " ");
        for (int row = 32; row <= 38; ++row) {
            if (c.amounts[static_cast<std::size_t>(row - 32)] <= 0)
                continue;
            const std::string line =
                book().TextSRC(29, row, 2) + " " + book().TextSRC(29, row, 4) + "%";
            EXPECT_NE(page.find(line), std::string::npos)
                << c.what << ": the legend has no \"" << line << "\"\n"
                << pages[0];
        }
    }
}

} // namespace
} // namespace dnmc::testing
