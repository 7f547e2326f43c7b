// The script classes of the sound system: "SoundManager", whose one instance
// is the global soundManager and which carries the channel constants, and
// "Sound". Members without a prefix work on the current scene's sounds, those
// with the prefix g on the sound core's global ones.
#pragma once

#include <cstdint>
#include <lua.hpp>

namespace kv {

class Sound;
class SoundCore;
class SoundSceneCommands;

class ScriptSoundManager {
public:
    // `scenes` may be null: the scene members then find nothing.
    ScriptSoundManager(SoundCore& core, SoundSceneCommands* scenes) : core_(core), scenes_(scenes) {}

    void registerScript(lua_State* L);

    bool test(int32_t channel, const char* name);
    Sound* get(int32_t channel, const char* name);
    int32_t getCount(int32_t channel);
    Sound* getByIndex(int32_t channel, int32_t index);
    Sound* create(int32_t channel, const char* name, const char* file);
    bool remove(int32_t channel, const char* name);

    bool gTest(int32_t channel, const char* name);
    Sound* gGet(int32_t channel, const char* name);
    // A null name makes an automatic one.
    Sound* gCreate(int32_t channel, const char* name, const char* alias);
    bool gDelete(int32_t channel, const char* name);
    // A global sound that plays at once and deletes itself once it stopped.
    Sound* gPlay(int32_t channel, const char* name, const char* alias);

    // Percent of the script factor of a channel (0..4) or of the master (6);
    // every sound's volume is applied again.
    void setVolume(int32_t channel, float percent);
    float getVolume(int32_t channel);

private:
    SoundCore& core_;
    SoundSceneCommands* scenes_;
};

} // namespace kv
