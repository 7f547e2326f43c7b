// The engine's own TGA reader: uncompressed (type 2) and run-length (type 10)
// true-colour files of 24 or 32 bits, either row order. No image ID, colour
// map or footer is read. The writer is ImageBuffer::writeTgaHeader followed by
// the image's buffer as it is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

class ImageBuffer;

enum TgaImageType : uint8_t {
    TGA_TRUE_COLOUR = 2,
    TGA_RLE_TRUE_COLOUR = 10,
};

// The parsed header of a TGA file.
struct TgaInfo {
    int32_t width = 0;
    int32_t height = 0;
    bool alpha = false;
    bool rle = false;
    int32_t bytesPerPixel = 0;
    bool bottomUp = false;
    const uint8_t* pixels = nullptr; // the first byte after the 18-byte header
};

// Recognises a TGA file: at least 18 bytes whose first seven are those of a
// type-2 or type-10 file without image ID or colour map. Silent; false for
// anything else, which the image decoder then tries as JPEG.
[[nodiscard]] bool parseTgaHeader(const uint8_t* bytes, size_t size, TgaInfo& info);

// Reads a whole TGA file into `image`. Bottom-up files come out top-down; a
// top-down run-length file stays packed (IMAGE_RLE) with exactly the bytes
// after the header. Anything but 24 or 32 bits per pixel, an empty or too
// large image, and pixel data that runs short are refused with a logged error.
[[nodiscard]] bool readTga(const uint8_t* bytes, size_t size, ImageBuffer& image);

// Expands TGA run-length packets into pixelCount pixels of bytesPerPixel
// bytes at `out`, or only checks them when `out` is null. Packets that run
// short of pixelCount pixels or past the last one fail with a logged error
// (`out` then holds undefined bytes); bytes after the last pixel are ignored.
[[nodiscard]]
bool expandTgaRle(const uint8_t* packets, size_t size, uint8_t* out, size_t pixelCount, size_t bytesPerPixel);

} // namespace kv
