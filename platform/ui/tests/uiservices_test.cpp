// The interface's helpers: keystroke strings, file dialog filters and default extensions, and
// the default button of a message box.
#include "uiservices/uiservices.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(KeyStrings, ParseTable) {
    struct Case {
        const char* keys;
        std::vector<KeyStroke> expected;
    };
    const Case cases[] = {
        {"{ENTER}", {{13}}},
        {"+{ENTER}", {{13, 0, true}}},
        {"{TAB}", {{9}}},
        {"~", {{13}}},
        {"^{F9}", {{120, 0, false, true}}},
        {"%{DOWN}", {{40, 0, false, false, true}}},
        {"aB1.", {{'A', 'a'}, {'B', 'B', true}, {'1', '1'}, {0, '.'}}},
        {"{+}{{}", {{0, '+'}, {0, '{'}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseKeys(c.keys), c.expected) << c.keys;
    }
    for (const char* bad : {"{ENTR}", "{ENTER", "+", "{F13}", "\xC3\xA9"}) {
        EXPECT_THROW(parseKeys(bad), std::invalid_argument) << bad;
    }
}

TEST(FileDialogHelpers, FiltersAndDefaultExtensions) {
    auto filters = parseFilter("DNMC Worksheet | *.dnm");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].description, "DNMC Worksheet");
    EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.dnm"});
    filters = parseFilter("Tables|*.dnt|Everything|*.dnm; *.dnt |Orphan");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.dnm", "*.dnt"}));
    EXPECT_TRUE(parseFilter("").empty());

    struct Case {
        const char* path;
        const char* ext;
        const char* expected;
    };
    const Case cases[] = {
        {"/cases/smith", "dnm", "/cases/smith.dnm"},
        {"/cases/smith.dnm", "dnm", "/cases/smith.dnm"},
        {"/cases/smith.txt", "dnm", "/cases/smith.txt"},
        {"/cases.old/smith", "dnm", "/cases.old/smith.dnm"},
        {"/cases/smith", "", "/cases/smith"},
        {"/cases/", "dnm", "/cases/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withDefaultExtension(c.path, c.ext), c.expected) << c.path;
    }
}

TEST(MessageBoxes, TheDefaultButtonIsTheOneNamedOrElseTheFirst) {
    struct Case {
        Buttons buttons;
        DefaultButton defaultButton;
        Answer expected;
    };
    const Case cases[] = {
        {Buttons::YesNo, DefaultButton::First, Answer::Yes},
        {Buttons::YesNo, DefaultButton::Second, Answer::No},
        {Buttons::YesNoCancel, DefaultButton::Third, Answer::Cancel},
        {Buttons::RetryCancel, DefaultButton::Second, Answer::Cancel},
        {Buttons::OK, DefaultButton::Second, Answer::OK}, // past the buttons: the first
    };
    for (const Case& c : cases) {
        MessageBox box{"Sure?", "Dunmarrow", c.buttons, Icon::None, c.defaultButton};
        EXPECT_EQ(defaultAnswer(box), c.expected) << int(c.buttons) << " " << int(c.defaultButton);
    }
}
