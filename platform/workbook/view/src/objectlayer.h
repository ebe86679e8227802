// The drawing objects of the sheet a grid shows (buttons, list and combo boxes, option groups,
// check boxes, pie charts) as widgets over the cells, kept in step with the objects'
// values, visibility and places. A user's change of a value is written to the object and its
// linked cell and reported as TrustInputChanged.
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

    /// Brings the widgets in line with the objects of the control's sheet and places them for
    /// the current scroll position; an object gets its widget once it first shows in the
    /// viewport.
    void sync();
    /// Drops every widget (the workbook was replaced).
    void reset();

private:
    struct Shown {
        QPointer<QWidget> widget;
        int kind = 0;
        int sheet = 0;
        std::vector<std::string> items;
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
};

} // namespace wbview
