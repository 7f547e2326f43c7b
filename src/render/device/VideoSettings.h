// The user's video options: the record the renderer runs with, its defaults,
// and the names its enumerated options have in section `video` of the
// settings files. The game setup holds copies of it; the video core holds the
// ones in force.
#pragma once

#include <cstdint>
#include <span>

namespace kv {

struct VideoSettings {
    // Run in a window (1) or full screen (0).
    uint8_t windowMode = 0;
    // Back-buffer size in pixels.
    int32_t res_width = 1024;
    int32_t res_height = 768;
    // Depth-buffer precision: 0 "16", 1 "32".
    int32_t bits = 1;
    // Full-screen multisampling: an index into the device's multisample list.
    int32_t aa = 0;
    // Graphic details; 0 selects the fixed pipeline.
    int32_t details = 2;
    // Texture filtering level (anisotropy).
    int32_t texture = 1;
    // Presentation interval: none, default, one to four.
    int32_t vSync = 2;
    int32_t nmap = 1;
    int32_t water = 2;
    int32_t waterReflection = 1;
    // Main texture quality (the texture name suffix).
    int32_t quality = 1;
    int32_t shadows = 1;
    // Brightness, -1..1.
    float gamma = 0.0f;
    // Refresh-rate choice: 0 automatic, then 50 to 100 Hz.
    int32_t frequency = 0;
    // 2D sprite quality and adapter ordinal: the hardware-class defaults
    // choose them, the record's own default does not.
    int32_t sprite = 0;
    int32_t adapter = 0;
    int32_t pp_depth = 0;
    int32_t pp_bloom = 0;
    // Default camera field of view in degrees.
    int32_t FOV = 73;
    // The monitor mode a script chose.
    int32_t monitorMode = 0;
    // 1 draws every frame; 0 leaves a 2D frame that shows what the screen
    // already shows undrawn (and unpresented).
    int32_t redraw_unchanged = 0;

    bool operator==(const VideoSettings&) const = default;

    // The record the device falls back to when the user's cannot be made:
    // full screen at the primary screen's size, in the most common formats.
    static VideoSettings safe(int32_t screenWidth, int32_t screenHeight);
};

// An enumerated option: its key in section `video`, the help text written
// above it, and the names of its values in index order.
struct VideoSettingChoice {
    const char* key;
    const char* help;
    std::span<const char* const> names;
    int32_t VideoSettings::*field;
};

// Every enumerated option, in the order they are read and written.
std::span<const VideoSettingChoice> videoSettingChoices();

} // namespace kv
