// The adventure's crates and inventory (samples/demo/scripts/
// adventure_inventory.lua), played from outside in this process as the
// other adventure tests play it: a click on a crate's lid walks the visitor
// there and the lid comes off; crate_01 holds straw, crate_02 the oil can,
// which goes to the inventory. The bag icon and the I key open the
// inventory screen, whose slot shows the can's picture; its close-up offers
// "Use", after which the visitor holds the can (its picture on the bag),
// and the can offered to the keeper is no use. Every wait is on the game's
// own state, counted in frames.
#include "app/SampleAdventureFixture.h"
#include "model/Model.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kv::sample_inventory {
namespace {

using test::channel;

// The title's "New game" (adventure_title.lua) on the 1024 x 768 virtual
// screen, which is the window's pixels.
constexpr int32_t NEW_GAME_X = 392 + 120;
constexpr int32_t NEW_GAME_Y = 300 + 22;

class SampleAdventureInventory : public test::SampleAdventureFixture {
protected:
    void click(int32_t x, int32_t y, Uint8 button = SDL_BUTTON_LEFT)
    {
        pushButton(SDL_MOUSEBUTTONDOWN, x, y, button);
        frame();
        pushButton(SDL_MOUSEBUTTONUP, x, y, button);
        frame();
    }

    void startNewGame()
    {
        ASSERT_TRUE(logged("adventure: the title screen shows The Lighthouse Keeper")) << adventureLines();
        ASSERT_TRUE(pointerTo(NEW_GAME_X, NEW_GAME_Y)) << adventureLines();
        ASSERT_TRUE(logged("adventure: adventure_new_game lit under the pointer")) << adventureLines();
        click(NEW_GAME_X, NEW_GAME_Y);
        ASSERT_TRUE(logged("adventure: the quay is ready")) << adventureLines();
    }

    // A 2D item's middle, from its script state.
    void itemMiddle(const std::string& name, int32_t& x, int32_t& y)
    {
        const std::string item = "stillframe:get('" + name + "')";
        x = static_cast<int32_t>(std::lround(std::stod(evaluate(item + ".x")) + std::stod(evaluate(item + ".width")) / 2));
        y = static_cast<int32_t>(std::lround(std::stod(evaluate(item + ".y")) + std::stod(evaluate(item + ".height")) / 2));
    }

    // The pointer onto a 2D item until it lights, then a click on it.
    void clickItem(const std::string& name)
    {
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_NO_FATAL_FAILURE(itemMiddle(name, x, y));
        const std::string lit = "adventure: " + name + " lit under the pointer";
        const int32_t litBefore = countLogged(lit);
        // Off the item first, so that coming onto it lights it again.
        ASSERT_TRUE(pointerTo(x, y > 100 ? y - 90 : y + 90)) << adventureLines();
        ASSERT_TRUE(pointerTo(x, y)) << adventureLines();
        ASSERT_TRUE(loggedAgain(lit, litBefore)) << adventureLines();
        click(x, y);
    }

    // A point on the screen where the pointer rests on the model `name`'s
    // action item: its own point, or, when a crate stacked on it hides
    // that, a point of its top towards its free side.
    bool pointOn(const std::string& name, const std::string& item, int32_t& x, int32_t& y)
    {
        Scene* scene = game->commands().currentScene();
        Model* model = scene ? scene->findModel(name) : nullptr;
        if (!model)
            return false;
        std::vector<std::pair<int32_t, int32_t>> points;
        float pointX = 0.0f;
        float pointY = 0.0f;
        if (model->actionItemPoint(model->actionItems.find(item), pointX, pointY))
            points.emplace_back(static_cast<int32_t>(std::lround(pointX)), static_cast<int32_t>(std::lround(pointY)));
        float wx = 0.0f;
        float wy = 0.0f;
        float wz = 0.0f;
        const std::string at = evaluate("table.concat({world:position('" + name + "')}, ' ')");
        if (std::sscanf(at.c_str(), "%f %f %f", &wx, &wy, &wz) == 3) {
            for (const float dx : {-0.3f, 0.3f, -0.2f, 0.2f})
                for (const float dz : {0.0f, 0.25f, -0.25f}) {
                    const Vector3 shown = scene->currentSceneCamera()->projectToScreen(Vector3 {wx + dx, wy + 0.4f, wz + dz});
                    points.emplace_back(static_cast<int32_t>(std::lround(shown.x)),
                        static_cast<int32_t>(std::lround(shown.y)));
                }
        }
        for (const auto& [px, py] : points) {
            if (px <= 0 || px >= 1024 || py <= 0 || py >= 768 || !pointerTo(px, py))
                continue;
            frame();
            frame();
            const std::string under = evaluate("world:getActionModel()");
            tried += std::to_string(px) + "," + std::to_string(py) + " " + under + "; ";
            if (under == name) {
                x = px;
                y = py;
                return true;
            }
        }
        return false;
    }

    // A click on a thing in the scene, and the visitor's walk there to its
    // end.
    void walkTo(const std::string& name, const std::string& item)
    {
        int32_t x = 0;
        int32_t y = 0;
        tried.clear();
        ASSERT_TRUE(pointOn(name, item, x, y)) << "no point on " << name << "'s " << item << ": " << tried << "\n"
                                               << evaluate("tostring(world:object('" + name + "'):action_valid())")
                                               << "\n"
                                               << adventureLines();
        const std::string ended = "adventure: the visitor's walk to " + name + " ended";
        const int32_t before = countLogged(ended);
        click(x, y);
        ASSERT_TRUE(loggedAgain(ended, before)) << adventureLines();
    }

    // The points pointOn tried and what lay under each.
    std::string tried;

    // Whether the pixel is the oil can's red body (drawn as it is).
    static bool canRed(uint32_t colour)
    {
        return channel(colour, 16) > 150 && channel(colour, 16) > channel(colour, 8) + 80 &&
               channel(colour, 16) > channel(colour, 0) + 80;
    }
};

TEST_F(SampleAdventureInventory, TheCrateGivesTheOilCanWhichTheInventoryShowsAndTheVisitorHolds)
{
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    EXPECT_EQ(evaluate("#adventure_inventory_items()"), "0");
    EXPECT_EQ(evaluate("world:object('crate_02'):element_visible('lid')"), "true");

    // A crate without the can: its lid comes off, straw inside.
    ASSERT_NO_FATAL_FAILURE(walkTo("crate_01", "open"));
    ASSERT_TRUE(logged("adventure: crate_01 holds nothing but straw")) << adventureLines();
    EXPECT_EQ(evaluate("quest:getMode('lighthouse', 'crate_01')"), "open");
    EXPECT_EQ(evaluate("world:object('crate_01'):element_visible('lid')"), "false");
    EXPECT_EQ(evaluate("#adventure_inventory_items()"), "0");

    // crate_02, of which the keeper told nothing, holds the can.
    ASSERT_NO_FATAL_FAILURE(walkTo("crate_02", "open"));
    ASSERT_TRUE(logged("adventure: the visitor opens crate_02 and finds the oil can")) << adventureLines();
    ASSERT_TRUE(logged("adventure: the inventory gets oil_can, 1 item(s)")) << adventureLines();
    EXPECT_EQ(evaluate("quest:getState('lighthouse', 'oil_can')"), "2");
    EXPECT_EQ(evaluate("quest:getState('lighthouse', 'adventure')"), "2");
    EXPECT_EQ(evaluate("quest:getMode('lighthouse', 'crate_02')"), "open");
    EXPECT_EQ(evaluate("world:object('crate_02'):element_visible('lid')"), "false");
    EXPECT_EQ(evaluate("world:object('crate_03'):element_visible('lid')"), "true");

    // Opened, it is empty.
    ASSERT_NO_FATAL_FAILURE(walkTo("crate_02", "open"));
    ASSERT_TRUE(logged("adventure: crate_02 is open and empty")) << adventureLines();
    EXPECT_EQ(countLogged("adventure: the inventory gets oil_can"), 1);

    // The bag at the bottom right opens the inventory; the click walks
    // nobody.
    EXPECT_EQ(evaluate("stillframe:get('adventure_bag').visible"), "true");
    const int32_t walks = countLogged("adventure: the visitor walks to");
    ASSERT_NO_FATAL_FAILURE(clickItem("adventure_bag"));
    ASSERT_TRUE(logged("adventure: the inventory opens, 1 item(s)")) << adventureLines();
    EXPECT_EQ(evaluate("adventure_inventory_shown()"), "true");

    // The slot shows the can's picture: its red body in the middle of the
    // slot's picture.
    frame();
    frame();
    const std::string slotPicture = "stillframe:get('adventure_inv_oil_can_picture')";
    const int32_t pictureX = static_cast<int32_t>(std::stod(evaluate(slotPicture + ".x")));
    const int32_t pictureY = static_cast<int32_t>(std::stod(evaluate(slotPicture + ".y")));
    const int32_t pictureSize = static_cast<int32_t>(std::stod(evaluate(slotPicture + ".width")));
    const uint32_t body = pixel(pictureX + pictureSize * 43 / 100, pictureY + pictureSize * 67 / 100);
    EXPECT_TRUE(canRed(body)) << std::hex << body;
    const uint32_t beside = pixel(pictureX + pictureSize * 5 / 100, pictureY + pictureSize * 60 / 100);
    EXPECT_FALSE(canRed(beside)) << std::hex << beside << ": the picture's ground is transparent";
    EXPECT_EQ(evaluate("stillframe:get('adventure_inv_oil_can_text').visible"), "true");
    // Its name stands below the picture.
    EXPECT_GE(std::stod(evaluate("stillframe:get('adventure_inv_oil_can_text').y")), pictureY + pictureSize);

    // Close, and the I key opens it again.
    ASSERT_NO_FATAL_FAILURE(clickItem("adventure_inv_close"));
    ASSERT_TRUE(logged("adventure: the inventory closes")) << adventureLines();
    EXPECT_EQ(evaluate("stillframe:get('adventure_inv_oil_can').visible"), "false");
    ASSERT_NO_FATAL_FAILURE(pressKey(SDL_SCANCODE_I));
    ASSERT_TRUE(loggedAgain("adventure: the inventory opens, 1 item(s)", 1)) << adventureLines();

    // The slot's click shows the close-up; Back returns to the slots.
    ASSERT_NO_FATAL_FAILURE(clickItem("adventure_inv_oil_can"));
    ASSERT_TRUE(logged("adventure: the close-up of oil_can shows")) << adventureLines();
    frame();
    frame();
    const uint32_t closeup = pixel(202 + 256 * 43 / 100, 214 + 256 * 67 / 100);
    EXPECT_TRUE(canRed(closeup)) << std::hex << closeup;
    EXPECT_EQ(evaluate("stillframe:get('adventure_inv_oil_can').visible"), "false");
    ASSERT_NO_FATAL_FAILURE(clickItem("adventure_closeup_back"));
    ASSERT_TRUE(logged("adventure: the close-up of oil_can is left")) << adventureLines();
    EXPECT_EQ(evaluate("stillframe:get('adventure_inv_oil_can').visible"), "true");

    // Use: the screen closes and the visitor holds the can, whose picture
    // lies on the bag.
    ASSERT_NO_FATAL_FAILURE(clickItem("adventure_inv_oil_can"));
    ASSERT_TRUE(loggedAgain("adventure: the close-up of oil_can shows", 1)) << adventureLines();
    ASSERT_NO_FATAL_FAILURE(clickItem("adventure_closeup_use"));
    ASSERT_TRUE(loggedAgain("adventure: the inventory closes", 1)) << adventureLines();
    ASSERT_TRUE(logged("adventure: the visitor holds oil_can")) << adventureLines();
    EXPECT_EQ(evaluate("adventure_inventory_held()"), "oil_can");
    EXPECT_EQ(evaluate("adventure_inventory_shown()"), "false");
    EXPECT_EQ(countLogged("adventure: the visitor walks to"), walks) << adventureLines();
    frame();
    frame();
    const std::string marker = "stillframe:get('adventure_held')";
    EXPECT_EQ(evaluate(marker + ".visible"), "true");
    const int32_t markerX = static_cast<int32_t>(std::stod(evaluate(marker + ".x")));
    const int32_t markerY = static_cast<int32_t>(std::stod(evaluate(marker + ".y")));
    const int32_t markerSize = static_cast<int32_t>(std::stod(evaluate(marker + ".width")));
    const uint32_t held = pixel(markerX + markerSize * 43 / 100, markerY + markerSize * 70 / 100);
    EXPECT_TRUE(canRed(held)) << std::hex << held;

    // A save keeps what he carries and holds.
    EXPECT_EQ(evaluate("game:save('inventory_test')"), "true") << adventureLines();

    // The can offered to the keeper is no use; he does not greet, and the
    // visitor keeps holding it.
    ASSERT_NO_FATAL_FAILURE(walkTo("keeper", "talk"));
    ASSERT_TRUE(logged("adventure: the oil_can is no use on keeper")) << adventureLines();
    EXPECT_EQ(countLogged("adventure: the keeper turns to the visitor"), 0) << adventureLines();
    EXPECT_EQ(evaluate("adventure_inventory_held()"), "oil_can");

    // The right mouse button lets go of it; the marker goes.
    click(512, 200, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(logged("adventure: the visitor holds nothing")) << adventureLines();
    ASSERT_TRUE(framesUntil([&] { return evaluate(marker + ".visible") == "false"; }));
    EXPECT_EQ(evaluate("adventure_inventory_has('oil_can')"), "true");

    // Restored, he holds the can again and its picture lies on the bag; the
    // opened crates stay open. The adventure's own restore stops its frames
    // while the save loads, and the restore's hooks put the inventory's 2D
    // items back once the game is back in its scene.
    ASSERT_EQ(run("adventure_restore_slot('inventory_test')"), "");
    ASSERT_TRUE(logged("adventure: the inventory is back, 1 item(s), holding oil_can")) << adventureLines();
    ASSERT_TRUE(logged("adventure: the game is back in lighthouse")) << adventureLines();
    EXPECT_EQ(evaluate("adventure_inventory_held()"), "oil_can");
    EXPECT_EQ(evaluate("quest:getMode('lighthouse', 'crate_02')"), "open");
    EXPECT_EQ(evaluate("quest:getState('lighthouse', 'oil_can')"), "2");
    EXPECT_EQ(evaluate("world:object('crate_02'):element_visible('lid')"), "false");
    EXPECT_EQ(evaluate("world:object('crate_03'):element_visible('lid')"), "true");
    EXPECT_EQ(evaluate("stillframe:get('adventure_bag').visible"), "true");
    EXPECT_EQ(evaluate(marker + ".visible"), "true");
    frame();
    frame();
    const uint32_t heldAgain = pixel(markerX + markerSize * 43 / 100, markerY + markerSize * 70 / 100);
    EXPECT_TRUE(canRed(heldAgain)) << std::hex << heldAgain;
    click(512, 200, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(loggedAgain("adventure: the visitor holds nothing", 1)) << adventureLines();

    // The I key opens and closes the screen.
    ASSERT_NO_FATAL_FAILURE(pressKey(SDL_SCANCODE_I));
    ASSERT_TRUE(loggedAgain("adventure: the inventory opens, 1 item(s)", 2)) << adventureLines();
    ASSERT_NO_FATAL_FAILURE(pressKey(SDL_SCANCODE_I));
    ASSERT_TRUE(loggedAgain("adventure: the inventory closes", 2)) << adventureLines();
    EXPECT_EQ(countLogged("blocked: disabled by engine"), 0) << adventureLines();
    EXPECT_EQ(countLogged("Lua runtime error"), 0) << adventureLines();
}

// The crate the keeper names holds the can, whichever it is: the others,
// crate_02 among them, hold straw. The crates' arrival hook is asked as the
// end of a walk asks it.
TEST_F(SampleAdventureInventory, TheCrateTheKeeperNamesHoldsTheCan)
{
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    ASSERT_EQ(run("quest:setMode('lighthouse', 'oil_can', 'crate_03') quest:setState('lighthouse', 'oil_can', 1)"),
        "");
    const struct {
        const char* target;
        const char* answer;
        const char* line;
    } arrivals[] = {
        {"crate_02", "true", "adventure: crate_02 holds nothing but straw"},
        {"crate_03", "true", "adventure: the visitor opens crate_03 and finds the oil can"},
        {"crate_03", "true", "adventure: crate_03 is open and empty"},
        // Not a crate: another part's.
        {"keeper", "false", nullptr},
        {"ground", "false", nullptr},
    };
    for (const auto& arrival : arrivals) {
        SCOPED_TRACE(arrival.target);
        EXPECT_EQ(evaluate(std::string("adventure_inventory_arrived('") + arrival.target + "')"), arrival.answer);
        if (arrival.line) {
            EXPECT_EQ(countLogged(arrival.line), 1) << adventureLines();
        }
    }
    EXPECT_EQ(evaluate("table.concat(adventure_inventory_items(), ',')"), "oil_can");
    EXPECT_EQ(evaluate("quest:getState('lighthouse', 'oil_can')"), "2");
    EXPECT_EQ(countLogged("adventure: the visitor opens crate_02"), 0);
    // The opened crates' lids are off and their lid items still on.
    for (const char* crate : {"crate_02", "crate_03"}) {
        EXPECT_EQ(evaluate(std::string("world:object('") + crate + "'):element_visible('lid')"), "false") << crate;
        EXPECT_EQ(evaluate(std::string("quest:getAction('lighthouse', '") + crate + "')"), "0") << crate;
    }
    EXPECT_EQ(evaluate("world:object('crate_01'):element_visible('lid')"), "true");
    // With the can held a crate takes no item: it is not the crates' part.
    ASSERT_EQ(run("adventure_inventory_hold('oil_can')"), "");
    EXPECT_EQ(evaluate("adventure_inventory_arrived('crate_01')"), "false");
    EXPECT_EQ(evaluate("world:object('crate_01'):element_visible('lid')"), "true");
    EXPECT_EQ(countLogged("Lua runtime error"), 0) << adventureLines();
}

} // namespace
} // namespace kv::sample_inventory
