// The scripted services, driven through a small dialog flow: answers, timers on the virtual
// clock, keystrokes, libraries and the opener.
#include "uiservices/scripteduiservices.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// A save command shaped like the program's: an unsaved-changes prompt, then a Save As
// dialog whose Cancel raises CancelError, a refusal of one path with the dialog shown again,
// and a closing message.
struct SaveFlow {
    UiServices& ui;
    std::string saved;

    std::string saveAs() {
        for (;;) {
            FileDialogRequest request;
            request.mode = FileDialogMode::Save;
            request.title = "Save Current Worksheet As";
            request.filter = "DNMC Worksheet | *.dnm";
            request.flags =
                kOfnOverwritePrompt | kOfnHideReadOnly | kOfnShowHelp | kOfnPathMustExist;
            request.defaultExt = "dnm";
            request.helpContext = 800;
            request.cancelError = true;
            std::string path;
            try {
                path = ui.fileDialog(request);
            } catch (const CancelError& error) {
                EXPECT_EQ(error.number(), 32755);
                return "Cancel";
            }
            if (path == "/opt/dunmarrow/DNMC.BDF") {
                ui.messageBox(
                    {"Unable to save to file", "Dunmarrow", Buttons::OK, Icon::Exclamation});
                continue;
            }
            saved = path;
            ui.messageBox({path + " saved.", "Dunmarrow", Buttons::OK, Icon::None});
            return "";
        }
    }

    std::string processDirtyFlag() {
        switch (ui.messageBox({"Changes have been made to the current worksheet. \r\r Would "
                               "you like to save the changes?",
                               "Dunmarrow", Buttons::YesNoCancel, Icon::None})) {
        case Answer::Yes:
            return saveAs();
        case Answer::No:
            return "";
        default:
            return "Cancel";
        }
    }
};

} // namespace

TEST(ScriptedUiServices, DrivesADialogFlowEndToEnd) {
    ScriptedUiServices ui;
    ui.queueAnswer(Answer::Yes);
    ui.queueFileDialog("/opt/dunmarrow/DNMC.BDF"); // refused, the dialog comes again
    ui.queueFileDialog("/cases/smith");            // typed without extension
    SaveFlow flow{ui, {}};
    EXPECT_EQ(flow.processDirtyFlag(), "");
    EXPECT_EQ(flow.saved, "/cases/smith.dnm");
    EXPECT_TRUE(ui.allAnswersUsed());

    ASSERT_EQ(ui.messages().size(), 3u);
    EXPECT_EQ(ui.messages()[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(ui.messages()[1].text, "Unable to save to file");
    EXPECT_EQ(ui.messages()[1].icon, Icon::Exclamation);
    EXPECT_EQ(ui.messages()[2].text, "/cases/smith.dnm saved.");
    ASSERT_EQ(ui.fileDialogs().size(), 2u);
    EXPECT_EQ(ui.fileDialogs()[1].title, "Save Current Worksheet As");
    EXPECT_EQ(ui.fileDialogs()[1].flags, 2070u);

    // Yes, then Cancel in the dialog: the command stops.
    ui.queueAnswer(Answer::Yes);
    ui.queueFileDialog("");
    EXPECT_EQ(flow.processDirtyFlag(), "Cancel");
    ui.queueAnswer(Answer::Cancel);
    EXPECT_EQ(flow.processDirtyFlag(), "Cancel");
    ui.queueAnswer(Answer::No);
    EXPECT_EQ(flow.processDirtyFlag(), "");
    EXPECT_TRUE(ui.allAnswersUsed());
}

TEST(ScriptedUiServices, AnUnexpectedDialogFailsTheTest) {
    ScriptedUiServices ui;
    EXPECT_EQ(ui.messageBox({"Just so you know", "Dunmarrow", Buttons::OK, Icon::None}),
              Answer::OK);
    EXPECT_THROW(ui.messageBox({"Save?", "Dunmarrow", Buttons::YesNo, Icon::Question}),
                 std::logic_error);
    ui.queueAnswer(Answer::Cancel);
    EXPECT_THROW(ui.messageBox({"Save?", "Dunmarrow", Buttons::YesNo, Icon::Question}),
                 std::logic_error);
    // The default button is recorded; one the box does not have is a mistake of the caller.
    ui.queueAnswer(Answer::Yes);
    ui.messageBox({"Delete?", "Dunmarrow", Buttons::YesNo, Icon::None, DefaultButton::Second});
    EXPECT_EQ(ui.messages().back().defaultButton, DefaultButton::Second);
    EXPECT_EQ(ui.messages().front().defaultButton, DefaultButton::First);
    EXPECT_THROW(
        ui.messageBox({"Note", "Dunmarrow", Buttons::OK, Icon::None, DefaultButton::Second}),
        std::logic_error);
    EXPECT_THROW(ui.fileDialog({}), std::logic_error);
    EXPECT_THROW(ui.browseForFolder({}), std::logic_error);

    // An Open dialog without cancelError gives "" on Cancel and adds no extension.
    ui.queueFileDialog("");
    ui.queueFileDialog("/cases/noext");
    FileDialogRequest open;
    open.defaultExt = "dnm";
    EXPECT_EQ(ui.fileDialog(open), "");
    EXPECT_EQ(ui.fileDialog(open), "/cases/noext");
}

TEST(ScriptedUiServices, TimersFireInOrderOnTheVirtualClock) {
    ScriptedUiServices ui;
    std::vector<std::string> fired;
    ui.startTimer(4000, [&] { fired.push_back("splash@" + std::to_string(ui.now())); });
    TimerId cancelled = ui.startTimer(5, [&] { fired.push_back("cancelled"); });
    ui.startTimer(10, [&] {
        fired.push_back("focus@" + std::to_string(ui.now()));
        ui.startTimer(1, [&] { fired.push_back("grid@" + std::to_string(ui.now())); });
    });
    ui.startTimer(10, [&] { fired.push_back("second of a tie@" + std::to_string(ui.now())); });
    ui.cancelTimer(cancelled);
    ui.cancelTimer(999); // unknown ids are ignored

    ui.advance(9);
    EXPECT_TRUE(fired.empty());
    ui.advance(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"focus@10", "second of a tie@10", "grid@11"}));
    EXPECT_EQ(ui.now(), 11);
    ui.advance(5000);
    EXPECT_EQ(fired.back(), "splash@4000");
    EXPECT_EQ(ui.pendingTimers(), 0u);
}

TEST(ScriptedUiServices, AOneShotTimerRestartsWhenArmedAgain) {
    ScriptedUiServices ui;
    int ticks = 0;
    {
        OneShotTimer tmrMain(ui, [&] { ++ticks; });
        tmrMain.arm(10);
        ui.advance(8);
        tmrMain.arm(10); // re-armed before it fired: the countdown starts again
        ui.advance(8);
        EXPECT_EQ(ticks, 0);
        EXPECT_TRUE(tmrMain.isArmed());
        ui.advance(2);
        EXPECT_EQ(ticks, 1);
        EXPECT_FALSE(tmrMain.isArmed());
        ui.advance(100);
        EXPECT_EQ(ticks, 1);
        tmrMain.arm(10);
    }
    ui.advance(100); // destroyed while armed: its timer is gone
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(ui.pendingTimers(), 0u);
}

TEST(ScriptedUiServices, KeystrokesArriveAfterTheHandler) {
    ScriptedUiServices ui;
    std::vector<KeyStroke> grid;
    ui.setKeyTarget([&](const KeyStroke& key) { grid.push_back(key); });
    ui.startTimer(1, [&] {
        ui.sendKeys("+{ENTER}");
        EXPECT_TRUE(grid.empty()) << "nothing arrives while the handler runs";
    });
    ui.advance(1);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0], (KeyStroke{13, 0, true, false, false}));
    ui.sendKeys("{TAB}");
    EXPECT_EQ(ui.pendingKeys().size(), 1u);
    EXPECT_EQ(ui.deliverKeys(), 1);
    EXPECT_EQ(grid.back().keyCode, 9);
}

TEST(ScriptedUiServices, LibrariesLoadOnlyByAbsolutePath) {
    ScriptedUiServices ui;
    int marker = 0;
    ui.provideExport("/opt/dunmarrow/libQVNSys32.so", "GetAppInfo", &marker);
    EXPECT_EQ(ui.loadExport("/opt/dunmarrow/libQVNSys32.so", "GetAppInfo").address, &marker);

    LoadedExport bare = ui.loadExport("libQVNSys32.so", "GetAppInfo");
    EXPECT_EQ(bare.address, nullptr);
    EXPECT_NE(bare.error.find("not named by an absolute path"), std::string::npos) << bare.error;
    LoadedExport missing = ui.loadExport("/nonexistent/libQVNSys32.so", "GetAppInfo");
    EXPECT_EQ(missing.address, nullptr);
    EXPECT_NE(missing.error.find("could not be loaded"), std::string::npos) << missing.error;
}

TEST(ScriptedUiServices, ARealLibraryResolvesItsExportOrSaysWhichIsMissing) {
    ScriptedUiServices ui;
    LoadedExport found = ui.loadExport(TEST_LIBRARY, "dnmcTestAnswer");
    ASSERT_NE(found.address, nullptr) << found.error;
    EXPECT_EQ(reinterpret_cast<int (*)()>(found.address)(), 42);
    LoadedExport absent = ui.loadExport(TEST_LIBRARY, "GetAppInfo");
    EXPECT_EQ(absent.address, nullptr);
    EXPECT_EQ(absent.error,
              std::string("The library \"") + TEST_LIBRARY + "\" has no function \"GetAppInfo\".");
}

TEST(ScriptedUiServices, OpenerAndHelpFailuresRecordTheirMessage) {
    ScriptedUiServices ui;
    ui.queueOpenResult(false);
    ui.queueHelpResult(false);
    EXPECT_FALSE(ui.openDocument("/opt/dunmarrow/SpousalPropTrnsfr.ppt"));
    EXPECT_FALSE(ui.showHelp({HelpCommand::Context, "MKTRVDNM.HLP>tour", 553, {}}));
    EXPECT_TRUE(ui.startProgram("/usr/bin/firefox", {"http://example.invalid/section7520Rates"}));
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].text, "Cannot open \"/opt/dunmarrow/SpousalPropTrnsfr.ppt\".");
    EXPECT_EQ(ui.messages()[1].title, "Help");
    EXPECT_EQ(ui.opened().back(), "/usr/bin/firefox http://example.invalid/section7520Rates");
    EXPECT_EQ(ui.helpRequests().at(0).context, 553);
}
