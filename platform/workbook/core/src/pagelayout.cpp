#include "wbcore/pagelayout.h"

#include "wbcore/error.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace wb {

namespace {

void require(bool holds, const std::string& what) {
    if (!holds) {
        throw WorkbookError(ErrorNumber::BadArgument, "page layout: " + what);
    }
}

// The rows or columns that print: those of a size above 0.
std::vector<PrintLine> printed(const std::vector<PrintLine>& lines, const char* kind) {
    std::vector<PrintLine> kept;
    kept.reserve(lines.size());
    for (const PrintLine& line : lines) {
        require(line.size >= 0, std::string(kind) + " " + std::to_string(line.index) +
                                    " has the negative size " + std::to_string(line.size));
        if (line.size > 0)
            kept.push_back(line);
    }
    return kept;
}

// A block of heading rows as places in the printed rows.
struct TitleBlock {
    std::size_t first = 0, last = 0;
};

// The heading blocks as places in `rows`, top to bottom; a block none of whose rows prints is
// left out.
std::vector<TitleBlock> titleBlocks(const std::vector<PrintLine>& rows,
                                    const std::vector<std::pair<int, int>>& titles) {
    std::vector<TitleBlock> blocks;
    for (const std::pair<int, int>& rowsOfBlock : titles) {
        const auto inBlock = [&](const PrintLine& r) {
            return r.index >= rowsOfBlock.first && r.index <= rowsOfBlock.second;
        };
        const auto first = std::find_if(rows.begin(), rows.end(), inBlock);
        if (first != rows.end()) {
            const auto last = std::find_if_not(first, rows.end(), inBlock) - 1;
            blocks.push_back({static_cast<std::size_t>(first - rows.begin()),
                              static_cast<std::size_t>(last - rows.begin())});
        }
    }
    std::sort(blocks.begin(), blocks.end(),
              [](const TitleBlock& a, const TitleBlock& b) { return a.first < b.first; });
    return blocks;
}

// The block to repeat on a page that begins with `rows[ri]`: the last one above it, none where
// the page begins with (or inside) a block of its own.
const TitleBlock* titleAbove(const std::vector<TitleBlock>& blocks, std::size_t ri) {
    const TitleBlock* above = nullptr;
    for (const TitleBlock& t : blocks) {
        if (t.first > ri)
            break;
        above = t.last < ri ? &t : nullptr;
    }
    return above;
}

} // namespace

int PageLayout::dots(std::int64_t twips) const {
    return static_cast<int>(std::lround(static_cast<double>(twips) * dotsPerTwip * scale));
}

PageLayout layOutPages(const PageLayoutInput& input) {
    require(input.dotsPerInch > 0 && std::isfinite(input.dotsPerInch),
            "dots per inch " + std::to_string(input.dotsPerInch) + " are not above 0");
    require(input.headingWidth >= 0 && input.headingHeight >= 0,
            "the headings have a negative size");
    const std::vector<PrintLine> rows = printed(input.rows, "row");
    const std::vector<PrintLine> cols = printed(input.cols, "column");
    const std::vector<TitleBlock> titles = titleBlocks(rows, input.titles);

    PageLayout layout;
    layout.dotsPerTwip = input.dotsPerInch / 1440.0;
    const int width = input.right - input.left;
    std::int64_t totalWidth = input.headingWidth;
    for (const PrintLine& c : cols)
        totalWidth += c.size;
    // A room of no width leaves nothing to fit to: the print keeps its size there.
    if (input.fitWidth && width > 0 &&
        static_cast<double>(totalWidth) * layout.dotsPerTwip > width && totalWidth > 0) {
        layout.scale = width / (static_cast<double>(totalWidth) * layout.dotsPerTwip);
    }
    layout.headingWidth = layout.dots(input.headingWidth);
    layout.headingHeight = layout.dots(input.headingHeight);
    // Places are added up in 64 bits: a range may run to a million rows of 32,767 twips.
    const auto dots = [&](const PrintLine& line) -> std::int64_t { return layout.dots(line.size); };

    // The columns in page-wide strips, each the columns [first, end).
    std::vector<std::pair<std::size_t, std::size_t>> strips;
    for (std::size_t i = 0; i < cols.size();) {
        std::size_t j = i;
        std::int64_t used = layout.headingWidth;
        while (j < cols.size() && (j == i || used + dots(cols[j]) <= width)) {
            used += dots(cols[j]);
            ++j;
        }
        strips.push_back({i, j});
        i = j;
    }
    if (strips.empty())
        strips.push_back({0, 0});

    // Down each strip in page-high runs of rows, then across.
    bool firstPage = true;
    for (const auto& [c1, c2] : strips) {
        std::size_t ri = 0;
        do {
            PrintedPage page;
            page.span = input.body;
            const std::int64_t firstRowHeight = ri < rows.size() ? dots(rows[ri]) : 0;
            if (firstPage && input.goOnAt &&
                std::int64_t{input.goOnAt->top} + layout.headingHeight + firstRowHeight <=
                    input.goOnAt->bottom) {
                page.newPage = false;
                page.span = *input.goOnAt;
            }
            firstPage = false;
            std::int64_t y = std::int64_t{page.span.top} + layout.headingHeight;
            // A heading is repeated where it leaves the page room for a row of its own.
            const TitleBlock* repeated = titleAbove(titles, ri);
            if (repeated) {
                const std::int64_t room = page.span.bottom - firstRowHeight;
                std::int64_t below = y;
                for (std::size_t k = repeated->first; k <= repeated->last && below <= room; ++k)
                    below += dots(rows[k]);
                if (below <= room)
                    y = below;
                else
                    repeated = nullptr;
            }
            std::size_t rj = ri;
            while (rj < rows.size() && (rj == ri || y + dots(rows[rj]) <= page.span.bottom)) {
                y += dots(rows[rj]);
                ++rj;
            }
            // Headings at the foot of a page go to the next one with the rows they head.
            for (const TitleBlock& t : titles) {
                if (rj < rows.size() && t.first > ri && t.first < rj && t.last + 1 >= rj)
                    rj = t.first;
            }

            // A strip and a run end about the page's room (one column or row at most past it),
            // so every place on the page fits an int.
            for (std::int64_t x = std::int64_t{input.left} + layout.headingWidth;
                 const PrintLine& c : std::span(cols).subspan(c1, c2 - c1)) {
                page.cols.push_back({c.index, static_cast<int>(x), layout.dots(c.size)});
                x += dots(c);
            }
            std::int64_t top = std::int64_t{page.span.top} + layout.headingHeight;
            const auto addRows = [&](std::size_t from, std::size_t to) {
                for (const PrintLine& r : std::span(rows).subspan(from, to - from)) {
                    page.rows.push_back({r.index, static_cast<int>(top), layout.dots(r.size)});
                    top += dots(r);
                }
            };
            if (repeated)
                addRows(repeated->first, repeated->last + 1);
            page.titleRows = page.rows.size();
            addRows(ri, rj);
            page.end = static_cast<int>(top);
            layout.pages.push_back(std::move(page));
            ri = rj;
        } while (ri < rows.size());
    }
    return layout;
}

} // namespace wb
