// Files no preparer makes, opened through File > Open of the real main window while a changed
// case is open: each is opened, or refused with one message in plain words, and a refusal
// keeps the open case with its name, its typed change and its changed mark. The cases of this
// version that lack what the program reads by name are refused before any sheet is set up;
// those that hold thousands of objects open, the grid making widgets for a bounded share of
// them.
#include "dnmc/casefiles/testing/craftedcase.h"
#include "dnmc/casefiles/testing/oldcase.h"
#include "shellfixture.h"
#include "wbcore/workbookdocument.h"
#include "wbcore/workbookfile.h"

#include <QAbstractScrollArea>
#include <QListWidget>
#include <QRadioButton>
#include <functional>
#include <optional>

using namespace dnmc;
using namespace dnmc::testing;

namespace {

// The built template as a case of this version, changed by `change`.
wb::WorkbookDocument templateCase(const std::function<void(wb::WorkbookDocument&)>& change) {
    wb::WorkbookDocument document = readTemplate().toDocument();
    change(document);
    return document;
}

// Without the names that `dropped` picks.
std::function<wb::WorkbookDocument()> without(std::function<bool(const std::string&)> dropped) {
    return [dropped] {
        return templateCase([&](wb::WorkbookDocument& document) {
            std::erase_if(document.names,
                          [&](const wb::NameRecord& name) { return dropped(name.name); });
        });
    };
}

std::string refusal(const std::string& why) {
    return "This case cannot be opened: " + why + ".\r\rThe file has not been changed.";
}

class CraftedOpen : public ShellTest {
protected:
    // jones.dnm open with a change typed that is not saved.
    void openJonesChanged() {
        main().ctx.DirtyFlag = false;
        open(jones);
        ASSERT_EQ(main().ctx.CurrentFile, jones);
        book().EntrySRC(1, 9, 3, "Jones, as typed");
        main().ctx.DirtyFlag = true;
    }

    std::string jones;
};

TEST_F(CraftedOpen, EachFileOpensOrIsRefusedWithOneMessageAndTheOpenCaseStays) {
    using Kind = wb::DrawingObject::Kind;
    const auto objects = [](int count, Kind kind, int items) {
        return [=] {
            return templateWithObjects(1, count, [&](int i) {
                wb::DrawingObject object;
                object.name = "objMade" + std::to_string(i);
                object.kind = kind;
                for (int item = 1; item <= items; ++item)
                    object.items.push_back("Item " + std::to_string(item));
                object.value = 2;
                // Each at a place of its own in view: a hundred a line for the lists, ten for
                // the groups.
                object.position =
                    kind == Kind::ListBox
                        ? wb::ObjectPosition{600 + 60 * (i % 100), 600 + 45 * (i / 100), 60, 45}
                        : wb::ObjectPosition{600 + 600 * (i % 10), 600 + 300 * (i / 10), 600, 300};
                return object;
            });
        };
    };
    const struct {
        const char* name;
        std::function<wb::WorkbookDocument()> file;
        std::optional<std::string> refused; // nothing: opened
    } rows[] = {
        {"only the trust dates, the state death tax method and the version",
         without([](const std::string& n) {
             return !n.ends_with("TDate") && n != "dStateDeathTaxMethod" &&
                    !n.starts_with("dvDataVer");
         }),
         refusal("its sheet \"Info\" lacks the name dcClient")},
        {"no life-table names", without([](const std::string& n) {
             return n.starts_with("dc") && n.ends_with("LifeTable");
         }),
         refusal("its sheet \"CRA_One\" lacks the name dcCRA_OneLifeTable")},
        {"no first payments", without([](const std::string& n) { return n.ends_with("1stPay"); }),
         refusal("its sheet \"CRU_One\" lacks the name dcCRU_One1stPay")},
        {"no life-table lists",
         [] {
             return templateCase([](wb::WorkbookDocument& document) {
                 for (wb::SheetRecord& sheet : document.sheets) {
                     wb::ObjectList kept;
                     for (const wb::DrawingObject& object : sheet.objects.objects()) {
                         if (!object.name.ends_with("LifeTable"))
                             kept.add(object);
                     }
                     sheet.objects = kept;
                 }
             });
         },
         refusal("its sheet \"CRA_One\" lacks the drawing object lstCRA_OneLifeTable")},
        {"a state death tax method that is no number",
         [] {
             return templateCase([](wb::WorkbookDocument& document) {
                 for (wb::NameRecord& name : document.names) {
                     if (name.name == "dStateDeathTaxMethod")
                         name.definition = "two";
                 }
             });
         },
         refusal("its state death tax method \"two\" is no number")},
        {"10,000 lists in view on sheet 1", objects(10000, Kind::ListBox, 3), std::nullopt},
        {"100 option groups of 10,000 items in view on sheet 1",
         objects(100, Kind::OptionGroup, 10000), std::nullopt},
    };

    startShown();
    jones = (root.folder() / "jones.dnm").string();
    book().EntrySRC(1, 9, 3, "Jones");
    ui.queueFileDialog(jones);
    main().mnuFileSaveAs->trigger();
    QWidget* viewport = book().findChild<QAbstractScrollArea*>()->viewport();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openJonesChanged();
        const fs::path file = root.folder() / "crafted.dnm";
        const wb::WorkbookDocument document = row.file();
        wb::writeWorkbookFile(file, document);
        const std::string bytes = common::testing::readText(file);
        const std::vector<std::string> told = opened(file); // the typed change: not saved
        QApplication::processEvents();

        EXPECT_EQ(common::testing::readText(file), bytes) << "the file is left alone";
        if (row.refused) {
            EXPECT_EQ(told, std::vector<std::string>{*row.refused});
            EXPECT_EQ(main().ctx.CurrentFile, jones);
            EXPECT_EQ(main().windowTitle().toStdString(), "Dunmarrow - " + jones);
            EXPECT_TRUE(main().ctx.DirtyFlag);
            EXPECT_EQ(book().TextSRC(1, 9, 3), "Jones, as typed");
            continue;
        }
        EXPECT_TRUE(told.empty()) << told.front();
        EXPECT_EQ(main().ctx.CurrentFile, file.string());
        EXPECT_FALSE(main().ctx.DirtyFlag);
        EXPECT_EQ(book().workbook().objects(1).objects().size(),
                  document.sheets[0].objects.objects().size())
            << "the objects are kept";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto lists = viewport->findChildren<QListWidget*>().size();
        const auto buttons = viewport->findChildren<QRadioButton*>().size();
        EXPECT_GT(lists + buttons, 0) << "the sheet on view shows its objects";
        EXPECT_LE(lists, 500) << "a bounded share of widgets";
        EXPECT_LE(buttons, 500) << "a bounded share of widgets";
    }
}

} // namespace
