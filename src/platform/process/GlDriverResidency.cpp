/*
 * Walks the shared objects loaded in the process, picks those whose path contains a known Mesa
 * library name, and pins each one so that a later dlclose cannot unmap it. Paths are gathered
 * first and pinned after the walk, so dlopen is not called from inside the loader's iteration.
 */
#include "platform/process/GlDriverResidency.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace kv::platform {

namespace {

bool isDriver(const char* path)
{
    const char* const parts[] = {"_dri.so", "libgallium", "libEGL_mesa", "libGLX_mesa", "libglapi"};
    for (const char* part : parts) {
        if (std::strstr(path, part)) {
            return true;
        }
    }
    return false;
}

// An object without a name, such as the main program, is skipped. Returning 0 keeps the walk
// going; another value would end it.
int collect(dl_phdr_info* info, size_t, void* data)
{
    if (info->dlpi_name && info->dlpi_name[0] != '\0' && isDriver(info->dlpi_name)) {
        static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
    }
    return 0;
}

} // namespace

void glKeepDriverLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(&collect, &drivers);
    for (const std::string& path : drivers) {
        // Already loaded: this only raises the count and forbids unloading;
        // the handle is kept on purpose.
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

} // namespace kv::platform
