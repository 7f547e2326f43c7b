// The vocabulary every program shares with the engine: 64 shader variable
// names, each at a fixed index. A program's constants are bound by these
// indices when it is loaded, so that drawing code asks the current program
// for binding n instead of looking a constant up by name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The indices drawing code uses by name.
enum ShaderVariable : int32_t {
    SV_DIFFUSE_MAP = 0,
    SV_LIGHT_MAP = 1,
    SV_NORMAL_MAP = 2,
    SV_CUBE_MAP = 4,
    SV_SPECULAR_MAP = 5,
    SV_LIGHT_MASK_MAP = 10,
    SV_LIGHT_ATTENUATION_MAP = 11,
    SV_LIGHT_CUBE_MAP = 12,
    SV_COLOR_AMBIENT = 14,
    SV_COLOR_DIFFUSE = 15,
    SV_COLOR_SPECULAR = 16,
    SV_COLOR_ENVIRONMENT = 17,
    SV_COLOR_LIGHT_DIFFUSE = 18,
    SV_COLOR_LIGHT_SPECULAR = 19,
    SV_COLOR_MAIN = 20,
    SV_COLOR_GLOBAL = 21,
    SV_LIGHT_DIRECTION = 22,
    SV_OBJECT_SPACE_LIGHT_POS = 23,
    SV_LIGHT_GLOSS = 24,
    SV_INV_LIGHT_RADIUS = 25,
    SV_LIGHT_TRANSFORM = 26,
    SV_LIGHT_V1 = 27,
    SV_LIGHT_V2 = 28,
    SV_BONES = 29,
    SV_TIME = 30,
    SV_WORLD = 32,
    SV_WORLD_VIEW = 33,
    SV_VIEW_PROJECTION = 34,
    SV_VIEW_INVERSE = 35,
    SV_WORLD_VIEW_PROJECTION = 36,
    SV_OBJECT_SPACE_EYE_POS = 37,
    SV_WAVE_OFFSET = 38,
    SV_WAVE1_DIR = 39,
    SV_WAVE1_POWER_FREQ_AMP_SCALE = 40,
    SV_FALLOFF = 43,
    SV_TT0 = 45,
    SV_TT1 = 46,
    SV_TT2 = 47,
    SV_TT3 = 48,
    SV_SHADOW = 49,
    SV_HEIGHT_MAP_DIMENSION = 63,
};

class ShaderVariableTable {
public:
    static constexpr int32_t COUNT = 64;
    // What find answers for a name that is not in the table.
    static constexpr int32_t NOT_FOUND = 65;
    static constexpr size_t NAME_LIMIT = 127;

    // Fills the table; every empty slot is logged.
    ShaderVariableTable();

    // The index of a lower-cased name, compared byte for byte; NOT_FOUND when absent.
    int32_t find(std::string_view lowerCaseName) const;
    // The lower-cased name at `index`; empty outside the table or for an empty slot.
    std::string_view name(int32_t index) const;

private:
    std::array<std::string, COUNT> names_;
};

} // namespace kv
