// The light set record: the lighting colours of exterior and interior
// materials and the shadow parameters of the models that a light set lights.
// Its 304 bytes are also the content of a compiled light set file (.ls),
// little-endian, field by field.
#pragma once

#include "core/util/StringUtils.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv {

class DataStream;

// Six colours of one light group, red, green, blue on the scale 0 to 1.
struct LightingBlock {
    static constexpr int32_t SIZE = 72;

    std::array<float, 3> global {0.0f, 0.0f, 0.0f};
    std::array<float, 3> main {1.0f, 0.0f, 0.0f};
    std::array<float, 3> ambient {0.0f, 0.0f, 0.0f};
    std::array<float, 3> diffuse {1.0f, 0.0f, 0.0f};
    std::array<float, 3> specular {1.0f, 0.0f, 0.0f};
    std::array<float, 3> env {1.0f, 1.0f, 1.0f};

    bool operator==(const LightingBlock&) const = default;
};

struct LightSet {
    static constexpr int32_t SIZE = 304;
    // Material light groups: 0 exterior, 1 interior.
    static constexpr size_t GROUP_COUNT = 2;
    // Set on a record read from a compiled file.
    static constexpr uint32_t FLAG_COMPILED = 0x2;

    char name[NAME_CAPACITY] {};
    uint32_t flags = 0;
    LightingBlock exterior;
    LightingBlock interior;
    float shadowPower = 1.0f;
    float shadowDensity = 16.0f;
    float shadowLength = 2.0f;
    // The blur offset, in texels, of the soft shadows of the models lit by the set.
    float shadowSoft = 0.0f;
    std::array<float, 3> shadowColor {0.0f, 0.0f, 0.0f};

    LightSet() = default;
    // A new record of that name (at most 127 characters).
    explicit LightSet(std::string_view setName) { copyString128(name, setName); }

    std::string_view nameView() const;
    // The colours of a material light group (GROUP_COUNT of them).
    const LightingBlock& group(size_t index) const { return index == 0 ? exterior : interior; }
    LightingBlock& group(size_t index) { return index == 0 ? exterior : interior; }

    // The 304 bytes; bytes written or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Reads the fields that the stream holds whole, in record order, at most
    // 304 bytes; the fields after the stream's end keep their values. Bytes
    // read, or the first negative result of the stream.
    [[nodiscard]] int32_t readLeading(DataStream& stream);

    bool operator==(const LightSet&) const = default;
};

static_assert(sizeof(LightingBlock) == LightingBlock::SIZE);
static_assert(sizeof(LightSet) == LightSet::SIZE);
static_assert(offsetof(LightSet, flags) == 128 && offsetof(LightSet, exterior) == 132 &&
              offsetof(LightSet, interior) == 204 && offsetof(LightSet, shadowPower) == 276 &&
              offsetof(LightSet, shadowSoft) == 288 && offsetof(LightSet, shadowColor) == 292);

} // namespace kv
