// PNG files through libpng: the decoded form PngImage, its conversion into an
// ImageBuffer (as a picture or as the alpha mask of a texture), and the PNG
// writer. Files of 16 bits per channel are reduced to 8 and grey files of
// fewer bits widened to 8; the picture conversion takes grey (0), RGB (2) and
// RGBA (6) files.
//
// libpng reports errors by a long jump. Every call into it happens in a small
// function of PngImage.cpp that sets the jump target and holds only plain
// locals, so no C++ object with a destructor is ever jumped over.
#pragma once

#include "core/container/DynArray.h"

#include <cstddef>
#include <cstdint>

namespace kv {

class DataStream;
class ImageBuffer;

inline constexpr size_t PNG_SIGNATURE_SIZE = 8;

enum PngColourType : uint8_t {
    PNG_COLOUR_GREY = 0,
    PNG_COLOUR_RGB = 2,
    PNG_COLOUR_RGBA = 6,
};

// A decoded PNG: rows[i] points at pixels + i x rowBytes.
struct PngImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t colourType = 0;
    uint8_t bitDepth = 0;
    uint32_t rowBytes = 0;
    DynArray<uint8_t*> rows;
    DynArray<uint8_t> pixels;

    // Empties both arrays and zeroes the fields.
    void release();
    // Writes the pixels into `image` (PNG row 0 becomes image row 0).
    // As a picture: RGB gives 3 bytes per pixel, RGBA 4 with IMAGE_ALPHA, grey
    // 3 with the grey value in each. As alpha: the grey value or the RGBA
    // alpha goes into the alpha byte of every pixel of `image` (the only byte
    // with mono), which must be empty or of the PNG's size; its colour stays.
    [[nodiscard]] bool toImage(ImageBuffer& image, bool asAlpha, bool mono) const;
};

// True when the block starts with the PNG signature.
bool hasPngSignature(const uint8_t* bytes, size_t size);

// Decodes a PNG file from the stream's position. A stream holding fewer than
// 8 bytes logs "PNG READER: File could not be read"; other bytes than a PNG
// signature fail silently; both leave the stream where it was. Every other
// failure is logged and leaves `png` released.
[[nodiscard]] bool readPng(DataStream& stream, PngImage& png);

// Writes a 3- or 4-byte image as an 8-bit RGB or RGBA PNG; a packed image is
// expanded on the way. False with a logged error on any failure, after which
// the stream holds a partial file.
[[nodiscard]] bool encodePng(const ImageBuffer& image, DataStream& stream);

} // namespace kv
