/*
 * Paints test pictures in memory, turns them into file bytes held in strings, and spoils such
 * bytes on purpose. The quadrant picture is the base for the animation frames, and either can go
 * on to the encoders. The damage step works on finished bytes alone and is told their file type by
 * its caller. Failure shows as a picture without pixels or an empty string, so callers test the
 * result.
 */
#include "kvimage/TextureFixtures.h"

#include "core/image/ImageFile.h"
#include "core/stream/MemoryStream.h"
#include "kvimage/DdsWriter.h"
#include "kvimage/PictureConverter.h"

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

constexpr size_t DDS_HEADER_BYTES = 128;
constexpr size_t TGA_HEADER_BYTES = 18;

// Writes the low byte first: 65536 becomes 00 00 01 00. The file comes in by value, so the
// caller's copy stays whole, and bytes beyond its end are skipped rather than added.
std::string patched32(std::string file, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4 && offset + i < file.size(); ++i)
        file[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return file;
}

std::string patched16(std::string file, size_t offset, uint16_t value)
{
    for (size_t i = 0; i < 2 && offset + i < file.size(); ++i)
        file[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return file;
}

} // namespace

std::string encodedPicture(ImageBuffer& image, int32_t format, int32_t quality)
{
    MemoryStream stream;
    if (encodeImage(image, stream, format, quality) <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(stream.data()), static_cast<size_t>(stream.size()));
}

ImageBuffer quadrantPicture(int32_t width, int32_t height)
{
    ImageBuffer image;
    if (!image.allocate(width, height, true))
        return image;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* pixel = image.row(y);
        for (int32_t x = 0; x < width; ++x, pixel += 4) {
            // Doubling the coordinate avoids rounding half the width: at width 5, column 2 gives 4
            // and stays left, column 3 gives 6 and is right.
            const bool right = x * 2 >= width;
            const bool bottom = y * 2 >= height;
            pixel[0] = bottom ? 0xFF : 0x00;             // blue
            pixel[1] = right ? 0xFF : 0x00;              // green
            pixel[2] = right == bottom ? 0xFF : 0x00;    // red
            // Width 4 gives alphas 255, 170, 85 and 0. The max keeps a picture one pixel wide from
            // dividing by zero; its alpha is 255.
            pixel[3] = static_cast<uint8_t>(255 - (255 * x) / std::max(width - 1, 1));
        }
    }
    return image;
}

ImageBuffer framePicture(int32_t size, int32_t frame, int32_t count)
{
    ImageBuffer image = quadrantPicture(size, size);
    if (!image.hasPixels() || count < 1)
        return image;
    // One frame's end is the next one's start, so rounding leaves no gaps: size 10 in 3 frames
    // gives columns 0-2, 3-5 and 6-9. With more frames than columns some bands are empty.
    const int32_t from = size * frame / count;
    const int32_t to = size * (frame + 1) / count;
    for (int32_t y = 0; y < size; ++y) {
        uint8_t* row = image.row(y);
        for (int32_t x = std::max(from, 0); x < std::min(to, size); ++x)
            std::fill_n(row + static_cast<ptrdiff_t>(x) * 4, 4, uint8_t {0xFF});
    }
    return image;
}

std::string ddsPicture(const ImageBuffer& image, bool mipChain)
{
    if (image.bytesPerPixel() != 4 || !image.hasPixels() || image.isPacked())
        return {};
    std::string why;
    return convertToDds(image, {platform::GFX_FORMAT_A8R8G8B8, mipChain}, why);
}

std::string frameName(const std::string& base, int32_t index)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%04d", index);
    return base + digits;
}

std::vector<DamagedFile> damagedVariants(const std::string& file, int32_t type)
{
    std::vector<DamagedFile> variants;
    variants.push_back({"cut after four bytes", file.substr(0, std::min<size_t>(4, file.size()))});
    // PNG and JPEG get no fixed header length here, so the cut falls at 64 bytes, or at half of a
    // file shorter than 128.
    const size_t header = type == TEXTURE_FIXTURE_DDS ? DDS_HEADER_BYTES
        : type == TEXTURE_FIXTURE_TGA                 ? TGA_HEADER_BYTES
                                                      : std::min<size_t>(64, file.size() / 2);
    variants.push_back({"cut inside the header", file.substr(0, std::min(header / 2, file.size()))});
    variants.push_back({"cut after the header", file.substr(0, std::min(header, file.size()))});
    // A DDS file of 1128 bytes keeps 128 + 500 = 628, so its header still promises the full data.
    variants.push_back({"cut in the middle of the data", file.substr(0, header + (file.size() - header) / 2)});
    if (type == TEXTURE_FIXTURE_DDS) {
        variants.push_back({"a lying height", patched32(file, 12, 0x7FFFFFFF)});
        variants.push_back({"a lying width", patched32(file, 16, 65536)});
        variants.push_back({"a lying level count", patched32(file, 28, 31)});
        variants.push_back({"a zero width", patched32(file, 16, 0)});
    } else if (type == TEXTURE_FIXTURE_TGA) {
        variants.push_back({"a lying width", patched16(file, 12, 0xFFFF)});
        variants.push_back({"a lying height", patched16(file, 14, 0xFFFF)});
        variants.push_back({"a lying image id length", std::string(file).replace(0, 1, 1, '\xFF')});
    }
    return variants;
}

} // namespace kv
