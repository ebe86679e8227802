// libFuzzer target for the workbook file reader, all the way into a workbook: any bytes must
// give a document or one WorkbookError, never a crash, a hang or unbounded memory. A document
// that was read must build a workbook (or be refused with a WorkbookError), the workbook's own
// document must be one a file can hold, and that file must read back to it.
#include "wbcore/error.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    wb::WorkbookFile file;
    try {
        file = wb::decodeWorkbookFile(bytes);
    } catch (const wb::WorkbookError&) {
        return 0;
    }
    // Whatever was accepted is sound, so it can be saved, and the save reads back equal.
    if (!(wb::decodeWorkbookFile(wb::encodeWorkbookFile(file.document)).document == file.document))
        std::abort();

    wb::WorkbookDocument saved;
    try {
        saved = wb::Workbook::fromDocument(file.document).toDocument();
    } catch (const wb::WorkbookError&) {
        return 0; // a formula or a name the workbook does not take
    }
    std::string again;
    try {
        again = wb::encodeWorkbookFile(saved);
    } catch (const wb::WorkbookError& e) {
        std::fprintf(stderr, "a workbook read from a file cannot be saved: %s\n",
                     e.description().c_str());
        std::abort();
    }
    if (!(wb::decodeWorkbookFile(again).document == saved))
        std::abort();
    return 0;
}
