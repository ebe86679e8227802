// The main window's other windows and settings: the splash and its closers, the About box
// and its support call, the presentation navigator and its flag, the rates button, the
// recent files and window placement between runs, the layout.
#include "dnmc/case/formplacement.h"
#include "dnmc/case/settingsstore.h"
#include "dnmc/shell/frmabout.h"
#include "dnmc/shell/frmintro.h"
#include "dnmc/shell/frmktrv.h"
#include "dnmc/shell/ratespage.h"
#include "dnmc/shell/toolbar.h"
#include "shellfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <fstream>

using namespace dnmc;
using namespace dnmc::testing;

namespace {

using Windows = ShellTest;

// Seeds a string setting under the current user's hive, which the window then reads at its next
// start.
void put(const char* key, const char* name, const std::string& value) {
    PutRegSetting(settings::HKEY_CURRENT_USER, key, name, value, settings::kRegSz);
}
// RegText turns whatever GetRegSetting left in value into text, so an unset slot compares equal to
// "" as the File3 check expects.
std::string get(const char* key, const char* name) {
    RegValue value;
    GetRegSetting(settings::HKEY_CURRENT_USER, key, name, value);
    return RegText(value);
}

TEST_F(Windows, TheSplashClosesAfter4000MsOrAtTheFirstCloser) {
    frmMain& shown = start();
    ASSERT_TRUE(shown.ctx.SplashShowing);
    ASSERT_NE(shown.splash(), nullptr);
    EXPECT_TRUE(shown.splash()->isVisible());
    shown.show();
    // With tmrMain cancelled, the advances below measure only the splash's own timer.
    shown.tmrMain.cancel(); // the focus tick is not among the closers here
    // One millisecond short of the interval leaves the splash up, and the next millisecond closes
    // it.
    ui.advance(frmIntro::kTimerMs - 1);
    EXPECT_TRUE(shown.ctx.SplashShowing);
    ui.advance(1);
    EXPECT_FALSE(shown.ctx.SplashShowing);
    EXPECT_EQ(shown.splash(), nullptr);

    const struct {
        const char* name;
        std::function<void(frmMain&)> act;
    } closers[] = {
        {"a click on the window's surface", [](frmMain& m) { m.Form_Click(); }},
        {"opening the Edit menu", [](frmMain& m) { emit m.mnuEdit->aboutToShow(); }},
        {"opening the Help menu", [](frmMain& m) { emit m.mnuHelp->aboutToShow(); }},
        {"a toolbar tool",
         [](frmMain& m) {
             // Save is replaced by a no-op, so pressing the tool closes the splash without running
             // a real save.
             m.commands.mnuFileSave_Click = [] {};
             m.SSToolbar2->Tool(2)->trigger();
         }},
        {"the close request", [](frmMain& m) { m.close(); }},
    };
    // Each closer gets a fresh window, because start() goes through create(), which drops the
    // previous window first.
    for (const auto& c : closers) {
        SCOPED_TRACE(c.name);
        frmMain& m = start();
        m.show();
        ASSERT_TRUE(m.ctx.SplashShowing);
        c.act(m);
        EXPECT_FALSE(m.ctx.SplashShowing);
        EXPECT_EQ(m.splash(), nullptr);
        // Only tmrMain may still be pending afterwards. A higher count would mean the splash's
        // timer was left armed.
        EXPECT_EQ(ui.pendingTimers(), m.tmrMain.isArmed() ? 1u : 0u); // no tick of the splash
        m.CloseSplash(); // a second close does nothing and makes no window
        EXPECT_EQ(m.splash(), nullptr);
    }
}

TEST_F(Windows, TheAboutBoxShowsTheVersionAndTheRegisteredNames) {
    // Only RegisteredUser is seeded, so the other name label falls back to "<Not Registered>".
    CreateRegKey(settings::HKEY_LOCAL_MACHINE, kInstallDefaultsKey);
    PutRegSetting(settings::HKEY_LOCAL_MACHINE, kInstallDefaultsKey, "RegisteredUser",
                  std::string("Ann Lee"), settings::kRegSz);
    frmMain& m = startShown();
    // The box is built directly instead of through the menu, so its labels can be read without a
    // modal loop.
    frmAbout about(m.ctx, {}, &m);
    EXPECT_EQ(about.windowTitle().toStdString(), "About Dunmarrow...");
    EXPECT_EQ(about.Label3->text().toStdString(), "Version 2006.0");
    EXPECT_EQ(about.Label8->text().toStdString(), "Ann Lee");
    EXPECT_EQ(about.Label9->text().toStdString(), "<Not Registered>");
    EXPECT_EQ(about.cmdOstrelle->text().toStdString(), "&Tech. Support");
    EXPECT_TRUE(about.cmdOK->isDefault());
}

// Stands in for the support library's export: records its arguments.
std::vector<std::pair<std::string, void*>> g_supportCalls;
// Records each call's folder and window, so the test can check what the About box hands to the
// library.
void fakeGetAppInfo(const char* folder, void* window) {
    g_supportCalls.emplace_back(folder, window);
}

TEST_F(Windows, TechSupportBindsTheLibraryOnceByItsFullPath) {
    g_supportCalls.clear();
    frmMain& m = startShown();
    const std::string library = binFolder() + "libQVNSys32.so";
    // The export is returned only for this exact full path, which checks that the path is built
    // from the program folder.
    ui.provideExport(library, "GetAppInfo", reinterpret_cast<void*>(&fakeGetAppInfo));
    QWidget* box = nullptr;
    // The poll is armed before the menu is triggered, because exec() blocks and the callback has
    // to run inside the modal loop.
    whenModal<frmAbout>([&](frmAbout* about) {
        box = about;
        about->cmdOstrelle->click();
        about->cmdOstrelle->click(); // a second press reuses the binding
        about->cmdOK->click();
    });
    m.mnuHelpAbout->trigger();
    // Two presses give two calls but only one export request, so the lookup happens once and is
    // then reused.
    ASSERT_EQ(g_supportCalls.size(), 2u);
    EXPECT_EQ(g_supportCalls[0].first, binFolder());
    EXPECT_EQ(g_supportCalls[0].second, box);
    EXPECT_EQ(ui.exportRequests().size(), 1u);
    EXPECT_EQ(ui.exportRequests()[0], std::make_pair(library, std::string("GetAppInfo")));
    EXPECT_EQ(m.ctx.AppFolder, binFolder());

    // Without the library in the program folder: one message, and the About box stays.
    const std::string folder = ownAppFolder("nolibrary");
    // This folder holds only the template copy, so looking up the library fails.
    frmMain& bare = start({}, folder);
    bare.show();
    const std::size_t before = ui.messages().size();
    bool stillOpen = false;
    whenModal<frmAbout>([&](frmAbout* about) {
        about->cmdOstrelle->click();
        // Visibility is read right after the failed press, before OK closes the box.
        stillOpen = about->isVisible();
        about->cmdOK->click();
    });
    bare.mnuHelpAbout->trigger();
    ASSERT_EQ(ui.messages().size(), before + 1);
    // rfind at position 0 checks that the text begins with the sentence. The next check requires
    // the full library path to appear in it.
    EXPECT_EQ(
        ui.messages().back().text.rfind("The technical support information cannot be shown.", 0),
        0u);
    EXPECT_NE(ui.messages().back().text.find(folder + "libQVNSys32.so"), std::string::npos)
        << ui.messages().back().text;
    EXPECT_TRUE(stillOpen);
}

TEST_F(Windows, TheNavigatorKeepsItsFlagAndOpensThePresentations) {
    const std::string folder = ownAppFolder("with deck");
    // The .htm pages are never written into the folder, yet they are expected among the opened
    // paths. The .ppt is expected only because this line creates it.
    std::ofstream(folder + "CharitableRemainderTrusts.ppt") << "deck";
    frmMain& m = start({}, folder);
    m.show();
    // A fresh settings root holds no flag, which reads as 0.
    EXPECT_EQ(GetShowNavigatorFlag(), 0);
    whenModal<frmKTRV>([&](frmKTRV* navigator) {
        EXPECT_EQ(navigator->windowTitle().toStdString(), "Presentation Navigator");
        EXPECT_FALSE(navigator->Check1->isChecked());
        // Each of the three buttons opens one item, in the order the expected paths list them.
        navigator->Command1[0]->click();
        navigator->Command1[1]->click();
        navigator->Command1[2]->click();
        navigator->Check1->setChecked(true);
        navigator->close();
    });
    m.SSToolbar2->Tool(6)->trigger(); // the navigator is reached only through tool 20
    // The ticked box is stored as "1" under the key's unnamed value.
    EXPECT_EQ(get(kShowKTRVKey, ""), "1");
    // The pages by their full paths; a slide deck only where the user has put one.
    EXPECT_EQ(ui.opened(), (std::vector<std::string>{folder + "SpousalPropTrnsfr.htm",
                                                     folder + "CharitableRemainderTrusts.htm",
                                                     folder + "CharitableRemainderTrusts.ppt"}));
    ASSERT_FALSE(ui.helpRequests().empty());
    EXPECT_EQ(ui.helpRequests().back().file, "MKTRVDNM.HLP>tour");
    EXPECT_EQ(ui.helpRequests().back().context, 553);

    bool ticked = false;
    // The second opening checks that the box comes up ticked from the stored flag, then unticks
    // it.
    whenModal<frmKTRV>([&](frmKTRV* navigator) {
        ticked = navigator->Check1->isChecked();
        navigator->Check1->setChecked(false);
        navigator->reject(); // Esc closes it too, and keeps the box
    });
    // This time the navigator is reached through mnuShowWordDocs rather than the toolbar.
    m.mnuShowWordDocs();
    EXPECT_TRUE(ticked);
    // "0" is stored although the window left through reject, so the flag is saved on either way
    // out.
    EXPECT_EQ(get(kShowKTRVKey, ""), "0");
}

TEST_F(Windows, TheRatesButtonOpensTheSettingsAddressInTheDesktopsBrowser) {
    frmMain& m = startShown();
    EXPECT_EQ(m.btnLinkto7520Rates->text().toStdString(), "Sec 7520 Rates");
    EXPECT_EQ(m.btnLinkto7520Rates->toolTip().toStdString(), "Show Sec 7520 rates on www.irs.gov");

    // Each case sets the desktop's browser and, where a launch is expected, the result the
    // scripted services return for it.
    const struct {
        const char* name;
        std::string browser;
        bool starts;
        std::string opened;
        std::string message;
        std::string title;
    } cases[] = {
        {"no browser", "", true, "", "Could not find associated Browser", "Browser Not Found"},
        {"a browser by name only", "firefox", true, "", "Could not find associated Browser",
         "Browser Not Found"},
        {"the browser starts", "/usr/bin/firefox", true,
         std::string("/usr/bin/firefox ") + kDefaultRatesPage, "", ""},
        {"the browser does not start", "/usr/bin/firefox", false,
         std::string("/usr/bin/firefox ") + kDefaultRatesPage, "Web Page not Opened", "URL Failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.setAssociatedBrowser(c.browser);
        // A result is queued only where a launch is expected, so none is left over for the next
        // case.
        if (!c.opened.empty()) {
            ui.queueOpenResult(c.starts);
        }
        const std::size_t messages = ui.messages().size();
        const std::size_t opened = ui.opened().size();
        m.btnLinkto7520Rates->click();
        if (c.opened.empty()) {
            EXPECT_EQ(ui.opened().size(), opened);
        } else {
            ASSERT_EQ(ui.opened().size(), opened + 1);
            EXPECT_EQ(ui.opened().back(), c.opened);
        }
        if (c.message.empty()) {
            EXPECT_EQ(ui.messages().size(), messages);
        } else {
            ASSERT_EQ(ui.messages().size(), messages + 1);
            EXPECT_EQ(ui.messages().back().text, c.message);
            EXPECT_EQ(ui.messages().back().title, c.title);
            EXPECT_EQ(ui.messages().back().icon, ui::Icon::Exclamation);
        }
    }

    // The address is a setting; one that is not a plain web address never reaches the browser.
    CreateRegKey(settings::HKEY_CURRENT_USER, kWebKey);
    // A plain web address is used as stored. The value starting with an option falls back to
    // kDefaultRatesPage, as the two checks after the loop show.
    for (const char* stored : {"https://rates.example.com/7520", "--incognito file:///etc"}) {
        put(kWebKey, kRatesPageValue, stored);
        m.btnLinkto7520Rates->click();
        EXPECT_EQ(ui.opened().back(), std::string("/usr/bin/firefox ") + RatesPageAddress());
    }
    EXPECT_EQ(ui.opened()[ui.opened().size() - 2],
              "/usr/bin/firefox https://rates.example.com/7520");
    EXPECT_EQ(ui.opened().back(), std::string("/usr/bin/firefox ") + kDefaultRatesPage);
}

TEST_F(Windows, RecentFilesAndPlacementAreStoredAtExitAndReadAtTheNextStart) {
    // A first start opens maximised; closing it stores the normal placement it restores to.
    frmMain& maximised = startShown();
    // With no placement stored, the first start opens maximised.
    EXPECT_TRUE(maximised.isMaximized());
    maximised.close();
    // State "2" stands for maximised, stored together with a normal size of 650 by 500 at 0,0.
    EXPECT_EQ(get(kWindowSizeKey, "WindowState"), "2");
    EXPECT_EQ(get(kWindowSizeKey, "Width"), "650");
    EXPECT_EQ(get(kWindowSizeKey, "Height"), "500");
    EXPECT_EQ(get(kWindowSizeKey, "Left"), "0");
    EXPECT_EQ(get(kWindowSizeKey, "Top"), "0");
    // ended counts program ends across windows. It is reset so the later check counts only the
    // next close.
    ended = 0;

    frmMain& first = startShown();
    EXPECT_FALSE(first.mnuFileCurrentFiles[0]->isVisible());
    EXPECT_FALSE(first.mnuFileBar3->isVisible());
    // The case-file commands put two cases at the top during the run.
    first.ctx.recentFiles[0] = {"&1  /home/ann/R&D cases/smith.dnm", true};
    first.ctx.recentFiles[1] = {"&2  /home/ann/jones.dnm", true};
    first.ctx.recentFilesBarVisible = true;
    first.ctx.calls.RefreshRecentFileMenu();
    first.showNormal();
    first.setGeometry(40, 60, 700, 520);
    // The frame is read before close because Left and Top are stored as its position times 15. For
    // example, a frame at x 40 stores "600".
    const QRect frame = first.frameGeometry(); // the stored place is the frame's
    first.close();
    ASSERT_EQ(ended, 1);
    EXPECT_EQ(get(kRecentFilesKey, "File1"), "/home/ann/R&D cases/smith.dnm");
    EXPECT_EQ(get(kRecentFilesKey, "File2"), "/home/ann/jones.dnm");
    // A slot with no file is stored empty.
    EXPECT_EQ(get(kRecentFilesKey, "File3"), "");
    EXPECT_EQ(get(kWindowSizeKey, "Left"), std::to_string(frame.x() * 15));
    EXPECT_EQ(get(kWindowSizeKey, "Top"), std::to_string(frame.y() * 15));
    EXPECT_EQ(get(kWindowSizeKey, "Width"), "700");
    EXPECT_EQ(get(kWindowSizeKey, "Height"), "520");
    EXPECT_EQ(get(kWindowSizeKey, "WindowState"), "0");

    frmMain& second = start();
    EXPECT_TRUE(second.mnuFileCurrentFiles[0]->isVisible());
    EXPECT_EQ(second.mnuFileCurrentFiles[0]->text().toStdString(),
              "&1  /home/ann/R&&D cases/smith.dnm"); // the menu shows the path's own "&"
    EXPECT_EQ(second.ctx.recentFiles[1].Caption, "&2  /home/ann/jones.dnm");
    // Only two files were stored, so the third slot stays hidden while the separator bar shows.
    EXPECT_FALSE(second.mnuFileCurrentFiles[2]->isVisible());
    EXPECT_TRUE(second.mnuFileBar3->isVisible());
    second.show();
    // The client area returns to the setGeometry values, so reading converts the stored frame
    // position back.
    EXPECT_EQ(second.geometry(), QRect(40, 60, 700, 520));
    EXPECT_FALSE(second.isMaximized());
    EXPECT_TRUE(ui.messages().empty());

    // A window last closed on a screen that is not there (beyond 16 bits of twips), one far
    // above every screen, and one too high: each comes back on the screen, without a message.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        const char* name;
        const char* top;
        const char* left;
        const char* height;
        QRect expected; // the frame's place and the window's size
    } placements[] = {
        {"a second screen's place", "900", "40000", "520", QRect(0, 0, 700, 520)},
        {"far above", "-90000", "600", "520", QRect(0, 0, 700, 520)},
        {"too high", "900", "600", "5000", QRect(40, 60, 700, screen.height() - 3)},
    };
    for (const auto& p : placements) {
        SCOPED_TRACE(p.name);
        put(kWindowSizeKey, "Top", p.top);
        put(kWindowSizeKey, "Left", p.left);
        put(kWindowSizeKey, "Height", p.height);
        frmMain& m = start();
        m.show();
        // Compares the frame's corner together with the client size, offset by the screen's
        // origin.
        EXPECT_EQ(QRect(m.frameGeometry().topLeft(), m.geometry().size()),
                  p.expected.translated(screen.topLeft()));
        EXPECT_TRUE(ui.messages().empty());
    }

    // A value that is not a number: one error box, and the rest of the placement applies.
    put(kWindowSizeKey, "Top", "900");
    put(kWindowSizeKey, "Height", "520");
    // Only Left is bad. Top, Height and WindowState "2" are still applied, so the window starts
    // maximised.
    put(kWindowSizeKey, "Left", "left");
    put(kWindowSizeKey, "WindowState", "2");
    frmMain& m = start();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              "Error #  13 has occurred in DNMC (GetFormMeasurements)\rType mismatch");
    EXPECT_TRUE(m.isMaximized());
}

TEST_F(Windows, TheLayoutFitsTheGridAndTheStripsAndSetsEverySheetsScrollBar) {
    frmMain& m = startShown();
    m.showNormal();
    m.resize(800, 560);
    QCoreApplication::processEvents();
    const int clientHeight = m.centralWidget()->height();
    // The grid's top is fixed at 480 twips, and its width is the client width at 15 twips per
    // pixel.
    EXPECT_EQ(book().Top(), 480);
    EXPECT_EQ(book().Width(), m.centralWidget()->width() * 15);
    // The tolerance of 15 twips allows one pixel of rounding.
    EXPECT_NEAR(book().Height(), clientHeight * 15 - m.SSToolbar2->Height() - 830, 15);
    EXPECT_EQ(m.SSGeneralTabs->Top(), book().Top() + book().Height());
    // The tab strips stack below the grid in steps of 270 twips.
    EXPECT_EQ(m.SSGstTabs->Top(), m.SSGeneralTabs->Top() + 270);
    EXPECT_EQ(m.SSTrustTwoTabs->Top(), m.SSGeneralTabs->Top() + 540);
    EXPECT_EQ(m.SSEstateTabs->Left(), 15); // its own left
    EXPECT_EQ(m.SSGiftTabs->Width(), m.centralWidget()->width() * 15);

    // Each sheet's scroll bar: shown where its columns are wider than the grid. The grid
    // stays on its sheet with its repainting as it was.
    const auto columnsWidth = [this](int sheet) {
        // Selecting the sheet changes the grid's current sheet, which is why sheet 7 is selected
        // again before resizing.
        book().Sheet(sheet);
        long long sum = 0;
        for (int col = book().MinCol(); col <= book().MaxCol(); ++col) {
            sum += book().ColWidth(col);
        }
        return sum;
    };
    // One sheet made wider than any window, one narrower than any.
    book().Sheet(5);
    // A 30000-twip column makes sheet 5 wider than any window, and sheet 6 is cut to one 600-twip
    // column.
    book().ColWidth(book().MinCol(), 30000);
    book().Sheet(6);
    book().MaxCol(book().MinCol());
    book().ColWidth(book().MinCol(), 600);
    book().Sheet(7);
    const int windowWidth = m.frameGeometry().width() * 15; // the outer width, in twips
    std::vector<std::pair<int, int>> expected;
    for (int sheet = 1; sheet <= book().SheetCount(); ++sheet) {
        // A sheet gets mode 1 when its columns exceed the outer width less 50 twips. For example,
        // a 1000-pixel frame gives 15000 - 50 = 14950.
        expected.emplace_back(sheet, columnsWidth(sheet) > windowWidth - 50 ? 1 : 0);
    }
    book().Sheet(7);
    // Form_Resize visits every sheet, yet it has to leave the grid on sheet 7 with repainting
    // still on.
    m.Form_Resize();
    EXPECT_EQ(book().Sheet(), 7);
    EXPECT_TRUE(book().Repaint());
    // expected is zero-based, so index 4 is sheet 5 and index 5 is sheet 6.
    EXPECT_EQ(expected[4].second, 1);
    EXPECT_EQ(expected[5].second, 0);
    for (const auto& [sheet, mode] : expected) {
        book().Sheet(sheet);
        EXPECT_EQ(book().HScrollMode(), mode) << "sheet " << sheet;
    }

    // Minimised: nothing moves.
    const int height = book().Height();
    m.showMinimized();
    // A resize while minimised must leave the grid's height unchanged.
    m.Form_Resize();
    EXPECT_EQ(book().Height(), height);
}

} // namespace

namespace {

TEST(FormPlacement, CenterFormCentresOnTheWholeScreenAndTopmostKeepsThePlace) {
    ensureApplication();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget splashSized;
    // 8970 and 5970 twips are 598 and 398 pixels at 15 twips each, the sizes the centring check
    // below uses.
    splashSized.resize(twipsToPixels(8970), twipsToPixels(5970));
    CenterForm(splashSized);
    EXPECT_EQ(splashSized.pos(),
              screen.topLeft() + QPoint((screen.width() - 598) / 2, (screen.height() - 398) / 2));
    QWidget wide;
    wide.resize(screen.width() + 100, 50);
    CenterForm(wide);
    // A widget 100 pixels wider than the screen centres at (w - (w + 100)) / 2 = -50.
    EXPECT_EQ(wide.x(), screen.x() - 50); // larger than the screen: a negative left edge

    splashSized.show();
    const QRect before = splashSized.geometry();
    // In Qt, changing window flags hides a shown widget, so the checks require it to be visible
    // again with its geometry unchanged.
    SetTopmost(splashSized, true);
    EXPECT_TRUE(splashSized.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splashSized.isVisible());
    SetTopmost(splashSized, false);
    EXPECT_FALSE(splashSized.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(splashSized.geometry(), before);
}

} // namespace
