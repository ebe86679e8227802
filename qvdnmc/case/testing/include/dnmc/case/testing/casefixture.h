// A case as the program holds it, for headless tests of the program's subsystems: scripted
// UI services, the grid F1Book1 holding the built template DNMC.BDF, and a case context as the
// main window's load routine leaves it for an untitled case.
//
//   dnmc::testing::CaseFixture f;               // the template, untitled
//   f.ctx.calls.SetSheetProperties = [&] { ... };
//   f.ui.queueAnswer(ui::Answer::Yes);
//   EXPECT_EQ(f.book().NumberSRC(1, 3, 3), ...);
#pragma once

#include "common/testing/tempfolder.h"
#include "dnmc/case/casecontext.h"
#include "uiservices/scripteduiservices.h"
#include "wbview/f1book.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace dnmc::testing {

/// Makes the one application object of a test run (offscreen under ctest), the program's own
/// (dnmc::Application).
void ensureApplication();

/// The fixture's scripted UI services. A test can act while a message box is open, before it
/// is answered: a real modal box takes the keyboard focus from the window below it, say.
class FixtureUiServices : public ui::ScriptedUiServices {
public:
    /// Runs with every message box the program shows; empty by default.
    std::function<void(const ui::MessageBox&)> whileMessageOpen;

    ui::Answer messageBox(const ui::MessageBox& box) override {
        if (whileMessageOpen) {
            whileMessageOpen(box);
        }
        return ScriptedUiServices::messageBox(box);
    }
};

class CaseFixture {
public:
    /// Loads the template into F1Book1 (titled "F1Book1") as an untitled case: TemplatePath
    /// and CurrentFile name it, AppFolder is its folder, the evaluation cell is noted and
    /// StateDeathTaxMethod read. calls.Load reads CurrentFile again the same way.
    CaseFixture();
    ~CaseFixture();
    CaseFixture(const CaseFixture&) = delete;
    CaseFixture& operator=(const CaseFixture&) = delete;

    wbview::F1Book& book() { return *m_book; }
    wb::Workbook& workbook();

    /// Reads CurrentFile into F1Book1 and notes what the load routine notes; the file type.
    int load();
    /// The (row, col) of a workbook name's first cell.
    int rowOf(const std::string& name);
    int colOf(const std::string& name);

    FixtureUiServices ui;

private:
    std::unique_ptr<wbview::F1Book> m_book;

public:
    CaseContext ctx;
};

} // namespace dnmc::testing
