// Fuzz target: the state tax table file reader on any bytes. A parsed table is written back
// and read again, which must give the same rows (unless quoting made a line longer than a
// line may be); then it is loaded into a small workbook holding a table like the template's,
// which checks every entry and computes the Taxable Amounts before changing anything.
#include "dnmc/case/programerror.h"
#include "dnmc/estate/statetable.h"
#include "dnmc/estate/statetablefile.h"
#include "wbcore/workbook.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

wb::Workbook tableBook() {
    wb::Workbook book(
        {"Info", "EstateTax", "EstateSub", "EstateAux", "Proof", "UnifRate", "MaxCredStTax"});
    book.EntrySRC(7, 52, 3, "0");
    book.EntrySRC(7, 53, 5, "=E52+(C53-C52)*D52");
    book.DefinedName("dtStateDthTaxTbl", "MaxCredStTax!$C$52:$E$53");
    book.DefinedName("dcStDthTblCol1", "MaxCredStTax!$C$52:$C$53");
    book.DefinedName("dcStateTable_Rpt", "MaxCredStTax!$B$48:$E$53");
    book.EntrySRC(2, 5, 3, "=VLOOKUP(100,dtStateDthTaxTbl,3)");
    return book;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<dnmc::StateTableRow> rows;
    try {
        rows = dnmc::ParseStateTableFile(bytes);
    } catch (const dnmc::ProgramError&) {
        return 0;
    }
    try {
        if (dnmc::ParseStateTableFile(dnmc::FormatStateTableFile(rows)) != rows) {
            std::abort();
        }
    } catch (const dnmc::ProgramError& error) {
        if (error.description().find("is longer than") == std::string::npos) {
            std::abort();
        }
    }
    wb::Workbook book = tableBook();
    try {
        const dnmc::StateTableBounds table = dnmc::LoadStateTableRows(book, rows);
        // A first row of column titles is skipped; every other row is a row of the table.
        const bool titles = !rows.empty() && dnmc::IsStateTableTitleRow(rows.front());
        if (table.rows() != static_cast<int>(rows.size()) - (titles ? 1 : 0)) {
            std::abort();
        }
    } catch (const wb::WorkbookError&) {
        // a refused table
    }
    return 0;
}
