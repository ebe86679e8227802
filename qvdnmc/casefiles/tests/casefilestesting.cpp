#include "casefilestesting.h"

#include "common/testing/programfolder.h"
#include "dnmc/case/recentfiles.h"
#include "wbcore/workbook.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace casetest {

namespace {
constexpr int kClientRow = 9;
constexpr int kClientCol = 3;

void setVersion(wb::Workbook& book, const char* name, double value) {
    const std::string cell = book.DefinedName(name);
    book.NumberSRC(1, dnmc::GetRow(cell), dnmc::GetCol(cell), value);
}
} // namespace

Bench::Bench(const std::string& name) : folder(common::testing::freshFolder(name)) {
    dnmc::CaseContext& ctx = f.ctx;
    fs::create_directories(folder / "program");
    fs::create_directories(folder / "cases");
    // The template the commands see is a copy in the test's own program folder, so that no
    // fault can ever write into the one the build made.
    const fs::path tmpl = folder / "program" / "DNMC.BDF";
    fs::copy_file(common::testing::builtTemplatePath(), tmpl);
    ctx.TemplatePath = tmpl.string();
    ctx.CurrentFile = ctx.TemplatePath;
    ctx.AppFolder = (folder / "program").string() + "/";
    ctx.UserDataFolder = (folder / "cases").string();
    ctx.HelpFile = (folder / "program" / "QVDNMC32.HLP").string();
    ctx.MainFormInitialised = true;

    auto record = [this](std::string what) { calls.push_back(std::move(what)); };
    ctx.calls.UpdateCaption = [this, &ctx] {
        caption = ctx.isUntitled() ? "Dunmarrow - <Untitled>" : "Dunmarrow - " + ctx.CurrentFile;
    };
    ctx.calls.Load = [this, record] {
        record("Load");
        f.load();
    };
    ctx.calls.Show = [record] { record("Show"); };
    ctx.calls.CloseSplash = [record, &ctx] {
        record("CloseSplash");
        ctx.SplashShowing = false;
    };
    ctx.calls.HideTabStrips = [record] { record("HideTabStrips"); };
    ctx.calls.SelectGeneralTab = [record](int tab) {
        record("SelectGeneralTab " + std::to_string(tab));
    };
    ctx.calls.ArmFocusTimer = [record](int ms) { record("ArmFocusTimer " + std::to_string(ms)); };
    ctx.calls.RefreshRecentFileMenu = [record] { record("RefreshRecentFileMenu"); };
    ctx.calls.SetSheetProperties = [record] { record("SetSheetProperties"); };
    ctx.calls.ResetTrustSheets = [record] { record("ResetTrustSheets"); };
    ctx.calls.TrustSheetsRead = [record](const dnmc::TrustBasis& basis) {
        std::string tables;
        for (const auto& [sheet, table] : basis.tables) {
            tables += " " + std::to_string(sheet) + ":" + table;
        }
        record("TrustSheetsRead" + tables);
        return std::vector<dnmc::TrustSheetChange>{};
    };
    ctx.calls.MenuEnableCheck = [record] { record("MenuEnableCheck"); };
    // The main window's closing step: the prompt while the case has changed, Cancel keeps it.
    ctx.calls.Unload = [this, record, &ctx] {
        record("Unload");
        if (ctx.DirtyFlag && files.ProcessDirtyFlag() == "Cancel")
            return;
        ended = true;
    };
    ctx.calls.UpdateCaption();
}

std::string Bench::makeCase(const std::string& fileName, const std::string& client, double major) {
    // One copy of the template serves every case a test makes: each sets the same cells.
    static wb::Workbook book = [] {
        wb::Workbook w;
        int type = 0;
        w.ReadFile(common::testing::builtTemplatePath(), type);
        return w;
    }();
    book.TextSRC(1, kClientRow, kClientCol, client);
    setVersion(book, "dvDataVerMajor", major);
    setVersion(book, "dvDataVerMinor", 0);
    const fs::path path = folder / "cases" / fileName;
    book.WriteFile(path, wb::kFileTypeWorkbook);
    return path.string();
}

std::string Bench::makeFile(const std::string& fileName, const std::string& bytes) {
    const fs::path path = folder / "cases" / fileName;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

void Bench::open(const std::string& path) {
    f.ui.queueFileDialog(path);
    files.mnuFileOpen_Click();
}

void Bench::change(const std::string& text) {
    f.book().TextSRC(1, kClientRow, kClientCol, text);
    f.ctx.DirtyFlag = true;
}

std::string Bench::client() {
    return f.book().TextSRC(1, kClientRow, kClientCol);
}

std::string Bench::clientOnDisk(const std::string& path) {
    wb::Workbook book;
    int type = 0;
    book.ReadFile(path, type);
    return book.TextSRC(1, kClientRow, kClientCol);
}

std::string Bench::fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Bench::recentPaths() const {
    std::vector<std::string> out;
    for (const auto& item : f.ctx.recentFiles) {
        if (item.Visible)
            out.push_back(dnmc::RecentFilePath(item));
    }
    return out;
}

void Bench::setRecent(const std::vector<std::string>& paths) {
    for (std::size_t i = 0; i < f.ctx.recentFiles.size(); ++i) {
        auto& item = f.ctx.recentFiles[i];
        item = {};
        if (i < paths.size())
            item = {"&" + std::to_string(i + 1) + "  " + paths[i], true};
    }
    f.ctx.recentFilesBarVisible = !paths.empty();
}

std::vector<std::string> Bench::messageTexts() const {
    std::vector<std::string> out;
    for (const auto& box : f.ui.messages())
        out.push_back(box.text);
    return out;
}

bool Bench::called(const std::string& what) const {
    return std::find(calls.begin(), calls.end(), what) != calls.end();
}

} // namespace casetest
