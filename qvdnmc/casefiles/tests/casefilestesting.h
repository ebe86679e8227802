// A case-file test bench: CaseFiles on the case fixture, with the main window's calls recorded
// the way frmMain answers them, and case files made to order in a folder of the test's own.
#pragma once

#include "dnmc/case/testing/casefixture.h"
#include "dnmc/case/version.h"
#include "dnmc/casefiles/casefiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace casetest {

namespace fs = std::filesystem;

/// The caption of an untitled case.
inline const std::string kUntitled = "Dunmarrow - <Untitled>";

class Bench {
public:
    /// A fresh folder named after the test; AppFolder (with a copy of the template, which is
    /// TemplatePath) and UserDataFolder lie inside it.
    explicit Bench(const std::string& name);

    dnmc::testing::CaseFixture f;
    dnmc::CaseFiles files{f.ctx};
    fs::path folder;

    /// The caption as frmMain's UpdateCaption sets it from CurrentFile.
    std::string caption;
    /// The calls the commands made into the main window and the other subsystems, in order
    /// ("Load", "SelectGeneralTab 0", "ArmFocusTimer 10", ...).
    std::vector<std::string> calls;
    /// The main window was unloaded (its closing step went through).
    bool ended = false;

    /// Writes a case file: the template with `client` in the client cell C9 and the data
    /// version `major` (and minor 0). Returns its path.
    std::string makeCase(const std::string& fileName, const std::string& client,
                         double major = dnmc::kVersionMajor);
    /// Writes a file of the given bytes.
    std::string makeFile(const std::string& fileName, const std::string& bytes);
    /// Opens `path` through File > Open as the user would, answering nothing else.
    void open(const std::string& path);
    /// Types a change into the case (client cell) and flags it, as an edit does.
    void change(const std::string& client = "changed");
    /// The client cell C9 of the case on view.
    std::string client();
    /// The client cell of a case file on disk.
    static std::string clientOnDisk(const std::string& path);
    /// The bytes of a file.
    static std::string fileBytes(const std::string& path);
    /// The recent-file paths, most recent first.
    std::vector<std::string> recentPaths() const;
    /// Fills the recent-file list with these paths, as the start-up does from the settings.
    void setRecent(const std::vector<std::string>& paths);
    /// Texts of every message box shown so far.
    std::vector<std::string> messageTexts() const;
    /// Whether a call was made.
    bool called(const std::string& what) const;
};

} // namespace casetest
