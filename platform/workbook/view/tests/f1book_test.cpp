// The control's events, editing, selection, protection, second views and control members,
// driven by QTest keys and mouse clicks on an offscreen window.

#include "cellpaint.h"
#include "common/testing/tempfolder.h"
#include "objectlayer.h"
#include "testsupport.h"
#include "wbcore/error.h"
#include "wbcore/limits.h"
#include "wbcore/workbookfile.h"

#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <filesystem>
#include <limits>

namespace wbview::test {
namespace {

using Log = std::vector<std::string>;

// The pixel centre of a cell as the grid shows it now.
QPoint centreOf(const F1Book& book, int row, int col) {
    const TwipsRect r = book.RangeToTwips(row, col, row, col);
    return {(r.left + r.width / 2) / 15, (r.top + r.height / 2) / 15};
}

QWidget* gridViewport(F1Book& book) {
    // The grid is the control's only child scroll area; its viewport takes the mouse.
    for (QObject* child : book.children()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(child)) {
            return area->viewport();
        }
    }
    return nullptr;
}

TEST_F(GridFixture, TypingAndEnterRunTheEventsInOrder) {
    book->NumberRC(2, 2, 7);
    book->SetActiveCell(2, 2);
    type("5");
    key(Qt::Key_Return);
    const Log expected = {
        "KeyDown 53 0", "KeyPress 53", "EditStarting [7]",
        "KeyDown 13 0", "KeyPress 13", "EditEnding [5] cell [7]",
        "RecalcBegins", "RecalcEnds",  "SelectionMoved",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(book->NumberRC(2, 2), 5);
    EXPECT_EQ(book->ActiveRow(), 3) << "Enter moves down on an unprotected sheet";
    EXPECT_FALSE(book->isEditing());
}

TEST_F(GridFixture, HandlersShapeWhatLands) {
    struct Case {
        const char* name;
        std::function<void(std::string&, bool&)> ending;
        const char* typed;
        const char* expectCell;
        bool expectEditing;
    };
    const std::vector<Case> cases = {
        {"handler replaces the entry", [](std::string& e, bool&) { e = "42"; }, "9", "42", false},
        {"handler strips dollars", [](std::string& e, bool&) { std::erase(e, '$'); }, "$1250",
         "1250", false},
        {"cancel keeps the edit open", [](std::string&, bool& c) { c = true; }, "9", "old", true},
    };
    for (const auto& c : cases) {
        book->CancelEdit();
        book->TextRC(4, 1, "old");
        book->SetActiveCell(4, 1);
        book->events.CellEditEnding = c.ending;
        type(c.typed);
        key(Qt::Key_Return);
        EXPECT_EQ(book->TextRC(4, 1), c.expectCell) << c.name;
        EXPECT_EQ(book->isEditing(), c.expectEditing) << c.name;
    }
}

TEST_F(GridFixture, CancelEditInsideEndingStopsTheCommit) {
    book->NumberRC(1, 1, 3);
    book->SetActiveCell(1, 1);
    book->events.CellEditEnding = [this](std::string&, bool&) { book->CancelEdit(); };
    type("1/2");
    key(Qt::Key_Return);
    EXPECT_EQ(book->NumberRC(1, 1), 3);
    EXPECT_FALSE(book->isEditing());
    EXPECT_EQ(book->ActiveRow(), 1) << "an abandoned edit does not move on";
}

TEST_F(GridFixture, HandlersMayMoveTheActiveCellDuringACommit) {
    book->SetActiveCell(2, 2);
    int endings = 0;
    book->events.CellEditEnding = [&](std::string&, bool&) {
        ++endings;
        book->SetActiveCell(9, 1);
        book->EndEdit();
    };
    type("5");
    book->EndEdit();
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(book->NumberRC(2, 2), 5) << "the entry lands in the edited cell";
    EXPECT_EQ(book->ActiveRow(), 9);
}

TEST_F(GridFixture, KeyPressGetsTheCharacterCode) {
    std::vector<int> codes;
    book->events.CellKeyPress = [&](int& a) {
        codes.push_back(a);
        if (a == 'a')
            a = 'b'; // a handler may replace the character
    };
    type("a");
    QKeyEvent eacute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier,
                     QString::fromUtf8("\xC3\xA9"));
    QApplication::sendEvent(book.get(), &eacute);
    EXPECT_EQ(codes, (std::vector<int>{'a', 0xE9}));
    EXPECT_EQ(book->editText(), "b\xC3\xA9");
}

TEST_F(GridFixture, SwallowedKeysStop) {
    book->SetActiveCell(1, 1);
    book->events.CellKeyDown = [](int& k, int) {
        if (k == '7')
            k = 0;
    };
    book->events.CellKeyPress = [](int& a) {
        if (a == '=')
            a = 0;
    };
    type("7=");
    EXPECT_FALSE(book->isEditing()) << "neither key may start an edit";
    type("8=9");
    EXPECT_EQ(book->editText(), "89");
    book->events.CellKeyDown = [](int& k, int) {
        if (k == 40)
            k = 0;
    };
    key(Qt::Key_Escape);
    key(Qt::Key_Down);
    EXPECT_EQ(book->ActiveRow(), 1) << "a swallowed Down does not move";
}

TEST_F(GridFixture, CtrlASelectsTheTextOfTheOpenEdit) {
    book->SetActiveCell(2, 2);
    type("1234");
    key(Qt::Key_Left);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(book->isEditing());
    EXPECT_EQ(book->editText(), "1234") << "selecting types nothing";
    type("9");
    EXPECT_EQ(book->editText(), "9") << "what is typed next replaces the whole text";
    // Outside an edit Ctrl+A starts none.
    key(Qt::Key_Escape);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(book->isEditing());
}

TEST_F(GridFixture, EndEditCommitsThroughTheSamePathAndIsQuietWithoutEdit) {
    book->EndEdit();
    EXPECT_TRUE(log.empty());
    book->SetActiveCell(2, 3);
    book->StartEdit();
    book->editText();
    type("12");
    log.clear();
    book->EndEdit();
    const Log expected = {"EditEnding [12] cell []", "RecalcBegins", "RecalcEnds"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(book->NumberRC(2, 3), 12);
}

TEST_F(GridFixture, RefusedEntryRaisesEntryRejectedAndTheActionDecides) {
    // A refusal keeps the cell active, whichever key ended the edit; an entry taken moves on.
    struct Case {
        const char* name;
        int action;
        const char* replaceWith; // nullptr keeps the entry
        const char* expectText;
        Qt::Key key;
        int activeRow, activeCol; // after the key
    };
    const std::vector<Case> cases = {
        {"action 0 keeps the old content", 0, nullptr, "7", Qt::Key_Return, 2, 2},
        {"action 0 after Tab", 0, nullptr, "7", Qt::Key_Tab, 2, 2},
        {"action 0 after Down", 0, nullptr, "7", Qt::Key_Down, 2, 2},
        {"action 2 handing back the old content", 2, "7", "7", Qt::Key_Return, 2, 2},
        {"action 2 takes the entry as typed", 2, nullptr, "abc", Qt::Key_Return, 3, 2},
        {"action 2 takes the entry as the handler left it", 2, "9", "9", Qt::Key_Return, 3, 2},
        {"action 2 after Tab", 2, "9", "9", Qt::Key_Tab, 2, 3},
    };
    for (const auto& c : cases) {
        book->NumberRC(2, 2, 7);
        book->SetActiveCell(2, 2);
        book->SetValidation("ISNUMBER(B2)", "TextErr");
        std::string seenFormula = "unset";
        book->events.EntryRejected = [&](std::string& entry, int s, int r, int col,
                                         const std::string& text, int& action) {
            log.push_back("EntryRejected [" + entry + "] " + std::to_string(s) + " " + rc(r, col) +
                          " " + text);
            seenFormula = book->TextRC(2, 2);
            if (c.replaceWith)
                entry = c.replaceWith;
            action = c.action;
        };
        log.clear();
        type("abc");
        key(c.key);
        EXPECT_EQ(book->TextRC(2, 2), c.expectText) << c.name;
        EXPECT_EQ(std::pair(book->ActiveRow(), book->ActiveCol()),
                  std::pair(c.activeRow, c.activeCol))
            << c.name;
        EXPECT_FALSE(book->isEditing()) << c.name;
        EXPECT_EQ(seenFormula, "7") << c.name << ": the cell holds its old content meanwhile";
        EXPECT_NE(std::find(log.begin(), log.end(), "EntryRejected [abc] 1 2,2 TextErr"), log.end())
            << c.name;
        EXPECT_EQ(book->LastRow(), 2) << c.name << ": the rule check leaves no trace";
        EXPECT_EQ(book->LastCol(), 2) << c.name;
    }
    // A click elsewhere ends the edit too: refused, the cell stays active.
    book->events.EntryRejected = [](std::string&, int, int, int, const std::string&, int& action) {
        action = 0;
    };
    book->NumberRC(2, 2, 7);
    book->SetActiveCell(2, 2);
    type("abc");
    QTest::mouseClick(gridViewport(*book), Qt::LeftButton, Qt::NoModifier, centreOf(*book, 4, 3));
    EXPECT_EQ(std::pair(book->ActiveRow(), book->ActiveCol()), std::pair(2, 2));
    EXPECT_EQ(book->TextRC(2, 2), "7");
    // A valid entry passes without the event.
    book->events.EntryRejected = [this](std::string&, int, int, int, const std::string&, int&) {
        log.push_back("EntryRejected");
    };
    log.clear();
    book->SetActiveCell(2, 2);
    type("8");
    key(Qt::Key_Return);
    EXPECT_EQ(book->NumberRC(2, 2), 8);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const auto& s) { return s.starts_with("EntryRejected"); }),
              0);
}

TEST_F(GridFixture, EditStartTagsInTheRuleLetEntriesThrough) {
    book->SetActiveCell(1, 1);
    book->SetValidation("PseudoProtected", "PseudoProtected");
    type("x");
    key(Qt::Key_Return);
    EXPECT_EQ(book->TextRC(1, 1), "x");
}

TEST_F(GridFixture, ProtectionRefusesTypingIntoLockedCellsAndEnterFindsUnlockedOnes) {
    // Unlocked inputs at B2, B4 and D2 of a protected sheet; every other cell is locked.
    for (auto [r, c] : {std::pair{2, 2}, {4, 2}, {2, 4}}) {
        book->SetActiveCell(r, c);
        book->SetProtection(false, false);
    }
    book->MaxRow(10);
    book->MaxCol(5);
    book->Protection(true);
    book->SetActiveCell(1, 1);
    type("5");
    EXPECT_FALSE(book->isEditing());
    EXPECT_EQ(ui.beepCount(), 1);
    EXPECT_EQ(book->TextRC(1, 1), "");

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int row, col;
    };
    const std::vector<Step> steps = {
        {Qt::Key_Return, Qt::NoModifier, 2, 2},    // down column A (none), then B2
        {Qt::Key_Return, Qt::NoModifier, 4, 2},    // down column B
        {Qt::Key_Return, Qt::NoModifier, 2, 4},    // on to column D
        {Qt::Key_Return, Qt::ShiftModifier, 4, 2}, // back up
        {Qt::Key_Tab, Qt::NoModifier, 2, 2},       // across row 4, wrapping to row 2... B2
        {Qt::Key_Tab, Qt::NoModifier, 2, 4},       // across row 2
    };
    for (const auto& s : steps) {
        key(s.key, s.mods);
        EXPECT_EQ(std::pair(book->ActiveRow(), book->ActiveCol()), std::pair(s.row, s.col))
            << "after key " << s.key;
    }
    type("3");
    key(Qt::Key_Return);
    EXPECT_EQ(book->NumberRC(2, 4), 3) << "an unlocked cell takes typing";
}

TEST_F(GridFixture, KeysFromTheKeystrokeQueueTakeTheTypedPath) {
    // The main window turns Down into a queued Enter and Up into a queued Shift+Enter.
    for (auto [r, c] : {std::pair{2, 2}, {5, 2}}) {
        book->SetActiveCell(r, c);
        book->SetProtection(false, false);
    }
    book->Protection(true);
    book->SetActiveCell(2, 2);
    book->events.CellKeyDown = [this](int& k, int) {
        if (k == Key::Down) {
            k = 0;
            ui.sendKeys("{ENTER}");
        }
        if (k == Key::Up) {
            k = 0;
            ui.sendKeys("+{ENTER}");
        }
    };
    ui.setKeyTarget([this](const ui::KeyStroke& stroke) { book->typeKey(stroke); });
    key(Qt::Key_Down);
    EXPECT_EQ(book->ActiveRow(), 2) << "the queued key arrives after the handler";
    EXPECT_EQ(ui.deliverKeys(), 1);
    EXPECT_EQ(book->ActiveRow(), 5);
    key(Qt::Key_Up);
    ui.deliverKeys();
    EXPECT_EQ(book->ActiveRow(), 2);
    ui.sendKeys("7{ENTER}");
    ui.deliverKeys();
    EXPECT_EQ(book->NumberRC(2, 2), 7);
    EXPECT_EQ(book->ActiveRow(), 5);
}

TEST_F(GridFixture, ViewChangedComesOnceAfterARunOfSettings) {
    int raised = 0;
    book->events.ViewChanged = [&] { ++raised; };
    book->Sheet(2);
    book->MaxRow(40);
    book->TopRow(5);
    book->LeftCol(2);
    EXPECT_EQ(raised, 0) << "raised once the running code has returned";
    QApplication::processEvents();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(book->TopRow(), 5);
}

// ShowActiveCell scrolls just far enough for the active cell to show whole, forward and back,
// on both axes, and never scrolls for a cell that is already on view.
TEST_F(GridFixture, ShowActiveCellScrollsJustFarEnough) {
    book->SetActiveCell(2, 2);
    book->ShowActiveCell();
    EXPECT_EQ(std::pair(book->TopRow(), book->LeftCol()), std::pair(1, 1)) << "already on view";

    book->SetActiveCell(200, 60);
    book->ShowActiveCell();
    const int top = book->TopRow();
    const int left = book->LeftCol();
    EXPECT_GT(top, 150) << "scrolled down to row 200";
    EXPECT_LE(top, 200);
    EXPECT_GT(left, 40) << "scrolled right to column 60";
    EXPECT_LE(left, 60);

    book->SetActiveCell(top + 1, left + 1);
    book->ShowActiveCell();
    EXPECT_EQ(std::pair(book->TopRow(), book->LeftCol()), std::pair(top, left))
        << "a cell on view moves nothing";

    book->SetActiveCell(3, 4);
    book->ShowActiveCell();
    EXPECT_EQ(std::pair(book->TopRow(), book->LeftCol()), std::pair(3, 4)) << "scrolled back";
}

TEST_F(GridFixture, SelectionByCodeRaisesNothingAndByUserRaisesSelectionMoved) {
    book->SetActiveCell(3, 2);
    book->SetSelection(2, 2, 4, 3);
    EXPECT_EQ(book->Selection(), "B2:C4");
    EXPECT_EQ(book->ActiveRow(), 3) << "the active cell stays inside the new range";
    book->Selection("EstateTax!$D$36");
    EXPECT_EQ(book->Selection(), "D36");
    EXPECT_EQ(std::pair(book->ActiveRow(), book->ActiveCol()), std::pair(36, 4));
    book->Selection("A1:B2,D4");
    EXPECT_EQ(book->Selection(), "A1:B2,D4");
    EXPECT_EQ(book->SelEndRow(), 2);
    book->ShowActiveCell();
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_THROW(book->Selection("not a cell"), wb::WorkbookError);

    book->SetActiveCell(5, 5);
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    const Log expected = {"KeyDown 39 0", "SelectionMoved", "KeyDown 40 1", "SelectionMoved"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(book->Selection(), "F5:F6");
    EXPECT_EQ(std::pair(book->ActiveRow(), book->ActiveCol()), std::pair(5, 6));
}

TEST_F(GridFixture, MouseClicksAndDoubleClicksRaiseTheirEvents) {
    book->ColWidth(1, 1500);
    book->ColWidth(2, 1500);
    book->RowHeight(3, 300);
    book->TextRC(3, 2, "here");
    QWidget* viewport = gridViewport(*book);
    ASSERT_NE(viewport, nullptr);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(*book, 3, 2));
    const Log expected = {"GridNotify 3", "MouseDown 1", "SelectionMoved", "Click 3,2"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(std::pair(book->ActiveRow(), book->ActiveCol()), std::pair(3, 2));
    log.clear();
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(*book, 3, 2));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "DblClick 3,2");
    EXPECT_EQ(log.back(), "EditStarting [here]");
    EXPECT_EQ(book->editText(), "here");
}

TEST_F(GridFixture, ControlMembers) {
    book->Width(1500);
    book->Height(750);
    EXPECT_EQ(book->width(), 100);
    EXPECT_EQ(book->height(), 50);
    EXPECT_EQ(book->Height(), 750);
    try {
        book->Height(-15);
        ADD_FAILURE() << "a negative height must be refused";
    } catch (const wb::WorkbookError& e) {
        EXPECT_EQ(e.number(), 380);
    }
    EXPECT_EQ(book->Height(), 750);
    book->MousePointer(11);
    EXPECT_EQ(book->cursor().shape(), Qt::WaitCursor);
    book->MousePointer(1);
    EXPECT_EQ(book->cursor().shape(), Qt::ArrowCursor);
    EXPECT_THROW(book->MousePointer(5), wb::WorkbookError);
    EXPECT_THROW(book->HScrollMode(3), wb::WorkbookError);
    book->HelpContextID(1000);
    EXPECT_EQ(book->HelpContextID(), 1000);
    EXPECT_TRUE(book->UpdateSwitch(62)) << "update switches start on";
    book->UpdateSwitch(62, false);
    EXPECT_FALSE(book->UpdateSwitch(62));
    book->ViewOption(75, true);
    EXPECT_TRUE(book->ViewOption(75));
    EXPECT_EQ(book->GridBackColor(), 0xFFFFFF);
}

TEST_F(GridFixture, ReadingAViewsSheetLeavesTheWorkbooksCurrentSheetAlone) {
    wb::Workbook& shared = book->workbook();
    shared.NumberSRC(2, 4, 3, 1);
    shared.TextSRC(2, 6, 2, "last");
    book->Sheet(2);
    shared.Sheet(1);
    EXPECT_EQ(book->TypeRC(4, 3), wb::TypeNumber);
    EXPECT_EQ(book->TypeRC(6, 2), wb::TypeText);
    EXPECT_EQ(book->LastRow(), 6);
    EXPECT_EQ(book->LastCol(), 3);
    EXPECT_EQ(shared.Sheet(), 1) << "const members of the view change nothing";
}

TEST_F(GridFixture, HeadingsAndScrollModesShowAsSet) {
    auto* area = book->findChild<QAbstractScrollArea*>();
    ASSERT_NE(area, nullptr);
    const std::vector<std::pair<int, Qt::ScrollBarPolicy>> modes = {
        {0, Qt::ScrollBarAlwaysOff}, {1, Qt::ScrollBarAsNeeded}, {2, Qt::ScrollBarAlwaysOn}};
    for (const auto& [mode, policy] : modes) {
        book->HScrollMode(mode);
        book->VScrollMode(mode);
        EXPECT_EQ(area->horizontalScrollBarPolicy(), policy) << mode;
        EXPECT_EQ(area->verticalScrollBarPolicy(), policy) << mode;
    }
    EXPECT_EQ(book->RangeToTwips(1, 1, 1, 1).left, 0);
    book->ViewOption(1, true);  // row headings
    book->ViewOption(72, true); // column headings
    EXPECT_EQ(book->RangeToTwips(1, 1, 1, 1).left, 600);
    EXPECT_EQ(book->RangeToTwips(1, 1, 1, 1).top, 255);
    // Each sheet keeps its own settings.
    book->Sheet(2);
    EXPECT_FALSE(book->ViewOption(1));
    EXPECT_EQ(book->RangeToTwips(1, 1, 1, 1).left, 0);
    book->Sheet(1);
    EXPECT_TRUE(book->ViewOption(72));
}

// Bars "as needed" decide each other: a vertical bar takes width the columns may need, a
// horizontal one height the rows may need. Sheet 2 holds 10 rows of 20 pixels and 5 columns of
// 100 pixels; the grid is sized round them so that each bar tips the other. Switching to it
// from a sheet with one bar used to show and hide the bars by turns, each turn resizing the
// grid and syncing it again, until the stack overflowed.
TEST_F(GridFixture, ScrollBarsAsNeededSettleWhenEachBarTipsTheOther) {
    auto* area = book->findChild<QAbstractScrollArea*>();
    ASSERT_NE(area, nullptr);
    const int barWidth = area->verticalScrollBar()->sizeHint().width();
    const int barHeight = area->horizontalScrollBar()->sizeHint().height();
    book->Sheet(2);
    book->MaxRow(10);
    book->MaxCol(5);
    book->SetRowHeight(1, 10, 300);
    for (int c = 1; c <= 5; ++c)
        book->ColWidth(c, 1500);
    book->Sheet(3); // rows that fit, columns that do not: a horizontal bar alone
    book->MaxRow(2);
    book->ColWidth(1, 15000);

    struct Case {
        const char* what;
        int extraWidth, extraHeight; // pixels of the grid beyond the sheet's content
        bool vertical, horizontal;
    };
    const Case cases[] = {
        {"everything fits: no bar", barWidth / 2 + 1, barHeight / 2 + 1, false, false},
        {"the rows overflow, then the columns beside the bar", barWidth / 2 + 1, -1, true, true},
        {"the columns overflow, then the rows above the bar", -1, barHeight / 2 + 1, true, true},
        {"room for the content and both bars", barWidth + 1, barHeight + 1, false, false},
    };
    for (const Case& c : cases) {
        for (int from : {3, 1}) { // one bar (horizontal), then both
            SCOPED_TRACE(std::string(c.what) + ", from sheet " + std::to_string(from));
            book->Sheet(from);
            book->resize(500 + c.extraWidth, 200 + c.extraHeight);
            QApplication::processEvents();
            book->Sheet(2);
            QApplication::processEvents();
            const QScrollBar* v = area->verticalScrollBar();
            const QScrollBar* h = area->horizontalScrollBar();
            EXPECT_EQ(v->isVisible(), c.vertical);
            EXPECT_EQ(h->isVisible(), c.horizontal);
            EXPECT_EQ(v->maximum() > v->minimum(), c.vertical) << "a bar shows for a range";
            EXPECT_EQ(h->maximum() > h->minimum(), c.horizontal);
            // Scrolled to its end, the view shows the last row and column whole.
            book->TopRow(10);
            book->LeftCol(5);
            const TwipsRect last = book->RangeToTwips(10, 5, 10, 5);
            EXPECT_LE((last.top + last.height) / 15, area->viewport()->height());
            EXPECT_LE((last.left + last.width) / 15, area->viewport()->width());
        }
    }
}

TEST_F(GridFixture, RangeToTwipsFollowsTheLayout) {
    book->resize(600, 400);
    book->ColWidth(1, 1500);
    book->ColWidth(2, 3000);
    book->RowHeight(1, 300);
    book->RowHeight(2, 450);
    const TwipsRect r = book->RangeToTwips(2, 2, 3, 2);
    EXPECT_EQ(r.left, 1500);
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.width, 3000);
    EXPECT_EQ(r.height, 450 + 255);
    // Frozen rows come first, then the scrolled part from TopRow.
    book->FixedRow(1);
    book->FixedRows(1);
    book->TopRow(5);
    EXPECT_EQ(book->RangeToTwips(5, 1, 5, 1).top, 300);
}

TEST_F(GridFixture, LostFocusEndsWithTheHandler) {
    QLineEdit other;
    other.show();
    book->activateWindow();
    book->SetFocus();
    book->SetActiveCell(1, 1);
    type("4");
    book->events.LostFocus = [this] {
        log.push_back("LostFocus");
        book->EndEdit();
    };
    other.activateWindow();
    other.setFocus();
    QApplication::processEvents();
    EXPECT_NE(std::find(log.begin(), log.end(), "LostFocus"), log.end());
    EXPECT_EQ(book->NumberRC(1, 1), 4);
}

TEST_F(GridFixture, CopyPasteAndStructureEditsWorkOnTheSelection) {
    book->NumberRC(1, 1, 2);
    book->FormulaRC(1, 2, "A1*10");
    book->SetSelection(1, 1, 1, 2);
    book->Copy();
    book->SetSelection(2, 1, 4, 2);
    book->Paste(); // the copied row over three rows
    EXPECT_EQ(book->FormulaRC(4, 2), "A4*10");
    book->SetRangeArray(
        1, 2, 1, 4, 1,
        {wb::CellValue::number(3), wb::CellValue::number(4), wb::CellValue::number(5)});
    EXPECT_EQ(book->NumberRC(4, 2), 50);
    book->SetRowHeight(2, 4, 347);
    EXPECT_EQ(book->RowHeight(3), 347);
    book->DeleteRange(2, 1, 2, 2, 3);
    EXPECT_EQ(book->FormulaRC(3, 2), "A3*10");
    EXPECT_EQ(book->NumberRC(3, 2), 50);
    book->InsertRange(1, 1, 1, 2, 3);
    EXPECT_EQ(book->NumberRC(2, 2), 20);
}

TEST_F(GridFixture, SelectionAndActiveCellFollowTheCellsOfAStructureEdit) {
    struct Case {
        const char* name;
        bool insert;
        int row1, col1, row2, col2; // the rows moved, within columns
        int selRow1, selCol1, selRow2, selCol2, activeRow, activeCol; // before
        int wantRow1, wantRow2, wantActiveRow;                        // after (columns stay)
    };
    const int last = wb::kMaxRows;
    const std::vector<Case> cases = {
        {"insert above moves the cell down", true, 3, 1, 4, 2, 6, 2, 7, 2, 6, 2, 8, 9, 8},
        {"insert in other columns leaves it", true, 3, 1, 4, 2, 6, 3, 6, 3, 6, 3, 6, 6, 6},
        {"insert below leaves it", true, 3, 1, 4, 2, 2, 1, 2, 1, 2, 1, 2, 2, 2},
        {"insert inside a range grows it", true, 5, 1, 5, 2, 3, 1, 7, 2, 3, 1, 3, 8, 3},
        {"insert at the last row stays on the sheet", true, 5, 1, 5, 1, last, 1, last, 1, last, 1,
         last, last, last},
        {"delete above moves the cell up", false, 3, 1, 4, 2, 8, 2, 8, 2, 8, 2, 6, 6, 6},
        {"delete of the active row lands below", false, 3, 1, 4, 2, 4, 2, 4, 2, 4, 2, 3, 3, 3},
        {"delete inside a range shrinks it", false, 3, 1, 4, 2, 2, 1, 6, 1, 2, 1, 2, 4, 2},
        {"delete in other columns leaves it", false, 3, 1, 4, 1, 8, 2, 8, 2, 8, 2, 8, 8, 8},
    };
    for (const auto& c : cases) {
        book->SetSelection(c.selRow1, c.selCol1, c.selRow2, c.selCol2);
        book->SetActiveCell(c.activeRow, c.activeCol);
        book->SetSelection(c.selRow1, c.selCol1, c.selRow2, c.selCol2);
        if (c.insert)
            book->InsertRange(c.row1, c.col1, c.row2, c.col2, 3);
        else
            book->DeleteRange(c.row1, c.col1, c.row2, c.col2, 3);
        EXPECT_EQ(std::tuple(book->SelStartRow(), book->SelStartCol(), book->SelEndRow(),
                             book->SelEndCol()),
                  std::tuple(c.wantRow1, c.selCol1, c.wantRow2, c.selCol2))
            << c.name;
        EXPECT_EQ(book->ActiveRow(), c.wantActiveRow) << c.name;
        EXPECT_EQ(book->ActiveCol(), c.activeCol) << c.name;
    }
}

// --- drawing objects ----------------------------------------------------------------------------

std::filesystem::path tempFile(const char* name) {
    return common::testing::testFilesRoot() / name;
}

TEST_F(GridFixture, DrawingObjectsShowTheirValuesAndReportAUsersChange) {
    wb::WorkbookDocument doc;
    doc.sheets.resize(1);
    doc.sheets[0].name = "CRA_One";
    wb::DrawingObject list;
    list.id = 1;
    list.name = "lstCRA_OneLifeTable";
    list.kind = wb::DrawingObject::Kind::ListBox;
    list.items = {"80CNSMT", "90CM"};
    list.value = 1;
    list.linkedCell = "CRA_One!$D$14";
    list.position = {1500, 600, 1800, 900};
    wb::DrawingObject check;
    check.id = 2;
    check.name = "chkOption";
    check.kind = wb::DrawingObject::Kind::CheckBox;
    check.caption = "Include";
    check.position = {1500, 1800, 1800, 300};
    doc.sheets[0].objects.add(list);
    doc.sheets[0].objects.add(check);
    // The list's linked cell holds its choice.
    wb::CellRecord choice;
    choice.row = 14;
    choice.col = 4;
    choice.value = wb::StoredValue::ofNumber(1);
    doc.sheets[0].cells.push_back(choice);
    const auto path = tempFile("wbview_objects.dnm");
    wb::writeWorkbookFile(path, doc);
    int fileType = 0;
    book->ReadFile(path, fileType);
    std::filesystem::remove(path);
    QApplication::processEvents(); // a workbook read in gets its widgets from the event loop

    EXPECT_EQ(book->ObjectId("lstCRA_OneLifeTable"), 1);
    EXPECT_EQ(book->FirstObject(), 1);
    EXPECT_EQ(book->NextObject(1), 2);
    EXPECT_EQ(book->NextObject(2), 0);

    auto* listWidget = book->findChild<QListWidget*>();
    ASSERT_NE(listWidget, nullptr);
    EXPECT_EQ(listWidget->currentRow(), 0) << "the object's value 1 is the first item";
    EXPECT_EQ(listWidget->geometry(), QRect(100, 40, 120, 60)) << "placed in twips on the sheet";

    std::vector<std::pair<int, int>> changes;
    book->events.TrustInputChanged = [&](int id, int value) { changes.push_back({id, value}); };
    book->ObjectVisible(1, false);
    EXPECT_FALSE(listWidget->isVisibleTo(book.get()));
    book->ObjectVisible(1, true);
    EXPECT_TRUE(changes.empty()) << "changes by code raise nothing";

    QListWidgetItem* second = listWidget->item(1);
    QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, Qt::NoModifier,
                      listWidget->visualItemRect(second).center());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::pair(1, 2));
    EXPECT_EQ(book->NumberSRC(1, 14, 4), 2) << "the linked cell follows the choice";

    auto* box = book->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_EQ(changes.back(), std::pair(2, 1));
}

TEST_F(GridFixture, ASheetSwitchHidesTheOtherSheetsObjectsAndKeepsTheirWidgets) {
    wb::ObjectList first;
    wb::DrawingObject list;
    list.id = 1;
    list.name = "lstOne";
    list.kind = wb::DrawingObject::Kind::ListBox;
    list.items = {"Annual", "Monthly"};
    list.value = 2;
    list.position = {1500, 600, 1800, 900};
    first.add(list);
    book->workbook().objects(1, first);
    wb::ObjectList second;
    list.id = 2;
    list.name = "lstTwo";
    list.value = 1;
    second.add(list);
    book->workbook().objects(2, second);

    book->Sheet(1);
    QPointer<QListWidget> one = book->findChild<QListWidget*>();
    ASSERT_NE(one, nullptr);
    book->Sheet(2);
    QCoreApplication::processEvents();
    const auto lists = book->findChildren<QListWidget*>();
    ASSERT_EQ(lists.size(), 2);
    QListWidget* two = lists[0] == one ? lists[1] : lists[0];
    EXPECT_FALSE(one->isVisibleTo(book.get()));
    EXPECT_TRUE(two->isVisibleTo(book.get()));
    EXPECT_EQ(two->currentRow(), 0);

    // Back on sheet 1: the same widget shows the object's value as it now stands.
    book->workbook().editObjects(1).object(1).value = 1;
    book->Sheet(1);
    EXPECT_TRUE(one);
    EXPECT_TRUE(one->isVisibleTo(book.get()));
    EXPECT_FALSE(two->isVisibleTo(book.get()));
    EXPECT_EQ(one->currentRow(), 0);
    EXPECT_EQ(book->findChildren<QListWidget*>().size(), 2);
}

TEST_F(GridFixture, ObjectsInFrozenRowsStayWhileTheOthersScroll) {
    // Rows are 255 twips (17 pixels) high: rows 1-2 frozen, the sheet scrolled to row 6.
    const auto button = [](int id, const char* caption, wb::Twips left, wb::Twips top,
                           wb::Twips height) {
        wb::DrawingObject o;
        o.id = id;
        o.name = caption;
        o.caption = caption;
        o.position = {left, top, 1200, height};
        return o;
    };
    wb::ObjectList objects;
    objects.add(button(1, "Title", 1500, 300, 150));        // in row 2: frozen
    objects.add(button(2, "Row11", 1500, 2550, 255));       // at the top of row 11
    objects.add(button(3, "Row4", 1500, 765, 300));         // row 4: scrolled away
    objects.add(button(4, "Under", 1500, 1275 - 150, 900)); // starts in row 5, reaches row 8
    book->workbook().objects(1, objects);
    book->FixedRow(1);
    book->FixedRows(2);
    book->FixedCols(1);
    book->TopRow(6);
    book->LeftCol(2);
    QApplication::processEvents();

    const auto widget = [&](const char* caption) -> QWidget* {
        for (auto* b : book->findChildren<QPushButton*>()) {
            if (b->text() == caption)
                return b;
        }
        return nullptr;
    };
    const auto pixels = [](int twips) { return wb::twipsToPixels(twips); };
    const TwipsRect row1 = book->RangeToTwips(1, 2, 1, 2);
    const TwipsRect row6 = book->RangeToTwips(6, 2, 6, 2);
    const TwipsRect row11 = book->RangeToTwips(11, 2, 11, 2);
    ASSERT_NE(widget("Title"), nullptr);
    EXPECT_EQ(widget("Title")->y(), pixels(row1.top) + 20) << "placed within the frozen rows";
    EXPECT_EQ(widget("Row11")->y(), pixels(row11.top)) << "placed in the scrolled part";
    EXPECT_EQ(widget("Row11")->x(), widget("Title")->x()) << "both scroll across alike";
    EXPECT_FALSE(widget("Row4")->isVisibleTo(book.get())) << "scrolled under the frozen rows";
    QWidget* under = widget("Under");
    EXPECT_TRUE(under->isVisibleTo(book.get()));
    EXPECT_EQ(under->y() + under->mask().boundingRect().top(), pixels(row6.top))
        << "the part under the frozen rows is cut off";

    book->TopRow(3);
    QApplication::processEvents();
    EXPECT_EQ(widget("Title")->y(), pixels(row1.top) + 20) << "frozen rows do not scroll";
    EXPECT_EQ(widget("Row11")->y(), pixels(book->RangeToTwips(11, 2, 11, 2).top));
    EXPECT_TRUE(widget("Row4")->isVisibleTo(book.get()));
    EXPECT_TRUE(under->mask().isEmpty()) << "wholly shown again";
}

TEST_F(GridFixture, ComboBoxesAndOptionGroupsWriteTheirLinkedCellOnlyForTheUser) {
    using Kind = wb::DrawingObject::Kind;
    struct Case {
        const char* name;
        Kind kind;
        std::function<void()> userPicksTheSecond;
    };
    const auto combo = [&] { return book->findChild<QComboBox*>(); };
    const auto group = [&] { return book->findChild<QButtonGroup*>(); };
    const std::vector<Case> cases = {
        {"combo box", Kind::ComboBox,
         [&] {
             combo()->setFocus();
             QTest::keyClick(combo(), Qt::Key_Down);
         }},
        {"option group", Kind::OptionGroup, [&] { group()->button(1)->click(); }},
    };
    for (const auto& c : cases) {
        wb::DrawingObject o;
        o.id = 7;
        o.name = c.name;
        o.kind = c.kind;
        o.items = {"Single", "Married"};
        o.value = 1;
        o.linkedCell = "$C$3";
        o.position = {1500, 600, 1800, 900};
        wb::ObjectList objects;
        objects.add(o);
        std::vector<std::pair<int, int>> changes;
        book->events.TrustInputChanged = [&](int id, int v) { changes.push_back({id, v}); };
        book->workbook().objects(1, objects);
        book->NumberRC(3, 3, 1);
        QApplication::processEvents();
        if (c.kind == Kind::ComboBox) {
            ASSERT_NE(combo(), nullptr) << c.name;
            EXPECT_EQ(combo()->currentText(), "Single") << c.name;
        } else {
            ASSERT_NE(group(), nullptr) << c.name;
            EXPECT_TRUE(group()->button(0)->isChecked()) << c.name;
        }

        // By code: the object's value changes, the widget follows, nothing is raised.
        book->workbook().editObjects(1).object(7).value = 2;
        book->workbook().reportChange({wb::WorkbookChange::What::View, 1});
        if (c.kind == Kind::ComboBox)
            EXPECT_EQ(combo()->currentIndex(), 1) << c.name;
        else
            EXPECT_TRUE(group()->button(1)->isChecked()) << c.name;
        EXPECT_TRUE(changes.empty()) << c.name;
        EXPECT_EQ(book->NumberRC(3, 3), 1) << c.name << ": code writes no linked cell";

        // By the user: the linked cell and TrustInputChanged follow.
        book->workbook().editObjects(1).object(7).value = 1;
        book->workbook().reportChange({wb::WorkbookChange::What::View, 1});
        c.userPicksTheSecond();
        ASSERT_EQ(changes.size(), 1u) << c.name;
        EXPECT_EQ(changes[0], std::pair(7, 2)) << c.name;
        EXPECT_EQ(book->NumberRC(3, 3), 2) << c.name;
        EXPECT_EQ(book->workbook().objects(1).object(7).value, 2) << c.name;
        book->workbook().objects(1, wb::ObjectList());
        QApplication::processEvents(); // the old widgets are deleted later
    }
}

// A choice is an item number, a whole number from 1 to the number of items. Any other value
// that a list, combo box or option group takes from its linked cell, or holds in its record in
// a file, shows no choice; no value overflows on the way (the sanitizer build stops on one).
TEST_F(GridFixture, AValueThatIsNoItemNumberShowsNoChoice) {
    using Kind = wb::DrawingObject::Kind;
    const auto objects = [](double value, const std::string& link) {
        wb::ObjectList list;
        int id = 0;
        for (const Kind kind : {Kind::ListBox, Kind::ComboBox, Kind::OptionGroup}) {
            wb::DrawingObject o;
            o.id = ++id;
            o.name = "choice" + std::to_string(id);
            o.kind = kind;
            o.items = {"Annual", "Semiannual", "Quarterly"};
            o.value = value;
            o.linkedCell = link;
            o.position = {1500 + 2400 * (id - 1), 600, 2100, 1200};
            list.add(o);
        }
        return list;
    };
    // The row each of the three shows as chosen, -1 for none.
    const auto shown = [&] {
        const auto* list = book->findChild<QListWidget*>();
        const auto* combo = book->findChild<QComboBox*>();
        const auto* group = book->findChild<QButtonGroup*>();
        if (list == nullptr || combo == nullptr || group == nullptr)
            return std::vector<int>{};
        const auto selected = list->selectedItems();
        const int listRow = selected.size() == 1 ? list->row(selected.front()) : -1;
        EXPECT_EQ(list->currentRow(), listRow) << "the current row is the one selected";
        return std::vector<int>{listRow, combo->currentIndex(), group->checkedId()};
    };
    const std::vector<int> none = {-1, -1, -1};

    book->workbook().objects(1, objects(0, "$C$3"));
    const struct {
        const char* name;
        std::function<void()> write;
        int row; // shown, -1 for none
    } cells[] = {
        {"2^31 typed", [&] { book->EntryRC(3, 3, "2147483648"); }, -1},
        {"=2^31", [&] { book->FormulaRC(3, 3, "2^31"); }, -1},
        {"-1", [&] { book->NumberRC(3, 3, -1); }, -1},
        {"1e300", [&] { book->NumberRC(3, 3, 1e300); }, -1},
        {"-1e300", [&] { book->NumberRC(3, 3, -1e300); }, -1},
        {"a fraction", [&] { book->NumberRC(3, 3, 2.5); }, -1},
        {"0", [&] { book->NumberRC(3, 3, 0); }, -1},
        {"one past the items", [&] { book->NumberRC(3, 3, 4); }, -1},
        {"an error", [&] { book->FormulaRC(3, 3, "1/0"); }, -1},
        {"the third item", [&] { book->NumberRC(3, 3, 3); }, 2},
    };
    for (const auto& c : cells) {
        book->NumberRC(3, 3, 2);
        QApplication::processEvents();
        ASSERT_EQ(shown(), std::vector<int>({1, 1, 1})) << c.name << ": the second item first";
        c.write();
        QApplication::processEvents();
        EXPECT_EQ(shown(), std::vector<int>(3, c.row)) << c.name;
    }

    // The same values as the objects' own records in a file, with no linked cell.
    const auto path = tempFile("wbview_choices.dnm");
    for (const double value : {2147483648.0, -1.0, 1e300, 2.5, 3.0}) {
        wb::WorkbookDocument doc;
        doc.sheets.resize(1);
        doc.sheets[0].name = "Sheet1";
        doc.sheets[0].objects = objects(value, "");
        wb::writeWorkbookFile(path, doc);
        int fileType = 0;
        book->ReadFile(path, fileType);
        QApplication::processEvents(); // the old widgets go, the new ones come
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shown(), value == 3 ? std::vector<int>(3, 2) : none) << value;
    }
    std::filesystem::remove(path);
}

// Counts the widgets made on one parent.
class ChildCounter : public QObject {
public:
    int made = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded &&
            static_cast<QChildEvent*>(event)->child()->isWidgetType())
            ++made;
        return false;
    }
};

// A sheet of thousands of lists costs what the viewport shows: a widget is made for an object
// when it first comes into view, never for one out of view, hidden, or wholly under a later
// object at its place, and a run of settings or a sheet switch makes none anew.
TEST_F(GridFixture, WidgetsAreMadeOnlyForTheObjectsThatShow) {
    constexpr int kLists = 5000;
    constexpr wb::Twips kSpacing = 300; // 20 pixels: each list overlaps the next one
    const auto list = [](int id, wb::Twips top, double value) {
        wb::DrawingObject o;
        o.id = id;
        o.name = "lst" + std::to_string(id);
        o.kind = wb::DrawingObject::Kind::ListBox;
        o.items = {"One", "Two", "Three"};
        o.value = value;
        o.position = {1500, top, 1800, 600};
        return o;
    };
    wb::ObjectList down;
    for (int i = 0; i < kLists; ++i)
        down.add(list(i + 1, kSpacing * i, 1 + i % 3));
    wb::DrawingObject hidden = list(kLists + 1, 0, 1);
    hidden.position.left = 4500;
    hidden.visible = false;
    down.add(hidden);
    wb::ObjectList stacked; // one place on sheet 2
    for (int i = 0; i < 300; ++i)
        stacked.add(list(kLists + 2 + i, 600, 1 + i % 3));

    QWidget* viewport = gridViewport(*book);
    ChildCounter counter;
    viewport->installEventFilter(&counter);
    book->workbook().objects(1, down);
    book->workbook().objects(2, stacked);
    QApplication::processEvents();
    const int inView = viewport->height() / 20 + 3; // the lists that can reach into the viewport
    const int first = counter.made;
    EXPECT_GT(first, 0);
    EXPECT_LE(first, inView);

    // The settings a sheet's set-up makes on every load, again and again.
    const auto setUp = [&] {
        book->FixedRows(1);
        book->MaxRow(100000);
        book->ColWidth(1, 1000);
        book->RowHeight(3, 300);
    };
    setUp();
    QApplication::processEvents();
    const int setUpOnce = counter.made;
    EXPECT_LE(setUpOnce, inView);
    for (int pass = 0; pass < 20; ++pass)
        setUp();
    QApplication::processEvents();
    EXPECT_EQ(counter.made, setUpOnce) << "settings place the widgets made, and make none";

    // Scrolled far down: the lists there come into view; the first ones hide.
    book->FixedRows(0);
    book->RowHeight(3, 255);
    const int before = counter.made;
    book->TopRow(2001); // 510,000 twips down: list 1701 begins at the top
    QApplication::processEvents();
    EXPECT_LE(counter.made - before, inView);
    const int heading = book->RangeToTwips(2001, 2, 2001, 2).top / 15;
    QListWidget* atTop = nullptr;
    int shownLists = 0;
    for (auto* w : book->findChildren<QListWidget*>()) {
        if (!w->isVisibleTo(book.get()))
            continue;
        ++shownLists;
        if (w->y() == heading)
            atTop = w;
    }
    ASSERT_NE(atTop, nullptr) << "list 1701 at the top of the scrolled part";
    EXPECT_EQ(atTop->currentRow(), 1700 % 3);
    EXPECT_LE(shownLists, inView);

    // The lists at one place show as the last one, which lies over the others.
    book->Sheet(2);
    QApplication::processEvents();
    const int beforeStack = counter.made;
    book->Sheet(1);
    book->Sheet(2);
    QApplication::processEvents();
    EXPECT_EQ(counter.made, beforeStack) << "a sheet switch makes no widget anew";
    std::vector<int> shownRows;
    for (auto* w : book->findChildren<QListWidget*>()) {
        if (w->isVisibleTo(book.get()))
            shownRows.push_back(w->currentRow());
    }
    EXPECT_EQ(shownRows, std::vector<int>{299 % 3}) << "the last list at the place, alone";

    // A hidden object gets its widget when it is shown.
    book->Sheet(1);
    book->TopRow(1);
    const int beforeShown = counter.made;
    book->ObjectVisible(kLists + 1, true);
    QApplication::processEvents();
    EXPECT_EQ(counter.made, beforeShown + 1);
}

// Places and sizes near 2^31 twips, which a file may hold for an object of any version: each is
// worked out without passing an int, an object that begins off the sheet never shows, and one
// that reaches far past the viewport shows the part in view.
TEST_F(GridFixture, ObjectsPlacedOrSizedNearTwoToThe31TwipsShowOnlyOnTheSheet) {
    constexpr wb::Twips kFar = std::numeric_limits<wb::Twips>::max();
    const auto list = [](int id, wb::ObjectPosition position) {
        wb::DrawingObject o;
        o.id = id;
        o.name = "lst" + std::to_string(id);
        o.kind = wb::DrawingObject::Kind::ListBox;
        o.items = {"One", "Two"};
        o.value = 1;
        o.position = position;
        return o;
    };
    wb::ObjectList objects;
    objects.add(list(1, {1500, 600, kFar, kFar}));          // from column B on, past every edge
    objects.add(list(2, {kFar - 1, 0, 1800, 600}));         // right of column ZZ
    objects.add(list(3, {0, kFar - 1, 1800, 600}));         // below the last row
    objects.add(list(4, {kFar - 5, kFar - 5, kFar, kFar})); // both, and the sums pass 2^31
    book->workbook().objects(1, objects);
    QApplication::processEvents();
    const auto shown = [&] {
        std::vector<QListWidget*> lists;
        for (auto* w : book->findChildren<QListWidget*>()) {
            if (w->isVisibleTo(book.get()))
                lists.push_back(w);
        }
        return lists;
    };
    ASSERT_EQ(shown().size(), 1u) << "only the object that begins on the sheet";
    EXPECT_GT(shown()[0]->width(), book->width()) << "it reaches past the viewport";

    // Scrolled to the last row and column: still the one object, now from above and left.
    book->TopRow(wb::kMaxRows);
    book->LeftCol(wb::kMaxCols);
    QApplication::processEvents();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_LT(shown()[0]->y(), 0);
}

// A run of code that goes through the sheets with painting off (a set-up) makes no widget, and
// the code that reads a workbook in makes none for it: painting again gives the sheet on view
// its widgets, and a workbook read in gets them once the event loop runs.
TEST_F(GridFixture, NoWidgetIsMadeWhilePaintingIsOffOrBeforeTheEventLoopTakesANewWorkbook) {
    const auto checkBox = [](int id) {
        wb::DrawingObject o;
        o.id = id;
        o.kind = wb::DrawingObject::Kind::CheckBox;
        o.caption = "Include";
        o.position = {1500, 600 * id, 1800, 300};
        return o;
    };
    wb::ObjectList two;
    two.add(checkBox(1));
    two.add(checkBox(2));
    QWidget* viewport = gridViewport(*book);
    ChildCounter counter;
    viewport->installEventFilter(&counter);

    book->Repaint(false);
    book->workbook().objects(2, two);
    for (int sheet : {2, 3, 2, 1, 2}) {
        book->Sheet(sheet);
        book->MaxRow(500);
    }
    QApplication::processEvents();
    EXPECT_EQ(counter.made, 0) << "nothing made while painting is off";
    book->Repaint(true);
    EXPECT_EQ(counter.made, 2) << "the sheet on view gets its widgets as painting comes back";

    wb::WorkbookDocument doc = book->workbook().toDocument();
    doc.sheets[1].objects.add(checkBox(3));
    const auto path = tempFile("wbview_read_objects.dnm");
    wb::writeWorkbookFile(path, doc);
    int fileType = 0;
    book->ReadFile(path, fileType);
    std::filesystem::remove(path);
    book->Sheet(1);
    book->Sheet(2);
    EXPECT_EQ(counter.made, 2) << "the read and the code after it make none";
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old ones go
    EXPECT_EQ(counter.made, 5);
    EXPECT_EQ(book->findChildren<QCheckBox*>().size(), 3);
}

// Whatever a sheet holds, the objects of the sheet on view take a bounded share of widgets and
// list items, the leading objects first and then in the order of the sheet's list; an option
// group makes no more buttons than it has rows of pixels, and a choice past them shows none.
TEST_F(GridFixture, TheSheetOnViewTakesABoundedShareOfWidgetsAndListItems) {
    using Kind = wb::DrawingObject::Kind;
    const auto object = [](int id, Kind kind, int items, wb::ObjectPosition at) {
        wb::DrawingObject o;
        o.id = id;
        o.name = "obj" + std::to_string(id);
        o.kind = kind;
        o.caption = o.name;
        for (int i = 1; i <= items; ++i)
            o.items.push_back("Item " + std::to_string(i));
        o.value = 2;
        o.position = at;
        return o;
    };
    // Sheet 1: more check boxes than the share, each at a place of its own in view.
    constexpr int kBoxes = ObjectLayer::kMaxWidgets + 100;
    wb::ObjectList boxes;
    for (int i = 0; i < kBoxes; ++i)
        boxes.add(
            object(i + 1, Kind::CheckBox, 0, {600 + 75 * (i % 60), 600 + 60 * (i / 60), 75, 60}));
    // Sheet 2: a group of a thousand items, 30 pixels high, and one that chooses past them.
    wb::ObjectList groups;
    groups.add(object(1001, Kind::OptionGroup, 1000, {600, 600, 1800, 450}));
    wb::DrawingObject far = object(1002, Kind::OptionGroup, 1000, {3000, 600, 1800, 450});
    far.value = 500;
    groups.add(far);
    // Sheet 3: lists of the most items an object holds, one more than the share takes.
    constexpr int kItems = static_cast<int>(wb::DocumentLimits::maxObjectItems);
    constexpr int kLists = ObjectLayer::kMaxListItems / kItems + 1;
    wb::ObjectList lists;
    for (int i = 0; i < kLists; ++i)
        lists.add(object(2001 + i, Kind::ListBox, kItems, {600 + 300 * i, 600, 300, 900}));
    book->workbook().objects(1, boxes);
    book->workbook().objects(2, groups);
    book->workbook().objects(3, lists);
    QApplication::processEvents();

    EXPECT_EQ(book->findChildren<QCheckBox*>().size(), ObjectLayer::kMaxWidgets);
    book->Sheet(2);
    const auto buttons = book->findChildren<QButtonGroup*>();
    ASSERT_EQ(buttons.size(), 2);
    std::vector<int> checked;
    for (const QButtonGroup* group : buttons) {
        EXPECT_EQ(group->buttons().size(), 30);
        checked.push_back(group->checkedId());
    }
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, (std::vector<int>{-1, 1})) << "the second item; none for item 500";
    EXPECT_EQ(book->findChildren<QRadioButton*>().size(), 60);
    book->Sheet(3);
    EXPECT_EQ(book->findChildren<QListWidget*>().size(), kLists - 1);
    for (const QListWidget* list : book->findChildren<QListWidget*>())
        EXPECT_EQ(list->count(), kItems);

    // The leading objects (the template's, in the program) come first, past the others.
    book->Sheet(1);
    const auto shown = [&](const std::string& caption) {
        return std::ranges::any_of(book->findChildren<QCheckBox*>(), [&](const QCheckBox* box) {
            return box->isVisible() && box->text().toStdString() == caption;
        });
    };
    const std::string last = "obj" + std::to_string(kBoxes);
    const std::string lastShown = "obj" + std::to_string(ObjectLayer::kMaxWidgets);
    EXPECT_FALSE(shown(last));
    EXPECT_TRUE(shown(lastShown));
    book->setLeadingObjects({{1, last}, {2, "obj1"}, {1, "none of that name"}});
    QApplication::processEvents();
    EXPECT_TRUE(shown(last));
    EXPECT_FALSE(shown(lastShown)) << "the last of the others gives way";
    int visible = 0;
    for (const QCheckBox* box : book->findChildren<QCheckBox*>())
        visible += box->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, ObjectLayer::kMaxWidgets);
}

// --- second views --------------------------------------------------------------------------------

class SecondViewTest : public GridFixture {
protected:
    SecondViewTest() {
        book->Title("F1Book1");
        second = std::make_unique<F1Book>(ui);
        second->resize(400, 300);
        second->show();
        logEvents(*second, secondLog);
        second->Attach("F1Book1");
    }
    std::unique_ptr<F1Book> second;
    Log secondLog;
};

TEST_F(SecondViewTest, BothViewsShareTheWorkbookButNotSheetSelectionOrEdit) {
    EXPECT_EQ(&second->workbook(), &book->workbook());
    second->Sheet(2);
    second->SetActiveCell(5, 3);
    EXPECT_EQ(book->Sheet(), 1);
    EXPECT_EQ(book->ActiveRow(), 1);

    book->SetActiveCell(2, 2);
    type("11");
    key(Qt::Key_Return);
    EXPECT_EQ(second->NumberSRC(1, 2, 2), 11)
        << "an edit in the first lands in the shared workbook";

    QTest::keyClicks(second.get(), "6");
    EXPECT_TRUE(second->isEditing());
    EXPECT_FALSE(book->isEditing());
    QTest::keyClick(second.get(), Qt::Key_Return);
    EXPECT_EQ(book->NumberSRC(2, 5, 3), 6);
    EXPECT_NE(std::find(secondLog.begin(), secondLog.end(), "EditEnding [6] cell []"),
              secondLog.end());
    EXPECT_EQ(std::count(log.begin(), log.end(), "EditEnding [6] cell []"), 0)
        << "each view raises its own events";

    second->ViewOption(75, true);
    second->MaxRow(20);
    EXPECT_FALSE(book->ViewOption(75));
    EXPECT_NE(book->MaxRow(), 20) << "limits and switches belong to each view";
}

TEST_F(SecondViewTest, AFileReadIntoTheFirstReplacesWhatTheSecondShows) {
    wb::WorkbookDocument doc;
    doc.sheets.resize(2);
    doc.sheets[0].name = "Info";
    doc.sheets[1].name = "EstateTax";
    doc.sheets[1].cells.push_back({3, 2, wb::StoredValue::ofText("from the file"), "", 0});
    doc.names.push_back({"dcClient", "Info!$C$9"});
    const auto path = tempFile("wbview_second.dnm");
    wb::writeWorkbookFile(path, doc);
    second->Sheet(3);
    int fileType = 0;
    book->ReadFile(path, fileType);
    EXPECT_EQ(fileType, 5);
    EXPECT_EQ(second->SheetCount(), 2);
    EXPECT_EQ(second->Sheet(), 2) << "the second view's sheet stays within the new workbook";
    EXPECT_EQ(second->TextRC(3, 2), "from the file");
    EXPECT_EQ(second->DefinedName("dcClient"), "Info!$C$9");
    std::filesystem::remove(path);
}

// A full recalculation changes values only: every view keeps its open edit, its object widgets
// and its own settings. A file read replaces the workbook and resets all three.
TEST_F(SecondViewTest, ARecalculationKeepsEachViewsEditObjectsAndSettingsAFileReadDoesNot) {
    wb::Workbook& shared = book->workbook();
    wb::DrawingObject check;
    check.kind = wb::DrawingObject::Kind::CheckBox;
    check.caption = "Include";
    check.position = {1500, 1800, 1800, 300};
    shared.addObject(1, check);
    shared.NumberSRC(1, 1, 1, 2);
    shared.FormulaSRC(1, 1, 2, "A1*3");
    const auto path = tempFile("wbview_recalc.dnm");
    book->WriteFile(path, 5);
    second->MaxRow(30); // the second view's own limit
    const QPointer<QCheckBox> firstBox = book->findChild<QCheckBox*>();
    const QPointer<QCheckBox> secondBox = second->findChild<QCheckBox*>();
    ASSERT_TRUE(firstBox && secondBox);
    const auto editing = [](F1Book& view, const char* typed) {
        view.SetActiveCell(3, 3);
        QTest::keyClicks(&view, typed);
        ASSERT_TRUE(view.isEditing());
    };
    editing(*book, "11");
    editing(*second, "22");

    const std::vector<std::pair<const char*, std::function<void()>>> recalcs = {
        {"the first view's Recalc", [&] { book->Recalc(); }},
        {"the second view's Recalc", [&] { second->Recalc(); }},
        {"program code recalculating the workbook", [&] { shared.Recalc(); }},
    };
    for (const auto& [what, recalc] : recalcs) {
        recalc();
        QApplication::processEvents();
        EXPECT_EQ(book->editText(), "11") << what;
        EXPECT_EQ(second->editText(), "22") << what;
        EXPECT_TRUE(firstBox && firstBox->isVisible()) << what << ": the same widget stays";
        EXPECT_TRUE(secondBox && secondBox->isVisible()) << what;
        EXPECT_EQ(second->MaxRow(), 30) << what;
        EXPECT_EQ(second->NumberRC(1, 2), 6) << what;
    }

    int fileType = 0;
    book->ReadFile(path, fileType);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::filesystem::remove(path);
    EXPECT_EQ(second->findChild<QCheckBox*>(), nullptr) << "the code that reads makes none";
    QApplication::processEvents();
    EXPECT_FALSE(book->isEditing());
    EXPECT_FALSE(second->isEditing()) << "an edit of the old workbook ends";
    EXPECT_FALSE(firstBox);
    EXPECT_FALSE(secondBox) << "the old workbook's widgets go";
    EXPECT_NE(second->findChild<QCheckBox*>(), nullptr) << "the new workbook's come";
    EXPECT_EQ(second->MaxRow(), book->MaxRow()) << "the view takes the new workbook's settings";
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

TEST_F(SecondViewTest, EveryChangeOfTheWorkbookRepaintsTheSecondView) {
    QWidget* viewport = second->findChild<QAbstractScrollArea*>()->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    const auto repainted = [&] {
        counter.count = 0;
        QApplication::processEvents();
        return counter.count > 0;
    };
    repainted();
    ASSERT_FALSE(repainted()) << "a quiet grid paints nothing";

    wb::Workbook& shared = book->workbook();
    const auto path = tempFile("wbview_repaint.dnm");
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a value written by program code", [&] { shared.NumberSRC(1, 2, 2, 5); }},
        {"a formula", [&] { shared.FormulaSRC(1, 3, 2, "B2*2"); }},
        {"a format", [&] { shared.cellFormat(1, 2, 2, wb::CellFormat().withNumberFormat("0.0")); }},
        {"a name", [&] { shared.DefinedName("dRate", "0.5"); }},
        {"a row height", [&] { shared.SetRowHeight(1, 2, 2, 600); }},
        {"a pasted block",
         [&] {
             shared.Copy(1, 2, 2, 3, 2);
             shared.Paste(1, 2, 3, 3, 3);
         }},
        {"inserted rows", [&] { shared.InsertRange(1, 1, 1, 1, 5, 3); }},
        {"an edit in the first view",
         [&] {
             book->SetActiveCell(1, 1);
             book->Text("7");
         }},
        {"a file written and read into the first view",
         [&] {
             book->WriteFile(path, 5);
             int fileType = 0;
             book->ReadFile(path, fileType);
         }},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_TRUE(repainted()) << what;
    }
    EXPECT_EQ(second->NumberSRC(1, 4, 3), 10) << "the pasted formula, moved down by the insert";
    EXPECT_EQ(second->TextSRC(1, 3, 2), "5.0");
    std::filesystem::remove(path);
}

TEST_F(SecondViewTest, AStructureEditMovesTheSelectionOfEveryViewOfTheSheet) {
    second->SetActiveCell(6, 2);
    book->SetActiveCell(7, 1);
    book->InsertRange(3, 1, 4, 2, 3);
    EXPECT_EQ(book->ActiveRow(), 9);
    EXPECT_EQ(second->ActiveRow(), 8) << "the attached view keeps its own cell, moved";
    second->DeleteRange(1, 1, 1, 2, 3);
    EXPECT_EQ(book->ActiveRow(), 8);
    EXPECT_EQ(second->ActiveRow(), 7);
}

// A left-aligned text running over empty cells is not crossed by the gridlines it covers; the
// gridlines past its end, beside a clipped text and beside a text that fits are drawn.
TEST_F(GridFixture, TextRunningOverEmptyCellsHidesTheGridlinesItCovers) {
    book->ViewOption(75, true);
    wb::Font red;
    red.color = 0x0000FF; // no pixel of red lettering is gridline grey
    const wb::CellFormat format = wb::CellFormat().withFont(red);
    const std::string text = "A text wider than two columns";
    // Columns two fifths of the text wide: it runs over B and half of C.
    const int textPixels =
        QFontMetrics(qtFontOf(red)).horizontalAdvance(QString::fromStdString(text));
    for (int c = 1; c <= 6; ++c)
        book->ColWidth(c, (textPixels * 2 / 5) * 15);
    wb::Workbook& wbook = book->workbook();
    for (int row = 1; row <= 4; ++row) {
        for (int col = 1; col <= 2; ++col)
            wbook.cellFormat(1, row, col, format);
    }
    wbook.TextSRC(1, 1, 1, text);
    wbook.TextSRC(1, 2, 1, text);
    wbook.TextSRC(1, 2, 2, "x"); // stops the run: the text is clipped at A
    wbook.TextSRC(1, 3, 1, "ab");
    wbook.NumberSRC(1, 4, 1, 123456789012.0); // numbers never run over
    book->SetActiveCell(10, 6);               // its frame away from the lines looked at

    const QImage shot = gridViewport(*book)->grab().toImage();
    // How many pixels of the gridline right of a cell, within the cell's height, are grey.
    const auto linePixels = [&](int row, int col) {
        const TwipsRect r = book->RangeToTwips(row, col, row, col);
        const int x = (r.left + r.width) / 15 - 1;
        int grey = 0;
        for (int y = r.top / 15; y < (r.top + r.height) / 15 - 1; ++y)
            grey += shot.pixelColor(x, y) == QColor(192, 192, 192);
        return grey;
    };
    struct Case {
        int row, col;
        bool drawn;
    };
    const Case cases[] = {
        {1, 1, false}, {1, 2, false}, {1, 3, true}, {1, 4, true}, // the run ends within C
        {2, 1, true},  {3, 1, true},  {4, 1, true}, {5, 1, true},
    };
    for (const Case& c : cases) {
        const int grey = linePixels(c.row, c.col);
        if (c.drawn)
            EXPECT_GT(grey, 10) << "row " << c.row << ", right of column " << c.col;
        else
            EXPECT_EQ(grey, 0) << "row " << c.row << ", right of column " << c.col;
    }
}

// An input whose text runs on over empty cells takes them into its field: its fill and frame
// span the text, so that no edge of its own cell cuts a long name; a text that fits keeps the
// field to its cell, and a run stops before another input.
TEST_F(GridFixture, AnInputsFillAndFrameSpanTheTextItRunsOver) {
    book->ViewOption(75, false);
    const QColor yellow(255, 255, 0);
    const wb::CellFormat input =
        wb::CellFormat().withProtection({false, false}).withPattern({1, 0x00FFFF, 0x00FFFF});
    const std::string text = "Margaret Worthington-Smythe Family Foundation";
    const int textPixels =
        QFontMetrics(qtFontOf(input.font())).horizontalAdvance(QString::fromStdString(text));
    for (int c = 1; c <= 4; ++c)
        book->ColWidth(c, (textPixels * 2 / 5) * 15); // the text runs over B and into C
    wb::Workbook& wbook = book->workbook();
    for (int row = 1; row <= 3; ++row)
        wbook.cellFormat(1, row, 1, input);
    wbook.cellFormat(1, 3, 2, input.withPattern({})); // a white input beside it
    wbook.TextSRC(1, 1, 1, text);
    wbook.TextSRC(1, 2, 1, "Ann");
    wbook.TextSRC(1, 3, 1, text);
    book->SetActiveCell(10, 4); // its frame away from the cells looked at

    const QImage shot = gridViewport(*book)->grab().toImage();
    const auto cell = [&](int row, int col) {
        const TwipsRect r = book->RangeToTwips(row, col, row, col);
        return QRect(r.left / 15, r.top / 15, r.width / 15, r.height / 15);
    };
    // The cell's fill at its top right, above any lettering, and whether a frame line runs
    // down its right edge beside the text's line.
    const auto fill = [&](int row, int col) {
        const QRect c = cell(row, col);
        return shot.pixelColor(c.right() - 3, c.top() + 1);
    };
    const auto framedRight = [&](int row, int col) {
        const QRect c = cell(row, col);
        int dark = 0;
        for (int y = c.top() + 2; y < c.bottom() - 1; ++y)
            dark += shot.pixelColor(c.right(), y) == QColor(112, 112, 112);
        return dark > c.height() / 2;
    };
    EXPECT_EQ(fill(1, 2), yellow) << "the field spans the run";
    EXPECT_FALSE(framedRight(1, 1)) << "no frame between the cell and its run";
    EXPECT_TRUE(framedRight(1, 3)) << "the frame closes where the run ends";
    EXPECT_EQ(fill(1, 4), QColor(Qt::white));
    EXPECT_EQ(fill(2, 2), QColor(Qt::white)) << "a text that fits keeps its cell";
    EXPECT_TRUE(framedRight(2, 1));
    EXPECT_TRUE(framedRight(3, 1)) << "no run over another input";
    EXPECT_EQ(fill(3, 2), QColor(Qt::white));
}

TEST_F(GridFixture, NoPaintingWhileRepaintIsOffThenOneRepaint) {
    QWidget* viewport = book->findChild<QAbstractScrollArea*>()->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    QApplication::processEvents();
    book->Repaint(false);
    counter.count = 0;
    for (int r = 1; r <= 20; ++r)
        book->NumberRC(r, 1, r);
    book->SetActiveCell(5, 2);
    book->ColWidth(1, 2000);
    viewport->update();
    QApplication::processEvents();
    EXPECT_EQ(counter.count, 0) << "changes while off paint nothing";
    EXPECT_FALSE(book->Repaint());

    book->Repaint(true);
    QApplication::processEvents();
    EXPECT_EQ(counter.count, 1) << "setting it back paints once";
}

// While a view's Repaint is off, changes of the workbook leave its grid alone until Repaint
// comes back on; then it shows all of them at once. A view that paints shows each at once.
TEST_F(SecondViewTest, ChangesWaitForAViewsRepaintAndEveryViewShowsThemAfter) {
    wb::Workbook& shared = book->workbook();
    wb::DrawingObject check;
    check.kind = wb::DrawingObject::Kind::CheckBox;
    check.caption = "Include";
    check.position = {1500, 1800, 1800, 300};
    const wb::ObjectId checkId = shared.addObject(1, check);
    wb::DrawingObject button;
    button.caption = "Go";
    button.position = {4500, 1800, 1200, 300};
    const wb::ObjectId buttonId = shared.addObject(1, button);
    struct Shown {
        bool checked, buttonVisible;
        int top;
        bool operator==(const Shown&) const = default;
    };
    const auto shown = [](F1Book& view) {
        return Shown{view.findChild<QCheckBox*>()->isChecked(),
                     view.findChild<QPushButton*>()->isVisible(),
                     view.findChild<QCheckBox*>()->geometry().top()};
    };
    const Shown before = shown(*book);
    const Shown after{true, false, before.top + 34};
    ASSERT_EQ(shown(*second), before);

    const auto change = [&] {
        shared.NumberSRC(1, 2, 2, 5);
        shared.editObjects(1).object(checkId).value = 1;
        shared.reportChange({wb::WorkbookChange::What::View, 1});
        book->ObjectVisible(buttonId, false);
        shared.InsertRange(1, 1, 1, 2, 20, 3); // two rows of 17 pixels: the objects move down
    };
    book->Repaint(false);
    change();
    EXPECT_EQ(shown(*book), before) << "nothing done while Repaint is off";
    EXPECT_EQ(shown(*second), after) << "the second view paints: it shows each change at once";

    book->Repaint(true);
    EXPECT_EQ(shown(*book), after);
    EXPECT_EQ(book->TextRC(4, 2), "5");

    // The same with the second view's Repaint off, and back.
    second->Repaint(false);
    shared.editObjects(1).object(checkId).value = 0;
    shared.reportChange({wb::WorkbookChange::What::View, 1});
    EXPECT_TRUE(second->findChild<QCheckBox*>()->isChecked());
    EXPECT_FALSE(book->findChild<QCheckBox*>()->isChecked());
    second->Repaint(true);
    EXPECT_FALSE(second->findChild<QCheckBox*>()->isChecked());
}

TEST_F(SecondViewTest, AttachToAnUnknownTitleFails) {
    F1Book lonely(ui);
    EXPECT_THROW(lonely.Attach("NoSuchBook"), wb::WorkbookError);
}

} // namespace
} // namespace wbview::test
