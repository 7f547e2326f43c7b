/*
 * Reads the DDS file of the name whole into memory, for the alpha flags in inspect() and for the
 * texture in load().
 */
#include "render/resource/texture/DXPackedTextureHandler.h"

#include "core/log/Logger.h"

#include <vector>

namespace kv {

void DXPackedTextureHandler::inspect()
{
    const TextureSourceFiles* files = environment().files;
    std::vector<uint8_t> bytes;
    // When the file is missing or cannot be loaded, the flags stay as they are and alpha is not
    // marked as known.
    if (files != nullptr && files->exists(name(), ".dds") && files->load(name(), ".dds", bytes))
        readAlphaInfo(bytes.data(), bytes.size());
}

bool DXPackedTextureHandler::load()
{
    if (texture() != nullptr)
        return true;
    const TextureSourceFiles* files = environment().files;
    if (files == nullptr || !files->exists(name(), ".dds"))
        return logger().error("Missed texture [%s.dds]", name().c_str());
    std::vector<uint8_t> bytes;
    if (!files->load(name(), ".dds", bytes))
        return false;
    return createFromMemory(bytes.data(), bytes.size(),
        (usageFlags() & USAGE_NO_MIP_FILTER) != 0 ? LOAD_NO_MIP_FILTER : 0);
}

} // namespace kv
