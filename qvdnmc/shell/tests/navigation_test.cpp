// Sheet navigation: the Edit menu's worksheet items and the nine tab strips reach every sheet
// with the right strips shown; the toolbar runs its commands after closing the splash and
// ending an open edit; the Help menu.
#include "dnmc/casefiles/testing/craftedcase.h"
#include "dnmc/shell/frmintro.h"
#include "dnmc/shell/toolbar.h"
#include "shellfixture.h"
#include "wbcore/twips.h"
#include "wbcore/workbookdocument.h"
#include "wbcore/workbookfile.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <map>
#include <set>

using namespace dnmc;
using namespace dnmc::testing;
using nav::Strip;

namespace {

using Visible = std::map<Strip, int>; // every strip on view, with its selected tab

class Navigation : public ShellTest {
protected:
    Visible visibleStrips() {
        Visible shown;
        for (const nav::StripDef& def : nav::strips()) {
            if (main().strip(def.strip).Visible()) {
                shown[def.strip] = main().strip(def.strip).CurrentTab();
            }
        }
        return shown;
    }
    void tab(Strip s, int t) { main().strip(s).CurrentTab(t); }
    void item(int sheet) { main().worksheetItem(sheet)->trigger(); }
};

// Every worksheet item of the Edit menu: its sheet, and the strips on view afterwards with
// their tabs (the general strip is on view throughout, once the focus timer has shown it).
struct ItemCase {
    const char* control;
    int sheet;
    Visible strips;
};
const ItemCase kItems[] = {
    {"mnuEditInfo", 1, {{Strip::General, 0}}},
    {"mnuEditEstateWorksheet", 2, {{Strip::General, 1}, {Strip::Estate, 0}}},
    {"mnuEditEstateProof", 5, {{Strip::General, 1}, {Strip::Estate, 1}}},
    {"mnuEditEstateUnifRate", 6, {{Strip::General, 1}, {Strip::Estate, 2}}},
    {"mnuEditEstateMaxCred", 7, {{Strip::General, 1}, {Strip::Estate, 3}}},
    {"mnuEditEstateGraph", 29, {{Strip::General, 1}, {Strip::Estate, 4}}},
    {"mnuEditSec303", 37, {{Strip::General, 1}, {Strip::Estate, 5}}},
    {"mnuEditGiftTax", 8, {{Strip::General, 2}, {Strip::Gift, 0}}},
    {"mnuEditNetG", 35, {{Strip::General, 2}, {Strip::Gift, 1}}},
    {"mnuEditTrustsCRA_One", 11, {{Strip::General, 3}, {Strip::Trust, 0}, {Strip::TrustThree, 0}}},
    {"mnuEditTrustsCRA_Two", 12, {{Strip::General, 3}, {Strip::Trust, 0}, {Strip::TrustThree, 1}}},
    {"mnuEditTrustsCRA_Term", 13, {{Strip::General, 3}, {Strip::Trust, 0}, {Strip::TrustThree, 2}}},
    {"mnuEditTrustsCRU_One", 14, {{Strip::General, 3}, {Strip::Trust, 1}, {Strip::TrustThree, 0}}},
    {"mnuEditTrustsCRU_Two", 15, {{Strip::General, 3}, {Strip::Trust, 1}, {Strip::TrustThree, 1}}},
    {"mnuEditTrustsCRU_Term", 16, {{Strip::General, 3}, {Strip::Trust, 1}, {Strip::TrustThree, 2}}},
    {"mnuEditTrustsPIF_One", 23, {{Strip::General, 3}, {Strip::Trust, 2}, {Strip::TrustTwo, 0}}},
    {"mnuEditTrustsPIF_Two", 24, {{Strip::General, 3}, {Strip::Trust, 2}, {Strip::TrustTwo, 1}}},
    {"mnuEditTrustsCLA_One", 17, {{Strip::General, 3}, {Strip::Trust, 3}, {Strip::TrustThree, 0}}},
    {"mnuEditTrustsCLA_Two", 18, {{Strip::General, 3}, {Strip::Trust, 3}, {Strip::TrustThree, 1}}},
    {"mnuEditTrustsCLA_Term", 19, {{Strip::General, 3}, {Strip::Trust, 3}, {Strip::TrustThree, 2}}},
    {"mnuEditTrustsCLU_One", 20, {{Strip::General, 3}, {Strip::Trust, 4}, {Strip::TrustThree, 0}}},
    {"mnuEditTrustsCLU_Two", 21, {{Strip::General, 3}, {Strip::Trust, 4}, {Strip::TrustThree, 1}}},
    {"mnuEditTrustsCLU_Term", 22, {{Strip::General, 3}, {Strip::Trust, 4}, {Strip::TrustThree, 2}}},
    {"mnuEditGrantorGRA", 25, {{Strip::General, 4}, {Strip::Grantor, 0}}},
    {"mnuEditGrantorGRU", 26, {{Strip::General, 4}, {Strip::Grantor, 1}}},
    {"mnuEditGrantorGRI", 27, {{Strip::General, 4}, {Strip::Grantor, 2}}},
    {"mnuEditRetLifeEstate", 30, {{Strip::General, 5}, {Strip::Annuity, 0}}},
    {"mnuEditAnnuityLife", 32, {{Strip::General, 5}, {Strip::Annuity, 1}}},
    {"mnuEditAnnuityTerm", 31, {{Strip::General, 5}, {Strip::Annuity, 2}}},
    {"mnuEditDirSkip", 9, {{Strip::General, 6}, {Strip::Gst, 0}}},
    {"mnuEditTrustIR", 10, {{Strip::General, 6}, {Strip::Gst, 1}}},
    {"mnuEditTotalGST", 34, {{Strip::General, 6}, {Strip::Gst, 2}}},
    {"mnuEditGSTtax", 33, {{Strip::General, 6}, {Strip::Gst, 3}}},
    {"mnuEditGSTexempt", 36, {{Strip::General, 6}, {Strip::Gst, 4}}},
    {"mnuEditTaxTerm", 38, {{Strip::General, 6}, {Strip::Gst, 5}}},
};

TEST_F(Navigation, EveryWorksheetItemShowsItsSheetWithItsStripsFromAnywhere) {
    startShown();
    std::set<int> reached;
    // Each item from the sheet the previous one left, then each from every other item's
    // sheet would be 35 x 35; from Info and from the item before covers the groups' changes.
    for (int round = 0; round < 2; ++round) {
        for (const ItemCase& c : kItems) {
            SCOPED_TRACE(c.control);
            if (round == 1) {
                item(1);
            }
            QAction* action = main().worksheetItem(c.sheet);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->objectName().toStdString(), c.control);
            action->trigger();
            EXPECT_EQ(book().Sheet(), c.sheet);
            EXPECT_EQ(visibleStrips(), c.strips);
            reached.insert(book().Sheet());
        }
    }
    EXPECT_EQ(reached.size(), 35u);
    EXPECT_EQ(reached.count(3) + reached.count(4) + reached.count(28), 0u);
}

// A case of this version with thousands of lists on every sheet that its template lacks (half
// down the sheet, half at one place) opens through File > Open and shows every sheet, making
// widgets only for the lists each sheet shows: what the viewport holds, not what the file does.
TEST_F(Navigation, ACaseWithThousandsOfListsOnEverySheetOpensAndIsVisited) {
    constexpr int kLists = 2000; // a sheet
    constexpr wb::Twips kSpacing = 600;
    const wb::WorkbookDocument document = templateWithLists(38, kLists, [](int i) {
        return wb::ObjectPosition{600, i % 2 == 0 ? kSpacing * i : 600, 1800, kSpacing};
    });
    int templateObjects = -38 * kLists;
    for (const wb::SheetRecord& sheet : document.sheets)
        templateObjects += static_cast<int>(sheet.objects.objects().size());
    const std::size_t onInfo = document.sheets[0].objects.objects().size();
    const fs::path file = root.folder() / "lists.dnm";
    wb::writeWorkbookFile(file, document);
    startShown();
    QWidget* viewport = book().findChild<QAbstractScrollArea*>()->viewport();

    ui.queueFileDialog(file.string());
    main().mnuFileOpen->trigger();
    ASSERT_EQ(main().ctx.CurrentFile, file.string());
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_EQ(book().workbook().objects(1).objects().size(), onInfo) << "the lists are kept";
    for (const ItemCase& c : kItems) {
        item(c.sheet);
        ASSERT_EQ(book().Sheet(), c.sheet);
        QApplication::processEvents();
    }
    // Each sheet shows the lists that reach into the viewport, one of those at the one place,
    // and its own objects; the grid keeps the widgets it made for the case.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int made = static_cast<int>(viewport->findChildren<QListWidget*>().size());
    const int inView = viewport->height() / wb::twipsToPixels(kSpacing) + 3;
    EXPECT_GT(made, 0);
    EXPECT_LE(made, (1 + static_cast<int>(std::size(kItems))) * inView + templateObjects)
        << "of " << 38 * kLists << " lists";
}

TEST_F(Navigation, TheTabStripsReachEverySheet) {
    startShown();
    struct Click {
        Strip strip;
        int tab;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        int sheet;
        Visible strips;
    };
    const Case cases[] = {
        {"estate group reopens on its last tab",
         {{Strip::General, 1}, {Strip::Estate, 3}, {Strip::General, 0}, {Strip::General, 1}},
         7,
         {{Strip::General, 1}, {Strip::Estate, 3}}},
        {"from sheet 1, Charitable Trusts opens on one life",
         {{Strip::General, 0}, {Strip::General, 3}},
         11,
         {{Strip::General, 3}, {Strip::Trust, 0}, {Strip::TrustThree, 0}}},
        {"term of years, then pooled income funds",
         {{Strip::TrustThree, 2}, {Strip::Trust, 2}},
         23,
         {{Strip::General, 3}, {Strip::Trust, 2}, {Strip::TrustTwo, 0}}},
        {"two lives, then pooled income funds, then remainder unitrusts",
         {{Strip::Trust, 0}, {Strip::TrustThree, 1}, {Strip::Trust, 2}},
         24,
         {{Strip::General, 3}, {Strip::Trust, 2}, {Strip::TrustTwo, 1}}},
        {"... remainder unitrusts keeps two lives",
         {{Strip::Trust, 1}},
         15,
         {{Strip::General, 3}, {Strip::Trust, 1}, {Strip::TrustThree, 1}}},
        {"from the pooled funds' two lives to lead unitrusts",
         {{Strip::Trust, 2}, {Strip::TrustTwo, 1}, {Strip::Trust, 4}},
         21,
         {{Strip::General, 3}, {Strip::Trust, 4}, {Strip::TrustThree, 1}}},
        {"the gift group always reopens on Gift Tax",
         {{Strip::General, 2}, {Strip::Gift, 1}, {Strip::General, 4}, {Strip::General, 2}},
         8,
         {{Strip::General, 2}, {Strip::Gift, 0}}},
        {"grantor tabs",
         {{Strip::General, 4}, {Strip::Grantor, 2}},
         27,
         {{Strip::General, 4}, {Strip::Grantor, 2}}},
        {"annuity tabs out of sheet order",
         {{Strip::General, 5}, {Strip::Annuity, 2}},
         31,
         {{Strip::General, 5}, {Strip::Annuity, 2}}},
        {"GST tabs out of sheet order",
         {{Strip::General, 6}, {Strip::Gst, 3}},
         33,
         {{Strip::General, 6}, {Strip::Gst, 3}}},
        {"the trust group on a trust sheet keeps it",
         {{Strip::General, 3},
          {Strip::Trust, 3},
          {Strip::TrustThree, 2},
          {Strip::General, 0},
          {Strip::General, 3}},
         11,
         {{Strip::General, 3}, {Strip::Trust, 0}, {Strip::TrustThree, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Click& click : c.clicks) {
            tab(click.strip, click.tab);
        }
        EXPECT_EQ(book().Sheet(), c.sheet);
        EXPECT_EQ(visibleStrips(), c.strips);
    }

    // Every tab of the group strips, last to first so that each selection is a change.
    const struct {
        int general;
        Strip strip;
        std::vector<int> sheets;
    } groups[] = {
        {1, Strip::Estate, {2, 5, 6, 7, 29, 37}}, {2, Strip::Gift, {8, 35}},
        {4, Strip::Grantor, {25, 26, 27}},        {5, Strip::Annuity, {30, 32, 31}},
        {6, Strip::Gst, {9, 10, 34, 33, 36, 38}},
    };
    for (const auto& g : groups) {
        tab(Strip::General, g.general);
        for (int t = static_cast<int>(g.sheets.size()) - 1; t >= 0; --t) {
            tab(g.strip, t);
            EXPECT_EQ(book().Sheet(), g.sheets[static_cast<std::size_t>(t)]);
        }
    }
}

TEST_F(Navigation, GraphicsSetsPrintingOffOnlyThroughItsTab) {
    startShown();
    tab(Strip::General, 1);
    tab(Strip::Estate, 4);
    EXPECT_EQ(book().DefinedName("dPrinting"), "False");
    book().DefinedName("dPrinting", "True");
    tab(Strip::General, 6);
    tab(Strip::General, 1); // reopens the graphics sheet without touching dPrinting
    EXPECT_EQ(book().Sheet(), 29);
    EXPECT_EQ(book().DefinedName("dPrinting"), "True");

    // Edit > Estate Tax > Graphics while the GST strip is on view: the GST strip goes.
    tab(Strip::General, 6);
    item(29);
    EXPECT_EQ(visibleStrips(), (Visible{{Strip::General, 1}, {Strip::Estate, 4}}));
}

TEST_F(Navigation, AClickOnATabRunsItsHandler) {
    frmMain& m = startShown();
    m.resize(900, 600);
    const QRect tabRect = m.SSGeneralTabs->tabRect(2);
    QTest::mouseClick(m.SSGeneralTabs, Qt::LeftButton, {}, tabRect.center());
    EXPECT_EQ(book().Sheet(), 8);
    EXPECT_TRUE(m.SSGiftTabs->Visible());
}

TEST_F(Navigation, OpeningTheEditOrHelpMenuClosesTheSplashAndEndsAnEdit) {
    for (QMenu* (*menu)(frmMain&) :
         {+[](frmMain& m) { return m.mnuEdit; }, +[](frmMain& m) { return m.mnuHelp; }}) {
        frmMain& m = start();
        m.show();
        ASSERT_TRUE(m.ctx.SplashShowing);
        // An edit of a yellow cell after F2 is abandoned: the cell keeps its content.
        const int row = 9; // the client's name, an input cell
        const int col = 3;
        book().SetActiveCell(row, col);
        const std::string before = book().EntryRC(row, col);
        book().StartEdit();
        ASSERT_TRUE(book().isEditing());
        m.ctx.YellowCellEditing = true;
        emit menu(m)->aboutToShow();
        EXPECT_FALSE(m.ctx.SplashShowing);
        EXPECT_FALSE(book().isEditing());
        EXPECT_EQ(book().EntryRC(row, col), before);
    }
}

TEST_F(Navigation, TheToolbarRunsEachCommandAfterClosingTheSplashAndEndingTheEdit) {
    frmMain& m = start();
    m.show();
    std::vector<std::string> ran;
    const auto record = [&](const char* name) {
        return [&ran, name, &m] {
            ran.push_back(std::string(name) + (m.ctx.SplashShowing ? " with splash" : "") +
                          (m.F1Book1->isEditing() ? " in edit" : ""));
        };
    };
    m.commands.mnuFileNew_Click = record("New");
    m.commands.mnuFileOpen_Click = record("Open");
    m.commands.mnuFileSave_Click = record("Save");
    m.commands.mnuFilePrint_Click = record("Print");
    m.commands.mnuEditDeOverride_Click = record("Reinstate Formula");
    m.commands.mnuEditRecalcTrust_Click = record("Recalc Trust");

    // The command enabling leaves both tools off on sheet 1; here they are on.
    m.ctx.calls.EnableReinstateFormula(true);
    m.ctx.calls.EnableRecalcTrust(true);
    // An edit begun by typing is ended first: the entry goes into the cell.
    book().SetActiveCell(9, 3);
    book().StartEdit();
    for (int position = 0; position < 6; ++position) {
        m.SSToolbar2->Tool(position)->trigger();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"New", "Open", "Save", "Print", "Reinstate Formula",
                                             "Recalc Trust"}));
    // Tools report their numbers, whatever their place.
    EXPECT_EQ(m.SSToolbar2->Tool(4)->objectName().toStdString(), "TOOL0011");
    EXPECT_EQ(m.SSToolbar2->Tool(5)->objectName().toStdString(), "TOOL0019");

    // Help opens the topic the grid holds: 1000 right after a load.
    m.SSToolbar2->Tool(7)->trigger();
    ASSERT_FALSE(ui.helpRequests().empty());
    EXPECT_EQ(ui.helpRequests().back().command, ui::HelpCommand::Context);
    EXPECT_EQ(ui.helpRequests().back().context, 1000);
    EXPECT_EQ(ui.helpRequests().back().file, binFolder() + "QVDNMC32.HLP");

    // A disabled tool runs nothing; Recalc Trust's enabling goes with its menu item.
    ran.clear();
    m.ctx.calls.EnableRecalcTrust(false);
    EXPECT_FALSE(m.mnuEditRecalcTrust->isEnabled());
    m.SSToolbar2->Tool(5)->trigger();
    m.mnuEditRecalcTrust->trigger();
    EXPECT_TRUE(ran.empty());
    m.ctx.calls.EnableRecalcTrust(true);
    m.SSToolbar2->Tool(5)->trigger();
    EXPECT_EQ(ran, std::vector<std::string>{"Recalc Trust"});

    // The "Click Here to Recalc" button runs the trust valuation's own command for it.
    m.commands.btnRecalcTrust_Click = record("Recalc button");
    m.ctx.calls.ShowRecalcButton(true);
    m.btnRecalcTrust->click();
    EXPECT_EQ(ran.back(), "Recalc button");
}

TEST_F(Navigation, TheHelpMenuAsksForContentsAndSearch) {
    frmMain& m = startShown();
    m.mnuHelpContents->trigger();
    m.mnuHelpSearch->trigger();
    ASSERT_EQ(ui.helpRequests().size(), 2u);
    EXPECT_EQ(ui.helpRequests()[0].command, ui::HelpCommand::Contents);
    EXPECT_EQ(ui.helpRequests()[1].command, ui::HelpCommand::PartialKey);
    EXPECT_EQ(ui.helpRequests()[1].key, "");
    EXPECT_EQ(ui.helpRequests()[1].file, m.ctx.HelpFile);
}

} // namespace
