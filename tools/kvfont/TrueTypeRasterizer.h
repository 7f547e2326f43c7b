// Rasterizes code ranges of a TrueType font with FreeType into fixed cells
// of an atlas (white, coverage as alpha) and the metrics the text layout
// reads, in pixels of the given size: one font unit is one pixel at text
// size 1. Glyph 0 is an empty cell of no width, for codes no range holds.
#pragma once

#include "core/image/ImageBuffer.h"
#include "kvfont/FontMetricsWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace kv {

struct TrueTypeRequest {
    std::string file;
    int32_t pixelSize = 16;
    // First and last code of each range, in order.
    std::vector<std::pair<int32_t, int32_t>> ranges;
};

// False with the reason in `error`.
bool rasterizeTrueType(const TrueTypeRequest& request, FontMetricsImage& metrics, ImageBuffer& atlas,
    std::string& error);

} // namespace kv
