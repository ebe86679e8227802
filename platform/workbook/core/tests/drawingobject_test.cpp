// Drawing objects: the walk FirstObject / NextObject with 0 for none, lookup by name, and
// visibility, as the life-table rule and the show-all-objects routine use them; a linked cell
// and its object holding one value, however the cell is written.
#include "wbcore/drawingobject.h"
#include "wbcore/error.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookfile.h"
#include "workbooktestsupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

namespace wb {
namespace {

DrawingObject object(ObjectId id, const char* name, DrawingObject::Kind kind) {
    DrawingObject o;
    o.id = id;
    o.name = name;
    o.kind = kind;
    return o;
}

std::vector<ObjectId> walk(const ObjectList& list) {
    std::vector<ObjectId> ids;
    for (ObjectId id = list.firstObject(); id != 0; id = list.nextObject(id))
        ids.push_back(id);
    return ids;
}

int errorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const WorkbookError& e) {
        return e.number();
    }
    return 0;
}

TEST(ObjectList, EmptyListHasNoFirstObject) {
    const ObjectList list;
    EXPECT_EQ(list.firstObject(), 0);
    EXPECT_EQ(list.objectId("lstCRA_OneLifeTable"), 0);
    EXPECT_TRUE(walk(list).empty()) << "showing all objects of an empty sheet does nothing";
}

TEST(ObjectList, WalkFollowsCreationOrderAndEndsInZero) {
    ObjectList list;
    list.add(object(12, "lstCRA_OneLifeTable", DrawingObject::Kind::ListBox));
    list.add(object(3, "btnRecalc", DrawingObject::Kind::Button));
    list.add(object(40, "chkOption", DrawingObject::Kind::CheckBox));
    EXPECT_EQ(walk(list), (std::vector<ObjectId>{12, 3, 40}));
    EXPECT_EQ(list.nextObject(40), 0);

    list.remove(3);
    EXPECT_EQ(walk(list), (std::vector<ObjectId>{12, 40}));
    EXPECT_EQ(errorNumber([&] { list.nextObject(3); }), ErrorNumber::NoSuchObject)
        << "a removed id is no longer on the walk";
}

TEST(ObjectList, LookupByNameAndVisibility) {
    ObjectList list;
    list.add(object(5, "lstCRA_OneLifeTable", DrawingObject::Kind::ListBox));
    list.add(object(6, "btnRecalc", DrawingObject::Kind::Button));

    EXPECT_EQ(list.objectId("btnRecalc"), 6);
    EXPECT_EQ(list.objectId("lstCRA_OneLifeTable"), 5);
    EXPECT_EQ(list.objectId("lstcra_onelifetable"), 0) << "names match exactly";
    EXPECT_EQ(list.objectId("lstCRA_TwoLifeTable"), 0);

    // The life-table rule hides the choice object; showing all objects brings it back.
    EXPECT_TRUE(list.objectVisible(5));
    list.setObjectVisible(5, false);
    EXPECT_FALSE(list.objectVisible(5));
    EXPECT_TRUE(list.objectVisible(6));
    for (ObjectId id = list.firstObject(); id != 0; id = list.nextObject(id)) {
        list.setObjectVisible(id, true);
    }
    EXPECT_TRUE(list.objectVisible(5));
}

TEST(ObjectList, BadIdsAreRefused) {
    ObjectList list;
    list.add(object(1, "a", DrawingObject::Kind::Button));
    EXPECT_EQ(errorNumber([&] { list.add(object(0, "zero", DrawingObject::Kind::Button)); }),
              ErrorNumber::BadArgument);
    EXPECT_EQ(errorNumber([&] { list.add(object(-4, "neg", DrawingObject::Kind::Button)); }),
              ErrorNumber::BadArgument);
    EXPECT_EQ(errorNumber([&] { list.add(object(1, "again", DrawingObject::Kind::Chart)); }),
              ErrorNumber::BadArgument);
    EXPECT_EQ(errorNumber([&] { list.objectVisible(0); }), ErrorNumber::NoSuchObject);
    EXPECT_EQ(errorNumber([&] { list.setObjectVisible(9, false); }), ErrorNumber::NoSuchObject);
    EXPECT_EQ(errorNumber([&] { list.remove(9); }), ErrorNumber::NoSuchObject);
    EXPECT_EQ(walk(list), (std::vector<ObjectId>{1}));
}

// --- linked cells -------------------------------------------------------------------------------

constexpr DrawingObject::Kind kChoosingKinds[] = {
    DrawingObject::Kind::ListBox,
    DrawingObject::Kind::ComboBox,
    DrawingObject::Kind::OptionGroup,
    DrawingObject::Kind::CheckBox,
};

const char* kindName(DrawingObject::Kind kind) {
    switch (kind) {
    case DrawingObject::Kind::ListBox:
        return "list box";
    case DrawingObject::Kind::ComboBox:
        return "combo box";
    case DrawingObject::Kind::OptionGroup:
        return "option group";
    case DrawingObject::Kind::CheckBox:
        return "check box";
    default:
        return "other";
    }
}

// Sheet 1 "Trust" holds the object; its link names D10 of sheet 2 "Data" (as the template's
// links name their sheet), and D12 of its own sheet without a sheet name.
struct LinkedBook {
    Workbook book{std::vector<std::string>{"Trust", "Data"}};
    ObjectId other = 0;
    ObjectId own = 0;

    explicit LinkedBook(DrawingObject::Kind kind) {
        DrawingObject o = object(0, "lstOther", kind);
        o.items = {"Annual", "Semiannual", "Quarterly", "Monthly"};
        o.linkedCell = "Data!$D$10";
        other = book.addObject(1, o);
        o.name = "lstOwn";
        o.linkedCell = "D12";
        own = book.addObject(1, o);
    }
    double value(ObjectId id) const { return book.objects(1).object(id).value; }
};

TEST(LinkedCell, EveryWriteOfTheCellMovesTheObject) {
    struct Case {
        const char* how;
        std::function<void(Workbook&, int sheet, int row, int col)> write;
        double expected;
    };
    const Case cases[] = {
        {"NumberSRC", [](Workbook& b, int s, int r, int c) { b.NumberSRC(s, r, c, 3); }, 3},
        {"EntrySRC", [](Workbook& b, int s, int r, int c) { b.EntrySRC(s, r, c, "2"); }, 2},
        {"a formula", [](Workbook& b, int s, int r, int c) { b.FormulaSRC(s, r, c, "1+1"); }, 2},
        {"SetRangeArray",
         [](Workbook& b, int s, int r, int c) {
             b.SetRangeArray(s, r, c, r, c, {CellValue::number(4)});
         },
         4},
        {"Paste",
         [](Workbook& b, int s, int r, int c) {
             b.NumberSRC(2, 30, 1, 3);
             b.Copy(2, 30, 1, 30, 1);
             b.Paste(s, r, c, r, c);
         },
         3},
        {"a cell the formula reads",
         [](Workbook& b, int s, int r, int c) {
             b.FormulaSRC(s, r, c, "Data!A1+1");
             b.NumberSRC(2, 1, 1, 2);
         },
         3},
        {"a name the formula reads",
         [](Workbook& b, int s, int r, int c) {
             b.FormulaSRC(s, r, c, "dChoice");
             b.DefinedName("dChoice", "4");
         },
         4},
        {"TRUE", [](Workbook& b, int s, int r, int c) { b.EntrySRC(s, r, c, "TRUE"); }, 1},
        {"the text of older cases",
         [](Workbook& b, int s, int r, int c) { b.TextSRC(s, r, c, "TRUE"); }, 1},
        {"other text", [](Workbook& b, int s, int r, int c) { b.TextSRC(s, r, c, "x"); }, 0},
        {"emptied",
         [](Workbook& b, int s, int r, int c) {
             b.NumberSRC(s, r, c, 2);
             b.FormulaSRC(s, r, c, "");
         },
         0},
    };
    for (const DrawingObject::Kind kind : kChoosingKinds) {
        for (const Case& c : cases) {
            LinkedBook linked(kind);
            c.write(linked.book, 2, 10, 4);
            c.write(linked.book, 1, 12, 4);
            EXPECT_EQ(linked.value(linked.other), c.expected) << kindName(kind) << ", " << c.how;
            EXPECT_EQ(linked.value(linked.own), c.expected) << kindName(kind) << ", " << c.how;
        }
    }
}

TEST(LinkedCell, LinksFollowedAfterEditsOfTheObjectsAndSheets) {
    for (const DrawingObject::Kind kind : kChoosingKinds) {
        SCOPED_TRACE(kindName(kind));
        LinkedBook linked(kind);
        Workbook& book = linked.book;
        book.NumberSRC(2, 10, 4, 2);
        book.NumberSRC(2, 11, 4, 3);
        // An object added to a cell that holds a choice takes it.
        DrawingObject added = object(0, "chkAdded", kind);
        added.linkedCell = "Data!$D$11";
        added.value = 1;
        const ObjectId id = book.addObject(1, added);
        EXPECT_EQ(linked.value(id), 3);
        // A link changed through the list is read again at the next write.
        book.editObjects(1).object(id).linkedCell = "Data!$D$12";
        book.NumberSRC(2, 12, 4, 4);
        EXPECT_EQ(linked.value(id), 4);
        book.NumberSRC(2, 11, 4, 1);
        EXPECT_EQ(linked.value(id), 4);
        // Or at once, when the editor of the links asks for it.
        book.editObjects(1).object(id).linkedCell = "Data!$D$10";
        book.takeChoicesFromLinkedCells();
        EXPECT_EQ(linked.value(id), 2);
        // Rows inserted above the cell: the link follows it.
        book.InsertRange(2, 1, 1, 1, 10, 3);
        book.NumberSRC(2, 11, 4, 1);
        EXPECT_EQ(linked.value(linked.other), 1);
        // A renamed sheet: the link follows the name.
        book.SheetName(2, "Figures");
        book.NumberSRC(2, 11, 4, 2);
        EXPECT_EQ(linked.value(linked.other), 2);
        // The sheet of the link removed: the objects stay, no longer linked to anything.
        book.SheetCount(1);
        book.NumberSRC(1, 12, 4, 3);
        EXPECT_EQ(linked.value(linked.own), 3);
    }
}

TEST(LinkedCell, ButtonsAndChartsTakeNoChoice) {
    for (const DrawingObject::Kind kind :
         {DrawingObject::Kind::Button, DrawingObject::Kind::Chart}) {
        Workbook book;
        DrawingObject o = object(0, "cmdGo", kind);
        o.linkedCell = "A1";
        o.value = 5;
        const ObjectId id = book.addObject(1, o);
        book.NumberSRC(1, 1, 1, 2);
        EXPECT_EQ(book.objects(1).object(id).value, 5);
    }
}

// The item a value chooses: an item number, a whole number from 1 to the number of items, and
// nothing for any other value, however far out.
TEST(DrawingObject, OnlyAnItemNumberChoosesAnItem) {
    const struct {
        double value;
        std::size_t items;
        std::optional<std::size_t> chosen;
    } cases[] = {
        {1, 3, 0},
        {3, 3, 2},
        {0, 3, std::nullopt},
        {4, 3, std::nullopt},
        {-1, 3, std::nullopt},
        {2.5, 3, std::nullopt},
        {0.9999999, 3, std::nullopt},
        {2147483648.0, 3, std::nullopt},
        {2147483649.0, 3, std::nullopt},
        {1e300, 3, std::nullopt},
        {-1e300, 3, std::nullopt},
        {std::numeric_limits<double>::infinity(), 3, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), 3, std::nullopt},
        {1, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        DrawingObject o = object(1, "lstChoice", DrawingObject::Kind::ListBox);
        o.items.assign(c.items, "item");
        o.value = c.value;
        EXPECT_EQ(o.chosenItem(), c.chosen) << c.value << " of " << c.items << " items";
    }
}

class LinkedCellFile : public test::WorkbookModelTest {};

// A file whose object shows another choice than its cell holds (as earlier versions saved a
// converted case) opens with the object showing the cell's.
TEST_F(LinkedCellFile, AReadObjectShowsItsCell) {
    for (const DrawingObject::Kind kind : kChoosingKinds) {
        LinkedBook linked(kind);
        linked.book.NumberSRC(2, 10, 4, 3);
        linked.book.editObjects(1).object(linked.other).value = 1;
        linked.book.WriteFile(file("case.dnm"), kFileTypeWorkbook);
        Workbook read;
        int type = 0;
        read.ReadFile(file("case.dnm"), type);
        EXPECT_EQ(read.objects(1).object(linked.other).value, 3) << kindName(kind);
    }
}

} // namespace
} // namespace wb
