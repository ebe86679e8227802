#include "dnmc/case/testing/casefixture.h"

#include "dnmc/case/newcase.h"

#include <QApplication>
#include <cstdlib>
#include <stdexcept>

namespace dnmc::testing {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "dnmc_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        new QApplication(argc, argv);
    }
}

std::filesystem::path templatePath() {
    const char* bin = std::getenv("DNMC_BIN_DIR");
    if (bin == nullptr) {
        throw std::runtime_error("DNMC_BIN_DIR is not set: run the test through ctest");
    }
    return std::filesystem::path(bin) / "DNMC.BDF";
}

std::filesystem::path scratchFolder(const std::string& name) {
    const char* tmp = std::getenv("DNMC_TEST_TMP");
    const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp/dnmc-test") / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

namespace {
std::unique_ptr<wbview::F1Book> makeBook(ui::UiServices& services) {
    ensureApplication();
    auto book = std::make_unique<wbview::F1Book>(services);
    book->Title("F1Book1");
    return book;
}
} // namespace

CaseFixture::CaseFixture() : m_book(makeBook(ui)), ctx(ui, *m_book) {
    ctx.TemplatePath = templatePath().string();
    ctx.CurrentFile = ctx.TemplatePath;
    ctx.AppFolder = templatePath().parent_path().string() + "/";
    ctx.calls.Load = [this] { load(); };
    load();
}

CaseFixture::~CaseFixture() = default;

wb::Workbook& CaseFixture::workbook() {
    return m_book->workbook();
}

int CaseFixture::load() {
    int fileType = 0;
    m_book->ReadFile(ctx.CurrentFile, fileType);
    ctx.formulaCell = FormulaCellOf(workbook());
    ctx.StateDeathTaxMethod = StateDeathTaxMethodOf(workbook());
    return fileType;
}

int CaseFixture::rowOf(const std::string& name) {
    return GetRow(m_book->DefinedName(name));
}
int CaseFixture::colOf(const std::string& name) {
    return GetCol(m_book->DefinedName(name));
}

} // namespace dnmc::testing
