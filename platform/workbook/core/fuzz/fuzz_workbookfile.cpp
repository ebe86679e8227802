// libFuzzer target for the workbook file reader, all the way into a workbook: any bytes must
// give a document or one WorkbookError, never a crash, a hang or unbounded memory. A document
// that was read must build a workbook (or be refused with a WorkbookError), the workbook's own
// document must be one a file can hold, and that file must read back to it.
//
// A mutated version-2 file mostly fails its checksum before its payload is read, so a file
// whose header line has the shape of version 2 on is read a second time with the size and
// checksum of the payload it carries: mutations of the payload then reach its decoder.
#include "wbcore/error.h"
#include "wbcore/workbook.h"
#include "wbcore/workbookfile.h"
#include "workbookfile_parts.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void readAndSave(std::string_view bytes) {
    wb::WorkbookFile file;
    try {
        file = wb::decodeWorkbookFile(bytes);
    } catch (const wb::WorkbookError&) {
        return;
    }
    // Whatever was accepted is sound, so it can be saved, and the save reads back equal.
    if (!(wb::decodeWorkbookFile(wb::encodeWorkbookFile(file.document)).document == file.document))
        std::abort();

    wb::WorkbookDocument saved;
    try {
        saved = wb::Workbook::fromDocument(file.document).toDocument();
    } catch (const wb::WorkbookError&) {
        return; // a formula or a name the workbook does not take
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
}

// The bytes with the header line's size and checksum made those of the payload after it, the
// version kept as it stands; empty when the header line has not the shape of version 2 on.
std::string withRepairedHeader(std::string_view bytes) {
    if (!bytes.starts_with(wb::kWorkbookMagic))
        return {};
    const std::size_t eol = bytes.find('\n');
    if (eol == std::string_view::npos)
        return {};
    const std::string_view line =
        bytes.substr(wb::kWorkbookMagic.size(), eol - wb::kWorkbookMagic.size());
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return {}; // version 1: no size, no checksum
    const std::string_view payload = bytes.substr(eol + 1);
    std::string repaired(wb::kWorkbookMagic);
    repaired += line.substr(0, blank);
    repaired += ' ' + std::to_string(payload.size()) + ' ';
    char checksum[9];
    std::snprintf(checksum, sizeof checksum, "%08x",
                  wb::fileformat::crc32c(payload, wb::fileformat::crc32c(repaired)));
    repaired += checksum;
    repaired += '\n';
    repaired += payload;
    return repaired;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readAndSave(bytes);
    const std::string repaired = withRepairedHeader(bytes);
    if (!repaired.empty() && repaired != bytes)
        readAndSave(repaired);
    return 0;
}
