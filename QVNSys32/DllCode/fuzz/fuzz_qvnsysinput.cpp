// Fuzz target: the support library's readers of the product folder's text files (the
// manifest, QVNSysIn.txt's sections and the report header template) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "manifest.h"
#include "supportreport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)qvnsys::ParseManifest(text);
    (void)qvnsys::ReadSectionLines(text, "[Registry Entries]");
    (void)qvnsys::ReadPathSectionsText(text, qvnsys::PathBases{"/opt/", "/opt/product/", "", ""});
    (void)qvnsys::SupportReport::FillHeaderTemplate(std::string(text), "user", "company");
    return 0;
}
