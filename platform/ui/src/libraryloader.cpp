/*
 * Opens a shared library named by an absolute path and looks up one exported symbol, returning
 * either its address or an error text in the result instead of throwing.
 */
#include "libraryloader.h"

#include <dlfcn.h>

namespace ui::detail {

LoadedExport loadExportFromFile(const std::string& libraryPath, const std::string& name) {
    LoadedExport result;
    if (libraryPath.empty() || libraryPath.front() != '/') {
        result.error = "The library \"" + libraryPath +
                       "\" is not named by an absolute path, so it is not loaded.";
        return result;
    }
    // RTLD_NOW resolves every undefined symbol at load, so missing dependencies fail here;
    // RTLD_LOCAL keeps the library's symbols out of later symbol lookups.
    void* handle = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        result.error = "The library \"" + libraryPath +
                       "\" could not be loaded: " + (why ? why : "unknown reason") + ".";
        return result;
    }
    ::dlerror();
    // dlerror was called just before to clear any earlier error; a null address is reported as a
    // missing function.
    void* address = ::dlsym(handle, name.c_str());
    if (address == nullptr) {
        result.error = "The library \"" + libraryPath + "\" has no function \"" + name + "\".";
        return result;
    }
    result.address = address;
    return result;
}

} // namespace ui::detail
