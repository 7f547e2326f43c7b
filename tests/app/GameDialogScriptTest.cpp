// The scripts' dialogs in a running game: dlg over the current scene's real
// dialogs (names by number, a second main dialog refused, get and delete),
// and a dialog object a script keeps after its dialog was deleted.
#include "app/GameCoreFixture.h"
#include "core/script/ScriptEngine.h"
#include "kvdlg/DialogRawWriter.h"
#include "kvdlg/DialogSource.h"
#include "scene/Scene.h"
#include "story/DialogData.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Each Lua function does one step and logs its results in a single line, which the test compares
// as a whole. The steps share the global `main`, so their order is fixed: make_dialogs() sets it,
// delete_main() removes the dialog behind it, and use_stale() then uses what is left. The C++ side
// builds the game with one dialog file and calls the functions by name.
const char* const DLG_SCRIPT = R"(
function system_script_precompilation() end
function system_reset() end
function enter() game:load("harbour") end
function make_dialogs()
    main = dlg:createMain("captain.start")
    second = dlg:createMain("captain.bye")
    other = dlg:create("captain.bye")
    log("dialogs ", dlg:obj_count(), " ", dlg:obj_name(1), " ", dlg:obj_name(2), " ", dlg:obj_name(0), " ",
        tostring(second), " ", tostring(dlg:get("captain.start") == main))
end
function use_main()
    main.onStarted = "started"
    log("main ", tostring(main:alias("cube", "hero", nil)), " ", tostring(main:play(1)), " ", main.phrase, " ",
        main.onStarted)
end
function delete_main()
    log("deleted ", tostring(dlg:delete("captain.start")), " ", dlg:obj_count(), " ", dlg:obj_name(1))
end
function use_stale()
    log("stale ", tostring(main:play(1)), " ", tostring(main:isPlay()), " ", main.phrase, " [", main.onStarted,
        "] ", tostring(main:aim("hero", "none")))
end
function make_main_again()
    log("again ", tostring(dlg:createMain("captain.start") ~= nil))
end
)";

// A dialog's name joins the file's name and a label, so in captain.dlg these two give
// "captain.start" and "captain.bye".
const char* const CAPTAIN_LABELS = R"(
label start
phrase hello -1
command 0 look hero lamp
label bye
phrase bye 0
)";

struct GameDialogScripts : ::testing::Test {
    test::GameCoreFixture game;
    Scene* scene = nullptr;

    void SetUp() override
    {
        game.folder.script("main.lua", DLG_SCRIPT);
        game.folder.gameIni("[debug]\nenable_script_log_msg = yes\n");
        game.folder.dir.write("src/data.txt", game.folder.dir.read("src/data.txt") + "dialog.dlg >> dialogs\n");
        KvDialogData captain;
        // The converter answers with its error text, so an empty string means that `captain` was
        // filled.
        ASSERT_EQ(tools::dialogFromSource(CAPTAIN_LABELS, captain), "");
        game.folder.dir.write("src/dialogs/captain.dlg", tools::dialogFileBytes(captain));
        ASSERT_TRUE(game.folder.build());
        scene = game.makeAndEnter();
        ASSERT_NE(scene, nullptr) << game.logTexts().back();
    }
    // Fails the test when the function can't be run, but lets the later steps go on.
    void call(const char* function) { EXPECT_TRUE(game.core->scriptEngine().run(function)) << function; }
};

TEST_F(GameDialogScripts, DlgReachesTheScenesDialogsAndAStaleDialogAnswersAsNone)
{
    call("make_dialogs");
    EXPECT_TRUE(game.logged("Can't create new main scene dialog: Delete old main scene dialog first"));
    // The refused main dialog is nil and isn't counted, while "captain.bye" is accepted as an
    // ordinary one, which gives 2. Numbers start at 1, so 0 is answered with the error text
    // instead of a name.
    EXPECT_TRUE(game.logged("log():dialogs 2 captain.start captain.bye INVALID DIALOG INDEX nil true"));
    call("use_main");
    // After play(1) the phrase reads 0. The stale object below reads -1, so the two can be told
    // apart.
    EXPECT_TRUE(game.logged("log():main true true 0 started"));

    call("delete_main");
    // The numbers close up after a deletion: "captain.bye" moves from 2 to 1.
    EXPECT_TRUE(game.logged("log():deleted true 1 captain.bye"));
    call("use_stale");
    EXPECT_TRUE(game.logged("log():stale false false -1 [] false"));
    // use_stale() touches the object five times, through play, isPlay, phrase, onStarted and aim,
    // and each use logs the message once.
    EXPECT_EQ(game.countLogged("Try to use null dialog object"), 5);
    // The deleted main dialog made room for another.
    call("make_main_again");
    EXPECT_TRUE(game.logged("log():again true"));
}

} // namespace
} // namespace kv
