// Writes DDS texture files for test fixtures and sample data, field by
// field, so no fixture is a hand-made binary blob.
#pragma once

#include "platform/gfx/GfxFormat.h"

#include <string>

namespace kv {

struct DdsDescription {
    platform::GfxFormat format = platform::GFX_FORMAT_A8R8G8B8;
    int32_t width = 0;
    int32_t height = 0;
    int32_t levels = 1;
    bool cube = false;
};

// Header followed by `payload` as it is (every face, every level, in order).
std::string writeDds(const DdsDescription& description, const std::string& payload);

// Sets a little-endian 32-bit field of a written file, for malformed cases.
void patchDds32(std::string& file, size_t offset, uint32_t value);

} // namespace kv
