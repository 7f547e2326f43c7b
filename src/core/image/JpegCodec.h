// JPEG files through libjpeg (the 6b interface), entirely in memory: saved
// games start with a JPEG screenshot, and exported images may be JPEG.
//
// libjpeg reports errors by a long jump to our own error manager. Every call
// into it happens in a small function of JpegCodec.cpp that sets the jump
// target and holds only plain locals, so no C++ object with a destructor is
// ever jumped over. The library's own messages are meant for a developer and
// go to the debug output, not to the log.
#pragma once

#include "core/memory/RawAllocator.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv {

class DataStream;
class ImageBuffer;

// Compressed JPEG bytes in one block from the raw allocator.
struct JpegBlock {
    std::unique_ptr<uint8_t, RawDeleter> bytes;
    size_t size = 0;
};

// True when the block starts with the JPEG start-of-image marker FF D8.
bool hasJpegSignature(const uint8_t* bytes, size_t size);

// Compresses a 3- or 4-byte image (alpha is dropped; a packed image is
// expanded on the way) at `quality` (1..100) with optimised Huffman tables.
// The work buffer starts at `capacity` bytes, by default max(4 x width x
// height, 1,024), and grows when the library fills it. False with a logged
// error on failure.
[[nodiscard]] bool compressJpeg(const ImageBuffer& image, int32_t quality, JpegBlock& out, size_t capacity = 0);

// compressJpeg, then one write of the whole file to the stream. The bytes
// written (the file's length), or negative with a logged error; the stream
// receives nothing when compressing failed.
[[nodiscard]] int32_t encodeJpeg(const ImageBuffer& image, DataStream& stream, int32_t quality);

// Decodes a JPEG file held in memory into `image`: 3 bytes per pixel, or 4
// with alpha 255 when withAlpha holds. Grey files come out grey in each
// colour. Anything that does not start with FF D8 fails at once; a file the
// library refuses, truncated data included, fails with nothing logged; a
// picture larger than the engine takes fails with a logged error.
[[nodiscard]] bool decompressJpeg(ImageBuffer& image, const uint8_t* bytes, size_t size, bool withAlpha);

} // namespace kv
