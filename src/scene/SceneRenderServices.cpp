#include "scene/SceneRenderServices.h"

#include "core/settings/SettingsAccess.h"

#include <algorithm>

namespace kv {

namespace {

int32_t readWhole(const IniConfig& settings, const char* section, const char* key, int32_t value)
{
    const float read = readFloatSetting(settings, section, key, static_cast<float>(value));
    return static_cast<int32_t>(std::clamp(read, -2.0e9f, 2.0e9f));
}

} // namespace

void SceneRenderServices::readSkySettings(const IniConfig& settings)
{
    sky_.hSegments = readWhole(settings, "sky", "hSegments", sky_.hSegments);
    sky_.wSegments = readWhole(settings, "sky", "wSegments", sky_.wSegments);
    sky_.radius = readFloatSetting(settings, "sky", "radius", sky_.radius);
    sky_.height = readFloatSetting(settings, "sky", "height", sky_.height);
    sky_.eyeHeight = readFloatSetting(settings, "sky", "eyeHeight", sky_.eyeHeight);
    sky_.noise = readFloatSetting(settings, "sky", "noise", sky_.noise);
}

void SceneRenderServices::readRainSettings(const IniConfig& settings)
{
    rain_.rainmap_field_x = readWhole(settings, "rain", "rainmap_field_x", rain_.rainmap_field_x);
    rain_.rainmap_field_z = readWhole(settings, "rain", "rainmap_field_z", rain_.rainmap_field_z);
    rain_.rainmap_min_power = readFloatSetting(settings, "rain", "rainmap_min_power", rain_.rainmap_min_power);
}

} // namespace kv
