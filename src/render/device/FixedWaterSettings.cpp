/*
 * Fills a FixedWaterSettings from section render_ffp. The struct starts with its built-in
 * defaults, and each field is handed to the reader as its own default and then overwritten with
 * the result, so the defaults live in the header alone. The readers take the configuration as
 * const, and nothing is kept between calls.
 */
#include "render/device/FixedWaterSettings.h"

#include "core/settings/SettingsAccess.h"

#include <string>

namespace kv {

namespace {

constexpr const char* FFP_SECTION = "render_ffp";

float readNumber(const IniConfig& settings, const std::string& key, float defaultValue)
{
    return readFloatSetting(settings, FFP_SECTION, key.c_str(), defaultValue);
}

} // namespace

FixedWaterSettings readFixedWaterSettings(const IniConfig& settings)
{
    FixedWaterSettings water;
    // The layer number is appended to the key: layer 1 reads ffp_water_wave_scale1 and falls back
    // to 0.75.
    for (size_t layer = 0; layer < water.waveScale.size(); ++layer)
        water.waveScale[layer] =
            readNumber(settings, "ffp_water_wave_scale" + std::to_string(layer), water.waveScale[layer]);
    // Both speeds are indexed by the size of waveSpeedX, so the two arrays must stay equally long.
    for (size_t layer = 0; layer < water.waveSpeedX.size(); ++layer) {
        const std::string index = std::to_string(layer);
        water.waveSpeedX[layer] = readNumber(settings, "ffp_water_wave_speedX" + index, water.waveSpeedX[layer]);
        water.waveSpeedY[layer] = readNumber(settings, "ffp_water_wave_speedY" + index, water.waveSpeedY[layer]);
    }
    water.blendSpeed = readNumber(settings, "ffp_water_wave_blend_speed", water.blendSpeed);
    water.blendAmp = readNumber(settings, "ffp_water_wave_blend_amp", water.blendAmp);
    water.blendBase = readNumber(settings, "ffp_water_wave_blend_base", water.blendBase);
    water.disableOverlayRender =
        readBoolSetting(settings, FFP_SECTION, "ffp_disable_overlay_render", water.disableOverlayRender);
    water.disableLighting = readBoolSetting(settings, FFP_SECTION, "ffp_disable_lighting", water.disableLighting);
    water.disableWaterAmbient =
        readBoolSetting(settings, FFP_SECTION, "ffp_disable_water_ambient", water.disableWaterAmbient);
    water.disableWaterLightpass =
        readBoolSetting(settings, FFP_SECTION, "ffp_disable_water_lightpass", water.disableWaterLightpass);
    return water;
}

} // namespace kv
