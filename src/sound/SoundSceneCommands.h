// The current scene's sounds as the script class "SoundManager" reaches them:
// the game keeps them with its scenes and implements this.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class Sound;

class SoundSceneCommands {
public:
    virtual ~SoundSceneCommands() = default;
    // The current scene's sound of a name on a channel, or null.
    virtual Sound* scene_findSound(int32_t channel, const std::string& name) = 0;
    virtual int32_t scene_soundCount(int32_t channel) = 0;
    virtual Sound* scene_soundByIndex(int32_t channel, int32_t index) = 0;
    // A new scene sound from the alias or file name; null (logged) when none.
    virtual Sound* scene_createSound(int32_t channel, const std::string& alias, const std::string& name) = 0;
    virtual bool scene_deleteSound(int32_t channel, const std::string& name) = 0;
};

} // namespace kv
