#include "dnmc/casefiles/testing/craftedcase.h"

#include "dnmc/casefiles/testing/oldcase.h"

#include <algorithm>
#include <string>

namespace dnmc::testing {

wb::WorkbookDocument templateWithObjects(int sheets, int count,
                                         const std::function<wb::DrawingObject(int)>& make) {
    wb::WorkbookDocument document = readTemplate().toDocument();
    wb::ObjectId id = 1;
    for (const wb::SheetRecord& sheet : document.sheets) {
        for (const wb::DrawingObject& object : sheet.objects.objects())
            id = std::max(id, object.id + 1);
    }
    for (int s = 0; s < std::min(sheets, static_cast<int>(document.sheets.size())); ++s) {
        for (int i = 0; i < count; ++i) {
            wb::DrawingObject object = make(i);
            object.id = id++;
            document.sheets[static_cast<std::size_t>(s)].objects.add(std::move(object));
        }
    }
    return document;
}

wb::WorkbookDocument templateWithLists(int sheets, int lists,
                                       const std::function<wb::ObjectPosition(int)>& place) {
    return templateWithObjects(sheets, lists, [&](int i) {
        wb::DrawingObject list;
        list.name = "lstMade" + std::to_string(i);
        list.kind = wb::DrawingObject::Kind::ListBox;
        list.items = {"One", "Two", "Three"};
        list.value = 2;
        list.position = place(i);
        return list;
    });
}

} // namespace dnmc::testing
