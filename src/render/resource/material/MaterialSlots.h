// The eleven texture slots of a material: the four stored sources and the
// maps derived from them by a file-name suffix (specular, normal and height
// maps, the light mask); the capability word of each material type at each
// detail level, which decides the slots a material loads; and the texture
// load flags of the sprite-like types.
#pragma once

#include "render/resource/shader/ShaderVariableTable.h"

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
// The shader variable of the sampler a slot is bound to; -1 for the light
// mask, which the material does not bind.
int32_t materialSlotSampler(int32_t slot);
// The capability word of a type at a detail level; 0 outside the table.
uint32_t materialCapabilities(int32_t type, int32_t details);
// The texture load flags a type adds to every slot's allocation.
uint32_t materialTextureLoadFlags(int32_t type, int32_t sprite);
// The environment mode a type starts with (0..4).
int32_t materialEnvironmentMode(int32_t type);

} // namespace kv
