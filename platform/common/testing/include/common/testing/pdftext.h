// For tests of printed output: the text of each page of a PDF file, as pdftotext (poppler-utils,
// installed by scripts/deps.sh) lays it out.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace common::testing {

/// The text of each page of a PDF file in page order (pdftotext -layout), without the empty
/// page text after the last form feed; none when the file is missing or cannot be read.
inline std::vector<std::string> pdfTextPages(const std::filesystem::path& pdf) {
    std::vector<std::string> pages;
    if (!std::filesystem::exists(pdf))
        return pages;
    std::string text;
    if (FILE* pipe = ::popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    std::stringstream in(text);
    for (std::string page; std::getline(in, page, '\f');)
        pages.push_back(page);
    if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
        pages.pop_back();
    return pages;
}

} // namespace common::testing
