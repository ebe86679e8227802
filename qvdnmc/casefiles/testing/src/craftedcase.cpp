#include "dnmc/casefiles/testing/craftedcase.h"

#include "dnmc/casefiles/testing/oldcase.h"

#include <algorithm>
#include <string>

namespace dnmc::testing {

wb::WorkbookDocument templateWithLists(int sheets, int lists,
                                       const std::function<wb::ObjectPosition(int)>& place) {
    wb::WorkbookDocument document = readTemplate().toDocument();
    wb::ObjectId id = 1;
    for (const wb::SheetRecord& sheet : document.sheets) {
        for (const wb::DrawingObject& object : sheet.objects.objects())
            id = std::max(id, object.id + 1);
    }
    for (int s = 0; s < std::min(sheets, static_cast<int>(document.sheets.size())); ++s) {
        for (int i = 0; i < lists; ++i) {
            wb::DrawingObject list;
            list.id = id++;
            list.name = "lstMade" + std::to_string(i);
            list.kind = wb::DrawingObject::Kind::ListBox;
            list.items = {"One", "Two", "Three"};
            list.value = 2;
            list.position = place(i);
            document.sheets[static_cast<std::size_t>(s)].objects.add(std::move(list));
        }
    }
    return document;
}

} // namespace dnmc::testing
