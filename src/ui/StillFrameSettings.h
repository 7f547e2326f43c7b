// The 2D layer's settings from game.ini and user.ini.
#pragma once

#include <string>

namespace kv {

class IniConfig;

struct StillFrameSettings {
    // debug.debug_sf_name: an item name kept for debugging.
    std::string debugName;
    // stillframe.blur_offset_power_multiplier: how far apart blur copies lie.
    float blurOffsetPowerMultiplier = 2.5f;
};

StillFrameSettings& stillFrameSettings();

// Reads nothing yet: the hint colours and sizes of the 2D tools have no keys.
void readStillFrameHelperSettings(IniConfig& settings);
void readStillFrameSettings(IniConfig& settings);

} // namespace kv
