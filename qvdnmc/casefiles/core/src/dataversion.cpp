#include "dnmc/casefiles/dataversion.h"

#include "dnmc/case/version.h"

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

std::string VersionText(double value) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

} // namespace dnmc
