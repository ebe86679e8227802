// The data versions a case file can carry, and what opening one does with it.
#pragma once

#include <string>

namespace dnmc {

/// The data version of the cases the earlier version of the program wrote: the layout of
/// today's worksheets, with the formulas of their day.
inline constexpr int kEarlierVersionMajor = 2005;

enum class DataVersionAction {
    Accept,       ///< this program's own version
    Refresh,      ///< the earlier version: brought up to the template (RefreshFromTemplate)
    Convert,      ///< an older version whose layout the conversion knows
    RefuseLater,  ///< written by a later version of the program
    RefuseUnknown ///< no version this program ever wrote (0, 96, 1999, 97.5, ...)
};

/// What a case of major data version `major` gets. The known versions match exactly: 97, 98,
/// 99 and 2000 to 2004 are converted, 2005 is refreshed, this program's own (kVersionMajor) is
/// accepted; anything above it is a later version and every other value (NaN included) is
/// unknown.
DataVersionAction ClassifyDataVersion(double major);

/// The shortest text that reads back as `value` ("2006", "97.5", "2005.01").
std::string VersionText(double value);

} // namespace dnmc
