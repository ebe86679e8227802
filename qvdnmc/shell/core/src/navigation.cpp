#include "dnmc/shell/navigation.h"

#include <stdexcept>
#include <string>

namespace dnmc::nav {

namespace {

constexpr const char* kGeneralTabs[] = {"Info",
                                        "Estate Tax",
                                        "Gift Tax",
                                        "Charitable Trusts",
                                        "Grantor Trusts",
                                        "Annuities / Life Estate",
                                        "Generation Skipping"};
constexpr const char* kEstateTabs[] = {
    "Estate Tax Worksheet",         "Proof Screens", "Rates and Exclusion Amount",
    "Maximum Credit for State Tax", "Graphics",      "Section 303"};
constexpr const char* kGiftTabs[] = {"Gift Tax", "Net Gift Calculation"};
constexpr const char* kTrustTabs[] = {"Remainder Annuity Trusts", "Remainder Unitrusts",
                                      "Pooled Income Funds", "Lead Annuity Trusts",
                                      "Lead Unitrusts"};
constexpr const char* kGrantorTabs[] = {"Retained Annuity Trust", "Retained Unitrust",
                                        "Personal Residence Trust"};
constexpr const char* kAnnuityTabs[] = {"Retained Life Estate", "Annuity Payable - Life",
                                        "Annuity Payable - Term of Years"};
constexpr const char* kGstTabs[] = {"Direct skip inclusion ratio", "Trust Inclusion Ratio",
                                    "Total Cost of GST",           "GST Calculation",
                                    "Exemption Allocation",        "Allocate Expenses"};
constexpr const char* kThreeTabs[] = {"One Life", "Two Lives", "Term of Years"};
constexpr const char* kTwoTabs[] = {"One Life", "Two Lives"};

// strip, name, row, left follows the grid's, own left, height, tabs
const StripDef kStrips[kStripCount] = {
    {Strip::General, "SSGeneralTabs", 1, false, 0, 270, kGeneralTabs},
    {Strip::Estate, "SSEstateTabs", 2, false, 15, 255, kEstateTabs},
    {Strip::Gift, "SSGiftTabs", 2, true, 0, 276, kGiftTabs},
    {Strip::Trust, "SSTrustTabs", 2, true, 0, 285, kTrustTabs},
    {Strip::Grantor, "SSGrantorTabs", 2, true, 0, 270, kGrantorTabs},
    {Strip::Annuity, "SSAnnuityTabs", 2, true, 0, 270, kAnnuityTabs},
    {Strip::Gst, "SSGstTabs", 2, true, 0, 270, kGstTabs},
    {Strip::TrustThree, "SSTrustThreeTabs", 3, false, 0, 270, kThreeTabs},
    {Strip::TrustTwo, "SSTrustTwoTabs", 3, false, 0, 270, kTwoTabs},
};

using K = ItemKind;
using M = Submenu;

// sheet, general tab, group tab, shown sub-strip tab, hidden sub-strip tab, kind, submenu,
// control, caption, ShowActiveCell, LeftCol 2
const SheetItem kItems[] = {
    {1, 0, -1, -1, -1, K::Info, M::None, "mnuEditInfo", "&Info tab", false, false},
    {2, 1, 0, -1, -1, K::Estate, M::Estate, "mnuEditEstateWorksheet", "&Estate Tax Worksheet",
     false, false},
    {5, 1, 1, -1, -1, K::Estate, M::Estate, "mnuEditEstateProof", "&Proof", false, false},
    {6, 1, 2, -1, -1, K::Estate, M::Estate, "mnuEditEstateUnifRate", "&Unified Rate Table", false,
     false},
    {7, 1, 3, -1, -1, K::Estate, M::Estate, "mnuEditEstateMaxCred", "&Maximum Credit for State Tax",
     false, false},
    {29, 1, 4, -1, -1, K::EstateGraph, M::Estate, "mnuEditEstateGraph", "&Graphics", false, false},
    {37, 1, 5, -1, -1, K::Estate, M::Estate, "mnuEditSec303", "&Section 303 Redemption", false,
     false},
    {8, 2, 0, -1, -1, K::Gift, M::Gift, "mnuEditGiftTax", "Gift Tax", false, false},
    {35, 2, 1, -1, -1, K::Gift, M::Gift, "mnuEditNetG", "Net Gift Calculation", false, false},
    {11, 3, 0, 0, 0, K::TrustThree, M::TrustCRA, "mnuEditTrustsCRA_One", "&One Life", true, true},
    {12, 3, 0, 1, 1, K::TrustThree, M::TrustCRA, "mnuEditTrustsCRA_Two", "&Two Lives", true, true},
    {13, 3, 0, 2, 0, K::TrustThree, M::TrustCRA, "mnuEditTrustsCRA_Term", "Term of &Years", true,
     true},
    {14, 3, 1, 0, 0, K::TrustThree, M::TrustCRU, "mnuEditTrustsCRU_One", "&One Life", true, true},
    {15, 3, 1, 1, 1, K::TrustThree, M::TrustCRU, "mnuEditTrustsCRU_Two", "&Two Lives", true, true},
    {16, 3, 1, 2, 0, K::TrustThree, M::TrustCRU, "mnuEditTrustsCRU_Term", "Term of &Years", true,
     true},
    {23, 3, 2, 0, 0, K::TrustTwo, M::TrustPIF, "mnuEditTrustsPIF_One", "&One Life", true, true},
    {24, 3, 2, 1, 1, K::TrustTwo, M::TrustPIF, "mnuEditTrustsPIF_Two", "&Two Lives", true, true},
    {17, 3, 3, 0, 0, K::TrustThree, M::TrustCLA, "mnuEditTrustsCLA_One", "&One Life", true, true},
    {18, 3, 3, 1, 1, K::TrustThree, M::TrustCLA, "mnuEditTrustsCLA_Two", "&Two Lives", true, true},
    {19, 3, 3, 2, 0, K::TrustThree, M::TrustCLA, "mnuEditTrustsCLA_Term", "Term of &Years", true,
     true},
    {20, 3, 4, 0, 0, K::TrustThree, M::TrustCLU, "mnuEditTrustsCLU_One", "&One Life", true, true},
    {21, 3, 4, 1, 1, K::TrustThree, M::TrustCLU, "mnuEditTrustsCLU_Two", "&Two Lives", true, true},
    {22, 3, 4, 2, 0, K::TrustThree, M::TrustCLU, "mnuEditTrustsCLU_Term", "Term of &Years", true,
     true},
    {25, 4, 0, -1, -1, K::Grantor, M::Grantor, "mnuEditGrantorGRA",
     "Grantor Retained &Annuity Trust", true, false},
    {26, 4, 1, -1, -1, K::Grantor, M::Grantor, "mnuEditGrantorGRU", "Grantor Retained &Unitrust",
     false, false},
    {27, 4, 2, -1, -1, K::Grantor, M::Grantor, "mnuEditGrantorGRI", "Personal &Residence Trust",
     false, false},
    {30, 5, 0, -1, -1, K::Annuity, M::None, "mnuEditRetLifeEstate", "Retained Life Estate", true,
     true},
    {32, 5, 1, -1, -1, K::Annuity, M::Annuity, "mnuEditAnnuityLife", "Annuity Payable for Life",
     true, true},
    {31, 5, 2, -1, -1, K::Annuity, M::Annuity, "mnuEditAnnuityTerm",
     "Annuity Payable for Term of Years", true, true},
    {9, 6, 0, -1, -1, K::Gst, M::Gst, "mnuEditDirSkip", "Direct &Skip Inclusion Ratio", false,
     false},
    {10, 6, 1, -1, -1, K::Gst, M::Gst, "mnuEditTrustIR", "&Trust Inclusion Ratio", false, false},
    {34, 6, 2, -1, -1, K::Gst, M::Gst, "mnuEditTotalGST", "Total Cost of GST", false, false},
    {33, 6, 3, -1, -1, K::Gst, M::Gst, "mnuEditGSTtax", "GST Calculation", false, false},
    {36, 6, 4, -1, -1, K::Gst, M::Gst, "mnuEditGSTexempt", "Exemption Allocation", false, false},
    {38, 6, 5, -1, -1, K::Gst, M::Gst, "mnuEditTaxTerm", "Allocate Expenses", false, false},
};

using S = StripStep;
// Steps by kind, in the order of kItemStripOrder: estate, trust family, two-tab, three-tab,
// grantor, annuity, GST, gift.
struct KindSteps {
    ItemKind kind;
    StripStep steps[8];
};
const KindSteps kSteps[] = {
    {K::Info, {S::Hide, S::Hide, S::Hide, S::Hide, S::Hide, S::Hide, S::Hide, S::LeaveAlone}},
    {K::Estate,
     {S::ShowAndSelect, S::Hide, S::Hide, S::Hide, S::Hide, S::Hide, S::Hide, S::LeaveAlone}},
    {K::EstateGraph,
     {S::ShowAndSelect, S::Hide, S::Hide, S::Hide, S::Hide, S::Hide, S::LeaveAlone, S::LeaveAlone}},
    {K::Gift, {S::Hide, S::Hide, S::Hide, S::Hide, S::Hide, S::Hide, S::Hide, S::ShowAndSelect}},
    {K::TrustThree,
     {S::Hide, S::SelectOnly, S::HideAndSelect, S::ShowAndSelect, S::Hide, S::Hide, S::Hide,
      S::LeaveAlone}},
    {K::TrustTwo,
     {S::Hide, S::SelectOnly, S::ShowAndSelect, S::HideAndSelect, S::Hide, S::Hide, S::Hide,
      S::LeaveAlone}},
    {K::Grantor,
     {S::Hide, S::Hide, S::Hide, S::Hide, S::ShowAndSelect, S::Hide, S::Hide, S::LeaveAlone}},
    {K::Annuity,
     {S::Hide, S::LeaveAlone, S::Hide, S::Hide, S::Hide, S::ShowAndSelect, S::Hide, S::LeaveAlone}},
    {K::Gst,
     {S::Hide, S::Hide, S::Hide, S::Hide, S::Hide, S::Hide, S::ShowAndSelect, S::LeaveAlone}},
};

constexpr int kEstateSheets[] = {2, 5, 6, 7, 29, 37};
constexpr int kGiftSheets[] = {8, 35};
constexpr int kGrantorSheets[] = {25, 26, 27};
constexpr int kAnnuitySheets[] = {30, 32, 31};
constexpr int kGstSheets[] = {9, 10, 34, 33, 36, 38};
// By family (0 to 4) and three-tab strip's tab (0 to 2); 0 where there is no sheet.
constexpr int kTrustSheets[5][3] = {
    {11, 12, 13}, {14, 15, 16}, {23, 24, 0}, {17, 18, 19}, {20, 21, 22}};

const ToolDef kTools[] = {
    {0, Tool::New, "New"},
    {1, Tool::Open, "Open"},
    {2, Tool::Save, "Save"},
    {3, Tool::Print, "Print"},
    {4, Tool::ReinstateFormula, "Reinstate Formula"},
    {5, Tool::RecalcTrust, "Recalc Trust"},
    {6, Tool::Navigator, "Presentation Navigator"},
    {7, Tool::Help, "Help"},
};

template <std::size_t N> int sheetAt(const int (&sheets)[N], int tab) {
    if (tab < 0 || tab >= static_cast<int>(N)) {
        throw std::out_of_range("no tab " + std::to_string(tab) + " on this strip");
    }
    return sheets[tab];
}

} // namespace

std::span<const StripDef> strips() {
    return kStrips;
}

const StripDef& strip(Strip s) {
    return kStrips[static_cast<int>(s)];
}

std::span<const SheetItem> sheetItems() {
    return kItems;
}

const SheetItem* itemOfSheet(int sheet) {
    for (const SheetItem& item : kItems) {
        if (item.sheet == sheet) {
            return &item;
        }
    }
    return nullptr;
}

StripStep stepOn(ItemKind kind, Strip s) {
    for (const KindSteps& row : kSteps) {
        if (row.kind != kind) {
            continue;
        }
        for (std::size_t i = 0; i < kItemStripOrder.size(); ++i) {
            if (kItemStripOrder[i] == s) {
                return row.steps[i];
            }
        }
    }
    throw std::logic_error("no step for this strip");
}

Strip groupStripOf(int generalTab) {
    switch (generalTab) {
    case 1:
        return Strip::Estate;
    case 2:
        return Strip::Gift;
    case 3:
        return Strip::Trust;
    case 4:
        return Strip::Grantor;
    case 5:
        return Strip::Annuity;
    case 6:
        return Strip::Gst;
    default:
        throw std::out_of_range("the general tab " + std::to_string(generalTab) +
                                " has no group strip");
    }
}

int sheetOfGroupTab(Strip s, int tab) {
    switch (s) {
    case Strip::Estate:
        return sheetAt(kEstateSheets, tab);
    case Strip::Gift:
        return sheetAt(kGiftSheets, tab);
    case Strip::Grantor:
        return sheetAt(kGrantorSheets, tab);
    case Strip::Annuity:
        return sheetAt(kAnnuitySheets, tab);
    case Strip::Gst:
        return sheetAt(kGstSheets, tab);
    default:
        throw std::logic_error("this strip's tabs have no sheets of their own");
    }
}

int trustSheet(int family, int threeTab) {
    if (family < 0 || family > 4 || threeTab < 0 || threeTab > 2) {
        throw std::out_of_range("no trust sheet for this family and tab");
    }
    return kTrustSheets[family][threeTab];
}

std::span<const ToolDef> placedTools() {
    return kTools;
}

} // namespace dnmc::nav
