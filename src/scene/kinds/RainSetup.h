// The tuning values of a scene's rain: how many drops and ripples, their
// sizes, speeds, colours and textures, how densely the rain map samples the
// ground and the box the map generator keeps to. Stored byte for byte in the
// ".rain" header (372 bytes, little-endian), field by field here.
#pragma once

#include "core/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv {

class FieldReader;
class FieldWriter;

struct RainSetup {
    static constexpr int32_t SIZE = 372;
    static constexpr int32_t TEXTURE_CAPACITY = 128;
    // Samples per unit beyond 12 give cells of more than 65,535 drop vertices
    // (400 x N x N), which 16-bit indices cannot reach.
    static constexpr int32_t MIN_SAMPLES_PER_UNIT = 1;
    static constexpr int32_t MAX_SAMPLES_PER_UNIT = 12;
    static constexpr int32_t DEFAULT_SAMPLES_PER_UNIT = 4;

    float intensity = 1.0f;
    float dropScaleMin = 0.2f;
    float dropScaleMax = 0.5f;
    int32_t dropLength = 16;
    int32_t dropVariants = 3;
    int32_t textureColumns = 4;
    int32_t samplesPerUnit = DEFAULT_SAMPLES_PER_UNIT;
    float dropParam1 = 0.15f;
    float dropParam2 = 0.1f;
    float reserved1 = 0.0f;
    int32_t dropSpeed = 50;
    Vector3 dropColour {0.6f, 0.6f, 0.6f};
    float reserved2 = 0.3f;
    float rippleParam1 = 0.2f;
    float rippleParam2 = 8.0f;
    float rippleFalloff = 15.0f;
    int32_t rippleSpeed = 4;
    Vector3 rippleColour {0.05f, 0.05f, 0.05f};
    float reserved3 = 2.0f;
    Vector3 boundsMin {-100.0f, -100.0f, -100.0f};
    Vector3 boundsMax {100.0f, 100.0f, 100.0f};
    char dropTexture[TEXTURE_CAPACITY] = "p_liquid_splat";
    char rippleTexture[TEXTURE_CAPACITY] = "p_spark_tail";

    // Every default above; a setup made without a ".rain" file (compile)
    // samples at 4 per unit, so the generator makes a map from it.
    void setDefaults() { *this = RainSetup {}; }

    bool operator==(const RainSetup&) const = default;

    // A texture name cut at 127 characters.
    static void setTexture(char (&field)[TEXTURE_CAPACITY], std::string_view name);
};

static_assert(sizeof(Vector3) == 12);
static_assert(sizeof(RainSetup) == RainSetup::SIZE);
static_assert(offsetof(RainSetup, dropScaleMin) == 4 && offsetof(RainSetup, dropLength) == 12 &&
              offsetof(RainSetup, textureColumns) == 20 && offsetof(RainSetup, samplesPerUnit) == 24 &&
              offsetof(RainSetup, dropParam1) == 28 && offsetof(RainSetup, reserved1) == 36 &&
              offsetof(RainSetup, dropSpeed) == 40 && offsetof(RainSetup, dropColour) == 44 &&
              offsetof(RainSetup, reserved2) == 56 && offsetof(RainSetup, rippleParam1) == 60 &&
              offsetof(RainSetup, rippleFalloff) == 68 && offsetof(RainSetup, rippleSpeed) == 72 &&
              offsetof(RainSetup, rippleColour) == 76 && offsetof(RainSetup, reserved3) == 88 &&
              offsetof(RainSetup, boundsMin) == 92 && offsetof(RainSetup, boundsMax) == 104 &&
              offsetof(RainSetup, dropTexture) == 116 && offsetof(RainSetup, rippleTexture) == 244);

// The setup's fields in stored order, 372 bytes.
void writeFields(FieldWriter& out, const RainSetup& setup);
void readFields(FieldReader& in, RainSetup& setup);

} // namespace kv
