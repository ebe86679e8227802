/*
 * Holds the constant tables behind the navigation declarations and the lookups over them. These
 * are the nine strip definitions, the Edit menu's 35 worksheet items, each item kind's steps on
 * the strips, the sheets behind each group strip's tabs, the trust sheet grid and the placed
 * tools. strip() indexes the strip table by the enum's value, and stepOn finds a kind's row and
 * then the column given by the strip's place in kItemStripOrder. Inputs with no entry throw
 * std::out_of_range or std::logic_error; the only input that yields a value of 0 is the trust
 * grid's one empty cell.
 */
#include "dnmc/shell/navigation.h"

#include "dnmc/case/sheets.h"

#include <stdexcept>
#include <string>

namespace dnmc::nav {

namespace {

// Index 0 is the Info tab, which has no group strip; indices 1 to 6 are the general tabs that
// groupStripOf maps and that the items carry as generalTab.
constexpr const char* kGeneralTabs[] = {"Info",
                                        "Estate Tax",
                                        "Gift Tax",
                                        "Charitable Trusts",
                                        "Grantor Trusts",
                                        "Annuities / Life Estate",
                                        "Generation Skipping"};
// The order must match kEstateSheets, because a tab's index on this strip is also its index there
// and the estate items' groupTab.
constexpr const char* kEstateTabs[] = {
    "Estate Tax Worksheet",         "Proof Screens", "Rates and Exclusion Amount",
    "Maximum Credit for State Tax", "Graphics",      "Section 303"};
// Tab 0 and tab 1 lead to GiftTax and NetG in kGiftSheets.
constexpr const char* kGiftTabs[] = {"Gift Tax", "Net Gift Calculation"};
// A tab's index here is the trust family 0 to 4, which trustSheet uses as its row and the trust
// items use as groupTab.
constexpr const char* kTrustTabs[] = {"Remainder Annuity Trusts", "Remainder Unitrusts",
                                      "Pooled Income Funds", "Lead Annuity Trusts",
                                      "Lead Unitrusts"};
// The index matches kGrantorSheets: 0 GRA_Trm, 1 GRU_Trm, 2 PRT.
constexpr const char* kGrantorTabs[] = {"Retained Annuity Trust", "Retained Unitrust",
                                        "Personal Residence Trust"};
// The index matches kAnnuitySheets, with the retained life estate at 0.
constexpr const char* kAnnuityTabs[] = {"Retained Life Estate", "Annuity Payable - Life",
                                        "Annuity Payable - Term of Years"};
// The six tabs line up with the six sheets of kGstSheets, DirectSkip to TaxTerm.
constexpr const char* kGstTabs[] = {"Direct skip inclusion ratio", "Trust Inclusion Ratio",
                                    "Total Cost of GST",           "GST Calculation",
                                    "Exemption Allocation",        "Allocate Expenses"};
// A tab's index is trustSheet's second argument; tab 2, term of years, has a sheet for every
// family but the pooled income funds.
constexpr const char* kThreeTabs[] = {"One Life", "Two Lives", "Term of Years"};
// The pooled income items (kind TrustTwo) show this strip, because their family has no
// term-of-years sheet.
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
    {sheets::Info, 0, -1, -1, -1, K::Info, M::None, "mnuEditInfo", "&Info tab", false, false},
    {sheets::EstateTax, 1, 0, -1, -1, K::Estate, M::Estate, "mnuEditEstateWorksheet",
     "&Estate Tax Worksheet", false, false},
    {sheets::Proof, 1, 1, -1, -1, K::Estate, M::Estate, "mnuEditEstateProof", "&Proof", false,
     false},
    {sheets::UnifRate, 1, 2, -1, -1, K::Estate, M::Estate, "mnuEditEstateUnifRate",
     "&Unified Rate Table", false, false},
    {sheets::MaxCredStTax, 1, 3, -1, -1, K::Estate, M::Estate, "mnuEditEstateMaxCred",
     "&Maximum Credit for State Tax", false, false},
    {sheets::EstateGraph, 1, 4, -1, -1, K::EstateGraph, M::Estate, "mnuEditEstateGraph",
     "&Graphics", false, false},
    {sheets::Sec303, 1, 5, -1, -1, K::Estate, M::Estate, "mnuEditSec303", "&Section 303 Redemption",
     false, false},
    {sheets::GiftTax, 2, 0, -1, -1, K::Gift, M::Gift, "mnuEditGiftTax", "Gift Tax", false, false},
    {sheets::NetG, 2, 1, -1, -1, K::Gift, M::Gift, "mnuEditNetG", "Net Gift Calculation", false,
     false},
    {sheets::CRA_One, 3, 0, 0, 0, K::TrustThree, M::TrustCRA, "mnuEditTrustsCRA_One", "&One Life",
     true, true},
    {sheets::CRA_Two, 3, 0, 1, 1, K::TrustThree, M::TrustCRA, "mnuEditTrustsCRA_Two", "&Two Lives",
     true, true},
    {sheets::CRA_Trm, 3, 0, 2, 0, K::TrustThree, M::TrustCRA, "mnuEditTrustsCRA_Term",
     "Term of &Years", true, true},
    {sheets::CRU_One, 3, 1, 0, 0, K::TrustThree, M::TrustCRU, "mnuEditTrustsCRU_One", "&One Life",
     true, true},
    {sheets::CRU_Two, 3, 1, 1, 1, K::TrustThree, M::TrustCRU, "mnuEditTrustsCRU_Two", "&Two Lives",
     true, true},
    {sheets::CRU_Trm, 3, 1, 2, 0, K::TrustThree, M::TrustCRU, "mnuEditTrustsCRU_Term",
     "Term of &Years", true, true},
    {sheets::PIF_One, 3, 2, 0, 0, K::TrustTwo, M::TrustPIF, "mnuEditTrustsPIF_One", "&One Life",
     true, true},
    {sheets::PIF_Two, 3, 2, 1, 1, K::TrustTwo, M::TrustPIF, "mnuEditTrustsPIF_Two", "&Two Lives",
     true, true},
    {sheets::CLA_One, 3, 3, 0, 0, K::TrustThree, M::TrustCLA, "mnuEditTrustsCLA_One", "&One Life",
     true, true},
    {sheets::CLA_Two, 3, 3, 1, 1, K::TrustThree, M::TrustCLA, "mnuEditTrustsCLA_Two", "&Two Lives",
     true, true},
    {sheets::CLA_Trm, 3, 3, 2, 0, K::TrustThree, M::TrustCLA, "mnuEditTrustsCLA_Term",
     "Term of &Years", true, true},
    {sheets::CLU_One, 3, 4, 0, 0, K::TrustThree, M::TrustCLU, "mnuEditTrustsCLU_One", "&One Life",
     true, true},
    {sheets::CLU_Two, 3, 4, 1, 1, K::TrustThree, M::TrustCLU, "mnuEditTrustsCLU_Two", "&Two Lives",
     true, true},
    {sheets::CLU_Trm, 3, 4, 2, 0, K::TrustThree, M::TrustCLU, "mnuEditTrustsCLU_Term",
     "Term of &Years", true, true},
    {sheets::GRA_Trm, 4, 0, -1, -1, K::Grantor, M::Grantor, "mnuEditGrantorGRA",
     "Grantor Retained &Annuity Trust", true, false},
    {sheets::GRU_Trm, 4, 1, -1, -1, K::Grantor, M::Grantor, "mnuEditGrantorGRU",
     "Grantor Retained &Unitrust", false, false},
    {sheets::PRT, 4, 2, -1, -1, K::Grantor, M::Grantor, "mnuEditGrantorGRI",
     "Personal &Residence Trust", false, false},
    {sheets::RetLifeEstate, 5, 0, -1, -1, K::Annuity, M::None, "mnuEditRetLifeEstate",
     "Retained Life Estate", true, true},
    {sheets::AnnuPybl_One, 5, 1, -1, -1, K::Annuity, M::Annuity, "mnuEditAnnuityLife",
     "Annuity Payable for Life", true, true},
    {sheets::AnnuPybl_Trm, 5, 2, -1, -1, K::Annuity, M::Annuity, "mnuEditAnnuityTerm",
     "Annuity Payable for Term of Years", true, true},
    {sheets::DirectSkip, 6, 0, -1, -1, K::Gst, M::Gst, "mnuEditDirSkip",
     "Direct &Skip Inclusion Ratio", false, false},
    {sheets::TrustIR, 6, 1, -1, -1, K::Gst, M::Gst, "mnuEditTrustIR", "&Trust Inclusion Ratio",
     false, false},
    {sheets::TotalGST, 6, 2, -1, -1, K::Gst, M::Gst, "mnuEditTotalGST", "Total Cost of GST", false,
     false},
    {sheets::GSTtax, 6, 3, -1, -1, K::Gst, M::Gst, "mnuEditGSTtax", "GST Calculation", false,
     false},
    {sheets::GSTexempt, 6, 4, -1, -1, K::Gst, M::Gst, "mnuEditGSTexempt", "Exemption Allocation",
     false, false},
    {sheets::TaxTerm, 6, 5, -1, -1, K::Gst, M::Gst, "mnuEditTaxTerm", "Allocate Expenses", false,
     false},
};

using S = StripStep;
// Steps by kind, in the order of kItemStripOrder: estate, trust family, two-tab, three-tab,
// grantor, annuity, GST, gift.
struct KindSteps {
    // The kind this row serves; each of the nine kinds has exactly one row in kSteps.
    ItemKind kind;
    // Entry i is the step on strip kItemStripOrder[i]; for example, entry 3 is the three-tab
    // strip.
    StripStep steps[8];
};
// Estate and EstateGraph differ only in the GST column, which EstateGraph leaves alone. Annuity
// leaves the trust family strip alone, and only Gift touches the gift strip. TrustThree and
// TrustTwo each show their own sub-strip and hide and select the other.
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

// Indexed by the estate strip's tab, which is also the groupTab of the estate items: EstateTax is
// 0 and Sec303 is 5.
constexpr int kEstateSheets[] = {sheets::EstateTax,    sheets::Proof,       sheets::UnifRate,
                                 sheets::MaxCredStTax, sheets::EstateGraph, sheets::Sec303};
// The sheets behind the gift strip's two tabs, in tab order.
constexpr int kGiftSheets[] = {sheets::GiftTax, sheets::NetG};
// Tab 0 is GRA_Trm, tab 1 GRU_Trm and tab 2 PRT, as in the grantor items.
constexpr int kGrantorSheets[] = {sheets::GRA_Trm, sheets::GRU_Trm, sheets::PRT};
// The sheets behind the annuity strip's three tabs, in tab order.
constexpr int kAnnuitySheets[] = {sheets::RetLifeEstate, sheets::AnnuPybl_One,
                                  sheets::AnnuPybl_Trm};
// The GST strip's six tabs in order, from groupTab 0 (DirectSkip) to 5 (TaxTerm).
constexpr int kGstSheets[] = {sheets::DirectSkip, sheets::TrustIR,   sheets::TotalGST,
                              sheets::GSTtax,     sheets::GSTexempt, sheets::TaxTerm};
// By family (0 to 4) and three-tab strip's tab (0 to 2); 0 where there is no sheet.
constexpr int kTrustSheets[5][3] = {{sheets::CRA_One, sheets::CRA_Two, sheets::CRA_Trm},
                                    {sheets::CRU_One, sheets::CRU_Two, sheets::CRU_Trm},
                                    {sheets::PIF_One, sheets::PIF_Two, 0},
                                    {sheets::CLA_One, sheets::CLA_Two, sheets::CLA_Trm},
                                    {sheets::CLU_One, sheets::CLU_Two, sheets::CLU_Trm}};

// position is the place from the left, and number is the Tool constant that forms the key, so
// position 0 holds number 17 (New). Only these eight of the kToolDefinitions numbers are placed.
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

// N is taken from the array, so each strip's bound follows its own table; for example,
// sheetAt(kGiftSheets, 2) throws because the gift table holds only two entries.
template <std::size_t N> int sheetAt(const int (&tabSheets)[N], int tab) {
    if (tab < 0 || tab >= static_cast<int>(N)) {
        throw std::out_of_range("no tab " + std::to_string(tab) + " on this strip");
    }
    return tabSheets[tab];
}

} // namespace

// All nine definitions, in Strip order.
std::span<const StripDef> strips() {
    return kStrips;
}

// The enum's value is the row, so kStrips must keep Strip's order: Strip::Gift is 2, which is
// SSGiftTabs.
const StripDef& strip(Strip s) {
    return kStrips[static_cast<int>(s)];
}

std::span<const SheetItem> sheetItems() {
    return kItems;
}

// A linear scan that returns the first item showing the sheet; the pointer refers into the static
// table.
const SheetItem* itemOfSheet(int sheet) {
    for (const SheetItem& item : kItems) {
        if (item.sheet == sheet) {
            return &item;
        }
    }
    return nullptr;
}

// The kind's row is found first, then the column at which s stands in kItemStripOrder. For
// example, stepOn(TrustTwo, TrustThree) takes column 3 and gives HideAndSelect. Strip::General has
// no column, so asking for it falls through to the throw.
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

// Tab 0 (Info), negative tabs and tabs above 6 throw, because no group strip belongs to them.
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

// Only the estate, gift, grantor, annuity and GST strips map tabs straight to sheets. The trust
// strips need both a family and a sub-strip tab, which trustSheet takes, and the general strip
// throws as well.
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

// Both indices are checked before the grid is read. trustSheet(2, 2), pooled income funds with
// term of years, returns 0.
int trustSheet(int family, int threeTab) {
    if (family < 0 || family > 4 || threeTab < 0 || threeTab > 2) {
        throw std::out_of_range("no trust sheet for this family and tab");
    }
    return kTrustSheets[family][threeTab];
}

// The eight placed tools in left-to-right order.
std::span<const ToolDef> placedTools() {
    return kTools;
}

} // namespace dnmc::nav
