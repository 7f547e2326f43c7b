// The header of a font resource (.font4): four values and two tables of
// fixed-size records that the text renderer interprets.
//
// File layout (little-endian): u32 magic 0x239AD4FA; int32 value1, value2,
// value3, value4; int32 count1 and count1 records of 32 bytes; int32 count2
// and count2 records of 16 bytes.
#pragma once

#include "core/container/DynArray.h"
#include "core/resource/ResourceData.h"

#include <cstdint>
#include <memory>

namespace kv {

struct FontRecord32 {
    uint8_t bytes[32];
};
struct FontRecord16 {
    uint8_t bytes[16];
};
static_assert(sizeof(FontRecord32) == 32 && sizeof(FontRecord16) == 16);

class KvFontHandler final : public ResourceData {
public:
    static constexpr uint32_t MAGIC = 0x239AD4FAu;
    // Magic, four values and the two counts of empty tables.
    static constexpr int32_t EMPTY_FILE_SIZE = 28;

    // The font kind's header reader: a new handler read from `stream` in
    // `out`, or null when the read failed. The reader's result.
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvFontHandler>& out);

    // Reads the layout above; bytes read, or the first negative result. A
    // wrong magic, a short read and a table that is cut short or longer than
    // the stream give -1 with a logged reason.
    [[nodiscard]] int32_t readHeader(DataStream& stream);
    // Frees both tables.
    void release();
    void releaseHeader(const char* name) override;

    DynArray<FontRecord32> records32;
    DynArray<FontRecord16> records16;
    int32_t value1 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int32_t value2 = 0;
};

} // namespace kv
