// The program's numbered message texts.
#pragma once

#include <string>

namespace dnmc {

/// The message text with this number: 2 to 4 input errors, 5 the save prompt, 6 to 11 file
/// messages, 13 the missing template, 17 the truncated entry, 21 the template's version.
/// Line breaks inside a message are carriage returns ("\r"). An unknown number gives "".
const std::string& LoadResString(int id);

} // namespace dnmc
