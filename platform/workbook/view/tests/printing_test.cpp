// The printed report: a print area printed to PDF, read back with pdftotext.

#include "common/testing/pdftext.h"
#include "testsupport.h"
#include "wbcore/error.h"

#include <QDate>
#include <QPrintDialog>
#include <QTimer>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wbview::test {
namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

class PrintTest : public GridFixture {
protected:
    std::filesystem::path pdf() const {
        const char* tmp = std::getenv("DNMC_TEST_TMP");
        std::filesystem::path dir = tmp ? tmp : "/tmp";
        std::filesystem::create_directories(dir);
        return dir / "wbview_print.pdf";
    }
};

TEST_F(PrintTest, PrintAreaToPdfGivesPagesWithHeaderFooterAndCellsInOrder) {
    auto& b = *book;
    b.workbook().SheetName(1, "Report");
    b.TextRC(1, 1, "Outside the area");
    for (int r = 2; r <= 121; ++r) {
        b.TextRC(r, 1, "Line " + std::to_string(r));
        b.NumberRC(r, 2, r * 1000.5);
    }
    b.SetActiveCell(2, 2);
    b.SetSelection(2, 2, 121, 2);
    b.NumberFormat("#,##0.00");
    b.DefinedName("Print_Area", "Report!$A$2:$B$121");
    b.PrintText(40,
                "&C&B&11DUNMARROW&R&8QVDNMC 08/02 v.2005.0&L&10\u00A0\r\n\u00A0\r\n"
                "Client: Jane Roe\r\nWorksheet completed by: Sam Poe\r\nDate completed: 5/1/2005");
    b.PrintText(41, "&L&10Printed: &D / &T");
    b.PrintMargin(43, 1.5);
    b.PrintMargin(45, 0.75);
    b.PrintMargin(42, 0.5);
    b.PrintMargin(44, 0.5);
    b.PrintOption(48, true);
    const auto path = pdf();
    std::filesystem::remove(path);
    b.printToFile(path);
    b.FilePrint(false);
    ASSERT_TRUE(std::filesystem::exists(path));

    const std::string text = run("pdftotext -layout '" + path.string() + "' -");
    std::vector<std::string> pages;
    std::stringstream in(text);
    for (std::string page; std::getline(in, page, '\f');) {
        if (page.find_first_not_of(" \n") != std::string::npos)
            pages.push_back(page);
    }
    ASSERT_GE(pages.size(), 2u) << "120 rows need more than one page:\n" << text;
    const std::string printed = "Printed: 1/3/2005"; // the scripted UI services' today
    std::size_t lastLine = 1;
    for (const auto& page : pages) {
        const auto title = page.find("DUNMARROW");
        const auto client = page.find("Client: Jane Roe");
        const auto footer = page.find(printed);
        ASSERT_NE(title, std::string::npos) << page;
        EXPECT_NE(page.find("v.2005.0"), std::string::npos);
        EXPECT_NE(page.find("Worksheet completed by: Sam Poe"), std::string::npos);
        EXPECT_NE(page.find("Date completed: 5/1/2005"), std::string::npos);
        ASSERT_NE(client, std::string::npos);
        ASSERT_NE(footer, std::string::npos) << page;
        // Cells between header and footer, in row order, continuing across pages.
        const auto first = page.find("Line ");
        ASSERT_NE(first, std::string::npos);
        EXPECT_LT(client, first);
        EXPECT_LT(page.rfind("Line "), footer);
        std::size_t pos = first;
        while ((pos = page.find("Line ", pos)) != std::string::npos) {
            const std::size_t line = std::stoul(page.substr(pos + 5));
            EXPECT_EQ(line, lastLine + 1) << "rows print in order";
            lastLine = line;
            pos += 5;
        }
        EXPECT_EQ(page.find("Outside the area"), std::string::npos);
    }
    EXPECT_EQ(lastLine, 121u);
    EXPECT_NE(text.find("121,060.50"), std::string::npos) << "cells print through their format";
    std::filesystem::remove(path);
}

TEST_F(PrintTest, DrawingObjectsOfThePrintAreaPrintAtTheirPlace) {
    auto& b = *book;
    b.TextRC(1, 1, "Top");
    b.TextRC(30, 1, "Bottom");
    b.DefinedName("Print_Area", "$A$1:$F$30");
    using Kind = wb::DrawingObject::Kind;
    const auto object = [](int id, Kind kind, std::string caption, std::vector<std::string> items,
                           double value, wb::Twips top, bool visible = true) {
        wb::DrawingObject o;
        o.id = id;
        o.name = "obj" + std::to_string(id);
        o.kind = kind;
        o.caption = std::move(caption);
        o.items = std::move(items);
        o.value = value;
        o.visible = visible;
        o.position = {1500, top, 2400, 900};
        return o;
    };
    wb::ObjectList objects;
    // Rows are 255 twips high by default: each object lies between "Top" and "Bottom".
    objects.add(object(1, Kind::Button, "Compute Tax", {}, 0, 600));
    objects.add(object(2, Kind::ComboBox, "", {"Alpha choice", "Beta choice"}, 2, 1800));
    objects.add(object(3, Kind::ListBox, "", {"First item", "Second item"}, 1, 3000));
    objects.add(object(4, Kind::OptionGroup, "Filing status", {"Single", "Married"}, 2, 4200));
    objects.add(object(5, Kind::CheckBox, "Include gifts", {}, 1, 5400));
    objects.add(object(6, Kind::Chart, "Estate chart", {}, 0, 6000));
    objects.add(object(7, Kind::Button, "Hidden button", {}, 0, 600, false));
    wb::DrawingObject outside = object(8, Kind::Button, "Far away", {}, 0, 600);
    outside.position.left = 40000; // beyond column F
    objects.add(outside);
    b.workbook().objects(1, objects);

    const auto path = pdf();
    std::filesystem::remove(path);
    b.printToFile(path);
    b.FilePrint(false);
    const std::string text = run("pdftotext -layout '" + path.string() + "' -");
    std::filesystem::remove(path);
    const auto at = [&](const char* what) { return text.find(what); };
    const std::vector<const char*> inOrder = {"Top",           "Compute Tax",   "Beta choice",
                                              "First item",    "Filing status", "Married",
                                              "Include gifts", "Estate chart",  "Bottom"};
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        ASSERT_NE(at(inOrder[i]), std::string::npos) << inOrder[i] << " is printed:\n" << text;
        if (i > 0) {
            EXPECT_LT(at(inOrder[i - 1]), at(inOrder[i])) << inOrder[i] << " at its place";
        }
    }
    EXPECT_EQ(at("Alpha choice"), std::string::npos) << "a combo box shows its chosen item only";
    EXPECT_EQ(at("Hidden button"), std::string::npos);
    EXPECT_EQ(at("Far away"), std::string::npos) << "outside the print area";
    // Across the page too: the button starts in column B, right of column A's text.
    const auto column = [&](const char* what) {
        const auto pos = at(what);
        const auto lineStart = text.rfind('\n', pos);
        return pos - (lineStart == std::string::npos ? 0 : lineStart + 1);
    };
    EXPECT_GT(column("Compute Tax"), column("Top"));
}

using common::testing::pdfTextPages;

// Answers the system print dialog once it is open: accepts it (the file offered stays chosen)
// or cancels it; counts how often it was shown.
class PrintDialogAnswer {
public:
    explicit PrintDialogAnswer(bool accept) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, accept] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                accept ? dialog->accept() : dialog->reject();
            }
        });
        m_timer.start(5);
    }
    int shown = 0;

private:
    QTimer m_timer;
};

TEST_F(PrintTest, ADocumentTakesThePrintAreasOfSeveralPrintsInOrder) {
    auto& b = *book;
    b.workbook().SheetName(1, "First");
    b.workbook().SheetName(2, "Second");
    b.TextRC(1, 1, "Alpha report");
    b.DefinedName("Print_Area", "First!$A$1:$B$3");
    b.Sheet(2);
    b.TextRC(1, 1, "Beta report");
    const auto path = pdf();
    std::filesystem::remove(path);
    b.printToFile(path);
    PrintDialogAnswer answer(true);

    b.beginPrintDocument();
    EXPECT_THROW(b.beginPrintDocument(), wb::WorkbookError) << "one document at a time";
    b.Sheet(1);
    EXPECT_TRUE(b.FilePrint(true)) << "the first print chooses the printer";
    b.Sheet(2);
    b.DefinedName("Print_Area", "Second!$A$1:$B$3");
    EXPECT_TRUE(b.FilePrint(true)) << "later prints go to the same printer";
    b.Sheet(1);
    b.DefinedName("Print_Area", "First!$A$1:$B$3");
    EXPECT_TRUE(b.FilePrint(false));
    b.endPrintDocument();
    b.endPrintDocument(); // nothing open: nothing happens

    EXPECT_EQ(answer.shown, 1) << "the dialog shows once per document";
    const auto pages = pdfTextPages(path);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0].find("Alpha report"), std::string::npos);
    EXPECT_NE(pages[1].find("Beta report"), std::string::npos);
    EXPECT_NE(pages[2].find("Alpha report"), std::string::npos);
    std::filesystem::remove(path);
}

TEST_F(PrintTest, ACancelledDialogPrintsNothingForTheWholeDocument) {
    auto& b = *book;
    b.TextRC(1, 1, "Never printed");
    const auto path = pdf();
    std::filesystem::remove(path);
    b.printToFile(path);
    {
        PrintDialogAnswer cancel(false);
        EXPECT_FALSE(b.FilePrint(true)) << "a print of its own";
        b.beginPrintDocument();
        EXPECT_FALSE(b.FilePrint(true));
        EXPECT_FALSE(b.FilePrint(false)) << "the rest of a cancelled document prints nothing";
        b.endPrintDocument();
        EXPECT_EQ(cancel.shown, 2);
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    // A new document asks again.
    PrintDialogAnswer accept(true);
    b.beginPrintDocument();
    EXPECT_TRUE(b.FilePrint(true));
    b.endPrintDocument();
    EXPECT_EQ(pdfTextPages(path).size(), 1u);
    std::filesystem::remove(path);
}

TEST_F(PrintTest, APrintAreaOfAnotherSheetIsRefused) {
    book->workbook().SheetName(2, "Other");
    book->DefinedName("Print_Area", "Other!$A$1:$B$2");
    book->printToFile(pdf());
    EXPECT_THROW(book->FilePrint(false), wb::WorkbookError);
}

TEST_F(PrintTest, APrintAreaOfASheetWhoseNameNeedsQuotesPrints) {
    book->workbook().SheetName(1, "O'Brien Trust");
    book->TextRC(1, 1, "Remainder");
    book->DefinedName("Print_Area", "A1:B2");
    EXPECT_EQ(book->DefinedName("Print_Area"), "'O''Brien Trust'!$A$1:$B$2");
    book->printToFile(pdf());
    book->FilePrint(false);
    EXPECT_NE(run("pdftotext -layout '" + pdf().string() + "' -").find("Remainder"),
              std::string::npos);
}

} // namespace
} // namespace wbview::test
