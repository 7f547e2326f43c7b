// The scenes' sounds as the game wires them: the sound system that makes,
// plays and stops the sounds a scene keeps in its lists (the scene's sound
// host), and the script class "SoundManager"'s way to the current scene's
// lists. The scenes own their lists and the object repository their
// sounds; this keeps none. It also makes a saved scene sound again while a
// game loads, hears the sounds' script handlers, re-applies the current
// scene's volumes and lets every scene's sounds go when the sound core
// deletes all sounds.
#pragma once

#include "scene/SceneSoundHost.h"
#include "sound/LuaSoundCaller.h"
#include "sound/ScriptSoundManager.h"
#include "sound/SoundSceneCommands.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv {

class ObjectRepository;
class Scene;
class Sound;
class SoundCore;

class GameSceneSounds final : public SoundSceneCommands, public SceneSoundHost {
public:
    // `currentScene` answers the current scene's link (0 without one).
    GameSceneSounds(SoundCore& core, ObjectRepository& objects, std::function<int32_t()> currentScene,
                    LuaSoundCaller::Hooks scripts);
    // Every scene sound still in the repository goes (silently) while the
    // sound core is still there.
    ~GameSceneSounds();
    GameSceneSounds(const GameSceneSounds&) = delete;
    GameSceneSounds& operator=(const GameSceneSounds&) = delete;

    ScriptSoundManager& scriptManager() { return manager_; }

    // The script side: the current scene's lists; without a current scene
    // "Can't search scene sounds: Create scene first" (and the like).
    Sound* scene_findSound(int32_t channel, const std::string& name) override;
    int32_t scene_soundCount(int32_t channel) override;
    Sound* scene_soundByIndex(int32_t channel, int32_t index) override;
    Sound* scene_createSound(int32_t channel, const std::string& alias, const std::string& name) override;
    bool scene_deleteSound(int32_t channel, const std::string& name) override;

    // Creates a scene sound and plays it; without a sound device or with the
    // effect volume silent a sound that was not made is no failure.
    bool scene_playSound(const std::string& name, const std::string& alias, int32_t channel);
    // A saved scene sound again, before its record is read: made from its
    // channel and resource, or a dummy of them when the resource cannot be
    // played. It is in no scene's list: its scene's record names it. Null
    // (logged) for a channel outside 0..4 or an unknown source.
    std::unique_ptr<GameObject> loadSound(int32_t channel, const std::string& resourceName);
    // The current scene's playing sounds take their volumes again.
    bool updateVolumes();

    // The scenes' sound host.
    std::unique_ptr<GameObject> createSound(const char* name, int32_t channel, uint32_t flags,
        const std::string& source) override;
    bool soundsSilenced() const override;
    uint32_t soundFlags(const GameObject& sound) const override;
    void clearSoundFlags(GameObject& sound, uint32_t flags) override;
    void setSoundFlags(GameObject& sound, uint32_t flags) override;
    void startSoundBlend(GameObject& sound, double fadeIn, double delay) override;
    void fadeOutSound(GameObject& sound, double seconds) override;
    bool soundFading(const GameObject& sound) const override;
    bool playSound(GameObject& sound) override;
    double soundSeconds(GameObject& sound) override;
    bool stopSound(GameObject& sound, bool notify) override;
    bool releaseSound(GameObject& sound) override;
    bool pushSound(GameObject& sound) override;
    bool popSound(GameObject& sound) override;
    bool disconnectSound(GameObject& sound) override;
    bool updateSoundVolume(GameObject& sound) override;
    bool scriptEventsBlocked() const override;
    void setScriptEventsBlocked(bool blocked) override;
    void dispatchScriptEvents() override;
    bool playPositionalSound(const float (&position)[3], const std::string& alias) override;
    // The models' animation sounds, by the sound commands.
    bool playNamedPositionalSound(const std::string& name, const float (&position)[3],
        const std::string& alias) override;
    bool stopEffectSounds(const std::string& name) override;
    bool playEffectSound(const std::string& alias, float fade) override;

private:
    Scene* currentScene();
    // Every live scene's sounds stop, heard, and go.
    void releaseAllSceneSounds();

    SoundCore& core_;
    ObjectRepository& objects_;
    std::function<int32_t()> currentScene_;
    LuaSoundCaller caller_;
    ScriptSoundManager manager_;
};

} // namespace kv
