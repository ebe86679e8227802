#include "dnmc/casefiles/dataversion.h"

#include "common/asciicase.h"
#include "dnmc/case/version.h"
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

std::string VersionText(double value) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

} // namespace dnmc
