/*
 * Builds the headless case: the first fixture creates the one Application, each fixture gets a
 * grid titled F1Book1 on its scripted services, and the context is pointed at the built template
 * and loaded. load doubles as calls.Load, so a reload from program code repeats the same read and
 * notes.
 */
#include "dnmc/case/testing/casefixture.h"

#include "common/testing/programfolder.h"
#include "dnmc/case/application.h"
#include "dnmc/case/newcase.h"

namespace dnmc::testing {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "dnmc_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new Application(argc, argv);
    }
}

namespace {
std::unique_ptr<wbview::F1Book> makeBook(ui::UiServices& services) {
    ensureApplication();
    auto book = std::make_unique<wbview::F1Book>(services);
    book->Title("F1Book1");
    return book;
}
} // namespace

// Relies on declaration order: ui precedes m_book, which precedes ctx, so each exists before the
// next one uses it.
CaseFixture::CaseFixture() : m_book(makeBook(ui)), ctx(ui, *m_book) {
    ctx.TemplatePath = common::testing::builtTemplatePath().string();
    ctx.CurrentFile = ctx.TemplatePath;
    ctx.AppFolder = common::testing::programFolder().string() + "/";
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
