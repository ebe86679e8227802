// What every view of one workbook shares: the workbook itself, the title under which Attach
// finds it, and the views that show it.
#pragma once

#include "wbcore/workbook.h"

#include <memory>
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

private:
    wb::Workbook m_workbook;
    std::string m_title;
    std::vector<F1Book*> m_views;
};

} // namespace wbview
