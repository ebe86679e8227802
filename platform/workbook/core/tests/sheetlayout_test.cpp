// Row heights and column widths, and the places of rows and columns they give.
#include "wbcore/error.h"
#include "wbcore/sheetview.h"
#include "wbcore/twips.h"
#include "workbooktestsupport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace wb {
namespace {

using test::expectInvalid;

// Twips to the nearest pixel (15 twips a pixel, a half away from zero) over the whole range of
// the type: a place or size near 2^31 twips converts without passing it.
TEST(Twips, ConvertToTheNearestPixelOverTheWholeRange) {
    constexpr int kMaxInt = std::numeric_limits<int>::max();
    constexpr int kMinInt = std::numeric_limits<int>::min();
    const struct {
        int twips;
        int pixels;
    } cases[] = {
        // the rounding
        {0, 0},
        {7, 0},
        {8, 1},
        {15, 1},
        {22, 1},
        {23, 2},
        {-7, 0},
        {-8, -1},
        {-23, -2},
        // the ends of an int
        {kMaxInt, 143165576},
        {kMaxInt - 8, 143165576},
        {kMinInt, -143165577},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
        EXPECT_EQ(twipsToPixels(std::int64_t{c.twips}), c.pixels) << c.twips;
    }
    EXPECT_EQ(twipsToPixels(std::numeric_limits<std::int64_t>::max()), 614891469123651720);
}

TEST(SheetLayout, RowHeightsAndColumnWidthsAreSparseWithDefaults) {
    SheetLayout layout;
    EXPECT_EQ(layout.rowHeight(1), 255);
    EXPECT_EQ(layout.rowHeight(kMaxRows), 255);
    EXPECT_EQ(layout.colWidth(kMaxCols), 1280);

    // Sheet 24's rows: 55, 57, 60 and 62 at 144 twips, 68 at 360.
    for (int row : {55, 57, 60, 62})
        layout.setRowHeight(row, row, 144);
    layout.setRowHeight(68, 68, 360);
    EXPECT_EQ(layout.rowHeight(55), 144);
    EXPECT_EQ(layout.rowHeight(56), 255);
    EXPECT_EQ(layout.rowHeight(68), 360);
    EXPECT_EQ(layout.rowHeights().size(), 5u);

    layout.setRowHeight(12, 10, 0); // either order; 0 hides the rows
    for (int row : {10, 11, 12})
        EXPECT_EQ(layout.rowHeight(row), 0) << row;
    EXPECT_EQ(layout.rowHeight(13), 255);

    layout.setRowHeight(10, 12, 255);
    EXPECT_EQ(layout.rowHeights().size(), 5u) << "a row set back to the default is not kept";

    layout.setColWidth(2, 3, 2000);
    EXPECT_EQ(layout.colWidth(3), 2000);
    layout.setDefaultColWidth(2000);
    EXPECT_TRUE(layout.colWidths().empty()) << "columns at the new default need no entry";
    EXPECT_EQ(layout.colWidth(3), 2000);
    EXPECT_EQ(layout.colWidth(9), 2000);
}

TEST(SheetLayout, BadRowsColumnsAndSizesAreRefused) {
    SheetLayout layout;
    expectInvalid([&] { layout.rowHeight(0); }, "row 0");
    expectInvalid([&] { layout.rowHeight(kMaxRows + 1); }, "row past the last");
    expectInvalid([&] { layout.setRowHeight(1, 0, 300); }, "range ending in row 0");
    expectInvalid([&] { layout.setRowHeight(5, 5, -1); }, "negative height");
    expectInvalid([&] { layout.setRowHeight(5, 5, SheetLayout::kMaxSize + 1); }, "height 32768");
    expectInvalid([&] { layout.colWidth(kMaxCols + 1); }, "column past ZZ");
    expectInvalid([&] { layout.setColWidth(0, 3, 100); }, "column 0");
    expectInvalid([&] { layout.setDefaultRowHeight(-5); }, "negative default height");
    EXPECT_TRUE(layout.rowHeights().empty());
    EXPECT_TRUE(layout.colWidths().empty());
}

// The places of rows and columns against a walk over every row of the sheet, on layouts with
// runs of default rows, hidden rows, a default of 0 and sizes at both ends of the sheet.
TEST(SheetLayout, GeometryAgreesWithAWalkOverEveryRow) {
    struct Case {
        const char* name;
        Twips defaultHeight;
        std::vector<std::pair<int, Twips>> sized; // row, height
    };
    const Case cases[] = {
        {"defaults only", 255, {}},
        {"a report sheet", 255, {{1, 390}, {2, 0}, {3, 0}, {55, 144}, {57, 144}, {68, 360}}},
        {"hidden by default", 0, {{4, 300}, {5, 0}, {1000, 32767}, {kMaxRows - 1, 10}}},
        {"last rows sized", 15, {{kMaxRows - 2, 0}, {kMaxRows - 1, 700}, {kMaxRows, 900}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetLayout layout;
        layout.setDefaultRowHeight(c.defaultHeight);
        layout.setDefaultColWidth(c.defaultHeight);
        for (const auto& [row, height] : c.sized) {
            layout.setRowHeight(row, row, height);
            if (row <= kMaxCols)
                layout.setColWidth(row, row, height);
        }
        // top[r] is the top of row r, walked row by row.
        std::vector<std::int64_t> top(kMaxRows + 2, 0);
        for (int r = 1; r <= kMaxRows; ++r)
            top[r + 1] = top[r] + layout.rowHeight(r);
        const auto walkedRowAt = [&](Twips y) {
            for (int r = 1; r < kMaxRows; ++r) {
                if (y < top[r + 1])
                    return SheetLayout::RowOffset{r, static_cast<Twips>(y - top[r])};
            }
            return SheetLayout::RowOffset{
                kMaxRows, static_cast<Twips>(std::max<std::int64_t>(0, y - top[kMaxRows]))};
        };

        std::vector<int> rows = {1, 2, 3, 4, 5, 6, 56, 57, 58, 999, 1000, 1001, 65536};
        for (const auto& [row, height] : c.sized) {
            for (int r : {row - 1, row, row + 1})
                rows.push_back(r);
        }
        rows.insert(rows.end(), {kMaxRows - 3, kMaxRows - 1, kMaxRows, kMaxRows + 1});
        for (int r : rows) {
            if (r < 1 || r > kMaxRows + 1)
                continue;
            EXPECT_EQ(layout.rowTop(r), top[r]) << "row " << r;
            if (r <= kMaxCols + 1) {
                std::int64_t left = 0;
                for (int col = 1; col < r; ++col)
                    left += layout.colWidth(col);
                EXPECT_EQ(layout.colLeft(r), left) << "column " << r;
            }
        }
        EXPECT_EQ(layout.rowTop(0), 0);

        std::vector<Twips> places = {
            -100, -1, 0, 1, 254, 255, 256, 389, 390, 391, std::numeric_limits<Twips>::max()};
        for (int r : rows) {
            if (r < 1 || r > kMaxRows || top[r] > std::numeric_limits<Twips>::max() - 1)
                continue;
            const auto at = static_cast<Twips>(top[r]);
            places.insert(places.end(), {at - 1, at, at + 1});
        }
        for (Twips y : places)
            EXPECT_EQ(layout.rowAt(y), walkedRowAt(y)) << "y = " << y;
    }
}

} // namespace
} // namespace wb
