// Shared set-up of the view tests: one QApplication for the run (offscreen), and a control
// with scripted UI services that records its events in order.
#pragma once

#include "uiservices/scripteduiservices.h"
#include "wbview/f1book.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wbview::test {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "wbview_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        new QApplication(argc, argv);
    }
}

/// A shown control of 600 x 400 pixels on a workbook of three sheets, every event logged.
class GridFixture : public ::testing::Test {
protected:
    GridFixture() {
        ensureApplication();
        book = std::make_unique<F1Book>(ui);
        book->workbook().SheetCount(3);
        book->resize(600, 400);
        book->show();
        logEvents(*book, log);
    }

    static void logEvents(F1Book& b, std::vector<std::string>& out) {
        auto& e = b.events;
        e.CellClick = [&out](int r, int c) { out.push_back("Click " + rc(r, c)); };
        e.CellDblClick = [&out](int r, int c) { out.push_back("DblClick " + rc(r, c)); };
        e.SelectionMoved = [&out] { out.push_back("SelectionMoved"); };
        e.CellMouseDown = [&out](int button, int, int, int) {
            out.push_back("MouseDown " + std::to_string(button));
        };
        e.CellKeyDown = [&out](int& key, int shift) {
            out.push_back("KeyDown " + std::to_string(key) + " " + std::to_string(shift));
        };
        e.CellKeyPress = [&out](int& ascii) { out.push_back("KeyPress " + std::to_string(ascii)); };
        e.CellEditStarting = [&out](const std::string& text, bool&) {
            out.push_back("EditStarting [" + text + "]");
        };
        e.CellEditEnding = [&out, &b](std::string& entry, bool&) {
            out.push_back("EditEnding [" + entry + "] cell [" + b.Text() + "]");
        };
        e.EntryRejected = [&out](std::string& entry, int s, int r, int c, const std::string& text,
                                 int&) {
            out.push_back("EntryRejected [" + entry + "] " + std::to_string(s) + " " + rc(r, c) +
                          " " + text);
        };
        e.RecalcBegins = [&out] { out.push_back("RecalcBegins"); };
        e.RecalcEnds = [&out] { out.push_back("RecalcEnds"); };
        e.LostFocus = [&out] { out.push_back("LostFocus"); };
        e.GridNotify = [&out](int n, int, int) {
            out.push_back("GridNotify " + std::to_string(n));
        };
    }

    static std::string rc(int r, int c) { return std::to_string(r) + "," + std::to_string(c); }

    /// Types keys into the control as a user would (into the grid, or its open editor).
    void type(const char* text) { QTest::keyClicks(book.get(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(book.get(), k, mods);
    }

    ui::ScriptedUiServices ui;
    std::unique_ptr<F1Book> book;
    std::vector<std::string> log;
};

} // namespace wbview::test
