// The worksheet on the built template, as the main window leaves it after its first
// activation: every sheet configured, sheet 1 current. The calls the worksheet makes out of its
// folder are recorded in `calls` as "Name" or "Name(arguments)", and what it tells each estate
// screen it opens in `openings`; keys queued through the keystroke queue go to the grid when the
// test delivers them.
#pragma once

#include "dnmc/case/testing/casefixture.h"
#include "dnmc/case/workbooknames.h"
#include "dnmc/worksheet/worksheet.h"
#include "wbview/f1book.h"

#include <QApplication>
#include <QLineEdit>
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace dnmc::testing {

class WorksheetTest : public ::testing::Test {
protected:
    WorksheetTest() : ws(f.ctx) {
        auto& c = f.ctx.calls;
        c.CloseSplash = [this] {
            calls.push_back("CloseSplash");
            f.ctx.SplashShowing = false;
        };
        c.ShowRecalcButton = [this](bool on) { record("ShowRecalcButton", on); };
        c.EnableReinstateFormula = [this](bool on) { reinstateEnabled = on; };
        c.EnableRecalcTrust = [this](bool on) { recalcEnabled = on; };
        c.TrustDirtCheck = [this](const std::string& ref, const std::string& entry) {
            calls.push_back("TrustDirtCheck(" + ref + "|" + entry + ")");
            if (onTrustDirtCheck) {
                onTrustDirtCheck();
            }
        };
        for (const char* name :
             {"FuneralAdmin", "GrossEstate", "Marital", "Charitable", "PriorTrans", "State"}) {
            opener(name) = [this, name](Spouse spouse, OpenedBy openedBy) {
                calls.push_back(name);
                recordOpening(spouse, openedBy);
            };
        }
        c.GrossEstateSchedule = [this](int schedule, Spouse spouse, OpenedBy openedBy) {
            calls.push_back("GrossEstateSchedule(" + std::to_string(schedule) + ")");
            recordOpening(spouse, openedBy);
        };
        f.ui.setKeyTarget([this](const ui::KeyStroke& key) { book().typeKey(key); });
        ws.SetSheetProperties();
        book().Sheet(1);
        ws.MenuEnableCheck();
    }

    std::function<void(Spouse, OpenedBy)>& opener(const std::string& name) {
        auto& c = f.ctx.calls;
        if (name == "FuneralAdmin")
            return c.FuneralAdmin;
        if (name == "GrossEstate")
            return c.GrossEstate;
        if (name == "Marital")
            return c.Marital;
        if (name == "Charitable")
            return c.Charitable;
        if (name == "PriorTrans")
            return c.PriorTrans;
        return c.State;
    }

    void recordOpening(Spouse spouse, OpenedBy openedBy) {
        openings.push_back(std::string(spouse == Spouse::First ? "first" : "surviving") +
                           (openedBy == OpenedBy::Key ? ", key" : ", mouse"));
    }

    void record(const char* name, bool on) {
        calls.push_back(std::string(name) + (on ? "(1)" : "(0)"));
    }

    wbview::F1Book& book() { return f.book(); }

    /// The sheet, row and column of a workbook name's cell.
    struct Cell {
        int sheet = 0, row = 0, col = 0;
    };
    Cell cellOf(const std::string& name) {
        const std::string definition = book().DefinedName(name);
        const std::string sheetName = definition.substr(0, definition.find('!'));
        for (int s = 1; s <= book().SheetCount(); ++s) {
            if (book().SheetName(s) == sheetName) {
                return {s, GetRow(definition), GetCol(definition)};
            }
        }
        ADD_FAILURE() << name << " names no sheet: " << definition;
        return {};
    }

    /// Shows the sheet and makes the cell active, as a click would leave it.
    Cell go(int sheet, int row, int col) {
        book().Sheet(sheet);
        book().SetActiveCell(row, col);
        return {sheet, row, col};
    }
    Cell go(const std::string& name) {
        const Cell c = cellOf(name);
        go(c.sheet, c.row, c.col);
        return c;
    }

    /// Types a key as the keyboard would.
    void key(int keyCode, char character = 0, bool shift = false) {
        ui::KeyStroke k;
        k.keyCode = keyCode;
        k.character = character;
        k.shift = shift;
        book().typeKey(k);
    }
    /// Types an entry into the active cell character by character and commits it with Enter.
    void type(const std::string& entry) {
        for (const char c : entry) {
            const int code = std::isdigit(static_cast<unsigned char>(c)) ? c
                             : std::isalpha(static_cast<unsigned char>(c))
                                 ? std::toupper(static_cast<unsigned char>(c))
                                 : 0;
            key(code, c);
        }
        key(wbview::Key::Enter);
    }

    /// The texts of the message boxes shown since the start or the last forgetMessages().
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        const auto& all = f.ui.messages();
        for (std::size_t i = m_messagesSeen; i < all.size(); ++i) {
            texts.push_back(all[i].text);
        }
        return texts;
    }
    void forgetMessages() { m_messagesSeen = f.ui.messages().size(); }

    /// From here on the grid shows in a window of its own with the keyboard focus, and every
    /// message box takes the focus while it is open and gives it back when it closes, as a
    /// real modal box does. focusLosses counts the LostFocus events the grid raises.
    void messageBoxesTakeTheFocus() {
        book().show();
        book().activateWindow();
        book().SetFocus();
        QApplication::processEvents();
        auto handler = book().events.LostFocus;
        book().events.LostFocus = [this, handler] {
            ++focusLosses;
            handler();
        };
        m_box = std::make_unique<QLineEdit>();
        f.ui.whileMessageOpen = [this](const ui::MessageBox&) {
            m_box->show();
            m_box->activateWindow();
            m_box->setFocus();
            QApplication::processEvents();
            m_box->hide();
            book().activateWindow();
            book().SetFocus();
            QApplication::processEvents();
        };
    }

    CaseFixture f;
    Worksheet ws;
    std::vector<std::string> calls;
    /// Per estate screen opened: whose line opened it and how ("surviving, key").
    std::vector<std::string> openings;
    std::function<void()> onTrustDirtCheck;
    bool reinstateEnabled = false;
    bool recalcEnabled = false;
    int focusLosses = 0;

private:
    std::size_t m_messagesSeen = 0;
    std::unique_ptr<QLineEdit> m_box; // stands in for the message boxes' window
};

} // namespace dnmc::testing
