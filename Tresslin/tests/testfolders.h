// Scratch folders for the tests: a fresh folder below $DNMC_TEST_TMP, removed afterwards, with
// a folder of a path length the tests choose.
#pragma once

#include "common/testing/tempfolder.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace tresslin::test {

class ScratchFolder : public common::testing::TempFolder {
public:
    ScratchFolder() : TempFolder("tresslin") {}

    /// Makes a folder whose absolute path is exactly length bytes long, from nested
    /// folders of at most 200-byte names.
    std::string folderOfLength(std::size_t length) const {
        std::string path = this->path().string();
        while (path.size() < length) {
            const std::size_t nameLength = std::min<std::size_t>(200, length - path.size() - 1);
            // A one-byte remainder cannot hold "/" and a name: lengthen this step instead.
            const std::size_t rest = length - path.size() - 1 - nameLength;
            path += "/" + std::string(rest == 1 ? nameLength - 1 : nameLength, 'f');
        }
        std::filesystem::create_directories(path);
        return path;
    }
};

} // namespace tresslin::test
