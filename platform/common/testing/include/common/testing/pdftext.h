// For tests of printed output: the text of each page of a PDF file, as pdftotext (poppler-utils,
// installed by scripts/deps.sh) lays it out.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace common::testing {

namespace detail {
inline std::string commandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return text;
}
} // namespace detail

/// The text of each page of a PDF file in page order (pdftotext -layout), without the empty
/// page text after the last form feed; none when the file is missing or cannot be read.
inline std::vector<std::string> pdfTextPages(const std::filesystem::path& pdf) {
    std::vector<std::string> pages;
    if (!std::filesystem::exists(pdf))
        return pages;
    const std::string text = detail::commandOutput("pdftotext -layout '" + pdf.string() + "' -");
    std::stringstream in(text);
    for (std::string page; std::getline(in, page, '\f');)
        pages.push_back(page);
    if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
        pages.pop_back();
    return pages;
}

/// A word of a PDF page and its box, in points from the page's top-left corner.
struct PdfWord {
    int page = 0; ///< from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};

/// The words of every page of a PDF file with their boxes, as pdftotext -bbox finds them,
/// in page order; none when the file is missing or cannot be read. pdftotext reports the
/// whole of a word, also where the page draws only part of it.
inline std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf) {
    std::vector<PdfWord> words;
    if (!std::filesystem::exists(pdf))
        return words;
    const std::string html = detail::commandOutput("pdftotext -bbox '" + pdf.string() + "' -");
    static const std::regex tag(R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" )re"
                                R"re(xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    int page = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (!m[1].matched) {
            ++page;
            continue;
        }
        std::string text = m[5];
        for (const auto& [entity, character] :
             {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}}) {
            for (auto at = text.find(entity); at != std::string::npos;
                 at = text.find(entity, at + 1))
                text.replace(at, std::string(entity).size(), character);
        }
        words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                         std::move(text)});
    }
    return words;
}

/// The size of each page of a PDF file in points (width, height), in page order, as
/// pdftotext -bbox reads it; none when the file is missing or cannot be read.
inline std::vector<std::pair<double, double>> pdfPageSizes(const std::filesystem::path& pdf) {
    std::vector<std::pair<double, double>> sizes;
    if (!std::filesystem::exists(pdf))
        return sizes;
    const std::string html = detail::commandOutput("pdftotext -bbox '" + pdf.string() + "' -");
    static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), page);
         it != std::sregex_iterator(); ++it) {
        sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    return sizes;
}

} // namespace common::testing
