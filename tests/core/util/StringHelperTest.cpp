/*
 * Checks how a list of names is filtered by a fragment, and how names are gathered by group from
 * package files and from a scene. The filter cases form one table over fragment, exclusion and
 * limit. The group test builds and opens a small package, then asks for each group without and
 * with a loaded scene. Output lists start with a stale entry, because both functions must replace
 * what they are given.
 */
#include "core/util/StringHelper.h"

#include "core/package/ResourceDB.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using Names = std::vector<std::string>;

TEST(StringHelper, FilterNamesTableOfCases)
{
    // In the matching cases limit 0 keeps each match except a name equal to the fragment. -1 also
    // drops names with a separator right after the match. A positive limit caps the list, and the
    // return value tells whether the cap left a match out.
    struct Case {
        Names names;
        std::string fragment;
        bool exclude;
        int32_t limit;
        Names expected;
        bool limited;
        const char* what;
    };
    // Order is by match position, and equal positions keep their input order: walk2 and walk_fast
    // match at 0, slow_walk at 5. With a limit of 2, xwalk (1) and aawalk (2) fill the list first,
    // then walkA and walkB, both at 0, push them out.
    const Case cases[] = {
        {{"slow_walk", "walk", "walk2", "walk_fast"}, "walk", false, -1, {"walk2", "slow_walk"}, false,
         "equal name and separator after the match dropped; ordered by match position"},
        {{"slow_walk", "walk", "walk2", "walk_fast"}, "walk", false, 0, {"walk2", "walk_fast", "slow_walk"}, false,
         "without a limit separators do not matter"},
        {{"a-walk", "walk-b", "walk#1", "walk;x", "walk|", "walk+", "walk~", "walk&", "walk x", "walkz"}, "walk", false, -1,
         {"walkz", "a-walk"}, false, "every separator after the match; one before it does not count"},
        {{"run", "walk2", "jump", "walk", "crawl"}, "walk", true, 0, {"run", "jump", "crawl"}, false,
         "exclude keeps the names without the fragment, in order"},
        {{"run_fast", "walk"}, "walk", true, -1, {"run_fast"}, false,
         "exclude: no match, so no separator check"},
        {{"xwalk", "aawalk", "walkA", "walkB"}, "walk", false, 2, {"walkA", "walkB"}, true,
         "a full list gives the place of a later match to an earlier one"},
        {{"walk1", "walk2", "xwalk"}, "walk", false, 2, {"walk1", "walk2"}, true,
         "a full list drops a later match"},
        {{"walk1", "walk2"}, "walk", false, 2, {"walk1", "walk2"}, false, "exactly full: the limit did not cut in"},
        {{"abcwalk", "awalk1", "bwalk2"}, "walk", false, 0, {"awalk1", "bwalk2", "abcwalk"}, false,
         "ordered by match position"},
        {{"", "a", "bb"}, "", false, 0, {"a", "bb"}, false, "an empty fragment matches every non-empty name"},
        {{std::string(150, 'x') + "walk", std::string(100, 'y') + "walk"}, "walk", false, 0,
         {std::string(100, 'y') + "walk"}, false, "names are cut to 127 characters before the search"},
        {{}, "walk", false, -1, {}, false, "empty list"},
    };
    for (const Case& c : cases) {
        Names out = {"stale"};
        EXPECT_EQ(StringHelper::filterNames(c.names, out, c.fragment, c.exclude, c.limit), c.limited) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(StringHelper, KeptNamesAreCutTo127Characters)
{
    // The name has 204 characters, so the kept copy is walk followed by 123 of the z characters.
    const Names names = {"walk" + std::string(200, 'z')};
    Names out;
    StringHelper::filterNames(names, out, "walk", false, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], names[0].substr(0, 127));
}

// A scene as the name lists see it; none until `loaded`.
struct FakeSceneNames final : SceneNameSource {
    Names npcRandomizationGroups() override { return loaded ? Names{"$fishers"} : Names{}; }
    Names sceneObjectNames(int32_t kind) override
    {
        if (!loaded)
            return {};
        // The 140-character name is there to show that scene names are cut to 127 as well.
        return kind == 1 ? Names{"boat", std::string(140, 'm')} : Names{"smoke"};
    }
    bool loaded = false;
};

TEST(StringHelper, ResourceNameGroups)
{
    test::PackageGame game("[data#.pak]\n"
                           ".mh4 >> models\n"
                           ".effect >> effects\n"
                           ".ani4 >> animations\n");
    // The lists give bare names: models/chair.mh4 appears as chair, without directory or
    // extension.
    game.loose("models/chair.mh4", "a chair");
    game.loose("models/table.mh4", "a table");
    game.loose("effects/fire.effect", "fire");
    game.loose("animations/walk.ani4", "walk");
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open());
    FakeSceneNames scene;
    Names out{"stale"};
    struct Case {
        int32_t group;
        Names withoutScene;
        Names withScene;
    };
    // Among the file groups only the model files gain the scene's randomization groups, placed
    // after the file names. The scene groups are empty without a scene, yet the call still
    // succeeds.
    const Case cases[] = {
        {StringHelper::GROUP_MODEL_FILES, {"chair", "table"}, {"chair", "table", "$fishers"}},
        {StringHelper::GROUP_PARTICLE_FILES, {"fire"}, {"fire"}},
        {StringHelper::GROUP_ANIMATION_FILES, {"walk"}, {"walk"}},
        {StringHelper::GROUP_SCENE_MODELS, {}, {"boat", std::string(127, 'm')}},
        {StringHelper::GROUP_SCENE_PARTICLES, {}, {"smoke"}},
    };
    for (const Case& c : cases) {
        // out is not cleared between calls, so each listing has to remove what the last one left.
        scene.loaded = false;
        EXPECT_TRUE(StringHelper::listResourceNames(c.group, out, *game.db, scene)) << c.group;
        EXPECT_EQ(out, c.withoutScene) << c.group;
        scene.loaded = true;
        EXPECT_TRUE(StringHelper::listResourceNames(c.group, out, *game.db, scene)) << c.group;
        EXPECT_EQ(out, c.withScene) << c.group;
    }
    // out still holds smoke from the last case, so the refusal must empty the list as well as
    // return false.
    EXPECT_FALSE(StringHelper::listResourceNames(5, out, *game.db, scene));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(game.log->lastText(), "StringHelper: Group NOT supported");
}

} // namespace
} // namespace kv
