// The two flag words of a model object. `flags` carries its display,
// bookkeeping and dirty bits; `flagsEx` its crowd, enabled and request bits.
// The bits' owners are named beside each one.
#pragma once

#include <cstdint>

namespace kv {

struct ModelFlag {
    // Some element record asks to receive shadows.
    static constexpr uint32_t ELEMENT_RECEIVER = 0x1;
    static constexpr uint32_t VISIBLE = 0x2;
    static constexpr uint32_t POTENTIALLY_VISIBLE = 0x4;
    static constexpr uint32_t IN_VIEW = 0x8;
    static constexpr uint32_t ROOTLESS_ELEMENT = 0x10;
    static constexpr uint32_t PHYSICS_STATE = 0x20;
    static constexpr uint32_t ALWAYS_ANIMATE = 0x40;
    static constexpr uint32_t RELIGHT_PENDING = 0x100;
    static constexpr uint32_t PVS_PENDING = 0x200;
    static constexpr uint32_t LIGHTS_PENDING = 0x400;
    static constexpr uint32_t PHYSICS_BONES_PENDING = 0x800;
    static constexpr uint32_t TEXTURE_SET_PENDING = 0x1000;
    static constexpr uint32_t PUSHED = 0x2000;
    static constexpr uint32_t ROOT_SKELETON = 0x4000;
    static constexpr uint32_t PHYSICS_DRIVEN = 0x8000;
    static constexpr uint32_t HAS_CONTROLLER = 0x10000;
    static constexpr uint32_t MAIN_CHARACTER = 0x20000;
    static constexpr uint32_t FORCE_SKINS = 0x40000;
    static constexpr uint32_t PUSH_COMPLETE = 0x100000;
    static constexpr uint32_t SHADOW_CASTER = 0x200000;
    static constexpr uint32_t SHADOW_RECEIVER = 0x400000;
    static constexpr uint32_t PATH_GRID = 0x800000;
    static constexpr uint32_t POSE_CHANGED = 0x1000000;
    static constexpr uint32_t LOOK_TARGET = 0x2000000;
    static constexpr uint32_t BONE_POSE = 0x10000000;
    static constexpr uint32_t POSE_SETTINGS_PENDING = 0x20000000;
    // The scene's own two bits.
    static constexpr uint32_t SCENE_DATA = 0x40000000u;
    static constexpr uint32_t DELETE_REQUEST = 0x80000000u;

    // What a placement change marks (the PVS bit only for a registered model).
    static constexpr uint32_t PLACEMENT_DIRTY = RELIGHT_PENDING | LIGHTS_PENDING | PHYSICS_BONES_PENDING;
};

struct ModelFlagEx {
    static constexpr uint32_t CROWD_UNSEEN = 0x4;
    static constexpr uint32_t CROWD = 0x8;
    static constexpr uint32_t ENABLED = 0x10;
    static constexpr uint32_t POSE_REQUESTED = 0x100;
    static constexpr uint32_t WAVES_PENDING = 0x2000;
    static constexpr uint32_t WAVES_CHECKED = 0x4000;
    static constexpr uint32_t PHYSICS_BOUNDS = 0x40000;
};

// What a controller is.
enum class ModelControllerType : int32_t { None = 0, Character = 1, Boat = 2, Position = 3 };

} // namespace kv
