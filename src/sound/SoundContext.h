// What every part of the sound system shares with the sound core: the engine
// lock, the device (none without sound), the game's files, the volumes that
// decide whether anything is decoded, and the game time of the last frame
// (the sound thread reads it, so it is an atomic).
#pragma once

#include "core/thread/SpinLock.h"
#include "platform/audio/AudioTypes.h"
#include "sound/SoundVolumes.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace kv {

class ResourceDB;
class ScriptVariable;
class SoundEventCaller;
class SoundHost;

namespace platform {
class AudioDevice;
}

// How an attenuated sound's volume falls with its distance to the listener:
// the factor -ln t, t running from 0 at the minimum distance to 1 at the
// maximum, limited to minValue..maxValue.
struct SoundAttenuation {
    float minDistance = -2.0f;
    float maxDistance = 100.0f;
    float minValue = 0.01f;
    float maxValue = 1.0f;

    float factor(float distance) const;
};

struct SoundContext {
    explicit SoundContext(SpinLock& lock) : engineLock(lock) {}

    SpinLock& engineLock;
    platform::AudioDevice* device = nullptr;
    ResourceDB* resources = nullptr;
    SoundHost* host = nullptr;
    // Calls the sounds' onPlay and onStop handlers; none calls nothing.
    SoundEventCaller* events = nullptr;
    const SoundVolumes* volumes = nullptr;
    // The rate of the configured quality: the highest a decoded sound declares.
    uint32_t qualityRate = 44'100;
    // How long a released static playback instance stays for reuse, seconds.
    double duplicateCacheTime = 5.0;
    // use_soft_3d_attenuation: sounds scale their own volume by distance.
    bool softAttenuation = true;
    SoundAttenuation attenuation;
    // Where the listener stood at the last update.
    platform::AudioVector listenerPosition;
    // The sound_log debug flag: buffer allocations and pushes are logged.
    bool soundLog = false;
    std::atomic<double> gameTime{0.0};
    // The loading screen's progress of a stage (0..1); none outside a game.
    std::function<void(int32_t stage, float fraction)> reportProgress;

    void setProgress(int32_t stage, float fraction) const
    {
        if (reportProgress)
            reportProgress(stage, fraction);
    }

    // master user volume x master script factor: 0 means nothing is audible.
    float masterProduct() const;
    // The engine's quiet-release state: reports of what is still held are
    // skipped.
    bool quietRelease() const;
};

} // namespace kv
