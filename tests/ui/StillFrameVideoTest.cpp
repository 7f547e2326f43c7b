// Videos on items, played frame by frame by the render core's movie player
// on the null device: a clip that ends tells its item once and lets its
// texture go, a "_loop" clip never ends, and a stopped one says nothing.
#include "ui/StillFrameFixture.h"

#include "core/script/LuaTestState.h"
#include "core/util/ColorScript.h"
#include "kvmovie/MovieWriter.h"
#include "render/resource/movie/MovieDataManager.h"
#include "render/resource/movie/MovieInstance.h"
#include "render/resource/texture/TextureRef.h"
#include "support/PackageGame.h"
#include "ui/StillFrameScript.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class StillFrameVideoTest : public test::StillFrameFixture, public testing::Test {
protected:
    void SetUp() override
    {
        // Five frames at ten a second, packed where the textures are found.
        const MovieClip clip = flatClip(32, 16, fixtureColours(), 5);
        const std::vector<uint8_t> bytes = encodeTheora(clip);
        ASSERT_FALSE(bytes.empty());
        for (const char* name : {"intro", "waves_loop"})
            files.loose(std::string("textures/") + name + ".ogv", std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(files.build());
        host.paths.initialize({files.bin() + "/quorel", files.dir.file("share"), false});
        ASSERT_TRUE(host.database.initialize());
        ASSERT_TRUE(ready());
        registerStillFrameScript(lua.L(), *layer);
        registerColorScript(lua.L());
        game.L = lua.L();
        ASSERT_EQ(lua.run("ended = '' function action(item) ended = ended .. item:getName() .. ';' end"), "");
    }
    void TearDown() override { render.release(); }

    // A frame of the game: the render core's upkeep advances the movies,
    // then the layer updates, both on the game clock.
    void frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            const CurrentTime time = game.step(0.1);
            render.updateResources(time);
            layer->update(time);
        }
    }
    StillFrameScriptDataItem* videoItem(const char* name, const char* clip)
    {
        StillFrameScriptDataItem* item = data().create(name);
        EXPECT_TRUE(item->events.set(S_EVENT_ON_ACTION, "action", StillFrameScriptDataItem::TYPE_NAME, name));
        EXPECT_TRUE(item->loadVideo(clip)) << clip;
        return item;
    }
    size_t players() { return render.movies().instanceCount(); }

    test::PackageGame files {"[data#.pak]\n.ogv >> textures\n"};
    test::LuaTestState lua;
};

TEST_F(StillFrameVideoTest, AClipThatEndsSendsOneActionAndLetsItsTextureGo)
{
    StillFrameScriptDataItem* item = videoItem("screen", "intro");
    ASSERT_EQ(players(), 1u);
    const MovieInstance* player = item->image.movie();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->hasFlag(MOVIE_PLAYING));
    frames(3);
    EXPECT_FALSE(player->hasFlag(MOVIE_LOOP));
    EXPECT_EQ(lua.eval("return ended"), "");
    EXPECT_TRUE(item->drawable());
    frames(10);
    EXPECT_EQ(lua.eval("return ended"), "screen;");
    EXPECT_EQ(item->image.texture->currentHandler(), nullptr);
    EXPECT_FALSE(item->drawable());
    EXPECT_EQ(players(), 0u);
    // The video may be set again, and plays from its start.
    ASSERT_TRUE(item->loadVideo("intro"));
    frames(12);
    EXPECT_EQ(lua.eval("return ended"), "screen;screen;");
}

TEST_F(StillFrameVideoTest, ALoopClipNeverEnds)
{
    StillFrameScriptDataItem* item = videoItem("sea", "waves_loop");
    ASSERT_NE(item->image.movie(), nullptr);
    frames(30);
    EXPECT_TRUE(item->image.movie()->hasFlag(MOVIE_LOOP));
    EXPECT_EQ(lua.eval("return ended"), "");
    EXPECT_TRUE(item->drawable());
    EXPECT_TRUE(item->image.movie()->hasFlag(MOVIE_PLAYING));
}

TEST_F(StillFrameVideoTest, AVideoStoppedOrDeletedEndsItsPlayerWithoutAnAction)
{
    videoItem("stopped", "intro");
    videoItem("deleted", "waves_loop");
    frames(2);
    ASSERT_EQ(players(), 2u);
    ASSERT_EQ(lua.run("assert(stillframe:get('stopped'):stopVideo())"), "");
    EXPECT_EQ(players(), 1u);
    data().deleteByName("deleted");
    EXPECT_EQ(players(), 0u);
    frames(10);
    EXPECT_EQ(lua.eval("return ended"), "");
}

} // namespace
} // namespace kv
