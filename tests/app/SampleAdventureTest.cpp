// The sample started as the adventure (its start as it ships: [script]
// start = adventure in its game.ini) and played from outside, as a player
// would, in this process on SDL's offscreen driver with Mesa's software
// rasterizer and a game clock the test moves: the title screen's "New game" lights under the pointer and is
// clicked, the quay loads with the visitor as the player's character, a
// click on a crate walks him towards it, a click on the quay's ground away
// from the crates walks him to that spot, Esc brings the title back and its
// "Quit" ends the game. Every wait is on the game's own state (its log, its
// script state), counted in frames.
#include "app/GameProcessControl.h"
#include "app/GameState.h"
#include "app/SampleAdventureFixture.h"
#include "model/Model.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kv::sample_adventure {
namespace {

using test::channel;

// The title screen's menu (samples/demo/scripts/adventure_title.lua) on the
// 1024 x 768 virtual screen, which is the window's pixels.
constexpr int32_t MENU_X = 392;
constexpr int32_t MENU_Y = 300;
constexpr int32_t MENU_WIDTH = 240;
constexpr int32_t MENU_HEIGHT = 44;
constexpr int32_t MENU_PITCH = 60;
constexpr int32_t NEW_GAME_ROW = 0;
constexpr int32_t CONTINUE_ROW = 1;
constexpr int32_t QUIT_ROW = 5;

class SampleAdventure : public test::SampleAdventureFixture {
protected:
    static int32_t rowCentreY(int32_t row) { return MENU_Y + row * MENU_PITCH + MENU_HEIGHT / 2; }

    // Clicks the left button where the pointer stands.
    void click(int32_t x, int32_t y)
    {
        pushButton(SDL_MOUSEBUTTONDOWN, x, y);
        frame();
        pushButton(SDL_MOUSEBUTTONUP, x, y);
    }

    // The pointer onto a menu row: the item lights up (its log line, and
    // the frame there turns from the cool rest colour to the warm one).
    void hoverRow(int32_t row, const std::string& item)
    {
        const int32_t x = MENU_X + MENU_WIDTH / 2;
        const int32_t y = rowCentreY(row);
        // Left of the label's ink, inside the button.
        const int32_t probeX = MENU_X + 6;
        frame();
        const uint32_t before = pixel(probeX, y);
        const std::string lit = "adventure: " + item + " lit under the pointer";
        const int32_t litBefore = countLogged(lit);
        ASSERT_TRUE(pointerTo(x, y)) << evaluate("input.cursor.x .. ',' .. input.cursor.y") << "\n"
                                     << adventureLines();
        ASSERT_TRUE(framesUntil([&] { return countLogged(lit) > litBefore; })) << adventureLines();
        frame();
        frame();
        const uint32_t shown = pixel(probeX, y);
        EXPECT_GT(channel(shown, 16), channel(before, 16) + 60) << std::hex << shown << " against " << before;
        EXPECT_GT(channel(shown, 16), channel(shown, 0)) << std::hex << shown;
    }
};

TEST_F(SampleAdventure, TheTitleStartsTheQuayWhereAClickWalksTheVisitorAndQuitEndsTheGame)
{
    // The title screen, not the tour.
    ASSERT_TRUE(logged("adventure: the title screen shows The Lighthouse Keeper, 6 menu items, 3 of them active"))
        << adventureLines();
    ASSERT_TRUE(logged("adventure: the title music adventure_theme plays")) << adventureLines();
    EXPECT_EQ(countLogged("demo: game_start"), 0);

    // A dimmed item says so and does nothing.
    ASSERT_NO_FATAL_FAILURE(hoverRow(NEW_GAME_ROW, "adventure_new_game"));
    ASSERT_TRUE(pointerTo(MENU_X + MENU_WIDTH / 2, rowCentreY(CONTINUE_ROW))) << adventureLines();
    click(MENU_X + MENU_WIDTH / 2, rowCentreY(CONTINUE_ROW));
    ASSERT_TRUE(logged("adventure: adventure_continue is not available yet")) << adventureLines();
    EXPECT_EQ(countLogged("adventure: adventure_continue lit"), 0);

    // New game: the quay with the player's character and the keeper.
    ASSERT_NO_FATAL_FAILURE(hoverRow(NEW_GAME_ROW, "adventure_new_game"));
    click(MENU_X + MENU_WIDTH / 2, rowCentreY(NEW_GAME_ROW));
    ASSERT_TRUE(logged("adventure: clicked adventure_new_game")) << adventureLines();
    ASSERT_TRUE(logged("adventure: the quay is ready"))
        << evaluate("adventure_stage() .. ', camera ' .. world.camera .. ', ' .. "
                    "world:distance2object('cam_quay', '%CAMERA%')")
        << "\n"
        << adventureLines();
    EXPECT_EQ(countLogged("adventure: the quay is loaded, the visitor is the player's character true, on the path "
                          "grid true, the keeper stands by"),
        1)
        << adventureLines();
    EXPECT_EQ(countLogged("adventure: the lighthouse quest begins true, its first step true, the door locked, 3 "
                          "crates to search"),
        1)
        << adventureLines();
    EXPECT_EQ(evaluate("quest.name"), "lighthouse");

    // The pointer onto the lid of the crate stacked on the others, which
    // the camera finds under it; a click walks the visitor towards it.
    Scene* scene = game->commands().currentScene();
    ASSERT_NE(scene, nullptr);
    Model* crate = scene->findModel("crate_03");
    ASSERT_NE(crate, nullptr);
    float pointX = 0.0f;
    float pointY = 0.0f;
    ASSERT_TRUE(crate->actionItemPoint(crate->actionItems.find("open"), pointX, pointY));
    const int32_t x = static_cast<int32_t>(std::lround(pointX));
    const int32_t y = static_cast<int32_t>(std::lround(pointY));
    ASSERT_TRUE(x > 0 && x < 1024 && y > 0 && y < 768) << x << "," << y;
    ASSERT_TRUE(pointerTo(x, y)) << adventureLines();
    std::string target;
    ASSERT_TRUE(framesUntil([&] {
        target = evaluate("world:getActionModel()");
        return target.rfind("crate_", 0) == 0;
    })) << target << " under the pointer at " << x << "," << y;
    const double before = std::stod(evaluate("world:distance2object('visitor', '" + target + "')"));
    click(x, y);
    ASSERT_TRUE(logged("adventure: the visitor walks to " + target + " true")) << adventureLines();
    ASSERT_TRUE(logged("adventure: the visitor's walk to " + target + " ended")) << adventureLines();
    EXPECT_EQ(countLogged("adventure: the visitor's rules play [stride] as he walks"), 1) << adventureLines();
    const double after = std::stod(evaluate("world:distance2object('visitor', '" + target + "')"));
    EXPECT_LT(after, before - 0.3) << "the visitor stayed " << after << " from " << target;
    EXPECT_EQ(evaluate("world:object('visitor'):isOnPathGrid()"), "true");

    // The pointer onto the quay's ground beyond the footbridge, clear of the
    // crates and the lantern, where the camera shows it; a click there walks
    // him onto that cell of the path grid.
    const Vector3 ground{0.5f, 0.0f, 3.75f};
    const Vector3 shown = scene->currentSceneCamera()->projectToScreen(ground);
    const int32_t groundX = static_cast<int32_t>(std::lround(shown.x));
    const int32_t groundY = static_cast<int32_t>(std::lround(shown.y));
    ASSERT_TRUE(groundX > 0 && groundX < 1024 && groundY > 0 && groundY < 768) << groundX << "," << groundY;
    ASSERT_TRUE(pointerTo(groundX, groundY)) << adventureLines();
    ASSERT_TRUE(framesUntil([&] { return evaluate("world:getActionModel()") == "none"; }))
        << evaluate("world:getActionModel()") << " under the pointer at " << groundX << "," << groundY;
    click(groundX, groundY);
    ASSERT_TRUE(logged("adventure: the visitor walks to the ground at x ")) << adventureLines();
    EXPECT_EQ(countLogged("adventure: no walkable ground under the pointer"), 0) << adventureLines();
    // The aim stands on the centre of the half-metre cell clicked.
    const std::string aim = evaluate("table.concat({world:position('aim_ground')}, ' ')");
    float aimX = 0.0f;
    float aimY = 0.0f;
    float aimZ = 0.0f;
    ASSERT_EQ(std::sscanf(aim.c_str(), "%f %f %f", &aimX, &aimY, &aimZ), 3) << aim;
    EXPECT_NEAR(aimX, ground.x, 0.3f) << aim;
    EXPECT_NEAR(aimZ, ground.z, 0.3f) << aim;
    const double fromGround = std::hypot(aimX - ground.x, aimZ - ground.z);
    const double groundBefore = std::stod(evaluate("world:distance2object('visitor', 'aim_ground')"));
    ASSERT_TRUE(logged("adventure: the visitor's walk to ground ended")) << adventureLines();
    const double groundAfter = std::stod(evaluate("world:distance2object('visitor', 'aim_ground')"));
    EXPECT_LT(groundAfter, groundBefore - 0.3) << "the visitor stayed " << groundAfter << " from the ground clicked";
    EXPECT_LT(groundAfter, 1.5 + fromGround) << "he ends within his controller's reach of the spot";
    EXPECT_EQ(evaluate("world:object('visitor'):isOnPathGrid()"), "true");

    // Esc: the title again, and its Quit ends the game.
    ASSERT_NO_FATAL_FAILURE(pressKey(SDL_SCANCODE_ESCAPE));
    ASSERT_TRUE(logged("adventure: Esc, back to the title screen")) << adventureLines();
    // With the game behind it the title offers Continue and Save too; Load
    // waits for a save.
    EXPECT_EQ(countLogged("adventure: the title screen shows The Lighthouse Keeper, 6 menu items, 5 of them active"), 1)
        << adventureLines();
    ASSERT_TRUE(framesUntil([&] { return countLogged("adventure: the title music adventure_theme plays") > 1; }))
        << adventureLines();
    ASSERT_NO_FATAL_FAILURE(hoverRow(QUIT_ROW, "adventure_quit"));
    click(MENU_X + MENU_WIDTH / 2, rowCentreY(QUIT_ROW));
    ASSERT_TRUE(logged("adventure: the player quits")) << adventureLines();
    ASSERT_TRUE(framesUntil([&] { return game->process().state().exitCode != EXIT_RUNNING; }));
    EXPECT_EQ(game->process().state().exitCode, EXIT_SCRIPT_QUIT);
    EXPECT_EQ(processExitCodeOf(game->process().state().exitCode), PROCESS_EXIT_GAME_ENDED);
    EXPECT_EQ(countLogged("Scene initialization SCRIPT crashed"), 0);
    // No call of the adventure's is refused or fails on the way.
    EXPECT_EQ(countLogged("blocked: disabled by engine"), 0) << adventureLines();
    EXPECT_EQ(countLogged("Lua runtime error"), 0) << adventureLines();
}


// The keeper talks (samples/demo/scripts/adventure_keeper.lua): from the
// quay a click on him walks the visitor to him, he greets him with his voice
// and a subtitle, and the visitor's answers stand as clickable items; the
// one about the oil can plays its line, whose script call records in the
// lighthouse quest which crate holds the can; "Goodbye" ends the talk.
class SampleAdventureKeeper : public SampleAdventure {
protected:
    // The answers' items at the foot of the screen.
    static constexpr int32_t ANSWER_X = 232;
    static constexpr int32_t ANSWER_Y = 600;
    static constexpr int32_t ANSWER_WIDTH = 560;
    static constexpr int32_t ANSWER_HEIGHT = 44;
    static constexpr int32_t ANSWER_PITCH = 56;

    // No sound device: the null output the game would get otherwise plays
    // nothing unless the test pulls it, so his voice would never end; a
    // voice nobody hears lasts its recording's length on the game clock.
    void prepareSample() override
    {
        std::string settings = dir.read("sample/game.ini");
        settings += "\n[sound]\ndisable_sound_device = yes\n";
        dir.write("sample/game.ini", settings);
    }

    void startNewGame()
    {
        ASSERT_TRUE(logged("adventure: the title screen shows The Lighthouse Keeper")) << adventureLines();
        ASSERT_NO_FATAL_FAILURE(hoverRow(NEW_GAME_ROW, "adventure_new_game"));
        click(MENU_X + MENU_WIDTH / 2, rowCentreY(NEW_GAME_ROW));
        ASSERT_TRUE(logged("adventure: the quay is ready")) << adventureLines();
    }

    // The pointer onto an answer until it lights, then a click on it.
    void answer(int32_t row, const std::string& item)
    {
        const int32_t x = ANSWER_X + ANSWER_WIDTH / 2;
        const int32_t y = ANSWER_Y + row * ANSWER_PITCH + ANSWER_HEIGHT / 2;
        const std::string lit = "adventure: " + item + " lit under the pointer";
        const int32_t litBefore = countLogged(lit);
        // Off the item first, so that coming onto it lights it again.
        ASSERT_TRUE(pointerTo(x, ANSWER_Y - 40)) << adventureLines();
        ASSERT_TRUE(pointerTo(x, y)) << adventureLines();
        ASSERT_TRUE(framesUntil([&] { return countLogged(lit) > litBefore; })) << adventureLines();
        click(x, y);
    }
};

TEST_F(SampleAdventureKeeper, AClickOnTheKeeperWalksTheVisitorToHimAndHisAnswerTellsTheQuestWhereTheOilCanIs)
{
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    EXPECT_EQ(countLogged("adventure: the keeper can be talked to, his action item talk 0"), 1) << adventureLines();

    // The pointer onto the keeper's action item "talk"; a click walks the
    // visitor to him.
    Scene* scene = game->commands().currentScene();
    ASSERT_NE(scene, nullptr);
    Model* keeper = scene->findModel("keeper");
    ASSERT_NE(keeper, nullptr);
    float pointX = 0.0f;
    float pointY = 0.0f;
    ASSERT_TRUE(keeper->actionItemPoint(keeper->actionItems.find("talk"), pointX, pointY));
    const int32_t x = static_cast<int32_t>(std::lround(pointX));
    const int32_t y = static_cast<int32_t>(std::lround(pointY));
    ASSERT_TRUE(x > 0 && x < 1024 && y > 0 && y < 768) << x << "," << y;
    ASSERT_TRUE(pointerTo(x, y)) << adventureLines();
    ASSERT_TRUE(framesUntil([&] { return evaluate("world:getActionModel()") == "keeper"; }))
        << evaluate("world:getActionModel()") << " under the pointer at " << x << "," << y;
    const double before = std::stod(evaluate("world:distance2object('visitor', 'keeper')"));
    click(x, y);
    ASSERT_TRUE(logged("adventure: the visitor walks to keeper true")) << adventureLines();
    ASSERT_TRUE(logged("adventure: the visitor's walk to keeper ended")) << adventureLines();
    const double after = std::stod(evaluate("world:distance2object('visitor', 'keeper')"));
    EXPECT_LT(after, before - 0.3) << "the visitor stayed " << after << " from the keeper";

    // He turns to the visitor and greets him with his voice and a subtitle;
    // then the answers stand.
    ASSERT_TRUE(logged("adventure: the keeper turns to the visitor")) << adventureLines();
    EXPECT_EQ(countLogged("and greets him true"), 1) << adventureLines();
    ASSERT_TRUE(logged("adventure: the keeper says keeper\\hello, the subtitle reads \"Keeper: Evening, stranger."))
        << adventureLines();
    ASSERT_TRUE(logged("adventure: the keeper waits for an answer, 2 answers shown")) << adventureLines();
    EXPECT_EQ(evaluate("adventure_keeper_talking()"), "true");

    // The answer about the oil can: his line, and the quest records the
    // crate.
    ASSERT_NO_FATAL_FAILURE(answer(0, "adventure_keeper_ask_oil"));
    const std::string turnedText = "adventure: the visitor answers \"Where is the oil can?\", the keeper's head turned ";
    ASSERT_TRUE(logged(turnedText)) << adventureLines();
    // His look at the visitor has turned his head: by more than his idle's
    // sway, and less than the half turn a head tracked the wrong way round
    // would want (which the tracker's limit refuses, leaving it still).
    double turned = -1.0;
    for (int32_t i = 0; i < game->log().recordCount(); ++i) {
        const std::string& text = game->log().record(i).text;
        const size_t at = text.find(turnedText);
        if (at != std::string::npos)
            turned = std::stod(text.substr(at + turnedText.size()));
    }
    EXPECT_GT(turned, 5.0) << adventureLines();
    EXPECT_LT(turned, 90.0) << adventureLines();
    ASSERT_TRUE(logged("adventure: the keeper tells the oil can is in crate_02: quest lighthouse, oil_can state 1 in "
                       "[crate_02], its lid 0"))
        << adventureLines();
    EXPECT_EQ(evaluate("quest:getState('lighthouse', 'oil_can')"), "1");
    EXPECT_EQ(evaluate("quest:getMode('lighthouse', 'oil_can')"), "crate_02");
    EXPECT_EQ(countLogged("adventure: the keeper says keeper\\hello, the subtitle reads \"Keeper: The oil can?"), 1)
        << adventureLines();

    // Goodbye ends the talk: clicks walk the visitor again.
    ASSERT_TRUE(framesUntil([&] { return countLogged("adventure: the keeper waits for an answer") > 1; }))
        << adventureLines();
    ASSERT_NO_FATAL_FAILURE(answer(1, "adventure_keeper_goodbye"));
    ASSERT_TRUE(logged("adventure: the visitor leaves the keeper")) << adventureLines();
    EXPECT_EQ(evaluate("adventure_keeper_talking()"), "false");
    EXPECT_EQ(evaluate("adventure_stage()"), "playing");
    EXPECT_EQ(countLogged("blocked: disabled by engine"), 0) << adventureLines();
    EXPECT_EQ(countLogged("Lua runtime error"), 0) << adventureLines();
}

} // namespace
} // namespace kv::sample_adventure
