// The physics core's two settings readers run in the game's settings pass:
// the character body keys of section physics and the debug and controller
// keys reach the physics settings.
#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "character/PhysicsCore.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(GamePhysicsSettings, TheSettingsPassReadsTheBodyAndDebugKeys)
{
    test::GameCoreFixture game;
    game.folder.gameIni("[physics]\nchr_slope_angle = 60\nchr_step_height = 0.3\n"
                        "[debug]\ndebug_physics_model_name = keeper\n"
                        "[controller]\ncontroller_skin_multiplier = 2\n");
    test::TestGame& core = game.make();
    ASSERT_TRUE(core.startPaths());
    physicsSettings() = {};
    core.readSettings();
    EXPECT_NEAR(physicsSettings().chrSlopeCosine, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(physicsSettings().chrStepHeight, 0.3f);
    EXPECT_FLOAT_EQ(physicsSettings().chrSkinWidth, 0.05f);
    EXPECT_EQ(physicsSettings().debugPhysicsModelName, "keeper");
    EXPECT_FLOAT_EQ(physicsSettings().controllerSkinMultiplier, 2.0f);
    physicsSettings() = {};
}

} // namespace
} // namespace kv
