// The kinds of named game data and the texts every slot of a kind points at.
// The light kind has no files: its entries hold lights made at run time.
#pragma once

#include "core/resource/ResourceTypeDescriptor.h"

#include <cstdint>

namespace kv {

enum ResourceKind : int32_t {
    RESOURCE_MODEL,
    RESOURCE_SPRITE,
    RESOURCE_MOVIE,
    RESOURCE_PARTICLE,
    RESOURCE_SCENE,
    RESOURCE_LIGHT,
    RESOURCE_FONT,
    RESOURCE_SKY,
    RESOURCE_PATH_GRID,
    RESOURCE_DIALOG,
    RESOURCE_QUEST,
    RESOURCE_SCENE_ACTIONS,
    RESOURCE_WAYPOINTS,
    RESOURCE_RAIN_MAP,
    RESOURCE_ANIMATION,
    RESOURCE_MORPH,
    RESOURCE_ANIM_RULES,
    RESOURCE_ANIM_MAP,
    RESOURCE_PHYSICS_MODEL,
    RESOURCE_KIND_COUNT
};

// The descriptor of a kind; it lives as long as the program.
const ResourceTypeDescriptor& resourceType(ResourceKind kind);

} // namespace kv
