// The script class "Morph": the global `morphs` lists the lip-sync tracks of
// the game's packages, counted from 1.
#include "MorphFiles.h"

#include "core/resource/ResourceEntry.h"
#include "core/script/LuaTestState.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "model/MorphScript.h"
#include "model/anim/MorphDataManager.h"
#include "support/PackageGame.h"

namespace kv::test {
namespace {

TEST(MorphScriptTest, MorphsListsTheTracksOfThePackages)
{
    PackageGame game{"[data#.pak]\nmorph.lip >> morphs\n"};
    game.loose("morphs/keeper_hello.lip", lipBytes(risingTable(3)));
    game.loose("morphs/keeper_bye.lip", lipBytes(risingTable(2)));
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open());
    SpinLock loadingLock{5};
    TimeCore clocks;
    ResourceContext context{*game.db, loadingLock, clocks};
    MorphDataManager morphs{context};
    LuaTestState lua;
    // The script side gets a plain pointer to the manager. `lua` is declared after `morphs`, so it
    // is destroyed first and the pointer stays valid for as long as the Lua state lives.
    registerMorphScript(lua.L(), &morphs);

    EXPECT_EQ(lua.eval("return morphs:classof()"), "Morph");
    EXPECT_EQ(lua.eval("return morphs:count()"), "2");
    const std::string first = lua.eval("return morphs:name(1)");
    const std::string second = lua.eval("return morphs:name(2)");
    // Both orders are accepted, so the test relies on no order in the list; it does demand that
    // the two names differ and that neither is missing.
    EXPECT_TRUE((first == "keeper_hello" && second == "keeper_bye") ||
        (first == "keeper_bye" && second == "keeper_hello"))
        << first << ", " << second;
    // Two tracks make 1 and 2 the valid indices, so 0 and 3 are the nearest ones outside. The call
    // is expected to yield the text "Invalid INDEX" instead of a name.
    const struct {
        const char* index;
        const char* what;
    } outside[] = {{"0", "below the first"}, {"3", "past the last"}, {"-1", "negative"}};
    for (const auto& c : outside)
        EXPECT_EQ(lua.eval(std::string("return morphs:name(") + c.index + ")"), "Invalid INDEX") << c.what;

    // A listed track loads on demand when a model first needs it.
    ResourceEntry* entry = morphs.findOrCreate("keeper_hello", true);
    ASSERT_NE(entry, nullptr);
    const KvMorphAnimationDataInstance* track = MorphDataManager::loadedData(*entry);
    ASSERT_NE(track, nullptr);
    // keeper_hello was written with three rows and keeper_bye with two, so the size also shows
    // that the right file was loaded.
    EXPECT_EQ(track->frames.size(), 3u);
}

TEST(MorphScriptTest, WithoutAManagerTheClassIsKnownButNoListIsSet)
{
    LuaTestState lua;
    registerMorphScript(lua.L(), nullptr);
    EXPECT_EQ(lua.eval("return morphs"), "nil");
}

} // namespace
} // namespace kv::test
