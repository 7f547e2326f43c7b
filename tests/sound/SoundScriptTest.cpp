// The classes "SoundManager" and "Sound" from Lua: the channel constants,
// global and scene sounds, volumes, events and the envelope, on the null
// output.
#include "sound/SoundFixture.h"

#include "core/script/LuaTestState.h"
#include "core/time/CurrentTime.h"
#include "sound/LuaSoundCaller.h"
#include "sound/ScriptSoundManager.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundSceneCommands.h"
#include "sound/SoundSource.h"

#include <algorithm>
#include <mutex>

namespace kv::test {
namespace {

// One scene's sounds, owned here.
class TestScene final : public SoundSceneCommands {
public:
    // The core has to outlive the scene, whose sounds are made from it.
    explicit TestScene(SoundCore& core) : core_(core) {}

    Sound* scene_findSound(int32_t channel, const std::string& name) override
    {
        for (auto& sound : sounds_) {
            if (sound->channel() == channel && sound->name() == name)
                return sound.get();
        }
        return nullptr;
    }
    // Counts one channel only, since sounds of all channels share the one list.
    int32_t scene_soundCount(int32_t channel) override
    {
        return static_cast<int32_t>(std::count_if(sounds_.begin(), sounds_.end(),
                                                  [channel](const auto& s) { return s->channel() == channel; }));
    }
    // The index counts within the channel: it drops only when a sound of that channel is passed.
    // With index 1 the first match lowers it to 0 and the second is returned; past the end the
    // result is null.
    Sound* scene_soundByIndex(int32_t channel, int32_t index) override
    {
        for (auto& sound : sounds_) {
            if (sound->channel() == channel && index-- == 0)
                return sound.get();
        }
        return nullptr;
    }
    // The alias names the recording and the name names the object; the core takes them in the
    // opposite order.
    Sound* scene_createSound(int32_t channel, const std::string& alias, const std::string& name) override
    {
        // For a scene sound the core hands ownership out through this pointer instead of keeping
        // the sound in its own list. It stays empty when creation fails, and then null is
        // returned.
        std::unique_ptr<Sound> owned;
        Sound* made = core_.createSound(name.c_str(), channel, alias, SOUND_CREATE_SCENE, &owned);
        if (owned)
            sounds_.push_back(std::move(owned));
        return made;
    }
    // Erasing the entry destroys the sound; false means that nothing matched.
    bool scene_deleteSound(int32_t channel, const std::string& name) override
    {
        return std::erase_if(sounds_, [&](const auto& s) { return s->channel() == channel && s->name() == name; }) > 0;
    }

    // Growing the list moves the pointers and not the sounds, so sounds already handed out stay
    // where they are.
    std::vector<std::unique_ptr<Sound>> sounds_;

private:
    SoundCore& core_;
};

// Wires Lua to the core in both directions: the manager lets scripts reach the sounds, and the
// caller lets sounds run script handlers.
class SoundScriptTest : public SoundFixture {
protected:
    void SetUp() override
    {
        // Two recordings that differ only in their number, for the click## pattern; they are short
        // so that a test can play one to its end.
        addSound("effect", "click01", sineTone(44'100, 1, 0.2, 900.0, 0.4));
        addSound("effect", "click02", sineTone(44'100, 1, 0.2, 700.0, 0.4));
        addSound("music", "theme", sineTone(44'100, 2, 1.0, 440.0, 0.4));
        addSound("voice", "hello", sineTone(44'100, 1, 0.5, 300.0, 0.4));
        openGame();
        startSound();
        scene_ = std::make_unique<TestScene>(*sound_);
        manager_ = std::make_unique<ScriptSoundManager>(*sound_, scene_.get());
        // The Lua state is fetched through a hook at the time it is needed; the second hook is
        // left empty.
        caller_ = std::make_unique<LuaSoundCaller>(LuaSoundCaller::Hooks{[this] { return lua_.L(); }, {}});
        sound_->setEventCaller(caller_.get());
        manager_->registerScript(lua_.L());
    }

    void TearDown() override
    {
        // The scene's sounds go first, while the core they came from is still running. The release
        // follows here and not in a destructor, so the caller and the Lua state are still there
        // for any onStop handler it runs.
        scene_.reset();
        EXPECT_TRUE(sound_->release());
    }

    // Declared first and so destroyed last, after the manager and the caller that work with it.
    LuaTestState lua_;
    std::unique_ptr<TestScene> scene_;
    std::unique_ptr<ScriptSoundManager> manager_;
    std::unique_ptr<LuaSoundCaller> caller_;
};

struct SoundScriptCase {
    // Run as a chunk; its result is compared as text, so nil, true and numbers are written as
    // strings.
    const char* code;
    const char* expected;
    const char* what;
};

TEST_F(SoundScriptTest, MembersAnswerFromLua)
{
    // The rows run in order on one Lua state and build on each other: the sound theme made by the
    // third row is what the following rows find, until gDelete removes it, and line does the same
    // for the scene. Moving a row can change its answer.
    const SoundScriptCase cases[] = {
        {"return soundManager:classof()", "SoundManager", "the global object"},
        {"return SoundManager.Effect .. SoundManager.Voice .. SoundManager.Ambient .. SoundManager.AmbientLoop "
         ".. SoundManager.Music .. SoundManager.Master",
         "012346", "the channel constants"},
        {"return soundManager:gCreate(SoundManager.Music, 'theme', 'theme'):classof()", "Sound", "a global sound"},
        {"return soundManager:gCreate(SoundManager.Music, 'theme', 'theme')", "nil", "a taken name"},
        {"return soundManager:gTest(SoundManager.Music, 'theme')", "true", "gTest finds it"},
        {"return soundManager:gGet(SoundManager.Music, 'theme'):name()", "theme", "gGet"},
        {"return soundManager:gGet(SoundManager.Music, 'nope')", "nil", "gGet of a missing sound"},
        {"return soundManager:gGet(SoundManager.Music, 'theme'):freq()", "false", "freq does nothing"},
        {"return string.format('%.1f', soundManager:gGet(SoundManager.Music, 'theme'):duration())", "1.0",
         "duration"},
        {"return soundManager:gGet(SoundManager.Music, 'theme').blend:classof()", "Blender", "its envelope"},
        {"return soundManager:gDelete(SoundManager.Music, 'theme')", "true", "gDelete"},
        {"return soundManager:gDelete(SoundManager.Music, 'theme')", "false", "gDelete of a missing sound"},
        {"return soundManager:create(SoundManager.Voice, 'line', 'hello'):name()", "line", "a scene sound"},
        {"return soundManager:test(SoundManager.Voice, 'line')", "true", "test"},
        {"return soundManager:getCount(SoundManager.Voice)", "1", "getCount"},
        {"return soundManager:getByIndex(SoundManager.Voice, 0):name()", "line", "getByIndex"},
        {"return soundManager:getByIndex(SoundManager.Voice, 3)", "nil", "getByIndex past the end"},
        {"return soundManager:create(SoundManager.Music, '', 'theme')", "nil", "an empty name"},
        {"return soundManager:create(SoundManager.Music, 'x', nil)", "nil", "no file"},
        {"return soundManager:delete(SoundManager.Voice, 'line')", "true", "delete"},
        {"return soundManager:getCount(5)", "0", "channel 5 has no sounds"},
        {"return soundManager:get_volume(7)", "0", "channel 7 has no volume"},
    };
    for (const SoundScriptCase& c : cases)
        EXPECT_EQ(lua_.eval(c.code), c.expected) << c.what << "\n  code: " << c.code;
    EXPECT_TRUE(logged("Can't get sound with name [nope]: Not Found"));
    EXPECT_TRUE(logged("Can't get sound with index [3]: Not Found"));
    EXPECT_TRUE(logged("Global sound [theme] already exist"));
    EXPECT_TRUE(logged("Can't create sound on channel [music]: sound object name is EMPTY!!!"));
    EXPECT_TRUE(logged("Can't create sound [x] on channel [music]: ogg resource name is EMPTY!!!"));
    EXPECT_TRUE(logged("Can't find global sound [theme]: Sound Delete failed"));
    // Once for getCount(5) and once for get_volume(7): 5 lies in the gap between Music and Master,
    // 7 is past the end.
    EXPECT_EQ(countLogged("Use valid sound channel"), 2);
}

TEST_F(SoundScriptTest, TheMasterVolumeReappliesEveryPlayingSound)
{
    // The sound must be playing to have a device buffer. No output is pulled in this test, so the
    // 0.2 s click is not played out before the checks.
    ASSERT_EQ(lua_.run("theme = soundManager:gCreate(SoundManager.Effect, 'tone', 'click01') theme:play()"), "");
    Sound* tone = sound_->channelSounds(SOUND_CHANNEL_EFFECT).front().get();
    ASSERT_TRUE(tone->thread());
    // Not a possible device volume, so a read that fails cannot pass for a result.
    int32_t h = 1;
    // Nothing touches the sound itself: the master change alone must reach its buffer, 100 x 0.5
    // giving -1000.
    ASSERT_EQ(lua_.run("soundManager:set_volume(SoundManager.Master, 50)"), "");
    (void)tone->thread()->buffer().deviceBuffer()->getVolume(h);
    EXPECT_EQ(h, -1000);
    EXPECT_EQ(lua_.eval("return soundManager:get_volume(SoundManager.Master)"), "50");
    ASSERT_EQ(lua_.run("soundManager:set_volume(SoundManager.Master, 100)"), "");
    (void)tone->thread()->buffer().deviceBuffer()->getVolume(h);
    EXPECT_EQ(h, 0);
    // Channel 5 is refused with a log entry and raises no Lua error.
    ASSERT_EQ(lua_.run("soundManager:set_volume(5, 10)"), "");
    EXPECT_TRUE(logged("Use valid sound channel"));
}

TEST_F(SoundScriptTest, EventsRunOnPlayAndWhenASoundEndsButNotOnAScriptsStop)
{
    // Events 13 and 14 are onPlay and onStop. A second handler for a taken slot is refused, and
    // asking for slot 40, which does not exist, gives an empty string.
    ASSERT_EQ(lua_.run("heard = ''\n"
                       "function on_play(s) heard = heard .. 'play:' .. s:name() .. ' ' end\n"
                       "function on_stop(s) heard = heard .. 'stop:' .. s:name() .. ' ' end\n"
                       "line = soundManager:gCreate(SoundManager.Voice, 'line', 'hello')\n"
                       "assert(line:setEvent(13, 'on_play'))\n"
                       "assert(line:setEvent(14, 'on_stop'))\n"
                       "assert(not line:setEvent(13, 'other'))\n"
                       "assert(line:getEvent(13) == 'on_play' and line:getEvent(40) == '')\n"
                       "line:play() line:stop() line:play()"),
              "");
    EXPECT_TRUE(logged("Can't set event SoundScript::[line].onPlay = [other]: Already assigned to [on_play]"));
    // Two plays and no stop entry, although the script called stop between them.
    EXPECT_EQ(lua_.eval("return heard"), "play:line play:line ");
    // The sound ends by itself: the next frame stops it and calls onStop.
    Sound* line = sound_->channelSounds(SOUND_CHANNEL_VOICE).front().get();
    // The half-second voice ends after roughly ten pulls of 0.05 s; the limit of 100 keeps a sound
    // that never ends from hanging the test.
    for (int i = 0; i < 100 && line->thread() && line->thread()->buffer().isPlaying(); ++i) {
        (void)pull(0.05);
        // The core's own thread services the same buffers, so servicing by hand needs the engine
        // lock. It is taken after the pull and let go on each pass.
        const std::lock_guard lock(sound_->engineLock());
        (void)line->thread()->service();
    }
    CurrentTime time;
    time.game.delta = 0.02;
    EXPECT_TRUE(sound_->update(time));
    // One stop entry, from the sound that ran out; the stop made by the script has still added
    // none.
    EXPECT_EQ(lua_.eval("return heard"), "play:line play:line stop:line ");
}

TEST_F(SoundScriptTest, GPlayWithoutANamePlaysAnAutomaticSoundThatGoesOnceItStopped)
{
    // The name after this prefix is generated, so only its 12 fixed characters are compared.
    EXPECT_EQ(lua_.eval("return string.sub(soundManager:gPlay(SoundManager.Effect, nil, 'click##'):name(), 1, 12)"),
              "AUTO-effect-");
    ASSERT_EQ(sound_->channelSounds(SOUND_CHANNEL_EFFECT).size(), 1u);
    // Valid only until the updates below remove the sound; after them the list is checked instead
    // of this pointer.
    Sound* click = sound_->channelSounds(SOUND_CHANNEL_EFFECT).front().get();
    EXPECT_TRUE(click->hasFlag(SOUND_AUTORELEASE));
    const std::string source = click->source().resourceName();
    // Each # stands for a digit and either recording may be picked, so both are accepted.
    EXPECT_TRUE(source == "click01" || source == "click02") << source;
    for (int i = 0; i < 100 && click->thread() && click->thread()->buffer().isPlaying(); ++i) {
        (void)pull(0.05);
        const std::lock_guard lock(sound_->engineLock());
        (void)click->thread()->service();
    }
    CurrentTime time;
    time.game.delta = 0.02;
    // The recording has run out by now; it takes this frame and the next for the stopped sound to
    // leave the list.
    EXPECT_TRUE(sound_->update(time));
    EXPECT_TRUE(sound_->update(time));
    EXPECT_TRUE(sound_->channelSounds(SOUND_CHANNEL_EFFECT).empty());
    // A script still holding it gets an error, not a freed sound.
    EXPECT_NE(lua_.eval("local s = soundManager:gPlay(SoundManager.Effect, 'kept', 'click01') "
                        "soundManager:gDelete(SoundManager.Effect, 'kept') return s:name()")
                  .find("error"),
              std::string::npos);
}

} // namespace
} // namespace kv::test
