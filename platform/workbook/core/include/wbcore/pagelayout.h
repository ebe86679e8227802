// The pages of a printed report, worked out without drawing anything: which rows and columns
// each page shows, where on the paper, at which scale, and which heading rows it repeats.
//
// Sizes come in twips; places go out in device units (the printer's dots), each row and
// column rounded to whole dots once and laid side by side, so that a page's cells meet without
// gaps however the scale falls. The columns of the print range are cut into strips as wide as
// the page and the rows into runs as high as it; pages go down each strip, then across.
#pragma once

#include "wbcore/twips.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace wb {

/// One row or column as drawn: its number and its place and size in device units (logical
/// pixels on screen, printer dots on paper).
struct Band {
    int index = 0; ///< row or column number, from 1
    int pos = 0;
    int size = 0;
    friend bool operator==(const Band&, const Band&) = default;
};

/// A row or column of a print range: its number (from 1) and its size in twips; a size of 0
/// is a hidden row or column, which prints nothing.
struct PrintLine {
    int index = 0;
    Twips size = 0;
};

/// A stretch of a page from top to bottom, in device units.
struct PageSpan {
    int top = 0;
    int bottom = 0;
};

/// What a print is laid out from: the rows and columns of its range and the room on the page.
struct PageLayoutInput {
    /// Every row of the print range, top to bottom, and every column, left to right.
    std::vector<PrintLine> rows;
    std::vector<PrintLine> cols;
    /// The row and column headings' size in twips: the column of row numbers left of the
    /// cells and the row of column letters above them; 0 when they are not printed.
    Twips headingWidth = 0;
    Twips headingHeight = 0;
    /// The heading rows of the range's tables, each block its first and last row number. A
    /// page that begins below a block, before the next block begins, repeats that block
    /// above its own rows where they leave room for its first row (a block taller than that
    /// would crowd out the rows it heads); a page does not end with a block while rows follow
    /// it. A block none of whose rows prints repeats nothing.
    std::vector<std::pair<int, int>> titles;
    /// Scale the print down so that its whole width fits the page (never up).
    bool fitWidth = false;
    /// Device units per inch (1440 twips).
    double dotsPerInch = 1440;
    /// The room for the cells on a page, in device units: from `left` to `right` across, from
    /// `body.top` down to `body.bottom` (the page header above it, the footer below).
    int left = 0;
    int right = 0;
    PageSpan body;
    /// Where the print before ended on its last page (the place below its last row, and the
    /// bottom of that page's room): the print goes on there when its first row (with the
    /// column headings) fits, instead of beginning a page. Nothing: it begins a page.
    std::optional<PageSpan> goOnAt;
};

/// One page of a print, or the part of a page it goes on on (newPage false).
struct PrintedPage {
    /// Whether the page is a new sheet of paper; false only where the print goes on below
    /// the one before (PageLayoutInput::goOnAt).
    bool newPage = true;
    /// The page's room from top to bottom: the column headings at its top, the rows below.
    PageSpan span;
    /// The columns of the page's strip, left to right, at their places.
    std::vector<Band> cols;
    /// The rows at their places: the repeated heading rows first (titleRows of them), then
    /// the page's own rows.
    std::vector<Band> rows;
    std::size_t titleRows = 0;
    /// The place below the last row (the top of the rows when there are none).
    int end = 0;
};

/// The pages of a print, in the order they print.
struct PageLayout {
    /// The scale of the print: 1, or less where it is fitted to the page's width.
    double scale = 1.0;
    /// Device units per twip at full size (dotsPerInch / 1440).
    double dotsPerTwip = 1.0;
    /// The row and column headings' size in device units (0 when they are not printed).
    int headingWidth = 0;
    int headingHeight = 0;
    /// At least one page, an empty one for a range with no row or column to print.
    std::vector<PrintedPage> pages;

    /// A size or place in twips in device units at the print's scale, to the nearest unit:
    /// the one conversion the layout uses for every row and column.
    int dots(std::int64_t twips) const;
};

/// Lays a print out on pages. Rows and columns of size 0 are left out. A strip holds as many
/// columns as fit the room's width (with the row headings) and at least one; a run of rows
/// as many as fit below the column headings and any repeated heading rows, and at least one,
/// so a row or column larger than the page, or a room too small for any, goes on a page of its
/// own. Sizes are added up in 64 bits, so a range of any number of rows of any height lays
/// out; what one page holds ends about its room, so its places fit an int. Throws
/// WorkbookError ErrorNumber::BadArgument for dots per inch that are not above 0 and for a
/// negative size.
PageLayout layOutPages(const PageLayoutInput& input);

} // namespace wb
