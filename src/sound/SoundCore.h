// The root of the sound system: the audio device with the listener of its
// primary buffer, the five channel lists of global sounds, the volumes, the
// repository of sound sources and the sound thread, which keeps the
// streaming buffers of playing sounds filled. Its lock is the engine lock:
// the sound thread, the sound commands, the render pass and the loaders take
// it before they touch shared state.
#pragma once

#include "core/thread/SpinLock.h"
#include "platform/audio/AudioDevice.h"
#include "platform/time/Clock.h"
#include "sound/SoundContext.h"
#include "sound/SoundVolumes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kv {

class CurrentTime;
class IniConfig;
class ResourceDB;
class Sound;
class SoundAliases;
class SoundEventCaller;
class SoundHost;
class SoundSource;

// The sound settings of section "sound".
struct SoundSettings {
    float attenMinDistance = -2.0f;
    float attenMaxDistance = 100.0f;
    float attenMinValue = 0.01f;
    float attenMaxValue = 1.0f;
    bool softAttenuation = true;
    float duplicateCacheTime = 5.0f;
    bool disableDevice = false;
};

struct SoundSetup {
    bool disabled = false;
    int32_t qualityIndex = 2;
};

// createSound's flags.
enum SoundCreateFlag : uint32_t {
    SOUND_CREATE_3D = 1,
    SOUND_CREATE_LOOP = 2,
    SOUND_CREATE_SCENE = 4,
    SOUND_CREATE_ALLOW_SAME_NAME = 8,
};

class SoundCore {
public:
    // The pass of the sound thread and its rest between passes, milliseconds.
    static constexpr int THREAD_PASS_MILLISECONDS = 50;
    static constexpr int THREAD_PAUSED_MILLISECONDS = 100;
    // When every sound of a channel is deleted, the onStop handlers of at
    // most this many sounds run after the first pass; sounds that handlers
    // keep creating and playing past it stop without their handlers.
    static constexpr int32_t MAX_NOTIFIED_DELETIONS = 10'000;

    // `createDevice` makes the audio device on the output the game chose
    // (SDL's in the game, a null output in tests).
    explicit SoundCore(platform::AudioDeviceFactory createDevice, platform::Clock& clock = platform::systemClock());
    ~SoundCore();
    SoundCore(const SoundCore&) = delete;
    SoundCore& operator=(const SoundCore&) = delete;

    // What the game gives the sound system: set before initialize.
    void setHost(SoundHost* host) { context_.host = host; }
    void setResources(ResourceDB* resources) { context_.resources = resources; }
    // The loading passes report stages 6 and 12 through it.
    void setProgressReport(std::function<void(int32_t stage, float fraction)> report)
    {
        context_.reportProgress = std::move(report);
    }

    // The device, the primary buffer and the sound thread; false, logged,
    // when sound cannot start (the game runs without it).
    [[nodiscard]] bool initialize();
    // Creates the device and takes the cooperative level.
    [[nodiscard]] bool Initialize(uint32_t cooperativeLevel);
    [[nodiscard]] bool setPrimaryBufferFormat(uint16_t channels, uint32_t rate, uint16_t bits);
    bool initializeResources() { return true; }
    // Deletes every sound, closes the sources and lets the device go; the
    // thread runs until destruction.
    bool release();

    SpinLock& engineLock() { return engineLock_; }
    void lock() { engineLock_.lock(); }
    void unlock() { engineLock_.unlock(); }

    // The scene whose camera drives the listener; 0 clears it.
    void setActiveScene(int32_t sceneLink);
    // Per frame: the listener from the host's pose, the global sounds, the
    // deletions, then one commit of the deferred 3D settings.
    bool update(const CurrentTime& time, bool flag = true);
    // Restarts the sounds a loaded scene was playing when it was saved.
    bool restoreSceneSounds(int32_t sceneLink, const CurrentTime& time);
    // The loading passes: buffers of unused sources go before a load and
    // come back after it.
    void deallocateUnreferenced();
    bool allocateSounds();

    // Null `name` makes an automatic one. A scene sound (SOUND_CREATE_SCENE)
    // goes to `sceneOwner`; a global one stays in the channel list.
    Sound* createSound(const char* name, int32_t channel, const std::string& alias, uint32_t flags,
                       std::unique_ptr<Sound>* sceneOwner = nullptr);
    std::unique_ptr<Sound> newSoundFromAlias(SoundSource& source, const std::string& name, uint32_t flags, bool push,
                                             bool dummy);
    // A sound of the source that is neither looping, 3D nor registered with
    // it: what a saved sound whose resource is gone comes back as.
    std::unique_ptr<Sound> newDummySound(SoundSource& source, const std::string& name);
    int32_t findSound(int32_t channel, const std::string& name) const;
    bool deleteSound(int32_t channel, int32_t index, const std::string& name);
    bool deleteByName(int32_t channel, const std::string& name, bool mustExist);
    bool deleteSoundObject(int32_t channel, const Sound* sound);
    // Stops (onStop heard, the queued script events run after each), releases
    // and deletes every sound, the scenes' sounds included, with the scripts'
    // event block lifted meanwhile. Always true.
    bool deleteAllSounds();
    const std::vector<std::unique_ptr<Sound>>& channelSounds(int32_t channel) const
    {
        return sounds_[static_cast<size_t>(channel)];
    }

    // The volumes in force; the user's setup copies its own over them.
    SoundVolumes& volumes() { return volumes_; }
    // The volumes replaced while the sound thread may read them.
    void setVolumes(const SoundVolumes& volumes);
    const SoundVolumes& volumes() const { return volumes_; }
    // Gives every sound its volume again (all but the channel sounds when
    // told to skip them); false when one of them failed. The active scene's
    // sounds are reached through the scene-volume update the game sets.
    [[nodiscard]] bool updateVolumes(bool skipChannelSounds);
    void setSceneVolumeUpdate(std::function<bool()> update) { sceneVolumes_ = std::move(update); }
    // How deleteAllSounds reaches the scenes' sounds, which the scenes keep
    // and the game reaches: the deletion is given what to run after each
    // onStop.
    using SceneSoundsDeletion = std::function<void(const std::function<void()>& afterStop)>;
    void setSceneSoundsDeletion(SceneSoundsDeletion deletion) { sceneSoundsDeletion_ = std::move(deletion); }
    // How many times the volumes were applied again (for tests and the log).
    int64_t volumeUpdates() const { return volumeUpdates_; }
    // Calls the sounds' onPlay and onStop handlers.
    void setEventCaller(SoundEventCaller* caller) { context_.events = caller; }

    // Read by the sound thread without the engine lock.
    void setPaused(bool paused) { paused_ = paused; }
    void setWindowActive(bool active);

    void readSettings(const IniConfig& settings);
    const SoundSettings& settings() const { return settings_; }
    SoundSetup& setup() { return setup_; }
    void setSoundLog(bool enabled) { context_.soundLog = enabled; }

    bool hasDevice() const { return device_ != nullptr; }
    bool hasListener() const { return hasListener_; }
    bool threadRunning() const { return thread_.joinable(); }
    platform::AudioDevice* device() { return device_.get(); }
    const platform::ListenerParameters& listener() const { return listener_; }
    SoundAliases& sources() { return *aliases_; }
    SoundContext& context() { return context_; }
    // Passes the sound thread has made (for tests and the log).
    int64_t threadPasses() const { return threadPasses_; }

private:
    void threadMain();
    void threadPass();
    void logCapabilities(const platform::AudioCaps& caps, uint32_t qualityRate);
    [[nodiscard]] bool setCooperativeLadder(uint32_t level);

    platform::AudioDeviceFactory createDevice_;
    platform::Clock& clock_;
    SpinLock engineLock_;
    SoundContext context_;
    SceneSoundsDeletion sceneSoundsDeletion_;
    std::unique_ptr<platform::AudioDevice> device_;
    bool hasListener_ = false;
    std::atomic<bool> enabled_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> windowActive_{true};
    std::array<std::vector<std::unique_ptr<Sound>>, 5> sounds_;
    int32_t activeScene_ = 0;
    std::thread thread_;
    std::latch started_{1};
    platform::AudioCaps caps_;
    platform::WaveFormat primaryFormat_;
    SoundVolumes volumes_;
    SoundSettings settings_;
    SoundSetup setup_;
    std::unique_ptr<SoundAliases> aliases_;
    platform::ListenerParameters listener_;
    std::atomic<int64_t> threadPasses_{0};
    std::function<bool()> sceneVolumes_;
    int64_t volumeUpdates_ = 0;
};

void readSoundDebugSettings(IniConfig& settings); // debug, sound
// sound, setup-defaults (the default volumes), into the sound core.
void readSoundSettings(IniConfig& settings, SoundCore& sound);

} // namespace kv
