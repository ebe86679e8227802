// The hive's text form: lossless round trips and damaged files read as far as they are sound.
#include "hive.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>

using settings::detail::Key;
using settings::detail::parseHive;
using settings::detail::serializeHive;

namespace {

/// Every key and value of a hive, one line each, in stored order: key paths, value names,
/// types and data in hex.
std::string dump(const Key& key, const std::string& path = "") {
    // The root gets no section line. Each child appends "\name", so a top-level key A dumps as
    // "[\A]", the form used by the expected strings below.
    std::string out = path.empty() ? "" : "[" + path + "]\n";
    for (const auto& value : key.values()) {
        // An empty name shows as "@", the type in decimal, then the data bytes as lowercase hex.
        out += (value.name.empty() ? "@" : value.name) + " " + std::to_string(value.type) + " ";
        // Four characters hold two hex digits and the zero snprintf adds.
        char byte[4];
        for (std::uint8_t b : value.data) {
            std::snprintf(byte, sizeof byte, "%02x", b);
            out += byte;
        }
        out += "\n";
    }
    for (const auto& child : key.children()) {
        out += dump(*child, path + "\\" + child->name());
    }
    return out;
}

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

/// A string value's data: the text and its terminating zero.
std::vector<std::uint8_t> sz(std::string_view text) {
    auto data = bytes(text);
    data.push_back(0);
    return data;
}

} // namespace

// The tree mixes values the text form shows plainly with ones it cannot, such as a string without
// its zero, a two-byte dword, empty binary data, an unknown type and a key name holding brackets.
// All of them must survive a write and a read unchanged.
TEST(Hive, EveryValueFormRoundTripsExactly) {
    Key root("HKEY_CURRENT_USER");
    Key& app = root.addChild("Software").addChild("QVN").addChild("Dunmarrow");
    app.setValue("", 1, sz("default"));
    app.setValue("Path", 1, sz("C:\\Cases \"2005\""));
    app.setValue("Empty", 1, sz(""));
    app.setValue("NoZero", 1, bytes("written by another program"));
    app.setValue("TwoLines", 1, sz("a\nb"));
    app.setValue("Umlaut", 1,
                 sz("Gr\xC3\xBC\xC3\x9F"
                    "e"));
    app.setValue("State", 4, {0x02, 0x00, 0x00, 0x80});
    app.setValue("ShortDword", 4, {0x01, 0x02});
    std::vector<std::uint8_t> blob(300);
    for (std::size_t i = 0; i < blob.size(); ++i) {
        blob[i] = static_cast<std::uint8_t>(i * 7);
    }
    app.setValue("Blob", 3, blob);
    app.setValue("NoData", 3, {});
    app.setValue("List", 7, bytes(std::string("one\0two\0\0", 9)));
    app.setValue("Expand", 2, sz("%HOME%"));
    app.setValue("Odd type", 0x2a, {0xff});
    root.addChild("Zeta");
    root.addChild("alpha").addChild("]bracket[");
    root.setValue("RootValue", 1, sz("r"));

    std::string text = serializeHive(root);
    auto parsed = parseHive(text, "HKEY_CURRENT_USER");
    // Three checks follow. No line may count as damaged, the parsed tree must match value by
    // value, and writing it again must give the same text byte for byte.
    EXPECT_EQ(parsed.damagedLines, 0u) << text;
    EXPECT_EQ(dump(*parsed.root), dump(root)) << text;
    EXPECT_EQ(serializeHive(*parsed.root), text);

    // The plain forms a person reads and edits.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow]\n"), std::string::npos);
    // The value with an empty name is written as @.
    EXPECT_NE(text.find("@=\"default\"\n"), std::string::npos);
    // The backslash and each quote inside the string are preceded by a backslash.
    EXPECT_NE(text.find("\"Path\"=\"C:\\\\Cases \\\"2005\\\"\"\n"), std::string::npos);
    // The four bytes 02 00 00 80, read little-endian, give 0x80000002, written as eight hex
    // digits.
    EXPECT_NE(text.find("\"State\"=dword:80000002\n"), std::string::npos);
    // The multi-string type keeps its zeros in a hex list, with the type number in parentheses.
    EXPECT_NE(text.find("\"List\"=hex(7):6f,6e,65,00,74,77,6f,00,00\n"), std::string::npos);
    // An unknown type number is written in hex, so 0x2a appears as "2a".
    EXPECT_NE(text.find("\"Odd type\"=hex(2a):ff\n"), std::string::npos);
}

TEST(Hive, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    // The second section differs from the first only in case, so it lands in the same key. Names
    // keep the spelling first seen, while the later "NAME" replaces the data of "Name".
    auto parsed = parseHive("Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Software\\QVN]\n\"Name\"=\"one\"\n\n"
                            "[hkey_current_user\\SOFTWARE\\qvn]\n\"NAME\"=\"two\"\n"
                            "\"Other\"=\"x\"\n",
                            "HKEY_CURRENT_USER");
    EXPECT_EQ(parsed.damagedLines, 0u);
    // The root holds no values and Software holds none, so Software dumps as a bare section line.
    EXPECT_EQ(dump(*parsed.root), "[\\Software]\n[\\Software\\QVN]\n"
                                  "Name 1 74776f00\nOther 1 7800\n");
}

TEST(Hive, DamagedFilesAreReadAsFarAsTheyAreSound) {
    // The header and section use CRLF, so the first case also shows that these line ends are
    // accepted.
    const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
    const std::string good = "[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"ok\"\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t damaged;
        std::string expected;
    };
    // soundA is how the good section dumps: key A with its string "ok" and the zero.
    const std::string soundA = "[\\A]\nv 1 6f6b00\n";
    // Each case adds damage before, inside or after the good section and gives the count of
    // rejected lines it expects. A missing or foreign header counts as one line. When a section
    // line is rejected, the value below it has no key and counts too, hence two for the unclosed
    // and foreign-hive sections.
    const std::vector<Case> cases = {
        {"sound file with CRLF line ends", header + good, 0, soundA},
        {"comments and blank lines", header + "; note\n\n" + good, 0, soundA},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF" + header + good, 0, soundA},
        {"header missing", good, 1, soundA},
        {"header of another kind", "REGEDIT4\n" + good, 1, soundA},
        {"value before any section", header + "\"x\"=\"y\"\n" + good, 1, soundA},
        {"section without closing bracket", header + "[HKEY_CURRENT_USER\\B\n\"x\"=\"y\"\n" + good,
         2, soundA},
        {"section of another hive", header + "[HKEY_LOCAL_MACHINE\\B]\n\"x\"=\"y\"\n" + good, 2,
         soundA},
        {"empty key name", header + "[HKEY_CURRENT_USER\\B\\\\C]\n" + good, 1, soundA},
        {"key name too long",
         header + "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n" + good, 1, soundA},
        {"dword of nine digits", header + good + "\"d\"=dword:000000001\n", 1, soundA},
        {"dword not hex", header + good + "\"d\"=dword:0000001g\n", 1, soundA},
        {"hex byte of one digit", header + good + "\"b\"=hex:01,2,03\n", 1, soundA},
        {"hex with a trailing comma", header + good + "\"b\"=hex:01,\n", 1, soundA},
        {"hex type not a number", header + good + "\"b\"=hex(zz):01\n", 1, soundA},
        {"unterminated string", header + good + "\"s\"=\"open\n", 1, soundA},
        {"unknown escape", header + good + "\"s\"=\"a\\tb\"\n", 1, soundA},
        {"text after the string", header + good + "\"s\"=\"a\" b\n", 1, soundA},
        {"deletion mark of an import file", header + good + "\"s\"=-\n", 1, soundA},
        {"no equals sign", header + good + "\"s\" \"a\"\n", 1, soundA},
        {"continuation at the end of the file", header + good + "\"b\"=hex:01,\\", 1, soundA},
        {"binary junk", header + good + std::string("\0\x01\xff[\x80", 5) + "\n", 1, soundA},
        {"continued hex value", header + good + "\"b\"=hex:01,\\\n  02,\\\n  03\n", 0,
         soundA + "b 3 010203\n"},
        {"later value of one name wins", header + good + "\"V\"=\"new\"\n", 0,
         "[\\A]\nv 1 6e657700\n"},
        {"sound values after damage", header + good + "garbage\n\"w\"=dword:1\n", 1,
         soundA + "w 4 01000000\n"},
    };
    for (const Case& c : cases) {
        auto parsed = parseHive(c.text, "HKEY_CURRENT_USER");
        EXPECT_EQ(parsed.damagedLines, c.damaged) << c.name;
        EXPECT_EQ(dump(*parsed.root), c.expected) << c.name;
    }
}

TEST(Hive, DepthIsBounded) {
    std::string path = "HKEY_CURRENT_USER";
    // Six hundred levels exceed the reader's depth bound. The section is rejected rather than
    // built, so the root gets no children.
    for (int i = 0; i < 600; ++i) {
        path += "\\k";
    }
    auto parsed = parseHive("[" + path + "]\n\"v\"=\"x\"\n", "HKEY_CURRENT_USER");
    EXPECT_EQ(parsed.damagedLines, 3u); // the header, the section, its value
    EXPECT_TRUE(parsed.root->children().empty());
}

TEST(Hive, MutatedFilesNeverBreakTheReader) {
    Key root("HKEY_CURRENT_USER");
    Key& key = root.addChild("Software").addChild("QVN");
    key.setValue("s", 1, sz("text \"q\""));
    key.setValue("d", 4, {1, 2, 3, 4});
    key.setValue("b", 3, std::vector<std::uint8_t>(60, 0xab));
    const std::string text = serializeHive(root);

    // A fixed seed makes every run try the same mutations, so a failure repeats.
    std::mt19937 random(20051);
    for (int round = 0; round < 2000; ++round) {
        std::string mutated = text;
        // Each round makes one to four edits. An edit replaces a byte, erases up to eight, or
        // inserts one of the eight characters that carry meaning in the text form.
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = random() % mutated.size();
            switch (random() % 3) {
            case 0:
                mutated[at] = static_cast<char>(random());
                break;
            case 1:
                mutated.erase(at, 1 + random() % 8);
                break;
            default:
                mutated.insert(at, 1, "[]\\\"=,:\n"[random() % 8]);
                break;
            }
            // An erase can empty the string, and the next random() % mutated.size() would then
            // divide by zero, so one character is put back.
            if (mutated.empty()) {
                mutated = "[";
            }
        }
        // The reader may count any number of damaged lines. The test asks only that the tree it
        // returns writes out to text that reads back with no damage and the same contents.
        auto parsed = parseHive(mutated, "HKEY_CURRENT_USER");
        // Whatever was read writes out and reads back the same.
        std::string again = serializeHive(*parsed.root);
        auto reparsed = parseHive(again, "HKEY_CURRENT_USER");
        // ASSERT ends the loop at the first failure and prints the mutated input that caused it.
        ASSERT_EQ(reparsed.damagedLines, 0u) << mutated;
        ASSERT_EQ(dump(*reparsed.root), dump(*parsed.root)) << mutated;
    }
}
