// The adventure's rooms (samples/demo/scripts/adventure_rooms.lua) played
// from outside in this process, as SampleAdventure plays the quay: the
// tower's door stays locked until the oil can is found; then a click on it
// opens it and the lamp room loads behind the loading screen; there the
// beacon, clicked with the can held, is filled, clicked again is lit (its
// flame shows where the frame was dark) and the ending screen follows, whose
// "Back to the title" shows the title screen. The hatch leads back down to
// the quay. Every wait is on the game's own state, counted in frames.
#include "app/SampleAdventureFixture.h"
#include "model/Model.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kv::sample_adventure_rooms {
namespace {

using test::channel;

// The title screen's "New game" (samples/demo/scripts/adventure_title.lua).
constexpr int32_t NEW_GAME_X = 392 + 120;
constexpr int32_t NEW_GAME_Y = 300 + 22;

class SampleAdventureRooms : public test::SampleAdventureFixture {
protected:
    // The adventure, without a sound device (nothing waits on a sound).
    void prepareSample() override
    {
        std::string settings = dir.read("sample/game.ini");
        settings += "\n[sound]\ndisable_sound_device = yes\n";
        dir.write("sample/game.ini", settings);
    }

    // As shipped: the lit flame's pixel below is read in the lamp room as the
    // player sees it (with the shadows and the sea's mirror off it reads
    // darker).
    void adjustSettings() override {}


    // The last `count` lines of the log, of every kind.
    std::string recentLines(int32_t count) const
    {
        std::string text;
        for (int32_t i = std::max(0, game->log().recordCount() - count); i < game->log().recordCount(); ++i)
            text += game->log().record(i).text + "\n";
        return text;
    }

    // The Error and SysError lines from the record `first` on, but those of
    // the physics engine the game has not (no model has a body to attach,
    // a walk's last steps find no body to move).
    std::string errorsSince(int32_t first) const
    {
        std::string text;
        for (int32_t i = first; i < game->log().recordCount(); ++i) {
            const LogRecord record = game->log().record(i);
            if ((record.kind == LOG_ERROR || record.kind == LOG_SYSERROR)
                && record.text.find("Physics Scene not defined") == std::string::npos
                && record.text.find("without physics: Movement encoder failed") == std::string::npos)
                text += record.text + "\n";
        }
        return text;
    }

    void click(int32_t x, int32_t y)
    {
        pushButton(SDL_MOUSEBUTTONDOWN, x, y);
        frame();
        pushButton(SDL_MOUSEBUTTONUP, x, y);
    }

    void startNewGame()
    {
        ASSERT_TRUE(logged("adventure: the title screen shows The Lighthouse Keeper")) << adventureLines();
        ASSERT_TRUE(pointerTo(NEW_GAME_X, NEW_GAME_Y)) << adventureLines();
        ASSERT_TRUE(logged("adventure: adventure_new_game lit under the pointer")) << adventureLines();
        click(NEW_GAME_X, NEW_GAME_Y);
        ASSERT_TRUE(logged("adventure: the quay is ready")) << adventureLines();
    }

    // The pointer onto the model's action item until the camera finds the
    // model under it, then a click there: the visitor walks to it and his
    // walk ends.
    void clickActionItem(const std::string& model, const std::string& item)
    {
        Scene* scene = game->commands().currentScene();
        ASSERT_NE(scene, nullptr);
        Model* found = scene->findModel(model.c_str());
        ASSERT_NE(found, nullptr) << model;
        float pointX = 0.0f;
        float pointY = 0.0f;
        ASSERT_TRUE(found->actionItemPoint(found->actionItems.find(item.c_str()), pointX, pointY))
            << model << ":" << item << " is not on the screen";
        const int32_t x = static_cast<int32_t>(std::lround(pointX));
        const int32_t y = static_cast<int32_t>(std::lround(pointY));
        ASSERT_TRUE(x > 0 && x < 1024 && y > 0 && y < 768) << x << "," << y;
        ASSERT_TRUE(pointerTo(x, y)) << adventureLines();
        ASSERT_TRUE(framesUntil([&] { return evaluate("world:getActionModel()") == model; }))
            << evaluate("world:getActionModel()") << " under the pointer at " << x << "," << y;
        const std::string ended = "adventure: the visitor's walk to " + model + " ended";
        const int32_t before = countLogged(ended);
        click(x, y);
        ASSERT_TRUE(loggedAgain(ended, before)) << adventureLines();
    }

    // Where a point of the current scene shows in the window.
    void projected(const Vector3& point, int32_t& x, int32_t& y)
    {
        Scene* scene = game->commands().currentScene();
        ASSERT_NE(scene, nullptr);
        const Vector3 shown = scene->currentSceneCamera()->projectToScreen(point);
        x = static_cast<int32_t>(std::lround(shown.x));
        y = static_cast<int32_t>(std::lround(shown.y));
        ASSERT_TRUE(x > 0 && x < 1024 && y > 0 && y < 768) << x << "," << y;
    }

    int32_t state(const std::string& object)
    {
        return std::stoi(evaluate("quest:getState('lighthouse', '" + object + "')"));
    }
};

TEST_F(SampleAdventureRooms, TheDoorOpensWithTheOilCanAndTheLitBeaconEndsTheGame)
{
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    const int32_t played = game->log().recordCount();

    // Without the oil can the door stays shut and the quay stays current.
    ASSERT_NO_FATAL_FAILURE(clickActionItem("door", "handle"));
    ASSERT_TRUE(logged("adventure: the door is locked")) << adventureLines();
    EXPECT_EQ(evaluate("game.scene"), "lighthouse");
    EXPECT_EQ(evaluate("quest:getMode('lighthouse', 'door')"), "locked");
    EXPECT_EQ(evaluate("adventure_stage()"), "playing");

    // The can found (as the crate would give it): the door opens and the
    // lamp room loads behind the loading screen.
    EXPECT_EQ(run("adventure_inventory_add('oil_can') quest:setState('lighthouse', 'oil_can', 2)"), "");
    ASSERT_NO_FATAL_FAILURE(clickActionItem("door", "handle"));
    ASSERT_TRUE(logged("adventure: the visitor opens the door to the lamp room")) << adventureLines();
    ASSERT_TRUE(logged("adventure: the loading screen shows lamproom")) << adventureLines();
    ASSERT_TRUE(logged("adventure: lamproom is in ")) << adventureLines();
    ASSERT_EQ(countLogged("adventure: lamproom is in true"), 1) << recentLines(80);
    ASSERT_TRUE(logged("adventure: the lamp room is ready, click where the visitor should go")) << adventureLines();
    EXPECT_EQ(evaluate("quest:getMode('lighthouse', 'door')"), "open");
    EXPECT_EQ(evaluate("game.scene"), "lamproom");
    EXPECT_EQ(countLogged("adventure: lamproom is in true, the visitor is the player's character true, on the path "
                          "grid true, the lamp 0"),
        1)
        << adventureLines();
    // The loading screen went with the load, and its bar had filled.
    EXPECT_EQ(evaluate("stillframe:get('adventure_loading_backdrop').visible"), "false");
    EXPECT_EQ(evaluate("stillframe:get('adventure_loading_bar').width"), "500");
    EXPECT_LT(std::stod(evaluate("world:distance2object('cam_lamproom', '%CAMERA%')")), 0.01);

    // The beacon without the can in hand: the lamp is dry.
    ASSERT_NO_FATAL_FAILURE(clickActionItem("beacon", "use"));
    ASSERT_TRUE(logged("adventure: the lamp is dry, it needs oil")) << adventureLines();
    EXPECT_EQ(state("lamp"), 0);
    EXPECT_EQ(evaluate("adventure_inventory_has('oil_can')"), "true");

    // Holding the can: the lamp is filled and the can is gone.
    EXPECT_EQ(evaluate("adventure_inventory_hold('oil_can')"), "true");
    ASSERT_NO_FATAL_FAILURE(clickActionItem("beacon", "use"));
    ASSERT_TRUE(logged("adventure: the visitor fills the lamp with the oil can")) << adventureLines();
    EXPECT_EQ(state("oil_can"), 3);
    EXPECT_EQ(state("lamp"), 1);
    EXPECT_EQ(state("adventure"), 3);
    EXPECT_EQ(evaluate("adventure_inventory_has('oil_can')"), "false");
    EXPECT_EQ(evaluate("adventure_inventory_held()"), "nil");

    // The flame's place on the screen is dark until the lamp is lit.
    int32_t flameX = 0;
    int32_t flameY = 0;
    ASSERT_NO_FATAL_FAILURE(projected(Vector3{0.0f, 1.08f, 3.0f}, flameX, flameY));
    frame();
    const uint32_t dark = pixel(flameX, flameY);

    // Lit: the flame burns (bright and warm), clicks no longer walk him,
    // and the ending shows.
    ASSERT_NO_FATAL_FAILURE(clickActionItem("beacon", "use"));
    ASSERT_TRUE(logged("adventure: the visitor lights the lamp")) << adventureLines();
    EXPECT_EQ(state("lamp"), 2);
    EXPECT_EQ(state("adventure"), 4);
    EXPECT_EQ(evaluate("adventure_rooms_screen_shown()"), "true");
    // A few frames for the glow's sparks to rise, well before the ending.
    for (int32_t i = 0; i < 20; ++i)
        frame();
    ASSERT_EQ(countLogged("adventure: the end"), 0);
    const uint32_t lit = pixel(flameX, flameY);
    EXPECT_GT(channel(lit, 16), channel(dark, 16) + 80) << std::hex << lit << " against " << dark;
    // Warm: its red at least its blue (the room's dusk is bluish).
    EXPECT_GE(channel(lit, 16), channel(lit, 0)) << std::hex << lit;
    EXPECT_EQ(evaluate("world:particle('beacon_glow').visible"), "true");
    ASSERT_TRUE(logged("adventure: the end, the light shines again")) << adventureLines();
    EXPECT_EQ(evaluate("stillframe:get('adventure_ending_back').visible"), "true");
    const int32_t walks = countLogged("adventure: the visitor walks to");
    click(flameX, flameY);
    frame();
    frame();
    EXPECT_EQ(countLogged("adventure: the visitor walks to"), walks) << adventureLines();

    // "Back to the title".
    const int32_t backX = static_cast<int32_t>(std::stod(evaluate("stillframe:get('adventure_ending_back').x"))) + 120;
    const int32_t backY = static_cast<int32_t>(std::stod(evaluate("stillframe:get('adventure_ending_back').y"))) + 22;
    const int32_t titles = countLogged("adventure: the title screen shows The Lighthouse Keeper");
    ASSERT_TRUE(pointerTo(backX, backY)) << adventureLines();
    ASSERT_TRUE(logged("adventure: adventure_ending_back lit under the pointer")) << adventureLines();
    click(backX, backY);
    ASSERT_TRUE(logged("adventure: clicked adventure_ending_back")) << adventureLines();
    ASSERT_TRUE(loggedAgain("adventure: the title screen shows The Lighthouse Keeper", titles)) << adventureLines();
    EXPECT_EQ(evaluate("stillframe:get('adventure_ending_back').visible"), "false");
    EXPECT_EQ(evaluate("adventure_rooms_screen_shown()"), "false");
    EXPECT_EQ(evaluate("adventure_stage()"), "title");
    // Nothing of the rooms' is refused or fails on the way.
    EXPECT_EQ(errorsSince(played), "");

    EXPECT_EQ(countLogged("Lua runtime error"), 0) << adventureLines();
    EXPECT_EQ(countLogged("blocked: disabled by engine"), 0) << adventureLines();
}

TEST_F(SampleAdventureRooms, TheHatchLeadsBackToTheQuayAndARestoreInTheLampRoomLightsTheLampAgain)
{
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    EXPECT_EQ(run("adventure_inventory_add('oil_can') quest:setState('lighthouse', 'oil_can', 2)"), "");
    ASSERT_NO_FATAL_FAILURE(clickActionItem("door", "handle"));
    ASSERT_TRUE(logged("adventure: the lamp room is ready")) << adventureLines();

    // Down the hatch: the quay again, the visitor by the door.
    ASSERT_NO_FATAL_FAILURE(clickActionItem("hatch", "handle"));
    ASSERT_TRUE(logged("adventure: the visitor climbs down the hatch to the quay")) << adventureLines();
    ASSERT_TRUE(logged("adventure: the loading screen shows lighthouse")) << adventureLines();
    ASSERT_TRUE(loggedAgain("adventure: the quay is ready", 1)) << adventureLines();
    EXPECT_EQ(evaluate("game.scene"), "lighthouse");
    EXPECT_LT(std::stod(evaluate("world:distance2object('visitor', 'door')")), 2.5);
    EXPECT_LT(std::stod(evaluate("world:distance2object('cam_quay', '%CAMERA%')")), 0.01);

    // Up again: the lamp room as it was left.
    ASSERT_NO_FATAL_FAILURE(clickActionItem("door", "handle"));
    ASSERT_TRUE(loggedAgain("adventure: the lamp room is ready", 1)) << adventureLines();

    // The lamp lit, saved and restored: the flame and the glow burn again.
    EXPECT_EQ(run("quest:setState('lighthouse', 'lamp', 2)"), "");
    EXPECT_EQ(evaluate("world:object('beacon'):element_visible('flame')"), "false");
    EXPECT_EQ(evaluate("game:save('rooms')"), "true");
    EXPECT_EQ(run("sendEvent('adventure_rooms_test_restore')"
                  " function adventure_rooms_test_restore()"
                  "   log('adventure: restored ' .. tostring(game:restore('rooms')))"
                  "   adventure_restored()"
                  " end"),
        "");
    ASSERT_TRUE(logged("adventure: restored true")) << adventureLines();
    EXPECT_EQ(evaluate("game.scene"), "lamproom");
    EXPECT_EQ(evaluate("world:object('beacon'):element_visible('flame')"), "true");
    EXPECT_EQ(evaluate("world:particle('beacon_glow').visible"), "true");
    EXPECT_EQ(evaluate("world:object('visitor'):control() ~= nil"), "true");
    EXPECT_EQ(countLogged("Lua runtime error"), 0) << adventureLines();
}

} // namespace
} // namespace kv::sample_adventure_rooms
