// Everything of the state death tax table's area that a load or an edit could change, to show
// that a refused one changed nothing: the entries, formats and heights of rows 48 to 80 of
// sheet 7, and the three names.
#pragma once

#include "wbcore/workbook.h"

#include <string>
#include <vector>

namespace dnmc::testing {

struct TableSnapshot {
    std::vector<std::string> cells;
    std::vector<wb::CellFormat> formats;
    std::vector<int> heights;
    std::string table, col1, report;
    bool operator==(const TableSnapshot&) const = default;

    static TableSnapshot of(const wb::Workbook& book) {
        TableSnapshot s;
        for (int row = 48; row <= 80; ++row) {
            s.heights.push_back(book.sheetLayout(7).rowHeight(row));
            for (int col = 1; col <= 6; ++col) {
                s.cells.push_back(book.EntrySRC(7, row, col));
                s.formats.push_back(book.cellFormat(7, row, col));
            }
        }
        s.table = book.DefinedName("dtStateDthTaxTbl");
        s.col1 = book.DefinedName("dcStDthTblCol1");
        s.report = book.DefinedName("dcStateTable_Rpt");
        return s;
    }
};

} // namespace dnmc::testing
