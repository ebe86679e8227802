// Pie charts: the data a chart object reads from its ranges, the pie's slices in proportion to
// the values, and the chart on screen following the workbook's values.

#include "testsupport.h"
#include "wbview/chart.h"

#include <QImage>
#include <QPainter>
#include <map>

namespace wbview::test {
namespace {

// The share of the pie's coloured area that each slice colour takes, by value index; colours
// of the `count` first slices only (the legend's small swatches count too).
std::map<int, double> sliceShares(const QImage& image, int count) {
    std::map<int, long> pixels;
    long total = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            for (int i = 0; i < count; ++i) {
                if ((rgb & 0xFFFFFF) == (pieSliceColor(i).rgb() & 0xFFFFFF)) {
                    ++pixels[i];
                    ++total;
                }
            }
        }
    }
    std::map<int, double> shares;
    for (const auto& [index, n] : pixels)
        shares[index] = total ? static_cast<double>(n) / total : 0.0;
    return shares;
}

QImage drawn(const PieData& data, QSize size = {420, 260}) {
    ensureApplication(); // for the fonts
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    drawPieChart(painter, image.rect(), data, 1.0);
    return image;
}

TEST(PieChart, SlicesTakeTheValuesSharesAndOnlyValuesAboveZeroCount) {
    struct Case {
        const char* name;
        std::vector<double> values;
        std::map<int, double> shares; // by value index
        QSize size;
    };
    const std::vector<Case> cases = {
        {"wide, legend beside", {50, 0, 30, -5, 20}, {{0, 0.5}, {2, 0.3}, {4, 0.2}}, {420, 260}},
        {"tall, legend below", {1, 3}, {{0, 0.25}, {1, 0.75}}, {220, 420}},
        {"one value is the whole pie", {0, 7.5}, {{1, 1.0}}, {300, 300}},
        {"a thin slice", {99, 1}, {{0, 0.99}, {1, 0.01}}, {420, 260}},
    };
    for (const Case& c : cases) {
        PieData data;
        data.title = "Shares";
        data.values = c.values;
        data.labels = {"A", "B", "C", "D", "E"};
        const auto shares = sliceShares(drawn(data, c.size), static_cast<int>(c.values.size()));
        ASSERT_EQ(shares.size(), c.shares.size()) << c.name;
        for (const auto& [index, share] : c.shares) {
            ASSERT_TRUE(shares.contains(index)) << c.name << " slice " << index;
            EXPECT_NEAR(shares.at(index), share, 0.015) << c.name << " slice " << index;
        }
    }
    // Nothing above zero: no slice at all, and no failure.
    PieData none;
    none.values = {0, -3};
    EXPECT_TRUE(sliceShares(drawn(none), 2).empty());
    EXPECT_TRUE(sliceShares(drawn(PieData{}), 1).empty());
}

TEST(PieChart, DataComesFromTheChartsRangesOnItsSheetOrTheSheetNamed) {
    wb::Workbook book({"Graph", "Other"});
    book.TextSRC(1, 2, 2, "Spouse");
    book.NumberSRC(1, 2, 3, 600);
    book.TextSRC(1, 3, 2, "Heirs");
    book.FormulaSRC(1, 3, 3, "=C2/2");
    book.TextSRC(1, 4, 2, "Charity");
    book.TextSRC(1, 4, 3, "n/a"); // no number: counts 0
    book.NumberSRC(2, 1, 1, 5);
    book.NumberSRC(2, 1, 2, 6);

    wb::DrawingObject chart;
    chart.kind = wb::DrawingObject::Kind::Chart;
    chart.caption = "Estate";
    chart.chartValues = "$C$2:$C$4";
    chart.chartLabels = "Graph!B2:B4";
    PieData data = pieData(book, 1, chart);
    EXPECT_EQ(data.title, "Estate");
    EXPECT_EQ(data.values, (std::vector<double>{600, 300, 0}));
    EXPECT_EQ(data.labels, (std::vector<std::string>{"Spouse", "Heirs", "Charity"}));

    chart.chartValues = "Other!A1:B1"; // a row: left to right
    chart.chartLabels = "";
    data = pieData(book, 1, chart);
    EXPECT_EQ(data.values, (std::vector<double>{5, 6}));
    EXPECT_TRUE(data.labels.empty());

    for (const char* bad : {"Missing!A1:A3", "A1:", "", "Graph!"}) {
        chart.chartValues = bad;
        EXPECT_TRUE(pieData(book, 1, chart).values.empty()) << bad;
    }
}

// A range of more than kMaxChartCells cells is not read at all: a file may name a whole sheet,
// which every paint and print would otherwise read (736 million cells). Up to the bound, every
// cell is read, labels alike.
TEST(PieChart, ARangeOfMoreCellsThanTheBoundGivesNoValues) {
    static_assert(kMaxChartCells == 100);
    wb::Workbook book({"Graph"});
    const struct {
        const char* range;
        std::size_t values;
    } cases[] = {
        {"A1:A100", 100}, {"A1:J10", 100},     {"A1:A101", 0},
        {"A1:K10", 0},    {"A1:ZZ1048576", 0}, {"Graph!$A$1:$A$100000", 0},
    };
    for (const auto& c : cases) {
        wb::DrawingObject chart;
        chart.kind = wb::DrawingObject::Kind::Chart;
        chart.chartValues = c.range;
        chart.chartLabels = c.range;
        const PieData data = pieData(book, 1, chart);
        EXPECT_EQ(data.values.size(), c.values) << c.range;
        EXPECT_EQ(data.labels.size(), c.values) << c.range;
    }
}

TEST_F(GridFixture, AChartOnScreenShowsTheCurrentValuesOfItsRange) {
    auto& b = *book;
    b.NumberRC(2, 1, 1);
    b.NumberRC(3, 1, 1);
    wb::DrawingObject chart;
    chart.kind = wb::DrawingObject::Kind::Chart;
    chart.name = "chtShares";
    chart.caption = "Shares";
    chart.chartValues = "A2:A3";
    chart.position = {1500, 900, 5400, 3600}; // 360 x 240 pixels from B4
    b.workbook().addObject(1, chart);
    QApplication::processEvents();
    auto shares = sliceShares(b.grab().toImage(), 2);
    EXPECT_NEAR(shares[0], 0.5, 0.015);
    EXPECT_NEAR(shares[1], 0.5, 0.015);

    b.NumberRC(3, 1, 3); // now 1 : 3
    QApplication::processEvents();
    shares = sliceShares(b.grab().toImage(), 2);
    EXPECT_NEAR(shares[0], 0.25, 0.015);
    EXPECT_NEAR(shares[1], 0.75, 0.015);
}

} // namespace
} // namespace wbview::test
