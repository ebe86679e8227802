// dnmc-template <template folder> <output file>: compiles the template's text source into the
// workbook file DNMC.BDF (file type 5). Exit status 1 with the fault on stderr.
#include "templatesource/compiler.h"

#include <iostream>
#include <wbcore/error.h>
#include <wbcore/workbookfile.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: dnmc-template <template folder> <DNMC.BDF>\n";
        return 2;
    }
    try {
        const auto source = templatesource::readTemplateSource(argv[1]);
        templatesource::buildWorkbook(source).WriteFile(argv[2], wb::kFileTypeWorkbook);
    } catch (const templatesource::SourceError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const wb::WorkbookError& e) {
        std::cerr << "dnmc-template: " << e.description() << " (" << e.number() << ")\n";
        return 1;
    }
    return 0;
}
