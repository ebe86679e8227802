// What every view of one workbook shares: the workbook itself, the title under which Attach
// finds it, the views that show it, and the objects that lead each sheet's share.
#pragma once

#include "wbcore/workbook.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wbview {

class F1Book;

class BookData {
public:
    BookData();
    ~BookData();

    wb::Workbook& workbook() { return m_workbook; }
    const wb::Workbook& workbook() const { return m_workbook; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    /// The shared state of the open workbook with this title, or null.
    static std::shared_ptr<BookData> findByTitle(const std::string& title);
    static void track(const std::shared_ptr<BookData>& data);

    void addView(F1Book* view);
    void removeView(F1Book* view);
    const std::vector<F1Book*>& views() const { return m_views; }

    /// The objects that take their sheet's share first, by sheet and name
    /// (F1Book::setLeadingObjects).
    const std::set<std::pair<int, std::string>>& leadingObjects() const { return m_leading; }
    void setLeadingObjects(std::set<std::pair<int, std::string>> objects) {
        m_leading = std::move(objects);
    }

private:
    wb::Workbook m_workbook;
    std::string m_title;
    std::vector<F1Book*> m_views;
    std::set<std::pair<int, std::string>> m_leading;
};

} // namespace wbview
