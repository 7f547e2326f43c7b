/*
 * Moves the user volumes between the settings and the slots of SoundVolumes, and holds their
 * defaults. The key tables are indexed by slot, so one loop serves each direction. The defaults
 * are one object shared by the whole process: it starts from the built-in table and readDefaults()
 * replaces its content, so a reference got from defaults() shows the new values.
 */
#include "sound/SoundVolumes.h"

#include "core/settings/IniConfig.h"
#include "core/settings/SettingsAccess.h"
#include "core/variables/NumberText.h"

namespace kv {
namespace {

// The order must follow SoundVolumeSlot, since the slot is the index.
constexpr const char* KEY_NAMES[SOUND_VOLUME_COUNT] = {"master", "effect", "voice", "ambient", "ambient_loop", "music"};

constexpr const char* DEFAULTS_SECTION = "setup-defaults";

struct DefaultKey {
    const char* key;
    float value;
};

// The default of each slot. Both ambient channels share one key, and the
// effect key is spelled as games write it.
constexpr DefaultKey DEFAULT_KEYS[SOUND_VOLUME_COUNT] = {
    {"def_volume_master", 0.8f}, {"def_volume_efect", 0.6f},   {"def_volume_voice", 0.7f},
    {"def_volume_ambient", 0.6f}, {"def_volume_ambient", 0.6f}, {"def_volume_music", 0.4f},
};

SoundVolumes builtInDefaults()
{
    SoundVolumes volumes;
    for (int32_t slot = 0; slot < SOUND_VOLUME_COUNT; ++slot)
        volumes.pairs[static_cast<size_t>(slot)] = {1.0f, DEFAULT_KEYS[slot].value};
    return volumes;
}

SoundVolumes& defaultVolumes()
{
    static SoundVolumes volumes = builtInDefaults();
    return volumes;
}

} // namespace

const char* SoundVolumes::keyName(int32_t slot)
{
    return slot >= 0 && slot < SOUND_VOLUME_COUNT ? KEY_NAMES[slot] : nullptr;
}

void SoundVolumes::readSettings(const IniConfig& config, const char* section)
{
    for (int32_t slot = 0; slot < SOUND_VOLUME_COUNT; ++slot) {
        float& volume = pairs[static_cast<size_t>(slot)].userVolume;
        // The present volume is passed as the fallback, so a key without a value leaves it as it
        // was.
        volume = readFloatSetting(config, section, KEY_NAMES[slot], volume);
    }
    loaded = true;
}

void SoundVolumes::declareSettings(IniConfig& config, const char* section) const
{
    IniCategory& category = config.category(section);
    category.setComment("Set sound channels volumes in range 0..1");
    // Two decimals are kept, so 0.456 is stored as 0.46 and reads back as that.
    for (int32_t slot = 0; slot < SOUND_VOLUME_COUNT; ++slot)
        category.variable(KEY_NAMES[slot]).setValue(formatFixed(pairs[static_cast<size_t>(slot)].userVolume, 2));
    config.requestWrite();
}

const SoundVolumes& SoundVolumes::defaults()
{
    return defaultVolumes();
}

void SoundVolumes::readDefaults(const IniConfig& config)
{
    // Starts from the built-in values and not from the defaults in force, so a key that has since
    // lost its value returns to its built-in default.
    SoundVolumes volumes = builtInDefaults();
    for (int32_t slot = 0; slot < SOUND_VOLUME_COUNT; ++slot) {
        const DefaultKey& entry = DEFAULT_KEYS[slot];
        volumes.pairs[static_cast<size_t>(slot)].userVolume =
            readFloatSetting(config, DEFAULTS_SECTION, entry.key, entry.value);
    }
    defaultVolumes() = volumes;
}

} // namespace kv
