// The program's version: the data version stamped into every case it saves and checked in
// every case it opens, the version the template must carry, and the one the About box and the
// printed page header show.
#pragma once

namespace dnmc {

/// The program's version, stamped into every case it saves as its data version. 2006 is the
/// first whose trust sheets value by the mortality table of their date: the earlier version,
/// which wrote 2005, refuses these cases as written by a later version rather than value them
/// on its own tables.
inline constexpr int kVersionMajor = 2006;
inline constexpr int kVersionMinor = 0;

} // namespace dnmc
