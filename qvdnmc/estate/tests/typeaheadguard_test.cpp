// The modal showing of a screen that a key typed on the window behind opened: it drops every key
// but Esc, which closes it, until the keyboard has rested for half a second on the virtual
// clock, held keys and their repeats included; then it takes no typed key, whatever the pauses,
// until F2 on the line with the focus, while the arrow keys move as usual and choose nothing and
// F1 shows its help. A click on one of its lines chooses it at any time, its buttons still
// work, and a line at its foot says how to go on.
#include "dnmc/case/formplacement.h"
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/case/testing/typist.h"
#include "typeaheadguard.h"
#include "uiservices/scripteduiservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using dnmc::OpenedBy;
using dnmc::estate::ExecDroppingTypeahead;
using dnmc::estate::kTypeaheadNote;
using dnmc::testing::Typist;

// The window behind: a key or a click opens the dialog, as a worksheet line opens its screen.
class Behind : public QWidget {
public:
    std::function<void(OpenedBy)> open;

protected:
    void keyPressEvent(QKeyEvent*) override { open(OpenedBy::Key); }
    void mousePressEvent(QMouseEvent*) override { open(OpenedBy::Mouse); }
};

// Presses a key on the widget with the focus as the keyboard does while the key is held down.
void pressHeld(Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QSpontaneKeyEvent::setSpontaneous(&press);
    QApplication::instance()->notify(QApplication::focusWidget(), &press);
}

// Counts the key releases that reach a widget.
class ReleaseCount : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            ++count;
        }
        return false;
    }
};

// The application comes before the widgets of the fixture.
struct WithApplication {
    WithApplication() { dnmc::testing::ensureApplication(); }
};

// A dialog of 400 by 120 pixels with two lines (the second one disabled), a button, and a box
// that takes the focus and is no line.
class TypeaheadTest : public ::testing::Test, private WithApplication {
protected:
    TypeaheadTest() {
        dialog.setFixedSize(kSize);
        line = new QLineEdit(&dialog);
        line->setGeometry(10, 10, 200, 24);
        line->installEventFilter(&releases);
        offLine = new QLineEdit(&dialog);
        offLine->setGeometry(10, 40, 200, 24);
        offLine->setEnabled(false);
        button = new QPushButton("Help", &dialog);
        button->setGeometry(220, 10, 80, 24);
        button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button, &QPushButton::clicked, [this] { ++buttonClicks; });
        box = new QCheckBox("Box", &dialog);
        box->setGeometry(220, 40, 80, 24);
        dnmc::OnHelpKey(dialog, [this] { ++helpShown; });
        behind.resize(200, 100);
        behind.setFocusPolicy(Qt::StrongFocus);
        behind.show();
        behind.open = [this](OpenedBy openedBy) {
            line->setFocus();
            ExecDroppingTypeahead(dialog, ui, openedBy, {line, offLine});
        };
    }

    QLabel* note() const { return dialog.findChild<QLabel*>("lblTypeahead"); }
    std::string noteShown() const {
        QLabel* shown = note();
        return shown != nullptr && shown->isVisible() ? shown->text().toStdString() : "";
    }

    static constexpr QSize kSize{400, 120};
    ui::ScriptedUiServices ui;
    Behind behind;
    QDialog dialog;
    QLineEdit* line = nullptr;
    QLineEdit* offLine = nullptr;
    QPushButton* button = nullptr;
    QCheckBox* box = nullptr;
    ReleaseCount releases;
    int buttonClicks = 0;
    int helpShown = 0;
};

// Each row: the first key "3" opens the dialog from the window behind (or a click does, or
// another first key), then the script. Afterwards: the dialog's line, how many key releases
// reached it (those of the keys it took), whether the note still stood before the dialog
// closed, and whether the dialog was still open.
TEST_F(TypeaheadTest, ADialogThatATypedKeyOpenedTakesNoKeyUntilALineIsChosen) {
    struct Case {
        const char* name;
        bool openByClick;
        std::function<void(Typist&)> script; // after the opening
        const char* text;
        int releases;
        bool noteStays;
        bool open;
        int buttonClicks = 0;
        int helpShown = 0;
        const char* first = "3";
        int firstHeldMs = 0; // the first key held down so long, its repeats unflagged
    };
    constexpr int rest = dnmc::estate::kTypeaheadRestMs;
    const Case cases[] = {
        // In the burst that opened it, the dialog drops every key but Esc.
        {"a column of amounts with their Enters", false,
         [](Typist& t) { t.type("75000{ENTER}12000{ENTER}9{TAB}", 60); }, "", 0, true, true},
        {"a column of amounts with arrow keys and F2", false,
         [](Typist& t) { t.type("75000{DOWN}{F2}12000{DOWN}9{UP}{PGDN}", 60); }, "", 0, true, true},
        {"F2 a moment short of the rest", false,
         [](Typist& t) { t.type("75", 60).pause(rest - 1).type("{F2}12", 0); }, "", 0, true, true},
        {"F2 held down, its repeats flagged", false,
         [](Typist& t) { t.hold("{F2}", 60, 700, true).type("12", 60); }, "", 0, true, true},
        {"F2 held down, its repeats unflagged, each a release and a press", false,
         [](Typist& t) { t.hold("{F2}", 60, 700, false).type("12", 60); }, "", 0, true, true},
        {"F2 three times 100 ms apart", false,
         [](Typist& t) { t.type("{F2}{F2}{F2}", 100).type("12", 60); }, "", 0, true, true},
        {"F2 that opened the dialog, held down, chooses nothing", false,
         [](Typist& t) { t.type("12", 60); }, "", 0, true, true, 0, 0, "{F2}", 1500},
        {"a repeat, however late, chooses nothing", false,
         [](Typist& t) {
             t.pause(2 * rest).then([] { pressHeld(Qt::Key_F2); });
             t.type("12", 60);
         },
         "", 0, true, true},
        {"F1 in the burst shows no help", false, [](Typist& t) { t.type("75{F1}12", 60); }, "", 0,
         true, true},
        {"Esc closes the dialog", false, [](Typist& t) { t.type("75{ESC}", 60); }, "", 0, true,
         false},
        // After the rest: the arrow keys move, F2 on a line chooses it, F1 shows the help.
        {"pauses of any length", false,
         [](Typist& t) { t.type("75", 60).pause(700).type("000", 60).pause(5000).type("12", 60); },
         "", 0, true, true},
        {"a pause, an arrow key, an amount", false,
         [](Typist& t) { t.pause(600).type("{LEFT}12", 60); }, "", 1, true, true},
        {"F2 chooses the line with the focus and types nothing", false,
         [](Typist& t) { t.type("75", 60).pause(600).type("{F2}12", 60); }, "12", 2, false, true},
        {"F2 just at the rest", false,
         [](Typist& t) { t.type("75", 60).pause(rest).type("{F2}12", 0); }, "12", 2, false, true},
        {"a rest, then the arrow keys and F2 at a typist's pace", false,
         [](Typist& t) { t.pause(600).type("{DOWN}{UP}{F2}12", 60); }, "12", 4, false, true},
        {"F2 on a box that is no line chooses nothing", false,
         [this](Typist& t) {
             t.then([this] { box->setFocus(); });
             t.pause(600).type("{F2}12", 60);
         },
         "", 0, true, true},
        {"F1 after a rest shows the help and chooses no line", false,
         [](Typist& t) { t.pause(600).type("{F1}12", 60); }, "", 0, true, true, 0, 1},
        {"Esc after a rest closes the dialog", false,
         [](Typist& t) { t.pause(600).type("{ESC}", 60); }, "", 0, true, false},
        // Whenever it comes, a click on a line chooses it; a button does what it does.
        {"a click on the line in the burst chooses it", false,
         [this](Typist& t) {
             t.type("75", 60).then([this] { QTest::mouseClick(line, Qt::LeftButton); });
             t.type("12", 60);
         },
         "12", 2, false, true},
        {"a click on a button does what it does and chooses no line", false,
         [this](Typist& t) {
             t.type("75", 60).then([this] { QTest::mouseClick(button, Qt::LeftButton); });
             t.type("12", 60);
         },
         "", 0, true, true, 1},
        {"a click on a line that takes no typing chooses nothing", false,
         [this](Typist& t) {
             t.type("75", 60).then([this] { QTest::mouseClick(offLine, Qt::LeftButton); });
             t.pause(600).type("12", 60);
         },
         "", 0, true, true},
        {"a key the program sends goes to the line and chooses nothing", false,
         [this](Typist& t) {
             t.then([this] {
                 QKeyEvent sent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
                 QApplication::sendEvent(line, &sent);
             });
             t.type("12", 60);
         },
         "5", 0, true, true},
        {"opened by a click, the dialog takes every key", true,
         [](Typist& t) { t.type("75000", 0); }, "75000", 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line->clear();
        releases.count = 0;
        buttonClicks = 0;
        helpShown = 0;
        Typist typist(ui, behind);
        if (c.openByClick) {
            typist.then([this] { QTest::mouseClick(&behind, Qt::LeftButton); });
        } else if (c.firstHeldMs > 0) {
            typist.hold(c.first, 0, c.firstHeldMs, false);
        } else {
            typist.type(c.first, 0);
        }
        std::string noteOnView;
        typist.then([&] {
            noteOnView = noteShown();
            if (!noteOnView.empty()) {
                EXPECT_GE(dialog.height() - kSize.height(), note()->height()) << "below the rest";
                EXPECT_EQ(dialog.width(), kSize.width());
            }
        });
        c.script(typist);
        bool noteAtEnd = false;
        bool openAtEnd = false;
        typist.then([&] {
            noteAtEnd = !noteShown().empty();
            openAtEnd = dialog.isVisible();
            if (!noteAtEnd) {
                EXPECT_EQ(dialog.size(), kSize) << "without its note, the dialog's own size";
            }
            if (openAtEnd) {
                dialog.accept();
            }
        });
        ASSERT_TRUE(typist.play());
        EXPECT_EQ(noteOnView, c.openByClick ? "" : kTypeaheadNote);
        EXPECT_EQ(line->text().toStdString(), c.text);
        EXPECT_EQ(releases.count, c.releases);
        EXPECT_EQ(noteAtEnd, c.noteStays && c.open && !c.openByClick);
        EXPECT_EQ(openAtEnd, c.open);
        EXPECT_EQ(dialog.result(), c.open ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(buttonClicks, c.buttonClicks);
        EXPECT_EQ(helpShown, c.helpShown);
        EXPECT_EQ(note(), nullptr) << "the note goes with the showing";
        QCoreApplication::processEvents(); // the window system's late answers too
        EXPECT_EQ(dialog.size(), kSize) << "the dialog's own size comes back";
    }
}

// The keys that arrived while the dialog was coming on view are dropped like those after.
TEST_F(TypeaheadTest, KeysWaitingWhenTheDialogIsOnViewAreDropped) {
    behind.open = [this](OpenedBy openedBy) {
        // Typed keys waiting in the queue, delivered as the keyboard's are.
        QMetaObject::invokeMethod(
            this->line, [this] { QTest::keyClicks(line, "75"); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            this->line, [this] { QTest::keyClick(line, Qt::Key_Return); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            this->line, [this] { QTest::keyClick(line, '9'); }, Qt::QueuedConnection);
        line->setFocus();
        ExecDroppingTypeahead(dialog, ui, openedBy, {line});
    };
    Typist typist(ui, behind);
    typist.type("3", 0).pause(600).then([&] { dialog.accept(); });
    ASSERT_TRUE(typist.play());
    EXPECT_EQ(line->text().toStdString(), "");
}

// Keys going to a window that the dialog opens over itself (its help, a message box) while it
// takes none are that window's.
TEST_F(TypeaheadTest, KeysToAnotherWindowAreNotTouched) {
    std::string typed;
    Typist typist(ui, behind);
    typist.type("3", 0).then([&] {
        QLineEdit other(&dialog);
        other.setWindowFlag(Qt::Window);
        other.show();
        QTest::keyClicks(&other, "12");
        typed = other.text().toStdString();
        dialog.accept();
    });
    ASSERT_TRUE(typist.play());
    EXPECT_EQ(typed, "12");
}

} // namespace
