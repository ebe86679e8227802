#include "dnmc/casefiles/dataversion.h"

#include "common/asciicase.h"
#include "dnmc/case/trustsheets.h"
#include "dnmc/case/version.h"
#include "dnmc/case/workbooknames.h"
#include "wbcore/workbook.h"

#include <array>
#include <charconv>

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
// Whether a name's definition is a reference to a cell of `sheet`, as the set-up reads it
// (GetRow and GetCol): a text they refuse (a relative reference, a row past the sheet's last)
// names none.
bool namesCellOf(const wb::Workbook& book, const std::string& definition, int sheet) {
    try {
        return SheetOfReference(book, definition) == sheet && GetRow(definition) >= 1 &&
               GetCol(definition) >= 1;
    } catch (const ProgramError&) {
        return false;
    }
}
} // namespace

std::optional<std::string> NamesFault(const wb::Workbook& book) {
    std::optional<std::string> first;
    bool any = false;
    for (const TrustSheet& trust : trustSheets()) {
        if (namesCellOf(book, book.DefinedName(trust.transferDate), trust.sheet)) {
            any = true;
        } else if (!first) {
            first = "it does not name the valuation date of its sheet \"" +
                    book.SheetName(trust.sheet) + "\"";
        }
    }
    if (!book.DefinedName("dStateDeathTaxMethod").empty()) {
        any = true;
    } else if (!first) {
        first = "it holds no state death tax method";
    }
    if (!any) {
        return "it names none of the cells that Dunmarrow's worksheets read";
    }
    return first;
}

std::string VersionText(double value) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

} // namespace dnmc
