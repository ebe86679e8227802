#include "dnmc/casefiles/dataversion.h"

#include "common/asciicase.h"
#include "dnmc/case/newcase.h"
#include "dnmc/case/programerror.h"
#include "dnmc/case/version.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/reftext.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <iterator>
#include <tuple>
#include <vector>

namespace dnmc {

namespace {
// The data versions whose layouts the conversion reads.
constexpr std::array<double, 8> kConvertible = {97, 98, 99, 2000, 2001, 2002, 2003, 2004};
} // namespace

DataVersionAction ClassifyDataVersion(double major) {
    for (double v : kConvertible) {
        if (major == v)
            return DataVersionAction::Convert;
    }
    if (major == kEarlierVersionMajor)
        return DataVersionAction::Refresh;
    if (major == kVersionMajor)
        return DataVersionAction::Accept;
    if (major > kVersionMajor)
        return DataVersionAction::RefuseLater;
    return DataVersionAction::RefuseUnknown;
}

std::optional<std::string> SheetsFault(const wb::Workbook& book,
                                       std::span<const std::string_view> names) {
    const int count = static_cast<int>(names.size());
    if (book.SheetCount() != count) {
        return "it has " + std::to_string(book.SheetCount()) +
               " sheets where Dunmarrow's worksheets are " + std::to_string(count);
    }
    for (int sheet = 1; sheet <= count; ++sheet) {
        const std::string name = book.SheetName(sheet);
        const std::string_view wanted = names[static_cast<std::size_t>(sheet - 1)];
        if (!common::equalsNoCase(name, wanted)) {
            return "its sheet " + std::to_string(sheet) + " is named \"" + name +
                   "\" where Dunmarrow's worksheets have \"" + std::string(wanted) + "\"";
        }
    }
    return std::nullopt;
}

namespace {

// A name or drawing object that the program reads in a case: a name that refers to a cell or
// range of its sheet, a name whose definition the program reads (a workbook-level value, or
// the default formula of a yellow cell of its sheet), or a drawing object of its sheet.
struct ProgramRead {
    enum Kind { Reference, Definition, Object };
    Kind kind;
    std::string_view name;
    int sheet;              // 0 for a workbook-level value
    std::string_view place; // a range's cells in the template ("A1:I64"), "" for the rest
};

constexpr ProgramRead kProgramReads[] = {
#include "programreads.inc"
};

// The order in which a case's faults are told: sheet by sheet (its names, then its objects),
// then the workbook-level values.
const std::vector<ProgramRead>& programReads() {
    static const std::vector<ProgramRead> ordered = [] {
        std::vector<ProgramRead> reads(std::begin(kProgramReads), std::end(kProgramReads));
        const auto rank = [](const ProgramRead& r) {
            return std::tuple(r.sheet == 0 ? INT_MAX : r.sheet, r.kind == ProgramRead::Object,
                              r.name);
        };
        std::sort(reads.begin(), reads.end(),
                  [&](const ProgramRead& a, const ProgramRead& b) { return rank(a) < rank(b); });
        return reads;
    }();
    return ordered;
}

// Whether a name's definition is a reference to a cell of `sheet`, as the program reads it
// (GetRow and GetCol): a text they refuse (a relative reference, a row past the sheet's last)
// names none.
bool namesCellOf(const wb::Workbook& book, const std::string& definition, int sheet) {
    if (SheetOfReference(book, definition) != sheet)
        return false;
    try {
        return GetRow(definition) >= 1 && GetCol(definition) >= 1;
    } catch (const ProgramError&) {
        return false;
    }
}

// The state death tax table, which grows down by the rows a preparer gives it.
constexpr const ProgramRead* kStateTable =
    std::find_if(std::begin(kProgramReads), std::end(kProgramReads),
                 [](const ProgramRead& r) { return r.name == "dtStateDthTaxTbl"; });
static_assert(kStateTable != std::end(kProgramReads), "the state death tax table is listed");

// The cells a range of the program may cover in a case: those of the template's range, and for
// the state death tax table and the names that end with it (its first column, its print range)
// the rows down to the most the table holds.
wb::CellRange reachOf(const ProgramRead& read) {
    static const wb::CellRange tableCells = wb::readRangeRef(kStateTable->place).value();
    wb::CellRange reach = wb::readRangeRef(read.place).value();
    if (read.sheet == kStateTable->sheet && reach.row2 == tableCells.row2)
        reach.row2 = tableCells.row1 + kStateTableMaxRows - 1;
    return reach;
}

std::string placeText(const wb::CellRange& cells) {
    return wb::cellRefText(cells.row1, cells.col1, false) + ":" +
           wb::cellRefText(cells.row2, cells.col2, false);
}

// Why a range the case holds on the right sheet is not the program's: the cells it covers reach
// past those the template's range may cover, or it is no range of cells at all.
std::optional<std::string> reachFault(const wb::Workbook& book, const ProgramRead& read) {
    if (read.place.empty())
        return std::nullopt;
    const std::optional<wb::CellRange> cells =
        wb::readRangeRef(wb::splitSheetRef(book.DefinedName(read.name)).ref);
    const std::string sheet = "its sheet \"" + book.SheetName(read.sheet) + "\" ";
    if (!cells)
        return sheet + "lacks the name " + std::string(read.name) + " as a range of cells";
    const wb::CellRange reach = reachOf(read);
    if (cells->row1 >= reach.row1 && cells->col1 >= reach.col1 && cells->row2 <= reach.row2 &&
        cells->col2 <= reach.col2)
        return std::nullopt;
    return sheet + "has the name " + std::string(read.name) + " over " + placeText(*cells) +
           ", where Dunmarrow's worksheets have it within " + placeText(reach);
}

bool holds(const wb::Workbook& book, const ProgramRead& read) {
    if (read.kind == ProgramRead::Object) {
        return read.sheet <= book.SheetCount() && book.objects(read.sheet).objectId(read.name) != 0;
    }
    const std::string definition = book.DefinedName(read.name);
    return read.kind == ProgramRead::Definition ? !definition.empty()
                                                : namesCellOf(book, definition, read.sheet);
}

std::string lackText(const wb::Workbook& book, const ProgramRead& read) {
    const std::string what =
        std::string(read.kind == ProgramRead::Object ? "the drawing object " : "the name ") +
        std::string(read.name);
    if (read.sheet == 0)
        return "it lacks " + what;
    return "its sheet \"" + book.SheetName(read.sheet) + "\" lacks " + what;
}

} // namespace

std::optional<std::string> NamesFault(const wb::Workbook& book) {
    std::optional<std::string> first;
    bool anyCell = false;
    for (const ProgramRead& read : programReads()) {
        if (holds(book, read)) {
            // The version cells, which the check of the version has read, tell nothing.
            anyCell = anyCell ||
                      (read.kind == ProgramRead::Reference && !read.name.starts_with("dvDataVer"));
            if (!first)
                first = reachFault(book, read);
        } else if (!first) {
            first = lackText(book, read);
        }
    }
    if (!anyCell)
        return "it names none of the cells that Dunmarrow's worksheets read";
    if (first)
        return first;
    // The state death tax method is read as a whole number as the case is set up.
    try {
        StateDeathTaxMethodOf(book);
    } catch (const ProgramError& e) {
        return "its state death tax method \"" + book.DefinedName("dStateDeathTaxMethod") +
               (e.number() == RunTimeError::Overflow ? "\" is too large a number"
                                                     : "\" is no number");
    }
    return std::nullopt;
}

std::string VersionText(double value) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

} // namespace dnmc
