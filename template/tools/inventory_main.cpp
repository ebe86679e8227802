// dnmc-template-inventory <source folder> <output file>: reads the template's text source and
// writes the names inventory (NAMES.md). Exit status 1 with the source fault on stderr.
#include "templatesource/inventory.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: dnmc-template-inventory <template folder> <NAMES.md>\n";
        return 2;
    }
    try {
        const auto source = templatesource::readTemplateSource(argv[1]);
        const std::string text = templatesource::renderNamesInventory(source);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::cerr << argv[2] << ": cannot be written\n";
            return 1;
        }
    } catch (const templatesource::SourceError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
