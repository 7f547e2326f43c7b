// The eleven texture slots of a material: the four stored sources and the
// maps derived from them by a file-name suffix (specular, normal and height
// maps, the light mask); the capability word of each material type at each
// detail level, which decides the slots a material loads; and the texture
// load flags of the sprite-like types.
#pragma once

#include "render/resource/shader/ShaderVariableTable.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

enum MaterialSlot : int32_t {
    MATERIAL_SLOT_DIFFUSE = 0,
    MATERIAL_SLOT_LIGHTMAP = 1,
    MATERIAL_SLOT_ENVIRONMENT = 2,
    MATERIAL_SLOT_TERRAIN = 3,
    MATERIAL_SLOT_SPECULAR = 4,
    MATERIAL_SLOT_NORMAL_MAP = 5,
    MATERIAL_SLOT_HEIGHT_MAP = 6,
    MATERIAL_SLOT_TERRAIN_SPECULAR = 7,
    MATERIAL_SLOT_TERRAIN_NORMAL_MAP = 8,
    MATERIAL_SLOT_TERRAIN_HEIGHT_MAP = 9,
    MATERIAL_SLOT_LIGHT_MASK = 10,
    MATERIAL_SLOT_COUNT = 11,
};

// Capability bits the allocation reads.
inline constexpr uint32_t MATERIAL_CAP_NORMAL_MAP = 0x4;
inline constexpr uint32_t MATERIAL_CAP_SPECULAR = 0x8;
inline constexpr uint32_t MATERIAL_CAP_ENVIRONMENT = 0x10;
inline constexpr uint32_t MATERIAL_CAP_MARK_ELEMENT = 0x80;
inline constexpr uint32_t MATERIAL_CAP_TERRAIN = 0x100;
inline constexpr uint32_t MATERIAL_CAP_HEIGHT_MAP = 0x200;
inline constexpr uint32_t MATERIAL_CAP_AMBIENT_MAP = 0x800;
inline constexpr uint32_t MATERIAL_CAP_ENVIRONMENT_SPECULAR = 0x1000;

inline constexpr int32_t MATERIAL_TYPE_COUNT = 63;
// The type a material becomes when nothing can draw it.
inline constexpr int32_t MATERIAL_TYPE_FAILED = 62;
inline constexpr int32_t MATERIAL_DETAIL_COUNT = 3;

// The slot name used in messages ("Diffuse", ..., "LightMask"; 11 and 12 are
// "LightAttenuation" and "LightCubemap"); "" outside the table.
const char* materialSlotName(int32_t index);
// The source a slot copies and the suffix it appends ("" for none).
int32_t materialSlotSource(int32_t slot);
const char* materialSlotSuffix(int32_t slot);
// The shader variables of the samplers, by their index in the shader
// variable table.
inline constexpr int32_t MATERIAL_SAMPLER_DIFFUSE = 0;
inline constexpr int32_t MATERIAL_SAMPLER_LIGHT = 1;
inline constexpr int32_t MATERIAL_SAMPLER_NORMAL = 2;
inline constexpr int32_t MATERIAL_SAMPLER_HEIGHT = 3;
inline constexpr int32_t MATERIAL_SAMPLER_CUBE = 4;
inline constexpr int32_t MATERIAL_SAMPLER_SPECULAR = 5;
inline constexpr int32_t MATERIAL_SAMPLER_TERRAIN = 6;
inline constexpr int32_t MATERIAL_SAMPLER_TERRAIN_NORMAL = 7;
inline constexpr int32_t MATERIAL_SAMPLER_TERRAIN_HEIGHT = 8;
inline constexpr int32_t MATERIAL_SAMPLER_TERRAIN_SPECULAR = 9;

// The sampler each slot is bound to, in slot order; -1 for the light mask,
// which the material does not bind.
inline constexpr std::array<int32_t, MATERIAL_SLOT_COUNT> MATERIAL_SLOT_SAMPLERS {MATERIAL_SAMPLER_DIFFUSE,
    MATERIAL_SAMPLER_LIGHT, MATERIAL_SAMPLER_CUBE, MATERIAL_SAMPLER_TERRAIN, MATERIAL_SAMPLER_SPECULAR,
    MATERIAL_SAMPLER_NORMAL, MATERIAL_SAMPLER_HEIGHT, MATERIAL_SAMPLER_TERRAIN_SPECULAR,
    MATERIAL_SAMPLER_TERRAIN_NORMAL, MATERIAL_SAMPLER_TERRAIN_HEIGHT, -1};

// The shader variable of the sampler a slot is bound to; -1 for the light
// mask and outside the table. Inline: every draw asks it for each slot.
inline int32_t materialSlotSampler(int32_t slot)
{
    return slot >= 0 && slot < MATERIAL_SLOT_COUNT ? MATERIAL_SLOT_SAMPLERS[static_cast<size_t>(slot)] : -1;
}
// The capability word of a type at a detail level; 0 outside the table.
uint32_t materialCapabilities(int32_t type, int32_t details);
// The texture load flags a type adds to every slot's allocation.
uint32_t materialTextureLoadFlags(int32_t type, int32_t sprite);
// The environment mode a type starts with (0..4).
int32_t materialEnvironmentMode(int32_t type);

} // namespace kv
