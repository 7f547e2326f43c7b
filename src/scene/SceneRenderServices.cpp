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

void SceneRenderServices::readRainSettings(const IniConfig& settings)
{
    rain_.rainmap_field_x = readWhole(settings, "rain", "rainmap_field_x", rain_.rainmap_field_x);
    rain_.rainmap_field_z = readWhole(settings, "rain", "rainmap_field_z", rain_.rainmap_field_z);
    rain_.rainmap_min_power = readFloatSetting(settings, "rain", "rainmap_min_power", rain_.rainmap_min_power);
}

} // namespace kv
