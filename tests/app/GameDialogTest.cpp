// The scenes' dialogs in a running game: a main dialog made of its dialog
// data plays through its scene's steps, its events and dlg_ calls reach the
// scripts, and while it plays the game resolves names through its aliases.
#include "app/GameCommands.h"
#include "app/GameCoreFixture.h"
#include "core/script/ScriptEngine.h"
#include "core/time/CurrentTime.h"
#include "kvdlg/DialogRawWriter.h"
#include "kvdlg/DialogSource.h"
#include "model/Model.h"
#include "scene/Scene.h"
#include "story/Dialog.h"
#include "story/DialogDataManager.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Plays one dialog by calling the scene's update with hand-made times, so the steps don't depend
// on the real clock. Setup packs the dialog's data and enters the scene; the test creates the
// dialog, sets handlers and an alias, plays it to the end and deletes it. What the scripts are
// told waits as events until it is dispatched after the playing, so the handlers' log lines can be
// checked only then.
const char* const CAPTAIN_SCRIPT = R"(
function system_script_precompilation() end
function system_reset() end
function enter() game:load("harbour") end
function on_started(name) log("started ", name) end
function on_phrase(name) log("phrase ", name) end
function on_finished(name) log("finished ", name) end
function dlg_wave(full, data, arg, object) log("wave ", full, " ", data, " ", arg, " ", object) end
)";

// "hero" is no model of the scene but an alias the test ties to the cube. The last command takes
// back the look that the first one sets.
const char* const CAPTAIN_SOURCE = R"(
label start
phrase hello 0
command 0 look hero lamp
command 0 script hero wave
phrase bye 0
command 0 look hero none
)";

struct GameDialogs : ::testing::Test {
    test::GameCoreFixture game;
    test::TestGame* app = nullptr;
    Scene* scene = nullptr;

    void SetUp() override
    {
        game.folder.script("main.lua", CAPTAIN_SCRIPT);
        game.folder.gameIni("[debug]\nenable_script_log_msg = yes\n");
        // The rule has to be there before the build, or the dialog file below would have no kind
        // to be packed as.
        game.folder.dir.write("src/data.txt", game.folder.dir.read("src/data.txt") + "dialog.dlg >> dialogs\n");
        KvDialogData captain;
        ASSERT_EQ(tools::dialogFromSource(CAPTAIN_SOURCE, captain), "");
        game.folder.dir.write("src/dialogs/captain.dlg", tools::dialogFileBytes(captain));
        ASSERT_TRUE(game.folder.build());
        scene = game.makeAndEnter();
        app = game.core.get();
        ASSERT_NE(scene, nullptr) << game.logTexts().back();
    }
    // Gives all three clocks the same time. The 0.1 equals the distance between two updates in the
    // test's loop.
    static CurrentTime at(double seconds)
    {
        CurrentTime time;
        time.game = {seconds, 0.1, 0.0};
        time.world = time.game;
        time.real = time.game;
        return time;
    }
};

TEST_F(GameDialogs, AMainDialogPlaysThroughItsScenesStepsAndTellsTheScripts)
{
    // The name is given in mixed case and kept in lower case, which is also how it is deleted at
    // the end.
    auto* dialog = static_cast<Dialog*>(scene->createDialog("Captain.Start", true));
    ASSERT_NE(dialog, nullptr) << game.logTexts().back();
    EXPECT_EQ(dialog->name(), "captain.start");
    EXPECT_TRUE(dialog->pushed()) << "its scene is pushed";
    // The handlers are set before play(), so that the start itself is already reported.
    dialog->setHandler(DIALOG_ON_STARTED, "on_started");
    dialog->setHandler(DIALOG_ON_PHRASE_STARTED, "on_phrase");
    dialog->setHandler(DIALOG_ON_FINISHED, "on_finished");
    EXPECT_TRUE(dialog->addAlias("cube", "hero", "auto"));
    const Model* cube = scene->findModel("cube");
    ASSERT_NE(cube, nullptr);

    ASSERT_TRUE(dialog->play(1));
    EXPECT_TRUE(app->commands().scene_isDialogActive());
    // The game finds the cube under its alias because the dialog is playing.
    EXPECT_EQ(app->commands().scene_lookObject("hero"), cube->selfLink());
    bool lookedAtTheLamp = false;
    // The limit of ten steps, from 1.0 to 1.9 s, ends the loop even if the dialog never does; the
    // check after it would then fail.
    for (int32_t step = 0; step < 10 && dialog->isPlaying(); ++step) {
        ASSERT_TRUE(scene->update(at(1.0 + 0.1 * step), 0));
        // The look at the lamp is gone again by the end, so it is checked after every update and
        // remembered once seen.
        const DialogAlias* hero = dialog->aliases().find("hero");
        lookedAtTheLamp = lookedAtTheLamp || (hero && hero->lookTarget == "lamp");
    }
    EXPECT_FALSE(dialog->isPlaying());
    EXPECT_FALSE(app->commands().scene_isDialogActive());
    EXPECT_TRUE(lookedAtTheLamp);
    EXPECT_EQ(dialog->aliases().find("hero")->lookMode, DIALOG_LOOK_NONE);

    app->scriptEngine().dispatchEvents();
    // The source names "hero" in its script command, but the function receives "cube": the alias
    // is resolved before the call. The missing argument arrives as "nul".
    for (const char* line : {"log():started captain.start", "log():phrase captain.start",
             "log():wave captain.start captain nul cube", "log():finished captain.start"})
        EXPECT_TRUE(game.logged(line)) << line;
    // Once for each of the two phrases, "hello" and "bye".
    EXPECT_EQ(game.countLogged("log():phrase captain.start"), 2);
    // No handler was set for the end of a phrase, so that event is skipped with a log line.
    EXPECT_TRUE(game.logged("Dialog.onPhraseFinished (skip event)"));

    // Deleting it leaves its data's entry.
    EXPECT_TRUE(scene->delDialog("captain.start"));
    // The data can still be asked for, but the deleted dialog no longer counts as its owner.
    // `dialog` must not be used from here on.
    EXPECT_FALSE(app->dialogs().findOrCreate("captain", true)->hasOwners());
}

} // namespace
} // namespace kv
