/*
 * Turns a TGA file held in memory into an ImageBuffer. readTga parses the header, refuses what the
 * engine cannot hold, then copies top-down packets as they are, unpacks and reverses bottom-up
 * ones through a scratch image, or copies plain rows. The target image is not touched until the
 * header, the size and the pixel data have passed their checks.
 */
#include "core/image/TgaFile.h"

#include "core/image/ImageBuffer.h"
#include "core/log/Logger.h"

#include <cstring>

namespace kv {
namespace {

constexpr size_t HEADER_SIZE = ImageBuffer::HEADER_SIZE;
constexpr uint8_t TOP_DOWN = 0x20;

// Little-endian: the bytes 0x80 0x02 give 128 + 512 = 640. The result lies in 0 to 65535, so a
// width or height is never negative.
int32_t u16At(const uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8);
}

// Copies `height` rows of `stride` bytes so that the first source row becomes
// the last target row.
void copyRowsReversed(const uint8_t* source, uint8_t* target, int32_t height, int32_t stride)
{
    const auto rowBytes = static_cast<size_t>(stride);
    // With a height of 3, source rows 0, 1, 2 land in target rows 2, 1, 0. The two buffers must
    // not overlap, since memcpy does the copying.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(target + static_cast<size_t>(height - 1 - y) * rowBytes, source + static_cast<size_t>(y) * rowBytes,
                    rowBytes);
}

} // namespace

bool parseTgaHeader(const uint8_t* bytes, size_t size, TgaInfo& info)
{
    // This guards every fixed index below, the highest being 17.
    if (!bytes || size < HEADER_SIZE)
        return false;
    // ID length, colour-map type, image type, colour-map first index and length.
    const uint8_t type = bytes[2];
    if (bytes[0] != 0 || bytes[1] != 0 || (type != TGA_TRUE_COLOUR && type != TGA_RLE_TRUE_COLOUR) || bytes[3] != 0 ||
        bytes[4] != 0 || bytes[5] != 0 || bytes[6] != 0)
        return false;
    const uint8_t bits = bytes[16];
    const uint8_t descriptor = bytes[17];
    info.width = u16At(bytes + 12);
    info.height = u16At(bytes + 14);
    // Whole bytes only: 24 bits give 3 and 32 give 4, while 16 give 2, which readTga refuses
    // later.
    info.bytesPerPixel = bits / 8;
    // A 32-bit file counts as having alpha even when its descriptor declares no alpha bits. A
    // 24-bit file declaring 8 of them gets alpha with 3 bytes per pixel, a mismatch readTga
    // refuses.
    info.alpha = (descriptor & 0x0F) == 8 || bits == 32;
    info.rle = type == TGA_RLE_TRUE_COLOUR;
    info.bottomUp = (descriptor & TOP_DOWN) == 0;
    // Points into the caller's bytes, so the info is usable only as long as they are.
    info.pixels = bytes + HEADER_SIZE;
    return true;
}

bool expandTgaRle(const uint8_t* packets, size_t size, uint8_t* out, size_t pixelCount, size_t bytesPerPixel)
{
    size_t read = 0;
    size_t produced = 0;
    // Each packet yields at least one pixel, so the loop ends; a pixelCount of 0 succeeds without
    // reading anything.
    while (produced < pixelCount) {
        if (read >= size)
            return logger().error("TGA run-length data ends after %zu of %zu pixels", produced, pixelCount);
        const uint8_t head = packets[read++];
        // The low seven bits hold the count less one: 0x83 is a run of 4 pixels, 0x02 is 3 literal
        // pixels.
        const size_t n = (head & 0x7Fu) + 1u;
        if (n > pixelCount - produced) {
            return logger().error("TGA run-length packet of %zu pixels runs past the %zu pixels of the image", n,
                                  pixelCount);
        }
        const bool run = (head & 0x80u) != 0;
        const size_t needed = run ? bytesPerPixel : n * bytesPerPixel;
        // read never exceeds size here, so the subtraction cannot wrap. At 3 bytes per pixel a run
        // needs 3 bytes whatever its length, a literal packet of 3 pixels needs 9.
        if (needed > size - read)
            return logger().error("TGA run-length packet needs %zu bytes but only %zu are left", needed, size - read);
        if (out) {
            uint8_t* const target = out + produced * bytesPerPixel;
            if (run) {
                for (size_t i = 0; i < n; ++i)
                    std::memcpy(target + i * bytesPerPixel, packets + read, bytesPerPixel);
            } else {
                std::memcpy(target, packets + read, needed);
            }
        }
        read += needed;
        produced += n;
    }
    return true;
}

bool readTga(const uint8_t* bytes, size_t size, ImageBuffer& image)
{
    TgaInfo info;
    if (!parseTgaHeader(bytes, size, info))
        return false;
    // The rest of the engine handles 3- and 4-byte pixels only, and the alpha
    // flag must agree with them.
    if ((info.bytesPerPixel != 3 && info.bytesPerPixel != 4) || info.alpha != (info.bytesPerPixel == 4)) {
        return logger().error("TGA with %i bits per pixel and descriptor 0x%02X is not supported", bytes[16],
                              bytes[17]);
    }
    if (info.width == 0 || info.height == 0)
        return logger().error("TGA image of %ix%i pixels is empty", info.width, info.height);
    const int64_t pixelBytes = checkedPixelBytes(info.width, info.height, info.bytesPerPixel);
    if (pixelBytes < 0 || !checkedDeclaredSize(info.width, info.height))
        return false;
    const uint32_t alphaFlag = info.alpha ? IMAGE_ALPHA : 0;
    const int32_t stride = info.width * info.bytesPerPixel;
    const size_t dataSize = size - HEADER_SIZE;
    const size_t pixelCount = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);

    if (info.rle) {
        // Checked before anything is allocated, so hostile packets cost nothing.
        if (!expandTgaRle(info.pixels, dataSize, nullptr, pixelCount, static_cast<size_t>(info.bytesPerPixel)))
            return false;
        // Must precede the narrowing to int32_t below.
        if (dataSize > static_cast<size_t>(ImageBuffer::MAX_PIXEL_BYTES))
            return logger().error("TGA run-length data of %zu bytes is larger than the limit", dataSize);
        const auto packedSize = static_cast<int32_t>(dataSize);
        // Packed data has no fixed row length, so the packed size is passed in place of the stride
        // too.
        if (!info.bottomUp) {
            if (!image.setLayout(info.width, info.height, info.bytesPerPixel, alphaFlag | IMAGE_RLE, packedSize,
                                 packedSize))
                return false;
            if (packedSize > 0)
                std::memcpy(image.pixels(), info.pixels, dataSize);
            return true;
        }
        // Packets are counted over the whole image and may cross row ends, so the rows can be
        // reversed only once unpacked.
        ImageBuffer scratch;
        if (!scratch.setLayout(info.width, info.height, info.bytesPerPixel, alphaFlag | IMAGE_RLE, packedSize,
                               packedSize))
            return false;
        std::memcpy(scratch.pixels(), info.pixels, dataSize);
        if (!scratch.decodeRle() ||
            !image.setLayout(info.width, info.height, info.bytesPerPixel, alphaFlag, stride,
                             static_cast<int32_t>(pixelBytes)))
            return false;
        copyRowsReversed(scratch.pixels(), image.pixels(), info.height, stride);
        return true;
    }

    // Only too few bytes are refused; extra ones after the pixels, such as a footer, are ignored.
    if (dataSize < static_cast<size_t>(pixelBytes)) {
        return logger().error("TGA pixel data cut short: %zu of %lld bytes", dataSize,
                              static_cast<long long>(pixelBytes));
    }
    if (!image.setLayout(info.width, info.height, info.bytesPerPixel, alphaFlag, stride,
                         static_cast<int32_t>(pixelBytes)))
        return false;
    if (info.bottomUp)
        copyRowsReversed(info.pixels, image.pixels(), info.height, stride);
    else
        std::memcpy(image.pixels(), info.pixels, static_cast<size_t>(pixelBytes));
    return true;
}

} // namespace kv
