// The built program folder (build/bin) and the template workbook the build compiles into it,
// for the tests and benchmarks of every layer that read them.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace common::testing {

/// The built program folder: $DNMC_BIN_DIR, which ctest sets, else the program folder of the
/// build the test or benchmark belongs to (a benchmark runs without ctest).
inline std::filesystem::path programFolder() {
    const char* bin = std::getenv("DNMC_BIN_DIR");
    return bin != nullptr && *bin != '\0' ? std::filesystem::path(bin)
                                          : std::filesystem::path(DNMC_BUILT_PROGRAM_FOLDER);
}

/// The built template workbook DNMC.BDF in the program folder.
inline std::filesystem::path builtTemplatePath() {
    return programFolder() / "DNMC.BDF";
}

} // namespace common::testing
