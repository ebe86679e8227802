// The workbook file: round trip of every kind of content, tab-separated text, the atomic
// write that never loses the previous file, a table of damaged files, damage of any bit or
// cut refused by the checksum, and a reader whose memory stays bounded on hostile files.
#include "common/testing/memorylimit.h"
#include "common/testing/tempfolder.h"
#include "common/testing/withoutprivileges.h"
#include "wbcore/error.h"
#include "wbcore/workbookfile.h"
#include "workbookfile_parts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wb {

// Readable cells in failure messages.
void PrintTo(const CellRecord& c, std::ostream* os) {
    // The names are looked up by the integer value of value.kind, so their order has to follow the
    // order of that enumeration; a kind added there without a name here would read past the end of
    // this array.
    static const char* const kinds[] = {"empty", "number", "text", "bool", "error"};
    *os << "{row " << c.row << ", col " << c.col << ", format " << c.format << ", "
        << kinds[static_cast<int>(c.value.kind)] << " " << c.value.number << " \"" << c.value.text
        << "\"";
    if (!c.formula.empty())
        *os << ", formula \"" << c.formula << "\"";
    *os << "}";
}

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Fixtures

CellRecord cell(int row, int col, StoredValue value, std::string formula = {},
                std::uint32_t format = 0) {
    // Every field is set in turn, so a record made here differs from a default one only where the
    // arguments say so. A record compared with one read back therefore fails only on real
    // differences.
    CellRecord c;
    c.row = row;
    c.col = col;
    c.value = std::move(value);
    c.formula = std::move(formula);
    c.format = format;
    return c;
}

// A document that holds every kind of content the format carries.
WorkbookDocument richDocument() {
    // Each choice here is made to reach a corner of the encoder or the reader. The cells come out
    // of row order, there is text with line ends and non-ASCII letters, numbers sit at the ends of
    // the double range, and the last cell is the largest row and column. Cells without a value,
    // objects of every kind, and a name with an empty definition are included too.
    WorkbookDocument doc;
    Font font;
    font.name = "Times New Roman";
    font.setSize(-210);
    font.italic = true;
    font.color = 0xFF00FF;
    font.bold = font.underline = font.strikeout = font.outline = font.shadow = true;
    // One format sets every part a format carries, so a round trip that drops or swaps any part of
    // it fails the comparison of formats.
    const CellFormat yellowInput =
        CellFormat()
            .withFont(font)
            .withPattern({1, 0x00FFFF, 0x000000})
            .withAlignment({Alignment::Horizontal::Right, true, Alignment::Vertical::Center, 90})
            .withNumberFormat("#,##0.00;(#,##0.00)")
            .withProtection({false, true})
            .withValidation({"AND(ISNUMBER(C5),C5>=0)", "Percent2"});
    // These three formats are appended after the document's own first entry. The cells below refer
    // to indices 1 to 3, and the reader refuses any index past the end of the table. The tab-text
    // test shows the same layout, with its date format at index 1 of a table of two.
    doc.formats.push_back(yellowInput);
    doc.formats.push_back(
        CellFormat().withNumberFormat("m/d/yyyy").withValidation({"", "DateErr"}));
    // The validation message is kept with its leading and trailing blanks, so the round trip shows
    // that nothing trims it.
    doc.formats.push_back(CellFormat().withValidation({"FALSE", "  DrillDown "}));

    SheetRecord info;
    info.name = "Info";
    // The records are kept in the order written, with rows 9 to 11 before row 3. The round trip
    // compares the vectors element by element, so the file has to keep this order and not sort it.
    // Counted from 0, record 4 is the number at row 4 and record 15 is the formula at row 15; the
    // kind checks after reading use both.
    info.cells = {
        cell(9, 3, StoredValue::ofText("Jane Q. Client – “Ünïcödé” 日本")),
        cell(10, 3, StoredValue::ofText("")),
        cell(11, 3, StoredValue::ofNumber(36281), {}, 2),
        cell(3, 3, StoredValue::ofNumber(2005)),
        cell(4, 3, StoredValue::ofNumber(0)),
        cell(5, 5, StoredValue::ofNumber(0.1)),
        cell(6, 5, StoredValue::ofNumber(-1234567.891011)),
        cell(7, 5, StoredValue::ofNumber(1e-300)),
        cell(8, 5, StoredValue::ofNumber(std::numeric_limits<double>::max())),
        cell(9, 5, StoredValue::ofNumber(std::numeric_limits<double>::denorm_min())),
        cell(10, 5, StoredValue::ofBool(true)),
        cell(11, 5, StoredValue::ofBool(false)),
        cell(12, 5, StoredValue::ofError("#DIV/0!")),
        cell(13, 5, StoredValue::ofError("#N/A")),
        cell(14, 5, StoredValue{}, {}, 1), // formatted but empty
        cell(15, 5, StoredValue::ofNumber(42), "SUM(E5:E9)", 1),
        cell(16, 5, StoredValue::ofText("Jane"), "IF(LEN(dcClient)=0,\"\",dcClient)"),
        cell(17, 5, StoredValue::ofBool(true), "E5>0"),
        cell(18, 5, StoredValue::ofError("#REF!"), "#REF!+1"),
        cell(19, 5, StoredValue{}, "dc_doCRA_OneLn4"),
        cell(kMaxRows, kMaxCols, StoredValue::ofText("corner"), {}, 3),
        cell(20, 2, StoredValue::ofText("line one\r\nline two\ttab \"quoted\" \\ back")),
    };
    // The view fields are set to values that are all different from one another and from their
    // defaults. A field read into the wrong member, or dropped, then shows up in the comparison of
    // views.
    info.view.maxRow = 11;
    info.view.maxCol = 3;
    info.view.minCol = 1;
    info.view.fixedRows = 8;
    info.view.fixedCols = 2;
    info.view.fixedCol = 1;
    info.view.topRow = 2;
    info.view.leftCol = 2;
    info.view.hScrollMode = 0;
    info.view.vScrollMode = 2;
    info.view.protection = true;
    // A range is given as first row, first column, last row, last column. The damage case
    // "selection upside down" ([5,1,4,1]) is refused for its last row 4 being above its first row
    // 5. {2,1,5,4} here covers rows 2 to 5 and columns 1 to 4.
    info.view.selection = {{9, 3, 9, 3}, {2, 1, 5, 4}};
    info.view.activeRow = 9;
    info.view.activeCol = 3;
    // Switches with the same name but different numbers are kept apart, and setArgs stores a list
    // of arguments rather than one value. The reader refuses a switch name that holds digits.
    info.view.switches.set("ViewOption", 63, 1);
    info.view.switches.set("ViewOption", 110, 0);
    info.view.switches.set("ViewColor", 32, 0xFFFFFF);
    info.view.switches.set("UpdateSwitch", 62, 0);
    info.view.switches.setArgs("Call", 242, {15, 20, 1});
    info.view.switches.set("Object", 1438, -1);
    // The heights and widths include a width of 0 and a default row height. An entry whose value
    // equals a default then still has to survive the trip.
    info.layout.setRowHeight(55, 55, 390);
    info.layout.setRowHeight(66, 66, 390);
    info.layout.setColWidth(1, 1, 0);
    info.layout.setColWidth(3, 3, 4000);
    info.layout.setDefaultRowHeight(300);
    // The print texts carry non-ASCII UTF-8, a line end and an empty text. The empty one checks
    // that an empty text set on purpose is kept apart from one never set.
    info.pageSetup.setPrintText(40, "&C&B&11DUNMARROW&R&8QVDNMC 08/02 v.2005.0&L&10\xC2\xA0\r\n");
    info.pageSetup.setPrintText(41, "&L&10Printed: &D / &T");
    info.pageSetup.setPrintText(47, "");
    info.pageSetup.setPrintMargin(42, 0.25);
    info.pageSetup.setPrintMargin(43, 1.5);
    info.pageSetup.setPrintMargin(44, 0.25);
    info.pageSetup.setPrintMargin(45, 0.75);
    info.pageSetup.setPrintOption(35, false);
    info.pageSetup.setPrintOption(37, true);
    info.pageSetup.setPrintOption(48, true);

    // The list box sets most object fields. The button below leaves most of them at their
    // defaults, so both a full object and a sparse one go through the encoder.
    DrawingObject list;
    list.id = 7;
    list.name = "lstCRA_OneLifeTable";
    list.kind = DrawingObject::Kind::ListBox;
    list.visible = false;
    list.value = 2;
    list.linkedCell = "CRA_One!$H$3";
    list.items = {"Table 80CNSMT", "Table 90CM"};
    list.position = {1500, 7200, 2400, 600};
    info.objects.add(list);
    DrawingObject button;
    button.id = 1;
    button.name = "btnRecalc";
    button.caption = "Click Here to Recalc";
    info.objects.add(button);
    // The loop makes one object of each remaining kind, so every kind is written once. Only the
    // chart gets the chart fields and a caption.
    for (auto kind : {DrawingObject::Kind::ComboBox, DrawingObject::Kind::OptionGroup,
                      DrawingObject::Kind::CheckBox, DrawingObject::Kind::Chart}) {
        DrawingObject o;
        // The id is built from the kind's integer value, so each kind gets its own id. Ids must
        // not repeat across the whole workbook: the case "object id twice" refuses id 4 on two
        // sheets.
        o.id = 100 + static_cast<int>(kind);
        o.name = "obj" + std::to_string(o.id);
        o.kind = kind;
        o.items = {"one", "two"};
        o.value = 1;
        if (kind == DrawingObject::Kind::Chart) {
            o.caption = "Estate Distribution";
            o.chartValues = "$C$32:$C$38";
            o.chartLabels = "EstateGraph!$B$32:$B$38";
        }
        info.objects.add(o);
    }

    // The second sheet has a formula that refers to the first sheet. The third sheet has no
    // content at all, so a sheet with nothing in it has to round trip as well.
    SheetRecord estate;
    estate.name = "EstateTax";
    estate.cells = {cell(4, 4, StoredValue::ofNumber(1), "Info!C3-2004")};
    DrawingObject other;
    other.id = 2;
    other.name = "btnRecalc"; // same name on another sheet, its own id
    estate.objects.add(other);

    SheetRecord empty;
    empty.name = "Sheet 3 (empty)";

    // The sheets are copied into the document. Later changes to info, estate or empty no longer
    // reach it.
    doc.sheets = {info, estate, empty};
    // The active sheet counts from 1: 2 selects the second of the three sheets. The reader refuses
    // 0, and it refuses 2 in a workbook of one sheet.
    doc.activeSheet = 2;
    // A name's definition is kept as text, whatever it looks like: a reference, "False", a
    // formula, or nothing at all.
    doc.names = {{"dvDataVerMajor", "Info!$C$3"},
                 {"dvDataVerMinor", "Info!$C$4"},
                 {"Print_Area", "TaxTerm!$B$2:$D$18"},
                 {"dPrinting", "False"},
                 {"dFormula", "1+2"},
                 {"dtStateDthTaxTbl", "MaxCredStTax!$C$52:$E$60"},
                 {"dEmpty", ""}};
    return doc;
}

// The checksum of bytes as a header line gives it.
std::string checksumOf(std::string_view bytes) {
    // There are eight hex digits and the terminating zero. %08x pads with zeros, so a checksum of
    // 0x1a2b is written "00001a2b", in lower case, as the header line gives it.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", fileformat::crc32c(bytes));
    return text;
}

// A file with the payload of `file` under the header line of the version 1, which gave the
// version alone: the payload's faults read through it without a checksum in the way.
std::string asVersion1(const std::string& file) {
    // Everything up to and including the first line end is replaced. A file without a line end
    // gets npos + 1, which wraps to 0, so the whole file is kept as the payload behind the version
    // 1 line.
    return "DUNMARROW-WORKBOOK 1\n" + file.substr(file.find('\n') + 1);
}

// A file of any version, with the size and the checksum of its payload in the header line.
std::string withHeader(int version, const std::string& payload) {
    // The checksum covers the start of the header line together with the payload. For version 3
    // and a payload of 10 bytes, start is the magic followed by " 3 10 ", and the checksum is
    // taken over start plus the 10 bytes. Damage to the version or the size therefore fails the
    // checksum as well.
    const std::string start = "DUNMARROW-WORKBOOK " + std::to_string(version) + " " +
                              std::to_string(payload.size()) + " ";
    return start + checksumOf(start + payload) + "\n" + payload;
}

// It returns the number of a WorkbookError thrown by the call, or 0 if the call returns. Any other
// exception passes through to the test. The description is written only when an error is caught,
// so a reused string keeps its earlier text after a call that succeeds.
int errorNumber(const std::function<void()>& call, std::string* description = nullptr) {
    try {
        call();
    } catch (const WorkbookError& e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

class WorkbookFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a folder of its own. TearDown drops it, so files left by one test never
        // reach the next.
        m_folder = std::make_unique<common::testing::TempFolder>("wbfile");
        m_dir = m_folder->path();
    }
    void TearDown() override { m_folder.reset(); }

    fs::path file(const std::string& name) const { return m_dir / name; }

    static void put(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    static std::string get(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The names are sorted, so a list can be compared with an expected vector. The failed-write
    // tests use this to show that no temporary file stays beside the workbook.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<common::testing::TempFolder> m_folder;
    fs::path m_dir;
};

// ---------------------------------------------------------------------------------------------
// Round trip

TEST_F(WorkbookFileTest, RoundTripKeepsEveryKindOfContent) {
    // The document is built a second time here and compared with what is read, so nothing read can
    // share state with what was written.
    const WorkbookDocument doc = richDocument();
    const fs::path path = file("case.dnm");
    writeWorkbookFile(path, doc);

    const WorkbookFile read = readWorkbookFile(path);
    EXPECT_EQ(read.fileType, kFileTypeWorkbook);
    // The whole documents are compared first. The spot checks below narrow a failure down to the
    // part that differs.
    EXPECT_TRUE(read.document == doc);
    // Spot checks that say what differs when the whole comparison fails.
    ASSERT_EQ(read.document.sheets.size(), 3u);
    const SheetRecord& info = read.document.sheets[0];
    EXPECT_EQ(info.cells, doc.sheets[0].cells);
    EXPECT_EQ(info.view, doc.sheets[0].view);
    EXPECT_EQ(info.layout, doc.sheets[0].layout);
    EXPECT_EQ(info.pageSetup, doc.sheets[0].pageSetup);
    EXPECT_EQ(info.objects, doc.sheets[0].objects);
    EXPECT_EQ(read.document.names, doc.names);
    EXPECT_TRUE(read.document.formats == doc.formats);
    EXPECT_EQ(read.document.activeSheet, 2);
    // Index 4 is the plain number at row 4 and index 15 is the cell at row 15 with "SUM(E5:E9)".
    // The two checks show that a formula cell reads back as a formula, not as its cached value.
    EXPECT_EQ(read.document.sheets[0].cells[4].kind(), CellRecord::Kind::Number);
    EXPECT_EQ(read.document.sheets[0].cells[15].kind(), CellRecord::Kind::Formula);

    // Writing what was read gives the same bytes: nothing drifts from save to save.
    EXPECT_EQ(encodeWorkbookFile(read.document), get(path));
}

TEST_F(WorkbookFileTest, HeaderLineGivesVersionSizeAndChecksumOfThePayload) {
    // The header line runs up to the first line end. Everything after it is the payload that the
    // size and the checksum describe.
    const std::string bytes = encodeWorkbookFile(richDocument());
    const std::size_t eol = bytes.find('\n');
    ASSERT_NE(eol, std::string::npos);
    const std::string header = bytes.substr(0, eol);
    const std::string payload = bytes.substr(eol + 1);
    // header.rfind(' ') + 1 cuts the checksum off the header line and leaves the magic, the
    // version, the size and the blank before the checksum. That text plus the payload is what
    // checksumOf has to reproduce.
    EXPECT_EQ(header, "DUNMARROW-WORKBOOK 2 " + std::to_string(payload.size()) + " " +
                          checksumOf(header.substr(0, header.rfind(' ') + 1) + payload));
    // The mask keeps the three high bits of the first byte, which hold the CBOR major type of the
    // item that starts the payload.
    EXPECT_EQ(static_cast<unsigned char>(payload[0]) & 0xE0, 0xA0) << "the payload is one CBOR map";
}

// The checksum is the CRC-32C, as the check values of its definition give it, by the
// processor's instruction and by the tables alike, in one piece or in two.
TEST(WorkbookFileChecksum, IsTheCrc32cOfTheBytes) {
    // The second argument carries on from an earlier checksum. The third picks the table-driven
    // path instead of the processor's instruction. Both paths must give the same values.
    for (const bool tablesOnly : {false, true}) {
        EXPECT_EQ(fileformat::crc32c("123456789", 0, tablesOnly), 0xE3069283u);
        EXPECT_EQ(fileformat::crc32c("", 0, tablesOnly), 0u);
        const std::string text = "The quick brown fox jumps over the lazy dog";
        // Every split point from 0 to the full length is tried, including the empty first and
        // empty second parts. Chaining the first part's checksum into the second must give the
        // checksum of the whole text.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            const std::uint32_t first = fileformat::crc32c(text.substr(0, cut), 0, tablesOnly);
            EXPECT_EQ(fileformat::crc32c(text.substr(cut), first, tablesOnly), 0x22620404u)
                << cut << (tablesOnly ? " by the tables" : "");
        }
    }
}

// The payload this program writes is what an independent CBOR library makes of the same data:
// files written before the checksum, with that library, read alike, and any CBOR tool reads
// them.
TEST_F(WorkbookFileTest, PayloadIsTheCborOfAnotherLibrary) {
    const std::string bytes = encodeWorkbookFile(richDocument());
    const std::string payload = bytes.substr(bytes.find('\n') + 1);
    // from_cbor throws on bytes that are not well-formed CBOR, so merely parsing here shows that
    // the payload is standard CBOR.
    const nlohmann::json tree = nlohmann::json::from_cbor(payload);
    EXPECT_EQ(tree["sheets"][0]["name"], "Info");
    EXPECT_EQ(tree["names"][2][0], "Print_Area");
    // nlohmann::json keeps object members sorted by key and encodes each value in its shortest
    // form. Equal bytes mean this program's encoder makes the same choices, including the order of
    // the keys.
    EXPECT_EQ(nlohmann::json::to_cbor(tree),
              std::vector<std::uint8_t>(payload.begin(), payload.end()));
    // As version 1, which had no size and no checksum, the same payload reads the same.
    EXPECT_TRUE(decodeWorkbookFile("DUNMARROW-WORKBOOK 1\n" + payload).document == richDocument());
}

TEST_F(WorkbookFileTest, DefaultDocumentRoundTrips) {
    // A document needs at least one sheet to be written: an empty sheet list is refused as "sheet
    // count 0". This one adds a single sheet and leaves every other field at its default.
    WorkbookDocument doc;
    doc.sheets.resize(1);
    doc.sheets[0].name = "Sheet1";
    EXPECT_TRUE(decodeWorkbookFile(encodeWorkbookFile(doc)).document == doc);
}

TEST_F(WorkbookFileTest, WriteReplacesAnOlderFileAndKeepsItsMode) {
    const fs::path path = file("case.dnm");
    // The old content is not a workbook at all. The write must replace it without reading it
    // first.
    put(path, "old content");
    ::chmod(path.c_str(), 0640);
    writeWorkbookFile(path, richDocument());
    EXPECT_TRUE(readWorkbookFile(path).document == richDocument());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mode set on the older file has to survive the replacement, rather than the mode a newly
    // created file would get.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"case.dnm"}) << "no temporary file left";
}

// ---------------------------------------------------------------------------------------------
// Tab-separated text

TEST_F(WorkbookFileTest, TabSeparatedTextIsReadAsTypedEntries) {
    // Each line is a row and each tab starts the next column. The line ends "\r\n" and "\n" both
    // end a row, an empty field makes no cell, and the empty third line leaves row 3 without
    // cells. " x " keeps its blanks, "=A1+1" becomes a formula without a value, a lone "=" stays
    // text, and "1,234", "50%" and "1/2/2001" become numbers.
    const WorkbookFile read =
        decodeWorkbookFile("1\t2.5\tabc\r\n\t-3e2\n\n x \t=A1+1\t1,234\t50%\t1/2/2001\t=\n");
    EXPECT_EQ(read.fileType, kFileTypeTabText);
    ASSERT_EQ(read.document.sheets.size(), 1u);
    const SheetRecord& s = read.document.sheets[0];
    EXPECT_EQ(s.name, "Sheet1");
    // The formula cell holds an empty value: the text after "=" goes into the formula field only.
    CellRecord formula = cell(4, 2, StoredValue());
    formula.formula = "A1+1";
    // The date turns into the number 36893 and takes format 1. That is the format the reader
    // appends to the table for "m/d/yyyy", next to the default entry at index 0.
    CellRecord date = cell(4, 5, StoredValue::ofNumber(36893));
    date.format = 1;
    const std::vector<CellRecord> expected = {
        cell(1, 1, StoredValue::ofNumber(1)),
        cell(1, 2, StoredValue::ofNumber(2.5)),
        cell(1, 3, StoredValue::ofText("abc")),
        cell(2, 2, StoredValue::ofNumber(-300)),
        cell(4, 1, StoredValue::ofText(" x ")),
        formula,
        cell(4, 3, StoredValue::ofNumber(1234)),
        cell(4, 4, StoredValue::ofNumber(0.5)),
        date,
        cell(4, 6, StoredValue::ofText("=")),
    };
    EXPECT_EQ(s.cells, expected);
    // The table has two entries: the default one and the date format made for the date cell.
    ASSERT_EQ(read.document.formats.size(), 2u);
    EXPECT_EQ(read.document.formats[1].numberFormat(), "m/d/yyyy");
}

TEST_F(WorkbookFileTest, SingleByteTextIsTakenAsLatin1) {
    // The byte 0xE9 on its own is not valid UTF-8. The whole text is therefore taken as Latin-1,
    // and the letter becomes the two-byte UTF-8 sequence expected below.
    const WorkbookFile read = decodeWorkbookFile("Caf\xE9\t1\n");
    ASSERT_EQ(read.document.sheets[0].cells.size(), 2u);
    EXPECT_EQ(read.document.sheets[0].cells[0].value.text, "Caf\xC3\xA9");
    // And the result can be saved as a workbook.
    EXPECT_NO_THROW(encodeWorkbookFile(read.document));
}

// ---------------------------------------------------------------------------------------------
// Reading errors

TEST_F(WorkbookFileTest, EmptyMissingAndOddFilesRaiseNumberedErrors) {
    put(file("empty.dnm"), "");
    std::string why;
    EXPECT_EQ(errorNumber([&] { readWorkbookFile(file("empty.dnm")); }, &why),
              ErrorNumber::EmptyFile);
    // The error numbers are fixed values that callers may see. Renumbering the enumeration breaks
    // this check.
    EXPECT_EQ(ErrorNumber::EmptyFile, 20012);
    EXPECT_NE(why.find("empty"), std::string::npos) << why;

    EXPECT_EQ(errorNumber([&] { readWorkbookFile(file("missing.dnm")); }, &why),
              ErrorNumber::FileOpen);
    EXPECT_NE(why.find("missing.dnm"), std::string::npos) << why;
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;

    // Opening a folder as a workbook is refused as FileOpen, with "not a regular file" in the
    // description.
    EXPECT_EQ(errorNumber([&] { readWorkbookFile(m_dir); }, &why), ErrorNumber::FileOpen)
        << "a folder is no workbook";
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;

    // On POSIX, opening a named pipe for reading blocks until a writer opens it. A reader that
    // opened it plainly would hang this test, so the type has to be checked without that wait.
    const fs::path fifo = file("pipe.dnm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(errorNumber([&] { readWorkbookFile(fifo); }), ErrorNumber::FileOpen)
        << "a named pipe is refused without waiting for a writer";

    put(file("locked.dnm"), encodeWorkbookFile(richDocument()));
    ::chmod(file("locked.dnm").c_str(), 0);
    // A privileged process can read a file of mode 0 anyway. Only without privileges does
    // "Permission denied" come up.
    common::testing::runWithoutPrivileges([&] {
        EXPECT_EQ(errorNumber([&] { readWorkbookFile(file("locked.dnm")); }, &why),
                  ErrorNumber::FileOpen);
        EXPECT_NE(why.find("Permission denied"), std::string::npos) << why;
    });
}

TEST_F(WorkbookFileTest, OversizedFileIsRefusedBeforeItIsRead) {
    const fs::path path = file("huge.dnm");
    {
        std::ofstream out(path, std::ios::binary);
        out << "DUNMARROW-WORKBOOK 1\n";
    }
    // Growing the file makes it sparse, so it is larger than the limit while holding only the
    // header line. Being refused with "limit" means the size was checked before any reading, since
    // reading it would otherwise meet the zeros of the hole.
    fs::resize_file(path, kMaxWorkbookFileSize + 1); // sparse: no disk is used
    std::string why;
    EXPECT_EQ(errorNumber([&] { readWorkbookFile(path); }, &why), ErrorNumber::FileTooLarge);
    EXPECT_NE(why.find("limit"), std::string::npos) << why;
}

TEST_F(WorkbookFileTest, DamagedFileErrorNamesTheFile) {
    const std::string sound = encodeWorkbookFile(richDocument());
    // The last 10 bytes are cut off. The description has to give the file's name in quotes before
    // "The workbook file is damaged", and say that the file is truncated.
    put(file("cut.dnm"), sound.substr(0, sound.size() - 10));
    std::string why;
    EXPECT_EQ(errorNumber([&] { readWorkbookFile(file("cut.dnm")); }, &why),
              ErrorNumber::FileDamaged);
    EXPECT_NE(why.find("cut.dnm\": The workbook file is damaged"), std::string::npos) << why;
    EXPECT_NE(why.find("truncated"), std::string::npos) << why;
}

// Workbook files for the damage table are written as JSON text here, for legibility, and
// encoded as the file's CBOR payload.
std::string wbFileOf(const nlohmann::json& payload) {
    // The version 1 header carries no size or checksum. Files built from JSON text, and files with
    // raw CBOR spliced into them, are then read without a checksum to recompute.
    std::string out = "DUNMARROW-WORKBOOK 1\n";
    nlohmann::json::to_cbor(payload, out);
    return out;
}
std::string wbFile(const std::string& jsonText) {
    return wbFileOf(nlohmann::json::parse(jsonText));
}

// The cells of one sheet with one cell, each part as JSON text.
std::string oneCell(const std::string& row, const std::string& col, const std::string& format,
                    const std::string& type, const std::string& value,
                    const std::string& formulas = "\"formulaCells\":[],\"formulaTexts\":[]") {
    // The cells are stored as parallel columns: rows, cols, formats, one type letter per cell, and
    // values, with formulas as a separate pair of columns. For example,
    // oneCell("1","1","0","n","5") is one number cell holding 5 at row 1, column 1, with format 0.
    return "{\"rows\":[" + row + "],\"cols\":[" + col + "],\"formats\":[" + format +
           "],\"types\":\"" + type + "\",\"values\":[" + value + "]," + formulas + "}";
}

// A minimal file with one sheet "S"; the cells, the format table, more members of the sheet
// and of the root replace or extend it.
std::string payloadText(const std::string& cells, const std::string& formats = "[{}]",
                        const std::string& sheetExtra = "", const std::string& rootExtra = "") {
    // The JSON is assembled as text, so sheetExtra and rootExtra must each start with a comma. The
    // format table defaults to one empty format, because an empty table is refused.
    return "{\"formats\":" + formats +
           ",\"names\":[],\"sheets\":[{\"name\":\"S\",\"cells\":" + cells + sheetExtra + "}]" +
           rootExtra + "}";
}
std::string payload(const std::string& cells, const std::string& formats = "[{}]",
                    const std::string& sheetExtra = "", const std::string& rootExtra = "") {
    return wbFile(payloadText(cells, formats, sheetExtra, rootExtra));
}

// Five empty columns make a sheet with no cells. The damage cases use it when the fault lies
// outside the cells.
const std::string kNoCells = oneCell("", "", "", "", "");

// A file with one cell of the given type whose value JSON text cannot spell (bad UTF-8,
// infinity).
std::string oneValueFile(const char* type, nlohmann::json value) {
    // The value is first written as null and then replaced in the parsed tree. The tree can hold
    // values that JSON text cannot spell, such as an infinity or a string that is not UTF-8, and
    // to_cbor writes them as they are.
    auto j = nlohmann::json::parse(payloadText(oneCell("1", "1", "0", type, "null")));
    j["sheets"][0]["cells"]["values"][0] = std::move(value);
    return wbFileOf(j);
}

std::string repeated(const std::string& item, std::size_t count) {
    std::string out;
    // The reserve allows one comma per item, one more than needed. For example, repeated("5", 3)
    // gives "5,5,5", and a count of 0 gives an empty string.
    out.reserve(item.size() * count + count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += item;
    }
    return out;
}

TEST(WorkbookFileDamage, EachDamagedFileGivesOneClearError) {
    // Without the checksum of version 2 in the way, damage to the payload reaches its reader.
    const std::string sound = asVersion1(encodeWorkbookFile(richDocument()));
    // This is the length of the version 1 header line, so sound[header] is the first byte of the
    // payload.
    const std::size_t header = std::string("DUNMARROW-WORKBOOK 1\n").size();
    // The minimal file reads without error. Each case below therefore fails through its own fault
    // and not through the skeleton they share.
    ASSERT_NO_THROW(decodeWorkbookFile(payload(oneCell("1", "1", "0", "n", "5"))));
    const std::string laterPayload = sound.substr(header);

    struct Case {
        const char* name;
        std::string bytes;
        ErrorNumber number;
        const char* mentions; // a part of the description that names what is wrong
    };
    // The refused counts give the limits as one below them: 257 sheets, 65537 formats, 100001
    // names and 1001 selection ranges are each one too many. "too many names" has no sheets at all
    // and is still told as too large, so the names' count is refused before the sheet count is
    // checked. The descriptions count cells and names from 1 and format indices from 0. For
    // example, formulaCells [1,1] is told as "cell 2 has two formulas".
    const std::vector<Case> cases = {
        {"empty", "", ErrorNumber::EmptyFile, "empty"},
        {"binary image", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         ErrorNumber::FileNotWorkbook, "not a workbook file"},
        {"zip archive", std::string("PK\x03\x04\x14\0\x06\0", 8), ErrorNumber::FileNotWorkbook,
         "DUNMARROW-WORKBOOK"},
        {"old binary case", std::string("\x01\x02\x03\x04garbage\0", 12),
         ErrorNumber::FileNotWorkbook, "not plain text"},
        {"magic with a tab", "DUNMARROW-WORKBOOK\t1\n", ErrorNumber::FileDamaged, "header line"},
        {"magic without line end", "DUNMARROW-WORKBOOK 1", ErrorNumber::FileDamaged, "header line"},
        {"version not a number", "DUNMARROW-WORKBOOK one\n", ErrorNumber::FileDamaged, "version"},
        {"version 0", "DUNMARROW-WORKBOOK 0\n", ErrorNumber::FileDamaged, "version"},
        {"later version", withHeader(3, laterPayload), ErrorNumber::FileVersion, "version 3"},
        {"later version of the first layout", "DUNMARROW-WORKBOOK 3\n\xA0",
         ErrorNumber::FileVersion, "version 3"},
        {"far later version", "DUNMARROW-WORKBOOK 99999999999999999999\n", ErrorNumber::FileVersion,
         "later program"},
        {"version 2 without size and checksum", "DUNMARROW-WORKBOOK 2\n\xA0",
         ErrorNumber::FileDamaged, "lacks the size and checksum"},
        {"version 1 with a size and a checksum", withHeader(1, laterPayload),
         ErrorNumber::FileDamaged, "version 1 file"},
        {"truncated", sound.substr(0, sound.size() / 2), ErrorNumber::FileDamaged, "truncated"},
        {"truncated after header", "DUNMARROW-WORKBOOK 1\n", ErrorNumber::FileDamaged, "truncated"},
        {"corrupted byte",
         [&] {
             std::string s = sound;
             // The fault sits in the first byte of the payload, so the reader fails at once,
             // before it reaches any member.
             s[header] = '\xFF'; // a break code where the root map begins
             return s;
         }(),
         ErrorNumber::FileDamaged, "not well-formed at byte 1"},
        {"trailing bytes", sound + "x", ErrorNumber::FileDamaged, "not well-formed"},
        {"an array of indefinite length", "DUNMARROW-WORKBOOK 1\n\x9F\xFF",
         ErrorNumber::FileDamaged, "indefinite length"},
        {"a tag", "DUNMARROW-WORKBOOK 1\n\xC1\x00", ErrorNumber::FileDamaged,
         "not well-formed at byte 1"},
        {"a simple value the data model lacks", "DUNMARROW-WORKBOOK 1\n\xF7",
         ErrorNumber::FileDamaged, "not well-formed at byte 1"},
        {"invalid UTF-8 in a text", oneValueFile("s", std::string("\xC3\x28")),
         ErrorNumber::FileDamaged, "not valid UTF-8"},
        {"byte string",
         [] {
             auto j = nlohmann::json::parse(
                 "{\"formats\":[{}],\"names\":[],\"sheets\":[{\"name\":\"S\"}]}");
             // JSON text has no byte strings, so the name is set in the tree. The reader has to
             // refuse a byte string where a text is expected, and not take its bytes as the text.
             j["sheets"][0]["name"] = nlohmann::json::binary({0x53});
             return wbFileOf(j);
         }(),
         ErrorNumber::FileDamaged, "binary"},
        {"root is an array", wbFile("[]"), ErrorNumber::FileDamaged, "not an object"},
        {"sheets missing", wbFile("{\"formats\":[{}],\"names\":[]}"), ErrorNumber::FileDamaged,
         "\"sheets\" is missing"},
        {"no sheets", wbFile("{\"formats\":[{}],\"names\":[],\"sheets\":[]}"),
         ErrorNumber::FileDamaged, "sheet count 0"},
        {"empty format table", payload(kNoCells, "[]"), ErrorNumber::FileDamaged,
         "format table is empty"},
        // Bounds on nesting and counts.
        {"deep nesting", "DUNMARROW-WORKBOOK 1\n" + std::string(100000, '\x81'),
         ErrorNumber::FileTooLarge, "nested"},
        {"too many sheets",
         wbFile("{\"formats\":[{}],\"names\":[],\"sheets\":[" + repeated("{\"name\":\"x\"}", 257) +
                "]}"),
         ErrorNumber::FileTooLarge, "sheets: 257 entries"},
        {"too many formats", payload(kNoCells, "[" + repeated("{}", 65537) + "]"),
         ErrorNumber::FileTooLarge, "formats: 65537"},
        {"too many names",
         wbFile("{\"formats\":[{}],\"names\":[" + repeated("[\"a\",\"b\"]", 100001) +
                "],\"sheets\":[]}"),
         ErrorNumber::FileTooLarge, "names: 100001"},
        {"too many selection ranges",
         payload(kNoCells, "[{}]",
                 ",\"view\":{\"selection\":[" + repeated("[1,1,1,1]", 1001) + "]}"),
         ErrorNumber::FileTooLarge, "selection: 1001"},
        {"array longer than its data", "DUNMARROW-WORKBOOK 1\n\x9B\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
         ErrorNumber::FileDamaged, "truncated"},
        {"oversized in memory", std::string(kMaxWorkbookFileSize + 1, 'a'),
         ErrorNumber::FileTooLarge, "limit"},
        // Bad rows, columns and indices.
        {"row 0", payload(oneCell("0", "1", "0", "n", "5")), ErrorNumber::FileDamaged,
         "cell 1: row: 0 is out of range 1 to 1048576"},
        {"row past the last", payload(oneCell("1048577", "1", "0", "n", "5")),
         ErrorNumber::FileDamaged, "row: 1048577"},
        {"column past ZZ", payload(oneCell("1", "703", "0", "n", "5")), ErrorNumber::FileDamaged,
         "column: 703"},
        {"negative column", payload(oneCell("1", "-2", "0", "n", "5")), ErrorNumber::FileDamaged,
         "column: -2"},
        {"huge row", payload(oneCell("18446744073709551615", "1", "0", "n", "5")),
         ErrorNumber::FileDamaged, "row"},
        {"format index past the table", payload(oneCell("1", "1", "1", "n", "5")),
         ErrorNumber::FileDamaged, "format index: 1 is out of range 0 to 0"},
        {"same cell twice",
         payload("{\"rows\":[2,2],\"cols\":[2,2],\"formats\":[0,0],\"types\":\"ns\","
                 "\"values\":[5,\"x\"],\"formulaCells\":[],\"formulaTexts\":[]}"),
         ErrorNumber::FileDamaged, "cell at row 2, column 2: second record for the same cell"},
        {"same cell twice, records in neither row nor column order",
         payload("{\"rows\":[3,1,3],\"cols\":[1,2,1],\"formats\":[0,0,0],\"types\":\"nnn\","
                 "\"values\":[5,6,7],\"formulaCells\":[],\"formulaTexts\":[]}"),
         ErrorNumber::FileDamaged, "cell at row 3, column 1: second record for the same cell"},
        {"columns of unequal length",
         payload("{\"rows\":[1,2],\"cols\":[1],\"formats\":[0,0],\"types\":\"nn\","
                 "\"values\":[1,2],\"formulaCells\":[],\"formulaTexts\":[]}"),
         ErrorNumber::FileDamaged, "cols has 1 entries, \"rows\" has 2"},
        {"types of unequal length", payload(oneCell("1", "1", "0", "nn", "5")),
         ErrorNumber::FileDamaged, "types has 2 letters"},
        {"formula of a cell that is not there",
         payload(oneCell("1", "1", "0", "n", "5", "\"formulaCells\":[3],\"formulaTexts\":[\"1\"]")),
         ErrorNumber::FileDamaged, "formula cell: 3 is out of range 0 to 0"},
        {"two formulas for one cell",
         payload("{\"rows\":[1,2],\"cols\":[1,1],\"formats\":[0,0],\"types\":\"nn\","
                 "\"values\":[1,2],\"formulaCells\":[1,1],\"formulaTexts\":[\"1\",\"2\"]}"),
         ErrorNumber::FileDamaged, "cell 2 has two formulas"},
        {"more formulas than cells",
         payload(oneCell("1", "1", "0", "n", "5",
                         "\"formulaCells\":[0,0],\"formulaTexts\":[\"1\",\"2\"]")),
         ErrorNumber::FileDamaged, "more formulas than cells"},
        {"formula without its text",
         payload(oneCell("1", "1", "0", "n", "5", "\"formulaCells\":[0],\"formulaTexts\":[]")),
         ErrorNumber::FileDamaged, "differ in length"},
        {"active sheet past the last", payload(kNoCells, "[{}]", "", ",\"activeSheet\":2"),
         ErrorNumber::FileDamaged, "active sheet 2"},
        {"selection upside down",
         payload(kNoCells, "[{}]", ",\"view\":{\"selection\":[[5,1,4,1]]}"),
         ErrorNumber::FileDamaged, "selection last row 4"},
        {"scroll mode 3", payload(kNoCells, "[{}]", ",\"view\":{\"hScrollMode\":3}"),
         ErrorNumber::FileDamaged, "hScrollMode: 3"},
        {"object id 0", payload(kNoCells, "[{}]", ",\"objects\":[{\"id\":0}]"),
         ErrorNumber::FileDamaged, "id: 0"},
        {"object id twice",
         wbFile("{\"formats\":[{}],\"names\":[],\"sheets\":[{\"name\":\"A\","
                "\"objects\":[{\"id\":4}]},{\"name\":\"B\",\"objects\":[{\"id\":4}]}]}"),
         ErrorNumber::FileDamaged, "id 4 used twice"},
        {"sheet name twice",
         wbFile("{\"formats\":[{}],\"names\":[],\"sheets\":[{\"name\":\"Info\"},"
                "{\"name\":\"INFO\"}]}"),
         ErrorNumber::FileDamaged, "sheet name used twice"},
        {"name defined twice",
         wbFile("{\"formats\":[{}],\"names\":[[\"dA\",\"1\"],[\"DA\",\"2\"]],"
                "\"sheets\":[{\"name\":\"S\"}]}"),
         ErrorNumber::FileDamaged, "name \"DA\": defined twice"},
        {"row height out of range",
         payload(kNoCells, "[{}]", ",\"layout\":{\"rowHeights\":[[3,40000]]}"),
         ErrorNumber::FileDamaged, "row height: 40000"},
        {"margin out of range",
         payload(kNoCells, "[{}]", ",\"pageSetup\":{\"margins\":{\"left\":-1}}"),
         ErrorNumber::FileDamaged, "left out of range"},
        // Wrong types.
        {"row as text", payload(oneCell("\"1\"", "1", "0", "n", "5")), ErrorNumber::FileDamaged,
         "row: expected a whole number, found string"},
        {"row as fraction", payload(oneCell("1.5", "1", "0", "n", "5")), ErrorNumber::FileDamaged,
         "row: expected a whole number"},
        {"cells as an array", payload("[]"), ErrorNumber::FileDamaged,
         "cells: expected an object, found array"},
        {"unknown value type", payload(oneCell("1", "1", "0", "x", "5")), ErrorNumber::FileDamaged,
         "unknown value type 'x'"},
        {"number given as text", payload(oneCell("1", "1", "0", "n", "\"5\"")),
         ErrorNumber::FileDamaged, "number: expected a number"},
        {"Boolean given as number", payload(oneCell("1", "1", "0", "b", "1")),
         ErrorNumber::FileDamaged, "Boolean: expected true or false"},
        {"empty cell with a value", payload(oneCell("1", "1", "0", "-", "1")),
         ErrorNumber::FileDamaged, "not null"},
        {"unknown error value", payload(oneCell("1", "1", "0", "e", "\"#BOGUS!\"")),
         ErrorNumber::FileDamaged, "unknown error value"},
        {"infinite number", oneValueFile("n", std::numeric_limits<double>::infinity()),
         ErrorNumber::FileDamaged, "not finite"},
        {"empty formula",
         payload(oneCell("1", "1", "0", "n", "5", "\"formulaCells\":[0],\"formulaTexts\":[\"\"]")),
         ErrorNumber::FileDamaged, "formula 1 is empty"},
        {"sheet name a number", wbFile("{\"formats\":[{}],\"names\":[],\"sheets\":[{\"name\":7}]}"),
         ErrorNumber::FileDamaged, "name: expected a text"},
        {"font size as text", payload(kNoCells, "[{\"font\":{\"size\":\"10\"}}]"),
         ErrorNumber::FileDamaged, "format 0: size"},
        {"alignment out of range", payload(kNoCells, "[{\"alignment\":{\"horizontal\":9}}]"),
         ErrorNumber::FileDamaged, "horizontal: 9"},
        {"unknown object kind",
         payload(kNoCells, "[{}]", ",\"objects\":[{\"id\":1,\"kind\":\"slider\"}]"),
         ErrorNumber::FileDamaged, "unknown object kind"},
        {"switch name with digits",
         payload(kNoCells, "[{}]", ",\"view\":{\"switches\":[[\"View1\",2,1]]}"),
         ErrorNumber::FileDamaged, "Switch name"},
        {"sheets as object", wbFile("{\"formats\":[{}],\"names\":[],\"sheets\":{}}"),
         ErrorNumber::FileDamaged, "sheets: expected an array"},
        // The cells' columns and the names are read apart from the rest: their faults read
        // the same as any other member's.
        {"sheet a number", wbFile("{\"formats\":[{}],\"names\":[],\"sheets\":[5]}"),
         ErrorNumber::FileDamaged, "sheet 1: expected an object, found number"},
        {"names as object", wbFile("{\"formats\":[{}],\"names\":{},\"sheets\":[]}"),
         ErrorNumber::FileDamaged, "names: expected an array, found object"},
        {"names missing", wbFile("{\"formats\":[{}],\"sheets\":[]}"), ErrorNumber::FileDamaged,
         "\"names\" is missing"},
        {"name of three texts",
         wbFile("{\"formats\":[{}],\"names\":[[\"dA\",\"1\"],[\"dB\",\"2\",\"3\"]],"
                "\"sheets\":[{\"name\":\"S\"}]}"),
         ErrorNumber::FileDamaged, "name 2: name has 3 fields, expected 2"},
        {"name as object",
         wbFile("{\"formats\":[{}],\"names\":[{\"dA\":\"1\"}],\"sheets\":[{\"name\":\"S\"}]}"),
         ErrorNumber::FileDamaged, "name 1: name: expected an array, found object"},
        {"definition a number",
         wbFile("{\"formats\":[{}],\"names\":[[\"dA\",1]],\"sheets\":[{\"name\":\"S\"}]}"),
         ErrorNumber::FileDamaged, "name 1: definition: expected a text, found number"},
        {"only the first broken name is told",
         wbFile("{\"formats\":[{}],\"names\":[[\"dA\",\"1\"],[7,\"1\"],[\"dC\"]],"
                "\"sheets\":[{\"name\":\"S\"}]}"),
         ErrorNumber::FileDamaged, "name 2: name: expected a text, found number"},
        {"row as an array", payload(oneCell("[1]", "1", "0", "n", "5")), ErrorNumber::FileDamaged,
         "cell 1: row: expected a whole number, found array"},
        {"value as an object", payload(oneCell("1", "1", "0", "n", "{\"n\":5}")),
         ErrorNumber::FileDamaged, "cell 1: number: expected a number, found object"},
        {"second cell's column broken before a later row",
         payload("{\"rows\":[1,2,\"x\"],\"cols\":[1,\"y\",1],\"formats\":[0,0,0],"
                 "\"types\":\"nnn\",\"values\":[1,2,3],\"formulaCells\":[],"
                 "\"formulaTexts\":[]}"),
         ErrorNumber::FileDamaged, "cell 2: column: expected a whole number, found string"},
        {"formula text a number",
         payload(oneCell("1", "1", "0", "n", "5", "\"formulaCells\":[0],\"formulaTexts\":[7]")),
         ErrorNumber::FileDamaged, "formula: expected a text, found number"},
        {"types as an array",
         payload("{\"rows\":[1],\"cols\":[1],\"formats\":[0],\"types\":[1],\"values\":[5],"
                 "\"formulaCells\":[],\"formulaTexts\":[]}"),
         ErrorNumber::FileDamaged, "types: expected a text, found array"},
        {"rows missing",
         payload("{\"cols\":[],\"formats\":[],\"types\":\"\",\"values\":[],"
                 "\"formulaCells\":[],\"formulaTexts\":[]}"),
         ErrorNumber::FileDamaged, "cells: \"rows\" is missing"},
        {"root a number", wbFile("5"), ErrorNumber::FileDamaged,
         "the data is number, not an object"},
    };
    // Each case must give both the expected number and a description containing its phrase, so a
    // right number with a vague message still fails.
    for (const Case& c : cases) {
        std::string why;
        const int number = errorNumber([&] { decodeWorkbookFile(c.bytes); }, &why);
        EXPECT_EQ(number, c.number) << c.name << ": " << why;
        EXPECT_NE(why.find(c.mentions), std::string::npos)
            << c.name << ": the description should mention \"" << c.mentions
            << "\" but is: " << why;
    }
}

// Any damage to a file is refused as damage, never read as other content: each of its bits
// flipped in turn, and the file cut after each of its bytes. (The payload's checksum and size
// in the header line, and the header line itself, see to it.)
TEST(WorkbookFileIntegrity, EveryBitFlipAndEveryCutIsRefusedAsDamage) {
    const std::string sound = encodeWorkbookFile(richDocument());
    // The size check keeps the loops below meaningful: over 3000 bytes gives more than 24000
    // flipped files and as many cuts.
    ASSERT_GT(sound.size(), 3000u);
    // Only the first 10 wrong results are reported. A broken checksum would otherwise fill the
    // output with tens of thousands of failures, while the final check still counts them all.
    int wrong = 0;
    const auto expectDamaged = [&](const std::string& bytes, const std::string& what) {
        std::string why;
        const int number = errorNumber([&] { decodeWorkbookFile(bytes); }, &why);
        // Any result other than FileDamaged counts: a file that reads (0), or one refused for
        // another reason, such as an unknown version.
        if (number != static_cast<int>(ErrorNumber::FileDamaged) && ++wrong <= 10)
            ADD_FAILURE() << what << ": error " << number << " " << why;
    };
    for (std::size_t i = 0; i < sound.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = sound;
            // Each flip changes one bit of one byte, the header line included. Every one of them
            // has to be refused as damage.
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            expectDamaged(flipped, "bit " + std::to_string(bit) + " of byte " + std::to_string(i));
        }
    }
    // Cuts start at one byte: an empty file is refused as EmptyFile rather than as damage. The
    // full size is left out because that is the sound file.
    for (std::size_t size = 1; size < sound.size(); ++size)
        expectDamaged(sound.substr(0, size), "cut after " + std::to_string(size) + " bytes");
    EXPECT_EQ(wrong, 0) << "files read, or refused otherwise than as damaged";
}

// What the damage above is told as: the description names the part that is damaged.
TEST(WorkbookFileIntegrity, DamageIsToldByWhereItIs) {
    const std::string sound = encodeWorkbookFile(richDocument());
    const std::size_t eol = sound.find('\n');
    const auto flipped = [&](std::size_t at) {
        std::string bytes = sound;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* mentions;
    };
    // The header line is the magic, a blank, the version, the size and eight hex digits of
    // checksum. flipped(19) therefore changes the version digit, eol-1 the last checksum digit,
    // and eol-10 the last digit of the size, just before the blank that precedes the checksum. A
    // flipped version reads as a checksum mismatch because the checksum covers the version.
    const std::vector<Case> cases = {
        {"one byte of the magic", "D", "ends within its header line"},
        {"seventeen bytes of the magic", "DUNMARROW-WORKBOO", "ends within its header line"},
        {"the magic and its blank", "DUNMARROW-WORKBOOK ", "header line"},
        {"a bit of the magic", flipped(3), "does not begin with \"DUNMARROW-WORKBOOK\""},
        {"the version", flipped(19), "checksum does not match"},
        {"the size", flipped(eol - 10), "the header line gives"},
        {"the checksum", flipped(eol - 1), "checksum does not match"},
        {"the payload", flipped(eol + 100), "checksum does not match"},
        {"the end of the header line", flipped(eol), "header line"},
        {"cut in the payload", sound.substr(0, sound.size() - 10), "truncated"},
        {"cut after the header line", sound.substr(0, eol + 1), "truncated"},
        {"a byte more", sound + "x", "the header line gives"},
        {"a later version, damaged",
         [&] {
             // The last payload byte changes under a header of version 3. The checksum mismatch
             // must be reported rather than the later version, so the checksum is checked before
             // the version is refused.
             std::string later = withHeader(3, sound.substr(eol + 1));
             later.back() = static_cast<char>(later.back() ^ 0x40);
             return later;
         }(),
         "checksum does not match"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(errorNumber([&] { decodeWorkbookFile(c.bytes); }, &why), ErrorNumber::FileDamaged)
            << c.name << ": " << why;
        EXPECT_NE(why.find(c.mentions), std::string::npos) << c.name << ": " << why;
    }
}

// The reader holds no more than the file's values: a file of millions of sheets that are tiny
// values is refused without taking room for a sheet for each of them.
TEST(WorkbookFileDamage, SheetsPastTheLimitTakeNoMemory) {
    // This is two million copies of the number 5, far past the limit of 256 sheets. The file is
    // built before the first reading of the resident size, so its own bytes are not counted in the
    // difference.
    const std::string manySheets =
        wbFile("{\"formats\":[{}],\"names\":[],\"sheets\":[" + repeated("5", 2000000) + "]}");
    // ru_maxrss is the peak resident size in kilobytes. The difference bounds how far the peak
    // rose during the decode, so 200 * 1024 allows about 200 MB.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    std::string why;
    EXPECT_EQ(errorNumber([&] { decodeWorkbookFile(manySheets); }, &why), ErrorNumber::FileTooLarge)
        << why;
    EXPECT_NE(why.find("sheets: 2000000 entries"), std::string::npos) << why;
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    // A sheet record per value would take about a gigabyte.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kilobytes";
}

// The CBOR of a JSON text, members in the order written.
std::string cborOf(const std::string& jsonText) {
    std::string out;
    nlohmann::ordered_json::to_cbor(nlohmann::ordered_json::parse(jsonText), out);
    return out;
}

// The CBOR of a map of fewer than 24 members given as key and encoded value, repeats allowed
// (no tree can hold a repeated member).
std::string cborMap(const std::vector<std::pair<std::string, std::string>>& members) {
    // The member count is added to the head byte, so it has to stay below 24 for a one-byte head.
    // A repeated key is written twice, which no parsed tree could produce.
    std::string out(1, static_cast<char>(0xA0 + members.size()));
    for (const auto& [key, value] : members) {
        // The key is encoded as a CBOR text through a JSON string; the value bytes follow
        // unchanged.
        nlohmann::json::to_cbor(nlohmann::json(key), out);
        out += value;
    }
    return out;
}

// CBOR of an array of `count` copies of an encoded element, with a head of four bytes.
std::string cborArray(std::uint32_t count, const std::string& element) {
    // The count follows the head byte in four bytes, the most significant first; each cast keeps
    // the low byte of its shift. For example, 1,500,000 is spread over the four bytes by the
    // shifts of 24, 16, 8 and 0.
    std::string out = {'\x9A', static_cast<char>(count >> 24), static_cast<char>(count >> 16),
                       static_cast<char>(count >> 8), static_cast<char>(count)};
    // For 7,800,000 one-byte elements this is about 7.8 MB, which is the size of the files in the
    // memory test.
    out.reserve(out.size() + element.size() * count);
    for (std::uint32_t i = 0; i < count; ++i)
        out += element;
    return out;
}

// A file whose text `marker` (a JSON text, once in the file) is replaced by raw CBOR bytes.
std::string withCborAt(const std::string& jsonText, const std::string& marker,
                       const std::string& cbor) {
    const std::string file = wbFile(jsonText);
    const std::string encoded = cborOf(marker);
    // The marker's CBOR encoding has to occur exactly once, or the splice would land somewhere
    // else than the member meant. Markers such as "here" and 74565 are chosen to appear nowhere
    // else in the file.
    const std::size_t at = file.find(encoded);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(file.find(encoded, at + 1), std::string::npos) << "the marker is not unique";
    // The encoded marker is replaced by raw bytes under a version 1 header, which has no size or
    // checksum to update. Counts and values that JSON text could not state can be placed in any
    // member this way.
    return file.substr(0, at) + cbor + file.substr(at + encoded.size());
}

// A file of about 8 MB costs the reader memory in proportion to what it keeps of it, which for
// these is next to nothing: members nobody reads are skipped, not stored, and a count past its
// limit is refused before its elements are read. A parsed tree of them took about 750 MB.
TEST(WorkbookFileDamage, WhatIsNotKeptTakesNoMemory) {
    // The element counts are large enough for a parsed tree to exceed the memory limit below, yet
    // small enough for a file of one byte per element to be built quickly.
    constexpr std::uint32_t kMillions = 7'800'000;
    const std::string emptyArrays = cborArray(kMillions, "\x80");
    // The closing brace is left off, so each case can append its own member and close the root.
    const std::string minimal = "{\"formats\":[{}],\"names\":[],\"sheets\":[{\"name\":\"S\"}]";
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        std::optional<ErrorNumber> refused; // nothing: the file reads
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {"an unknown member of the workbook",
         [&] { return withCborAt(minimal + ",\"zzz\":\"here\"}", "\"here\"", emptyArrays); },
         std::nullopt, ""},
        {"an unknown member of a format",
         [&] {
             return withCborAt("{\"formats\":[{\"zzz\":\"here\"}],\"names\":[],"
                               "\"sheets\":[{\"name\":\"S\"}]}",
                               "\"here\"", emptyArrays);
         },
         std::nullopt, ""},
        {"an unknown member of a sheet's view",
         [&] {
             return withCborAt("{\"formats\":[{}],\"names\":[],\"sheets\":[{\"name\":\"S\","
                               "\"view\":{\"zzz\":\"here\"}}]}",
                               "\"here\"", emptyArrays);
         },
         std::nullopt, ""},
        {"formats past their limit",
         [&] {
             return withCborAt("{\"formats\":\"here\",\"names\":[],\"sheets\":[{\"name\":\"S\"}]}",
                               "\"here\"", cborArray(kMillions, "\xA0"));
         },
         ErrorNumber::FileTooLarge, "formats: 7800000 entries"},
        {"selection ranges past their limit",
         [&] {
             return withCborAt("{\"formats\":[{}],\"names\":[],\"sheets\":[{\"name\":\"S\","
                               "\"view\":{\"selection\":\"here\"}}]}",
                               "\"here\"", cborArray(1'500'000, "\x84\x01\x01\x01\x01"));
         },
         ErrorNumber::FileTooLarge, "selection: 1500000 entries"},
        {"a name of millions of fields",
         [&] {
             return withCborAt(minimal + ",\"names\":[\"here\"]}", "\"here\"",
                               cborArray(kMillions, "\x60"));
         },
         ErrorNumber::FileDamaged, "name has 7800000 fields"},
    };
    // The limit is 256 << 20 bytes, that is 256 MB. A reader that built a tree of these files, or
    // that reserved room for each counted element, would fail an allocation inside it.
    common::testing::runWithMemoryLimit(rlim_t{256} << 20, [&] {
        for (const Case& c : cases) {
            std::string why;
            const int number = errorNumber([&] { decodeWorkbookFile(c.bytes()); }, &why);
            // A case without an expected error has to read: unknown members are skipped, however
            // large they are.
            if (c.refused) {
                EXPECT_EQ(number, *c.refused) << c.name << ": " << why;
                EXPECT_NE(why.find(c.mentions), std::string::npos) << c.name << ": " << why;
            } else {
                EXPECT_EQ(number, 0) << c.name << ": " << why;
            }
        }
    });
}

// Whole numbers of a number cell read across the range of CBOR's 64-bit whole numbers; a
// negative one beyond -2^63, which no reader of the JSON data model holds, is refused rather
// than read as another number.
TEST(WorkbookFileDamage, NumberCellsHoldEveryWholeNumberThatFits) {
    // The number 74565 is only a marker. Its encoding is replaced by each case's raw CBOR, so the
    // same cell is read with encodings that JSON text could not pick.
    const std::string cell = payloadText(oneCell("1", "1", "0", "n", "74565"));
    struct Case {
        std::string cbor;
        double value;
    };
    // The values are compared as doubles. The largest unsigned value does not fit a double
    // exactly: the literal rounds to 2^64, and the reader's conversion has to round the same way.
    const Case cases[] = {
        {std::string("\x3B\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9), -9223372036854775808.0},
        {std::string("\x1B\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9), 18446744073709551615.0},
        {std::string("\x38\x63", 2), -100},
        {std::string("\xF9\x3C\x00", 3), 1}, // half precision
    };
    // Each case splices one encoding into the same cell and checks the number read back for it.
    for (const Case& c : cases) {
        const WorkbookFile file = decodeWorkbookFile(withCborAt(cell, "74565", c.cbor));
        EXPECT_EQ(file.document.sheets[0].cells[0].value.number, c.value) << c.value;
    }
    // These encodings lie beyond the signed 64-bit range, and both have to be refused with the
    // bound named. They must not wrap into another number.
    for (const std::string& beyond : {std::string("\x3B\x80\x00\x00\x00\x00\x00\x00\x00", 9),
                                      std::string("\x3B\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9)}) {
        std::string why;
        EXPECT_EQ(errorNumber([&] { decodeWorkbookFile(withCborAt(cell, "74565", beyond)); }, &why),
                  ErrorNumber::FileDamaged);
        EXPECT_NE(why.find("whole number below -9223372036854775808"), std::string::npos) << why;
    }
}

// Another writer may put the members of an object in any order, and repeat one: the last of
// a repeated member counts, as in a parsed tree.
TEST(WorkbookFileDamage, MembersMayComeInAnyOrderAndTheLastRepeatCounts) {
    // The first "rows" has one entry, which would not match the two cols. The file reads only
    // because the later "rows" [1,2] replaces it. The members also come in reverse order, with
    // "rows" last.
    const std::string cells = cborMap({
        {"values", cborOf("[5,\"x\"]")},
        {"types", cborOf("\"ns\"")},
        {"formulaTexts", cborOf("[\"1+1\"]")},
        {"formulaCells", cborOf("[0]")},
        {"formats", cborOf("[0,0]")},
        {"cols", cborOf("[2,2]")},
        {"rows", cborOf("[7]")},
        {"rows", cborOf("[1,2]")},
    });
    // An empty "cells" comes first and the real one second. The sheet has to end up with the two
    // cells of the later member.
    const std::string sheet = cborMap({
        {"cells", cborOf("[]")},
        {"name", cborOf("\"S\"")},
        {"cells", cells},
    });
    // The earlier "names" holds a definition that is a number, which is refused as damage when it
    // counts. The earlier "sheets" has two sheets. Reading without error, with one sheet, shows
    // that an overridden member is dropped without being checked.
    const std::string root = cborMap({
        {"sheets", cborOf("[{\"name\":\"Old\"},{\"name\":\"Older\"}]")},
        {"names", cborOf("[[\"dOld\",1]]")},
        {"sheets", "\x81" + sheet},
        {"names", cborOf("[[\"dA\",\"S!$B$1\"]]")},
        {"formats", cborOf("[{}]")},
        {"activeSheet", cborOf("1")},
    });
    // The version 1 header line takes the hand-built root as its payload, with no size or checksum
    // to match.
    const WorkbookDocument doc = decodeWorkbookFile("DUNMARROW-WORKBOOK 1\n" + root).document;
    ASSERT_EQ(doc.sheets.size(), 1u);
    EXPECT_EQ(doc.sheets[0].name, "S");
    const auto& read = doc.sheets[0].cells;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].row, 1);
    EXPECT_EQ(read[0].col, 2);
    EXPECT_EQ(read[0].value.number, 5);
    // formulaCells [0] refers to the first record by its position from 0, so the formula "1+1"
    // belongs to the cell at row 1, column 2.
    EXPECT_EQ(read[0].formula, "1+1");
    EXPECT_EQ(read[1].row, 2);
    EXPECT_EQ(read[1].value.text, "x");
    ASSERT_EQ(doc.names.size(), 1u);
    EXPECT_EQ(doc.names[0].name, "dA");
    EXPECT_EQ(doc.names[0].definition, "S!$B$1");
}

// ---------------------------------------------------------------------------------------------
// Writing errors: the previous file stays whole

class FailedWriteTest : public WorkbookFileTest {
protected:
    void SetUp() override {
        WorkbookFileTest::SetUp();
        m_path = file("case.dnm");
        // The old document has an extra name, so its bytes differ from those of richDocument(). A
        // failed write that replaced the file anyway shows up in the byte comparison.
        WorkbookDocument old = richDocument();
        old.names.push_back({"dOld", "1"});
        writeWorkbookFile(m_path, old);
        m_oldBytes = get(m_path);
    }

    void expectOldFileIntact(const std::string& what) {
        // The whole file is compared byte for byte. Both a partly written file and a complete new
        // one count as a change.
        EXPECT_EQ(get(m_path), m_oldBytes) << what << ": the previous file changed";
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"case.dnm"})
            << what << ": a temporary file was left behind";
    }

    fs::path m_path;
    std::string m_oldBytes;
};

TEST_F(FailedWriteTest, FullDiskHalfwayLeavesTheOldFile) {
    FileWriteHooks full;
    // The hook lets 1024 bytes through and then fails every call with ENOSPC. A first call of 3000
    // bytes returns 1024, and the next call fails.
    std::size_t budget = 1024;
    full.write = [&](int fd, const void* data, std::size_t size) -> long {
        if (budget == 0) {
            errno = ENOSPC;
            return -1;
        }
        // The hook writes at most what is left of the budget, giving a short write that the writer
        // has to go on from.
        const std::size_t n = std::min(size, budget);
        budget -= n;
        return ::write(fd, data, n);
    };
    std::string why;
    EXPECT_EQ(errorNumber([&] { writeWorkbookFile(m_path, richDocument(), full); }, &why),
              ErrorNumber::FileWrite);
    EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;
    EXPECT_NE(why.find("case.dnm"), std::string::npos) << why;
    expectOldFileIntact("disk full");
}

TEST_F(FailedWriteTest, FailedFlushLeavesTheOldFile) {
    FileWriteHooks hooks;
    // The data is written in full and only the flush fails. The writer still has to keep the
    // previous file, because what was written may not be on disk.
    hooks.fsync = [](int) {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(errorNumber([&] { writeWorkbookFile(m_path, richDocument(), hooks); }),
              ErrorNumber::FileWrite);
    expectOldFileIntact("flush failure");
}

TEST_F(FailedWriteTest, ShortWritesAreCompleted) {
    FileWriteHooks trickle;
    trickle.write = [](int fd, const void* data, std::size_t size) -> long {
        // No call writes more than 1000 bytes, so a file of over 3000 bytes takes at least four
        // calls. The writer must keep calling until every byte is out.
        return ::write(fd, data, std::min<std::size_t>(size, 1000));
    };
    writeWorkbookFile(m_path, richDocument(), trickle);
    EXPECT_TRUE(readWorkbookFile(m_path).document == richDocument());
}

TEST_F(FailedWriteTest, ReadOnlyFolderLeavesTheOldFile) {
    // With read and execute only, no new entry can be made in the folder, so the temporary file
    // cannot be created.
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    common::testing::runWithoutPrivileges([&] {
        std::string why;
        EXPECT_EQ(errorNumber([&] { writeWorkbookFile(m_path, richDocument()); }, &why),
                  ErrorNumber::FileWrite);
        EXPECT_NE(why.find("creating a temporary file"), std::string::npos) << why;
        EXPECT_NE(why.find("Permission denied"), std::string::npos) << why;
    });
    // The write permission comes back before the checks and the removal of the folder. Deleting
    // entries from a folder needs write permission on it.
    fs::permissions(m_dir, fs::perms::owner_all);
    expectOldFileIntact("read-only folder");
}

TEST_F(FailedWriteTest, ReadOnlyFileIsNotReplaced) {
    ::chmod(m_path.c_str(), 0444);
    common::testing::runWithoutPrivileges([&] {
        std::string why;
        EXPECT_EQ(errorNumber([&] { writeWorkbookFile(m_path, richDocument()); }, &why),
                  ErrorNumber::FileWrite);
        EXPECT_NE(why.find("opening the file for writing"), std::string::npos) << why;
        EXPECT_NE(why.find("Permission denied"), std::string::npos) << why;
    });
    expectOldFileIntact("read-only file");
}

TEST_F(WorkbookFileTest, WritingThroughALinkUpdatesItsTarget) {
    const fs::path real = file("real.dnm");
    const fs::path link = file("link.dnm");
    put(real, "old");
    // The link has to stay a link. The new content has to reach the file it points to, rather than
    // replacing the link with a regular file.
    fs::create_symlink(real, link);
    writeWorkbookFile(link, richDocument());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(readWorkbookFile(real).document == richDocument());
}

TEST_F(WorkbookFileTest, LongFileNameCanBeWritten) {
    // The name is 254 bytes long, close to the usual limit of 255 bytes for a name on Linux file
    // systems. A temporary name made by lengthening this one would not fit.
    const fs::path path = file(std::string(250, 'n') + ".dnm");
    writeWorkbookFile(path, richDocument());
    EXPECT_TRUE(readWorkbookFile(path).document == richDocument());
}

TEST_F(FailedWriteTest, MissingFolderAndFolderTargetAreRefused) {
    // Both targets are refused as FileWrite. A folder standing where the file should be is left in
    // place and not replaced.
    EXPECT_EQ(errorNumber([&] { writeWorkbookFile(file("nowhere/case.dnm"), richDocument()); }),
              ErrorNumber::FileWrite);
    fs::create_directory(file("folder.dnm"));
    EXPECT_EQ(errorNumber([&] { writeWorkbookFile(file("folder.dnm"), richDocument()); }),
              ErrorNumber::FileWrite);
    EXPECT_TRUE(fs::is_directory(file("folder.dnm")));
    fs::remove(file("folder.dnm"));
    expectOldFileIntact("bad target");
}

TEST_F(FailedWriteTest, UnsoundDocumentIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        std::function<void(WorkbookDocument&)> spoil;
        const char* mentions;
    };
    // Each case spoils a fresh copy in one way, and the write must fail as DocumentInvalid with
    // the old file unchanged and no temporary file left. For example, id 7 added to the third
    // sheet clashes with the list box of the first, a sheet name of 32 letters is one past the 31
    // allowed, and active sheet 0 lies below the first sheet.
    const std::vector<Case> cases = {
        {"no sheets", [](WorkbookDocument& d) { d.sheets.clear(); }, "sheet count 0"},
        {"format index past the table",
         [](WorkbookDocument& d) { d.sheets[0].cells[0].format = 99; }, "format index"},
        {"same cell twice",
         [](WorkbookDocument& d) { d.sheets[0].cells.push_back(d.sheets[0].cells[0]); },
         "second record"},
        {"row 0", [](WorkbookDocument& d) { d.sheets[0].cells[0].row = 0; }, "row 0"},
        {"infinite number",
         [](WorkbookDocument& d) {
             d.sheets[0].cells[0].value =
                 StoredValue::ofNumber(std::numeric_limits<double>::infinity());
         },
         "not finite"},
        {"text not UTF-8",
         [](WorkbookDocument& d) { d.sheets[0].cells[0].value = StoredValue::ofText("\xFF"); },
         "UTF-8"},
        {"sheet name with a colon", [](WorkbookDocument& d) { d.sheets[1].name = "a:b"; },
         "sheet name holds"},
        {"sheet name too long",
         [](WorkbookDocument& d) { d.sheets[1].name = std::string(32, 'x'); }, "longer than 31"},
        {"object id used on two sheets",
         [](WorkbookDocument& d) {
             DrawingObject o;
             o.id = 7;
             d.sheets[2].objects.add(o);
         },
         "id 7 used twice"},
        {"active sheet 0", [](WorkbookDocument& d) { d.activeSheet = 0; }, "active sheet 0"},
        {"fixed rows past the sheet",
         [](WorkbookDocument& d) {
             // Two fixed rows starting at the last row reach past the end of the sheet, which is
             // refused as "FixedRows 2".
             d.sheets[0].view.fixedRow = kMaxRows;
             d.sheets[0].view.fixedRows = 2;
         },
         "FixedRows 2"},
        {"empty name",
         [](WorkbookDocument& d) {
             d.names.push_back({"", "1"});
         },
         "name is empty"},
    };
    for (const Case& c : cases) {
        WorkbookDocument doc = richDocument();
        c.spoil(doc);
        std::string why;
        EXPECT_EQ(errorNumber([&] { writeWorkbookFile(m_path, doc); }, &why),
                  ErrorNumber::DocumentInvalid)
            << c.name << ": " << why;
        EXPECT_NE(why.find(c.mentions), std::string::npos) << c.name << ": " << why;
        // The folder check also shows that validation runs before any temporary file is created.
        expectOldFileIntact(c.name);
    }
}

} // namespace
} // namespace wb
