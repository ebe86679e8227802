// The state tax table file format: the bytes Save writes, what the reader takes (old files
// included), awkward entries that must come back whole, and every fault the reader names.
#include "common/testing/tempfolder.h"
#include "dnmc/case/programerror.h"
#include "dnmc/estate/statetablefile.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace dnmc {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
    return common::testing::freshFolder(fs::path("statetablefile") / name);
}

using common::testing::readText;
using common::testing::writeText;

std::string faultOf(std::string_view bytes) {
    try {
        ParseStateTableFile(bytes);
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.number(), RunTimeError::BadFileContent);
        return error.description();
    }
    return "";
}

TEST(StateTableFile, SaveWritesOneQuotedLinePerRowWithCrLf) {
    const std::vector<StateTableRow> rows = {
        {"0", "0.008", "0"}, {"100000", "0.016", "=E52+(C53-C52)*D52"}, {"500000", "", "abc"}};
    EXPECT_EQ(FormatStateTableFile(rows), "\"0\",\"0.008\",\"0\"\r\n"
                                          "\"100000\",\"0.016\",\"=E52+(C53-C52)*D52\"\r\n"
                                          "\"500000\",\"\",\"abc\"\r\n");
}

TEST(StateTableFile, ReaderTakesFieldsInOrderHoweverTheLinesSpreadThem) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<StateTableRow> rows;
    };
    const std::vector<Case> cases = {
        {"as written",
         "\"0\",\"0.008\",\"0\"\r\n\"1\",\"2\",\"3\"\r\n",
         {{"0", "0.008", "0"}, {"1", "2", "3"}}},
        {"no line end at the end", "\"0\",\"1\",\"2\"", {{"0", "1", "2"}}},
        {"LF and lone CR line ends",
         "\"0\",\"1\"\n\"2\"\r\"3\",\"4\",\"5\"\n",
         {{"0", "1", "2"}, {"3", "4", "5"}}},
        {"six fields on a line",
         "\"0\",\"1\",\"2\",\"3\",\"4\",\"5\"\r\n",
         {{"0", "1", "2"}, {"3", "4", "5"}}},
        {"unquoted fields lose their outer blanks", " 0 , 0.5,\t=C52 \r\n", {{"0", "0.5", "=C52"}}},
        {"blanks around quotes", " \"0\" ,\"1\"  , \"2\"\r\n", {{"0", "1", "2"}}},
        {"a comma ending a line leaves an empty field", "\"0\",\"1\",\r\n", {{"0", "1", ""}}},
        {"lines of blanks hold no field", "\r\n  \r\n\"0\",\"1\",\"2\"\r\n\r\n", {{"0", "1", "2"}}},
        {"quotes inside quotes, commas and line breaks",
         "\"Rate \"\"A\"\"\",\"a,b\",\"two\r\nlines\"\r\n",
         {{"Rate \"A\"", "a,b", "two\r\nlines"}}},
        {"Windows-1252 characters",
         "\"\x80 5\",\"caf\xE9\",\"\x93q\x94\"\r\n",
         {{"\u20AC 5", "caf\u00E9", "\u201Cq\u201D"}}},
        // An editor's UTF-8 byte order mark is no part of the first field; later on, its bytes
        // are Windows-1252 text like any other.
        {"a UTF-8 byte order mark at the start",
         "\xEF\xBB\xBF\"0\",\"0.008\",\"0\"\r\n",
         {{"0", "0.008", "0"}}},
        {"a byte order mark before an unquoted field",
         "\xEF\xBB\xBF"
         "0,1,2",
         {{"0", "1", "2"}}},
        {"the same bytes later on",
         "\"0\",\"\xEF\xBB\xBF\",\"0\"",
         {{"0", "\u00EF\u00BB\u00BF", "0"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseStateTableFile(c.bytes), c.rows) << c.name;
    }
}

TEST(StateTableFile, AwkwardEntriesComeBackWhole) {
    const std::vector<StateTableRow> rows = {
        {"", "\"", "\"\""},
        {"a,b", " leading and trailing ", "line\nbreak"},
        {"CR LF\r\ninside", "\u20AC \u00FF \u0152", "=E52+(C53-C52)*D52"},
        {"1E+20", "-0.5", "tab\tinside"},
    };
    EXPECT_EQ(ParseStateTableFile(FormatStateTableFile(rows)), rows);

    const fs::path path = scratch("roundtrip") / "awkward.dnt";
    WriteStateTableFile(path, rows);
    EXPECT_EQ(ReadStateTableFile(path), rows);
}

TEST(StateTableFile, EntriesThatNoTableFileHoldsAreRefusedBySave) {
    for (const char* text : {"\u6F22", "nul\x01", "\xFF\xFE"}) {
        try {
            FormatStateTableFile({{"0", "0", "0"}, {"0", text, "0"}});
            ADD_FAILURE() << text;
        } catch (const ProgramError& error) {
            EXPECT_EQ(error.description(),
                      "row 2, column 2 holds a character that a table file cannot hold");
        }
    }
}

TEST(StateTableFile, ReaderFaults) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"empty", "", "it holds no table rows"},
        {"blank lines only", "\r\n \r\n", "it holds no table rows"},
        {"ends inside a row", "\"0\",\"0\",\"0\"\r\n\"1\",\"2\"\r\n",
         "it ends inside a row: its last row has 2 of the three fields"},
        {"binary", std::string("\"0\",\"0\",\"0\"\r\n\0\x01\x02", 16),
         "it is not a table file: byte 14 is not text"},
        {"undefined Windows-1252 byte", "\"0\",\"\x81\",\"0\"",
         "it is not a table file: byte 6 is not text"},
        {"a byte order mark alone", "\xEF\xBB\xBF", "it holds no table rows"},
        // Bytes are counted as in the file, the byte order mark's included.
        {"binary after a byte order mark", std::string("\xEF\xBB\xBF\x01", 4),
         "it is not a table file: byte 4 is not text"},
        {"a byte order mark is no part of the line's length",
         "\xEF\xBB\xBF"
         "0,0," +
             std::string(4092, '1'),
         ""},
        {"unclosed quote", "\"0\",\"0\",\"0\"\r\n\"1\",\"2\",\"3\r\n",
         "the quoted field that begins on line 2 has no closing quote"},
        {"text after a closing quote", "\"0\",\"0\"x,\"0\"",
         "line 1 has text after a closing quote"},
        {"a line too long", "\"0\",\"0\",\"" + std::string(5000, '1') + "\"\r\n",
         "line 1 is longer than 4096 characters"},
        {"too many rows",
         [] {
             std::string bytes;
             for (std::size_t i = 0; i <= kStateTableFileMaxRows; ++i) {
                 bytes += "\"0\",\"0\",\"0\"\r\n";
             }
             return bytes;
         }(),
         "it holds more than 1000 rows"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(faultOf(c.bytes), c.fault) << c.name;
    }
}

TEST(StateTableFile, FilesThatCannotBeReadOrAreTooLarge) {
    const fs::path folder = scratch("faults");
    try {
        ReadStateTableFile(folder / "missing.dnt");
        ADD_FAILURE();
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.number(), RunTimeError::FileAccess);
        EXPECT_EQ(error.description(), "it cannot be opened (No such file or directory)");
    }
    try {
        ReadStateTableFile(folder);
        ADD_FAILURE();
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.description(), "it is not an ordinary file");
    }
    const fs::path large = folder / "large.dnt";
    writeText(large, std::string(kStateTableFileMaxBytes + 1, '\n'));
    try {
        ReadStateTableFile(large);
        ADD_FAILURE();
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.description(), "it is larger than a table file can be (1048576 bytes)");
    }
}

TEST(StateTableFile, SaveReplacesAFileWholeAndKeepsItsPermissions) {
    const fs::path folder = scratch("save");
    const fs::path path = folder / "table.dnt";
    writeText(path, "old");
    ::chmod(path.c_str(), 0640);
    WriteStateTableFile(path, {{"0", "1", "2"}});
    EXPECT_EQ(readText(path), "\"0\",\"1\",\"2\"\r\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Nothing is left behind beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // A refused entry writes nothing at all, and a folder that does not exist is reported.
    EXPECT_THROW(WriteStateTableFile(path, {{"\u6F22", "1", "2"}}), ProgramError);
    EXPECT_EQ(readText(path), "\"0\",\"1\",\"2\"\r\n");
    try {
        WriteStateTableFile(folder / "no" / "table.dnt", {{"0", "1", "2"}});
        ADD_FAILURE();
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.number(), RunTimeError::FileAccess);
        EXPECT_EQ(error.description(),
                  "creating a temporary file in its folder failed (No such file or directory)");
    }
}

} // namespace
} // namespace dnmc
