// The scene rain over rain maps made by kvscene's plain rain writer: the
// field of cells around the camera and the slots that keep their meshes, the
// amount each pass draws with a cell's distance, the drops of a cell, and
// the rain's push, pop and frames on the null device.
#include "core/log/Logger.h"
#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "core/volume/IntersectionOBBox.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "kvscene/PlainRainSource.h"
#include "render/pass/batch/BatchFixture.h"
#include "render/device/VideoSettings.h"
#include "render/resource/texture/TextureManager.h"
#include "scene/kinds/RainMapDataManager.h"
#include "scene/rain/SceneRain.h"
#include "support/PackageGame.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Seven by seven cells from (0, 0): ground at 1 everywhere but the cell
// (3, 3), where nothing is met, and a roof at 6 over x 12..14, z 2..4.
constexpr const char* RAIN_FIELD_SOURCE = "samples 2\n"
                                          "origin 0 0 0\n"
                                          "cells 7 7\n"
                                          "ground 1\n"
                                          "hole 30 30 40 40\n"
                                          "box 12 2 14 4 6\n";

std::unique_ptr<KvRainMapData> rainFieldOf(const char* source = RAIN_FIELD_SOURCE)
{
    auto rain = std::make_unique<KvRainMapData>("field");
    // Problems are collected as text; a failure prints the first one and the test goes on with
    // whatever was parsed.
    std::vector<std::string> problems;
    parsePlainRain(source, *rain, problems);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
    return rain;
}

// A volume that meets everything, for a camera that sees every cell.
struct EverythingVisible final : Intersection {
    // Intersects and contains say yes to everything; the remaining answers are placeholders that
    // satisfy the interface.
    int32_t type() const override { return INTERSECTION_BOX; }
    bool intersects(const Intersection&) const override { return true; }
    bool contains(const Vector3&) const override { return true; }
    void setPose(const PoseMatrix&) override {}
    void setPoseUniform(const PoseMatrix&, float) override {}
    void setPoseScaled(const PoseMatrix&, const Vector3&) override {}
    PoseMatrix pose() const override { return {}; }
    float radius() const override { return 0.0f; }
    int32_t write(DataStream&) const override { return 0; }
    int32_t read(DataStream&) override { return 0; }
};

// Finds the slot of a cell. The assigned flag has to be tested as well, since column and row mean
// nothing in a slot that is not in use. The pointer goes into cellSlots and holds only while that
// vector is not resized.
const RainCellSlot* slotOf(const KvRainMapData& rain, int32_t col, int32_t row)
{
    for (const RainCellSlot& slot : rain.cellSlots)
        if ((slot.flags & RAIN_SLOT_ASSIGNED) != 0 && slot.col == col && slot.row == row)
            return &slot;
    return nullptr;
}

// Cells are ten units wide, so the camera at 35, 35 stands in cell (3, 3), and three cells either
// way cover the whole 7 by 7 map.
TEST(RainCells, TheDefaultFieldHasFortyNineSlotsFromTheCameraCellToTheCorners)
{
    std::unique_ptr<KvRainMapData> made = rainFieldOf();
    KvRainMapData& rain = *made;
    const EverythingVisible all;
    const RainSettings settings;
    rain.gatherVisibleCells({35.0f, 2.0f, 35.0f}, &all, settings);
    ASSERT_EQ(rain.visibleCells.size(), 49u);
    rain.assignCellSlots(settings);
    ASSERT_EQ(rain.cellSlots.size(), 49u);
    // Assigning the slots uses up the gathered list, so each frame has to gather before it
    // assigns.
    EXPECT_TRUE(rain.visibleCells.empty());
    const struct {
        int32_t col;
        int32_t row;
        float distance;
        bool visible;
        const char* what;
    } cases[] = {
        {3, 3, 0.0f, false, "the camera's cell, where nothing is met"},
        {0, 0, 1.0f, true, "a corner"},
        {6, 6, 1.0f, true, "the opposite corner"},
        {6, 3, 3.0f / std::sqrt(18.0f), true, "the middle of a side"},
        {4, 4, std::sqrt(2.0f) / std::sqrt(18.0f), true, "a diagonal neighbour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RainCellSlot* slot = slotOf(rain, c.col, c.row);
        ASSERT_NE(slot, nullptr);
        EXPECT_NEAR(slot->distance, c.distance, 1e-6f);
        EXPECT_EQ((slot->flags & RAIN_SLOT_VISIBLE) != 0, c.visible) << "a cell without hits is never visible";
    }
}

// Dividing by the cell size and dropping the fraction makes -0.5 into 0 and -1.5 into -1. Column 0
// therefore reaches almost ten units in front of the map. The result is not clamped either: z = 70
// gives row 7 on a map whose last row is 6.
TEST(RainCells, TheCameraCellIsTruncatedTowardZero)
{
    std::unique_ptr<KvRainMapData> made = rainFieldOf();
    const KvRainMapData& rain = *made;
    const struct {
        Vector3 camera;
        int32_t col;
        int32_t row;
        const char* what;
    } cases[] = {
        {{-5.0f, 0.0f, 12.0f}, 0, 1, "five units before the map lies in column 0, not -1"},
        {{-15.0f, 0.0f, 0.0f}, -1, 0, "fifteen before it in column -1"},
        {{69.9f, 0.0f, 70.0f}, 6, 7, "the last column; one past the last row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t col = 0;
        int32_t row = 0;
        rain.grid.cellAt(c.camera, col, row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(row, c.row);
    }
}

// Filling a mesh is work that moving the camera should not repeat, so a cell that is still in the
// field must keep both its slot and its mesh.
TEST(RainCells, ACellKeepsItsSlotAndMeshWhileItStaysInTheField)
{
    std::unique_ptr<KvRainMapData> made = rainFieldOf();
    KvRainMapData& rain = *made;
    const EverythingVisible all;
    RainSettings settings;
    // One cell either way makes a field of 3 by 3, nine slots. Around the camera's cell (1, 1) it
    // covers columns and rows 0 to 2.
    settings.rainmap_field_x = 1;
    settings.rainmap_field_z = 1;
    rain.gatherVisibleCells({15.0f, 0.0f, 15.0f}, &all, settings);
    rain.assignCellSlots(settings);
    ASSERT_EQ(rain.cellSlots.size(), 9u);
    // The cast is allowed because the map itself is not const; slotOf merely looks at it through a
    // const reference.
    RainCellSlot* kept = const_cast<RainCellSlot*>(slotOf(rain, 2, 1));
    ASSERT_NE(kept, nullptr);
    rain.fillCellMesh(*kept);
    // Remembered by address, so that a mesh filled again after the move would show as a different
    // one.
    const RainDropMesh* mesh = kept->mesh.get();
    ASSERT_NE(mesh, nullptr);
    // One cell east: column 0 leaves the field, column 3 enters it.
    rain.gatherVisibleCells({25.0f, 0.0f, 15.0f}, &all, settings);
    rain.assignCellSlots(settings);
    // The same address means that the slot was neither moved nor handed to another cell. The slot
    // count is nine before and after, and the column that enters can take over the slots of the
    // one that left.
    ASSERT_EQ(slotOf(rain, 2, 1), kept);
    EXPECT_EQ(kept->mesh.get(), mesh);
    EXPECT_EQ(slotOf(rain, 0, 1), nullptr);
    for (int32_t row = 0; row < 3; ++row)
        EXPECT_NE(slotOf(rain, 3, row), nullptr);
}

// A factor falls with distance and then scales the triangle count of the cell's mesh. Drops and
// ripples get different factors from the same distance.
TEST(RainCells, EachPassDrawsLessWithDistance)
{
    // 400 vertices are 100 drops of four, and one triangle is counted per drop. A factor of 1.21
    // would give 121 and is held at the 100 there are; 0.1 gives 10. With a single drop, 0.1 of a
    // triangle is cut down to none.
    const struct {
        bool drops;
        float distance;
        float minPower;
        int32_t vertices;
        float factor;
        int32_t triangles;
        const char* what;
    } cases[] = {
        {true, 0.0f, 1.1f, 400, 1.21f, 100, "drops at the camera's cell: all of them"},
        {false, 1.0f, 1.1f, 400, 0.1f, 10, "ripples at a corner: a tenth"},
        {true, 1.0f, 1.0f, 400, 0.0f, 0, "min power 1: no drops at the corners"},
        {true, 0.0f, 1.1f, 4, 1.21f, 1, "one drop draws one triangle"},
        {false, 1.0f, 1.1f, 4, 0.1f, 0, "below one triangle draws none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float factor = rainDrawFactor(c.drops, c.distance, c.minPower, 1.0f);
        EXPECT_NEAR(factor, c.factor, 1e-5f);
        EXPECT_EQ(rainDrawTriangles(c.vertices, factor), c.triangles);
    }
    // The last argument multiplies the factor: 1.21 * 2 = 2.42.
    EXPECT_NEAR(rainDrawFactor(true, 0.0f, 1.1f, 2.0f), 2.42f, 1e-5f) << "times the setup's intensity";
}

// Fills one cell directly, without a device, and checks each drop's place and texture values. The
// numbers are ranges where the filler may vary them.
TEST(RainCells, ACellsDropsStandOnItsSamplesOnePerHit)
{
    std::unique_ptr<KvRainMapData> made = rainFieldOf();
    KvRainMapData& rain = *made;
    RainCellSlot slot;
    slot.col = 1;
    slot.row = 0;
    rain.fillCellMesh(slot);
    // Index 1 is column 1 of row 0, the cell that the slot names. Ten units at two samples each
    // give 20 * 20 = 400 samples, every one with a hit.
    const int32_t hits = rain.grid.hitCount[1];
    ASSERT_EQ(hits, 400) << "100 squares of 2 x 2 samples";
    ASSERT_NE(slot.mesh, nullptr);
    ASSERT_EQ(slot.mesh->count(), 4 * hits);
    int32_t onRoof = 0;
    for (int32_t drop = 0; drop < hits; ++drop) {
        const RainDropMesh::Vertex& first = (*slot.mesh)[drop * 4];
        // The four vertices of a drop share one position. The corners differ in their texture
        // coordinates, so the mesh on its own has no area.
        for (int32_t v = 1; v < 4; ++v)
            EXPECT_EQ((*slot.mesh)[drop * 4 + v].position, first.position) << "the program spreads the quad";
        // Samples are half a unit apart, so the roof's x 12..14 and z 2..4 are widened by half of
        // that, 0.25, on each side.
        const bool roofed = first.position.x >= 11.75f && first.position.x < 14.25f && first.position.z >= 1.75f &&
            first.position.z < 4.25f;
        // A drop ends on the roof at 6 or on the ground at 1, both taken over unchanged from the
        // source, so exact comparison works.
        if (first.position.y == 6.0f) {
            ++onRoof;
            EXPECT_TRUE(roofed) << first.position.x << " " << first.position.z;
        } else {
            EXPECT_EQ(first.position.y, 1.0f);
        }
        EXPECT_GE(first.position.x, 10.0f - 0.25f);
        EXPECT_LE(first.position.x, 20.0f);
        // The length of the fall is between 26 and 41 here: 16 plus 50 times a value from 0.2 to
        // 0.5. The small tolerance covers float rounding.
        const float fall = (*slot.mesh)[drop * 4].lightmapTexCoord.v;
        EXPECT_GE(fall, 16.0f + 50.0f * 0.2f - 1e-3f);
        EXPECT_LE(fall, 16.0f + 50.0f * 0.5f + 1e-3f);
        // normal.x carries a value for the drop and not a direction; it must lie within the drop's
        // own fall.
        EXPECT_GE(first.normal.x, 0.0f);
        EXPECT_LE(first.normal.x, fall);
        EXPECT_EQ((*slot.mesh)[drop * 4 + 1].texCoord0.u, -0.5f);
        EXPECT_EQ((*slot.mesh)[drop * 4 + 2].texCoord0.u, 0.5f);
    }
    // The roof is 2 by 2 units at two samples per unit: 4 * 4 = 16.
    EXPECT_EQ(onRoof, 16) << "2 x 2 squares of 2 x 2 samples under the roof";

    // The cell without hits: no drops at all.
    RainCellSlot empty;
    empty.col = 3;
    empty.row = 3;
    rain.fillCellMesh(empty);
    // Filling the cell directly gives an empty mesh, not a null one. A rendered frame skips such
    // cells, and their slots keep no mesh at all.
    EXPECT_EQ(empty.mesh->count(), 0);
}

// The setup and the stored hits can disagree. At 12 samples per unit a cell would have 120 * 120 =
// 14400 drops, but the map holds 400 hits, and the mesh must not read past them.
TEST(RainCells, ASetupDenserThanItsMapNeverGivesACellMoreDropsThanHits)
{
    std::unique_ptr<KvRainMapData> made = rainFieldOf();
    KvRainMapData& rain = *made;
    // A map made at 2 per unit under a setup that now says 12.
    rain.setup.samplesPerUnit = RainSetup::MAX_SAMPLES_PER_UNIT;
    RainCellSlot slot;
    slot.col = 0;
    slot.row = 0;
    rain.fillCellMesh(slot);
    // An upper bound, not an exact count: the number of drops at a mismatched density is left
    // open.
    EXPECT_LE(slot.mesh->count(), 4 * rain.grid.hitCount[0]);
}

// ---- the rain on its rain-map entry

constexpr const char* RAIN_RULES = "[data#.pak]\n.rain >> rain\n.raindata >> rain\n.dds >> textures\n";

// Builds a small game with four maps, one that works and three that fail at different stages of
// the push, and the managers that a rain frame needs.
class SceneRainTest : public test::BatchFixture {
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        hasDevice = true;
        RainSourceResult field = compilePlainRain(RAIN_FIELD_SOURCE, "field");
        ASSERT_TRUE(field.written);
        game.loose("rain/field.rain", test::contentsOf(field.header));
        game.loose("rain/field.raindata", test::contentsOf(field.data));
        // A header cut short.
        RainSourceResult broken = compilePlainRain(RAIN_FIELD_SOURCE, "broken");
        const std::string header = test::contentsOf(broken.header);
        game.loose("rain/broken.rain", header.substr(0, header.size() - 10));
        // A drop texture the game does not have.
        RainSourceResult bare = compilePlainRain(std::string(RAIN_FIELD_SOURCE) + "drop-texture p_missing\n", "bare");
        game.loose("rain/bare.rain", test::contentsOf(bare.header));
        game.loose("rain/bare.raindata", test::contentsOf(bare.data));
        // "dry" gets its header and no data file, so the push gets past the header and fails at
        // the mesh streams.
        RainSourceResult dry = compilePlainRain(RAIN_FIELD_SOURCE, "dry");
        game.loose("rain/dry.rain", test::contentsOf(dry.header));
        for (const char* texture : {"p_liquid_splat", "p_spark_tail"})
            game.loose(std::string("textures/") + texture + ".dds", ddsPicture(solidPicture(8, 8, 0xFFFFFFFFu), false));
        // The files have to be added before this: build packs what was given so far, and open
        // makes the database that the context below uses.
        ASSERT_TRUE(game.build() && game.open());
        context = std::make_unique<ResourceContext>(ResourceContext {*game.db, loadingLock, clocks});
        maps = std::make_unique<RainMapDataManager>(*context);
        textures = std::make_unique<TextureManager>(*context, 0.0);
        textures->useDevice(null.device, VideoSettings {}, false);
        // Tests count errors from here on, so messages from the set-up must not remain.
        game.log->clear();
    }
    void TearDown() override
    {
        // The rain goes first, because it may still be registered with an entry that the manager
        // releases below.
        rain.reset();
        textures.reset();
        maps->releaseAll();
    }

    // Makes a rain and marks it as shown. It is not pushed yet; the first rendered frame does
    // that. A second call destroys the rain of the first, and references to it become invalid.
    SceneRain& make(const char* name)
    {
        rain = SceneRain::create(maps->findOrCreate(name, true));
        EXPECT_NE(rain, nullptr);
        rain->setShown(true);
        return *rain;
    }
    // By default a frame in which everything is drawn: details 2 and a camera in cell (3, 3) that
    // sees the whole map. The values are given by position, so they must follow the order of
    // RainFrame's fields.
    RainFrame frame(int32_t details = 2)
    {
        RainFrame f {*this, *textures, settings, details, false, false, true, {35.0f, 2.0f, 35.0f}, &everything, "harbour"};
        return f;
    }
    // Counts since the calls were last cleared, so a test that looks at one frame clears them
    // first.
    int32_t draws() { return null.calls().count("drawIndexedPrimitive"); }
    std::string allLog()
    {
        std::string all;
        for (int32_t i = 0; i < game.log->recordCount(); ++i)
            all += game.log->record(i).text + "\n";
        return all;
    }
    // Searches every record, because other messages may follow the one a test waits for.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < game.log->recordCount(); ++i)
            if (game.log->record(i).text == text)
                return true;
        return false;
    }

    test::PackageGame game {RAIN_RULES};
    SpinLock loadingLock {5};
    TimeCore clocks;
    std::unique_ptr<ResourceContext> context;
    std::unique_ptr<RainMapDataManager> maps;
    std::unique_ptr<TextureManager> textures;
    RainSettings settings;
    EverythingVisible everything;
    // Declared last and so destroyed first, before the managers it depends on.
    std::unique_ptr<SceneRain> rain;
};

// The first frame does everything at once: it pushes the rain, allocates the map, assigns the
// slots, fills the meshes and draws. The field covers 49 cells, of which one has no hits, leaving
// 48 for each pass.
TEST_F(SceneRainTest, AShownRainPushesAtItsFirstFrameAndDrawsBothPasses)
{
    SceneRain& shown = make("field");
    EXPECT_TRUE(shown.render(frame())) << allLog();
    // Without script variables the waves cannot be read: said once, never tried again.
    EXPECT_EQ(game.log->errorCount(), 1) << allLog();
    EXPECT_NE(allLog().find("Can't find script variable [globals.materials.mat_$rain_drop.wave.wave1_x]"),
        std::string::npos);
    EXPECT_TRUE(logged("Rain [field] drew drops in 48 cells and ripples in 48")) << allLog();
    EXPECT_NE(shown.flags() & SceneRain::FLAG_WAVES_FAILED, 0u);
    EXPECT_TRUE(shown.pushed());
    EXPECT_EQ(shown.flags() & (SceneRain::FLAG_PUSHED | SceneRain::FLAG_PUSH_SUCCEEDED | SceneRain::FLAG_SHOWN),
        SceneRain::FLAG_PUSHED | SceneRain::FLAG_PUSH_SUCCEEDED | SceneRain::FLAG_SHOWN);
    const KvRainMapData* map = shown.data();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->indexBuffer().allocated());
    EXPECT_EQ(map->cellSlots.size(), 49u);
    // The 48 cells with hits, once in each pass.
    EXPECT_EQ(draws(), 2 * 48);
    const RainCellSlot* empty = slotOf(*map, 3, 3);
    ASSERT_NE(empty, nullptr) << "the cell without hits has its slot";
    EXPECT_EQ(empty->mesh, nullptr) << "and never a mesh";
}

// Two different ways of drawing nothing: low detail keeps the rain out of the queue, while details
// 0 also gives up what it had loaded.
TEST_F(SceneRainTest, NothingIsDrawnAtLowDetailOrDetailsZero)
{
    SceneRain& shown = make("field");
    RainFrame low = frame();
    low.lowDetail = true;
    // Starts at a value that is no expected result, so the 0 below must come from drawOrder.
    int32_t list = 7;
    EXPECT_EQ(shown.drawOrder(low, list), -1);
    EXPECT_EQ(shown.drawOrder(frame(), list), SceneRain::DRAW_ORDER);
    EXPECT_EQ(list, 0);
    // The rain has to be pushed first, or details 0 would have nothing to pop.
    ASSERT_TRUE(shown.render(frame()));
    null.calls().clear();
    // Details 0 pops it: the map and device data go.
    EXPECT_FALSE(shown.render(frame(0)));
    EXPECT_EQ(draws(), 0);
    EXPECT_FALSE(shown.pushed());
    EXPECT_FALSE(shown.entry().slot().has(SLOT_ALLOCATED | SLOT_DATA));
    // The map object itself stays and can still be asked for; its grid has been emptied.
    EXPECT_EQ(shown.data()->grid.cellCount(), 0);
}

// Popping leaves the rain marked as shown, so the next frame pushes it again without another
// setShown, and the map's data is loaded a second time.
TEST_F(SceneRainTest, ShowingAgainReadsTheMapAgain)
{
    SceneRain& shown = make("field");
    ASSERT_TRUE(shown.render(frame()));
    ASSERT_TRUE(shown.pop());
    EXPECT_EQ(shown.data()->grid.cellCount(), 0);
    EXPECT_FALSE(shown.entry().slot().has(SLOT_DATA));
    ASSERT_TRUE(shown.render(frame()));
    EXPECT_EQ(shown.data()->grid.cellCount(), 49) << "read again";
    EXPECT_TRUE(shown.entry().slot().has(SLOT_DATA | SLOT_ALLOCATED));
}

TEST_F(SceneRainTest, AFailedPushHidesTheRainAndTheNextFramePopsIt)
{
    // The three stop at different points: "broken" while its header is read, "dry" at the mesh
    // data it lacks, and "bare" at its texture, after both files have been found.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"broken", "Can't push rain map [broken]: Rain data NOT found"},
        {"dry", "Can't allocate rain data [dry] mesh streams"},
        {"bare", "Can't allocate rain map [drops] texture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneRain& failing = make(c.name);
        game.log->clear();
        // The failing frame hides the rain but leaves it registered. The clean-up comes with the
        // next frame, so a rain that failed needs one more render, or a pop, to leave its entry.
        EXPECT_FALSE(failing.render(frame()));
        EXPECT_TRUE(logged(c.message)) << game.log->lastText();
        EXPECT_FALSE(failing.shown());
        EXPECT_NE(failing.flags() & SceneRain::FLAG_PUSH_FAILED, 0u);
        EXPECT_TRUE(failing.pushed()) << "still registered";
        EXPECT_FALSE(failing.render(frame()));
        EXPECT_FALSE(failing.pushed());
        rain.reset();
    }
}

// A rain is in its entry's owner list at most once, and both refusals are logged under the map's
// name.
TEST_F(SceneRainTest, TheOwnerListRefusesASecondPushAndAPopWithoutPush)
{
    SceneRain& shown = make("field");
    EXPECT_FALSE(shown.pop());
    EXPECT_EQ(game.log->lastText(), "Can't pop rain data [field]: push first");
    ASSERT_TRUE(shown.push(frame()));
    EXPECT_FALSE(shown.push(frame()));
    EXPECT_EQ(game.log->lastText(), "Can't push rain data [field] twice");
    // The refused second push changed nothing, so a single pop takes the rain off again.
    EXPECT_TRUE(shown.pop());
}

TEST_F(SceneRainTest, TwoRainsOfOneMapKeepItUntilTheLastLeaves)
{
    // Two scenes of one name rain from one map: one hiding leaves the other
    // drawing.
    SceneRain& first = make("field");
    // The first rain loads the map; the second then registers with the same entry, since
    // findOrCreate returns the entry that exists for the name.
    ASSERT_TRUE(first.render(frame()));
    auto second = SceneRain::create(maps->findOrCreate("field", true));
    second->setShown(true);
    ASSERT_TRUE(second->render(frame())) << allLog();
    ASSERT_TRUE(first.pop());
    null.calls().clear();
    EXPECT_TRUE(second->render(frame()));
    // Again 48 cells in two passes: the map kept its data and buffers although the rain that
    // loaded it has gone.
    EXPECT_EQ(draws(), 96);
    // This rain is a local that TearDown does not know of, so it has to leave the entry before the
    // maps are released there.
    second.reset();
}

} // namespace
} // namespace kv
