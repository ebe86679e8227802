// Workbook::Impl: drawing objects and the cells they are linked to.
#include "wbcore/error.h"
#include "workbookimpl.h"

#include <algorithm>
#include <limits>

namespace wb {

using namespace detail;

int Workbook::Impl::sheetOfObject(ObjectId id) const {
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        for (const DrawingObject& o : sheets[s].objects.objects()) {
            if (o.id == id)
                return static_cast<int>(s) + 1;
        }
    }
    return 0;
}

void Workbook::Impl::setObjects(int sheet, ObjectList objects) {
    SheetData& target = sheetAt(sheet);
    if (const auto broken = validateObjects(objects)) {
        throw WorkbookError(ErrorNumber::BadArgument, "Invalid drawing objects of sheet " +
                                                          std::to_string(sheet) + ": " + *broken);
    }
    for (const DrawingObject& o : objects.objects()) {
        const int other = sheetOfObject(o.id);
        if (other != 0 && other != sheet) {
            throw WorkbookError(ErrorNumber::BadArgument, "Object id " + std::to_string(o.id) +
                                                              " is used on sheet " +
                                                              std::to_string(other));
        }
        nextObjectId = std::max<std::int64_t>(nextObjectId, std::int64_t{o.id} + 1);
    }
    target.objects = std::move(objects);
    takeChoicesFromLinkedCells();
    notify(WorkbookChange::What::View, sheet);
}

ObjectId Workbook::Impl::addObject(int sheet, DrawingObject object) {
    SheetData& data = sheetAt(sheet);
    if (nextObjectId > std::numeric_limits<ObjectId>::max()) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "Cannot add a drawing object: every object id is used up");
    }
    object.id = static_cast<ObjectId>(nextObjectId);
    ObjectList after = data.objects;
    after.add(object);
    if (const auto broken = validateObjects(after)) {
        throw WorkbookError(ErrorNumber::BadArgument, "Cannot add the drawing object to sheet " +
                                                          std::to_string(sheet) + ": " + *broken);
    }
    ++nextObjectId;
    const ObjectId id = object.id;
    data.objects = std::move(after);
    takeChoicesFromLinkedCells();
    notify(WorkbookChange::What::View, sheet);
    return id;
}

// --- linked cells --------------------------------------------------------------------------------

namespace {

// The choice a cell's value makes for the object linked to it: a number is the chosen item of
// a list, combo box or option group (from 1) or a check box's 0 or 1; TRUE ticks a box (as a
// boolean, or as the text older cases hold); anything else chooses nothing.
double choiceOf(const CellValue& value) {
    switch (value.kind()) {
    case CellValue::Kind::Number:
        return value.number();
    case CellValue::Kind::Boolean:
        return value.boolean() ? 1 : 0;
    case CellValue::Kind::Text:
        return value.text() == "TRUE" ? 1 : 0;
    case CellValue::Kind::Empty:
    case CellValue::Kind::Error:
        return 0;
    }
    return 0;
}

bool takesChoice(DrawingObject::Kind kind) {
    return kind == DrawingObject::Kind::ListBox || kind == DrawingObject::Kind::ComboBox ||
           kind == DrawingObject::Kind::OptionGroup || kind == DrawingObject::Kind::CheckBox;
}

} // namespace

const std::unordered_map<CellKey, std::vector<Workbook::Impl::LinkedObject>>&
Workbook::Impl::linkedObjectIndex() const {
    if (linkedObjectsStale) {
        linkedObjects.clear();
        for (int s = 1; s <= sheetCount(); ++s) {
            for (const DrawingObject& o :
                 sheets[static_cast<std::size_t>(s - 1)].objects.objects()) {
                if (!takesChoice(o.kind))
                    continue;
                if (const auto cell = linkedCell(s, o.linkedCell))
                    linkedObjects[cellKey(cell->sheet, cell->row, cell->col)].push_back({s, o.id});
            }
        }
        linkedObjectsStale = false;
    }
    return linkedObjects;
}

void Workbook::Impl::setChoices(CellKey key, const std::vector<LinkedObject>& objects) {
    const CellData* d =
        sheets[static_cast<std::size_t>(keySheet(key) - 1)].cells.find(keyRow(key), keyCol(key));
    const double choice = d == nullptr ? 0 : choiceOf(d->value);
    for (const LinkedObject& linked : objects)
        sheets[static_cast<std::size_t>(linked.sheet - 1)].objects.object(linked.id).value = choice;
}

void Workbook::Impl::takeChoiceFromLinkedCell(CellKey key) {
    const auto& index = linkedObjectIndex();
    if (index.empty())
        return;
    if (const auto it = index.find(key); it != index.end())
        setChoices(key, it->second);
}

void Workbook::Impl::takeChoicesFromLinkedCells() {
    linkedObjectsStale = true;
    for (const auto& [key, objects] : linkedObjectIndex())
        setChoices(key, objects);
}

// A link that names no sheet of the workbook or no cell is left as it is by the edits below.
std::optional<Workbook::Impl::LinkedCell> Workbook::Impl::linkedCell(int objectSheet,
                                                                     std::string_view text) const {
    const SheetAndRef parts = splitSheetRef(text);
    LinkedCell cell;
    cell.prefix = text.substr(0, text.size() - parts.ref.size());
    cell.sheet = parts.sheet ? sheetIndex(*parts.sheet) : objectSheet;
    const auto ref = readCellRef(parts.ref);
    if (cell.sheet == 0 || !ref)
        return std::nullopt;
    cell.row = ref->row;
    cell.col = ref->col;
    return cell;
}

// Calls fn(text, cell) for every drawing object whose linked cell reads; the text fn returns, if
// any, replaces the link.
void Workbook::Impl::rewriteLinkedCells(
    const std::function<std::optional<std::string>(const std::string&, const LinkedCell&)>& fn) {
    linkedObjectsStale = true;
    for (int s = 1; s <= sheetCount(); ++s) {
        ObjectList& objects = sheets[static_cast<std::size_t>(s - 1)].objects;
        for (const DrawingObject& o : objects.objects()) {
            if (const auto cell = linkedCell(s, o.linkedCell)) {
                if (auto text = fn(o.linkedCell, *cell))
                    objects.object(o.id).linkedCell = std::move(*text);
            }
        }
    }
}

// A link whose cell is deleted or pushed off the sheet is cleared, since no cell is left to
// mirror the object's value.
void Workbook::Impl::followLinkedCells(const RowShift& edit) {
    rewriteLinkedCells(
        [&](const std::string& text, const LinkedCell& cell) -> std::optional<std::string> {
            if (!edit.coversColumn(cell.sheet, cell.col))
                return std::nullopt;
            const int to = edit.movedRow(cell.sheet, cell.row, cell.col);
            if (to == cell.row)
                return std::nullopt;
            if (to == 0)
                return std::string();
            // The row is the trailing digits; the sheet and the "$" flags stay as written.
            return text.substr(0, text.find_last_not_of("0123456789") + 1) + std::to_string(to);
        });
}

// Called before the sheet takes the new name.
void Workbook::Impl::renameInLinkedCells(int sheet, const std::string& newName) {
    rewriteLinkedCells(
        [&](const std::string& text, const LinkedCell& cell) -> std::optional<std::string> {
            if (cell.sheet != sheet || cell.prefix.empty())
                return std::nullopt;
            return quotedSheetName(newName) + "!" + text.substr(cell.prefix.size());
        });
}

} // namespace wb
