// What an estate screen learns from the worksheet line that opened it: whose line it is, and
// whether a key typed on it or the mouse opened the screen. The worksheet's handler of the
// gesture passes both to the screen's opener as values.
#pragma once

namespace dnmc {

/// Whose column of the estate worksheet a line belongs to.
enum class Spouse { First, Surviving };

/// How the preparer opened an estate screen from a worksheet line, or an in-cell edit: by a
/// key (a digit on the gross estate, a key that starts an edit of the line, F2), or with the
/// mouse (a double-click, Edit chosen from the menu).
enum class OpenedBy { Mouse, Key };

} // namespace dnmc
