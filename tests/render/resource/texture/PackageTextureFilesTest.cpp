// Texture sources in the game's packages: a packed handler finds and
// creates its DDS through the resource database, and a missing name stays
// missing.
#include "render/resource/texture/PackageTextureFiles.h"

#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "kvimage/TextureFixtures.h"
#include "platform/gfx/null/NullSystem.h"
#include "render/resource/texture/DXPackedTextureHandler.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

TEST(PackageTextureFiles, HandlersFindTheirSourcesInThePackages)
{
    SpinLock loadingLock{5};
    TimeCore clocks;
    test::PackageGame game("[data#.pak]\n.dds >> textures\n");
    ImageBuffer picture = quadrantPicture(8, 8);
    // The picture is stored with its folder and extension, while the handlers below ask for plain
    // "card". The lookup has to supply both.
    game.loose("textures/card.dds", ddsPicture(picture, true));
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open());
    // The context takes the opened database by dereferencing game.db, so building and opening the
    // packages must have succeeded first; the assertions above end the test otherwise.
    ResourceContext context{*game.db, loadingLock, clocks};
    const PackageTextureFiles files(context);
    EXPECT_TRUE(files.exists("card", ".dds"));
    EXPECT_FALSE(files.exists("card", ".jpg"));
    EXPECT_FALSE(files.exists("none", ".dds"));

    NullSystem system;
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 64;
    parameters.backBufferHeight = 64;
    std::unique_ptr<GfxDevice> device;
    ASSERT_EQ(system.createDevice(0, GFX_DEVICE_HAL, 0, parameters, &device), GFX_OK);
    TextureEnvironment environment;
    // The environment holds plain pointers to the device and the file source. Both are declared
    // before the handlers, so they are destroyed after them.
    environment.device = device.get();
    environment.files = &files;
    DXPackedTextureHandler card(environment, "card");
    card.setTextureType(TEXTURE_TYPE_2D);
    ASSERT_TRUE(card.load()) << game.log->lastText();
    EXPECT_EQ(card.width(), 8);
    // A full chain for 8 x 8 has the sizes 8, 4, 2 and 1, hence four levels.
    EXPECT_EQ(card.texture()->levelCount(), 4);
    DXPackedTextureHandler none(environment, "none");
    none.setTextureType(TEXTURE_TYPE_2D);
    EXPECT_FALSE(none.load());
    EXPECT_EQ(game.log->lastText(), "Missed texture [none.dds]");
}

} // namespace
} // namespace kv
