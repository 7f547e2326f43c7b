// Dialog commands in a game that has loaded the scene "harbour": voices
// without a speaker and effect sounds become the scene's sounds (an effect
// following its object), a quiet voice channel is told with its recording's
// length, camera lists play on the scene camera and are handed back, and
// dlg_ calls reach the game's scripts.
#include "app/GameCoreFixture.h"
#include "app/GameDialogCommandHost.h"
#include "app/GameSceneSounds.h"
#include "app/GameState.h"
#include "core/script/LuaTestState.h"
#include "kvsound/SoundWriter.h"
#include "model/Model.h"
#include "scene/CameraCore.h"
#include "scene/Scene.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundCore.h"
#include "story/DialogCommandFakes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kv::test {
namespace {

// Runs hand-made command programs against the running game's own command host, while the dialog is
// a fake that records its events. A test fills a vector of commands, calls runDue() with a phrase
// and a time, and then looks at the scene, the recorded events and the commands themselves. A
// finished command has its kind overwritten with DONE or INVALID, so the program is also the
// record of its progress. runDue() answers true while the phrase is still held and false once no
// command holds it.
constexpr const char* DIALOG_SCRIPT = R"(
seen = ''
function dlg_foo(dialog, data, argument, object)
    seen = seen .. dialog .. '|' .. data .. '|' .. argument .. '|' .. tostring(object) .. ';'
end
)";

// Indentation gives the nesting. The escaped key reads keeper\hello in the data, and its value is
// the recording's file name without the extension.
constexpr const char* VOICE_ALIASES = "sounds array\n"
                                      "  alias array\n"
                                      "    alias_shared array\n"
                                      "      keeper\\hello string \"keeper_hello\"\n";

// The length is what matters to the tests, not the tone. The string is made from a range, because
// encoded audio contains zero bytes that would end a C string.
std::string oggOf(double seconds)
{
    const std::vector<uint8_t> bytes = encodeVorbis(sineTone(22'050, 1, seconds, 440.0, 0.3));
    return std::string(bytes.begin(), bytes.end());
}

// `app` and `scene` are borrowed from `game` and are valid only after SetUp() has entered the
// scene.
struct GameDialogCommandsTest : ::testing::Test {
    GameCoreFixture game;
    TestGame* app = nullptr;
    Scene* scene = nullptr;
    RecordedDialog dialog;

    void SetUp() override
    {
        // The fixture's own rules are read first and written back with two more, so the kinds it
        // already packs keep working.
        std::ifstream rules(game.folder.dir.file("src/data.txt"));
        std::stringstream text;
        text << rules.rdbuf();
        game.folder.dir.write("src/data.txt", text.str() + "voice.ogg >> voice\neffect.ogg >> effect\n");
        // Voices live under their group in the data; the shared sound
        // aliases name their files.
        ASSERT_TRUE(game.folder.globals(VOICE_ALIASES));
        // The 1.5 seconds are relied on below, by the check of the voice's length and by the times
        // of the quiet voice.
        game.folder.dir.write("src/voice/keeper_hello.ogg", oggOf(1.5));
        game.folder.dir.write("src/effect/bell.ogg", oggOf(0.5));
        game.folder.script("main.lua", std::string(HARBOUR_ON_ENTER) + DIALOG_SCRIPT);
        ASSERT_TRUE(game.folder.build());
        scene = game.makeAndEnter();
        app = game.core.get();
        ASSERT_NE(scene, nullptr) << game.logTexts().back();
        // The links come from models of the loaded scene, so this can't be filled any earlier. The
        // fake dialog knows these two objects only.
        dialog.sceneObjects = {{"cube", linkOf("cube")}, {"lamp", linkOf("lamp")}};
    }

    // Answers 0 for a model the scene doesn't have; the host reports that link as an object that
    // doesn't exist.
    int32_t linkOf(const char* model)
    {
        const Model* found = scene->findModel(model);
        return found ? found->selfLink() : 0;
    }
    DialogCommandHost& host() { return app->dialogCommandHost(); }
    CurrentTime now() const { return CurrentTime(app->clocks(), -1.0); }
    // Null covers two cases: the channel has no sound of that name, or what it has is not a Sound.
    Sound* sceneSound(int32_t channel, const std::string& name)
    {
        const int32_t position = scene->findSound(channel, name.c_str());
        return position >= 0 ? dynamic_cast<Sound*>(scene->sound(channel, position)) : nullptr;
    }
};

TEST_F(GameDialogCommandsTest, ObjectsAreSeenByLinkAndNotInStillframe)
{
    const DialogObjectInfo cube = host().objectInfo(linkOf("cube"));
    EXPECT_TRUE(cube.exists);
    EXPECT_TRUE(cube.isModel);
    EXPECT_EQ(cube.name, "cube");
    EXPECT_FALSE(host().objectInfo(0).exists);
    // A link that is not zero but belongs to nothing has to be refused as well.
    EXPECT_FALSE(host().objectInfo(0x7fff0000).exists);

    EXPECT_FALSE(host().stillframe());
    ASSERT_TRUE(app->commands().setCameraMode(CAMERA_STILLFRAME, now()));
    EXPECT_TRUE(host().stillframe());
}

TEST_F(GameDialogCommandsTest, AVoiceWithoutSpeakerIsASceneSoundUntilCut)
{
    DialogCommands commands(host());
    // The phrase holds its number, its name and its start, from which the delays of its commands
    // are counted.
    DialogCommandPhrase phrase{1, "hello", now().game.time};
    std::vector<DialogCommand> program(1);
    program[0].kind = DIALOG_COMMAND_VOICE;
    program[0].text = "keeper\\hello";
    EXPECT_TRUE(commands.runDue(dialog, phrase, program, now()));
    // The scene's sound is named after the dialog, "keeper.greeting", and not after the file that
    // is played.
    Sound* voice = sceneSound(SOUND_CHANNEL_VOICE, "keeper.greeting.hello");
    ASSERT_NE(voice, nullptr) << game.logTexts().back();
    EXPECT_TRUE(host().sceneSoundPlaying("keeper.greeting.hello", DialogSoundChannel::Voice));
    EXPECT_DOUBLE_EQ(host().voiceLength("keeper\\hello"), 1.5);

    // Cutting a voice does all that its normal end would do for the dialog: the command is done
    // and the subtitle is reported as finished. The sound also leaves the scene.
    commands.stopAll(dialog, phrase, program, now());
    EXPECT_EQ(program[0].kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(sceneSound(SOUND_CHANNEL_VOICE, "keeper.greeting.hello"), nullptr);
    EXPECT_EQ(dialog.events.back(), "subtitleFinished keeper.greeting [keeper] [hello]");
    EXPECT_TRUE(game.logged("Dialog: Stopped voice [keeper.greeting.hello]"));
}

TEST_F(GameDialogCommandsTest, ASoundFollowsItsObjectUntilItIsCut)
{
    DialogCommands commands(host());
    DialogCommandPhrase phrase{3, "bells", now().game.time};
    std::vector<DialogCommand> program(2);
    program[0].kind = DIALOG_COMMAND_SOUND;
    program[0].object = "cube";
    program[0].text = "bell";
    program[1].kind = DIALOG_COMMAND_SOUND;
    program[1].text = "bell";
    // Both commands play the same effect in the same phrase. The delay keeps this one from being
    // due at the first run, so one sound is expected.
    program[1].delay = 5.0f;
    EXPECT_TRUE(commands.runDue(dialog, phrase, program, now()));
    // An effect's name ends in the phrase's number: "keeper.greeting", then "bell", then 3.
    Sound* bell = sceneSound(SOUND_CHANNEL_EFFECT, "keeper.greeting.bell.3");
    ASSERT_NE(bell, nullptr) << game.logTexts().back();
    EXPECT_EQ(static_cast<int32_t>(bell->parentLink.parent.word()), linkOf("cube"));
    EXPECT_EQ(program[0].kind, DIALOG_COMMAND_SOUND) << "still playing";

    commands.stopAll(dialog, phrase, program, now());
    EXPECT_EQ(sceneSound(SOUND_CHANNEL_EFFECT, "keeper.greeting.bell.3"), nullptr);
    EXPECT_TRUE(game.logged("Dialog: Stopped sound [keeper.greeting.bell.3]"));
    // The command was still waiting for its 5 seconds, so its kind is unchanged and the empty
    // channel below counts for both commands.
    EXPECT_EQ(program[1].kind, DIALOG_COMMAND_SOUND) << "a cut program starts no sound";
    EXPECT_EQ(scene->soundCount(SOUND_CHANNEL_EFFECT), 0);
}

TEST_F(GameDialogCommandsTest, AQuietVoiceLastsItsDelayAndItsRecording)
{
    EXPECT_FALSE(host().voicesQuiet());
    // A script factor of zero is enough to make the voices count as quiet; the other volumes are
    // left alone.
    app->sound().volumes().pairs[SOUND_VOLUME_VOICE].scriptFactor = 0.0f;
    EXPECT_TRUE(host().voicesQuiet());

    DialogCommands commands(host());
    const double start = now().game.time;
    DialogCommandPhrase phrase{1, "hello", start};
    std::vector<DialogCommand> program(1);
    program[0].kind = DIALOG_COMMAND_VOICE;
    program[0].text = "keeper\\hello";
    program[0].delay = 0.5f;
    // Moves only the game time and counts from the `start` read once above, so the tested moments
    // don't depend on how long the test itself takes.
    const auto at = [&](double elapsed) {
        CurrentTime time = now();
        time.game.time = start + elapsed;
        return time;
    };
    // The elapsed time equals the delay exactly: a command is due on reaching its delay, not only
    // after it.
    EXPECT_TRUE(commands.runDue(dialog, phrase, program, at(0.5)));
    // Nothing is heard, so the sound is over at once: the recording's
    // length (1.5 s) still holds the phrase until 2.0 s.
    Sound* voice = sceneSound(SOUND_CHANNEL_VOICE, "keeper.greeting.hello");
    ASSERT_NE(voice, nullptr);
    (void)voice->stop(false);
    EXPECT_FALSE(host().sceneSoundPlaying("keeper.greeting.hello", DialogSoundChannel::Voice));
    EXPECT_TRUE(commands.runDue(dialog, phrase, program, at(1.99)));
    EXPECT_EQ(program[0].kind, DIALOG_COMMAND_VOICE);
    // The end is 0.5 + 1.5 = 2.0 s, and the two calls test 0.01 s on either side of it. The
    // subtitle's end is reported now and not when the sound stopped.
    EXPECT_FALSE(commands.runDue(dialog, phrase, program, at(2.01)));
    EXPECT_EQ(program[0].kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(dialog.events.back(), "subtitleFinished keeper.greeting [keeper] [hello]");
}

TEST_F(GameDialogCommandsTest, CameraListsPlayOnTheSceneCameraAndAreHandedBack)
{
    // A text that can't be parsed must leave the camera untouched. The next line proves it, so it
    // has to come before the list that plays.
    EXPECT_EQ(host().cameraCommands("[cam 5]", now()), DialogCameraResult::NotParsed);
    EXPECT_FALSE(host().stopCameraBlender(now())) << "nothing to hand back";
    EXPECT_EQ(host().cameraCommands("[1 default]", now()), DialogCameraResult::Played);
    CameraCore* camera = scene->currentSceneCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->blender().empty());
    // Answers true because there was a list to drop, and leaves the blender empty.
    EXPECT_TRUE(host().stopCameraBlender(now()));
    EXPECT_TRUE(camera->blender().empty());
}

TEST_F(GameDialogCommandsTest, ScriptCommandsCallTheGamesDialogFunctions)
{
    DialogCommands commands(host());
    DialogCommandPhrase phrase{1, "hello", now().game.time};
    std::vector<DialogCommand> program(2);
    program[0].kind = DIALOG_COMMAND_SCRIPT;
    // The first word picks the function, "dlg_" + "foo", and the rest becomes its argument.
    // Without a rest the function gets "nul", and without an object it gets nil, as the expected
    // text shows.
    program[0].text = "foo bar";
    program[1].kind = DIALOG_COMMAND_SCRIPT;
    program[1].object = "cube";
    program[1].text = "foo";
    EXPECT_FALSE(commands.runDue(dialog, phrase, program, now()));
    // The commands are finished before their functions have run: the calls wait as script events,
    // and `seen` fills up only when these are dispatched.
    app->scriptEngine().dispatchEvents();
    EXPECT_EQ(executeLua(app->scriptEngine().state(), "return seen", true),
        "keeper.greeting|keeper|bar|nil;keeper.greeting|keeper|nul|cube;");
}

TEST_F(GameDialogCommandsTest, ObjectCommandsMoveTheScene)
{
    DialogCommands commands(host());
    DialogCommandPhrase phrase{1, "hello", now().game.time};
    std::vector<DialogCommand> program(3);
    program[0].kind = DIALOG_COMMAND_HIDE;
    program[0].object = "lamp";
    program[1].kind = DIALOG_COMMAND_PLAY;
    program[1].object = "lamp";
    program[2].kind = DIALOG_COMMAND_ANIM;
    program[2].object = "cube";
    program[2].text = "no_such_sequence";
    // One command succeeds and two fail, each without stopping the others. With all three settled,
    // the second run below finds nothing left to hold the phrase.
    EXPECT_TRUE(commands.runDue(dialog, phrase, program, now())) << "failures hold their step once";
    EXPECT_EQ(program[0].kind, DIALOG_COMMAND_DONE);
    EXPECT_FALSE(scene->findModel("lamp")->visible());
    EXPECT_EQ(program[1].kind, DIALOG_COMMAND_INVALID) << "a model is no particle effect";
    EXPECT_EQ(program[2].kind, DIALOG_COMMAND_INVALID);
    EXPECT_FALSE(commands.runDue(dialog, phrase, program, now()));

    // The waypoint "start" stands one unit before the origin.
    std::vector<DialogCommand> moves(1);
    moves[0].kind = DIALOG_COMMAND_TELEPORT;
    moves[0].object = "cube";
    moves[0].text = "start";
    // A teleport is over within the call that starts it, so nothing holds the phrase even on its
    // first run.
    EXPECT_FALSE(commands.runDue(dialog, phrase, moves, now()));
    EXPECT_EQ(moves[0].kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(scene->findModel("cube")->ownPose().origin, (Vector3{0.0f, 0.0f, -1.0f}));
}

} // namespace
} // namespace kv::test
