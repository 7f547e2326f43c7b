// Texture files made by code for tests, benchmarks and the sample game:
// pictures encoded as JPEG, PNG or TGA by the engine's own encoder, names of
// numbered frame sets, and damaged copies of a written file (cut short,
// lying about sizes and counts) for the tables that check every reader
// refuses them cleanly.
#pragma once

#include "core/image/ImageBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// The picture encoded as IMAGE_FORMAT_TGA, _JPEG or _PNG; "" (logged) when
// encoding fails.
std::string encodedPicture(ImageBuffer& image, int32_t format, int32_t quality = 90);

// A picture with a different colour in each quadrant and alpha falling from
// left to right, so scaling, channel order and alpha show in read-backs.
ImageBuffer quadrantPicture(int32_t width, int32_t height);

// The picture (with alpha) as an A8R8G8B8 DDS file, with every smaller mip
// level down to 1 x 1 (each the average of the four texels it covers) when
// `mipChain`; "" for a picture without alpha or pixels.
std::string ddsPicture(const ImageBuffer& image, bool mipChain);

// "name0000", "name0001", ...: the files of a numbered frame set.
std::string frameName(const std::string& base, int32_t index);

// Frame `frame` of `count` of an animation: the quadrant picture with an
// opaque white band over the frame's share of the width, so each frame of
// a run shows which it is.
ImageBuffer framePicture(int32_t size, int32_t frame, int32_t count);

enum TextureFileType : int32_t {
    TEXTURE_FIXTURE_DDS = 0,
    TEXTURE_FIXTURE_TGA = 1,
    TEXTURE_FIXTURE_PNG = 2,
    TEXTURE_FIXTURE_JPEG = 3,
};

struct DamagedFile {
    std::string what;
    std::string bytes;
};

// Damaged copies of `file` (a file of `type`): cut after the magic, after
// the header and in the middle of the data; for DDS and TGA also with a
// lying width, height or level count.
std::vector<DamagedFile> damagedVariants(const std::string& file, int32_t type);

} // namespace kv
