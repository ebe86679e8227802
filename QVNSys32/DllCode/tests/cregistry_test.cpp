// Registry reads by full path and the two tree walks over the settings store.
#include "cregistry.h"

#include <memory>

#include "registryfixture.h"

using namespace qvnsys;

namespace {

// Collects the full paths in list order so that a whole walk's order can be compared at once.
std::vector<std::string> paths(const CRegistry& r)
{
    std::vector<std::string> out;
    for (const RegValueEntry& e : r.m_valueList)
        out.push_back(e.fullPath);
    return out;
}

}  // namespace

using CRegistryTest = RegistryTest;

TEST_F(CRegistryTest, ReadsByFullPath)
{
    setString("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults", "RegisteredUser", "Ann Lee");
    setString("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults", "", "default text");
    setDword("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN", "Count", 0x00343332);  // bytes "234\0"
    // A 3000-character string is too long for GetStringValue, so the case below expects its
    // default.
    setValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN", "Long", settings::kRegSz,
             std::string(3000, 'x') + '\0');
    setValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN", "NoZero", settings::kRegBinary, "abc");
    setString("HKEY_CURRENT_USER", "AtRoot", "root value");

    const CRegistry r;
    struct Case {
        const char* path;
        const char* def;
        const char* expected;
    };
    // A trailing separator reads the key's unnamed default value. A lower-case root, HKEY_USERS,
    // and text without a separator all give the default.
    const Case cases[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults\\RegisteredUser", " ", "Ann Lee"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults\\Missing", " ", " "},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\InstallDefaults\\", "", "default text"},
        {"hkey_local_machine\\SOFTWARE\\QVN\\InstallDefaults\\RegisteredUser", "d", "d"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\Count", "", "234"},  // a DWORD's bytes as text
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\Long", "too long", "too long"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\NoZero", "", "abc"},  // bounded by the stored length
        {"HKEY_CURRENT_USER\\AtRoot", "", "root value"},
        {"HKEY_USERS\\X\\Y", "none", "none"},
        {"NoBackslash", "none", "none"},
    };
    for (const Case& c : cases) {
        // out starts as "stale" to show that each read overwrites the output, even when the
        // default is returned.
        std::string out = "stale";
        r.GetStringValue(c.path, c.def, out);
        EXPECT_EQ(out, c.expected) << c.path;
    }
    EXPECT_EQ(r.GetDWordValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\Count", 7), 0x00343332u);
    EXPECT_EQ(r.GetDWordValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\Missing", 7), 7u);

    std::uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(r.GetBinaryValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\NoZero", buffer, 8), 3u);
    // Only the 3 stored bytes are copied, and no terminator is added after them. A value larger
    // than the buffer copies nothing and returns 0.
    EXPECT_EQ(buffer[3], 9);
    EXPECT_EQ(r.GetBinaryValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVN\\Long", buffer, 8), 0u);
}

TEST_F(CRegistryTest, TreeWalksInBothOrders)
{
    const std::string k = "HKEY_CURRENT_USER\\Software\\T";
    setString(k, "k", "own");
    setString(k + "\\A", "a1", "1");
    setString(k + "\\A\\A1", "b", "2");
    setString(k + "\\B", "c", "3");
    // The 4000-byte binary value appears in neither walk's list below.
    setValue(k + "\\B", "huge", settings::kRegBinary, std::string(4000, 'h'));

    CRegistry tree;
    // EnumKeyTreeValues lists the subkeys deepest first, and the key's own value "k" comes last. A
    // completed walk returns 259.
    EXPECT_EQ(tree.EnumKeyTreeValues(k), 259);
    EXPECT_EQ(paths(tree),
              (std::vector<std::string>{k + "\\A\\A1\\b", k + "\\A\\a1", k + "\\B\\c", k + "\\k"}));
    CRegistry below;
    EXPECT_EQ(below.EnumSubkeyValues(k), 259);
    // EnumSubkeyValues leaves out the key's own values and lists each key's values before those of
    // its subkeys.
    EXPECT_EQ(paths(below),
              (std::vector<std::string>{k + "\\A\\a1", k + "\\A\\A1\\b", k + "\\B\\c"}));

    // Enumerations append until the list is cleared.
    EXPECT_EQ(below.EnumValues(k), 259);
    // EnumValues appended "k" to the three entries already listed, giving 4.
    EXPECT_EQ(below.m_valueList.size(), 4u);
    EXPECT_EQ(below.m_valueList.back().type, settings::kRegSz);
    below.ClearValueList();
    EXPECT_TRUE(below.m_valueList.empty());

    // A missing key or an unknown root returns -1 and adds nothing.
    EXPECT_EQ(below.EnumValues(k + "\\Missing"), -1);
    EXPECT_EQ(below.EnumKeyTreeValues("HKEY_NOWHERE\\X"), -1);
    EXPECT_TRUE(below.m_valueList.empty());

    setString(k + "\\D", "", "unnamed");
    below.EnumValues(k + "\\D");
    ASSERT_EQ(below.m_valueList.size(), 1u);
    // An unnamed value's path ends in the separator, the same form GetStringValue reads as a
    // default value.
    EXPECT_EQ(below.m_valueList[0].fullPath, k + "\\D\\");
}
