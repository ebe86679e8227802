// The Qt implementation under the offscreen platform: modal dialogs are answered by a timer
// that finds them once they are up.
#include "common/testing/tempfolder.h"
#include "helpviewer.h"
#include "uiservices/qtuiservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace ui;
namespace fs = std::filesystem;

namespace {

/// Runs `act` on the first modal widget of type T once it is shown (polling, since exec()
/// shows it after this call returns).
template <class T> void whenModal(std::function<void(T*)> act) {
    // The poll timer has no parent and frees itself with deleteLater once it finds its widget;
    // until a modal widget of type T turns up it keeps polling every 5 ms.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // activeModalWidget gives the topmost modal widget, and qobject_cast turns one of another
        // type into null, so that widget is passed over and polling goes on.
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs, because `act` may run the event loop itself (qWait, a
            // nested exec) and the timer would otherwise fire again and act twice on the same
            // widget.
            poll->stop();
            poll->deleteLater();
            act(widget);
        }
    });
    poll->start();
}

/// QtUiServices whose own messages are recorded instead of shown.
class RecordingUi : public QtUiServices {
public:
    // The `override` routes the messages QtUiServices gives itself (from showHelp, openDocument
    // and the folder check in fileDialog) here, so they are recorded and answered OK without a
    // modal loop.
    Answer messageBox(const MessageBox& box) override {
        messages.push_back(box);
        return Answer::OK;
    }
    std::vector<MessageBox> messages;
};

class QtUi : public ::testing::Test {
protected:
    // One QApplication serves the whole suite and is never deleted; argc and argv are static
    // because QApplication keeps references to them for its whole life.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "uiservices_qt_test";
        static char* argv[] = {name, nullptr};
        // Reuses an application already made in this process rather than making a second one.
        if (!QApplication::instance()) {
            new QApplication(argc, argv);
        }
    }

    // Each test gets a fresh temporary folder; m_folder holds its path for building file names.
    void SetUp() override {
        m_temp = std::make_unique<common::testing::TempFolder>("qtui");
        m_folder = m_temp->path();
    }
    // Closes every top-level widget a test left behind (help windows, owners, dialogs) and runs
    // the events that closing posts.
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            widget->close();
        }
        QCoreApplication::processEvents();
        // The folder goes only after the windows are closed.
        m_temp.reset();
    }

    std::unique_ptr<common::testing::TempFolder> m_temp;
    fs::path m_folder;
};

} // namespace

TEST_F(QtUi, MessageBoxShowsItsRequestAndGivesTheButtonChosen) {
    QtUiServices ui;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QString defaultButton;
    // Queued before messageBox is called; it reads the box's settings once exec has shown it, then
    // clicks No, which ends exec.
    whenModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        defaultButton = box->defaultButton()->text();
        box->button(QMessageBox::No)->click();
    });
    Answer answer = ui.messageBox({"Changes have been made to the current worksheet.", "Dunmarrow",
                                   Buttons::YesNoCancel, Icon::Question});
    EXPECT_EQ(answer, Answer::No);
    EXPECT_EQ(title, "Dunmarrow");
    EXPECT_EQ(text, "Changes have been made to the current worksheet.");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, 3);
    // remove('&') strips the mnemonic marker a style may add; with no default named, Yes, the
    // first button, is the default.
    EXPECT_EQ(defaultButton.remove('&'), "Yes");

    // Escape gives Cancel where the box has it, OK on a box of OK alone.
    whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    // The box has a Cancel button, so messageBox makes it the escape button and Escape gives
    // Cancel.
    EXPECT_EQ(ui.messageBox({"Save?", "Dunmarrow", Buttons::YesNoCancel, Icon::None}),
              Answer::Cancel);
    whenModal<QMessageBox>([&](QMessageBox* box) {
        icon = box->icon();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // An OK-only box has no Cancel, so its single offered button is the escape button and Escape
    // gives OK; Exclamation maps to QMessageBox::Warning, checked on the next line.
    EXPECT_EQ(
        ui.messageBox({"Unable to save to file", "Dunmarrow", Buttons::OK, Icon::Exclamation}),
        Answer::OK);
    EXPECT_EQ(icon, QMessageBox::Warning);

    // A box may name another default button: Enter chooses it.
    whenModal<QMessageBox>([&](QMessageBox* box) {
        defaultButton = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // DefaultButton::Second on YesNo makes No the default button, so Return clicks No.
    EXPECT_EQ(ui.messageBox({"Are you sure?", "Dunmarrow", Buttons::YesNo, Icon::None,
                             DefaultButton::Second}),
              Answer::No);
    EXPECT_EQ(defaultButton.remove('&'), "No");
}

// A message taller than the screen keeps its first lines and its buttons in view and lets the
// rest scroll; an ordinary message is the plain box. Either way the box lies within the
// screen's available area and its OK button (and Enter) answers.
TEST_F(QtUi, AMessageTallerThanTheScreenScrollsWithItsButtonsInView) {
    QtUiServices ui;
    // 120 long sheet lines make a message the test expects to be too tall for the screen, so
    // FittingMessageBox must switch to its scrolling form.
    std::string tall = "This case of data version 2003 has been converted:\r";
    for (int line = 1; line <= 120; ++line) {
        tall += "\r- Sheet " + std::to_string(line) +
                ": the months to the first payment counted as Table F reads them (3, where the "
                "case had 2); marked \"Recalculation Needed!!\".";
    }
    const struct {
        const char* what;
        std::string text;
        bool scrolls;
        bool byEnter;
    } cases[] = {
        {"a tall message, OK clicked", tall, true, false},
        {"a tall message, Enter pressed", tall, true, true},
        {"a short message", "Unable to save to file", false, false},
    };
    // Each case runs a full messageBox, so the scroll area made for one box never carries over to
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool checked = false;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            // Once the events its showing posted have run, which could size it again.
            QTest::qWait(100);
            const QRect screen = box->screen()->availableGeometry();
            // frameGeometry includes the window frame, so this checks the box with its title bar,
            // not just its client area.
            EXPECT_TRUE(screen.contains(box->frameGeometry()))
                << box->frameGeometry().height() << " in " << screen.height();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            // The OK button's global rectangle must lie on the screen too: cutting the scroll
            // area's height is what keeps the buttons in view.
            EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
            // A scroll area exists only when fitScreen replaced the box's own label; the short
            // message must have none.
            const auto* scroll = box->findChild<QScrollArea*>();
            EXPECT_EQ(scroll != nullptr, c.scrolls);
            if (scroll != nullptr) {
                // At its first line, holding the whole message, which runs on below.
                EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
                EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
                const auto* text = qobject_cast<const QLabel*>(scroll->widget());
                ASSERT_NE(text, nullptr);
                // The scrolled label carries the whole text, and box->text() still reports it
                // unchanged.
                EXPECT_EQ(text->text(), QString::fromStdString(c.text));
                EXPECT_TRUE(text->isVisibleTo(box));
            } else {
                EXPECT_TRUE(box->findChild<QLabel*>("qt_msgbox_label")->isVisibleTo(box));
            }
            EXPECT_EQ(box->text(), QString::fromStdString(c.text));
            checked = true;
            // Enter is tried apart from a click, since OK must still be the default button after
            // the layout was rebuilt.
            if (c.byEnter) {
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                ok->click();
            }
        });
        // `checked` proves the callback really ran before exec returned, so a box that closed
        // unseen cannot pass.
        EXPECT_EQ(ui.messageBox({c.text, "Dunmarrow", Buttons::OK, Icon::Information}), Answer::OK);
        EXPECT_TRUE(checked);
    }
}

TEST_F(QtUi, SaveDialogTakesItsSettingsAndAddsTheDefaultExtension) {
    // RecordingUi, so a "folder does not exist" message would be recorded instead of blocking; the
    // empty list at the end shows none was given.
    RecordingUi ui;
    FileDialogRequest request;
    request.mode = FileDialogMode::Save;
    request.title = "Save Current Worksheet As";
    request.filter = "DNMC Worksheet | *.dnm";
    // kOfnShowHelp adds a Help button and an F1 shortcut; kOfnPathMustExist passes because the
    // temporary folder exists.
    request.flags = kOfnOverwritePrompt | kOfnHideReadOnly | kOfnShowHelp | kOfnPathMustExist;
    request.defaultExt = "dnm";
    request.initialFolder = m_folder.string();
    request.helpFile = "QVDNMC32.HLP";
    request.helpContext = 800;
    request.cancelError = true;

    QString title, suffix, folder;
    QStringList filters;
    bool hasHelp = false;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        folder = dialog->directory().absolutePath();
        auto* box = dialog->findChild<QDialogButtonBox*>();
        hasHelp = box && box->button(QDialogButtonBox::Help);
        // "smith" is picked with no extension; the default suffix "dnm" is added, giving
        // smith.dnm.
        dialog->selectFile(QString::fromStdString((m_folder / "smith").string()));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it
    });
    EXPECT_EQ(ui.fileDialog(request), (m_folder / "smith.dnm").string());
    EXPECT_EQ(title, "Save Current Worksheet As");
    EXPECT_EQ(filters, QStringList{"DNMC Worksheet (*.dnm)"});
    EXPECT_EQ(suffix, "dnm");
    // initialFolder is set, so it chooses the starting folder rather than the file name's folder.
    EXPECT_EQ(folder.toStdString(), m_folder.string());
    EXPECT_TRUE(hasHelp);

    // Cancel raises CancelError, error 32755; without cancelError it gives "".
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    // With cancelError set, rejecting makes fileDialog throw CancelError; ADD_FAILURE runs only if
    // nothing was thrown.
    try {
        ui.fileDialog(request);
        ADD_FAILURE() << "Cancel did not raise CancelError";
    } catch (const CancelError& error) {
        EXPECT_EQ(error.number(), 32755);
    }
    // With cancelError cleared, a rejected Open dialog gives an empty string instead of throwing.
    request.cancelError = false;
    request.mode = FileDialogMode::Open;
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(ui.fileDialog(request), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(QtUi, FolderChooserStartsAtTheInitialFolderInsideItsRoot) {
    QtUiServices ui;
    fs::create_directories(m_folder / "Cases" / "2005");
    // The root is the temporary folder and the chooser starts at its Cases subfolder, which lies
    // inside it.
    FolderRequest request{"Choose a Path", m_folder.string(), (m_folder / "Cases").string()};
    QString start, afterLeaving;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        start = dialog->directory().absolutePath();
        // The user picks a folder outside the root: the chooser comes again at the root.
        dialog->setDirectory("/");
        // Registered before accepting, so its poll is already running when browseForFolder's loop,
        // finding "/" outside the root, execs the same dialog a second time.
        whenModal<QFileDialog>([&](QFileDialog* again) {
            afterLeaving = again->directory().absolutePath();
            again->setDirectory(QString::fromStdString((m_folder / "Cases" / "2005").string()));
            static_cast<QDialog*>(again)->accept();
        });
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it
    });
    std::optional<std::string> chosen = ui.browseForFolder(request);
    EXPECT_EQ(start.toStdString(), (m_folder / "Cases").string());
    // The second showing starts at the root, where browseForFolder put it after refusing "/".
    EXPECT_EQ(afterLeaving.toStdString(), m_folder.string());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (m_folder / "Cases" / "2005").string());

    // Rejecting the chooser gives nullopt rather than a folder.
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(ui.browseForFolder(request));
}

TEST_F(QtUi, TimersFireOnceInOrderUnlessCancelled) {
    QtUiServices ui;
    std::vector<int> fired;
    // Three single-shot timers due at 40, 20 and 1 ms; cancelTimer takes the 20 ms one out of the
    // map at once, so its callback never runs.
    ui.startTimer(40, [&] { fired.push_back(40); });
    TimerId cancelled = ui.startTimer(20, [&] { fired.push_back(20); });
    ui.startTimer(1, [&] { fired.push_back(1); });
    ui.cancelTimer(cancelled);
    // Waits for the last timer however busy the machine, not for a fixed time: the cancelled
    // one was due before it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired.size() >= 2; }, 60000));
    // Due order puts 1 before 40; had the cancelled timer fired, the wait would have ended at {1,
    // 20}.
    EXPECT_EQ(fired, (std::vector<int>{1, 40}));
}

// The clock that now() reads is the one the timers run on, and it never goes back.
TEST_F(QtUi, NowCountsTheMillisecondsTheTimersRunOn) {
    QtUiServices ui;
    // now() counts milliseconds on the steady clock since the services object was made, so it
    // cannot step back.
    const std::int64_t start = ui.now();
    std::int64_t firedAt = -1;
    ui.startTimer(40, [&] { firedAt = ui.now(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return firedAt >= 0; }, 60000));
    // A coarse timer may fire a few per cent early.
    EXPECT_GE(firedAt - start, 36);
    EXPECT_GE(ui.now(), firedAt);
}

TEST_F(QtUi, KeystrokesReachTheFocusWidgetAfterTheHandler) {
    QtUiServices ui;
    QLineEdit edit;
    // sendKeys delivers to QApplication::focusWidget and drops the keys if there is none, so the
    // edit must be active and focused first.
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    int enters = 0;
    QObject::connect(&edit, &QLineEdit::returnPressed, [&] { ++enters; });
    // "a" is typed plain, "+b" is b with Shift, which keyText makes "B", and {ENTER} is Return,
    // which fires returnPressed once.
    ui.sendKeys("a+b{ENTER}");
    // The strokes are queued with invokeMethod, so they arrive only when events are processed.
    EXPECT_EQ(edit.text(), "") << "nothing arrives before the event loop runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "aB");
    EXPECT_EQ(enters, 1);
    // parseKeys runs before anything is queued, so a bad key name throws at the call itself.
    EXPECT_THROW(ui.sendKeys("{NOKEY}"), std::invalid_argument);
}

TEST_F(QtUi, HelpShowsTopicsInNamedWindowsAndTellsWhatIsMissing) {
    // Three files: one with a title, a contents topic (1000) and topics 800 and 1000, one with a
    // single tour topic, and one whose topic line lacks a number.
    std::ofstream(m_folder / "QVDNMC32.HLP") << "DUNMARROW HELP 1\n@title Dunmarrow Help\n"
                                                "@contents 1000\n@topic 800 Saving\nSave.\n"
                                                "@topic 1000 Estate Tax\n@keywords estate\nText.\n";
    std::ofstream(m_folder / "MKTRVDNM.HLP") << "DUNMARROW HELP 1\n@topic 553 Tour\nWelcome.\n";
    std::ofstream(m_folder / "BROKEN.HLP") << "DUNMARROW HELP 1\n@topic x Oops\n";
    RecordingUi ui;
    ui.setHelpFolders({m_folder.string()});
    HelpWindow* main = nullptr;
    // Matches by object name ("help" for a file's main window, "tour" for the named one) and by
    // visibility, since a closed window may linger until deleted.
    auto findWindow = [](const QString& name) -> HelpWindow* {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* help = dynamic_cast<HelpWindow*>(widget);
                help && help->objectName() == name && help->isVisible()) {
                return help;
            }
        }
        return nullptr;
    };

    EXPECT_TRUE(ui.showHelp({HelpCommand::Contents, "QVDNMC32.HLP", 0, {}}));
    main = findWindow("help");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), "Dunmarrow Help");
    // Contents shows the topic the @contents line names, 1000.
    EXPECT_EQ(main->currentContext(), 1000);
    EXPECT_TRUE(ui.showHelp({HelpCommand::Context, "QVDNMC32.HLP", 800, {}}));
    EXPECT_EQ(main->currentContext(), 800);
    // "est" matches only Estate Tax; Saving, the other title, does not match.
    EXPECT_TRUE(ui.showHelp({HelpCommand::PartialKey, "QVDNMC32.HLP", 0, "est"}));
    EXPECT_EQ(main->searchText(), "est");
    EXPECT_EQ(main->listedTitles(), QStringList{"Estate Tax"});
    // The ">tour" suffix opens a window of its own, apart from the first file's main window.
    EXPECT_TRUE(ui.showHelp({HelpCommand::Context, "MKTRVDNM.HLP>tour", 553, {}}));
    HelpWindow* tour = findWindow("tour");
    ASSERT_NE(tour, nullptr);
    EXPECT_EQ(tour->currentContext(), 553);
    EXPECT_TRUE(ui.messages.empty());

    struct Failure {
        HelpRequest request;
        std::string message;
    };
    // A missing file and a missing topic name the file without its ">window" part; a file that
    // will not parse gives its full path and the parser's reason.
    const Failure failures[] = {
        {{HelpCommand::Contents, "NOHELP.HLP", 0, {}},
         "The help file \"NOHELP.HLP\" was not found. Help cannot be shown."},
        {{HelpCommand::Context, "MKTRVDNM.HLP>tour", 554, {}},
         "The help file \"MKTRVDNM.HLP\" has no topic for the context number 554."},
        {{HelpCommand::Context, "BROKEN.HLP", 1, {}},
         "The help file \"" + (m_folder / "BROKEN.HLP").string() +
             "\" cannot be read: line 2: @topic needs a context number from -2147483648 to "
             "2147483647 and a title."},
    };
    for (const Failure& failure : failures) {
        ui.messages.clear();
        EXPECT_FALSE(ui.showHelp(failure.request)) << failure.request.file;
        ASSERT_EQ(ui.messages.size(), 1u) << failure.request.file;
        EXPECT_EQ(ui.messages[0].text, failure.message);
        EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
    }

    // Quit closes every help window; the posted deletions are flushed so none of them is still
    // listed as visible.
    EXPECT_TRUE(ui.showHelp({HelpCommand::Quit, {}, 0, {}}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(findWindow("help"), nullptr);
    EXPECT_EQ(findWindow("tour"), nullptr);
}

// The text "saved." is short, so only the spacer that messageBox adds for the title (its bold
// width plus the title bar's room) can make the box this wide.
TEST_F(QtUi, AMessageBoxIsWideEnoughForItsTitle) {
    QtUiServices ui;
    const QString title = "Technical Support Information Could Not Be Gathered";
    int width = 0;
    int titleWidth = 0;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        QFont bold = box->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(title);
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    ui.messageBox({"saved.", title.toStdString(), Buttons::OK, Icon::None});
    EXPECT_GT(width, titleWidth);
}

// The help window lists every title whole, links the lines of its contents to their topics,
// opens centred over the window that asked, and Search leaves the keyboard in the search box.
TEST_F(QtUi, TheHelpWindowListsTitlesWholeLinksItsContentsAndOpensOverTheAskingWindow) {
    const QString longest = "Allocation of Trust Expenses to a Terminated Interest";
    // The contents topic has three "- " lines; two name topics and one does not, so exactly two
    // links are expected.
    std::ofstream(m_folder / "QVDNMC32.HLP")
        << "DUNMARROW HELP 1\n@title Help\n@contents 10\n@topic 10 Contents\nWorking with it\n"
           "- Estate Tax\n- Not a topic\n- "
        << longest.toStdString()
        << "\n@topic 1000 Estate Tax\n@keywords estate\nText.\n@topic 20000 "
        << longest.toStdString() << "\nMore <b>text</b>.\n";
    RecordingUi ui;
    ui.setHelpFolders({m_folder.string()});
    QWidget owner;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A 300 by 200 owner centred on the screen; the help window must open centred over it, within
    // 4 pixels.
    owner.setGeometry(QRect(0, 0, 300, 200));
    owner.move(screen.center() - QPoint(150, 100));
    owner.show();
    // No other window asks for help, so the owner is the window the help window is centred over.
    ui.setOwner(&owner);

    ASSERT_TRUE(ui.showHelp({HelpCommand::Contents, "QVDNMC32.HLP", 0, {}}));
    HelpWindow* help = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* w = dynamic_cast<HelpWindow*>(widget); w && w->isVisible()) {
            help = w;
        }
    }
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(screen.contains(help->frameGeometry()))
        << help->frameGeometry().x() << "," << help->frameGeometry().y() << " "
        << help->frameGeometry().width() << "x" << help->frameGeometry().height() << " in "
        << screen.width() << "x" << screen.height();
    EXPECT_LE((help->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(),
              4);
    auto* list = help->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // The list's viewport must hold the longest title whole, without cutting it.
    EXPECT_GE(list->viewport()->width(), QFontMetrics(list->font()).horizontalAdvance(longest));

    // The two lines that name topics are links; the help file's text is never markup.
    auto* text = help->findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toHtml().count("href="), 2) << text->toHtml().toStdString();
    help->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    text->setFocus();
    // Tab moves the browser's focus to its first link and Return follows it, showing Estate Tax,
    // context 1000.
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(help->currentContext(), 1000) << "the first link: Estate Tax";
    ASSERT_TRUE(ui.showHelp({HelpCommand::Context, "QVDNMC32.HLP", 20000, {}}));
    // The topic's "<b>" shows as literal characters, so the file's text was not read as markup.
    EXPECT_TRUE(text->toPlainText().contains("More <b>text</b>.")) << "shown as written";

    // Search: typing goes straight into the search box.
    ASSERT_TRUE(ui.showHelp({HelpCommand::PartialKey, "QVDNMC32.HLP", 0, {}}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(focus), nullptr);
    // Typing into the search box filters the list as it goes, down to the one matching title.
    QTest::keyClicks(focus, "estate");
    EXPECT_EQ(help->listedTitles(), QStringList{"Estate Tax"});
    EXPECT_TRUE(ui.messages.empty());

    // Esc closes the window from the search box as from the topic.
    const QPointer<HelpWindow> closing = help;
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_TRUE(closing.isNull() || !closing->isVisible()) << "Esc in the search box";
    // Flushes deferred deletions so a window deleted on close is gone before help is asked for
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the window goes
    ASSERT_TRUE(ui.showHelp({HelpCommand::Context, "QVDNMC32.HLP", 1000, {}}));
    HelpWindow* again = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* w = dynamic_cast<HelpWindow*>(widget); w && w->isVisible()) {
            again = w;
        }
    }
    ASSERT_NE(again, nullptr);
    again->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(again));
    auto* topic = again->findChild<QTextBrowser*>();
    topic->setFocus();
    const QPointer<HelpWindow> second = again;
    QTest::keyClick(topic, Qt::Key_Escape);
    EXPECT_TRUE(second.isNull() || !second->isVisible()) << "Esc in the topic";
}

TEST_F(QtUi, OpenerFailuresGiveTheirMessage) {
    RecordingUi ui;
    // The file does not exist, so openDocument gives its message before it looks for any opener.
    EXPECT_FALSE(ui.openDocument((m_folder / "SpousalPropTrnsfr.ppt").string()));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Cannot open \"" +
                                       (m_folder / "SpousalPropTrnsfr.ppt").string() +
                                       "\": the file does not exist.");

    // A desktop without its opener.
    std::ofstream(m_folder / "CharitableRemainderTrusts.htm") << "<html></html>";
    // PATH is narrowed to the temporary folder, which holds neither xdg-open nor xdg-mime, so both
    // lookups fail; it is restored before the asserts, which could otherwise return with it still
    // changed.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", m_folder.c_str(), 1);
    ui.messages.clear();
    EXPECT_FALSE(ui.openDocument((m_folder / "CharitableRemainderTrusts.htm").string()));
    EXPECT_EQ(ui.associatedBrowser(), "");
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("the desktop's opener (xdg-open) is not installed"),
              std::string::npos)
        << ui.messages[0].text;

    // startDetached runs the program without a shell, so "a b" and "$HOME" are passed as they
    // stand; a program that does not exist gives false.
    EXPECT_TRUE(ui.startProgram("/bin/true", {"a b", "$HOME"}));
    EXPECT_FALSE(ui.startProgram((m_folder / "no-such-program").string(), {}));
}

TEST_F(QtUi, TodayIsTheSystemDate) {
    QtUiServices ui;
    QDate date = QDate::currentDate();
    Date today = ui.today();
    // Compared as a QDate, so year, month and day must all match the system date.
    EXPECT_EQ(QDate(today.year, today.month, today.day), date);
}
