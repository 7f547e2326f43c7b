// What a scene asks of the sound system for the sounds of its lists: the
// scene keeps their links and decides when they are made, played, stopped
// and deleted, and the sound system, which the scene cannot see, does it.
// The application implements it. Every sound handed in is an object of kind
// sound that this host made.
#pragma once

#include "core/object/GameObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class CurrentTime;

class SceneSoundHost {
public:
    // The sound flags the scene reads.
    static constexpr uint32_t SOUND_PLAYING = 0x2;
    static constexpr uint32_t SOUND_CONNECTED = 0x4;
    static constexpr uint32_t SOUND_REGISTERED = 0x8;
    static constexpr uint32_t SOUND_IN_EVENT = 0x10;
    static constexpr uint32_t SOUND_DELETE_PENDING = 0x8000;
    // The flags the scene sets on its automatic ambient sounds: the mark of
    // one, and the release of one faded out once it no longer plays (its own
    // update then asks to be deleted).
    static constexpr uint32_t SOUND_AUTOMATIC = 0x2000;
    static constexpr uint32_t SOUND_RELEASE_WHEN_STOPPED = 0x4000;
    // The creation flag of a sound that a scene owns.
    static constexpr uint32_t CREATE_SCENE_SOUND = 0x4;

    // A sound that holds a playback instance and is registered with its
    // source is on the sound stack: pushing it again, or playing it again
    // after a load, is not wanted.
    static constexpr bool onSoundStack(uint32_t flags)
    {
        return (flags & (SOUND_CONNECTED | SOUND_REGISTERED)) == (SOUND_CONNECTED | SOUND_REGISTERED);
    }

    // A new sound of the channel made from the source (an alias or a file
    // name) with the creation flags; a null name makes an automatic one.
    // Not registered anywhere yet; null (logged by the sound system) when
    // none could be made.
    virtual std::unique_ptr<GameObject> createSound(const char* name, int32_t channel, uint32_t flags,
        const std::string& source) = 0;
    // No sound device, or the master volume is 0: sounds cannot be heard,
    // so one that was never made is no failure.
    virtual bool soundsSilenced() const = 0;
    virtual uint32_t soundFlags(const GameObject& sound) const = 0;
    virtual void clearSoundFlags(GameObject& sound, uint32_t flags) = 0;
    virtual void setSoundFlags(GameObject& sound, uint32_t flags) = 0;
    // Whether the sound's fade envelope runs.
    virtual bool soundFading(const GameObject& sound) const = 0;
    virtual bool playSound(GameObject& sound) = 0;
    // The length of the sound's resource in seconds; 0 when it cannot be
    // told.
    virtual double soundSeconds(GameObject& sound)
    {
        (void)sound;
        return 0.0;
    }
    // With `notify` the sound's onStop handler runs.
    virtual bool stopSound(GameObject& sound, bool notify) = 0;
    // Gives the playback instance and the source registration back, before
    // the sound is deleted.
    virtual bool releaseSound(GameObject& sound) = 0;
    // Registers the sound with its source (false when refused, as for a
    // sound already registered).
    virtual bool pushSound(GameObject& sound) = 0;
    // Gives its playback instance back and unregisters it from its source
    // (false, logged, when it was not registered).
    virtual bool popSound(GameObject& sound) = 0;
    // Gives its playback instance back; it stays registered.
    virtual bool disconnectSound(GameObject& sound) = 0;
    // The sound's volume envelope: a fade-in of `fadeIn` seconds that starts
    // after `delay` seconds (the envelope starts the sound), and a fade-out
    // over `seconds` from now (0 switches the envelope off).
    virtual void startSoundBlend(GameObject& sound, double fadeIn, double delay) = 0;
    virtual void fadeOutSound(GameObject& sound, double seconds) = 0;
    // The stored volume applied again to a playing sound.
    virtual bool updateSoundVolume(GameObject& sound) = 0;
    // The scripts' event block (set while a scene loads), and the script
    // events queued so far, run at once.
    virtual bool scriptEventsBlocked() const = 0;
    virtual void setScriptEventsBlocked(bool blocked) = 0;
    virtual void dispatchScriptEvents() = 0;
    // One-shot effect sounds of the scene's particles: at a world position,
    // or (for the 2D layer's) as a global effect sound fading in over
    // `fade` seconds. False when none was made.
    virtual bool playPositionalSound(const float (&position)[3], const std::string& alias)
    {
        (void)position;
        (void)alias;
        return false;
    }
    virtual bool playEffectSound(const std::string& alias, float fade)
    {
        (void)alias;
        (void)fade;
        return false;
    }

    // The models' animation sounds: positional sounds named `name` (empty:
    // unnamed) so that all of one name can be stopped together.
    virtual bool playNamedPositionalSound(const std::string& name, const float (&position)[3],
        const std::string& alias)
    {
        (void)name;
        return playPositionalSound(position, alias);
    }
    virtual bool stopEffectSounds(const std::string& name)
    {
        (void)name;
        return false;
    }

protected:
    ~SceneSoundHost() = default;
};

} // namespace kv
