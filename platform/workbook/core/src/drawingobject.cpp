#include "wbcore/drawingobject.h"

#include "wbcore/error.h"

#include <algorithm>
#include <cmath>

namespace wb {

std::optional<std::size_t> DrawingObject::chosenItem() const {
    // Compared as doubles first: a value past the items (or NaN) is never converted, so no
    // value overflows the conversion to an index.
    if (!(value >= 1 && value <= static_cast<double>(items.size()) && value == std::floor(value)))
        return std::nullopt;
    return static_cast<std::size_t>(value) - 1;
}

void ObjectList::add(DrawingObject object) {
    if (object.id <= 0) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "Drawing object id " + std::to_string(object.id) + " is not positive");
    }
    const bool taken = std::any_of(m_objects.begin(), m_objects.end(),
                                   [&](const DrawingObject& o) { return o.id == object.id; });
    if (taken) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "Drawing object id " + std::to_string(object.id) + " is already used");
    }
    m_objects.push_back(std::move(object));
}

void ObjectList::remove(ObjectId id) {
    m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(indexOf(id)));
}

ObjectId ObjectList::objectId(std::string_view name) const {
    auto it = std::find_if(m_objects.begin(), m_objects.end(),
                           [&](const DrawingObject& o) { return o.name == name; });
    return it == m_objects.end() ? 0 : it->id;
}

const DrawingObject& ObjectList::object(ObjectId id) const {
    return m_objects[indexOf(id)];
}

DrawingObject& ObjectList::object(ObjectId id) {
    return m_objects[indexOf(id)];
}

ObjectId ObjectList::firstObject() const {
    return m_objects.empty() ? 0 : m_objects.front().id;
}

ObjectId ObjectList::nextObject(ObjectId id) const {
    const std::size_t i = indexOf(id) + 1;
    return i < m_objects.size() ? m_objects[i].id : 0;
}

std::size_t ObjectList::indexOf(ObjectId id) const {
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].id == id)
            return i;
    }
    throw WorkbookError(ErrorNumber::NoSuchObject, "There is no drawing object with id " +
                                                       std::to_string(id) + " on the sheet");
}

} // namespace wb
