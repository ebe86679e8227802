#include "bookdata.h"

#include <algorithm>

namespace wbview {

namespace {

// Every open workbook's shared state, for Attach by title. Weak: a workbook goes away with
// its last view.
std::vector<std::weak_ptr<BookData>>& registry() {
    static std::vector<std::weak_ptr<BookData>> all;
    return all;
}

} // namespace

BookData::BookData() = default;
BookData::~BookData() = default;

std::shared_ptr<BookData> BookData::findByTitle(const std::string& title) {
    auto& all = registry();
    std::erase_if(all, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : all) {
        if (auto data = weak.lock(); data && !title.empty() && data->title() == title) {
            return data;
        }
    }
    return nullptr;
}

void BookData::track(const std::shared_ptr<BookData>& data) {
    registry().push_back(data);
}

void BookData::addView(F1Book* view) {
    m_views.push_back(view);
}

void BookData::removeView(F1Book* view) {
    std::erase(m_views, view);
}

} // namespace wbview
