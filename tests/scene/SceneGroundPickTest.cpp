// The scene's pick of the ground under the pointer and the aim it places:
// the current camera looks straight down onto the path grid "grid_harbour"
// (made by the grid writer), and the pointer moves over its cells.
#include "character/PathGridDataManager.h"
#include "core/math/PoseMatrix.h"
#include "core/time/CurrentTime.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/PathGridGame.h"
#include "scene/Scene.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv {
namespace {

// Row 0 (z 0 to 1): two walkable cells and a blocked one; row 1 (z 1 to 2):
// three walkable ones.
constexpr const char* HARBOUR_GROUND_PLAN = "level 0\n..x\n...\n";

// A camera at `at` looking straight down: its right is +x, its up -z, so
// the top of the screen lies towards -z.
PoseMatrix lookingDown(const Vector3& at)
{
    PoseMatrix pose = PoseMatrix::translation(at);
    pose.rotation.row[0] = Vector3{1.0f, 0.0f, 0.0f};
    pose.rotation.row[1] = Vector3{0.0f, 0.0f, -1.0f};
    pose.rotation.row[2] = Vector3{0.0f, 1.0f, 0.0f};
    return pose;
}

class SceneGroundPickTest : public testing::Test {
protected:
    void SetUp() override
    {
        objects.setHost(&host);
        objects.setLightSets(lights.get());
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
    }
    void TearDown() override { (void)scene->release(); }

    void giveGrid(const char* plan = HARBOUR_GROUND_PLAN)
    {
        ASSERT_TRUE(grid.start(plan));
        host.grids = grid.grids.get();
    }

    ScopedLogger log;
    test::FakeSceneHost host;
    test::SceneResources lights{{"harbour"}};
    ObjectRepository objects;
    test::PathGridGame grid;
    Scene* scene = nullptr;
};

struct PointerOverGround {
    const char* what;
    Vector3 camera;
    // The pointer goes where the camera shows this point; the screen's
    // centre when none.
    std::optional<Vector3> pointAt;
    // The point picked; none when nothing is.
    std::optional<Vector3> picked;
    // Where catchGroundAim places the aim; none when it refuses.
    std::optional<Vector3> aim;
};

const PointerOverGround POINTER_OVER_GROUND[] = {
    {"the centre over a walkable cell", {0.25f, 5.0f, 0.75f}, std::nullopt, Vector3{0.25f, 0.0f, 0.75f},
        Vector3{0.5f, 0.0f, 0.5f}},
    // On blocked ground the aim goes on the nearest walkable cell: here the
    // one beside it (1.12 away) rather than the one behind it (1.20).
    {"the centre over the blocked cell", {2.6f, 5.0f, 0.3f}, std::nullopt, Vector3{2.6f, 0.0f, 0.3f},
        Vector3{1.5f, 0.0f, 0.5f}},
    {"the centre beyond the grid", {6.0f, 5.0f, 6.0f}, std::nullopt, std::nullopt, std::nullopt},
    {"off the centre onto the next row", {0.5f, 5.0f, 0.5f}, Vector3{2.2f, 0.0f, 1.8f}, Vector3{2.2f, 0.0f, 1.8f},
        Vector3{2.5f, 0.0f, 1.5f}},
    // Near the blocked cell's far edge the cell behind it is nearer.
    {"off the centre onto the blocked cell", {0.5f, 5.0f, 1.5f}, Vector3{2.7f, 0.0f, 0.9f},
        Vector3{2.7f, 0.0f, 0.9f}, Vector3{2.5f, 0.0f, 1.5f}},
    {"the camera under the ground", {0.5f, -2.0f, 0.5f}, std::nullopt, std::nullopt, std::nullopt},
};

TEST_F(SceneGroundPickTest, TheAimGoesOnTheWalkableCellUnderThePointer)
{
    ASSERT_NO_FATAL_FAILURE(giveGrid());
    for (const PointerOverGround& c : POINTER_OVER_GROUND) {
        SCOPED_TRACE(c.what);
        scene->currentSceneCamera()->setPose(lookingDown(c.camera), CurrentTime{});
        host.pointerX = 512.0f;
        host.pointerY = 384.0f;
        if (c.pointAt) {
            const Vector3 shown = scene->currentSceneCamera()->projectToScreen(*c.pointAt);
            host.pointerX = shown.x;
            host.pointerY = shown.y;
        }
        Vector3 picked{-9.0f, -9.0f, -9.0f};
        const bool found = scene->pickUnderPointer(picked);
        if (c.picked) {
            ASSERT_TRUE(found);
            EXPECT_NEAR(picked.x, c.picked->x, 1.0e-3f);
            EXPECT_NEAR(picked.y, c.picked->y, 1.0e-3f);
            EXPECT_NEAR(picked.z, c.picked->z, 1.0e-3f);
        }
        else
            EXPECT_FALSE(found);
        // The aim of before stays where it was when nothing walkable is
        // picked.
        const std::string name = std::string("aim ") + c.what;
        (void)scene->dynamicWaypoint(name.c_str());
        const PoseMatrix before = PoseMatrix::translation({7.0f, 7.0f, 7.0f});
        scene->findWaypoint(name.c_str())->pose = before;
        ASSERT_EQ(scene->catchGroundAim(name), c.aim.has_value());
        const PoseMatrix& placed = scene->findWaypoint(name.c_str())->pose;
        if (!c.aim) {
            EXPECT_EQ(placed, before);
            continue;
        }
        EXPECT_NEAR(placed.origin.x, c.aim->x, 1.0e-4f);
        EXPECT_NEAR(placed.origin.y, c.aim->y, 1.0e-4f);
        EXPECT_NEAR(placed.origin.z, c.aim->z, 1.0e-4f);
        // Without a main character the aim keeps no facing.
        EXPECT_EQ(placed.rotation, Matrix3::identity());
    }
}

// A walkable cell and a wall of blocked ones: a click on the wall finds
// the walkable cell only within 1.5 of the point clicked.
TEST_F(SceneGroundPickTest, BlockedGroundFarFromAnyWalkableCellPlacesNoAim)
{
    ASSERT_NO_FATAL_FAILURE(giveGrid("level 0\n.xxxxx\n"));
    const struct {
        float x;
        bool placed;
    } clicks[] = {{1.5f, true}, {1.9f, true}, {2.5f, false}, {5.5f, false}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.x);
        scene->currentSceneCamera()->setPose(lookingDown({click.x, 5.0f, 0.5f}), CurrentTime{});
        host.pointerX = 512.0f;
        host.pointerY = 384.0f;
        (void)scene->dynamicWaypoint("wall");
        scene->findWaypoint("wall")->pose = PoseMatrix::identity();
        EXPECT_EQ(scene->catchGroundAim("wall"), click.placed);
        const Vector3 expected = click.placed ? Vector3{0.5f, 0.0f, 0.5f} : Vector3{};
        EXPECT_EQ(scene->findWaypoint("wall")->pose.origin, expected);
    }
}

TEST_F(SceneGroundPickTest, NoGridOrNoCameraPicksNothing)
{
    scene->currentSceneCamera()->setPose(lookingDown({0.5f, 5.0f, 0.5f}), CurrentTime{});
    Vector3 picked;
    EXPECT_FALSE(scene->pickUnderPointer(picked)) << "no path-grid data";
    EXPECT_FALSE(scene->catchAim("picked"));
    ASSERT_NE(scene->findWaypoint("picked"), nullptr);
    EXPECT_EQ(scene->findWaypoint("picked")->pose, PoseMatrix::identity());

    EXPECT_FALSE(scene->catchGroundAim("walked to"));

    ASSERT_NO_FATAL_FAILURE(giveGrid());
    EXPECT_TRUE(scene->pickUnderPointer(picked));
    EXPECT_TRUE(scene->catchGroundAim("picked"));
    // The aim a pick would place stays a physics scene's job, which none
    // does: the ground is only for the character's walk.
    EXPECT_FALSE(scene->catchAim("caught"));
    EXPECT_EQ(scene->findWaypoint("caught")->pose, PoseMatrix::identity());
    // A grid that cannot be read picks nothing.
    test::PathGridGame broken;
    ASSERT_TRUE(broken.start(""));
    host.grids = broken.grids.get();
    EXPECT_FALSE(scene->pickUnderPointer(picked));
}

} // namespace
} // namespace kv
