// Helpers shared by the QVNSys32 tests: temporary folders under $DNMC_TEST_TMP and file
// writing, through the helpers every layer's tests share.
#pragma once

#include <string>

#include "common/testing/tempfolder.h"

namespace qvnsys {

/// A fresh folder of the tests' own (common::testing::TempFolder), its path as text.
class TempDir {
public:
    explicit TempDir(const std::string& stem)
        : m_folder("qvnsys-" + stem), m_path(m_folder.path().string())
    {
    }

    const std::string& path() const { return m_path; }

private:
    common::testing::TempFolder m_folder;
    std::string m_path;
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    common::testing::writeText(path, bytes);
}

inline std::string readFile(const std::string& path)
{
    return common::testing::readText(path);
}

}  // namespace qvnsys
