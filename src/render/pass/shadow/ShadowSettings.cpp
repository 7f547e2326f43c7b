/*
 * Fills a ShadowSettings from one section of the settings, starting from the struct's own
 * defaults, and corrects the smallest slot size before handing it over.
 */
#include "render/pass/shadow/ShadowSettings.h"

#include "core/log/Logger.h"
#include "core/settings/SettingsAccess.h"

#include <algorithm>

namespace kv {

namespace {

constexpr const char* SECTION = "shadow";

} // namespace

ShadowSettings ShadowSettings::read(const IniConfig& settings)
{
    ShadowSettings s;
    const auto real = [&settings](const char* key, float& value) {
        value = readFloatSetting(settings, SECTION, key, value);
    };
    // Whole numbers are read as decimal text, kept within int32.
    const auto whole = [&settings](const char* key, int32_t& value) {
        // The bounds lie inside int32 because converting a float from outside it is undefined. The
        // fraction is cut off, so 64.9 gives 64, and a float holds every whole number exactly only
        // up to 16777216.
        value = static_cast<int32_t>(
            std::clamp(readFloatSetting(settings, SECTION, key, static_cast<float>(value)), -2.0e9f, 2.0e9f));
    };
    s.shadow_blur_disable = readBoolSetting(settings, SECTION, "shadow_blur_disable", s.shadow_blur_disable);
    real("shadow_blur_offset", s.shadow_blur_offset);
    whole("shadow_texture_min_size", s.shadow_texture_min_size);
    whole("shadow_texture_min_item", s.shadow_texture_min_item);
    whole("shadow_texture_max_width", s.shadow_texture_max_width);
    whole("shadow_texture_max_height", s.shadow_texture_max_height);
    whole("shadow_soft_texture_max", s.shadow_soft_texture_max);
    real("shadow_min_item_size1", s.shadow_min_item_size1);
    real("shadow_min_item_size2", s.shadow_min_item_size2);
    real("shadow_extra_offset", s.shadow_extra_offset);
    // This has to follow the cut to a whole number: 0.5 has become 0 by now and is replaced by 64.
    if (s.shadow_texture_min_item < 1) {
        logger().warning("Shadow setting shadow_texture_min_item = %i is below 1; %i is used",
            s.shadow_texture_min_item, DEFAULT_MIN_ITEM);
        s.shadow_texture_min_item = DEFAULT_MIN_ITEM;
    }
    return s;
}

} // namespace kv
