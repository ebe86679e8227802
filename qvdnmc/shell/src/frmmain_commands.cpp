// frmMain: the sheet navigation (the Edit menu's worksheet items and the nine tab strips), the
// toolbar, the Help menu and the rates button.
#include "dnmc/case/sheets.h"
#include "dnmc/shell/frmabout.h"
#include "dnmc/shell/frmmain.h"
#include "dnmc/shell/helpcalls.h"
#include "dnmc/shell/ratespage.h"
#include "dnmc/shell/tabstrip.h"
#include "dnmc/worksheet/worksheet.h"
#include "wbview/f1book.h"

namespace dnmc {

using nav::Strip;

namespace {
/// The strips whose TabsShown a group strip's click clears (all hidden at that moment).
std::span<const Strip> tabsShownClearedBy(Strip s) {
    static const Strip estate[] = {Strip::TrustTwo, Strip::TrustThree, Strip::Grantor,
                                   Strip::Annuity, Strip::Gst};
    static const Strip giftOrGst[] = {Strip::TrustTwo, Strip::TrustThree, Strip::Grantor};
    static const Strip annuity[] = {Strip::TrustTwo, Strip::TrustThree, Strip::Grantor, Strip::Gst};
    switch (s) {
    case Strip::Estate:
        return estate;
    case Strip::Gift:
    case Strip::Gst:
        return giftOrGst;
    case Strip::Annuity:
        return annuity;
    default:
        return {};
    }
}
} // namespace

void frmMain::showStrip(TabStrip& s, bool shown) {
    s.Visible(shown);
    s.TabsShown(shown);
}

void frmMain::setSheet(int sheet) {
    F1Book1->Sheet(sheet);
    // Switching the sheet moves no selection, so the grid reports none: Reinstate Formula and
    // Recalc Trust are set here for the sheet and cell now on view, as a selection move sets
    // them.
    m_worksheet->MenuEnableCheck();
}

void frmMain::armFocusTimer(int ms) {
    if (!m_ended) {
        m_focusFailures = 0;
        tmrMain.arm(ms);
    }
}

// --- menus ---------------------------------------------------------------------------------------

// Opening the Edit or Help menu: no command chosen from it meets the splash window or an open
// in-cell edit.
void frmMain::mnuEdit_Click() {
    CloseSplash();
    if (ctx.YellowCellEditing) {
        F1Book1->CancelEdit();
    }
    F1Book1->EndEdit();
}

void frmMain::mnuHelp_Click() {
    mnuEdit_Click();
}

void frmMain::mnuHelpContents_Click() {
    ShowHelpContents(ctx, this);
}

void frmMain::mnuHelpSearch_Click() {
    ShowHelpSearch(ctx, this);
}

void frmMain::ShowSheetHelp() {
    // The grid's context follows the sheet on view, however the user got there: the tab
    // strips and the Edit menu change the sheet without moving the selection.
    m_worksheet->SetHelpIDs();
    ShowHelpContext(ctx, this, F1Book1->HelpContextID());
}

void frmMain::mnuHelpAbout_Click() {
    frmAbout about(
        ctx, [this](QWidget* owner) { CallGetAppInfo(owner); }, this);
    about.exec();
}

void frmMain::mnuEditItem_Click(const nav::SheetItem& item) {
    // Selecting another general tab runs its handler at once, for the sheet still on view.
    SSGeneralTabs->CurrentTab(item.generalTab);
    for (Strip s : nav::kItemStripOrder) {
        TabStrip& tabs = strip(s);
        const bool subStrip = s == Strip::TrustThree || s == Strip::TrustTwo;
        switch (nav::stepOn(item.kind, s)) {
        case nav::StripStep::LeaveAlone:
            break;
        case nav::StripStep::Hide:
            showStrip(tabs, false);
            break;
        case nav::StripStep::ShowAndSelect:
            showStrip(tabs, true);
            tabs.CurrentTab(subStrip ? item.shownSubTab : item.groupTab);
            break;
        case nav::StripStep::SelectOnly:
            tabs.CurrentTab(item.groupTab);
            break;
        case nav::StripStep::HideAndSelect:
            showStrip(tabs, false);
            tabs.CurrentTab(item.hiddenSubTab);
            break;
        }
    }
    setSheet(item.sheet);
    if (item.showActiveCell) {
        F1Book1->ShowActiveCell();
    }
    if (item.leftCol2) {
        F1Book1->LeftCol(2);
    }
}

// --- the tab strips ------------------------------------------------------------------------------

void frmMain::SSGeneralTabs_TabClick() {
    const int group = SSGeneralTabs->CurrentTab();
    const int estateTab = SSEstateTabs->CurrentTab();
    // Shows the group's strip and hides the seven other strips of rows 2 and 3.
    const auto onlyGroup = [this](Strip shown) {
        for (Strip s : nav::kItemStripOrder) {
            showStrip(strip(s), s == shown);
        }
    };
    switch (group) {
    case 0:
        for (Strip s : nav::kItemStripOrder) {
            showStrip(strip(s), false);
        }
        setSheet(sheets::Info);
        break;
    case 1:
        // The estate group reopens where the user left it.
        onlyGroup(Strip::Estate);
        setSheet(nav::sheetOfGroupTab(Strip::Estate, estateTab));
        break;
    case 2:
        onlyGroup(Strip::Gift);
        SSGiftTabs->CurrentTab(0);
        setSheet(sheets::GiftTax);
        break;
    case 3: {
        showStrip(*SSEstateTabs, false);
        showStrip(*SSTrustTabs, true);
        for (Strip s : {Strip::Grantor, Strip::Annuity, Strip::Gst, Strip::Gift}) {
            showStrip(strip(s), false);
        }
        const int sheet = F1Book1->Sheet();
        const nav::SheetItem* item = nav::itemOfSheet(sheet);
        if (sheet >= sheets::CRA_One && sheet <= sheets::CLU_Trm) {
            // The strips come in line with the trust sheet on view.
            showStrip(*SSTrustTwoTabs, false);
            showStrip(*SSTrustThreeTabs, true);
            SSTrustTabs->CurrentTab(item->groupTab);
            SSTrustThreeTabs->CurrentTab(item->shownSubTab);
        } else if (sheet == sheets::PIF_One || sheet == sheets::PIF_Two) {
            showStrip(*SSTrustTwoTabs, true);
            showStrip(*SSTrustThreeTabs, false);
            SSTrustTabs->CurrentTab(2);
            SSTrustTwoTabs->CurrentTab(sheet == sheets::PIF_One ? 0 : 1);
        } else {
            showStrip(*SSTrustTwoTabs, false);
            showStrip(*SSTrustThreeTabs, true);
            SSTrustTabs->CurrentTab(0);
            SSTrustThreeTabs->CurrentTab(0);
            setSheet(sheets::CRA_One);
            F1Book1->ShowActiveCell();
            F1Book1->LeftCol(2);
        }
        break;
    }
    case 4: {
        onlyGroup(Strip::Grantor);
        const int sheet = F1Book1->Sheet();
        if (sheet == sheets::GRU_Trm || sheet == sheets::PRT) {
            SSGrantorTabs->CurrentTab(sheet - sheets::GRA_Trm);
        } else {
            SSGrantorTabs->CurrentTab(0);
            setSheet(sheets::GRA_Trm);
            F1Book1->ShowActiveCell();
        }
        break;
    }
    case 5: {
        onlyGroup(Strip::Annuity);
        const int sheet = F1Book1->Sheet();
        if (sheet == sheets::RetLifeEstate || sheet == sheets::AnnuPybl_Trm ||
            sheet == sheets::AnnuPybl_One) {
            SSAnnuityTabs->CurrentTab(sheet == sheets::RetLifeEstate  ? 0
                                      : sheet == sheets::AnnuPybl_Trm ? 2
                                                                      : 1);
        } else {
            SSAnnuityTabs->CurrentTab(0);
            setSheet(sheets::RetLifeEstate);
            F1Book1->ShowActiveCell();
        }
        break;
    }
    case 6: {
        onlyGroup(Strip::Gst);
        const int sheet = F1Book1->Sheet();
        int tab = -1;
        for (int t = 0; t < static_cast<int>(nav::strip(Strip::Gst).tabs.size()); ++t) {
            if (nav::sheetOfGroupTab(Strip::Gst, t) == sheet) {
                tab = t;
            }
        }
        if (tab >= 0) {
            SSGstTabs->CurrentTab(tab);
        } else {
            SSGstTabs->CurrentTab(0);
            setSheet(sheets::DirectSkip);
            F1Book1->ShowActiveCell();
        }
        break;
    }
    default:
        break;
    }
    armFocusTimer();
}

void frmMain::SSTrustTabs_TabClick() {
    const int family = SSTrustTabs->CurrentTab();
    const int twoTab = SSTrustTwoTabs->CurrentTab();
    const int threeTab = SSTrustThreeTabs->CurrentTab();
    int sheet = 0;
    if (family != 2) {
        // The three-tab strip's kept tab chooses one life, two lives or a term of years in the
        // new family.
        showStrip(*SSTrustTwoTabs, false);
        showStrip(*SSTrustThreeTabs, true);
        sheet = nav::trustSheet(family, threeTab);
    } else if (SSTrustThreeTabs->TabsShown()) {
        showStrip(*SSTrustTwoTabs, true);
        showStrip(*SSTrustThreeTabs, false);
        SSTrustTwoTabs->CurrentTab(threeTab == 1 ? 1 : 0);
        sheet = threeTab == 1 ? 24 : 23;
    } else {
        sheet = twoTab == 1 ? 24 : 23; // the two-tab strip is the one on view
    }
    setSheet(sheet);
    armFocusTimer();
}

void frmMain::SSTrustThreeTabs_TabClick() {
    const int threeTab = SSTrustThreeTabs->CurrentTab();
    const int family = SSTrustTabs->CurrentTab();
    if (threeTab == 0 || threeTab == 1) {
        SSTrustTwoTabs->CurrentTab(threeTab); // the two-tab strip follows One Life, Two Lives
    }
    if (const int sheet = nav::trustSheet(family, threeTab)) {
        setSheet(sheet);
    }
    armFocusTimer();
}

void frmMain::SSTrustTwoTabs_TabClick() {
    if (SSTrustTwoTabs->CurrentTab() == 1) {
        SSTrustThreeTabs->CurrentTab(1);
        setSheet(24);
    } else {
        SSTrustThreeTabs->CurrentTab(0);
        setSheet(23);
    }
    armFocusTimer();
}

void frmMain::groupStrip_TabClick(Strip s) {
    for (Strip cleared : tabsShownClearedBy(s)) {
        strip(cleared).TabsShown(false);
    }
    const int tab = strip(s).CurrentTab();
    setSheet(nav::sheetOfGroupTab(s, tab));
    if (s == Strip::Estate && tab == 4) {
        F1Book1->DefinedName("dPrinting", "False"); // the graphics sheet
    }
    armFocusTimer();
}

// --- the toolbar and the rates button
// --------------------------------------------------------------

void frmMain::SSToolbar2_ToolClick(int tool) {
    // What opening a menu does: no tool's command meets the splash or an open edit.
    mnuEdit_Click();
    switch (tool) {
    case nav::Tool::New:
        call(commands.mnuFileNew_Click);
        break;
    case nav::Tool::Open:
        call(commands.mnuFileOpen_Click);
        break;
    case nav::Tool::Save:
        call(commands.mnuFileSave_Click);
        break;
    case nav::Tool::Print:
        call(commands.mnuFilePrint_Click);
        break;
    case nav::Tool::ReinstateFormula:
        call(commands.mnuEditDeOverride_Click);
        break;
    case nav::Tool::RecalcTrust:
        call(commands.mnuEditRecalcTrust_Click);
        break;
    case nav::Tool::Navigator:
        mnuShowWordDocs();
        break;
    case nav::Tool::Help:
        ShowSheetHelp();
        break;
    default:
        break;
    }
}

void frmMain::btnLinkto7520Rates_Click() {
    const std::string address = RatesPageAddress();
    // The desktop's web browser by its full path, the address as its one argument.
    const std::string browser = m_ui.associatedBrowser();
    if (browser.empty() || browser.front() != '/') {
        m_ui.messageBox({"Could not find associated Browser", "Browser Not Found", ui::Buttons::OK,
                         ui::Icon::Exclamation});
        return;
    }
    if (!m_ui.startProgram(browser, {address})) {
        m_ui.messageBox(
            {"Web Page not Opened", "URL Failed", ui::Buttons::OK, ui::Icon::Exclamation});
    }
}

} // namespace dnmc
