// Image fixtures made by code: pattern pictures, and writers for the files the
// engine itself does not write (TGA headers of any kind and run-length
// packets, PNGs of any colour type and depth, grey and CMYK JPEGs).
#pragma once

#include "core/image/ImageBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

using Bytes = std::vector<uint8_t>;

// width x height pixels of `channels` bytes, rows top-down, no two
// neighbouring rows or columns alike; smooth enough for JPEG to keep.
Bytes patternPixels(int32_t width, int32_t height, int32_t channels);
// An unpacked image holding `pixels` (3 or 4 bytes each, B, G, R (A)).
ImageBuffer imageOf(int32_t width, int32_t height, int32_t bytesPerPixel, const Bytes& pixels);
// The image's pixel block.
Bytes pixelsOf(const ImageBuffer& image);
// The rows in reverse order.
Bytes flipRows(const Bytes& pixels, int32_t height);
// The colour (0xRRGGBB) of the picture at a point, given as a share of its
// width and height.
uint32_t rgbAt(const ImageBuffer& picture, double x, double y);

inline const uint8_t* dataOf(const std::string& bytes)
{
    return reinterpret_cast<const uint8_t*>(bytes.data());
}

struct TgaHeaderFields {
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t type = 2;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntrySize = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bits = 24;
    uint8_t descriptor = 0x20;
};
// The 18 header bytes followed by `data`.
std::string tgaFile(const TgaHeaderFields& header, const Bytes& data);
// TGA run-length packets for the pixels: runs of equal pixels become run
// packets, the rest raw packets, at most 128 pixels each.
Bytes rlePackets(const Bytes& pixels, int32_t bytesPerPixel);

// A PNG written with libpng: `rows` holds height rows of the PNG's own row
// bytes, samples in PNG order (R, G, B, A; 16-bit samples big-endian).
struct PngSample {
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = 2;
    int bitDepth = 8;
    bool interlaced = false;
    Bytes rows;
};
std::string pngFile(const PngSample& sample);

// A JPEG written with libjpeg from `components` samples per pixel: 1 grey,
// 3 RGB, 4 CMYK.
std::string jpegFile(int32_t width, int32_t height, int32_t components, const Bytes& samples, bool progressive);

// Mean absolute difference of two equally long pixel blocks.
double meanDifference(const Bytes& a, const Bytes& b);

} // namespace kv::test
