// The colours that mark the input cells of the case: the fill of a yellow cell, whose content
// is a default formula the preparer may type over, and the font colours of a typed-over and
// of a reinstated default (&H00BBGGRR).
#pragma once

#include <cstdint>

namespace dnmc {

inline constexpr std::uint32_t kYellowCellColor = 0x00FFFF;
/// A typed-over default shows its characters in this colour, in italics.
inline constexpr std::uint32_t kOverriddenFontColor = 0xFF00FF;
/// A reinstated default shows its characters in this colour, upright.
inline constexpr std::uint32_t kReinstatedFontColor = 0x008000;

} // namespace dnmc
