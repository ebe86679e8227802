// The pages of a print: strips of columns, runs of rows, fitting to the width, a print that
// goes on below the one before, and the heading rows of tables. Every expected page is worked
// out by hand from the sizes given; at 1440 dots an inch a dot is a twip.
#include "wbcore/pagelayout.h"
#include "workbooktestsupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wb {
namespace {

using test::expectInvalid;

// `count` rows or columns from `first`, all of `size` twips.
std::vector<PrintLine> lines(int first, int count, Twips size) {
    std::vector<PrintLine> out;
    for (int i = 0; i < count; ++i)
        out.push_back({first + i, size});
    return out;
}

// A page as one line: "new" or "on" (going on below the print before), its room from top to
// bottom, then its columns and rows, each number at its place ("*" marks a repeated heading
// row), each list closed by the place after its last band ("-" for no column).
std::string describe(const PrintedPage& page) {
    std::string text = (page.newPage ? "new " : "on ") + std::to_string(page.span.top) + "-" +
                       std::to_string(page.span.bottom) + " |";
    const auto bands = [&](const std::vector<Band>& list, char kind, std::size_t marked) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            text += std::string(" ") + kind + std::to_string(list[i].index) +
                    (i < marked ? "*" : "") + "@" + std::to_string(list[i].pos);
            if (i + 1 < list.size() && list[i].pos + list[i].size != list[i + 1].pos) {
                ADD_FAILURE() << kind << list[i].index << " does not meet the band after it";
            }
        }
    };
    bands(page.cols, 'c', 0);
    text += page.cols.empty() ? " -"
                              : " >" + std::to_string(page.cols.back().pos + page.cols.back().size);
    text += " |";
    bands(page.rows, 'r', page.titleRows);
    if (!page.rows.empty() && page.rows.back().pos + page.rows.back().size != page.end)
        ADD_FAILURE() << "the page ends elsewhere than below its last row";
    text += " >" + std::to_string(page.end);
    return text;
}

// The room most cases print in: 1000 dots across from 100, 900 down from 0.
PageLayoutInput page(std::vector<PrintLine> rows, std::vector<PrintLine> cols) {
    PageLayoutInput in;
    in.rows = std::move(rows);
    in.cols = std::move(cols);
    in.left = 100;
    in.right = 1100;
    in.body = {0, 900};
    return in;
}

PageLayoutInput with(PageLayoutInput in, const std::function<void(PageLayoutInput&)>& change) {
    change(in);
    return in;
}

TEST(PageLayout, PagesOfAPrint) {
    struct Case {
        const char* name;
        PageLayoutInput in;
        double scale;
        std::vector<std::string> pages;
    };
    const auto rows = [](int count) { return lines(1, count, 300); };
    const auto cols = [](int count, Twips width) { return lines(1, count, width); };
    const Case cases[] = {
        // Ranges and widths.
        {"a range that fits one page",
         page(rows(3), cols(2, 500)),
         1,
         {"new 0-900 | c1@100 c2@600 >1100 | r1@0 r2@300 r3@600 >900"}},
        {"hidden rows and columns print nothing, a range off A1 its own numbers",
         page({{5, 300}, {6, 0}, {7, 300}}, {{3, 500}, {4, 0}, {5, 500}}),
         1,
         {"new 0-900 | c3@100 c5@600 >1100 | r5@0 r7@300 >600"}},
        {"an empty range prints one empty page", page({}, {}), 1, {"new 0-900 | - | >0"}},
        // Breaks.
        {"rows run down page after page",
         page(rows(7), cols(2, 500)),
         1,
         {"new 0-900 | c1@100 c2@600 >1100 | r1@0 r2@300 r3@600 >900",
          "new 0-900 | c1@100 c2@600 >1100 | r4@0 r5@300 r6@600 >900",
          "new 0-900 | c1@100 c2@600 >1100 | r7@0 >300"}},
        {"a row higher than the page has one of its own",
         page({{1, 300}, {2, 1200}, {3, 300}}, cols(1, 500)),
         1,
         {"new 0-900 | c1@100 >600 | r1@0 >300", "new 0-900 | c1@100 >600 | r2@0 >1200",
          "new 0-900 | c1@100 >600 | r3@0 >300"}},
        {"columns go in strips, pages down each strip, then across",
         page(rows(4), cols(5, 400)),
         1,
         {"new 0-900 | c1@100 c2@500 >900 | r1@0 r2@300 r3@600 >900",
          "new 0-900 | c1@100 c2@500 >900 | r4@0 >300",
          "new 0-900 | c3@100 c4@500 >900 | r1@0 r2@300 r3@600 >900",
          "new 0-900 | c3@100 c4@500 >900 | r4@0 >300",
          "new 0-900 | c5@100 >500 | r1@0 r2@300 r3@600 >900",
          "new 0-900 | c5@100 >500 | r4@0 >300"}},
        {"a column wider than the page has a strip of its own",
         page(rows(1), {{1, 500}, {2, 1500}, {3, 500}}),
         1,
         {"new 0-900 | c1@100 >600 | r1@0 >300", "new 0-900 | c2@100 >1600 | r1@0 >300",
          "new 0-900 | c3@100 >600 | r1@0 >300"}},
        {"the row and column headings take room on every page",
         with(page(rows(4), cols(3, 400)),
              [](auto& in) {
                  in.headingWidth = 200;
                  in.headingHeight = 100;
              }),
         1,
         {"new 0-900 | c1@300 c2@700 >1100 | r1@100 r2@400 >700",
          "new 0-900 | c1@300 c2@700 >1100 | r3@100 r4@400 >700",
          "new 0-900 | c3@300 >700 | r1@100 r2@400 >700",
          "new 0-900 | c3@300 >700 | r3@100 r4@400 >700"}},
        {"each row and column is rounded to whole dots once (600 dots an inch)",
         with(page(lines(1, 3, 255), cols(3, 1000)),
              [](auto& in) {
                  in.dotsPerInch = 600; // 255 twips: 106.25 dots; 1000 twips: 416.67
                  in.left = 0;
                  in.right = 1000;
                  in.body = {0, 300};
              }),
         1,
         {"new 0-300 | c1@0 c2@417 >834 | r1@0 r2@106 >212",
          "new 0-300 | c1@0 c2@417 >834 | r3@0 >106", "new 0-300 | c3@0 >417 | r1@0 r2@106 >212",
          "new 0-300 | c3@0 >417 | r3@0 >106"}},
        {"margins that leave no room still print a row and a column a page, at full size",
         with(page(rows(2), cols(2, 500)),
              [](auto& in) {
                  in.right = 50; // left of the left edge
                  in.body = {500, 400};
                  in.fitWidth = true;
              }),
         1,
         {"new 500-400 | c1@100 >600 | r1@500 >800", "new 500-400 | c1@100 >600 | r2@500 >800",
          "new 500-400 | c2@100 >600 | r1@500 >800", "new 500-400 | c2@100 >600 | r2@500 >800"}},
        // Fit to width.
        {"fit to width scales the whole print down",
         with(page(rows(4), cols(4, 500)), [](auto& in) { in.fitWidth = true; }),
         0.5,
         {"new 0-900 | c1@100 c2@350 c3@600 c4@850 >1100 | r1@0 r2@150 r3@300 r4@450 >600"}},
        {"fit to width never scales up",
         with(page(rows(1), cols(2, 300)), [](auto& in) { in.fitWidth = true; }),
         1,
         {"new 0-900 | c1@100 c2@400 >700 | r1@0 >300"}},
        {"fit to width counts the row headings (720 dots an inch, scale 2/3)",
         with(page(lines(1, 2, 270), cols(2, 1000)),
              [](auto& in) {
                  in.fitWidth = true;
                  in.dotsPerInch = 720; // 1000 + 1000 + 1000 twips: 1500 dots at full size
                  in.headingWidth = 1000;
                  in.headingHeight = 270;
                  in.left = 0;
                  in.right = 1000;
              }),
         1000.0 / 1500,
         {"new 0-900 | c1@333 c2@666 >999 | r1@90 r2@180 >270"}},
        // A print that goes on below the one before.
        {"a print goes on below the one before when its first row fits",
         with(page(rows(2), cols(1, 500)),
              [](auto& in) {
                  in.goOnAt = PageSpan{500, 900};
              }),
         1,
         {"on 500-900 | c1@100 >600 | r1@500 >800", "new 0-900 | c1@100 >600 | r2@0 >300"}},
        {"a first row that does not fit there begins a page",
         with(page(rows(2), cols(1, 500)),
              [](auto& in) {
                  in.goOnAt = PageSpan{700, 900};
              }),
         1,
         {"new 0-900 | c1@100 >600 | r1@0 r2@300 >600"}},
        {"the column headings count in whether the first row fits",
         with(page(rows(2), cols(2, 400)),
              [](auto& in) {
                  in.headingWidth = 200;
                  in.headingHeight = 100;
                  in.goOnAt = PageSpan{500, 900};
              }),
         1,
         {"on 500-900 | c1@300 c2@700 >1100 | r1@600 >900",
          "new 0-900 | c1@300 c2@700 >1100 | r2@100 >400"}},
        {"only the first page goes on there, not the next strip's",
         with(page(rows(1), cols(3, 400)),
              [](auto& in) {
                  in.goOnAt = PageSpan{300, 900};
              }),
         1,
         {"on 300-900 | c1@100 c2@500 >900 | r1@300 >600", "new 0-900 | c3@100 >500 | r1@0 >300"}},
        // The heading rows of tables.
        {"a page that begins below a table's heading repeats it",
         with(page(rows(8), cols(1, 500)),
              [](auto& in) {
                  in.titles = {{2, 2}};
              }),
         1,
         {"new 0-900 | c1@100 >600 | r1@0 r2@300 r3@600 >900",
          "new 0-900 | c1@100 >600 | r2*@0 r4@300 r5@600 >900",
          "new 0-900 | c1@100 >600 | r2*@0 r6@300 r7@600 >900",
          "new 0-900 | c1@100 >600 | r2*@0 r8@300 >600"}},
        {"a page that begins with a heading repeats none, the next the nearer one",
         with(page(rows(8), cols(1, 500)),
              [](auto& in) {
                  in.titles = {{4, 4}, {2, 2}};
              }),
         1,
         {"new 0-900 | c1@100 >600 | r1@0 r2@300 r3@600 >900",
          "new 0-900 | c1@100 >600 | r4@0 r5@300 r6@600 >900",
          "new 0-900 | c1@100 >600 | r4*@0 r7@300 r8@600 >900"}},
        {"a heading at a page's foot goes to the next page with its rows",
         with(page(rows(8), cols(1, 500)),
              [](auto& in) {
                  in.titles = {{3, 3}};
              }),
         1,
         {"new 0-900 | c1@100 >600 | r1@0 r2@300 >600",
          "new 0-900 | c1@100 >600 | r3@0 r4@300 r5@600 >900",
          "new 0-900 | c1@100 >600 | r3*@0 r6@300 r7@600 >900",
          "new 0-900 | c1@100 >600 | r3*@0 r8@300 >600"}},
        {"a heading of two rows across a page's foot goes whole to the next",
         with(page(rows(8), cols(1, 500)),
              [](auto& in) {
                  in.titles = {{3, 4}};
              }),
         1,
         {"new 0-900 | c1@100 >600 | r1@0 r2@300 >600",
          "new 0-900 | c1@100 >600 | r3@0 r4@300 r5@600 >900",
          "new 0-900 | c1@100 >600 | r3*@0 r4*@300 r6@600 >900",
          "new 0-900 | c1@100 >600 | r3*@0 r4*@300 r7@600 >900",
          "new 0-900 | c1@100 >600 | r3*@0 r4*@300 r8@600 >900"}},
        {"a heading that ends the print stays at the foot",
         with(page(rows(3), cols(1, 500)),
              [](auto& in) {
                  in.titles = {{3, 3}};
              }),
         1,
         {"new 0-900 | c1@100 >600 | r1@0 r2@300 r3@600 >900"}},
        {"a heading whose rows are hidden repeats nothing",
         with(page({{1, 300}, {2, 0}, {3, 300}, {4, 300}, {5, 300}}, cols(1, 500)),
              [](auto& in) {
                  in.titles = {{2, 2}};
              }),
         1,
         {"new 0-900 | c1@100 >600 | r1@0 r3@300 r4@600 >900",
          "new 0-900 | c1@100 >600 | r5@0 >300"}},
        {"a heading that leaves no room for a row of the page's own is not repeated",
         with(page(rows(5), cols(1, 500)),
              [](auto& in) {
                  in.rows[1].size = 700; // row 2: 700 + 300 of a row below it pass 900
                  in.titles = {{2, 2}};
              }),
         1,
         {"new 0-900 | c1@100 >600 | r1@0 >300", "new 0-900 | c1@100 >600 | r2@0 >700",
          "new 0-900 | c1@100 >600 | r3@0 r4@300 r5@600 >900"}},
        {"a repeated heading and the column headings on a print that goes on",
         with(page(rows(6), cols(1, 500)),
              [](auto& in) {
                  in.titles = {{1, 1}};
                  in.headingHeight = 100;
                  in.goOnAt = PageSpan{200, 900};
              }),
         1,
         {"on 200-900 | c1@100 >600 | r1@300 r2@600 >900",
          "new 0-900 | c1@100 >600 | r1*@100 r3@400 >700",
          "new 0-900 | c1@100 >600 | r1*@100 r4@400 >700",
          "new 0-900 | c1@100 >600 | r1*@100 r5@400 >700",
          "new 0-900 | c1@100 >600 | r1*@100 r6@400 >700"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageLayout layout = layOutPages(c.in);
        EXPECT_DOUBLE_EQ(layout.scale, c.scale);
        std::vector<std::string> pages;
        for (const PrintedPage& p : layout.pages)
            pages.push_back(describe(p));
        EXPECT_EQ(pages, c.pages);
    }
}

// A range of 100,010 rows of the greatest height, under a heading of 100,000 of them (as a
// file may define its names): the heights add up far past 2^31 dots at 1200 dots an inch, each
// row goes on a page of its own, and no page repeats the heading, which would leave no room.
TEST(PageLayout, AnyNumberOfRowsOfAnyHeightLaysOutInPlacesOnThePage) {
    constexpr int kRows = 100010;
    PageLayoutInput in = page(lines(1, kRows, 32767), lines(1, 2, 500));
    in.dotsPerInch = 1200; // a row: 27,306 dots
    in.titles = {{2, 100001}};
    const PageLayout layout = layOutPages(in);
    ASSERT_EQ(layout.pages.size(), static_cast<std::size_t>(kRows));
    for (const int index : {1, 2, 100001, 100002, kRows}) {
        EXPECT_EQ(describe(layout.pages[static_cast<std::size_t>(index - 1)]),
                  "new 0-900 | c1@100 c2@517 >934 | r" + std::to_string(index) + "@0 >27306");
    }
}

TEST(PageLayout, BadInputIsRefused) {
    const PageLayoutInput good = page(lines(1, 2, 300), lines(1, 2, 500));
    EXPECT_EQ(layOutPages(good).pages.size(), 1u);
    const auto bad = [&](const char* what, const std::function<void(PageLayoutInput&)>& change) {
        expectInvalid([&] { layOutPages(with(good, change)); }, what);
    };
    bad("no dots per inch", [](auto& in) { in.dotsPerInch = 0; });
    bad("negative dots per inch", [](auto& in) { in.dotsPerInch = -300; });
    bad("a row of negative height", [](auto& in) { in.rows[1].size = -1; });
    bad("a column of negative width", [](auto& in) { in.cols[0].size = -300; });
    bad("negative headings", [](auto& in) { in.headingHeight = -1; });
}

} // namespace
} // namespace wb
