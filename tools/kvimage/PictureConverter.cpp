/*
 * Turns a picture file into DDS bytes in two steps that share only the decoded ImageBuffer:
 * reading and decoding, then conversion. Conversion brings the pixels into one four-byte layout,
 * blue first, and derives smaller levels from it if asked. Each level is then stored as it is or
 * block-compressed, and the joined result goes behind a header from writeDds. Failures come back
 * as false or an empty result, with the reason in the caller's string where there is one.
 */
#include "kvimage/PictureConverter.h"

#include "core/image/ImageFile.h"
#include "core/util/TextLines.h"
#include "kvimage/DdsWriter.h"
#include "platform/fs/FileSystem.h"

#include <squish.h>

#include <algorithm>
#include <cctype>

namespace kv {

using namespace platform;

namespace {

// Widens before multiplying, so large pictures don't overflow 32 bits. Texel (2, 1) of a picture 4
// wide is at (1 * 4 + 2) * 4 = 24.
size_t texelOffset(int32_t x, int32_t y, int32_t width)
{
    return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
}

// Sides round down but never below 1, so 5 x 1 becomes 2 x 1 and the odd last column is not
// sampled. The four channels are averaged separately; colour is not weighted by alpha.
PictureLevel halved(const PictureLevel& level)
{
    PictureLevel half;
    half.width = std::max(level.width / 2, 1);
    half.height = std::max(level.height / 2, 1);
    half.bgra.resize(static_cast<size_t>(half.width) * static_cast<size_t>(half.height) * 4);
    for (int32_t y = 0; y < half.height; ++y) {
        for (int32_t x = 0; x < half.width; ++x) {
            for (size_t channel = 0; channel < 4; ++channel) {
                int32_t sum = 0;
                for (int32_t dy = 0; dy < 2; ++dy) {
                    for (int32_t dx = 0; dx < 2; ++dx) {
                        // The clamp matters once a side is 1: the second sample would lie outside
                        // the level, so the only column or row is counted twice instead.
                        const int32_t sx = std::min(x * 2 + dx, level.width - 1);
                        const int32_t sy = std::min(y * 2 + dy, level.height - 1);
                        sum += level.bgra[texelOffset(sx, sy, level.width) + channel];
                    }
                }
                // Adding 2 rounds to nearest: a sum of 5 gives 1, a sum of 6 gives 2. The largest
                // sum, 1020, still gives 255.
                half.bgra[texelOffset(x, y, half.width) + channel] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

// libsquish reads red, green, blue, alpha; the levels hold blue first.
std::string compressedLevel(const PictureLevel& level, int flags)
{
    std::vector<uint8_t> rgba(level.bgra);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    // CompressImage writes into a raw buffer without knowing its size, so the string must be sized
    // beforehand with the same dimensions and flags.
    std::string blocks(static_cast<size_t>(squish::GetStorageRequirements(level.width, level.height, flags)), '\0');
    squish::CompressImage(rgba.data(), level.width, level.height, blocks.data(), flags);
    return blocks;
}

} // namespace

std::vector<PictureLevel> pictureLevels(const ImageBuffer& picture, bool chain)
{
    // Declared here because the pointer returned below may refer to it, so it must live as long as
    // image is used.
    ImageBuffer scratch;
    const ImageBuffer* image = unpackedImage(picture, scratch);
    if (image == nullptr || !image->hasPixels() || image->empty())
        return {};
    const int32_t bytesPerPixel = image->bytesPerPixel();
    if (bytesPerPixel != 3 && bytesPerPixel != 4)
        return {};
    PictureLevel first;
    first.width = image->width();
    first.height = image->height();
    first.bgra.resize(static_cast<size_t>(first.width) * static_cast<size_t>(first.height) * 4);
    for (int32_t y = 0; y < first.height; ++y) {
        const uint8_t* row = image->row(y);
        for (int32_t x = 0; x < first.width; ++x) {
            uint8_t* texel = first.bgra.data() + texelOffset(x, y, first.width);
            // Each row is addressed through row(y), so padding between source rows does no harm.
            const uint8_t* pixel = row + static_cast<ptrdiff_t>(x) * bytesPerPixel;
            std::copy_n(pixel, 3, texel);
            texel[3] = bytesPerPixel == 4 ? pixel[3] : uint8_t{0xFF};
        }
    }
    std::vector<PictureLevel> levels;
    levels.push_back(std::move(first));
    // Each level is made from the one before, not from the original. An 8 x 2 picture gives 4 x 1,
    // 2 x 1 and 1 x 1, four levels with the first. halved returns a finished copy before the
    // vector grows, so the reference to the last level stays valid while it is read.
    while (chain && (levels.back().width > 1 || levels.back().height > 1))
        levels.push_back(halved(levels.back()));
    return levels;
}

// On false, format keeps the value it had.
bool parseConversionFormat(std::string_view text, GfxFormat& format)
{
    std::string upper(text);
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "A8R8G8B8")
        format = GFX_FORMAT_A8R8G8B8;
    else if (upper == "DXT1")
        format = GFX_FORMAT_DXT1;
    else if (upper == "DXT5")
        format = GFX_FORMAT_DXT5;
    else
        return false;
    return true;
}

std::string convertToDds(const ImageBuffer& picture, const DdsConversion& conversion, std::string& why)
{
    const GfxFormat format = conversion.format;
    // Checked first because the loop below compresses everything that isn't A8R8G8B8, and any
    // format but DXT1 would be packed as DXT5.
    if (format != GFX_FORMAT_A8R8G8B8 && format != GFX_FORMAT_DXT1 && format != GFX_FORMAT_DXT5) {
        why = "the format must be A8R8G8B8, DXT1 or DXT5";
        return {};
    }
    const std::vector<PictureLevel> levels = pictureLevels(picture, conversion.mips);
    if (levels.empty()) {
        why = "the picture has no pixels";
        return {};
    }
    // Iterative cluster fit: the slowest of libsquish's fits and the closest.
    const int flags = (format == GFX_FORMAT_DXT1 ? squish::kDxt1 : squish::kDxt5) | squish::kColourIterativeClusterFit;
    std::string payload;
    // Levels follow each other from largest to smallest without padding, as DDS expects. A 4 x 4
    // DXT1 picture with mips has levels of 4, 2 and 1 pixels a side, each one 8-byte block, so 24
    // bytes.
    for (const PictureLevel& level : levels) {
        if (format == GFX_FORMAT_A8R8G8B8)
            payload.append(level.bgra.begin(), level.bgra.end());
        else
            payload += compressedLevel(level, flags);
    }
    // The level count comes from the levels really made, so header and payload agree.
    return writeDds({format, levels.front().width, levels.front().height, static_cast<int32_t>(levels.size()), false},
        payload);
}

bool readPictureFile(const std::string& path, ImageBuffer& picture, std::string& why)
{
    // Tested separately because an empty string from the read can't tell a missing file from an
    // empty one.
    if (!platform::fileExists(path)) {
        why = "no file at [" + path + "]";
        return false;
    }
    const std::string bytes = readFileToString(path);
    if (bytes.empty()) {
        why = "[" + path + "] is empty or cannot be read";
        return false;
    }
    if (!decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture, true)) {
        why = "[" + path + "] is no PNG, JPEG or TGA picture the engine can read";
        return false;
    }
    return true;
}

} // namespace kv
