#include "dnmc/estate/estateentry.h"

#include "common/trim.h"
#include "dnmc/case/entrytext.h"
#include "wbcore/entry.h"

#include <charconv>

namespace dnmc {

namespace {

// Virtual-key codes of the keys the marital path looks at.
namespace Vk {
constexpr int Tab = 9, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40;
}

bool isUp(int key) {
    return key == Vk::Up || key == Vk::PageUp;
}
bool isDown(int key) {
    return key == Vk::Down || key == Vk::PageDown;
}
bool isMovingKey(int key) {
    return key == Vk::Tab || key == Vk::PageUp || key == Vk::PageDown || key == Vk::End ||
           key == Vk::Home || key == Vk::Left || key == Vk::Up || key == Vk::Right ||
           key == Vk::Down;
}

} // namespace

std::optional<std::string> Percent2Entry(std::string_view entry) {
    if (!hasOnlyDigitsAndPoints(entry)) {
        return std::nullopt;
    }
    // The longest leading part that reads as a decimal number: digits, a point, digits.
    std::size_t end = 0;
    while (end < entry.size() && entry[end] != '.') {
        ++end;
    }
    if (end < entry.size()) {
        ++end;
        while (end < entry.size() && entry[end] != '.') {
            ++end;
        }
    }
    const std::string_view number = entry.substr(0, end);
    double value = 0;
    if (number.find_first_of("0123456789") != std::string_view::npos) {
        std::from_chars(number.data(), number.data() + number.size(), value);
    }
    return " " + wb::plainNumberText(value);
}

RefusedEntry DecideRefusedEntry(std::string_view entry, std::string_view validationText) {
    const std::string_view tag = common::trimmed(validationText);
    if (entry.empty() && (tag == "TextErr" || tag == "FractionErr")) {
        return {0, {}}; // an emptied amount clears the cell, which counts as 0
    }
    if (tag == "TextErr") {
        return {2, {}};
    }
    if (tag == "FractionErr") {
        return {3, {}};
    }
    if (tag == "Percent2") {
        if (std::optional<std::string> taken = Percent2Entry(entry)) {
            return {0, *taken};
        }
        return {4, {}};
    }
    return {0, std::string(entry)};
}

MaritalKey MaritalKeyDown(int row, int col, int keyCode) {
    using Action = MaritalKey::Action;
    constexpr int E = 5, F = 6;
    // The path's own moves; a key that matches none falls to the row's rule below.
    if (row == 121 && col == F && (isDown(keyCode) || keyCode == Vk::Tab)) {
        return {Action::MoveTo, 122, F};
    }
    if (row == 128 && col == F && isDown(keyCode)) {
        return {Action::MoveTo, 132, E};
    }
    if (row == 132 && col == E && isUp(keyCode)) {
        return {Action::MoveTo, 128, F};
    }
    if (row == 134 && col == E && isDown(keyCode)) {
        return {Action::MoveTo, 137, F};
    }
    if (row == 137 && col == F && isUp(keyCode)) {
        return {Action::MoveTo, 134, E};
    }
    if (row == 121 || row == 137) {
        // The path's ends: no other way out, but the cells stay typeable.
        return {isMovingKey(keyCode) ? Action::Drop : Action::Pass};
    }
    if (isUp(keyCode)) {
        return {Action::SendEnter, 0, 0, "+{ENTER}"};
    }
    if (isDown(keyCode)) {
        return {Action::SendEnter, 0, 0, "{ENTER}"};
    }
    return {};
}

} // namespace dnmc
