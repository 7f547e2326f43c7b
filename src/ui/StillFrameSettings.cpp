/*
 * Keeps one settings object for the whole process and fills it from the configuration; an entry
 * that findSetting does not find leaves its field as it was.
 */
#include "ui/StillFrameSettings.h"

#include "core/settings/IniVariable.h"
#include "core/settings/SettingsAccess.h"

namespace kv {

StillFrameSettings& stillFrameSettings()
{
    // Built on the first call, so its defaults hold until a configuration is read.
    static StillFrameSettings settings;
    return settings;
}

void readStillFrameHelperSettings(IniConfig&) {}

void readStillFrameSettings(IniConfig& config)
{
    StillFrameSettings& settings = stillFrameSettings();
    if (const IniVariable* name = findSetting(config, "debug", "debug_sf_name"))
        name->readText(settings.debugName, "");
    if (const IniVariable* multiplier = findSetting(config, "stillframe", "blur_offset_power_multiplier"))
        multiplier->readFloat(settings.blurOffsetPowerMultiplier, 2.5f);
}

} // namespace kv
