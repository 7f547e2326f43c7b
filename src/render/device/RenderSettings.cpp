/*
 * Reads section render into a RenderSettings that starts from the defaults in its header. Three
 * small helpers, one each for real, flag and whole values, pass the field's present value as the
 * default and store the answer back. The fields that belong to other sections, such as the shadow
 * sizes, caching and fixedWater, are not touched here and leave with their defaults.
 */
#include "render/device/RenderSettings.h"

#include "core/settings/SettingsAccess.h"

#include <algorithm>

namespace kv {

namespace {

constexpr const char* RENDER_SECTION = "render";

int32_t readWhole(const IniConfig& settings, const char* key, int32_t defaultValue)
{
    // Whole numbers travel as floats, so they are exact only up to 16777216 in size, and a
    // fraction is cut off: 2.9 becomes 2.
    const float value = readFloatSetting(settings, RENDER_SECTION, key, static_cast<float>(defaultValue));
    // Converting a float outside the int32 range is undefined, so the value is held inside it
    // first: 3e9 becomes 2000000000.
    return static_cast<int32_t>(std::clamp(value, -2.0e9f, 2.0e9f));
}

} // namespace

RenderSettings readRenderSection(const IniConfig& settings)
{
    RenderSettings s;
    const auto real = [&settings](const char* key, float& value) {
        value = readFloatSetting(settings, RENDER_SECTION, key, value);
    };
    const auto flag = [&settings](const char* key, bool& value) {
        value = readBoolSetting(settings, RENDER_SECTION, key, value);
    };
    const auto whole = [&settings](const char* key, int32_t& value) { value = readWhole(settings, key, value); };
    real("progress_max_fps", s.progress_max_fps);
    real("shadow_offset", s.shadow_offset);
    flag("HDR_disable_bloom_blur", s.HDR_disable_bloom_blur);
    flag("HDR_disable_depth_blur", s.HDR_disable_depth_blur);
    flag("HDR_debug_downscale", s.HDR_debug_downscale);
    flag("HDR_debug_bloom", s.HDR_debug_bloom);
    flag("HDR_debug_depth", s.HDR_debug_depth);
    flag("HDR_debug_poisson", s.HDR_debug_poisson);
    flag("HDR_disable_downscale", s.HDR_disable_downscale);
    whole("HDR_BB_downscale_power", s.HDR_BB_downscale_power);
    whole("HDR_bloom_downsample_power", s.HDR_bloom_downsample_power);
    real("HDR_bloom_blur_Gaussian_Coeff", s.HDR_bloom_blur_Gaussian_Coeff);
    real("HDR_bloom_bloor_offsetX", s.HDR_bloom_bloor_offsetX);
    real("HDR_bloom_bloor_offsetY", s.HDR_bloom_bloor_offsetY);
    real("HDR_depth_blur_Gaussian_Coeff", s.HDR_depth_blur_Gaussian_Coeff);
    real("HDR_depth_bloor_offsetX", s.HDR_depth_bloor_offsetX);
    real("HDR_depth_bloor_offsetY", s.HDR_depth_bloor_offsetY);
    whole("HDR_depth_downscale_power", s.HDR_depth_downscale_power);
    real("HDR_shadow_blur_Gaussian_Coeff", s.HDR_shadow_blur_Gaussian_Coeff);
    real("HDR_texelX_offset", s.HDR_texelX_offset);
    real("HDR_texelY_offset", s.HDR_texelY_offset);
    real("HDR_PoissonDOF_texelX_offset", s.HDR_PoissonDOF_texelX_offset);
    real("HDR_PoissonDOF_texelY_offset", s.HDR_PoissonDOF_texelY_offset);
    whole("dip_isolate_from", s.dip_isolate_from);
    whole("dip_isolate_to", s.dip_isolate_to);
    flag("fixed_aspect_ratio", s.fixed_aspect_ratio);
    // This key bypasses the helper because the file's scale differs from the field's: the default
    // must be given as 127, not as the stored fraction. A value of 51 is kept as 0.2.
    s.HDR_depth_alpha_clip = readFloatSetting(settings, RENDER_SECTION, "HDR_depth_alpha_clip", 127.0f) / 255.0f;
    return s;
}

} // namespace kv
