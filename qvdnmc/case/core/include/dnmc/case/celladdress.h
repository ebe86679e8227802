// A cell of the case workbook by its sheet, row and column.
#pragma once

namespace dnmc {

/// A cell address; sheets, rows and columns count from 1.
struct CellAddress {
    int sheet = 0;
    int row = 0;
    int col = 0;
    friend bool operator==(const CellAddress&, const CellAddress&) = default;
};

} // namespace dnmc
