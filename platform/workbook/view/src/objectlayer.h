// The drawing objects of the sheet a grid shows (buttons, list and combo boxes, option groups,
// check boxes, pie charts) as widgets over the cells, kept in step with the objects'
// values, visibility and places. A user's change of a value is written to the object and its
// linked cell and reported as TrustInputChanged.
//
// What a file holds never decides what the widgets cost: a widget is made only for an object
// that shows in the viewport, while the grid paints, and never in the code that reads a new
// workbook in (its objects get their widgets once the event loop runs again); the objects of
// the sheet on view take at most kMaxWidgets widgets (an option group's buttons counted with
// it, and no more buttons than the group has rows of pixels) and their lists and combo boxes
// at most kMaxListItems items, the leading objects (the template's) first; of its charts, those
// the sheet draws (drawnCharts) show. Qt's cost of a widget grows with the number of its
// siblings, so thousands of them would stall the program for minutes.
#pragma once

#include "wbcore/drawingobject.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace wbview {

class F1Book;

class ObjectLayer {
public:
    ObjectLayer(F1Book& book, QWidget* viewport);

    /// The most widgets the objects of the sheet on view get, and the most items their lists
    /// and combo boxes hold together: an object past either shows nothing. The worksheets
    /// hold a handful of objects of a few items.
    static constexpr int kMaxWidgets = 500;
    static constexpr int kMaxListItems = 50000;

    /// Brings the widgets in line with the objects of the control's sheet and places them for
    /// the current scroll position; an object gets its widget once it first shows in the
    /// viewport. Does nothing while the control's Repaint is off (setting it on comes back
    /// here) or while a new workbook waits for the event loop.
    void sync();
    /// Drops every widget (another workbook's objects are shown).
    void reset();
    /// Drops every widget of a workbook that was replaced; the new one's objects get theirs
    /// once the event loop runs again, so that the code that read it in makes none.
    void renew();
    /// Leaves the next sync to the event loop's next turn, once: for a layout that failed
    /// before its objects were placed.
    void syncFromLoop();

private:
    struct Shown {
        QPointer<QWidget> widget;
        int kind = 0;
        int sheet = 0;
        std::vector<std::string> items;
        int buttons = 0;        // an option group's
        std::uint64_t pass = 0; // the last sync that found its object on the sheet on view
    };
    QWidget* create(int sheet, wb::ObjectId id);
    static void drop(Shown& shown);
    void userChanged(int sheet, wb::ObjectId id, double value);

    F1Book& m_book;
    QWidget* m_viewport;
    // The widgets made, by object id (ids are unique in a workbook). Those of the sheets not on
    // view are kept hidden, so that a switch between sheets makes no widgets anew.
    std::unordered_map<wb::ObjectId, Shown> m_shown;
    std::uint64_t m_pass = 0;
    bool m_updating = false;
    bool m_waitingForLoop = false;
};

} // namespace wbview
