/*
 * Finds a texture source by name and extension in the packages of the resource database and copies
 * its bytes out.
 */
#include "render/resource/texture/PackageTextureFiles.h"

#include "core/package/ResourceDB.h"
#include "core/stream/MemoryStream.h"

namespace kv {

bool PackageTextureFiles::exists(std::string_view name, std::string_view extension) const
{
    return context_.database.packages().find(extension, name, "") != NO_PACKAGE_FILE;
}

bool PackageTextureFiles::load(std::string_view name, std::string_view extension, std::vector<uint8_t>& bytes) const
{
    // Emptied before the lookup, so a missing file or a failed read leaves no bytes of an earlier
    // texture.
    bytes.clear();
    const PackageFileId id = context_.database.packages().find(extension, name, "");
    if (id == NO_PACKAGE_FILE)
        return false;
    MemoryStream stream;
    if (!context_.database.load(id, stream))
        return false;
    bytes.assign(stream.data(), stream.data() + stream.size());
    return true;
}

} // namespace kv
