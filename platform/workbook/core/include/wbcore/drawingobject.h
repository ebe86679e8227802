// Drawing objects on a sheet: buttons, list and combo boxes, option groups, check boxes and
// pie charts, with the walk of the control (FirstObject, NextObject, 0 for none).
#pragma once

#include "wbcore/sheetview.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

/// Object ids are unique in a workbook and never 0; 0 means "no object".
using ObjectId = int;

/// Where an object sits, in twips from the sheet's top-left corner.
struct ObjectPosition {
    Twips left = 0;
    Twips top = 0;
    Twips width = 0;
    Twips height = 0;
    friend bool operator==(const ObjectPosition&, const ObjectPosition&) = default;
};

struct DrawingObject {
    enum class Kind { Button, ListBox, ComboBox, OptionGroup, CheckBox, Chart };

    ObjectId id = 0;
    std::string name; ///< e.g. "lstCRA_OneLifeTable"
    Kind kind = Kind::Button;
    bool visible = true;
    double value = 0;               ///< chosen item (from 1) of a list, combo box or option
                                    ///< group; 0/1 for a check box
    std::string linkedCell;         ///< reference text of the cell that mirrors `value`, or ""
    std::string caption;            ///< text shown on a button, check box or option group;
                                    ///< a chart's title
    std::vector<std::string> items; ///< choices of a list box, combo box or option group
    ObjectPosition position;
    /// A chart's values and their labels: reference texts of ranges ("$C$32:$C$38", or with
    /// a sheet name "EstateGraph!$B$32:$B$38"; without one, the object's own sheet), "" for
    /// none. The chart shows the cells' current values in the ranges' order, row by row. The
    /// texts are kept as written: inserting or deleting rows does not move them.
    std::string chartValues;
    std::string chartLabels;

    /// The item a list, combo box or option group shows as chosen, counted from 0: its value
    /// when that is an item number, a whole number from 1 to the number of items. Any other
    /// value (0, a fraction, a negative, a number past the items however large, a value that
    /// is no number) chooses none.
    std::optional<std::size_t> chosenItem() const;

    friend bool operator==(const DrawingObject&, const DrawingObject&) = default;
};

/// The drawing objects of one sheet in their order of creation, which is the order of the walk.
/// The workbook hands out the ids; this list only checks that they are unique within it.
class ObjectList {
public:
    /// Appends an object. Throws WorkbookError ErrorNumber::BadArgument when its id is not
    /// positive or already on the list.
    void add(DrawingObject object);

    /// Removes the object with an id; throws WorkbookError ErrorNumber::NoSuchObject when none has
    /// it.
    void remove(ObjectId id);

    /// The id of the first object whose name equals `name` exactly, 0 when none does.
    ObjectId objectId(std::string_view name) const;

    /// The object with an id; throws WorkbookError ErrorNumber::NoSuchObject when none has it.
    const DrawingObject& object(ObjectId id) const;
    DrawingObject& object(ObjectId id);

    bool objectVisible(ObjectId id) const { return object(id).visible; }
    void setObjectVisible(ObjectId id, bool visible) { object(id).visible = visible; }

    /// The id of the first object, 0 for an empty list.
    ObjectId firstObject() const;

    /// The id of the object after `id`, 0 after the last one. Throws WorkbookError
    /// ErrorNumber::NoSuchObject when `id` is not on the list.
    ObjectId nextObject(ObjectId id) const;

    const std::vector<DrawingObject>& objects() const { return m_objects; }
    bool empty() const { return m_objects.empty(); }

    friend bool operator==(const ObjectList&, const ObjectList&) = default;

private:
    std::size_t indexOf(ObjectId id) const;

    std::vector<DrawingObject> m_objects;
};

} // namespace wb
