// The "Select Sheets to Print" dialog: its design state, which boxes become jobs, the buttons
// that tick boxes, the help context per tab and how it closes.

#include "dnmc/case/workbooknames.h"
#include "indextab.h"
#include "printingfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace dnmc::testing {
namespace {

using printing::PrintJob;

std::vector<std::string> rangesOf(const std::vector<PrintJob>& jobs) {
    std::vector<std::string> ranges;
    for (const PrintJob& job : jobs)
        ranges.push_back(std::to_string(job.sheet) + ":" + job.range);
    return ranges;
}

std::vector<int> tickedIndexes(const frmSelPrint& dialog, int tab) {
    std::vector<int> indexes;
    const auto flags = dialog.ticked(tab);
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            indexes.push_back(static_cast<int>(i));
    return indexes;
}

using SelectionDialogTest = PrintingTest;

TEST_F(SelectionDialogTest, OpensInItsDesignStateCentredOnTheScreen) {
    filePrint([](frmSelPrint& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Select Sheets to Print");
        EXPECT_EQ(d.size(), QSize(543, 390)) << "8145 x 5850 twips";
        EXPECT_EQ(d.CurrentTab(), 0);
        EXPECT_EQ(d.HelpContextID(), 100) << "the topic of the tab on view";
        for (int tab = 0; tab < printing::kTabCount; ++tab)
            EXPECT_EQ(tickedIndexes(d, tab), tab == 0 ? std::vector<int>{0} : std::vector<int>{})
                << "tab " << tab;
        EXPECT_FALSE(d.chkTab0PrintAll->isChecked());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_NEAR(d.frameGeometry().center().x(), screen.center().x(), 2);
        EXPECT_NEAR(d.frameGeometry().center().y(), screen.center().y(), 2);
        EXPECT_TRUE(d.btnSelPrnOK->font().bold());
        EXPECT_TRUE(d.btnSelPrnCancel->font().bold());
        d.btnSelPrnCancel->click();
    });
}

TEST_F(SelectionDialogTest, OnlyTheTabOnViewPrintsAndNothingTickedOnlyHidesTheDialog) {
    PrintDialogAnswer answer(true);
    filePrint([](frmSelPrint& d) {
        d.chkTab1[0]->click();
        d.chkTab1[1]->click();
        d.chkTab0[0]->click(); // estate tab on view, nothing ticked on it
        d.btnSelPrnOK->click();
    });
    EXPECT_EQ(answer.shown, 0) << "nothing printed";
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(calls, std::vector<std::string>{"Show"}) << "no focus timer";
    ASSERT_NE(printing.dialog(), nullptr) << "hidden, not unloaded";

    // Shown again as it was left; with the gift tab on view its boxes print.
    calls.clear();
    filePrint([](frmSelPrint& d) {
        EXPECT_EQ(tickedIndexes(d, 0), std::vector<int>{});
        EXPECT_EQ(tickedIndexes(d, 1), (std::vector<int>{0, 1}));
        d.SSSelPrnTabs->tabButton(1)->click();
        d.chkTab0[3]->click(); // on the hidden estate tab: ignored
        d.btnSelPrnOK->click();
    });
    EXPECT_EQ(rangesOf(printing.PrintJobs()),
              (std::vector<std::string>{"8:dcGiftTax_Rpt", "35:dcNetG_Rpt"}));
    EXPECT_EQ(answer.shown, 1);
    EXPECT_GE(pdfTextPages(pdf).size(), 2u);
    EXPECT_EQ(calls, std::vector<std::string>{"Show"});
    EXPECT_EQ(printing.dialog(), nullptr) << "unloaded after printing";

    // The next File > Print starts again from the design state.
    filePrint([](frmSelPrint& d) {
        EXPECT_EQ(d.CurrentTab(), 0);
        EXPECT_EQ(tickedIndexes(d, 0), std::vector<int>{0});
        EXPECT_EQ(tickedIndexes(d, 1), std::vector<int>{});
        d.btnSelPrnCancel->click();
    });
}

TEST_F(SelectionDialogTest, TickedBoxesBecomeJobsInBoxOrder) {
    PrintDialogAnswer answer(false); // the jobs are built before the run asks for a printer
    struct Case {
        int tab;
        std::vector<int> boxes; // ticked in this order
        std::vector<std::string> jobs;
    };
    const std::vector<Case> cases = {
        {0, {11, 0}, {"2:dcEstateRpt", "37:dcSec303_Rpt"}},
        {0, {4}, {"5:dcPrTransRptP1", "5:dcPrTransRptP2"}},
        {2, {7}, {"18:dcCLA_TwoRptP1", "18:dcCLA_TwoRptP2", "18:dcCLA_TwoRptP3"}},
        {5, {2, 1}, {"32:dcAnnuPybl_OneRpt", "31:dcAnnuPybl_TrmRpt"}},
        {3, {4}, {"36:dcGSTexempt_Rpt"}},
    };
    for (const Case& c : cases) {
        filePrint([&](frmSelPrint& d) {
            d.SSSelPrnTabs->tabButton(c.tab)->click();
            if (c.tab == 0)
                d.chkTab0[0]->click(); // untick the design-state box
            for (const int box : c.boxes)
                d.box(c.tab, box)->click();
            d.btnSelPrnOK->click();
        });
        EXPECT_EQ(rangesOf(printing.PrintJobs()), c.jobs) << "tab " << c.tab;
    }
    EXPECT_EQ(printing.PrintJobs().front().margin42, 0.25) << "the last case's narrow margins";
}

// The jobs of a box name its report as the dialog shows it: the box's caption, after that of
// its group on the charitable trusts tab; the messages of the print run speak of it so.
TEST_F(SelectionDialogTest, EachReportIsNamedAsTheDialogShowsIt) {
    filePrint([](frmSelPrint& d) {
        for (int tab = 0; tab < printing::kTabCount; ++tab) {
            for (int i = 0; i < printing::boxCount(tab); ++i) {
                const QCheckBox* box = d.box(tab, i);
                ASSERT_NE(box, nullptr) << "tab " << tab << " box " << i;
                QString shown = box->text();
                if (const auto* group = qobject_cast<const QGroupBox*>(box->parentWidget()))
                    shown = group->title() + ": " + shown;
                std::vector<bool> ticked(static_cast<std::size_t>(i) + 1);
                ticked.back() = true;
                for (const PrintJob& job : printing::printJobs(tab, ticked))
                    EXPECT_EQ(job.report, shown.toStdString()) << "tab " << tab << " box " << i;
            }
        }
        d.btnSelPrnCancel->click();
    });
}

TEST_F(SelectionDialogTest, PrintAllTicksAndUnticksEveryEstateReport) {
    PrintDialogAnswer answer(false);
    filePrint([](frmSelPrint& d) {
        d.chkTab0PrintAll->click();
        EXPECT_EQ(tickedIndexes(d, 0).size(), 12u);
        d.chkTab0[5]->click();
        EXPECT_TRUE(d.chkTab0PrintAll->isChecked()) << "a single box leaves Print All alone";
        d.chkTab0PrintAll->click();
        EXPECT_EQ(tickedIndexes(d, 0), std::vector<int>{});
        d.chkTab0PrintAll->click();
        d.btnSelPrnOK->click();
    });
    EXPECT_EQ(printing.PrintJobs().size(), 13u) << "twelve boxes, one of two pages";
}

TEST_F(SelectionDialogTest, NonZeroButtonTicksExactlyTheTrustsWithAValue) {
    // Values as a case with some trusts valued holds them: one remainder interest, a negative
    // annuity value and a lead interest; every other trust zero.
    const auto trusts = printing::nonZeroBoxes();
    const std::vector<double> values = {12500.75, 0, 0, 0, 0, 0, 0, -300, 0, 0, 0, 41000, 0, 0};
    for (std::size_t i = 0; i < trusts.size(); ++i) {
        const std::string ref = book().DefinedName(trusts[i].name);
        book().NumberSRC(trusts[i].sheet, GetRow(ref), GetCol(ref), values[i]);
    }
    filePrint([](frmSelPrint& d) {
        d.SSSelPrnTabs->tabButton(2)->click();
        d.chkTab2[2]->click(); // a zero trust ticked by hand is unticked
        d.chkTab1[0]->click(); // other tabs are not touched
        d.btnNonZero->click();
        EXPECT_EQ(tickedIndexes(d, 2), (std::vector<int>{0, 7, 11}));
        EXPECT_EQ(tickedIndexes(d, 0), std::vector<int>{0});
        EXPECT_EQ(tickedIndexes(d, 1), std::vector<int>{0});
        d.btnSelPrnCancel->click();
    });
    EXPECT_TRUE(f.ui.messages().empty());
}

TEST_F(SelectionDialogTest, NonZeroButtonReportsACaseWithoutATrustsName) {
    book().DefinedName("dcCLA_TwoAnnuityVal", ""); // box 7's name
    filePrint([](frmSelPrint& d) {
        d.SSSelPrnTabs->tabButton(2)->click();
        d.chkTab2[9]->click();
        d.btnNonZero->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays";
        EXPECT_EQ(tickedIndexes(d, 2), std::vector<int>{9}) << "boxes after it are untouched";
        d.btnSelPrnCancel->click();
    });
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_NE(f.ui.messages()[0].text.find("(btnNonZero_Click)"), std::string::npos)
        << f.ui.messages()[0].text;
}

TEST_F(SelectionDialogTest, HelpContextFollowsTheTabOnViewAndF1ShowsIt) {
    filePrint([this](frmSelPrint& d) {
        // F1 is the window's shortcut: it reaches the dialog in front, as the user has it.
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&d] { return QApplication::activeWindow() == &d; }));
        QTest::keyClick(d.chkTab0[0], Qt::Key_F1);
        EXPECT_EQ(calls, std::vector<std::string>{"ShowHelpContext(100)"})
            << "the first tab's topic from the start, with the focus on a box";
        struct Step {
            int tab;
            int context;
        };
        const std::vector<Step> steps = {{2, 120}, {4, 65}, {5, 65}, {1, 110},
                                         {0, 100}, {5, 65}, {3, 130}};
        for (const Step& s : steps) {
            d.SSSelPrnTabs->tabButton(s.tab)->click();
            EXPECT_EQ(d.HelpContextID(), s.context) << "after tab " << s.tab;
        }
        QTest::keyClick(&d, Qt::Key_F1);
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"ShowHelpContext(100)", "ShowHelpContext(130)"}));
        d.btnSelPrnCancel->click();
    });
}

TEST_F(SelectionDialogTest, ReturnToWorksheetsAndEscUnloadWithTheFocusTimer) {
    for (const bool escape : {false, true}) {
        calls.clear();
        filePrint([escape](frmSelPrint& d) {
            d.chkTab0[3]->click();
            if (escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                d.btnSelPrnCancel->click();
        });
        EXPECT_EQ(calls, (std::vector<std::string>{"Show", "ArmFocusTimer(10)"})) << escape;
        EXPECT_EQ(printing.dialog(), nullptr) << escape;
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
}

TEST_F(SelectionDialogTest, EveryPrintRangeIsDefinedOnItsSheetInTheTemplate) {
    for (const printing::PrintBox& box : printing::printBoxes()) {
        for (int i = 0; i < box.rangeCount(); ++i) {
            const std::string name = box.ranges[static_cast<std::size_t>(i)];
            const std::string ref = book().DefinedName(name);
            EXPECT_EQ(ref.substr(0, ref.find('!')), book().SheetName(box.sheet)) << name;
        }
    }
    for (const printing::NonZeroBox& trust : printing::nonZeroBoxes()) {
        const std::string ref = book().DefinedName(trust.name);
        EXPECT_EQ(ref.substr(0, ref.find('!')), book().SheetName(trust.sheet)) << trust.name;
    }
}

} // namespace
} // namespace dnmc::testing
