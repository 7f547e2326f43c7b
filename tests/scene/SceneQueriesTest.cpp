// The scene's queries over its lists and waypoints: the finders' index walk,
// dynamic waypoints (sorted, found before the static ones of the waypoint
// set, never nameless), the nearest waypoint by prefix, aims, cameras, the
// placements of the scene data, the waypoint set's push with its scene and
// the grid settings.
#include "core/log/Logger.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/kinds/KvSceneDataInstance.h"
#include "character/PathGridDataManager.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "model/Model.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/PathGridGame.h"
#include "scene/Scene.h"
#include "scene/SceneSettings.h"
#include "scene/Sprite.h"
#include "scene/waypoint/WaypointDataInstance.h"
#include "support/MathExpect.h"
#include "support/PackageGame.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

class SceneQueriesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.ready());
        // The waypoint manager, host, light sets and scene data are all handed over before
        // createScene(), so the scene has them when initialize() builds its contents.
        host.waypoints = resources.waypoints();
        objects.setHost(&host);
        objects.setLightSets(resources.get());
        objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
        // createScene() gives an index, and the repository turns it into the pointer. The
        // repository stays the owner.
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        // The data's cube at the origin, its lamp a quarter unit above, the
        // sprite "screen"; the set's "start", "aim_cube", "gate", "default".
        ASSERT_TRUE(scene->initialize());
        // Drops the messages of the set-up, so logged() sees only what the test itself causes.
        log->clear();
    }
    // The result is dropped because a test may have released the scene itself already, as the one
    // on pushing and popping does.
    void TearDown() override { (void)scene->release(); }

    bool logged(const std::string& text)
    {
        // Compares whole records, so a message that only contains the text does not count.
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
    // A static point of the waypoint set, beside those of its file.
    void addStaticPose(KvPoseKind kind, const char* name, const Vector3& at)
    {
        // The pose goes straight into the loaded set and is found like those read from its file. A
        // failed ASSERT in here leaves only this helper; the calling test runs on.
        std::unique_ptr<KvPose> pose = KvPose::create(kind);
        pose->setName(name);
        pose->pose = PoseMatrix::translation(at);
        ASSERT_NE(scene->waypointSet(), nullptr);
        ASSERT_NE(scene->waypointSet()->data(), nullptr);
        ASSERT_TRUE(scene->waypointSet()->data()->insert(std::move(pose)));
    }

    // The repository is given pointers to the host and to the resources, so both are declared
    // before it and destroyed after it.
    ScopedLogger log;
    test::FakeSceneHost host;
    test::SceneResources resources{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ObjectRepository objects;
    Scene* scene = nullptr;
};

TEST_F(SceneQueriesTest, TheFindersWalkTheirListFromAnIndex)
{
    // The data's cube and lamp come first; the boat third.
    ASSERT_NE(scene->createModel("lamp", "boat", PoseMatrix::identity()), nullptr);
    // `start` goes in through the index argument and `index` is what the same argument holds
    // afterwards.
    struct Case {
        const char* name;
        int32_t start;
        bool found;
        int32_t index;
    };
    // The start itself is included: from 2 the boat at 2 is found, from 3 nothing is left. A start
    // past the end finds nothing, a negative one searches from the front. Upper and lower case
    // differ, and an empty name matches nothing.
    const Case cases[] = {
        {"boat", 0, true, 2},   {"boat", 2, true, 2},    {"boat", 3, false, -1}, {"cube", 0, true, 0},
        {"lamp", 0, true, 1},   {"cube", 1, false, -1},  {"cube", 99, false, -1}, {"cube", -4, true, 0},
        {"Cube", 0, false, -1}, {"", 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.start));
        // The finder overwrites this variable, with the place found or with -1, so each row needs
        // its own copy.
        int32_t at = c.start;
        EXPECT_EQ(scene->findModel(c.name, &at) != nullptr, c.found);
        EXPECT_EQ(at, c.index);
    }
    int32_t sprite = 0;
    EXPECT_NE(scene->findSprite("screen", &sprite), nullptr);
    EXPECT_EQ(sprite, 0);
    // The scene has no grids yet, so even a search from 0 ends with the index at -1.
    int32_t grid = 0;
    EXPECT_EQ(scene->findGrid("grid", &grid), nullptr);
    EXPECT_EQ(grid, -1);
    // Neither a name nor an index is required; a null name finds nothing.
    EXPECT_EQ(scene->findModel(nullptr, nullptr), nullptr);
}

TEST_F(SceneQueriesTest, DynamicWaypointsStaySortedAndRefuseAnEmptyName)
{
    // "bridge" comes twice, and the second call gives back the waypoint of the first, so five
    // calls leave four entries.
    for (const char* name : {"mill", "bridge", "quay", "bridge", "anchor"})
        ASSERT_NE(scene->dynamicWaypoint(name), nullptr) << name;
    EXPECT_EQ(scene->dynamicWaypoint(nullptr), nullptr);
    EXPECT_EQ(scene->dynamicWaypoint(""), nullptr);
    EXPECT_TRUE(logged("Can't create dynamic waypoint without a name in scene [harbour]"));
    std::vector<std::string> names;
    for (int32_t i = 0; i < scene->dynamicWaypointCount(); ++i)
        names.push_back(scene->dynamicWaypointAt(i).name());
    EXPECT_EQ(names, (std::vector<std::string>{"anchor", "bridge", "mill", "quay"}));
    // Asking for an existing name changes nothing on it: it is still a point at the identity pose
    // it was made with.
    const KvPose_Point* made = scene->dynamicWaypoint("bridge");
    EXPECT_EQ(made->pose, PoseMatrix::identity());
    EXPECT_EQ(made->kind(), KVPOSE_POINT);
    // A long name is kept to 127 characters and found again by the same name.
    const std::string longName(200, 'w');
    // The name is cut for the search as well as for the making. If only the stored name were cut,
    // the full one would never match and each call would add another waypoint.
    KvPose_Point* cut = scene->dynamicWaypoint(longName.c_str());
    EXPECT_EQ(cut->name().size(), 127u);
    EXPECT_EQ(scene->dynamicWaypoint(longName.c_str()), cut);
    // An aim without a name is refused like a waypoint without one. The count below is the four
    // sorted names and the long one.
    EXPECT_FALSE(scene->alignAim("", "cube", "start"));
    EXPECT_EQ(scene->dynamicWaypointCount(), 5);
}

TEST_F(SceneQueriesTest, ADynamicWaypointIsFoundBeforeTheStaticOne)
{
    // Fetched before the dynamic waypoint exists, because afterwards the same lookup returns the
    // dynamic one.
    KvPose* fixed = scene->findWaypoint("start");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->pose.origin, (Vector3{0.0f, 0.0f, -1.0f}));
    // Unlike an aim, a plain dynamic waypoint may take a name that the static set already uses.
    KvPose_Point* dynamic = scene->dynamicWaypoint("start");
    struct Case {
        const char* what;
        KvPose* found;
        KvPose* expected;
    };
    // Dynamic waypoints are points, so a search for a camera passes them over and ends in the set,
    // which matches by name alone. For the nearest one, the dynamic point at the origin is 9 units
    // away and the static one about 9.06.
    const Case cases[] = {
        {"by name", scene->findWaypoint("start"), dynamic},
        {"of kind point", scene->findWaypointOfKind(KVPOSE_POINT, "start"), dynamic},
        {"of any kind", scene->findWaypointOfKind(KVPOSE_ANY, "start"), dynamic},
        {"of kind camera: the set's, whatever its kind", scene->findWaypointOfKind(KVPOSE_CAMERA, "start"), fixed},
        {"nearest", scene->findNearestWaypoint("start", Vector3{9.0f, 0.0f, 0.0f}), dynamic},
        {"the trigger", scene->findWaypointOfKind(KVPOSE_TRIGGER, "gate"), scene->waypointSet()->find(KVPOSE_ANY, "gate", false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.found, c.expected);
    }
    // A failed lookup is silent unless the second argument asks for a report, so the same name is
    // tried both ways.
    EXPECT_EQ(scene->findWaypoint("nowhere"), nullptr);
    EXPECT_FALSE(logged("Can't find [Model] with name [nowhere]"));
    EXPECT_EQ(scene->findWaypoint("nowhere", true), nullptr);
    EXPECT_TRUE(logged("Can't find [Model] with name [nowhere]"));
}

TEST_F(SceneQueriesTest, TheNearestWaypointTakesPointsAndModelsByPrefix)
{
    // The names are chosen to share beginnings. "backdoor" contains the prefix but does not start
    // with it, and the trigger "doorbell" starts with it but is of a kind that is not considered.
    addStaticPose(KVPOSE_POINT, "door", {5.0f, 0.0f, 0.0f});
    addStaticPose(KVPOSE_MODEL, "door2", {1.0f, 0.0f, 0.0f});
    addStaticPose(KVPOSE_POINT, "doorway", {3.0f, 0.0f, 0.0f});
    addStaticPose(KVPOSE_POINT, "backdoor", {0.0f, 0.0f, 0.0f});
    addStaticPose(KVPOSE_TRIGGER, "doorbell", {0.0f, 0.0f, 0.0f});
    addStaticPose(KVPOSE_POINT, "pierA", {0.0f, 0.0f, 2.0f});
    addStaticPose(KVPOSE_POINT, "pierB", {0.0f, 0.0f, -2.0f});
    struct Case {
        const char* prefix;
        Vector3 position;
        const char* expected;
    };
    // From the origin the distances are 5 for door, 1 for door2 and 3 for doorway. From 6 they are
    // 1, 5 and 3, and from 3.2 they are 1.8, 2.2 and 0.2. "doorb" fits only the trigger, so
    // nothing is found. The two piers are both 2 away, and the tie goes to pierA.
    const Case cases[] = {
        {"door", {0.0f, 0.0f, 0.0f}, "door2"},
        {"door", {6.0f, 0.0f, 0.0f}, "door"},
        {"door", {3.2f, 0.0f, 0.0f}, "doorway"},
        {"doorb", {0.0f, 0.0f, 0.0f}, nullptr},
        {"back", {9.0f, 0.0f, 0.0f}, "backdoor"},
        {"pier", {0.0f, 0.0f, 0.0f}, "pierA"},
        {"nothing", {0.0f, 0.0f, 0.0f}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const KvPose* found = scene->findNearestWaypoint(c.prefix, c.position);
        // "(none)" stands for no result on both sides, so null never reaches a string and a
        // failure prints readable names. One side is a std::string, which makes the comparison one
        // of text and not of addresses.
        EXPECT_EQ(found ? found->name().c_str() : "(none)", std::string(c.expected ? c.expected : "(none)"));
    }
}

TEST_F(SceneQueriesTest, AlignAimPlacesTheAimBetweenSourceAndTarget)
{
    // `axis` is the first row of the aim's rotation, the direction it faces; `origin` is where it
    // ends up.
    struct Case {
        const char* name;
        const char* target;
        const char* source;
        bool result;
        Vector3 axis;
        Vector3 origin;
    };
    // The cube stands at the origin, the lamp a quarter unit above it, the
    // point "start" a unit before it and the trigger "gate" two units right.
    const Case cases[] = {
        {"away", "++~lamp", "start", true, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}},
        {"toward", "+cube", "gate", true, {-1.0f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f}},
        {"back", "-gate", "cube", true, {1.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}},
        {"plain", "start", "", true, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}},
        {"above", "lamp", "cube", false, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"lost", "nowhere", "cube", false, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"nosource", "cube", "nowhere", false, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signs before the target's name adjust the result. Each + moves the aim half a unit from
        // the source toward the target: from gate at 2, "+cube" gives 1.5. A - moves it half a
        // unit back, from 0 to -0.5. In "++~lamp" two steps lead from z -1 to 0, while ~ turns the
        // axis round. Height is ignored, so the lamp's quarter unit appears neither in axis nor
        // origin.
        EXPECT_EQ(scene->alignAim(c.name, c.target, c.source), c.result);
        // A failed aim is found too, still at identity: axis (1, 0, 0), origin 0. That is the
        // result for "above", where the lamp stands straight over the cube and no level direction
        // is left, and for a missing target or source.
        const KvPose* aim = scene->findWaypoint(c.name);
        ASSERT_NE(aim, nullptr) << "made even when the aim fails";
        EXPECT_TRUE(test::near(aim->pose.rotation.row[0], c.axis));
        EXPECT_TRUE(test::near(aim->pose.rotation.row[1], Vector3{0.0f, 1.0f, 0.0f}));
        EXPECT_TRUE(test::near(aim->pose.origin, c.origin));
    }
    EXPECT_TRUE(logged("Can't find [Model] with name [nowhere]"));
    // A failed move leaves the earlier placement.
    EXPECT_FALSE(scene->alignAim("toward", "lamp", "cube"));
    // The earlier aim had ended at 1.5, and the refused one must not put it back to identity.
    EXPECT_TRUE(test::near(scene->findWaypoint("toward")->pose.origin, Vector3{1.5f, 0.0f, 0.0f}));
}

TEST_F(SceneQueriesTest, StaticNamesAreNoAims)
{
    // Counted first, to show below that the refused names have left no waypoint behind.
    const int32_t before = scene->dynamicWaypointCount();
    for (const char* name : {"start", "aim_cube"}) {
        SCOPED_TRACE(name);
        // Each name has to bring its own message, so the records of the round before are dropped.
        log->clear();
        EXPECT_FALSE(scene->alignAim(name, "cube", "gate"));
        EXPECT_TRUE(logged("Can't create dynamic waypoint [" + std::string(name) + "]: Already used in static waypoints"));
        // Catching an aim obeys the same rule on names as aligning one.
        EXPECT_FALSE(scene->catchAim(name));
    }
    // The set's search ignores the kind: the trigger's name is taken too.
    EXPECT_FALSE(scene->catchAim("gate"));
    EXPECT_TRUE(logged("Can't create dynamic waypoint [gate]: Already used in static waypoints"));
    EXPECT_EQ(scene->dynamicWaypointCount(), before);
    // The result is false again, but for another reason than a taken name: this time the waypoint
    // is made and stays at identity. The result alone therefore does not tell whether a waypoint
    // exists.
    EXPECT_FALSE(scene->catchAim("picked"));
    ASSERT_NE(scene->findWaypoint("picked"), nullptr);
    EXPECT_EQ(scene->findWaypoint("picked")->pose, PoseMatrix::identity());
}

TEST_F(SceneQueriesTest, CamerasAreSelectedByNameAndMeasuredFromTheFirst)
{
    ASSERT_EQ(scene->currentCameraIndex(), 0);
    // A name that is not found leaves the current camera as it was.
    EXPECT_FALSE(scene->selectCamera("tower"));
    EXPECT_TRUE(logged("Can't find camera with name [tower] (scene [harbour])"));
    EXPECT_EQ(scene->currentCameraIndex(), 0);
    EXPECT_TRUE(scene->selectCamera(Scene::DEFAULT_CAMERA));
    // The default camera stands three units before the origin.
    EXPECT_FLOAT_EQ(scene->distanceToCamera(Vector3{0.0f, 4.0f, -3.0f}), 4.0f);
    // A scene without cameras answers 0 for a distance instead of reaching for a camera that is
    // not there.
    Scene bare("bare");
    EXPECT_EQ(bare.cameraCount(), 0);
    EXPECT_EQ(bare.distanceToCamera(Vector3{1.0f, 2.0f, 3.0f}), 0.0f);
}

TEST_F(SceneQueriesTest, PlacedModelsAreMarkedAndReusedOnesMoved)
{
    // The instance is called "boat" but uses the data of "lamp"; the error text below shows the
    // two names separately.
    SceneModelRecord boat;
    boat.name = makeShortName("boat");
    boat.modelName = makeShortName("lamp");
    boat.pose = PoseMatrix::translation({1.0f, 0.0f, 2.0f});
    ASSERT_TRUE(scene->placeSceneModel(boat, false));
    Model* made = scene->findModel("boat");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->flagWord() & Model::FLAG_SCENE_DATA, 0u);

    // Stands for a model already waiting to be deleted. Placing it again with reuse has to
    // withdraw that request, or the model just moved would still be marked to go.
    made->setSceneFlag(Model::FLAG_DELETE_REQUEST, true);
    boat.pose = PoseMatrix::translation({4.0f, 0.0f, 0.0f});
    // With `true` an instance that already has the name is taken over and moved; with `false` a
    // new one must be made, which fails while the name is in use.
    ASSERT_TRUE(scene->placeSceneModel(boat, true));
    EXPECT_EQ(scene->findModel("boat"), made) << "reused, not made again";
    EXPECT_EQ(made->flagWord() & Model::FLAG_DELETE_REQUEST, 0u);
    PoseMatrix pose;
    ASSERT_TRUE(made->getWorldPose(pose));
    EXPECT_EQ(pose.origin, (Vector3{4.0f, 0.0f, 0.0f}));

    SceneSpriteRecord screen;
    screen.name = makeShortName("screen");
    screen.spriteName = makeShortName("screen");
    screen.pose = PoseMatrix::translation({0.0f, 2.0f, 0.0f});
    // The scene's data has already made this sprite, so the call only moves it.
    ASSERT_TRUE(scene->placeSceneSprite(screen, true));
    EXPECT_EQ(scene->findSprite("screen")->pose(), screen.pose);
    // The sprite keeps its inverse beside its pose, and both must follow the move: a shift of 2
    // upward has an inverse of -2.
    EXPECT_EQ(scene->findSprite("screen")->inversePose().origin, (Vector3{0.0f, -2.0f, 0.0f}));

    // A name already taken cannot be made again.
    log->clear();
    EXPECT_FALSE(scene->placeSceneModel(boat, false));
    EXPECT_TRUE(logged("\r\n\r\n---------------------- CRITICAL SCENE ERROR --------------------------------\r\n\r\n"));
    EXPECT_TRUE(logged(" Cannot create model instance 'boat' ( model data [lamp]) in scene [harbour]"));
    EXPECT_FALSE(scene->placeSceneSprite(screen, false));
    // The banner for sprites is a record without the line breaks of the one for models. As whole
    // records are compared, the model's banner above cannot satisfy this check.
    EXPECT_TRUE(logged("---------------------- CRITICAL SCENE ERROR --------------------------------"));
    EXPECT_TRUE(logged(" Cannot create sprite instance 'screen' ( model data [screen]) in scene [harbour]"));
}

TEST_F(SceneQueriesTest, AGridNodeLiesInOpenGround)
{
    Vector3 nowhere{6.0f, 0.0f, 6.0f};
    EXPECT_FALSE(scene->findGridNode(nowhere)) << "no path-grid data manager";
    {
        // Lives only in this block, so the host's pointer to its grids is taken back before the
        // block ends.
        test::PathGridGame broken;
        ASSERT_TRUE(broken.start(""));
        host.grids = broken.grids.get();
        EXPECT_FALSE(scene->findGridNode(nowhere)) << "a file that holds no grid";
        host.grids = nullptr;
    }
    // Twelve by twelve cells of half a unit from z = -1, all passable but one.
    std::string plan = "cell 0.5\norigin 0 -2\nlevel 0.25\n";
    // The closed cell is at column 9 and row 9. Counting from x 0 and z -1 in halves, it covers x
    // from 4.5 to 5 and z from 3.5 to 4.
    for (int32_t row = 0; row < 12; ++row)
        plan += row == 9 ? ".........x..\n" : "............\n";
    test::PathGridGame game;
    ASSERT_TRUE(game.start(plan));
    host.grids = game.grids.get();
    PathGrid* grid = PathGridDataManager::usableGrid(scene->pathGridData());
    ASSERT_NE(grid, nullptr);
    struct Case {
        const char* what;
        Vector3 at;
        bool found;
        Vector3 centre;
    };
    // A node needs three open cells on every side. The middle, x 2.9 and z 1.6, is column 5 and
    // row 5 with centre 2.75 and 1.75, and it needs columns and rows 2 to 8. Column 3 just fits at
    // the left edge and column 8 at the right; columns 2 and 9 reach outside. Column 7 and row 7
    // need 4 to 10, which takes in the closed cell.
    const Case cases[] = {
        {"the middle", {2.9f, 0.0f, 1.6f}, true, {2.75f, 0.25f, 1.75f}},
        {"three cells from the left edge", {1.6f, 0.0f, 1.6f}, true, {1.75f, 0.25f, 1.75f}},
        {"two cells from the left edge", {1.4f, 0.0f, 1.6f}, false, {}},
        {"three cells from the first row", {2.9f, 0.0f, 0.6f}, true, {2.75f, 0.25f, 0.75f}},
        {"two cells from the first row", {2.9f, 0.0f, 0.4f}, false, {}},
        {"three cells from the right edge", {4.4f, 0.0f, 1.6f}, true, {4.25f, 0.25f, 1.75f}},
        {"two cells from the right edge", {4.9f, 0.0f, 1.6f}, false, {}},
        {"beside the closed cell", {3.9f, 0.0f, 2.9f}, false, {}},
        {"outside", {-3.0f, 0.0f, 1.6f}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because a successful call replaces the position with the centre of its cell, at
        // the grid's height of 0.25. A failed call must leave it unchanged.
        Vector3 position = c.at;
        EXPECT_EQ(scene->findGridNode(position), c.found);
        EXPECT_TRUE(test::near(position, c.found ? c.centre : c.at));
    }    // A blocked cell at the block's far row closes the middle's ground.
    // z 3.25 lies in row 8, the last row that the middle needs, so closing this one cell is enough
    // to refuse a position accepted above.
    grid->setBlocked({grid->findCell({2.75f, 0.25f, 3.25f}, false, -1.0f)}, true);
    Vector3 middle{2.9f, 0.0f, 1.6f};
    EXPECT_FALSE(scene->findGridNode(middle));
}

TEST_F(SceneQueriesTest, GridsAreMadeOnceOfTheScenesPathGrid)
{
    // Without a path-grid manager in the host there is nothing to make a grid of, so the call
    // fails and says so.
    EXPECT_EQ(scene->createGrid("paths"), nullptr);
    EXPECT_TRUE(logged("Cannot create grid instance [paths] in scene [harbour]"));
    test::PathGridGame grid;
    ASSERT_TRUE(grid.start());
    // The host is looked at when the grid is made, so a manager given after the scene's set-up
    // still counts.
    host.grids = grid.grids.get();
    GameObject* paths = scene->createGrid("paths");
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(paths->type(), OBJECT_GRID);
    int32_t index = 0;
    EXPECT_EQ(scene->findGrid("paths", &index), paths);
    EXPECT_EQ(index, 0);
    // The name is taken now. The refusal leaves the first grid in place, and it can still be
    // deleted below.
    EXPECT_EQ(scene->createGrid("paths"), nullptr);
    // The package's logger has taken the messages over.
    bool reported = false;
    // The fixture's logged() would search the wrong logger here, so the records of the package's
    // own logger are read.
    for (int32_t i = 0; i < grid.game.log->recordCount(); ++i)
        reported = reported || grid.game.log->record(i).text == "Grid with name [paths] already exist in scene [harbour]";
    EXPECT_TRUE(reported);
    // Deleted while the local grid data it was made from still exists; that data goes at the end
    // of this test, before TearDown() runs.
    EXPECT_TRUE(scene->deleteGrid(paths));
}

TEST_F(SceneQueriesTest, TheWaypointSetIsPushedAndPoppedWithItsScene)
{
    WaypointDataRef* set = scene->waypointSet();
    ASSERT_NE(set, nullptr);
    // Without the game's pose host the trigger "gate" makes no trigger: the
    // set-up went on without the set's live objects.
    EXPECT_FALSE(set->data()->allocated);
    ASSERT_TRUE(scene->push());
    // Compared for equality and not by mask, so the flag must be the only one set.
    EXPECT_EQ(set->flags(), WaypointDataRef::FLAG_PUSHED);
    EXPECT_TRUE(scene->pop());
    EXPECT_EQ(set->flags(), 0);
    (void)scene->release();
    // The set was popped with the scene already, so the release finds nothing to undo and the
    // flags stay at 0.
    EXPECT_EQ(set->flags(), 0);
}

// The frame's view evaluation: the default camera, three units before the
// origin, sees the cube and not what stands behind it or far to its side; a
// new random character stops being new at its first evaluation, seen or
// not; in Stillframe nothing is evaluated.
TEST_F(SceneQueriesTest, TheFrameTellsWhichModelsTheCameraSees)
{
    // Matched by the pop at the end, so the scene is released unpushed.
    ASSERT_TRUE(scene->push());
    // The camera at z -3 looks toward larger z. "front" is 5 units ahead, "edge" is 3 ahead and
    // 1.5 to the side and still in view, "behind" is 2 units behind the camera, and "aside" is far
    // out of the picture.
    const struct {
        const char* name;
        Vector3 at;
        bool seen;
    } cases[] = {
        {"front", {0.0f, 0.0f, 2.0f}, true},
        {"edge", {1.5f, 0.0f, 0.0f}, true},
        {"behind", {0.0f, 0.0f, -5.0f}, false},
        {"aside", {20.0f, 0.0f, 0.0f}, false},
    };
    std::vector<Model*> models;
    for (const auto& c : cases) {
        Model* model = scene->createModel("cube", c.name, PoseMatrix::translation(c.at));
        ASSERT_NE(model, nullptr);
        // Set by hand so that clearing the second flag can be seen; the first one must survive.
        model->flagsEx |= Model::FLAG2_RANDOM | Model::FLAG2_NEW_RANDOM;
        models.push_back(model);
    }
    // Runs before the ordinary frame, because that frame clears the flag for good and would leave
    // nothing to observe.
    host.cameraMode = SceneHost::CAMERA_MODE_STILLFRAME;
    scene->renderUpdate(CurrentTime());
    EXPECT_EQ(models[0]->flagsEx & Model::FLAG2_NEW_RANDOM, Model::FLAG2_NEW_RANDOM) << "the world stands";
    host.cameraMode = 0;
    scene->renderUpdate(CurrentTime());
    for (size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(models[i]->inView(), cases[i].seen);
        // Expected of the unseen models as well: what ends the newness is being evaluated, not
        // being visible. The mask leaves other flags out of the comparison.
        EXPECT_EQ(models[i]->flagsEx & (Model::FLAG2_NEW_RANDOM | Model::FLAG2_RANDOM), Model::FLAG2_RANDOM);
    }
    EXPECT_TRUE(scene->pop());
}

// A scene whose waypoint set has no file: lookups find nothing, and pushing
// it reports the set.
TEST(SceneWaypointSetTest, APushWithoutItsWaypointFileIsReported)
{
    ScopedLogger log;
    test::FakeSceneHost host;
    test::SceneResources resources{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    // Made with no scene names, so its waypoint manager has nothing for the harbour, while the
    // scene's own data still comes from the complete resources.
    test::SceneResources elsewhere{{}};
    host.waypoints = elsewhere.waypoints();
    ObjectRepository objects;
    objects.setHost(&host);
    objects.setLightSets(resources.get());
    objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->initialize()) << "a set that cannot be had fails no set-up";
    EXPECT_EQ(scene->findWaypoint("start"), nullptr);
    // Only messages of the push are wanted, not those of the set-up without a waypoint file.
    log->clear();
    EXPECT_FALSE(scene->push());
    bool reported = false;
    for (int32_t i = 0; i < log->recordCount(); ++i)
        reported = reported || log->record(i).text == "Can't push scene [harbour] waypoints data";
    EXPECT_TRUE(reported);
    // The data's cube and lamp. The false result therefore does not mean that the scene is empty.
    EXPECT_EQ(scene->modelCount(), 2) << "the rest is pushed all the same";
    (void)scene->release();
}

TEST(SceneWaypointSetTest, ASceneGoneWhilePushedPopsItsWaypointSet)
{
    ScopedLogger log;
    test::FakeSceneHost host;
    test::SceneResources resources{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    host.waypoints = resources.waypoints();
    // Made without a repository, so the test decides itself when the scene is destroyed.
    auto scene = std::make_unique<Scene>("harbour", nullptr, &host, nullptr);
    scene->setSceneData(resources.scenes()->findOrCreate("harbour", false), nullptr);
    ASSERT_TRUE(scene->push());
    ASSERT_EQ(scene->waypointSet()->flags(), WaypointDataRef::FLAG_PUSHED);
    // Taken before the scene goes, because waypointSet() can no longer be asked then. The entry is
    // not the scene's own and can still be read after the reset.
    ResourceEntry& entry = scene->waypointSet()->entry();
    // Destroyed without a pop. The scene has to give back its waypoint set by itself and reports
    // that it was still held.
    scene.reset();
    bool reported = false;
    for (int32_t i = 0; i < log->recordCount(); ++i)
        reported = reported || log->record(i).text == "Found unreleased waypoint data [harbour]";
    EXPECT_TRUE(reported);
    EXPECT_FALSE(entry.hasOwners()) << "no reference left registered";
}

TEST(SceneWaypointSetTest, NoManagerNoStaticWaypoints)
{
    // Made with a name alone, so there is no host to supply a waypoint manager.
    Scene scene("harbour");
    EXPECT_EQ(scene.waypointSet(), nullptr);
    EXPECT_EQ(scene.findWaypoint("start", true), nullptr);
    // A null prefix is accepted as well and finds nothing here.
    EXPECT_EQ(scene.findNearestWaypoint(nullptr, Vector3{}), nullptr);
    // False although the waypoint is made, as the next check shows. Dynamic waypoints need no
    // manager.
    EXPECT_FALSE(scene.catchAim("picked"));
    EXPECT_NE(scene.findWaypoint("picked"), nullptr);
    EXPECT_TRUE(scene.release());
}

TEST(SceneGridSettingsTest, TheGridSettingsTakeTheirKeysOrDefaults)
{
    struct Case {
        const char* text;
        bool is2d;
        double gridPeriod;
        double npcPeriod;
        float red;
    };
    // A decimal comma is accepted, so 0,25 reads as 0.25. Values that cannot be understood, such
    // as "maybe" and "blue", give the default just as missing keys do. The default background has
    // 0x20 of 255 in red, about 0.125.
    const Case cases[] = {
        {"", false, 1.0, 2.0, 0x20 / 255.0f},
        {"[game]\nis2d = yes\ndefault_bg_color = FF0000\n", true, 1.0, 2.0, 1.0f},
        {"[grid]\ngrid_update_period = 0,25\n[npc]\nnpc_randomizer_update_period = 3.5\n", false, 0.25, 3.5,
            0x20 / 255.0f},
        {"[game]\nis2d = maybe\ndefault_bg_color = blue\n", false, 1.0, 2.0, 0x20 / 255.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IniConfig settings;
        MemoryStream text;
        const auto length = static_cast<int32_t>(std::strlen(c.text));
        // An empty text is not written at all; the stream simply stays empty, and parsing it must
        // still succeed.
        if (length > 0) {
            ASSERT_EQ(text.write(c.text, length), length);
        }
        // Writing leaves the position at the end, where the parser would find nothing to read.
        text.setPosition(0);
        ASSERT_GE(settings.parse(text, false), 0);
        // Each call sets all the values anew. The third row shows it: it names neither is2d nor a
        // colour, and the yes and the red of the second row must be gone.
        readGridSettings(settings);
        EXPECT_EQ(gameIs2d(), c.is2d);
        EXPECT_DOUBLE_EQ(gridUpdatePeriod(), c.gridPeriod);
        EXPECT_DOUBLE_EQ(npcRandomizerUpdatePeriod(), c.npcPeriod);
        EXPECT_FLOAT_EQ(defaultBackgroundColor().r, c.red);
    }
    // The settings are read through free functions and outlive this test, so an empty
    // configuration puts the defaults back for whatever runs next.
    IniConfig none;
    readGridSettings(none);
}

} // namespace
} // namespace kv
