// The printing subsystem on the built template: a Printing whose calls out of its folder are
// recorded in `calls`, prints that go to a PDF file, and helpers that act while a modal dialog
// (the print selection or the system print dialog) is open.
#pragma once

#include "common/testing/pdftext.h"
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/printing/printing.h"
#include "frmselprint.h"
#include "wbview/f1book.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace dnmc::testing {

using common::testing::pdfTextPages;

/// Whether a page's text (pdftotext -layout) holds a line that starts with `title` after its
/// indent, alone or followed by other columns (two blanks or more).
inline bool beginsLine(const std::string& page, const std::string& title) {
    std::stringstream in(page);
    for (std::string line; std::getline(in, line);) {
        const auto from = line.find_first_not_of(' ');
        if (from == std::string::npos || line.compare(from, title.size(), title) != 0)
            continue;
        const std::string rest = line.substr(from + title.size());
        if (rest.empty() || rest.starts_with("  "))
            return true;
    }
    return false;
}

/// Answers the system print dialog each time it opens (accepting keeps the PDF file offered)
/// and runs `whileOpen` first, while the run waits on it.
class PrintDialogAnswer {
public:
    explicit PrintDialogAnswer(bool accept, std::function<void()> whileOpen = {}) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, accept, whileOpen] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                if (whileOpen)
                    whileOpen();
                accept ? dialog->accept() : dialog->reject();
            }
        });
        m_timer.start(2);
    }
    int shown = 0;

private:
    QTimer m_timer;
};

class PrintingTest : public ::testing::Test {
protected:
    PrintingTest() : printing(f.ctx, nullptr) {
        auto& c = f.ctx.calls;
        c.Show = [this] { calls.push_back("Show"); };
        c.ArmFocusTimer = [this](int ms) {
            calls.push_back("ArmFocusTimer(" + std::to_string(ms) + ")");
        };
        c.ShowHelpContext = [this](int context) {
            calls.push_back("ShowHelpContext(" + std::to_string(context) + ")");
        };
        c.DisplayAll_F1_Objects = [this] { calls.push_back("DisplayAll_F1_Objects"); };
        pdf = common::testing::freshFolder("printing") / "report.pdf";
        book().printToFile(pdf);
    }

    wbview::F1Book& book() { return f.book(); }

    /// File > Print; `action` runs once the dialog is open and is expected to close it (a
    /// dialog still open afterwards is closed with Return to Worksheets and fails the test).
    void filePrint(const std::function<void(frmSelPrint&)>& action) {
        bool acted = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            frmSelPrint* dialog = printing.dialog();
            if (acted || dialog == nullptr || QApplication::activeModalWidget() != dialog)
                return;
            acted = true;
            action(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the action left the dialog open";
                dialog->btnSelPrnCancel->click();
            }
        });
        timer.start(2);
        printing.mnuFilePrint_Click();
        EXPECT_TRUE(acted) << "the dialog was shown";
    }

    /// The view of the main grid that the run must give back.
    struct View {
        int sheet, maxRow, fixedRows;
        bool operator==(const View&) const = default;
    };
    View view() { return {book().Sheet(), book().MaxRow(), book().FixedRows()}; }

    CaseFixture f;
    Printing printing;
    std::vector<std::string> calls;
    std::filesystem::path pdf;
};

} // namespace dnmc::testing
