// Y'CbCr 4:2:0 pictures, as Theora decodes them, turned into 32-bit B, G, R,
// A pixels with the studio-range integer formula:
//   C = Y - 16, D = Cb - 128, E = Cr - 128
//   B = (298 C + 516 D + 128) >> 8
//   G = (298 C - 100 D - 208 E + 128) >> 8
//   R = (298 C + 409 E + 128) >> 8
// each clamped to 0..255, alpha 255.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// Three planes of a decoded picture: full-size luma, chroma at half width
// and half height, each with its own stride.
struct YuvPlanes {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    ptrdiff_t yStride = 0;
    ptrdiff_t uvStride = 0;
    size_t width = 0;
    size_t height = 0;
    size_t uvWidth = 0;
    size_t uvHeight = 0;
};

// Converts the picture into `out` (outWidth x outHeight pixels of B, G, R,
// 255, packed); only the part inside both is written. Chroma past the
// planes' chroma size repeats its last row and column.
void yuvToBgra(const YuvPlanes& planes, uint8_t* out, size_t outWidth, size_t outHeight);

} // namespace kv
