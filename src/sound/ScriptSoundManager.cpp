#include "sound/ScriptSoundManager.h"

#include "core/log/Logger.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundCore.h"
#include "sound/SoundSceneCommands.h"

#include <mutex>
#include <string>

namespace kv {

// A name scripts may leave out: nil gives null.
struct OptionalName {
    const char* text = nullptr;
};

namespace bind {

template <>
struct ArgTraits<OptionalName> {
    using Holder = OptionalName;
    static constexpr bool CONSUMES = true;
    static int32_t match(lua_State* L, const Binding& binding, int index)
    {
        return lua_isnil(L, index) ? 0 : ArgTraits<const char*>::match(L, binding, index);
    }
    static FetchStatus fetch(lua_State* L, const Binding& binding, int index, Holder& out)
    {
        out.text = nullptr;
        if (lua_isnil(L, index))
            return FETCH_OK;
        return ArgTraits<const char*>::fetch(L, binding, index, out.text);
    }
    static OptionalName unwrap(Holder holder) { return holder; }
    static std::string name(const Binding&) { return "string or nil"; }
};

} // namespace bind

namespace {

bool validChannel(int32_t channel)
{
    if (isSoundChannel(channel))
        return true;
    return logger().error("Use valid sound channel");
}

const char* channelName(int32_t channel)
{
    const SoundChannelInfo* info = soundChannelInfo(channel);
    return info ? info->name : "";
}

bool empty(const char* text)
{
    return !text || !*text;
}

// The volume slot of a channel, or of the master for 6; -1 for others.
int32_t volumeSlot(int32_t channel)
{
    if (channel == SOUND_CHANNEL_MASTER)
        return SOUND_VOLUME_MASTER;
    return isSoundChannel(channel) ? channel + 1 : -1;
}

void* resolveSound(void*, uint64_t handle)
{
    return Sound::byId(handle);
}

uint64_t soundHandle(void*, void* object)
{
    return static_cast<Sound*>(object)->id();
}

void* resolveEnvelope(void*, uint64_t handle)
{
    Sound* sound = Sound::byId(handle);
    return sound ? &sound->script().blend : nullptr;
}

uint64_t envelopeHandle(void*, void* object)
{
    return static_cast<SoundEnvelope*>(object)->soundId;
}

} // namespace

bool ScriptSoundManager::test(int32_t channel, const char* name)
{
    return validChannel(channel) && scenes_ && !empty(name) && scenes_->scene_findSound(channel, name);
}

Sound* ScriptSoundManager::get(int32_t channel, const char* name)
{
    if (!validChannel(channel))
        return nullptr;
    Sound* sound = scenes_ && !empty(name) ? scenes_->scene_findSound(channel, name) : nullptr;
    if (!sound)
        logger().error("Can't get sound with name [%s]: Not Found", name ? name : "");
    return sound;
}

int32_t ScriptSoundManager::getCount(int32_t channel)
{
    return validChannel(channel) && scenes_ ? scenes_->scene_soundCount(channel) : 0;
}

Sound* ScriptSoundManager::getByIndex(int32_t channel, int32_t index)
{
    if (!validChannel(channel))
        return nullptr;
    Sound* sound = scenes_ ? scenes_->scene_soundByIndex(channel, index) : nullptr;
    if (!sound)
        logger().error("Can't get sound with index [%d]: Not Found", static_cast<int>(index));
    return sound;
}

Sound* ScriptSoundManager::create(int32_t channel, const char* name, const char* file)
{
    if (!validChannel(channel))
        return nullptr;
    if (empty(name)) {
        logger().scriptError("Can't create sound on channel [%s]: sound object name is EMPTY!!!", channelName(channel));
        return nullptr;
    }
    if (empty(file)) {
        logger().scriptError("Can't create sound [%s] on channel [%s]: ogg resource name is EMPTY!!!", name,
                             channelName(channel));
        return nullptr;
    }
    return scenes_ ? scenes_->scene_createSound(channel, file, name) : nullptr;
}

bool ScriptSoundManager::remove(int32_t channel, const char* name)
{
    return validChannel(channel) && scenes_ && scenes_->scene_deleteSound(channel, name ? name : "");
}

bool ScriptSoundManager::gTest(int32_t channel, const char* name)
{
    return validChannel(channel) && core_.findSound(channel, name ? name : "") >= 0;
}

Sound* ScriptSoundManager::gGet(int32_t channel, const char* name)
{
    if (!validChannel(channel))
        return nullptr;
    const int32_t index = core_.findSound(channel, name ? name : "");
    if (index < 0) {
        logger().error("Can't get sound with name [%s]: Not Found", name ? name : "");
        return nullptr;
    }
    return core_.channelSounds(channel)[static_cast<size_t>(index)].get();
}

Sound* ScriptSoundManager::gCreate(int32_t channel, const char* name, const char* alias)
{
    if (!validChannel(channel))
        return nullptr;
    const std::lock_guard lock(core_.engineLock());
    return core_.createSound(name, channel, alias ? alias : "", 0);
}

bool ScriptSoundManager::gDelete(int32_t channel, const char* name)
{
    if (!validChannel(channel))
        return false;
    const std::lock_guard lock(core_.engineLock());
    return core_.deleteByName(channel, name ? name : "", true);
}

Sound* ScriptSoundManager::gPlay(int32_t channel, const char* name, const char* alias)
{
    if (!validChannel(channel))
        return nullptr;
    const std::lock_guard lock(core_.engineLock());
    Sound* sound = core_.createSound(name, channel, alias ? alias : "", 0);
    if (sound)
        (void)sound->play(true, true);
    return sound;
}

void ScriptSoundManager::setVolume(int32_t channel, float percent)
{
    const int32_t slot = volumeSlot(channel);
    if (slot < 0) {
        logger().error("Use valid sound channel");
        return;
    }
    const std::lock_guard lock(core_.engineLock());
    core_.volumes().pairs[static_cast<size_t>(slot)].scriptFactor = percent * 0.01f;
    (void)core_.updateVolumes(false);
}

float ScriptSoundManager::getVolume(int32_t channel)
{
    const int32_t slot = volumeSlot(channel);
    if (slot < 0) {
        logger().error("Use valid sound channel");
        return 0.0f;
    }
    const std::lock_guard lock(core_.engineLock());
    return core_.volumes().pairs[static_cast<size_t>(slot)].scriptFactor * 100.0f;
}

void ScriptSoundManager::registerScript(lua_State* L)
{
    bind::ClassBuilder<ScriptSoundManager>(L, "SoundManager")
        .constant("Effect", SOUND_CHANNEL_EFFECT)
        .constant("Voice", SOUND_CHANNEL_VOICE)
        .constant("Master", SOUND_CHANNEL_MASTER)
        .constant("Music", SOUND_CHANNEL_MUSIC)
        .constant("AmbientLoop", SOUND_CHANNEL_AMBIENT_LOOP)
        .constant("Ambient", SOUND_CHANNEL_AMBIENT)
        .classof("SoundManager")
        .method("test", &ScriptSoundManager::test)
        .method("get", &ScriptSoundManager::get)
        .method("create",
                [](ScriptSoundManager& self, int32_t channel, OptionalName name, OptionalName file) {
                    return self.create(channel, name.text, file.text);
                })
        .method("delete", &ScriptSoundManager::remove)
        .method("getCount", &ScriptSoundManager::getCount)
        .method("getByIndex", &ScriptSoundManager::getByIndex)
        .method("gTest", &ScriptSoundManager::gTest)
        .method("gGet", &ScriptSoundManager::gGet)
        .method("gCreate",
                [](ScriptSoundManager& self, int32_t channel, OptionalName name, const char* alias) {
                    return self.gCreate(channel, name.text, alias);
                })
        .method("gDelete", &ScriptSoundManager::gDelete)
        .method("gPlay",
                [](ScriptSoundManager& self, int32_t channel, OptionalName name, const char* alias) {
                    return self.gPlay(channel, name.text, alias);
                })
        .method("set_volume", &ScriptSoundManager::setVolume)
        .method("get_volume", &ScriptSoundManager::getVolume)
        .note("Channels: Effect 0, Voice 1, Ambient 2, AmbientLoop 3, Music 4; the volume members also take "
              "Master 6. Members without a prefix work on the current scene's sounds, the g members on the "
              "global ones; `gPlay` with a nil name plays a sound that deletes itself once it stopped.");

    // The envelope of a sound, reached through its sound's handle.
    bind::ClassBuilder<SoundEnvelope>(L, "SoundBlender")
        .handles({nullptr, &resolveEnvelope, &envelopeHandle})
        .method("start", [](SoundEnvelope& self, double start, double blend) { return self.setStart(start, blend); })
        .method("finish", [](SoundEnvelope& self, double end, double blend) { return self.setFinish(end, blend); })
        .method("high",
                [](SoundEnvelope& self, float value) {
                    self.high = value;
                    return true;
                })
        .method("low",
                [](SoundEnvelope& self, float value) {
                    self.low = value;
                    return true;
                })
        .method("run", [](SoundEnvelope& self) { return self.run(); })
        .method("stop", [](SoundEnvelope& self) { self.stop(); })
        .method("enabled", [](const SoundEnvelope& self) { return self.enabled(); })
        .classof("Blender")
        .note("A sound's fade envelope (its `blend`), with the members of Blender.");

    bind::ClassBuilder<Sound>(L, "Sound")
        .handles({nullptr, &resolveSound, &soundHandle})
        .classof("Sound")
        .method("setEvent",
                [](Sound& self, int32_t event, const char* handler) { return self.script().setEvent(event, handler); })
        .method("getEvent", [](const Sound& self, int32_t event) { return std::string(self.script().getEvent(event)); })
        // Play and stop take the engine lock themselves.
        .method("play", [](Sound& self) { return self.play(false, false); })
        .method("stop", [](Sound& self) { return self.stop(false); })
        .method("volume", [](Sound& self, float percent) { return self.setVolume(percent); })
        .method("freq", [](Sound&) { return false; })
        .method("duration", [](Sound& self) { return self.duration(); })
        .method("name", [](const Sound& self) { return self.name(); })
        .property("blend", [](Sound& self) { return &self.script().blend; })
        .note("Events: onPlay (13) when it starts, onStop (14) when it ends by itself or by its envelope; a "
              "script's `stop` calls no handler. Ambient, Music and looping sounds play only while their `blend` "
              "runs.");

    bind::Module(L).global("soundManager", *this);
}

} // namespace kv
