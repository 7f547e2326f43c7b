/*
 * Serves Lua files from the resource database: one call lists their names, one finds a script's
 * file name, one loads its text. Each call asks the database anew, and gives an empty list or
 * false while it is not ready.
 */
#include "app/ResourceScriptSources.h"

#include "core/package/ResourceDB.h"
#include "core/stream/MemoryStream.h"

namespace kv {
namespace {

constexpr std::string_view SCRIPT_EXTENSION = ".lua";
// Scripts are looked up under every package mask.
constexpr std::string_view ANY_MASK = "";

} // namespace

std::vector<std::string> ResourceScriptSources::scriptNames()
{
    std::vector<std::string> names;
    if (!resources_.ready())
        return names;
    const FilePackageDBData& packages = resources_.packages();
    const int32_t count = packages.fileCount(SCRIPT_EXTENSION, ANY_MASK);
    for (int32_t i = 0; i < count; ++i) {
        const PackageFileId id = packages.fileAt(SCRIPT_EXTENSION, i, ANY_MASK);
        // An id of 0 means no file, as in the lookups below; such an entry is skipped, so the list
        // can be shorter than count.
        if (id != 0)
            names.push_back(resources_.fileName(id));
    }
    return names;
}

bool ResourceScriptSources::findScript(const std::string& name, std::string& fileName)
{
    if (!resources_.ready())
        return false;
    const PackageFileId id = resources_.packages().find(SCRIPT_EXTENSION, name, ANY_MASK);
    if (id == 0)
        return false;
    // Written only on success; otherwise the caller's string is left alone.
    fileName = resources_.fileName(id);
    return true;
}

bool ResourceScriptSources::readScript(const std::string& name, MemoryStream& text)
{
    if (!resources_.ready())
        return false;
    const PackageFileId id = resources_.packages().find(SCRIPT_EXTENSION, name, ANY_MASK);
    // A script that is not found and one that fails to load both give false.
    return id != 0 && resources_.load(id, text);
}

} // namespace kv
