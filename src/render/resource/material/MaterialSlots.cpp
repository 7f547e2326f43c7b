/*
 * Holds the fixed tables behind a material's texture slots and the lookups over them. A slot index
 * gives a name, a source and a file-name suffix; a type and a detail level give the capability
 * word from which Material::allocate chooses what to load. Two switches add the load flags and the
 * starting environment mode of a type. Nothing here changes at run time, and each lookup answers
 * an out-of-range argument with a neutral value.
 */
#include "render/resource/material/MaterialSlots.h"

#include "render/resource/material/MaterialInfo.h"

#include <array>

namespace kv {

namespace {

struct SlotRow {
    const char* name;
    int32_t source;
    const char* suffix;
};

// Indexed by MaterialSlot, so the rows must keep the order of that enum. Material::allocate passes
// its sources and suffixes as literals of its own, so a change to either column has to be made
// there too.
constexpr std::array<SlotRow, MATERIAL_SLOT_COUNT> SLOTS {{
    {"Diffuse", MATERIAL_SOURCE_DIFFUSE, ""},
    {"Lightmap", MATERIAL_SOURCE_LIGHTMAP, ""},
    {"Environment", MATERIAL_SOURCE_ENVIRONMENT, ""},
    {"Terrain", MATERIAL_SOURCE_TERRAIN, ""},
    {"Specular", MATERIAL_SOURCE_DIFFUSE, "-s"},
    {"NormalMap", MATERIAL_SOURCE_DIFFUSE, "-n2"},
    {"HeightMap", MATERIAL_SOURCE_DIFFUSE, "-b"},
    {"TerainSpecular", MATERIAL_SOURCE_TERRAIN, "-s"},
    {"TerainNormalMap", MATERIAL_SOURCE_TERRAIN, "-n2"},
    {"TerainHeightMap", MATERIAL_SOURCE_TERRAIN, "-b"},
    {"LightMask", MATERIAL_SOURCE_LIGHTMAP, "-lod"},
}};

constexpr std::array<const char*, 2> LIGHT_SLOT_NAMES {"LightAttenuation", "LightCubemap"};

using CapabilityRow = std::array<uint32_t, MATERIAL_DETAIL_COUNT>;

// One row per type, detail levels 0, 1, 2. 0x20 and 0x400 mean nothing to
// materials.
constexpr std::array<CapabilityRow, MATERIAL_TYPE_COUNT> CAPABILITIES {{
    {0x20, 0x0, 0x0}, // 0
    {0x20, 0x10, 0x10}, // 1
    {0x20, 0x1010, 0x1010}, // 2
    {0x20, 0x0, 0x0}, // 3
    {0x20, 0x10, 0x10}, // 4
    {0x20, 0x1010, 0x1010}, // 5
    {0xA0, 0x84, 0x84}, // 6
    {0xA0, 0x94, 0x94}, // 7
    {0xA0, 0x1094, 0x1094}, // 8
    {0xA0, 0x84, 0x84}, // 9
    {0xA0, 0x94, 0x94}, // 10
    {0xA0, 0x1094, 0x1094}, // 11
    {0xA0, 0x84, 0x284}, // 12
    {0xA0, 0x8C, 0x28C}, // 13
    {0xA0, 0x84, 0x284}, // 14
    {0xA0, 0x84, 0x28C}, // 15
    {0x20, 0x0, 0x0}, // 16
    {0x20, 0x0, 0x0}, // 17
    {0x20, 0x100, 0x100}, // 18
    {0x20, 0x100, 0x100}, // 19
    {0xA0, 0x110, 0x110}, // 20
    {0xA0, 0x110, 0x110}, // 21
    {0xA0, 0x184, 0x184}, // 22
    {0xA0, 0x194, 0x194}, // 23
    {0xA0, 0x194, 0x194}, // 24
    {0xA0, 0x194, 0x194}, // 25
    {0x4A0, 0x480, 0x480}, // 26
    {0x4A0, 0x480, 0x480}, // 27
    {0x4A0, 0x480, 0x480}, // 28
    {0xA0, 0x184, 0x384}, // 29
    {0xA0, 0x18C, 0x38C}, // 30
    {0xA0, 0x184, 0x384}, // 31
    {0xA0, 0x184, 0x38C}, // 32
    {0xA0, 0x94, 0x294}, // 33
    {0xA0, 0x109C, 0x129C}, // 34
    {0xA0, 0x94, 0x294}, // 35
    {0xA0, 0x109C, 0x129C}, // 36
    {0xA0, 0x94, 0x294}, // 37
    {0xA0, 0x109C, 0x129C}, // 38
    {0xA0, 0x109C, 0x129C}, // 39
    {0xA0, 0x109C, 0x129C}, // 40
    {0xA0, 0x9C, 0x29C}, // 41
    {0xA0, 0x109C, 0x129C}, // 42
    {0xA0, 0x9C, 0x29C}, // 43
    {0xA0, 0x109C, 0x129C}, // 44
    {0xA0, 0x9C, 0x29C}, // 45
    {0xA0, 0x109C, 0x129C}, // 46
    {0xA0, 0x109C, 0x129C}, // 47
    {0xA0, 0x109C, 0x129C}, // 48
    {0xA0, 0x884, 0x884}, // 49
    {0xA0, 0x894, 0x894}, // 50
    {0xA0, 0x1894, 0x1894}, // 51
    {0xA0, 0x884, 0xA84}, // 52
    {0xA0, 0x88C, 0xA8C}, // 53
    {0xA0, 0x89C, 0xA9C}, // 54
    {0xA0, 0x189C, 0x1A9C}, // 55
    {0xA0, 0x89C, 0xA9C}, // 56
    {0xA0, 0x189C, 0x1A9C}, // 57
    {0x20, 0x0, 0x0}, // 58
    {0x20, 0x0, 0x0}, // 59
    {0x20, 0x0, 0x0}, // 60
    {0x0, 0x0, 0x0}, // 61
    {0x0, 0x0, 0x0}, // 62
}};

// Has to pass before an index is cast to size_t, where a negative one would turn into a huge
// position.
bool validSlot(int32_t slot)
{
    return slot >= 0 && slot < MATERIAL_SLOT_COUNT;
}

} // namespace

const char* materialSlotName(int32_t index)
{
    if (validSlot(index))
        return SLOTS[static_cast<size_t>(index)].name;
    // The light names continue the numbering after the slots: index 12 gives 12 - 11 = 1,
    // "LightCubemap".
    const int32_t light = index - MATERIAL_SLOT_COUNT;
    if (light >= 0 && light < static_cast<int32_t>(LIGHT_SLOT_NAMES.size()))
        return LIGHT_SLOT_NAMES[static_cast<size_t>(light)];
    return "";
}

// An invalid slot answers with the diffuse source, which is also a valid answer, so the caller
// can't detect a bad index from it.
int32_t materialSlotSource(int32_t slot)
{
    return validSlot(slot) ? SLOTS[static_cast<size_t>(slot)].source : MATERIAL_SOURCE_DIFFUSE;
}

const char* materialSlotSuffix(int32_t slot)
{
    return validSlot(slot) ? SLOTS[static_cast<size_t>(slot)].suffix : "";
}

// Type 13 at details 2 gives 0x28C = 0x200 + 0x80 + 0x8 + 0x4: height map, element mark, specular
// and normal map. At details 1 it gives 0x8C, without the height map; the table grants that bit at
// level 2 only.
uint32_t materialCapabilities(int32_t type, int32_t details)
{
    // A word of 0 grants no capability, so an unknown type or level loads no optional map instead
    // of reading past the table.
    if (type < 0 || type >= MATERIAL_TYPE_COUNT || details < 0 || details >= MATERIAL_DETAIL_COUNT)
        return 0;
    return CAPABILITIES[static_cast<size_t>(type)][static_cast<size_t>(details)];
}

// Only types 58 to 60 add flags. The sprite setting matters to type 58 alone, where a value of 2
// or more adds 0x100 to 0x200.
uint32_t materialTextureLoadFlags(int32_t type, int32_t sprite)
{
    switch (type) {
    case 60:
        return 1u << 21;
    case 59:
        return 0x300;
    case 58:
        return sprite >= 2 ? 0x300 : 0x200;
    default:
        return 0;
    }
}

// Modes 2 and 4 go only to types that have MATERIAL_CAP_ENVIRONMENT_SPECULAR at details 1 and 2.
// Material::allocate lowers them to 1 and 3 when the specular map is not there, so a type moved
// into those cases needs the bit in its row as well.
int32_t materialEnvironmentMode(int32_t type)
{
    switch (type) {
    case 1: case 4: case 7: case 10: case 20: case 21: case 24: case 25: case 33: case 35: case 37: case 39:
        return 3;
    case 2: case 5: case 8: case 11: case 34: case 36: case 38: case 40:
        return 4;
    case 41: case 43: case 45: case 47:
        return 1;
    case 42: case 44: case 46: case 48:
        return 2;
    default:
        return 0;
    }
}

} // namespace kv
