// Stand-in until sound is built: a sound core without a device. Its engine
// lock is already the real one (the render pass, the loaders and the sound
// thread take it).
#pragma once

#include "core/thread/SpinLock.h"
#include "sound/SoundVolumes.h"

#include <cstdint>

namespace kv {

class CurrentTime;
class IniConfig;

class SoundCore {
public:
    SoundCore() : engineLock_(1) {}
    // Starts the sound thread; without a device it fails, which start-up only logs.
    bool initialize() { return initializeResult_; }
    void update(const CurrentTime& time);
    // Deletes every sound and releases the device.
    void release() {}
    SpinLock& engineLock() { return engineLock_; }

    // The scene whose camera drives the listener; 0 clears it.
    void setActiveScene(int32_t sceneLink);
    // Restarts the sounds a loaded scene was playing when it was saved.
    bool restoreSceneSounds(int32_t sceneLink, const CurrentTime& time);
    // Loads the data of every sound the loaded scenes use.
    bool allocateSounds();

    // The volumes in force; the user's setup copies its own over them.
    SoundVolumes& volumes() { return volumes_; }
    const SoundVolumes& volumes() const { return volumes_; }
    // Gives every sound its volume again (all but the channel sounds when
    // told to skip them); false when one of them failed.
    [[nodiscard]] bool updateVolumes(bool skipChannelSounds);

    // Tests make start-up meet a machine without sound.
    void setInitializeResult(bool result) { initializeResult_ = result; }

private:
    SpinLock engineLock_;
    bool initializeResult_ = true;
    SoundVolumes volumes_;
};

void readSoundDebugSettings(IniConfig& settings); // debug, sound
void readMovieSettings(IniConfig& settings);      // movie
void readSoundSettings(IniConfig& settings);      // sound, setup-defaults (the default volumes)

} // namespace kv
