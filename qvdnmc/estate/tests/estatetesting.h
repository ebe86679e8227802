// Shared set-up of the estate window tests: a case on the built template with scripted UI
// services, the estate screens on it, every call to the main window recorded, and ways to act
// while a modal window is open and to type into a grid.
#pragma once

#include "dnmc/case/casecontext.h"
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/estate/estate.h"
#include "dnmc/estate/statetable.h"
#include "frmstate.h"
#include "uiservices/uiservices.h"
#include "wbview/f1book.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dnmc::testing {

class EstateFixture : public ::testing::Test {
protected:
    EstateFixture() {
        CaseCalls& c = f.ctx.calls;
        c.SetMaritalSheet = [this] { calls.push_back("SetMaritalSheet"); };
        c.SetStateDeathTaxSheet = [this] { calls.push_back("SetStateDeathTaxSheet"); };
        c.Show = [this] { calls.push_back("Show"); };
        c.ArmFocusTimer = [this](int ms) {
            calls.push_back("ArmFocusTimer " + std::to_string(ms));
        };
        c.ShowHelpContext = [this](int id) {
            calls.push_back("ShowHelpContext " + std::to_string(id));
        };
        c.ShowOverrideWarning = [this] { calls.push_back("ShowOverrideWarning"); };
        c.CloseSplash = [this] { calls.push_back("CloseSplash"); };
    }

    /// Runs `act` once the next modal window is open and the events its opening queued have
    /// run, then closes whatever is still open, so a failed check never leaves the test
    /// waiting. `window` finds the window when it runs.
    static void whileOpen(std::function<QDialog*()> window, std::function<void()> act) {
        QTimer::singleShot(0, [window, act] {
            QTimer::singleShot(0, [window, act] {
                act();
                if (QDialog* w = window(); w != nullptr && w->isVisible()) {
                    w->done(QDialog::Rejected);
                }
            });
        });
    }

    /// Types keys (the keystroke queue's notation) into a grid as a user would.
    static void type(wbview::F1Book& grid, const std::string& keys) {
        for (const ui::KeyStroke& key : ui::parseKeys(keys)) {
            grid.typeKey(key);
        }
    }
    static void key(wbview::F1Book& grid, int keyCode) { grid.typeKey(ui::KeyStroke{keyCode}); }

    /// The texts of the message boxes shown so far.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const ui::MessageBox& box : f.ui.messages()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    // --- the state death tax dialog ---

    frmState* dialog() const { return screens.stateDialog(); }
    wbview::F1Book& grid() const { return *dialog()->F1State; }

    /// Opens the state death tax dialog, runs `act` while it is shown, then OK.
    void openState(const std::function<void()>& act) {
        whileOpen([this] { return dialog(); },
                  [this, act] {
                      act();
                      dialog()->btnOK->click();
                  });
        screens.State(OpenedBy::Mouse);
    }
    void setMethod(int method) {
        f.book().DefinedName("dStateDeathTaxMethod", std::to_string(method));
        f.ctx.StateDeathTaxMethod = method;
    }
    std::string name(const char* n) { return f.book().DefinedName(n); }
    void loadTable(const std::vector<StateTableRow>& rows) {
        LoadStateTableRows(f.workbook(), rows);
    }

    CaseFixture f;
    EstateScreens screens{f.ctx, nullptr};
    std::vector<std::string> calls;
};

} // namespace dnmc::testing
