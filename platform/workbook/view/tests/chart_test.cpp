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

// A title or label is read as its first kMaxChartTextChars characters, whole ones: a label of
// 60 KB would take seconds to measure at every paint.
TEST(PieChart, TitlesAndLabelsAreCutToWhatALegendLineShows) {
    static_assert(kMaxChartTextChars == 200);
    wb::Workbook book({"Graph"});
    const std::string plain(300, 'x');
    std::string accented; // 250 characters of two bytes each
    for (int i = 0; i < 250; ++i)
        accented += "\u00e9";
    book.TextSRC(1, 1, 1, plain);
    book.TextSRC(1, 2, 1, accented);
    book.TextSRC(1, 3, 1, std::string(200, 'y'));
    wb::DrawingObject chart;
    chart.kind = wb::DrawingObject::Kind::Chart;
    chart.caption = std::string(60 * 1024, 't');
    chart.chartValues = "B1:B3";
    chart.chartLabels = "A1:A3";
    const PieData data = pieData(book, 1, chart);
    EXPECT_EQ(data.title, std::string(200, 't'));
    ASSERT_EQ(data.labels.size(), 3u);
    EXPECT_EQ(data.labels[0], std::string(200, 'x'));
    EXPECT_EQ(data.labels[1], accented.substr(0, 400)) << "200 whole characters";
    EXPECT_EQ(data.labels[2], std::string(200, 'y'));
}

// Of a sheet's visible charts, in the order they take the sheet's share, the first
// kMaxSheetCharts are drawn, each where its cells (values and labels read) fit what the ones
// before left of kMaxSheetChartCells; a range read as none costs nothing.
TEST(PieChart, TheChartsOfASheetReadABoundedShareOfCells) {
    static_assert(kMaxSheetCharts == 10 && kMaxSheetChartCells == 400);
    wb::Workbook book({"Graph", "Other"});
    const auto chart = [](int id, const char* values, const char* labels, bool visible = true) {
        wb::DrawingObject o;
        o.id = id;
        o.kind = wb::DrawingObject::Kind::Chart;
        o.chartValues = values;
        o.chartLabels = labels;
        o.visible = visible;
        return o;
    };
    wb::DrawingObject list;
    list.id = 99;
    list.kind = wb::DrawingObject::Kind::ListBox;
    const struct {
        const char* name;
        std::vector<wb::DrawingObject> objects;
        std::vector<wb::ObjectId> drawn;
    } cases[] = {
        {"the template's chart", {chart(1, "C32:C38", "B32:B38")}, {1}},
        {"two of 199 and 200 cells, a third that would pass the share, one that fits",
         {chart(1, "A1:A100", "B1:B99"), chart(2, "Other!A1:J10", "Other!B1:B100"),
          chart(3, "A1:A100", "B1:B100"), chart(4, "A1:A1", "")},
         {1, 2, 4}},
        {"ranges read as none cost nothing", {chart(1, "A1:A101", "A1:ZZ1048576")}, {1}},
        {"hidden charts and other objects take no share",
         {chart(1, "A1:A100", "B1:B100", false), list, chart(2, "A1:A100", "B1:B100"),
          chart(3, "A1:A100", "B1:B100")},
         {2, 3}},
        {"past the tenth chart none is drawn",
         [&] {
             std::vector<wb::DrawingObject> many;
             for (int id = 1; id <= 12; ++id)
                 many.push_back(chart(id, "A1", "B1"));
             return many;
         }(),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto& c : cases) {
        std::vector<const wb::DrawingObject*> order;
        for (const wb::DrawingObject& o : c.objects)
            order.push_back(&o);
        EXPECT_EQ(drawnCharts(book, 1, order), c.drawn) << c.name;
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
