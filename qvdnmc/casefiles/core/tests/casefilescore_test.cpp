// DOS-edition files and the data versions, without a window.
#include "common/testing/tempfolder.h"
#include "dnmc/casefiles/dataversion.h"
#include "dnmc/casefiles/dosfiles.h"
#include "dnmc/casefiles/testing/oldcase.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookdocument.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Builds the string from the array with its explicit size, so zero bytes inside the signature stay
// in it and the bytes after them are not cut off.
std::string signature() {
    return std::string(reinterpret_cast<const char*>(dnmc::kDosSignature.data()),
                       dnmc::kDosSignature.size());
}

// --- DOS-edition data files ----------------------------------------------------------------------

TEST(IsDosDataFile, LooksOnlyAtTheFirstTwelveBytes) {
    const fs::path folder = common::testing::freshFolder("casefilescore/signature");
    // Returns a copy of the signature with the byte at the given position (counted from 0)
    // replaced, so each case departs from it in one chosen place.
    auto changedAt = [](std::size_t position, char byte) {
        std::string s = signature();
        s[position] = byte;
        return s;
    };
    // The accepted cases show that only the opening bytes are compared: anything may follow the
    // signature. Eleven bytes of it or an empty file end the read loop before any comparison.
    const struct {
        const char* name;
        std::string bytes;
        bool dos;
    } cases[] = {
        {"exactly the signature", signature(), true},
        {"the signature and more", signature() + "any case data \xff\x00", true},
        {"0A where the signature has 00", changedAt(5, '\x0a') + "tail", false},
        {"FF where the signature has 00", changedAt(9, '\xff') + "tail", false},
        {"8A where the signature has 08", changedAt(11, '\x8a') + "tail", false},
        {"an upper-case S for its first s", changedAt(0, 'S') + "tail", false},
        {"eleven bytes of it", signature().substr(0, 11), false},
        {"an empty file", "", false},
        {"a case file of this program", "DUNMARROW-WORKBOOK 1\n....", false},
    };
    // Each case is written over the same file in turn, so one path on disk serves the whole table.
    for (const auto& c : cases) {
        const fs::path path = folder / "file.dnm";
        common::testing::writeText(path, c.bytes);
        EXPECT_EQ(dnmc::IsDosDataFile(path.string()), c.dos) << c.name;
    }
    // Every single byte of the signature counts.
    for (std::size_t i = 0; i < dnmc::kDosSignature.size(); ++i) {
        // XOR with 0x01 flips the lowest bit, so the byte always differs from the signature's at
        // that position, and every position in turn is shown to be compared.
        const fs::path path = folder / "flipped.dnm";
        common::testing::writeText(path,
                                   changedAt(i, static_cast<char>(dnmc::kDosSignature[i] ^ 0x01)));
        EXPECT_FALSE(dnmc::IsDosDataFile(path.string())) << "byte " << i + 1 << " changed";
    }
}

// Covers each early return: a missing path and an empty path fail the open, and a folder opens but
// is not a regular file. A named pipe opens at once because of O_NONBLOCK, then fails the
// regular-file test before any read.
TEST(IsDosDataFile, WhatCannotBeReadIsNoDosFileAndNothingWaits) {
    const fs::path folder = common::testing::freshFolder("casefilescore/unreadable");
    EXPECT_FALSE(dnmc::IsDosDataFile((folder / "missing.dnm").string()));
    EXPECT_FALSE(dnmc::IsDosDataFile(folder.string()));
    EXPECT_FALSE(dnmc::IsDosDataFile(""));
    // A named pipe with no writer: opening it for reading must not block.
    const fs::path pipe = folder / "pipe.dnm";
    // Made with owner-only permissions; the test stops here if the system cannot create a named
    // pipe.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(dnmc::IsDosDataFile(pipe.string()));
}

// Sets up the program folder with three converter names as files and the fourth as a symbolic link
// into a sibling folder. Decoys must survive: the same names in a subfolder and in the sibling,
// another name, and a lower-case spelling.
TEST(RemoveDosConverterFiles, RemovesTheFourNamesInTheProgramFolderAndNothingElse) {
    const fs::path root = common::testing::freshFolder("casefilescore/converter");
    const fs::path program = root / "program";
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(program / "sub");
    fs::create_directories(elsewhere);

    common::testing::writeText(program / "DNMCB2F1.EXE", "x");
    common::testing::writeText(program / "DNMCB2F1.TXF", "x");
    common::testing::writeText(program / "DNMCB2F1.XQX", "x");
    fs::permissions(program / "DNMCB2F1.TXF", fs::perms::owner_read); // read-only goes too
    // A link of a converter name into another folder: the link goes, its target stays.
    common::testing::writeText(elsewhere / "DNMCB2F1.WKB", "kept");
    // unlinkat with no flags removes the link entry itself and leaves its target alone.
    fs::create_symlink(elsewhere / "DNMCB2F1.WKB", program / "DNMCB2F1.WKB");
    // Same names outside the folder itself, and other names inside it, stay.
    common::testing::writeText(program / "sub" / "DNMCB2F1.EXE", "kept");
    common::testing::writeText(elsewhere / "DNMCB2F1.EXE", "kept");
    common::testing::writeText(program / "DNMCB2F1.DOC", "kept");
    // Holds only on a case-sensitive file system, where this lower-case name is a separate entry
    // that the upper-case list never matches.
    common::testing::writeText(program / "dnmcb2f1.exe", "kept"); // another file on this system

    // The trailing slash is accepted, since the folder is opened with O_DIRECTORY.
    dnmc::RemoveDosConverterFiles(program.string() + "/");

    // symlink_status checks the entry, not what it points to, so a link left in place would fail
    // this check even if its target were gone.
    for (const char* name : dnmc::kDosConverterFiles)
        EXPECT_FALSE(fs::exists(fs::symlink_status(program / name))) << name;
    for (const fs::path& kept :
         {elsewhere / "DNMCB2F1.WKB", program / "sub" / "DNMCB2F1.EXE", elsewhere / "DNMCB2F1.EXE",
          program / "DNMCB2F1.DOC", program / "dnmcb2f1.exe"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
}

// Relies on the list order EXE, WKB, TXF that the test's comments name: a missing name is skipped,
// and a failure stops the loop before any later name.
TEST(RemoveDosConverterFiles, SkipsMissingFilesAndStopsAtTheFirstThatCannotGo) {
    const fs::path program = common::testing::freshFolder("casefilescore/converter-stop");
    // Only the third exists: it goes.
    common::testing::writeText(program / "DNMCB2F1.TXF", "x");
    // EXE and WKB are absent, so fstatat reports ENOENT for both and the loop goes on to TXF.
    dnmc::RemoveDosConverterFiles(program.string());
    EXPECT_FALSE(fs::exists(program / "DNMCB2F1.TXF"));

    // A folder under the second name cannot be removed as a file: the clean-up ends there.
    common::testing::writeText(program / "DNMCB2F1.EXE", "x");
    // unlinkat with flags 0 refuses a directory, so the function returns after removing EXE and
    // before reaching TXF.
    fs::create_directory(program / "DNMCB2F1.WKB");
    common::testing::writeText(program / "DNMCB2F1.TXF", "x");
    dnmc::RemoveDosConverterFiles(program.string());
    EXPECT_FALSE(fs::exists(program / "DNMCB2F1.EXE"));
    EXPECT_TRUE(fs::is_directory(program / "DNMCB2F1.WKB"));
    EXPECT_TRUE(fs::exists(program / "DNMCB2F1.TXF"));

    // A program folder that is not there: nothing happens.
    dnmc::RemoveDosConverterFiles((program / "missing").string());
}

// --- data versions -------------------------------------------------------------------------------

TEST(DataVersion, OnlyKnownVersionsAreAcceptedOrConverted) {
    using A = dnmc::DataVersionAction;
    // The table pins the boundaries. Listed whole versions up to 2004 convert, 2005 refreshes and
    // 2006 is accepted. Anything above 2006, up to huge values, is refused as later. Fractions
    // between known versions, negatives, zero and NaN are refused as unknown.
    const struct {
        double major;
        A action;
    } cases[] = {
        {97, A::Convert},         {98, A::Convert},
        {99, A::Convert},         {2000, A::Convert},
        {2001, A::Convert},       {2002, A::Convert},
        {2003, A::Convert},       {2004, A::Convert},
        {2005, A::Refresh},       {2005.01, A::RefuseUnknown},
        {2006, A::Accept},        {2006.01, A::RefuseLater},
        {2007, A::RefuseLater},   {1e300, A::RefuseLater},
        {0, A::RefuseUnknown},    {5, A::RefuseUnknown},
        {96, A::RefuseUnknown},   {97.5, A::RefuseUnknown},
        {1999, A::RefuseUnknown}, {2004.5, A::RefuseUnknown},
        {-97, A::RefuseUnknown},  {std::nan(""), A::RefuseUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dnmc::ClassifyDataVersion(c.major), c.action) << c.major;
}

// A workbook of the worksheets' sheets holds a case of this version only with what the program
// reads by name as it opens it and later: the template does; a file with its sheets and no
// more than the version names holds none of it; one that lacks some is told by the first it
// lacks, sheet by sheet, and one whose state death tax method is no number by that.
TEST(DataVersion, ACaseHoldsWhatTheProgramReads) {
    // Read once and shared by every case; each builder below copies it, so no case sees another's
    // edits.
    static const wb::WorkbookDocument templ = dnmc::testing::readTemplate().toDocument();
    // Copies the template's document and erases every name the predicate picks before building a
    // workbook from it.
    const auto without = [](std::function<bool(const wb::NameRecord&)> dropped) {
        wb::WorkbookDocument doc = templ;
        std::erase_if(doc.names, dropped);
        return wb::Workbook::fromDocument(doc);
    };
    // Changes one definition on a fresh workbook; as the cases show, an empty definition counts as
    // the name being missing.
    const auto redefined = [](const char* name, const char* definition) {
        wb::Workbook book = wb::Workbook::fromDocument(templ);
        book.DefinedName(name, definition);
        return book;
    };
    // Keeps the two version names and whatever the predicate accepts, dropping every other name.
    const auto only = [&](std::function<bool(const std::string&)> kept) {
        return without([kept](const wb::NameRecord& n) {
            return n.name != "dvDataVerMajor" && n.name != "dvDataVerMinor" && !kept(n.name);
        });
    };
    // Four different breakages of this one name produce this same message: empty, on another
    // sheet, a constant, and a row past the sheet's end.
    const std::string crut = "its sheet \"CRU_One\" lacks the name dcCRU_OneTDate";
    const struct {
        const char* name;
        std::function<wb::Workbook()> book;
        std::optional<std::string> fault;
    } cases[] = {
        {"the template", [] { return wb::Workbook::fromDocument(templ); }, std::nullopt},
        {"only the version names", [&] { return only([](const std::string&) { return false; }); },
         "it names none of the cells that Dunmarrow's worksheets read"},
        {"only the valuation dates and the state death tax method",
         [&] {
             return only([](const std::string& n) {
                 return n.ends_with("TDate") || n == "dStateDeathTaxMethod";
             });
         },
         "its sheet \"Info\" lacks the name dcClient"},
        {"no valuation dates",
         [&] { return without([](const wb::NameRecord& n) { return n.name.ends_with("TDate"); }); },
         "its sheet \"CRA_One\" lacks the name dcCRA_OneTDate"},
        {"one valuation date missing", [&] { return redefined("dcCRU_OneTDate", ""); }, crut},
        {"one valuation date on another sheet",
         [&] { return redefined("dcCRU_OneTDate", "CRU_Two!$D$10"); }, crut},
        {"one valuation date a constant", [&] { return redefined("dcCRU_OneTDate", "36526"); },
         crut},
        // A formula whose first "$...$" pair lies in a text: the set-up reads row 1e11.
        {"one valuation date past the sheet's last row",
         [&] { return redefined("dcCRU_OneTDate", "CRU_One!D10&\"$D$99999999999\""); }, crut},
        {"no life-table names",
         [&] {
             return without([](const wb::NameRecord& n) {
                 return n.name.starts_with("dc") && n.name.ends_with("LifeTable");
             });
         },
         "its sheet \"CRA_One\" lacks the name dcCRA_OneLifeTable"},
        {"no first payments",
         [&] {
             return without([](const wb::NameRecord& n) { return n.name.ends_with("1stPay"); });
         },
         "its sheet \"CRU_One\" lacks the name dcCRU_One1stPay"},
        {"no life-table lists",
         [] {
             // Drawing objects live in each sheet's object list, not among the names, so this case
             // rebuilds every list without the objects whose names end in LifeTable.
             wb::WorkbookDocument doc = templ;
             for (wb::SheetRecord& sheet : doc.sheets) {
                 wb::ObjectList kept;
                 for (const wb::DrawingObject& object : sheet.objects.objects()) {
                     if (!object.name.ends_with("LifeTable"))
                         kept.add(object);
                 }
                 sheet.objects = kept;
             }
             return wb::Workbook::fromDocument(doc);
         },
         "its sheet \"CRA_One\" lacks the drawing object lstCRA_OneLifeTable"},
        {"a stored sum missing", [&] { return redefined("dCRA_OneSigma", ""); },
         "it lacks the name dCRA_OneSigma"},
        {"no state death tax method", [&] { return redefined("dStateDeathTaxMethod", ""); },
         "it lacks the name dStateDeathTaxMethod"},
        {"a state death tax method that is no number",
         [&] { return redefined("dStateDeathTaxMethod", "two"); },
         "its state death tax method \"two\" is no number"},
        {"a state death tax method too large",
         [&] { return redefined("dStateDeathTaxMethod", "99999999999"); },
         "its state death tax method \"99999999999\" is too large a number"},
    };
    // NamesFault gives nullopt for a workbook that holds everything, and otherwise the text of the
    // first fault found.
    for (const auto& c : cases) {
        EXPECT_EQ(dnmc::NamesFault(c.book()), c.fault) << c.name;
    }
}

// The print run prints the cells a report's print range covers and repeats its heading rows
// on every page: a case of this version keeps each range of the program within the template's,
// the state death tax table and the names that end with it within the rows it can grow to.
TEST(DataVersion, ACasesRangesLieWithinTheTemplates) {
    static const wb::WorkbookDocument templ = dnmc::testing::readTemplate().toDocument();
    // Applies several definitions at once, so the state death tax table and the names tied to it
    // can grow together.
    const auto redefined = [](std::vector<std::pair<const char*, const char*>> names) {
        wb::Workbook book = wb::Workbook::fromDocument(templ);
        for (const auto& [name, definition] : names)
            book.DefinedName(name, definition);
        return book;
    };
    // Builds the expected message with ranges written without dollar signs, as NamesFault reports
    // them.
    const auto past = [](const char* sheet, const char* name, const char* over,
                         const char* within) {
        return "its sheet \"" + std::string(sheet) + "\" has the name " + name + " over " + over +
               ", where Dunmarrow's worksheets have it within " + within;
    };
    // Worked limits. Against the template's A1:I64, B2:D10 passes even written relative. The state
    // death tax table may run from row 52 to row 1051, which is 1000 rows, or shrink to one row,
    // while row 1052 in its print range is refused. With two faults the message names UnifRate,
    // though TaxTerm's name is set first.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> names;
        std::optional<std::string> fault;
    } cases[] = {
        {"a report of 100,010 rows and fewer columns",
         {{"dcUnifRateRpt", "UnifRate!$A$1:$H$100010"}},
         past("UnifRate", "dcUnifRateRpt", "A1:H100010", "A1:I64")},
        {"a report of the whole sheet",
         {{"dcEstateRpt", "EstateTax!$A$1:$ZZ$1048576"}},
         past("EstateTax", "dcEstateRpt", "A1:ZZ1048576", "A1:E48")},
        {"a report one column wider",
         {{"dcGiftTax_Rpt", "GiftTax!$A$1:$D$24"}},
         past("GiftTax", "dcGiftTax_Rpt", "A1:D24", "A1:C24")},
        {"a report beginning above the template's",
         {{"dcCRA_OneRptP2", "CRA_One!$B$49:$E$62"}},
         past("CRA_One", "dcCRA_OneRptP2", "B49:E62", "B50:E62")},
        {"heading rows over 100,000 rows",
         {{"dcUnifRateHead2", "UnifRate!$B$32:$F$100031"}},
         past("UnifRate", "dcUnifRateHead2", "B32:F100031", "B32:F33")},
        {"a report on another sheet",
         {{"dcEstateRpt", "UnifRate!$A$1:$E$48"}},
         "its sheet \"EstateTax\" lacks the name dcEstateRpt"},
        {"a report that is no range",
         {{"dcUnifRateRpt", "UnifRate!$A$1:$I$64+0"}},
         "its sheet \"UnifRate\" lacks the name dcUnifRateRpt as a range of cells"},
        {"a report within the template's, relative",
         {{"dcUnifRateRpt", "UnifRate!$B$2:D10"}},
         std::nullopt},
        {"the state death tax table of the most rows a table file loads",
         {{"dtStateDthTaxTbl", "MaxCredStTax!$C$52:$E$1051"},
          {"dcStDthTblCol1", "MaxCredStTax!$C$52:$C$1051"},
          {"dcStateTable_Rpt", "MaxCredStTax!$B$48:$E$1051"}},
         std::nullopt},
        {"the state death tax table of one row",
         {{"dtStateDthTaxTbl", "MaxCredStTax!$C$52:$E$52"},
          {"dcStDthTblCol1", "MaxCredStTax!$C$52:$C$52"},
          {"dcStateTable_Rpt", "MaxCredStTax!$B$48:$E$52"}},
         std::nullopt},
        {"the state death tax table's print range a row past",
         {{"dcStateTable_Rpt", "MaxCredStTax!$B$48:$E$1052"}},
         past("MaxCredStTax", "dcStateTable_Rpt", "B48:E1052", "B48:E1051")},
        {"the state death tax table of 100,000 rows",
         {{"dtStateDthTaxTbl", "MaxCredStTax!$C$52:$E$100051"}},
         past("MaxCredStTax", "dtStateDthTaxTbl", "C52:E100051", "C52:E1051")},
        {"the state death tax table's heading rows grown with it",
         {{"dcStateTableHead", "MaxCredStTax!$B$48:$E$1051"}},
         past("MaxCredStTax", "dcStateTableHead", "B48:E1051", "B48:E50")},
        {"the first of two faults, sheet by sheet",
         {{"dcTaxTerm_Rpt", "TaxTerm!$A$1:$C$99"}, {"dcUnifRateRpt", "UnifRate!$A$1:$I$99"}},
         past("UnifRate", "dcUnifRateRpt", "A1:I99", "A1:I64")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dnmc::NamesFault(redefined(c.names)), c.fault) << c.name;
    }
}

// Every name and drawing object of the lists that the template's tests prove counts: a case of
// the template without it is refused, naming it.
TEST(DataVersion, EveryNameAndObjectOfTheListsIsChecked) {
    // One workbook is changed and put back for every entry, so each check sees the template with
    // exactly one name or object gone.
    wb::Workbook book = dnmc::testing::readTemplate();
    // The two list files are read from the template folder under the source tree named by the
    // DNMC_SOURCE_DIR environment variable.
    const fs::path folder = fs::path(std::getenv("DNMC_SOURCE_DIR")) / "template";
    int checked = 0;
    for (const char* list : {"programnames.txt", "programobjects.txt"}) {
        std::ifstream in(folder / list);
        ASSERT_TRUE(in) << list;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string name;
            int sheet = 0;
            // Each line gives a name and then a sheet number; when no number follows, sheet stays
            // 0. Example: a line holding only a name that starts with d expects the message to end
            // in " lacks the name " followed by that name.
            words >> name >> sheet;
            const std::string lacks =
                " lacks the " +
                std::string(sheet == 0 || name.starts_with("d") ? "name " : "drawing object ") +
                name;
            // Names starting with d are defined names, blanked and then restored; any other entry
            // is a drawing object taken from its sheet's list by name and added back afterwards.
            if (name.starts_with("d")) {
                const std::string definition = book.DefinedName(name);
                book.DefinedName(name, "");
                // Only the end of the message is compared, since its start either names a sheet
                // or, for a workbook-wide name, does not.
                EXPECT_EQ(dnmc::NamesFault(book).value_or("").ends_with(lacks), true) << name;
                book.DefinedName(name, definition);
            } else {
                wb::ObjectList& objects = book.editObjects(sheet);
                const wb::DrawingObject object = objects.object(objects.objectId(name));
                objects.remove(object.id);
                EXPECT_EQ(dnmc::NamesFault(book).value_or("").ends_with(lacks), true) << name;
                objects.add(object);
            }
            ++checked;
        }
    }
    // A floor on the count, so lists that read as empty or nearly so cannot pass unnoticed.
    EXPECT_GT(checked, 500);
    EXPECT_EQ(dnmc::NamesFault(book), std::nullopt) << "the template, whole again";
}

// VersionText writes text that reads back as the same number: whole numbers get no decimal point,
// and 2005.01 keeps exactly its two places.
TEST(DataVersion, VersionTextReadsBackAsTheNumber) {
    EXPECT_EQ(dnmc::VersionText(2006), "2006");
    EXPECT_EQ(dnmc::VersionText(0), "0");
    EXPECT_EQ(dnmc::VersionText(97.5), "97.5");
    EXPECT_EQ(dnmc::VersionText(2005.01), "2005.01");
}

} // namespace
