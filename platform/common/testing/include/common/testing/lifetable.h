// The life tables of the template (template/lifetables/*.csv: "age,lx", ages 0 to 110), read
// for tests and benchmarks that work out factors on their own to check the program's.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace common::testing {

/// The l(x) column of a life table file, ages 0 to 110, every digit as written. The file is
/// looked for in $DNMC_LIFE_TABLES (which ctest sets), else in `fallbackFolder`. Throws
/// std::runtime_error naming the file when it cannot be read or does not hold 111 ages.
inline std::vector<double> readLifeTable(const std::string& file,
                                         const std::filesystem::path& fallbackFolder = {}) {
    const char* dir = std::getenv("DNMC_LIFE_TABLES");
    const std::filesystem::path path =
        (dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : fallbackFolder) / file;
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open the life table " + path.string());
    std::vector<double> lx;
    std::string line;
    std::getline(in, line); // age,lx
    while (std::getline(in, line)) {
        const auto comma = line.find(',');
        if (comma != std::string::npos)
            lx.push_back(std::stod(line.substr(comma + 1)));
    }
    if (lx.size() != 111)
        throw std::runtime_error(path.string() + ": expected ages 0 to 110");
    return lx;
}

} // namespace common::testing
