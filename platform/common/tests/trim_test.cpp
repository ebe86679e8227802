// Cutting blanks off the ends of a text: which characters go, from which end, and what stays.
#include "common/trim.h"

#include <gtest/gtest.h>

using namespace common;

TEST(Trim, CutsTheGivenBlanksOffTheChosenEndsOnly) {
    struct Case {
        std::string_view text;
        std::string_view blanks;
        std::string_view both, front, back;
    };
    const Case cases[] = {
        {"", kBlanks, "", "", ""},
        {" \t ", kBlanks, "", "", ""},
        {"a", kBlanks, "a", "a", "a"},
        {" \ta b\t ", kBlanks, "a b", "a b\t ", " \ta b"},
        // Blanks inside stay; a line break is no blank unless the set holds it.
        {"\r\n 5 \r\n", kBlanks, "\r\n 5 \r\n", "\r\n 5 \r\n", "\r\n 5 \r\n"},
        {"\r\n 5 \r\n", kWhiteSpace, "5", "5 \r\n", "\r\n 5"},
        {"\v\f x \v\f", kWhiteSpace, "x", "x \v\f", "\v\f x"},
        // Spaces only: a tab is kept.
        {"\tA B\t ", " ", "\tA B\t", "\tA B\t ", "\tA B\t"},
        // Any set: blanks and double quotes.
        {" \"C:\\a b\" ", " \"", "C:\\a b", "C:\\a b\" ", " \"C:\\a b"},
        {std::string_view(" a\0 ", 4), kBlanks, std::string_view("a\0", 2),
         std::string_view("a\0 ", 3), std::string_view(" a\0", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimmed(c.text, c.blanks), c.both) << '"' << c.text << '"';
        EXPECT_EQ(trimmedFront(c.text, c.blanks), c.front) << '"' << c.text << '"';
        EXPECT_EQ(trimmedBack(c.text, c.blanks), c.back) << '"' << c.text << '"';
    }
}
