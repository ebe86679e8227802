// The state that every view of one workbook shares: the workbook itself and, until the
// workbook holds them, the facts of each sheet that the grid needs besides cells and names
// (cell formats, row heights and column widths, view settings, page setup, drawing objects).
// Each of those facts is reached through one accessor here, so that moving it into
// wb::Workbook changes only these accessors.
#pragma once

#include "wbcore/cellformat.h"
#include "wbcore/drawingobject.h"
#include "wbcore/pagesetup.h"
#include "wbcore/sheetview.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookdocument.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wbview {

class F1Book;

struct SheetExtras {
    wb::SheetView view;
    wb::SheetLayout layout;
    wb::PageSetup pageSetup;
    wb::ObjectList objects;
    std::map<std::pair<int, int>, wb::CellFormat> formats; // by (row, col); absent = default
};

class BookData {
public:
    BookData();
    ~BookData();

    wb::Workbook& workbook() { return m_workbook; }
    const wb::Workbook& workbook() const { return m_workbook; }

    /// The extras of a sheet (1-based); grows with the workbook's sheet count.
    SheetExtras& extras(int sheet);
    const SheetExtras& extras(int sheet) const;
    const wb::CellFormat& format(int sheet, int row, int col) const;
    void setFormat(int sheet, int row, int col, const wb::CellFormat& format);

    /// Replaces everything by a document's content.
    void load(const wb::WorkbookDocument& document);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    /// The shared state of the open workbook with this title, or null.
    static std::shared_ptr<BookData> findByTitle(const std::string& title);
    static void track(const std::shared_ptr<BookData>& data);

    void addView(F1Book* view);
    void removeView(F1Book* view);
    const std::vector<F1Book*>& views() const { return m_views; }

private:
    wb::Workbook m_workbook;
    mutable std::vector<SheetExtras> m_sheets;
    std::string m_title;
    std::vector<F1Book*> m_views;
};

} // namespace wbview
