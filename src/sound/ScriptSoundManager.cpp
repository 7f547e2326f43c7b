/*
 * Opens the sound system to Lua. A call from a script passes a channel check, then goes either to
 * the scene commands, which may be absent, or to the sound core, where the members that create,
 * delete, play or handle volumes hold the engine lock. Sounds and their envelopes are known to Lua
 * by 64-bit ids, and the handle functions below turn an id back into an object. registerScript
 * ties these parts together and has to run before a script can use soundManager. A missing sound
 * ends as null, 0 or false.
 */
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

// Lets a bound method accept nil where a string is expected. Other values go to the const char*
// traits, so apart from nil both kinds of argument accept and refuse the same things.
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

// Gate of the scene and global members: a wrong channel is logged here, so the callers just return
// their own nothing (null, 0 or false) without a second message.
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
    // The master has a slot of its own and is tested before the channels, which move up by one:
    // Effect 0 uses slot 1, Music 4 uses slot 5.
    if (channel == SOUND_CHANNEL_MASTER)
        return SOUND_VOLUME_MASTER;
    return isSoundChannel(channel) ? channel + 1 : -1;
}

// The handle is the sound's id, not its address. The id is looked up among the live sounds, so a
// script variable that outlives its sound resolves to null and not to freed memory.
void* resolveSound(void*, uint64_t handle)
{
    return Sound::byId(handle);
}

uint64_t soundHandle(void*, void* object)
{
    return static_cast<Sound*>(object)->id();
}

// The envelope is a part of the sound's script object and goes away with it, so it has no id of
// its own: its handle is the sound's id.
void* resolveEnvelope(void*, uint64_t handle)
{
    Sound* sound = Sound::byId(handle);
    return sound ? &sound->script().blend : nullptr;
}

// Must give back an id that resolveEnvelope can look up, so soundId has to be the id of the sound
// that holds this envelope.
uint64_t envelopeHandle(void*, void* object)
{
    return static_cast<SoundEnvelope*>(object)->soundId;
}

} // namespace

// Answers false without a log of its own for a missing sound or name, so scripts can probe with
// it; a wrong channel is still logged. get() is the one that reports a missing sound.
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

// 0 also stands for a wrong channel or for no scene commands, so a loop over the count just does
// not run.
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

// The checks run from channel to name to file, because each message uses what the check before it
// has proved: first the channel's name, then the sound's name.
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
    // The scene call takes the file before the name, the reverse of this method's order. Both are
    // strings, so the compiler would not catch a swap.
    return scenes_ ? scenes_->scene_createSound(channel, file, name) : nullptr;
}

bool ScriptSoundManager::remove(int32_t channel, const char* name)
{
    // A null name is passed on as empty text, here and in the g members that look a sound up.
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
    // Gives a place in the channel's list, or a negative number for none. It must be tested before
    // the cast to size_t below, where -1 would become a huge index.
    const int32_t index = core_.findSound(channel, name ? name : "");
    if (index < 0) {
        logger().error("Can't get sound with name [%s]: Not Found", name ? name : "");
        return nullptr;
    }
    // The list keeps the sound; the caller gets a plain pointer that is good only until the sound
    // is deleted.
    return core_.channelSounds(channel)[static_cast<size_t>(index)].get();
}

Sound* ScriptSoundManager::gCreate(int32_t channel, const char* name, const char* alias)
{
    if (!validChannel(channel))
        return nullptr;
    const std::lock_guard lock(core_.engineLock());
    // A null name goes on as it is, since null asks for an automatic one, while a null alias is
    // replaced by empty text.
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
    // Forces the allocation and marks the sound to be released after playing. From then on a
    // script's own play on the returned sound is refused.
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
    // Only the scripts' factor of the slot changes: 50 becomes 0.5 and 100 becomes 1, which leaves
    // the player's setting as it is.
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
    // Reads back what setVolume stored, 0.5 as 50; the player's own volume is not part of it.
    return core_.volumes().pairs[static_cast<size_t>(slot)].scriptFactor * 100.0f;
}

void ScriptSoundManager::registerScript(lua_State* L)
{
    bind::ClassBuilder<ScriptSoundManager>(L, "SoundManager")
        .constant("Effect", SOUND_CHANNEL_EFFECT, "Sound effects, placed in 3D: files packed under the mask effect.")
        .constant("Voice", SOUND_CHANNEL_VOICE, "Voices, mono files under the mask voice.")
        .constant("Master", SOUND_CHANNEL_MASTER, "Every channel at once, for set_volume and get_volume only.")
        .constant("Music", SOUND_CHANNEL_MUSIC, "Music, streamed and looping: files under the mask music.")
        .constant("AmbientLoop", SOUND_CHANNEL_AMBIENT_LOOP, "Looping ambience: files under the mask ambient.")
        .constant("Ambient", SOUND_CHANNEL_AMBIENT, "Ambience played once: files under the mask ambient.")
        .classof("SoundManager")
        .method("test", &ScriptSoundManager::test,
            "(channel, name): whether the current scene has a sound of that name on the channel.")
        .method("get", &ScriptSoundManager::get,
            "(channel, name): the current scene's sound of that name; nil, logged, when there is none.")
        .method("create",
                [](ScriptSoundManager& self, int32_t channel, OptionalName name, OptionalName file) {
                    // The names come as OptionalName so that nil gets through to create, which
                    // logs the EMPTY message that fits and returns null.
                    return self.create(channel, name.text, file.text);
                },
            "(channel, name, file): a new sound of the current scene named name, playing the file (its name "
            "without .ogg) of the channel's mask; saved with the scene. Nil, logged, for a missing name or file.")
        .method("delete", &ScriptSoundManager::remove,
            "(channel, name): deletes the current scene's sound of that name; false when there is none.")
        .method("getCount", &ScriptSoundManager::getCount, "(channel): the current scene's sounds on the channel.")
        .method("getByIndex", &ScriptSoundManager::getByIndex,
            "(channel, index): the current scene's sound at the index on the channel; nil, logged, when there is "
            "none.")
        .method("gTest", &ScriptSoundManager::gTest,
            "(channel, name): whether a global sound of that name is on the channel.")
        .method("gGet", &ScriptSoundManager::gGet,
            "(channel, name): the global sound of that name; nil, logged, when there is none.")
        .method("gCreate",
                [](ScriptSoundManager& self, int32_t channel, OptionalName name, const char* alias) {
                    // Only the name may be nil here; it reaches gCreate as null and so gets a
                    // made-up name. The alias is bound as a plain string.
                    return self.gCreate(channel, name.text, alias);
                },
            "(channel, name, sound): a new global sound, kept across scenes and restores, named name (nil: a made-up "
            "name); sound is a file name of the channel's mask, or an alias in globals sounds.alias.alias_shared, "
            "and one ending in ## picks a numbered variant at random.")
        .method("gDelete", &ScriptSoundManager::gDelete,
            "(channel, name): stops and deletes the global sound of that name; false when there is none.")
        .method("gPlay",
                [](ScriptSoundManager& self, int32_t channel, OptionalName name, const char* alias) {
                    return self.gPlay(channel, name.text, alias);
                },
            "(channel, name, sound): gCreate, then plays it at once; it deletes itself once it stopped.")
        .method("set_volume", &ScriptSoundManager::setVolume,
            "(channel, percent): the scripts' own volume of a channel or of Master, 100 as the player set it.")
        .method("get_volume", &ScriptSoundManager::getVolume, "(channel): the scripts' own volume of it, in percent.")
        .note("Channels: Effect 0, Voice 1, Ambient 2, AmbientLoop 3, Music 4; the volume members also take "
              "Master 6. Members without a prefix work on the current scene's sounds, the g members on the "
              "global ones; `gPlay` with a nil name plays a sound that deletes itself once it stopped.");

    // The envelope of a sound, reached through its sound's handle.
    bind::ClassBuilder<SoundEnvelope>(L, "SoundBlender")
        .handles({nullptr, &resolveEnvelope, &envelopeHandle})
        .method("start", [](SoundEnvelope& self, double start, double blend) { return self.setStart(start, blend); },
            "(time, seconds): fades the sound in over the seconds from the time on the envelope's clock.")
        .method("finish", [](SoundEnvelope& self, double end, double blend) { return self.setFinish(end, blend); },
            "(time, seconds): fades it out over the seconds from the time; at low it stops (onStop).")
        .method("high",
                [](SoundEnvelope& self, float value) {
                    // Changes the field alone: neither the clock nor the fade times are touched
                    // here. The answer is a fixed true.
                    self.high = value;
                    return true;
                },
            "Sets the volume factor the fade-in reaches (1 at first); true.")
        .method("low",
                [](SoundEnvelope& self, float value) {
                    self.low = value;
                    return true;
                },
            "Sets the volume factor before the fade-in and after the fade-out (0 at first); true.")
        .method("run", [](SoundEnvelope& self) { return self.run(); },
            "Starts the envelope's clock; ambient, music and looping sounds play only while it runs.")
        .method("stop", [](SoundEnvelope& self) { self.stop(); }, "Stops the envelope at factor 0.")
        .method("enabled", [](const SoundEnvelope& self) { return self.enabled(); },
            "Whether it runs with a factor above 0.")
        .classof("Blender")
        .note("A sound's fade envelope (its `blend`), with the members of Blender.");

    // play passes false twice: no forced allocation and no request to release after playing, so a
    // sound first started this way stays and can be played again. stop passes false to keep onStop
    // from being called. Scripts reach the objects by id, through resolveSound.
    bind::ClassBuilder<Sound>(L, "Sound")
        .handles({nullptr, &resolveSound, &soundHandle})
        .classof("Sound")
        .method("setEvent",
                [](Sound& self, int32_t event, const char* handler) { return self.script().setEvent(event, handler); },
            "(event, name): names the global function called with the sound, 13 (onPlay) as it starts, 14 (onStop) "
            "as it ends by itself or by its envelope.")
        .method("getEvent", [](const Sound& self, int32_t event) { return std::string(self.script().getEvent(event)); },
            "The function named for the event, \"\" for none.")
        // Play and stop take the engine lock themselves.
        .method("play", [](Sound& self) { return self.play(false, false); },
            "Plays it from the beginning (a playing sound starts again); false when it cannot play.")
        .method("stop", [](Sound& self) { return self.stop(false); },
            "Stops it without calling onStop; false when it was not playing.")
        .method("volume", [](Sound& self, float percent) { return self.setVolume(percent); },
            "Sets its own volume in percent (100: as recorded), under its channel's.")
        .method("freq", [](Sound&) { return false; }, "Changes nothing: false (sounds play at their own rate).")
        .method("duration", [](Sound& self) { return self.duration(); },
            "Its length in seconds; 0 when its file cannot be opened.")
        .method("name", [](const Sound& self) { return self.name(); }, "Its name.")
        .property("blend", [](Sound& self) { return &self.script().blend; }, "Its fade envelope.")
        .note("Events: onPlay (13) when it starts, onStop (14) when it ends by itself or by its envelope; a "
              "script's `stop` calls no handler. Ambient, Music and looping sounds play only while their `blend` "
              "runs.");

    // The instance is published last, once the classes of the objects its methods return are
    // bound.
    bind::Module(L).global("soundManager", *this, "The sounds: the current scene's and the global ones.");
}

} // namespace kv
