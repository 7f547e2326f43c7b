// An element of model data: a name, three levels of detail (0 nearest) and
// flags. Record: magic 0x81190FA8, u8-counted name, u32 flags, the three
// meshes in the file's form, then three u32 extra words when flags has 0x4.
#pragma once

#include "model/data/KvMesh.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class DataStream;

class KvModelElement {
public:
    static constexpr uint32_t MAGIC = 0x81190FA8;
    static constexpr int32_t LOD_COUNT = 3;
    static constexpr int32_t MAX_NAME = 127;

    static constexpr uint32_t FLAG_HIDDEN = 0x1;
    static constexpr uint32_t FLAG_NO_LEADING_ROOT = 0x2;
    static constexpr uint32_t FLAG_EXTRA_WORDS = 0x4;
    static constexpr uint32_t FLAG_BAKED = 0x8;
    static constexpr uint32_t FLAG_CASTS_SHADOWS = 0x10;
    static constexpr uint32_t FLAG_MODEL_RECEIVES_SHADOWS = 0x20;
    static constexpr uint32_t FLAG_RECEIVES_SHADOWS = 0x40;

    [[nodiscard]] int32_t read(DataStream& stream, bool header);
    // Writes the record with the flags and name that writing derives (see
    // storedFlags and storedName).
    [[nodiscard]] int32_t write(DataStream& stream, bool header) const;
    // Deallocates (with a message) a level still allocated, then frees the
    // three meshes.
    void release();
    // Every non-empty level's buffers; the others are still tried after a
    // failure.
    [[nodiscard]] bool allocate(const char* modelName);
    // Stops at the first level that fails.
    bool deallocate();
    bool validateTextures() const;

    // The flags as written: 0x2 and 0x8 from the meshes, 0x1 from a "_hide"
    // suffix, the others as held.
    uint32_t storedFlags() const;
    // The name as written: a "_hide" suffix cut from a name longer than four
    // characters.
    std::string storedName() const;

    uint32_t magic = MAGIC;
    std::string name;
    uint32_t flags = 0;
    std::array<KvMesh, LOD_COUNT> lods;
    std::array<uint32_t, 3> extraWords {};
};

} // namespace kv
