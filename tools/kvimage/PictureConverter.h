// A picture of one's own made into a DDS texture the engine reads: a PNG,
// JPEG or TGA file decoded by the engine's own readers, written as
// A8R8G8B8 (every pixel as it is) or compressed into DXT1 or DXT5 blocks by
// libsquish, with every smaller mip level down to 1 x 1 when asked.
#pragma once

#include "core/image/ImageBuffer.h"
#include "platform/gfx/GfxFormat.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct DdsConversion {
    platform::GfxFormat format = platform::GFX_FORMAT_A8R8G8B8;
    bool mips = false;
};

// One level of a picture: blue, green, red, alpha bytes row by row (the
// order A8R8G8B8 is stored in).
struct PictureLevel {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bgra;
};

// The picture's pixels as its first level (alpha 255 where it has none),
// then, with `chain`, each smaller level down to 1 x 1, each texel the
// average of the four it covers. Empty for a picture without pixels.
std::vector<PictureLevel> pictureLevels(const ImageBuffer& picture, bool chain);

// "A8R8G8B8", "DXT1" or "DXT5" (any case) as the format it names; false for
// any other text.
bool parseConversionFormat(std::string_view text, platform::GfxFormat& format);

// The picture as a DDS file in the conversion's format; "" with the reason
// in `why` when it cannot be made.
std::string convertToDds(const ImageBuffer& picture, const DdsConversion& conversion, std::string& why);

// Reads a PNG, JPEG or TGA file (told apart by its contents) with alpha;
// false with the reason in `why`.
[[nodiscard]] bool readPictureFile(const std::string& path, ImageBuffer& picture, std::string& why);

} // namespace kv
