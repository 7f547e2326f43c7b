// Pictures made by code for test fixtures and sample data, and writing them
// as PNG files through the engine's own image encoder: a solid rectangle of
// one colour, and an arrow pointer for a hardware cursor.
#pragma once

#include "core/image/ImageBuffer.h"

#include <cstdint>
#include <string>

namespace kv {

class DataStream;

// Puts 0xAARRGGBB at (x, y) of a picture with alpha; the point must lie in
// the picture.
void setPixel(ImageBuffer& image, int32_t x, int32_t y, uint32_t argb);

// width x height pixels of 0xAARRGGBB, with alpha. Empty (logged) for a size
// the engine's pictures cannot have.
ImageBuffer solidPicture(int32_t width, int32_t height, uint32_t argb);

// A size x size arrow pointing to the top left corner, its tip on pixel
// (0, 0): white inside a black outline, transparent around it. Sizes below
// POINTER_MIN_SIZE give an empty picture.
inline constexpr int32_t POINTER_MIN_SIZE = 8;
ImageBuffer pointerPicture(int32_t size);

// The picture as PNG: bytes written, or negative (logged).
[[nodiscard]] int32_t writePng(ImageBuffer& image, DataStream& out);
// The same into a file, folders made as needed; false (logged) on failure.
[[nodiscard]] bool writePngFile(ImageBuffer& image, const std::string& path);

} // namespace kv
