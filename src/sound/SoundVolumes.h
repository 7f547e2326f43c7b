// The sound volumes: for the master volume and each of the five channels a
// factor the scripts set and a volume the user chose. A sound on a channel
// plays at master user volume x channel user volume x both script factors.
// The sound core holds the volumes in force; the user's setup holds its own
// and copies them whole into the sound core when it is applied.
#pragma once

#include <array>
#include <cstdint>

namespace kv {

class IniConfig;

// The volumes in the order they are held, each named by its key in section
// `sound` ("master", then the channels' names).
enum SoundVolumeSlot : int32_t {
    SOUND_VOLUME_MASTER = 0,
    SOUND_VOLUME_EFFECT = 1,
    SOUND_VOLUME_VOICE = 2,
    SOUND_VOLUME_AMBIENT = 3,
    SOUND_VOLUME_AMBIENT_LOOP = 4,
    SOUND_VOLUME_MUSIC = 5,
    SOUND_VOLUME_COUNT = 6,
};

struct SoundVolumePair {
    // What scripts set, as percent / 100.
    float scriptFactor = 1.0f;
    // What the user chose, 0..1.
    float userVolume = 1.0f;
    bool operator==(const SoundVolumePair&) const = default;
};

struct SoundVolumes {
    static constexpr const char* SECTION = "sound";

    // Set once the volume keys have been read.
    bool loaded = false;
    std::array<SoundVolumePair, SOUND_VOLUME_COUNT> pairs{
        {{1.0f, 0.8f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}}};

    bool operator==(const SoundVolumes&) const = default;

    // The key of a volume in section `sound`; null outside the slots.
    static const char* keyName(int32_t slot);

    // The user volumes from the section's keys (a key without a value keeps
    // the volume); marks the volumes loaded.
    void readSettings(const IniConfig& config, const char* section);
    // The user volumes into the section as "%.02f" (locked keys stay) with
    // the section's help, and the settings marked for writing.
    void declareSettings(IniConfig& config, const char* section) const;

    // The default user volumes of section setup-defaults (def_volume_*),
    // with script factors 1.
    static const SoundVolumes& defaults();
    // Reads those defaults; a key without a value keeps the built-in one.
    static void readDefaults(const IniConfig& config);
};

} // namespace kv
