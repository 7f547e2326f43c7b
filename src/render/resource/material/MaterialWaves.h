// The sine waves a water material's vertex shader moves its surface with:
// up to three wave records and an offset. Designers tune them per material
// and per object in the game's global script variables
// (materials.mat_<material>.wave.*), whose children name the objects.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kv {

struct MaterialWave {
    std::array<float, 3> direction {};
    float power = 0.0f;
    float frequency = 0.0f;
    float amplitude = 0.0f;
    float scale = 0.0f;
};

struct MaterialWaves {
    // Waves defined, 0..2; the shader upload does not look at it.
    int32_t count = 0;
    std::array<float, 3> offset {};
    std::array<MaterialWave, 3> waves {};
};

// Fills `waves` from the script variables of material `materialName` for
// the object `key` (with `subkey`, or none when empty): true when a child of
// the wave1_x group matched and every value was read (count may be 0),
// false when the variables are missing or no child matches. A direction
// with a squared length of at most 0.1 counts as absent; what a missing
// wave does not define stays as the caller had it.
[[nodiscard]] bool readScriptWave(MaterialWaves& waves, std::string_view key, std::string_view subkey,
    std::string_view materialName);

} // namespace kv
