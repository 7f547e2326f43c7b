// The adventure's title menu beyond New game, played from outside as a
// player would, in this process on SDL's offscreen driver with Mesa's
// software rasterizer and a game clock the test moves: Esc from the quay
// shows the title over the running game; Save writes a slot, whose
// thumbnail then shows the save's picture and its title; Continue goes back
// to the game; Load brings the saved quest, inventory and the visitor's
// place back and the game plays on; New game starts clean; a save that
// cannot be read is named as broken in its slot; Continue in a new run
// restores the newest save. The options screen turns the subtitles off and
// on, and the keeper's greeting follows; it binds the inventory's key to the
// next key pressed and steps the master volume, both put back by Back; the
// least details make the window again. Every wait is on the game's own
// state (its log, its script state), counted in frames.
#include "app/GameState.h"
#include "app/SampleAdventureFixture.h"
#include "model/Model.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace kv::sample_adventure_saves {
namespace {

// The title's menu (samples/demo/scripts/adventure_title.lua) on the
// 1024 x 768 virtual screen, which is the window's pixels.
constexpr int32_t MENU_CENTRE_X = 392 + 120;
constexpr int32_t MENU_Y = 300;
constexpr int32_t MENU_HEIGHT = 44;
constexpr int32_t MENU_PITCH = 60;
enum MenuRow : int32_t { NEW_GAME = 0, CONTINUE = 1, SAVE = 2, LOAD = 3, OPTIONS = 4 };

// The first save slot's thumbnail (adventure_saves.lua).
constexpr int32_t SLOT_1_X = 200;
constexpr int32_t SLOT_1_Y = 100;
constexpr int32_t SLOT_WIDTH = 288;
constexpr int32_t SLOT_HEIGHT = 216;
constexpr int32_t SLOTS_BACK_X = 392 + 120;
constexpr int32_t SLOTS_BACK_Y = 700 + 22;

// The options' rows and buttons (adventure_options.lua).
constexpr int32_t OPTIONS_SUBTITLES_X = 312 + 200;
constexpr int32_t OPTIONS_SUBTITLES_Y = 100 + 5 * 50 + 20;
constexpr int32_t OPTIONS_DETAILS_Y = 100 + 1 * 50 + 20;
constexpr int32_t OPTIONS_MASTER_VOLUME_Y = 100 + 2 * 50 + 20;
constexpr int32_t OPTIONS_INVENTORY_KEY_Y = 100 + 6 * 50 + 20;
constexpr int32_t OPTIONS_APPLY_X = 312 + 95;
constexpr int32_t OPTIONS_APPLY_Y = 660 + 20;
constexpr int32_t OPTIONS_BACK_X = 522 + 95;

class SampleAdventureSaves : public test::SampleAdventureFixture {
protected:
    // The pointer there, then a click of the left button.
    void clickAt(int32_t x, int32_t y)
    {
        ASSERT_TRUE(pointerTo(x, y)) << adventureLines();
        pushButton(SDL_MOUSEBUTTONDOWN, x, y);
        frame();
        pushButton(SDL_MOUSEBUTTONUP, x, y);
    }

    void clickRow(MenuRow row) { clickAt(MENU_CENTRE_X, MENU_Y + row * MENU_PITCH + MENU_HEIGHT / 2); }

    void startNewGame()
    {
        ASSERT_TRUE(logged("adventure: the title screen shows The Lighthouse Keeper")) << adventureLines();
        const int32_t before = countLogged("adventure: the quay is ready");
        ASSERT_NO_FATAL_FAILURE(clickRow(NEW_GAME));
        ASSERT_TRUE(loggedAgain("adventure: the quay is ready", before)) << adventureLines();
    }

    // Esc from the scene: the title over the running game.
    void escapeToTitle()
    {
        const int32_t before = countLogged("adventure: the title screen shows");
        ASSERT_NO_FATAL_FAILURE(pressKey(SDL_SCANCODE_ESCAPE));
        ASSERT_TRUE(loggedAgain("adventure: the title screen shows", before)) << adventureLines();
    }

    // A thing's action item on the screen, where the pointer rests on it.
    void pointOf(const char* model, const char* item, int32_t& x, int32_t& y)
    {
        Scene* scene = game->commands().currentScene();
        ASSERT_NE(scene, nullptr);
        Model* found = scene->findModel(model);
        ASSERT_NE(found, nullptr) << model;
        float pointX = 0.0f;
        float pointY = 0.0f;
        ASSERT_TRUE(found->actionItemPoint(found->actionItems.find(item), pointX, pointY));
        x = static_cast<int32_t>(std::lround(pointX));
        y = static_cast<int32_t>(std::lround(pointY));
        ASSERT_TRUE(x > 0 && x < 1024 && y > 0 && y < 768) << x << "," << y;
    }

    // A click on the quay's ground beyond the footbridge walks the visitor
    // there.
    void walkToGround()
    {
        Scene* scene = game->commands().currentScene();
        ASSERT_NE(scene, nullptr);
        const Vector3 shown = scene->currentSceneCamera()->projectToScreen(Vector3{0.5f, 0.0f, 3.75f});
        const int32_t x = static_cast<int32_t>(std::lround(shown.x));
        const int32_t y = static_cast<int32_t>(std::lround(shown.y));
        ASSERT_TRUE(pointerTo(x, y)) << adventureLines();
        ASSERT_TRUE(framesUntil([&] { return evaluate("world:getActionModel()") == "none"; }));
        const int32_t before = countLogged("adventure: the visitor's walk to ground ended");
        ASSERT_NO_FATAL_FAILURE(clickAt(x, y));
        ASSERT_TRUE(loggedAgain("adventure: the visitor's walk to ground ended", before)) << adventureLines();
    }

    // Where the visitor stands, x and z.
    std::pair<double, double> visitorPlace()
    {
        const std::string place = evaluate("string.format('%.4f %.4f', ({world:position('visitor')})[1], "
                                           "({world:position('visitor')})[3])");
        double x = 0.0;
        double z = 0.0;
        EXPECT_EQ(std::sscanf(place.c_str(), "%lf %lf", &x, &z), 2) << place;
        return {x, z};
    }

    // How many different colours a grid over the first slot's thumbnail
    // shows: one for an empty slot, many for a picture of the quay.
    size_t slotColours()
    {
        frame();
        frame();
        const Picture shown = picture();
        std::set<uint32_t> colours;
        for (int32_t y = SLOT_1_Y + 8; y < SLOT_1_Y + SLOT_HEIGHT - 8; y += 8)
            for (int32_t x = SLOT_1_X + 8; x < SLOT_1_X + SLOT_WIDTH - 8; x += 8)
                colours.insert(shown.at(x, y) & 0xFFFFFF);
        return colours.size();
    }

    // The save file of `name` in the user's save folder, "" for none.
    std::string saveFile(const std::string& name)
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            if (entry.path().filename() == name + ".jpg")
                return entry.path().string();
        return {};
    }

    // The log's Error and SysError lines, one a line, but for those the
    // guide names as expected of the sample (physics is a stand-in) and
    // those a test causes on purpose.
    std::string errors(const std::vector<std::string>& caused = {}) const
    {
        std::vector<std::string> expected = {"Cant attach physics: Physics Scene not defined in object [",
            " Cannot create static trigger [", " Can't find assigned physics trigger object for trigger [",
            " Try to walk model [visitor] without physics: Movement encoder failed",
            // The quay's debug lamp has no model file, which a restore in a
            // fresh game looks for.
            "Fail while create model [lamp]: Resource file [lamp.mh4] not found"};
        expected.insert(expected.end(), caused.begin(), caused.end());
        std::string text;
        for (int32_t i = 0; i < game->log().recordCount(); ++i) {
            const LogRecord& record = game->log().record(i);
            if (record.kind != LOG_ERROR && record.kind != LOG_SYSERROR)
                continue;
            bool known = false;
            for (const std::string& start : expected)
                known = known || record.text.rfind(start, 0) == 0;
            if (!known)
                text += record.text + "\n";
        }
        return text;
    }

    void expectCleanRun(const std::vector<std::string>& caused = {})
    {
        EXPECT_EQ(errors(caused), "");
        EXPECT_EQ(countLogged("blocked: disabled by engine"), 0) << adventureLines();
        EXPECT_EQ(countLogged("Lua runtime error"), 0) << adventureLines();
        EXPECT_EQ(countLogged("Exception"), 0) << adventureLines();
    }
};

TEST_F(SampleAdventureSaves, ASaveOfTheQuayComesBackFromTheLoadScreenAndANewGameStartsClean)
{
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    EXPECT_EQ(evaluate("quest:getState('lighthouse', 'adventure')"), "1");
    // The keeper has told where the can is, and the visitor carries it.
    ASSERT_EQ(run("dlg_reveal('', '', 'crate_02'); adventure_inventory_add('oil_can'); "
                  "quest:setState('lighthouse', 'oil_can', 2)"),
        "");
    const auto saved = visitorPlace();

    // Esc: the title over the game offers Continue and Save; Load waits for
    // a save.
    ASSERT_NO_FATAL_FAILURE(escapeToTitle());
    EXPECT_EQ(countLogged("adventure: the title screen shows The Lighthouse Keeper, 6 menu items, 5 of them active"), 1)
        << adventureLines();

    // Save: four empty slots; a click on the first saves there, and its
    // thumbnail shows the quay with the save's title.
    ASSERT_NO_FATAL_FAILURE(clickRow(SAVE));
    ASSERT_TRUE(logged("adventure: the save screen shows 0 save(s)")) << adventureLines();
    EXPECT_EQ(slotColours(), 1u);
    EXPECT_EQ(evaluate("adventure_saves_slot_text(1)"), "Empty slot");
    ASSERT_NO_FATAL_FAILURE(clickAt(SLOT_1_X + SLOT_WIDTH / 2, SLOT_1_Y + SLOT_HEIGHT / 2));
    ASSERT_TRUE(logged("adventure: saved slot_1 true, \"The quay - find the oil can\"")) << adventureLines();
    EXPECT_GT(slotColours(), 20u) << "the first slot shows no picture";
    EXPECT_EQ(evaluate("adventure_saves_slot_text(1)"), "The quay - find the oil can");
    EXPECT_EQ(evaluate("adventure_saves_slot_text(2)"), "Empty slot");

    // Back, and Continue: the game goes on where Esc left it.
    const int32_t titles = countLogged("adventure: the title screen shows");
    ASSERT_NO_FATAL_FAILURE(clickAt(SLOTS_BACK_X, SLOTS_BACK_Y));
    ASSERT_TRUE(loggedAgain("adventure: the title screen shows", titles)) << adventureLines();
    EXPECT_EQ(countLogged("adventure: the title screen shows The Lighthouse Keeper, 6 menu items, 6 of them active"), 1)
        << adventureLines();
    ASSERT_NO_FATAL_FAILURE(clickRow(CONTINUE));
    ASSERT_TRUE(logged("adventure: the game goes on in lighthouse, playing")) << adventureLines();
    EXPECT_EQ(evaluate("adventure_stage()"), "playing");

    // The game moves on: the visitor walks away, the quest and his
    // inventory change.
    ASSERT_NO_FATAL_FAILURE(walkToGround());
    const auto moved = visitorPlace();
    ASSERT_GT(std::hypot(moved.first - saved.first, moved.second - saved.second), 0.5) << adventureLines();
    ASSERT_EQ(run("quest:setState('lighthouse', 'oil_can', 0); quest:setMode('lighthouse', 'oil_can', ''); "
                  "adventure_inventory_remove('oil_can'); quest:setState('lighthouse', 'adventure', 2)"),
        "");

    // Load: the slot's save comes back, and the game plays on in the quay.
    ASSERT_NO_FATAL_FAILURE(escapeToTitle());
    ASSERT_NO_FATAL_FAILURE(clickRow(LOAD));
    ASSERT_TRUE(logged("adventure: the load screen shows 1 save(s)")) << adventureLines();
    ASSERT_NO_FATAL_FAILURE(clickAt(SLOT_1_X + SLOT_WIDTH / 2, SLOT_1_Y + SLOT_HEIGHT / 2));
    ASSERT_TRUE(logged("adventure: restoring slot_1")) << adventureLines();
    ASSERT_TRUE(logged("adventure: the game is back in lighthouse, step 1")) << adventureLines();
    EXPECT_EQ(evaluate("adventure_stage()"), "playing");
    EXPECT_EQ(evaluate("quest:getState('lighthouse', 'oil_can')"), "2");
    EXPECT_EQ(evaluate("quest:getMode('lighthouse', 'oil_can')"), "crate_02");
    EXPECT_EQ(evaluate("globals:get('adventure.inventory').value"), "oil_can");
    const auto restored = visitorPlace();
    EXPECT_LT(std::hypot(restored.first - saved.first, restored.second - saved.second), 0.05)
        << restored.first << "," << restored.second << " against " << saved.first << "," << saved.second;
    EXPECT_EQ(evaluate("world:object('visitor'):control() ~= nil"), "true");
    // The restored game plays: a click walks the visitor again.
    ASSERT_NO_FATAL_FAILURE(walkToGround());

    // New game: the last game ends, and the quest and inventory start
    // clean.
    ASSERT_NO_FATAL_FAILURE(escapeToTitle());
    const int32_t ready = countLogged("adventure: the quay is ready");
    ASSERT_NO_FATAL_FAILURE(clickRow(NEW_GAME));
    ASSERT_TRUE(loggedAgain("adventure: the quay is ready", ready)) << adventureLines();
    EXPECT_EQ(countLogged("adventure: the last game is over, the inventory holds 0 item(s)"), 1) << adventureLines();
    EXPECT_EQ(evaluate("quest:getState('lighthouse', 'oil_can')"), "0");
    EXPECT_EQ(evaluate("#adventure_inventory_items()"), "0");
    EXPECT_EQ(evaluate("quest:getState('lighthouse', 'adventure')"), "1");

    // A save cut short cannot be read: the listing leaves it out and its
    // slot says it is broken.
    const std::string first = saveFile("slot_1");
    ASSERT_FALSE(first.empty());
    {
        std::ifstream in(first, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 64u);
        std::ofstream out(std::filesystem::path(first).parent_path() / "slot_3.jpg", std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    ASSERT_NO_FATAL_FAILURE(escapeToTitle());
    const int32_t loads = countLogged("adventure: the load screen shows 1 save(s)");
    ASSERT_NO_FATAL_FAILURE(clickRow(LOAD));
    ASSERT_TRUE(loggedAgain("adventure: the load screen shows 1 save(s)", loads)) << adventureLines();
    EXPECT_EQ(countLogged("adventure: slot_3 holds a broken save"), 1) << adventureLines();
    EXPECT_EQ(evaluate("adventure_saves_slot_text(3)"), "Broken save: it cannot be read") << adventureLines();
    EXPECT_EQ(evaluate("adventure_saves_slot_text(1)"), "The quay - find the oil can");
    expectCleanRun({"Save file footer has no valid magic", "Ignore broken save file ["});
}

TEST_F(SampleAdventureSaves, ContinueAtStartRestoresTheNewestSave)
{
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    ASSERT_NO_FATAL_FAILURE(escapeToTitle());
    ASSERT_NO_FATAL_FAILURE(clickRow(SAVE));
    ASSERT_TRUE(logged("adventure: the save screen shows 0 save(s)")) << adventureLines();
    ASSERT_NO_FATAL_FAILURE(clickAt(SLOT_1_X + SLOT_WIDTH / 2, SLOT_1_Y + SLOT_HEIGHT / 2));
    ASSERT_TRUE(logged("adventure: saved slot_1 true")) << adventureLines();
    // The second slot's save, a step further, is the newer.
    ASSERT_EQ(run("quest:setState('lighthouse', 'adventure', 2)"), "");
    ASSERT_EQ(run("sendEvent('adventure_saves_save', 'slot_2')"), "");
    ASSERT_TRUE(logged("adventure: saved slot_2 true, \"The quay - fill the lamp\"")) << adventureLines();

    ASSERT_NO_FATAL_FAILURE(restartGame());
    ASSERT_TRUE(logged("adventure: the title screen shows The Lighthouse Keeper, 6 menu items, 5 of them active"))
        << adventureLines();
    ASSERT_NO_FATAL_FAILURE(clickRow(CONTINUE));
    ASSERT_TRUE(logged("adventure: restoring slot_2")) << adventureLines();
    ASSERT_TRUE(logged("adventure: the game is back in lighthouse, step 2")) << adventureLines();
    EXPECT_EQ(evaluate("adventure_stage()"), "playing");
    ASSERT_NO_FATAL_FAILURE(walkToGround());
    expectCleanRun();
}

// The options screen: subtitles off, applied, and the keeper's greeting
// shows none; on again, and it shows.
class SampleAdventureOptions : public SampleAdventureSaves {
protected:
    // Off or on, applied, and back into the game.
    void setSubtitles(const char* wanted)
    {
        ASSERT_NO_FATAL_FAILURE(escapeToTitle());
        const int32_t shows = countLogged("adventure: the options screen shows");
        ASSERT_NO_FATAL_FAILURE(clickRow(OPTIONS));
        ASSERT_TRUE(loggedAgain("adventure: the options screen shows", shows)) << adventureLines();
        const std::string line = std::string("adventure: subtitles ") + wanted;
        const int32_t before = countLogged(line);
        ASSERT_NO_FATAL_FAILURE(clickAt(OPTIONS_SUBTITLES_X, OPTIONS_SUBTITLES_Y));
        ASSERT_TRUE(loggedAgain(line, before)) << adventureLines();
        const std::string applied = std::string("adventure: options applied true, subtitles ") + wanted;
        const int32_t titles = countLogged("adventure: the title screen shows");
        ASSERT_NO_FATAL_FAILURE(clickAt(OPTIONS_APPLY_X, OPTIONS_APPLY_Y));
        ASSERT_TRUE(logged(applied)) << adventureLines();
        ASSERT_TRUE(loggedAgain("adventure: the title screen shows", titles)) << adventureLines();
        const int32_t resumed = countLogged("adventure: the game goes on");
        ASSERT_NO_FATAL_FAILURE(clickRow(CONTINUE));
        ASSERT_TRUE(loggedAgain("adventure: the game goes on", resumed)) << adventureLines();
    }

    // A click on the keeper; once he greets, whether his subtitle shows.
    std::string greetingSubtitleShown()
    {
        int32_t x = 0;
        int32_t y = 0;
        pointOf("keeper", "talk", x, y);
        EXPECT_TRUE(pointerTo(x, y)) << adventureLines();
        EXPECT_TRUE(framesUntil([&] { return evaluate("world:getActionModel()") == "keeper"; }));
        const std::string says = "adventure: the keeper says keeper\\hello, the subtitle reads \"Keeper: Evening";
        const int32_t before = countLogged(says);
        clickAt(x, y);
        EXPECT_TRUE(loggedAgain(says, before)) << adventureLines();
        frame();
        return evaluate("stillframe:get('adventure_keeper_subtitle').visible");
    }
};

TEST_F(SampleAdventureOptions, TheKeepersSubtitleFollowsTheSubtitlesOption)
{
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    EXPECT_EQ(evaluate("adventure_subtitles_on()"), "true");
    ASSERT_NO_FATAL_FAILURE(setSubtitles("off"));
    EXPECT_EQ(evaluate("adventure_subtitles_on()"), "false");
    EXPECT_EQ(greetingSubtitleShown(), "false") << adventureLines();

    // Esc leaves the talk; with the subtitles on again his greeting shows
    // one.
    ASSERT_NO_FATAL_FAILURE(setSubtitles("on"));
    EXPECT_EQ(evaluate("adventure_subtitles_on()"), "true");
    EXPECT_EQ(greetingSubtitleShown(), "true") << adventureLines();
    expectCleanRun();
}

TEST_F(SampleAdventureOptions, TheInventorysKeyAndTheVolumeAreEditedAndBackPutsThemBack)
{
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    const std::string inventoryKey = "input.button:getName(input.button:get(InputButton.btnGameMenuInventory).action0)";
    const std::string before = evaluate(inventoryKey);
    const std::string volume = evaluate("setup:volume(0)");
    ASSERT_NO_FATAL_FAILURE(escapeToTitle());
    ASSERT_NO_FATAL_FAILURE(clickRow(OPTIONS));
    ASSERT_TRUE(logged("adventure: the options screen shows")) << adventureLines();
    EXPECT_EQ(countLogged("the inventory on " + before), 1) << adventureLines();

    // A click on the inventory's row, then K: K opens the inventory.
    ASSERT_NO_FATAL_FAILURE(clickAt(OPTIONS_SUBTITLES_X, OPTIONS_INVENTORY_KEY_Y));
    ASSERT_TRUE(logged("adventure: press the key for the inventory")) << adventureLines();
    ASSERT_NO_FATAL_FAILURE(pressKey(SDL_SCANCODE_K));
    ASSERT_TRUE(logged("adventure: the inventory key is now ")) << adventureLines();
    const std::string bound = evaluate(inventoryKey);
    EXPECT_NE(bound, before);
    EXPECT_EQ(countLogged("adventure: the inventory key is now " + bound), 1) << adventureLines();

    // The master volume steps on.
    ASSERT_NO_FATAL_FAILURE(clickAt(OPTIONS_SUBTITLES_X, OPTIONS_MASTER_VOLUME_Y));
    ASSERT_TRUE(logged("adventure: the master volume edited to ")) << adventureLines();
    EXPECT_NE(evaluate("setup:volume(0)"), volume);

    // Back drops the edit: the key it had comes back.
    ASSERT_NO_FATAL_FAILURE(clickAt(OPTIONS_BACK_X, OPTIONS_APPLY_Y));
    ASSERT_TRUE(logged("adventure: options dropped")) << adventureLines();
    EXPECT_EQ(evaluate(inventoryKey), before);
    EXPECT_EQ(evaluate("setup:volume(0)"), volume);

    // Esc on the options screen leads back to the title as Back does.
    const int32_t shows = countLogged("adventure: the options screen shows");
    ASSERT_NO_FATAL_FAILURE(clickRow(OPTIONS));
    ASSERT_TRUE(loggedAgain("adventure: the options screen shows", shows)) << adventureLines();
    ASSERT_NO_FATAL_FAILURE(pressKey(SDL_SCANCODE_ESCAPE));
    ASSERT_TRUE(framesUntil([&] { return countLogged("adventure: options dropped") > 1; })) << adventureLines();
    EXPECT_EQ(evaluate("adventure_stage()"), "title");
    expectCleanRun();
}


// The least details draw on the fixed pipeline, a change of the display
// mode: Apply answers false and the window is made again, after which the
// title and the game go on.
TEST_F(SampleAdventureOptions, TheLeastDetailsMakeTheWindowAgainAndTheGameGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    ASSERT_NO_FATAL_FAILURE(escapeToTitle());
    ASSERT_NO_FATAL_FAILURE(clickRow(OPTIONS));
    ASSERT_TRUE(logged("adventure: the options screen shows")) << adventureLines();
    for (int32_t step = 0; step < 3 && evaluate("setup:GDetails()") != "1"; ++step) {
        const int32_t before = countLogged("adventure: the details edited to ");
        ASSERT_NO_FATAL_FAILURE(clickAt(OPTIONS_SUBTITLES_X, OPTIONS_DETAILS_Y));
        ASSERT_TRUE(loggedAgain("adventure: the details edited to ", before)) << adventureLines();
    }
    ASSERT_EQ(evaluate("setup:GDetails()"), "1");
    const int32_t titles = countLogged("adventure: the title screen shows");
    ASSERT_NO_FATAL_FAILURE(clickAt(OPTIONS_APPLY_X, OPTIONS_APPLY_Y));
    ASSERT_TRUE(logged("adventure: options applied false")) << adventureLines();
    ASSERT_TRUE(logged("adventure: the display mode changes, the window is made again")) << adventureLines();
    ASSERT_TRUE(loggedAgain("adventure: the title screen shows", titles)) << adventureLines();
    EXPECT_EQ(evaluate("setup:GDetails()"), "1");

    ASSERT_NO_FATAL_FAILURE(clickRow(CONTINUE));
    ASSERT_TRUE(logged("adventure: the game goes on in lighthouse, playing")) << adventureLines();
    ASSERT_NO_FATAL_FAILURE(walkToGround());
    expectCleanRun();
}

} // namespace
} // namespace kv::sample_adventure_saves
