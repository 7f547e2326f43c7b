// The five limits of an action item, in their saved order, and the action
// settings (INI section action) that give new items their limits.
#pragma once

namespace kv {

class IniConfig;

struct ModelActionRanges {
    // The 3D range; 0 takes the camera's own action range.
    float maxRange3D = 0.0f;
    // Kept for the scripts; no test reads it.
    float minRange3D = 0.0f;
    // The nearest and farthest depth in front of the camera at which the
    // screen test runs; 0 for no limit.
    float minRange2D = 0.0f;
    float maxRange2D = 0.0f;
    // The side, in virtual-screen pixels, of the square always added to an
    // item's outline, so that a far item can still be pointed at.
    float minSize2D = 32.0f;
    bool operator==(const ModelActionRanges&) const = default;
};

struct ModelActionSettings {
    // The occlusion ray also stops at invisible geometry.
    bool rayInvisible = false;
    ModelActionRanges ranges;
};

// The set every model's new items take.
ModelActionSettings& actionSettings();
// Reads section action into actionSettings(): ray_invisible and the five
// ranges[ModelActionItemData_...] keys; missing keys keep their defaults.
void readActionSettings(IniConfig& settings);

} // namespace kv
