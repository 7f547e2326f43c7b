// Whether an action may be hit: the quest state of the object its name names
// and, for "spr:" names, the elements of the screen's sprite.
#include "core/log/Logger.h"
#include "support/LoggedTexts.h"
#include "ui/ScreenAction.h"
#include "ui/ScreenActionWorldFake.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kv {
namespace {

using Element = test::ScreenActionWorldFake::Element;

// Checks how an action's name decides whether it can be hit. A prefix up to a colon is dropped and
// the part before an equals sign names the object whose quest state is asked; a "spr:" name also
// needs a shown element in the sprite of the screen. Each row fills a fresh fake world, asks
// isAvailable once and compares the answer, the messages and the states that were made. The last
// test keeps one world over several calls, to follow a made state.
struct AvailabilityCase {
    const char* what;
    const char* action;
    // Keyed by object name with its case kept: "spr:Door" is looked up here as "Door", while its
    // sprite element is found as "door".
    std::map<std::string, int32_t> questActions;
    bool spriteExists;
    std::vector<Element> elements;
    bool available;
    std::vector<std::string> logged;
    std::vector<std::string> created; // states the check made
};

TEST(ScreenActionAvailabilityTest, NamesTieActionsToQuestStatesAndSpriteElements)
{
    // A negative state makes the action unavailable; 0 and 2 both allow it. "spr:door" looks for
    // the element "door" and, if there is none, for a shown element starting with "door=", so
    // "doorway" does not count. "spr:door=open" needs exactly that element but still asks for the
    // state of "door". A colon or equals sign at the very start of a name splits nothing off.
    const std::vector<AvailabilityCase> cases = {
        {"spr:door with a hidden door", "spr:door", {{"door", 0}}, true, {{"door", false}}, false, {}, {}},
        {"spr:door with a shown door", "spr:door", {{"door", 0}}, true, {{"door", true}}, true, {}, {}},
        {"spr:door, no door, door=shut shown", "spr:door", {{"door", 0}}, true,
         {{"door=open", false}, {"door=shut", true}}, true, {}, {}},
        {"spr:door, no door, door= elements all hidden", "spr:door", {{"door", 0}}, true,
         {{"door=open", false}, {"door=shut", false}}, false, {}, {}},
        {"spr:door, no door and no door= element", "spr:door", {{"door", 0}}, true, {{"doorway", true}}, false,
         {"Expected 1:N linked sprite with name [door=???]"}, {}},
        {"spr:door=open needs that element, shown", "spr:door=open", {{"door", 0}}, true,
         {{"door", false}, {"door=open", true}}, true, {}, {}},
        {"spr:door=open with the element hidden", "spr:door=open", {{"door", 0}}, true, {{"door=open", false}}, false,
         {}, {}},
        {"spr:door=open without the element", "spr:door=open", {{"door", 0}}, true, {{"door", true}}, false,
         {"Expected full 1:1 linked sprite [door=open] for layer [spr:door=open]"}, {}},
        {"spr:door=open consults the state of door", "spr:door=open", {{"door", -1}, {"door=open", 0}}, true,
         {{"door=open", true}}, false, {}, {}},
        {"spr:door=open makes the state of door", "spr:door=open", {}, true, {{"door=open", true}}, false, {},
         {"door"}},
        {"spr: without the screen's sprite", "spr:door", {{"door", 0}}, false, {}, false,
         {"Can't find game sprite with name [desk]"}, {}},
        {"upper case finds the lower-case element", "spr:Door", {{"Door", 0}}, true, {{"door", true}}, true, {}, {}},
        {"hotspot without a state", "hotspot", {}, true, {}, false, {}, {"hotspot"}},
        {"hotspot with action 0", "hotspot", {{"hotspot", 0}}, false, {}, true, {}, {}},
        {"zone:lamp=on consults lamp, no sprite", "zone:lamp=on", {{"lamp", 2}}, false, {}, true, {}, {}},
        {"zone:lamp=on with lamp off", "zone:lamp=on", {{"lamp", -1}, {"lamp=on", 0}}, false, {}, false, {}, {}},
        {"a colon at the start is part of the object", ":x", {{":x", 0}}, false, {}, true, {}, {}},
        {"an equals sign at the start is part of the object", "zone:=x", {{"=x", 0}}, false, {}, true, {}, {}},
    };
    for (const AvailabilityCase& row : cases) {
        SCOPED_TRACE(row.what);
        ScopedLogger log;
        test::ScreenActionWorldFake world;
        world.questActions = row.questActions;
        // A missing sprite and a sprite without elements are different cases: the first logs that
        // the sprite can't be found.
        if (row.spriteExists)
            world.sprites["desk"] = row.elements;
        const ScreenAction action(row.action);
        EXPECT_EQ(action.isAvailable("desk", &world), row.available);
        // The logger is new for each row and the lists must match exactly, so rows with an empty
        // list also prove that nothing was logged.
        EXPECT_EQ(test::loggedTexts(log.get()), row.logged);
        EXPECT_EQ(world.created, row.created);
    }
}

TEST(ScreenActionAvailabilityTest, AMadeStateStaysUnavailableUntilAQuestSetsIt)
{
    test::ScreenActionWorldFake world;
    const ScreenAction action("hotspot");
    EXPECT_FALSE(action.isAvailable("desk", &world));
    EXPECT_FALSE(action.isAvailable("desk", &world));
    // The first call made the missing state and the second found it, so there is one entry after
    // two calls, both answered with false.
    EXPECT_EQ(world.created, std::vector<std::string>{"hotspot"});
    world.questActions["hotspot"] = 0;
    EXPECT_TRUE(action.isAvailable("desk", &world));
}

} // namespace
} // namespace kv
