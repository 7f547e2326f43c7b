// The scenes' own sounds, until scenes keep them themselves: for each scene
// five channel lists, simulated and updated while it is the current scene,
// their deleted sounds removed after each frame, their volumes re-applied
// when a volume changes and their playing sounds restarted after a load.
// Each scene sound holds a slot of the object repository for as long as it
// is in a list, so the saved game carries it and loading brings it back.
// Together with the sound core's global sounds they are what the script
// class "SoundManager" reaches, and they call the sounds' script handlers.
#pragma once

#include "sound/LuaSoundCaller.h"
#include "sound/ScriptSoundManager.h"
#include "sound/SoundSceneCommands.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class CurrentTime;
class ObjectRepository;
class Sound;
class SoundCore;

class GameSceneSounds final : public SoundSceneCommands {
public:
    // `currentScene` answers the current scene's link (0 without one).
    GameSceneSounds(SoundCore& core, ObjectRepository& objects, std::function<int32_t()> currentScene,
                    LuaSoundCaller::Hooks scripts);
    ~GameSceneSounds() override;
    GameSceneSounds(const GameSceneSounds&) = delete;
    GameSceneSounds& operator=(const GameSceneSounds&) = delete;

    ScriptSoundManager& scriptManager() { return manager_; }

    Sound* scene_findSound(int32_t channel, const std::string& name) override;
    int32_t scene_soundCount(int32_t channel) override;
    Sound* scene_soundByIndex(int32_t channel, int32_t index) override;
    Sound* scene_createSound(int32_t channel, const std::string& alias, const std::string& name) override;
    bool scene_deleteSound(int32_t channel, const std::string& name) override;

    // Creates a scene sound and plays it; without a sound device or with the
    // effect volume silent a sound that was not made is no failure.
    bool scene_playSound(const std::string& name, const std::string& alias, int32_t channel);
    // A saved sound of a scene again, in its saved slot, before its record
    // is read: made from its channel and resource, or a dummy of them when
    // the resource cannot be played. Null (logged) for a channel outside
    // 0..4 or a slot that is taken.
    Sound* loadSound(int32_t channel, const std::string& resourceName, int32_t sceneLink, int32_t link);

    // The current scene's frame: every sound simulated (scene sounds may take
    // a buffer beyond the preallocated ones), then its deleted ones removed.
    void simulate(const CurrentTime& time);
    // Applies every playing sound's volume again; false when one failed.
    bool updateVolumes();
    // Sounds that were playing when a scene was saved start again.
    bool restore(int32_t sceneLink, const CurrentTime& time);
    // A scene's sounds go with it.
    // `afterStop`, when given, runs after each onStop a stop raised.
    void dropScene(int32_t sceneLink, const std::function<void()>& afterStop = {});
    void dropAll(const std::function<void()>& afterStop = {});
    // Every scene's sound count, for tests and the log.
    size_t soundCount() const;

private:
    using ChannelLists = std::array<std::vector<std::unique_ptr<Sound>>, 5>;
    ChannelLists* lists(int32_t sceneLink);
    ChannelLists* currentLists();
    // Takes the sound into the scene's list and the repository.
    Sound* keep(ChannelLists& scene, int32_t sceneLink, std::unique_ptr<Sound> sound, int32_t link);
    // Gives the repository slot back; the sound goes with its list entry.
    void forget(Sound& sound);

    SoundCore& core_;
    ObjectRepository& objects_;
    std::function<int32_t()> currentScene_;
    LuaSoundCaller caller_;
    ScriptSoundManager manager_;
    std::map<int32_t, ChannelLists> scenes_;
};

} // namespace kv
