// The sheet navigation's tables: the nine tab strips with their tabs, the 35 worksheet items of
// the Edit menu with the sheet, tabs and strips of each, and the toolbar's tools.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace dnmc::nav {

/// The nine tab strips of the main window.
enum class Strip {
    General,    ///< SSGeneralTabs, row 1
    Estate,     ///< SSEstateTabs, row 2
    Gift,       ///< SSGiftTabs, row 2
    Trust,      ///< SSTrustTabs, the trust family strip, row 2
    Grantor,    ///< SSGrantorTabs, row 2
    Annuity,    ///< SSAnnuityTabs, row 2
    Gst,        ///< SSGstTabs, row 2
    TrustThree, ///< SSTrustThreeTabs, the three-tab strip, row 3
    TrustTwo,   ///< SSTrustTwoTabs, the two-tab strip, row 3
};
inline constexpr int kStripCount = 9;

struct StripDef {
    Strip strip;
    const char* name;
    int row;             ///< 1 to 3 under the grid
    bool leftIsGridLeft; ///< its left follows the grid's; else it keeps its own
    int ownLeftTwips;    ///< its own left edge
    int heightTwips;     ///< never changed
    std::span<const char* const> tabs;
};

/// The strips in the order of Strip.
std::span<const StripDef> strips();
const StripDef& strip(Strip s);

/// How an Edit menu item treats one strip.
enum class StripStep {
    LeaveAlone,
    Hide,
    ShowAndSelect, ///< show it, then select the item's tab on it
    SelectOnly,    ///< select the item's tab without showing it (the trust family strip)
    HideAndSelect, ///< hide it, then select a tab on it (the trust sub-strip not on view)
};

/// The Edit menu's submenus, in the menu's order.
enum class Submenu {
    None, ///< directly in the Edit menu
    Estate,
    Gift,
    TrustCRA,
    TrustCRU,
    TrustPIF,
    TrustCLA,
    TrustCLU,
    Grantor,
    Gst,
    Annuity,
};

/// Which kind of sheet an item shows: decides the item's steps on the strips.
enum class ItemKind {
    Info,
    Estate,
    EstateGraph,
    Gift,
    TrustThree,
    TrustTwo,
    Grantor,
    Annuity,
    Gst
};

/// One worksheet item of the Edit menu and the sheet it shows.
struct SheetItem {
    int sheet;
    int generalTab;
    int groupTab;     ///< the tab on the item's group strip (the family tab for a trust item)
    int shownSubTab;  ///< trust items: the tab on the sub-strip it shows; else -1
    int hiddenSubTab; ///< trust items: the tab on the sub-strip it hides; else -1
    ItemKind kind;
    Submenu submenu;
    const char* control; ///< the menu item's name, mnuEditInfo ...
    const char* caption;
    bool showActiveCell; ///< after the switch: ShowActiveCell
    bool leftCol2;       ///< then LeftCol := 2
};

/// The 35 items in the sheet table's order.
std::span<const SheetItem> sheetItems();
/// The item of a sheet, or null for the sheets without one (3, 4, 28).
const SheetItem* itemOfSheet(int sheet);

/// The step of an item on a strip (never the general strip, which it selects first).
StripStep stepOn(ItemKind kind, Strip s);
/// The order in which an item sets the strips.
inline constexpr std::array<Strip, 8> kItemStripOrder = {
    Strip::Estate,  Strip::Trust,   Strip::TrustTwo, Strip::TrustThree,
    Strip::Grantor, Strip::Annuity, Strip::Gst,      Strip::Gift};

/// The group strip of a general tab 1 to 6 (the trust family strip for 3).
Strip groupStripOf(int generalTab);

// --- the sheets behind the tabs --------------------------------------------------------------

/// The sheet of each tab of the estate, gift, grantor, annuity and GST strips.
int sheetOfGroupTab(Strip s, int tab);
/// The trust sheet of a family (0 to 4) and a three-tab strip's tab (0 to 2); 0 for the pooled
/// income funds' term of years, which has no sheet.
int trustSheet(int family, int threeTab);

// --- the toolbar -------------------------------------------------------------------------------

/// A placed tool: its position from the left, the number its key carries ("TOOL0017") and
/// what it does.
struct ToolDef {
    int position;
    int number;
    const char* caption;
};
inline constexpr int kToolDefinitions = 21; ///< TOOL0000 to TOOL0020
std::span<const ToolDef> placedTools();
/// Tool numbers of the placed tools.
namespace Tool {
inline constexpr int Open = 0, Print = 1, Help = 10, ReinstateFormula = 11, New = 17, Save = 18,
                     RecalcTrust = 19, Navigator = 20;
}

} // namespace dnmc::nav
