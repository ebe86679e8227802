// The modal showing of a screen that a typed key opens: the burst of typing that key began is
// kept out of the screen by the pause between keys on the virtual clock, by Enter or Tab, by an
// arrow key or a click, and the screen says in a line at its foot that it dropped keys.
#include "dnmc/case/formplacement.h"
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/case/testing/typist.h"
#include "uiservices/scripteduiservices.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using dnmc::testing::Typist;

// The window behind: a key or a click opens the dialog, as a worksheet line opens its screen.
class Behind : public QWidget {
public:
    std::function<void()> open;

protected:
    void keyPressEvent(QKeyEvent*) override { open(); }
    void mousePressEvent(QMouseEvent*) override { open(); }
};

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

class TypeaheadTest : public ::testing::Test, private WithApplication {
protected:
    TypeaheadTest() {
        dialog.setFixedSize(400, 120);
        line = new QLineEdit(&dialog);
        line->setGeometry(10, 10, 200, 24);
        line->setFocus();
        line->installEventFilter(&releases);
        behind.resize(200, 100);
        behind.setFocusPolicy(Qt::StrongFocus);
        behind.show();
        behind.open = [this] { dnmc::ExecDroppingTypeahead(dialog, ui); };
    }

    QLabel* note() const { return dialog.findChild<QLabel*>("lblKeysDropped"); }

    ui::ScriptedUiServices ui;
    dnmc::TypedKeyWatch watch;
    Behind behind;
    QDialog dialog;
    QLineEdit* line = nullptr;
    ReleaseCount releases;
};

// Each row: the first key "3" opens the dialog from the window behind (or a click does), then
// the script; the dialog's line afterwards, whether the note showed, and how many key releases
// reached the line (those of the keys it took).
TEST_F(TypeaheadTest, TheBurstThatOpensADialogStaysOutOfIt) {
    struct Case {
        const char* name;
        bool openByClick;
        std::function<void(Typist&)> script; // after the opening
        const char* text;
        bool noted;
        int releases;
    };
    const Case cases[] = {
        {"a number at 60 ms a key and its Enter", false,
         [](Typist& t) { t.type("75000{ENTER}", 60); }, "", true, 0},
        {"a number at 150 ms a key", false, [](Typist& t) { t.type("75000{ENTER}", 150); }, "",
         true, 0},
        {"what follows the Enter at once is the user's", false,
         [](Typist& t) { t.type("75{ENTER}", 60).type("12", 60); }, "12", true, 2},
        {"Tab ends the number as Enter does", false,
         [](Typist& t) { t.type("75{TAB}", 60).type("12", 60); }, "12", true, 2},
        {"a pause of half a second ends the burst", false,
         [](Typist& t) { t.type("75", 60).pause(440).type("12", 60); }, "12", true, 2},
        {"a key just under the pause belongs to the number", false,
         [](Typist& t) { t.type("75", 60).pause(439).type("0", 60).type("{ENTER}", 60); }, "", true,
         0},
        {"a key after a pause with nothing dropped before it", false,
         [](Typist& t) { t.pause(500).type("12", 60); }, "12", false, 2},
        {"an arrow key ends the burst and is taken", false,
         [](Typist& t) { t.type("75", 60).type("{LEFT}12", 60); }, "12", true, 3},
        {"a click ends the burst", false,
         [this](Typist& t) {
             t.type("75", 60).then([this] { QTest::mouseClick(line, Qt::LeftButton); });
             t.type("12", 60);
         },
         "12", true, 2},
        {"opened by a click, the dialog takes every key", true,
         [](Typist& t) { t.type("75000", 60); }, "75000", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line->clear();
        releases.count = 0;
        Typist typist(ui, behind);
        if (c.openByClick) {
            typist.then([this] { QTest::mouseClick(&behind, Qt::LeftButton); });
        } else {
            typist.type("3", 0);
        }
        c.script(typist);
        QString noteText;
        int grownBy = 0;
        typist.then([&] {
            if (QLabel* shown = note(); shown != nullptr && shown->isVisible()) {
                noteText = shown->text();
                grownBy = dialog.height() - 120;
                EXPECT_GE(grownBy, shown->height());
                EXPECT_LE(shown->height(), 2 * shown->fontMetrics().height()) << "one line";
            }
            dialog.accept();
        });
        ASSERT_TRUE(typist.play());
        EXPECT_EQ(line->text().toStdString(), c.text);
        EXPECT_EQ(noteText.toStdString(), c.noted ? dnmc::kKeysDroppedNote : "");
        EXPECT_EQ(releases.count, c.releases);
        EXPECT_EQ(note(), nullptr) << "the note goes with the showing";
        EXPECT_EQ(dialog.size(), QSize(400, 120)) << "the dialog's own size comes back";
    }
}

// The keys that arrived while the dialog was coming on view were typed in the burst, however
// long the opening took: they are dropped up to the Enter that ends the number, and a key
// after that Enter is taken.
TEST_F(TypeaheadTest, KeysWaitingWhenTheDialogIsOnViewBelongToTheBurst) {
    behind.open = [this] {
        // Typed while the dialog takes two seconds to come on view.
        for (const char c : std::string("75")) {
            QCoreApplication::postEvent(line, new QKeyEvent(QEvent::KeyPress, c, {}, QString(c)));
        }
        QCoreApplication::postEvent(line, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, {}));
        QCoreApplication::postEvent(line, new QKeyEvent(QEvent::KeyPress, '9', {}, "9"));
        ui.advance(2000);
        dnmc::ExecDroppingTypeahead(dialog, ui);
    };
    bool noted = false;
    Typist typist(ui, behind);
    typist.type("3", 0).then([&] {
        noted = note() != nullptr;
        dialog.accept();
    });
    ASSERT_TRUE(typist.play());
    EXPECT_EQ(line->text().toStdString(), "9");
    EXPECT_TRUE(noted);
}

// Without a watch the program cannot tell a key from a click, and every key goes in.
TEST(TypeaheadWithoutWatch, EveryKeyIsTaken) {
    dnmc::testing::ensureApplication();
    EXPECT_FALSE(dnmc::TypedKeyWatch::typedKeyBeingHandled());
    ui::ScriptedUiServices ui;
    Behind behind;
    QDialog dialog;
    auto* line = new QLineEdit(&dialog);
    line->setFocus();
    behind.open = [&] { dnmc::ExecDroppingTypeahead(dialog, ui); };
    behind.show();
    Typist typist(ui, behind);
    typist.type("375", 60).then([&] { dialog.accept(); });
    ASSERT_TRUE(typist.play());
    EXPECT_EQ(line->text().toStdString(), "75");
}

} // namespace
