// Writes font header files (.font4) for test fixtures and sample data: the
// magic, four values and the two record tables, each table as an int32 count
// and its raw records. The magic is a field so that fixtures can carry a
// wrong one.
#pragma once

#include "core/stream/DataStream.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv {

struct FontHeaderImage {
    static constexpr uint32_t FONT_MAGIC = 0x239AD4FAu;

    uint32_t magic = FONT_MAGIC;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    std::vector<std::array<uint8_t, 32>> records32;
    std::vector<std::array<uint8_t, 16>> records16;
};

// Bytes written, or negative at the first failed or short write.
int32_t writeFontHeader(DataStream& out, const FontHeaderImage& image);

} // namespace kv
