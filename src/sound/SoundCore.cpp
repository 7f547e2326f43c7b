/*
 * Owns the sound device, the listener, the global sounds of each channel and the thread that keeps
 * streaming buffers filled. Creating a sound resolves its alias to a source, builds an instance on
 * that source and puts it in its channel's list or hands it to a scene. Once per frame the update
 * moves the listener, simulates the sounds and removes those marked for deletion, while the thread
 * services the sources under the engine lock. Sounds must go before their sources, and both before
 * the device.
 */
#include "sound/SoundCore.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/settings/IniConfig.h"
#include "core/settings/SettingsAccess.h"
#include "core/time/CurrentTime.h"
#include "platform/crash/StageGuard.h"
#include "platform/thread/ThreadPriority.h"
#include "sound/Sound.h"
#include "sound/SoundAliases.h"
#include "sound/SoundChannel.h"
#include "sound/SoundHost.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace kv {

using namespace platform;

namespace {

struct Quality {
    uint16_t channels;
    uint16_t bits;
    uint32_t rate;
};

constexpr Quality QUALITIES[] = {{2, 16, 11'025}, {2, 16, 22'050}, {2, 16, 44'100}};

// An index outside 0..2 takes the last row, 44,100 Hz, so a bad setting cannot read past the
// table.
const Quality& qualityOf(int32_t index)
{
    return QUALITIES[index >= 0 && index < 3 ? index : 2];
}

constexpr const char* THREAD_STAGE = "decoding sound buffers";

AudioVector negated(const AudioVector& v)
{
    return {-v.x, -v.y, -v.z};
}

} // namespace

// Without volumes the product is 1, so sound counts as audible. A user volume of 0.5 and a script
// factor of 0.4 give 0.2; either one at 0 silences everything and stops decoding.
float SoundContext::masterProduct() const
{
    if (!volumes)
        return 1.0f;
    const SoundVolumePair& master = volumes->pairs[SOUND_VOLUME_MASTER];
    return master.userVolume * master.scriptFactor;
}

// Only the top bit of the host's state flags counts; without a host, leftovers are reported.
bool SoundContext::quietRelease() const
{
    return host && (host->stateFlags() & 0x80000000u) != 0;
}

SoundCore::SoundCore(AudioDeviceFactory createDevice, Clock& clock)
    : createDevice_(std::move(createDevice)), clock_(clock), engineLock_(1, clock), context_(engineLock_)
{
    // The context points at this object's own volumes, so whatever setVolumes stores is seen by
    // every holder of the context.
    context_.volumes = &volumes_;
    listener_.rolloffFactor = 0.2f;
    aliases_ = std::make_unique<SoundAliases>(context_);
}

SoundCore::~SoundCore()
{
    // The thread ends at its next look at the flag; it is joined without the
    // engine lock, which it may be waiting for.
    enabled_ = false;
    if (thread_.joinable())
        thread_.join();
    // Sounds give their instances back to their sources, so they go first.
    for (auto& list : sounds_)
        list.clear();
    aliases_.reset();
    const bool quiet = context_.quietRelease();
    // release() clears both the listener flag and the device, so these messages appear only when
    // it did not run before destruction.
    if (hasListener_ && !quiet)
        logger().error("Primary Sound buffer Listener not released");
    if (device_ && !quiet)
        logger().error("Sound device not released.");
    context_.device = nullptr;
    device_.reset();
}

// Disabled sound is a success without device or thread, so the game runs on silently. Otherwise
// the thread starts last, after the device and the primary buffer are ready, and any earlier
// failure leaves it unstarted.
bool SoundCore::initialize()
{
    enabled_ = !setup_.disabled;
    if (device_)
        return logger().error("Sound device already initialized");
    if (!enabled_) {
        logger().systemInfo("Sound disabled");
        return true;
    }
    if (!Initialize(DSSCL_EXCLUSIVE))
        return false;
    const Quality& quality = qualityOf(setup_.qualityIndex);
    if (!setPrimaryBufferFormat(quality.channels, quality.rate, quality.bits))
        return false;
    // The new thread may run at once; it waits on started_ before its first pass, and the count
    // goes down only after thread_ has been assigned.
    thread_ = std::thread([this] { threadMain(); });
    started_.count_down();
    return true;
}

// A missing capability is only logged and never stops initialization.
void SoundCore::logCapabilities(const AudioCaps& caps, uint32_t qualityRate)
{
    if (caps.flags & DSCAPS_EMULDRIVER) {
        logger().warning("Sound: The device does not have a DirectSound driver installed, so it is being emulated "
                         "through the waveform-audio functions. Performance degradation should be expected");
    }
    if (!(caps.flags & DSCAPS_PRIMARYSTEREO))
        logger().error("Sound: Device not support primary mono buffer");
    if (!(caps.flags & DSCAPS_SECONDARYMONO))
        logger().error("Sound: Device not support secondary mono buffer");
    if (!(caps.flags & DSCAPS_SECONDARYSTEREO))
        logger().error("Sound: Device not support secondary stereo buffer");
    if (!(caps.flags & DSCAPS_SECONDARY16BIT))
        logger().error("Sound: Device not support secondary 16 bit buffer");
    if (!(caps.flags & DSCAPS_PRIMARY16BIT))
        logger().error("Sound: Device not support primary 16 bit buffer");
    if (caps.maxSecondarySampleRate < qualityRate) {
        logger().error("Sound: Current sound frequency not supported: %i (max=%i)", static_cast<int>(qualityRate),
                       static_cast<int>(caps.maxSecondarySampleRate));
    }
    if (caps.freeHwMixingAllBuffers > 0)
        logger().systemInfo("Sound: Found hardware sound memory: Try use hardware sound card");
    else
        logger().systemInfo("Sound: Use S/W sound");
    logger().systemInfo("Total HW 3d buffers: %i\nTotal HW 3d streaming buffers: %i\nFree HW mem bytes: %i\n"
                        "Free HW mixing all buffers: %i\nPlay CPU overhead SW buffers: %i\nTotal HW memory: %i\n",
                        static_cast<int>(caps.freeHw3DAllBuffers), static_cast<int>(caps.freeHw3DStreamingBuffers),
                        static_cast<int>(caps.freeHwMemBytes), static_cast<int>(caps.freeHwMixingAllBuffers),
                        static_cast<int>(caps.playCpuOverheadSwBuffers), static_cast<int>(caps.totalHwMemBytes));
}

// Tries the wanted level first, then exclusive, normal and priority, and stops at the first one
// the device accepts. Each refusal is logged, so the log shows how far down it went; false means
// that none was accepted.
bool SoundCore::setCooperativeLadder(uint32_t level)
{
    if (audioSucceeded(device_->setCooperativeLevel(level)))
        return true;
    logger().error("Can't set DirectSound8 device cooperative level");
    if (audioSucceeded(device_->setCooperativeLevel(DSSCL_EXCLUSIVE)))
        return true;
    logger().error("Can't set DirectSound8 device EXCLUSIVE cooperative level");
    if (audioSucceeded(device_->setCooperativeLevel(DSSCL_NORMAL)))
        return true;
    logger().error("Can't set DirectSound8 device NORMAL cooperative level");
    if (audioSucceeded(device_->setCooperativeLevel(DSSCL_PRIORITY)))
        return true;
    return logger().error("Can't set DirectSound8 device NORMAL cooperative level");
}

bool SoundCore::Initialize(uint32_t cooperativeLevel)
{
    logger().systemInfo("%s", std::string(100, '-').c_str());
    logger().systemInfo("Initialize sound:");
    // The shared pointer is cleared before the old device is destroyed, so the context never names
    // a dead device. It is set again only at the end, once a cooperative level has been accepted.
    context_.device = nullptr;
    device_.reset();
    // The disable_sound_device setting acts like a missing driver: initialization fails with
    // DSERR_NODRIVER, whereas setup_.disabled makes it succeed without a device.
    const AudioResult created = settings_.disableDevice ? DSERR_NODRIVER : createDevice_(device_);
    if (!audioSucceeded(created) || !device_) {
        device_.reset();
        return logger().error("Can't create DirectSound8 interface: [%s]", directSoundErrorText(created));
    }
    // Failing to read the capabilities is not fatal. They are zeroed, and the log then reports
    // each one as missing.
    if (!audioSucceeded(device_->getCaps(caps_))) {
        caps_ = {};
        logger().error("Sound: can't get current device CAPS");
    }
    logCapabilities(caps_, qualityOf(setup_.qualityIndex).rate);
    if (!setCooperativeLadder(cooperativeLevel))
        return false;
    context_.device = device_.get();
    context_.qualityRate = qualityOf(setup_.qualityIndex).rate;
    return true;
}

// Sets the format, starts the primary buffer and then applies the stored listener, in that order.
// The listener flag is set only when all three succeed, and update() leaves the listener alone
// without it.
bool SoundCore::setPrimaryBufferFormat(uint16_t channels, uint32_t rate, uint16_t bits)
{
    logger().systemInfo("Set sound primary buffer quality to %iHz/%iBit/%iCh", static_cast<int>(rate),
                        static_cast<int>(bits), static_cast<int>(channels));
    if (!device_)
        return logger().error("Can't set DirectSound8 format: Initialize first");
    // Bytes per sample frame: 16 bits on 2 channels give 16 / 8 * 2 = 4, and at 44,100 Hz that
    // makes 176,400 bytes per second.
    const auto block = static_cast<uint16_t>(bits / 8 * channels);
    const WaveFormat format{WAVE_FORMAT_PCM, channels, rate, block * rate, block, bits};
    if (!audioSucceeded(device_->setPrimaryFormat(format)))
        return logger().error("SetPrimaryBufferFormat: Can't set format");
    (void)device_->getPrimaryFormat(primaryFormat_);
    if (!audioSucceeded(device_->playPrimary()))
        return logger().error("SetPrimaryBufferFormat: Can't access primary sound buffer");
    if (!audioSucceeded(device_->setListener(listener_, DS3D_IMMEDIATE))) {
        logger().error("Get3DListenerInterface: Can't get 3d interface");
        return logger().error("SetPrimaryBufferFormat: Can't set 3d listener");
    }
    hasListener_ = true;
    return true;
}

// Runs until enabled_ goes false. While paused or while the window is inactive it only sleeps and
// looks again, without taking the engine lock. Otherwise each round does one pass under the lock
// and sleeps after letting it go, so that other threads get their turn.
void SoundCore::threadMain()
{
    (void)raiseCurrentThreadPriority();
    while (true) {
        try {
            const StageGuard guard(THREAD_STAGE);
            if (!enabled_)
                return;
            if (paused_ || !windowActive_) {
                clock_.sleepMilliseconds(THREAD_PAUSED_MILLISECONDS);
                continue;
            }
            started_.wait();
            {
                const std::lock_guard lock(engineLock_);
                // The destructor may have cleared the flag while this thread waited for the lock,
                // so it is looked at again before any source is touched.
                if (!enabled_)
                    return;
                threadPass();
            }
            ++threadPasses_;
            clock_.sleepMilliseconds(THREAD_PASS_MILLISECONDS);
        } catch (...) {
            // The lock guard let go of the engine lock on the way out; the
            // report is written once and the next pass goes on.
            reportEscapingException(THREAD_STAGE);
            clock_.sleepMilliseconds(THREAD_PASS_MILLISECONDS);
        }
    }
}

// The caller holds the engine lock. With the master product at 0 nothing could be heard, so no
// source is serviced and streaming stands still until the volume rises.
void SoundCore::threadPass()
{
    if (context_.masterProduct() > 0.0f)
        aliases_->serviceAll(context_.gameTime.load());
}

// The lock keeps the sound thread from reading a half-copied set. This only stores the values;
// updateVolumes() is what asks the sounds to apply them.
void SoundCore::setVolumes(const SoundVolumes& volumes)
{
    const std::lock_guard lock(engineLock_);
    volumes_ = volumes;
}

// Sounds are deleted first, then their sources, then the device. The lock is taken only after the
// deletions, whose stop handlers may run script code. The thread is not ended here but in the
// destructor.
bool SoundCore::release()
{
    deleteAllSounds();
    aliases_->releaseAll();
    const std::lock_guard lock(engineLock_);
    hasListener_ = false;
    context_.device = nullptr;
    device_.reset();
    return true;
}

// Link 0 means no scene, and update() then leaves the listener where it is.
void SoundCore::setActiveScene(int32_t sceneLink)
{
    const std::lock_guard lock(engineLock_);
    activeScene_ = sceneLink;
}

// The sound thread reads the flag and idles while the window is inactive; the device is told
// separately, and only if there is one.
void SoundCore::setWindowActive(bool active)
{
    windowActive_ = active;
    if (device_)
        device_->setActive(active);
}

// The order matters: the listener is set deferred, the sounds are simulated against its new
// position, pending deletions follow, and the commit at the end makes the deferred 3D settings
// take effect together.
bool SoundCore::update(const CurrentTime& time, bool)
{
    context_.gameTime = time.game.time;
    const bool listening = hasListener_ && device_ && activeScene_ != 0;
    if (listening) {
        // The current listener is read back first, so that fields not set below, such as the
        // rolloff factor, keep their values. Without a pose from the host the position stays as it
        // was too.
        ListenerParameters parameters;
        (void)device_->getListener(parameters);
        SoundListenerPose pose;
        if (context_.host && context_.host->listenerPose(pose)) {
            parameters.position = pose.origin;
            // The pose's third and second axes point opposite to the front and top the device
            // expects, so both are negated.
            parameters.orientFront = negated(pose.thirdAxis);
            parameters.orientTop = negated(pose.secondAxis);
            // A zero velocity keeps the listener's own movement from adding any Doppler shift.
            parameters.velocity = {};
        }
        listener_ = parameters;
        // Sounds measure their distance from this point when they attenuate themselves, so it has
        // to be set before they are simulated.
        context_.listenerPosition = parameters.position;
        (void)device_->setListener(parameters, DS3D_DEFERRED);
    }
    // A handler may create or delete sounds, so the lists are walked by
    // index and each sound is looked at again after its simulation.
    for (auto& list : sounds_) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i])
                (void)list[i]->simulate(time, SOUND_SIMULATE_FORCE_ALLOCATION);
        }
    }
    // Sounds whose deletion is pending go after every sound was updated.
    for (int32_t channel = 0; channel < SOUND_CHANNEL_COUNT; ++channel) {
        auto& list = sounds_[static_cast<size_t>(channel)];
        // A deletion puts the last sound into the gap, and its stop handler may change the list
        // further, so the walk starts again from 0 after each one.
        for (size_t i = 0; i < list.size();) {
            if (list[i] && list[i]->hasFlag(SOUND_DELETE_PENDING)) {
                // The name is copied because deleteSound() takes it by reference and may still log
                // it after the sound itself is gone.
                const std::string name = list[i]->name();
                (void)deleteSound(channel, static_cast<int32_t>(i), name);
                i = 0;
                continue;
            }
            ++i;
        }
    }
    if (listening)
        (void)device_->commitDeferredSettings();
    return true;
}

bool SoundCore::restoreSceneSounds(int32_t, const CurrentTime&)
{
    traceStandIn("sound: restore scene sounds");
    return true;
}

void SoundCore::deallocateUnreferenced()
{
    aliases_->deallocateUnreferenced();
}

bool SoundCore::allocateSounds()
{
    return aliases_->allocateAll();
}

// Builds an instance on a source the caller already has. A missing resource is logged and gives
// null. With push set, the instance must also be pushed successfully, or it is destroyed and null
// returned.
std::unique_ptr<Sound> SoundCore::newSoundFromAlias(SoundSource& source, const std::string& name, uint32_t flags,
                                                    bool push, bool dummy)
{
    // Without a device, or with the master product at 0, nothing real is built: the caller gets an
    // unpushed dummy if it asked for one, otherwise null without a message.
    if (!device_ || context_.masterProduct() == 0.0f)
        return dummy ? newDummySound(source, name) : nullptr;
    const SoundChannelInfo* info = soundChannelInfo(source.channel());
    if (!info || !context_.resources ||
        context_.resources->find(".ogg", source.resourceName(), info->folder) == NO_PACKAGE_FILE) {
        logger().error("Sound resource [%s] NOT found: Fail create sounds object [%s]", source.resourceName().c_str(),
                       name.c_str());
        return nullptr;
    }
    const std::lock_guard lock(engineLock_);
    // The channel's own default wins over the flags: a music sound loops even without
    // SOUND_CREATE_LOOP, while an effect loops only with it.
    const bool loop = info->defaultLoop || (flags & SOUND_CREATE_LOOP);
    auto sound = std::make_unique<Sound>(context_, source, name, loop, (flags & SOUND_CREATE_3D) != 0);
    if (push && !sound->push()) {
        sound.reset();
        logger().resourceError("Can't push new sound instance [%s] to [%s] from alias [%s]", name.c_str(),
                               source.resourceName().c_str(), source.aliasPath().c_str());
        return nullptr;
    }
    return sound;
}

// A dummy neither loops nor is 3D and is never pushed here; it only stands under its name.
std::unique_ptr<Sound> SoundCore::newDummySound(SoundSource& source, const std::string& name)
{
    return std::make_unique<Sound>(context_, source, name, false, false);
}

// Checks the name, resolves the alias, finds or adds the source and builds a pushed sound on it.
// The returned pointer does not own the sound: that belongs to the channel's list or to
// sceneOwner, and the pointer dies with it. Null means that nothing was kept.
Sound* SoundCore::createSound(const char* name, int32_t channel, const std::string& alias, uint32_t flags,
                              std::unique_ptr<Sound>* sceneOwner)
{
    if (!isSoundChannel(channel)) {
        logger().error("Invalid sound channel index %i", static_cast<int>(channel));
        return nullptr;
    }
    const bool automatic = name == nullptr;
    const std::string given = automatic ? "AUTO" : name;
    // Automatic sounds skip this check: they all start as "AUTO" and get their own name only once
    // they have been built.
    if (!automatic && !(flags & SOUND_CREATE_ALLOW_SAME_NAME) && findSound(channel, given) >= 0) {
        logger().error("Global sound [%s] already exist", given.c_str());
        return nullptr;
    }
    const ResolvedSoundName resolved = aliases_->resolve(channel, alias);
    if (resolved.resourceName.empty())
        return nullptr;
    const std::lock_guard lock(engineLock_);
    SoundSource* source = aliases_->findOrAdd(channel, resolved.resourceName, resolved.aliasPath);
    if (!source)
        return nullptr;
    std::unique_ptr<Sound> sound = newSoundFromAlias(*source, given, flags, true, false);
    if (!sound)
        return nullptr;
    if (automatic)
        sound->makeAutoName();
    Sound* made = sound.get();
    if (flags & SOUND_CREATE_SCENE) {
        // With no owner to take it, the new sound is destroyed on return, so null is the only
        // right answer.
        if (!sceneOwner)
            return nullptr;
        *sceneOwner = std::move(sound);
    } else {
        sounds_[static_cast<size_t>(channel)].push_back(std::move(sound));
    }
    return made;
}

// Gives the first match. Names can repeat through SOUND_CREATE_ALLOW_SAME_NAME, and an index holds
// only until the next deletion in that channel.
int32_t SoundCore::findSound(int32_t channel, const std::string& name) const
{
    if (!isSoundChannel(channel))
        return -1;
    const auto& list = sounds_[static_cast<size_t>(channel)];
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->name() == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Takes one sound out of its list, stops it if it is playing, releases it and destroys it. A
// negative index is how callers report a sound they did not find; it logs the failure and returns
// false.
bool SoundCore::deleteSound(int32_t channel, int32_t index, const std::string& name)
{
    if (index < 0 || !isSoundChannel(channel))
        return logger().error("Can't find global sound [%s]: Sound Delete failed", name.c_str());
    auto& list = sounds_[static_cast<size_t>(channel)];
    if (static_cast<size_t>(index) >= list.size() || !list[static_cast<size_t>(index)])
        return logger().error("Can't delete sound [%s]: already released", name.c_str());
    // A sound whose handler is still running cannot be destroyed beneath it, so the request is
    // refused and the sound stays in the list.
    if (list[static_cast<size_t>(index)]->hasFlag(SOUND_IN_EVENT))
        return logger().error("Global Sound [%s] try to delete self from our event handler", name.c_str());
    // The sound leaves the list before its onStop handler runs: the handler
    // may delete or create sounds of this channel, which moves the entries.
    std::unique_ptr<Sound> sound = std::move(list[static_cast<size_t>(index)]);
    // The last entry fills the gap, so nothing else shifts but the order changes: deleting index 1
    // of A, B, C, D leaves A, D, C. Deleting the last entry just pops the slot emptied above.
    list[static_cast<size_t>(index)] = std::move(list.back());
    list.pop_back();
    try {
        if (sound->hasFlag(SOUND_PLAYING))
            (void)sound->stop(true);
        (void)sound->release();
        sound.reset();
    } catch (const std::exception&) {
        // The sound has already left the list, so after an exception it is still destroyed on
        // return and cannot be found again.
        return logger().error("Exception: cant delete sound [%s] %s", name.c_str(), soundChannelInfo(channel)->name);
    }
    return true;
}

// Deletes every sound of that name, looking it up afresh each time because indexes move. mustExist
// applies to the first lookup only: with two matches, both go, the third lookup finds none and the
// result is true.
bool SoundCore::deleteByName(int32_t channel, const std::string& name, bool mustExist)
{
    while (true) {
        const int32_t index = findSound(channel, name);
        if (index < 0) {
            if (mustExist)
                return deleteSound(channel, -1, name);
            return true;
        }
        // A refused sound would be found again at once, so the loop has to end here; any others of
        // the same name stay.
        if (!deleteSound(channel, index, name))
            return false;
        mustExist = false;
    }
}

// Finds the sound by its address, so it picks the right one even when several share a name. A
// sound that is not in the channel's list leaves the index at -1 and is reported by deleteSound().
bool SoundCore::deleteSoundObject(int32_t channel, const Sound* sound)
{
    int32_t index = -1;
    if (isSoundChannel(channel)) {
        const auto& list = sounds_[static_cast<size_t>(channel)];
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].get() == sound)
                index = static_cast<int32_t>(i);
        }
    }
    return deleteSound(channel, index, sound ? sound->name() : std::string());
}

bool SoundCore::deleteAllSounds()
{
    // Loading a scene blocks script events; the sounds that go now must
    // still be heard stopping.
    SoundHost* host = context_.host;
    // The previous blocking state is remembered and put back at the end, so a scene load that had
    // blocked events finds them blocked again.
    const bool blocked = host && host->scriptEventsBlocked();
    if (host)
        host->setScriptEventsBlocked(false);
    // Dispatching right after each stop lets the scripts react before the next sound is touched.
    const auto afterStop = [host] {
        if (host)
            host->dispatchScriptEvents();
    };
    for (auto& list : sounds_) {
        // Each playing sound hears its onStop first, in list order; a handler
        // may delete other sounds or create new ones, so the walk goes over
        // the sounds as they were and looks each one up again before use.
        std::vector<const Sound*> playing;
        for (const auto& sound : list) {
            if (sound && sound->hasFlag(SOUND_PLAYING))
                playing.push_back(sound.get());
        }
        // The remembered pointers are only compared with the list until one is found there; a
        // sound that a handler has deleted meanwhile is passed over.
        for (const Sound* wanted : playing) {
            const auto found = std::find_if(list.begin(), list.end(),
                                            [wanted](const std::unique_ptr<Sound>& s) { return s.get() == wanted; });
            if (found != list.end() && (*found)->hasFlag(SOUND_PLAYING)) {
                (void)(*found)->stop(true);
                afterStop();
            }
        }
        // Then every sound goes, each taken out of the list before it is
        // stopped; sounds that handlers create meanwhile go too, but a
        // handler that keeps making playing sounds is heard only so often.
        int32_t notified = 0;
        while (!list.empty()) {
            std::unique_ptr<Sound> sound = std::move(list.back());
            list.pop_back();
            if (!sound)
                continue;
            if (sound->hasFlag(SOUND_PLAYING)) {
                // The first MAX_NOTIFIED_DELETIONS playing sounds of a channel still call their
                // handlers; later ones stop silently. Since a silent stop gives no handler the
                // chance to add another sound, the loop comes to an end. The count starts anew for
                // each channel.
                const bool notify = notified++ < MAX_NOTIFIED_DELETIONS;
                (void)sound->stop(notify);
                if (notify)
                    afterStop();
            }
            (void)sound->release();
        }
        list.shrink_to_fit();
    }
    // Scene sounds are not in these lists, so their owner deletes them through this hook, with the
    // same dispatch after each stop.
    if (sceneSoundsDeletion_)
        sceneSoundsDeletion_(afterStop);
    if (host)
        host->setScriptEventsBlocked(blocked);
    return true;
}

// One sound that fails does not keep the others from being updated; the failure only shows in the
// result. With skipChannelSounds set, just the scene sounds are refreshed through their hook.
bool SoundCore::updateVolumes(bool skipChannelSounds)
{
    const std::lock_guard lock(engineLock_);
    ++volumeUpdates_;
    bool ok = true;
    if (!skipChannelSounds) {
        for (auto& list : sounds_) {
            for (auto& sound : list) {
                if (sound && !sound->updateVolume())
                    ok = false;
            }
        }
    }
    if (sceneVolumes_ && !sceneVolumes_())
        ok = false;
    return ok;
}

// Missing keys take the fallback given here. The attenuation and cache values reach the context at
// once, but disableDevice is looked at only in Initialize(), so the settings have to be read
// before that.
void SoundCore::readSettings(const IniConfig& settings)
{
    const char* section = "sound";
    settings_.attenMinDistance = readFloatSetting(settings, section, "atten_min_sound_distance", -2.0f);
    settings_.attenMaxDistance = readFloatSetting(settings, section, "atten_max_sound_distance", 100.0f);
    settings_.attenMinValue = readFloatSetting(settings, section, "atten_min_sound_value", 0.01f);
    settings_.attenMaxValue = readFloatSetting(settings, section, "atten_max_sound_value", 1.0f);
    settings_.softAttenuation = readBoolSetting(settings, section, "use_soft_3d_attenuation", true);
    settings_.duplicateCacheTime = readFloatSetting(settings, section, "duplicate_thread_cache_time", 5.0f);
    settings_.disableDevice = readBoolSetting(settings, section, "disable_sound_device", false);
    context_.softAttenuation = settings_.softAttenuation;
    context_.attenuation = {settings_.attenMinDistance, settings_.attenMaxDistance, settings_.attenMinValue,
                            settings_.attenMaxValue};
    context_.duplicateCacheTime = settings_.duplicateCacheTime;
    SoundVolumes::readDefaults(settings);
    // Defaults fill in the user volumes only while no set marked as loaded is present, so a
    // player's own volumes survive a later read. The script factors are left as they are.
    if (!volumes_.loaded) {
        const SoundVolumes& defaults = SoundVolumes::defaults();
        for (int32_t slot = 0; slot < SOUND_VOLUME_COUNT; ++slot)
            volumes_.pairs[static_cast<size_t>(slot)].userVolume = defaults.pairs[static_cast<size_t>(slot)].userVolume;
    }
}

void readSoundDebugSettings(IniConfig& settings)
{
    // Read for completeness: nothing in the sound system uses them.
    (void)readTextSetting(settings, "debug", "debug_sound_name", "");
    (void)readFloatSetting(settings, "sound", "max3d_footsteps_distance", 15.0f);
    (void)readFloatSetting(settings, "sound", "max3d_anim_sound_distance", 30.0f);
    (void)readFloatSetting(settings, "sound", "max3d_voice_distance", 30.0f);
}

void readSoundSettings(IniConfig& settings, SoundCore& sound)
{
    sound.readSettings(settings);
}

} // namespace kv
