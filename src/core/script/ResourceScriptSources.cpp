/*
 * Answers the script engine's requests for script names, file names and text by querying the
 * resource database for .lua files. The same extension and mask go into every query, so listing,
 * finding and reading all work on one set of files.
 */
#include "core/script/ResourceScriptSources.h"

#include "core/package/ResourceDB.h"

#include <utility>

namespace kv {

namespace {

constexpr const char* SCRIPT_EXTENSION = ".lua";

} // namespace

ResourceScriptSources::ResourceScriptSources(ResourceDB& db, std::string mask) : db_(db), mask_(std::move(mask)) {}

std::vector<std::string> ResourceScriptSources::scriptNames()
{
    std::vector<std::string> names;
    const FilePackageDBData& packages = db_.packages();
    const int32_t count = packages.fileCount(SCRIPT_EXTENSION, mask_);
    for (int32_t i = 0; i < count; ++i) {
        const PackageFileId id = packages.fileAt(SCRIPT_EXTENSION, i, mask_);
        // An index can come back without a file; skipping it means the list may be shorter than
        // count.
        if (id != NO_PACKAGE_FILE)
            names.push_back(db_.fileName(id));
    }
    return names;
}

bool ResourceScriptSources::findScript(const std::string& name, std::string& fileName)
{
    const PackageFileId id = db_.packages().find(SCRIPT_EXTENSION, name, mask_);
    if (id == NO_PACKAGE_FILE)
        return false;
    fileName = db_.fileName(id);
    return true;
}

bool ResourceScriptSources::readScript(const std::string& name, MemoryStream& text)
{
    return db_.loadByMask(name, SCRIPT_EXTENSION, mask_, text);
}

} // namespace kv
