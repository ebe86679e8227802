// The input rules of the estate sub-screens' grid and the state death tax table's grid that
// need no widget: what a refused entry becomes by its cell's validation tag, and the marital
// screen's key path. The cleaning of an ended edit is the program's (dnmc/entrytext.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dnmc {

/// What becomes of an entry that a cell's validation rule refused, by the cell's validation
/// text: a message (string 2, 3 or 4 of the string table; 0 for none, a beep comes first and
/// the edit is abandoned), and otherwise the entry the grid takes (action 2). An empty entry
/// (Delete, or an edit emptied) in a number cell is taken: the cell is cleared.
struct RefusedEntry {
    int message = 0;   ///< the string's number, 0 when the entry is taken
    std::string entry; ///< what the cell takes when message is 0
};
RefusedEntry DecideRefusedEntry(std::string_view entry, std::string_view validationText);

/// The text a "Percent2" entry of digits and points is taken as: the number its longest leading
/// part reads as ("1.2.3" gives 1.2, "." gives 0), written with a point and a leading blank in
/// the place of the sign (" 3.5"). Nothing when another character occurs.
std::optional<std::string> Percent2Entry(std::string_view entry);

/// What a key does on the marital screen (sheet 29), by the active cell.
struct MaritalKey {
    enum class Action {
        Pass,      ///< the key goes on to the grid
        Drop,      ///< the key is swallowed
        MoveTo,    ///< the key is swallowed and (row, col) becomes the active cell
        SendEnter, ///< the key is swallowed and `keys` is sent to the grid
    };
    Action action = Action::Pass;
    int row = 0;
    int col = 0;
    const char* keys = ""; ///< "{ENTER}" or "+{ENTER}"
};
/// The marital screen's path F121, F122, F128, E132, E134, F137 for a key code (the platform's
/// virtual keys). From F121 the user leaves only downwards and from F137 only upwards: the
/// other moving keys are swallowed there, typing keys pass; Up and Page Up elsewhere send
/// Shift+Enter, Down and Page Down send Enter.
MaritalKey MaritalKeyDown(int row, int col, int keyCode);

} // namespace dnmc
