// A sound system for scene tests: stand-in sounds with the flags the scene
// reads, and a host that makes them and records what the scene asks of it.
#pragma once

#include "core/object/GameObject.h"
#include "core/time/CurrentTime.h"
#include "scene/SceneSoundHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

// A sound as the scene sees one: flags, and the calls that reach it.
class StandInSound final : public GameObject {
public:
    StandInSound(std::string name, std::string source) : GameObject(std::move(source)), own(std::move(name)) {}
    int32_t type() const override { return OBJECT_SOUND; }
    int32_t sceneIndex() const override { return 0; }
    const std::string& name() const override { return own; }
    bool simulate(const CurrentTime&, int32_t phaseFlags) override
    {
        simulatePhases.push_back(phaseFlags);
        return true;
    }
    bool update(const CurrentTime&, int32_t) override
    {
        ++updates;
        return true;
    }
    bool frameUpdate(const CurrentTime&, int32_t) override
    {
        ++frameUpdates;
        return true;
    }

    std::string own;
    int32_t channel = 0;
    uint32_t flags = 0;
    bool fading = false;
    std::vector<int32_t> simulatePhases;
    int32_t updates = 0;
    int32_t frameUpdates = 0;
    int32_t plays = 0;
    int32_t volumeUpdates = 0;
    bool volumeFails = false;
    int32_t released = 0;
    // The envelopes started (fade-in, delay) and the fade-outs asked for.
    std::vector<std::pair<double, double>> blends;
    std::vector<double> fadeOuts;
};

// The sound system: makes stand-in sounds and records what the scene asks.
class StandInSoundHost final : public SceneSoundHost {
public:
    std::unique_ptr<GameObject> createSound(const char* name, int32_t channel, uint32_t flags,
        const std::string& source) override
    {
        createFlags.push_back(flags);
        if (source == "missing")
            return nullptr;
        auto made = std::make_unique<StandInSound>(name, source);
        made->channel = channel;
        return made;
    }
    bool soundsSilenced() const override { return silenced; }
    uint32_t soundFlags(const GameObject& sound) const override { return of(sound).flags; }
    void clearSoundFlags(GameObject& sound, uint32_t flags) override { of(sound).flags &= ~flags; }
    void setSoundFlags(GameObject& sound, uint32_t flags) override { of(sound).flags |= flags; }
    void startSoundBlend(GameObject& sound, double fadeIn, double delay) override
    {
        of(sound).blends.emplace_back(fadeIn, delay);
    }
    void fadeOutSound(GameObject& sound, double seconds) override { of(sound).fadeOuts.push_back(seconds); }
    bool soundFading(const GameObject& sound) const override { return of(sound).fading; }
    double soundSeconds(GameObject&) override { return resourceSeconds; }
    bool playSound(GameObject& sound) override
    {
        ++of(sound).plays;
        of(sound).flags |= SOUND_PLAYING | SOUND_CONNECTED | SOUND_REGISTERED;
        return true;
    }
    bool stopSound(GameObject& sound, bool notify) override
    {
        of(sound).flags &= ~(SOUND_PLAYING | SOUND_CONNECTED);
        const std::string name = sound.name();
        stops.push_back(name + (notify ? " heard" : " silent") + (blocked ? " while blocked" : ""));
        if (notify && onStop) {
            of(sound).flags |= SOUND_IN_EVENT;
            onStop(name);
            // The handler may have deleted another sound, never this one.
            of(sound).flags &= ~SOUND_IN_EVENT;
        }
        return true;
    }
    bool releaseSound(GameObject& sound) override
    {
        ++of(sound).released;
        return true;
    }
    bool pushSound(GameObject& sound) override
    {
        calls.push_back("push " + sound.name());
        of(sound).flags |= SOUND_REGISTERED;
        return true;
    }
    bool popSound(GameObject& sound) override
    {
        calls.push_back("pop " + sound.name());
        of(sound).flags &= ~(SOUND_CONNECTED | SOUND_REGISTERED);
        return true;
    }
    bool disconnectSound(GameObject& sound) override
    {
        calls.push_back("disconnect " + sound.name());
        of(sound).flags &= ~SOUND_CONNECTED;
        return true;
    }
    bool updateSoundVolume(GameObject& sound) override
    {
        ++of(sound).volumeUpdates;
        return !of(sound).volumeFails;
    }
    bool scriptEventsBlocked() const override { return blocked; }
    void setScriptEventsBlocked(bool on) override { blocked = on; }
    void dispatchScriptEvents() override { stops.push_back("dispatch"); }

    static StandInSound& of(GameObject& sound) { return static_cast<StandInSound&>(sound); }
    static const StandInSound& of(const GameObject& sound) { return static_cast<const StandInSound&>(sound); }

    bool silenced = false;
    bool blocked = false;
    // The length every sound's resource has.
    double resourceSeconds = 0.0;
    std::vector<uint32_t> createFlags;
    std::vector<std::string> stops;
    // The pushes, pops and disconnections, in order.
    std::vector<std::string> calls;
    // The scripts' onStop handler.
    std::function<void(const std::string&)> onStop;
};

} // namespace kv::test
