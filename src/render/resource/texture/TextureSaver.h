// Writes a texture's top level (or a surface) as a PNG file into memory, for
// the screenshots saved games show. Render targets are
// read back through a system-memory copy; other textures are locked.
#pragma once

#include "core/stream/MemoryStream.h"
#include "platform/gfx/GfxDevice.h"

namespace kv {

class TextureSaver {
public:
    // False when the texture cannot be read or encoded; `png` then holds
    // nothing useful.
    [[nodiscard]] static bool saveToPng(platform::GfxDevice& device, platform::GfxTexture& texture, MemoryStream& png);
    // The same for one surface: a render target (the back buffer too) or a
    // lockable surface.
    [[nodiscard]]
    static bool saveSurfaceToPng(platform::GfxDevice& device, platform::GfxSurface& surface, MemoryStream& png);
};

} // namespace kv
