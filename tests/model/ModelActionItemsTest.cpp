// A model's action items: the outline an item makes on the virtual screen,
// which items the per-frame update hands to the camera and how, the settings
// that give new items their limits, and the save block with its refusals.
// A fake camera at the origin looks along minus z and projects with a focal
// length of half the screen's width; it records what the items ask of it.
#include "ModelTestSupport.h"

#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "model/ModelActionItems.h"
#include "model/ModelCameraHost.h"
#include "model/data/KvModelDefault.h"
#include "support/StreamBytes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kv::test {
namespace {

// The tests drive a model's action items against this camera, either through the per-frame update
// or by asking one item for its outline. The camera answers from plain fields that a test sets
// beforehand, and logs spot tests, near box changes and ray masks for comparison afterwards. The
// fixture builds models whose item is already enabled and in view, so a case changes only the
// condition it is about. The action settings are shared by the whole program and are therefore
// reset around each test. The later tests turn to the settings, the save block and the placement
// of items.
class FakeCamera final : public ModelCameraHost {
public:
    bool hasCamera() const override { return present; }
    Vector3 cameraPosition() const override { return {}; }
    // Points backwards, against the direction of sight: what the camera sees has a negative z.
    Vector3 cameraViewAxis() const override { return {0.0f, 0.0f, 1.0f}; }
    Vector3 projectToScreen(const Vector3& p) const override
    {
        // The perspective divide, positive in front of the camera. The point (1, 0.5, -2) gives w
        // = 0.5 and lands at x = 512 + 256 = 768, y = 384 - 128 = 256, as the screen's y grows
        // downwards.
        const float w = -1.0f / p.z;
        return {512.0f + 512.0f * p.x * w, 384.0f - 512.0f * p.y * w, p.z};
    }
    float cameraActionRange() const override { return 1.8f; }
    bool cursorDriven() const override { return cursor; }
    bool testModelSpot(int32_t item, const Model&, const Vector3&) override
    {
        calls.push_back("spot " + std::to_string(item));
        return true;
    }
    // The range is cut to a whole number to keep the text simple, so 20.0 reads "near box 20".
    void updateNearBoxSized(float range) override { calls.push_back("near box " + std::to_string(int(range))); }
    void updateNearBox() override { calls.push_back("near box back"); }
    float castRay(const Vector3& from, const Vector3& to, uint32_t mask) const override
    {
        masks.push_back(mask);
        // The distance at which the ray stops. With a shortfall of 0 it reaches its target; a
        // larger value acts as an obstacle that much in front of it.
        return length(to - from) - shortfall;
    }
    void pointerPosition(float& x, float& y) const override
    {
        x = pointerX;
        y = pointerY;
    }

    bool present = true;
    bool cursor = false;
    float pointerX = 512.0f;
    float pointerY = 384.0f;
    float shortfall = 0.0f;
    std::vector<std::string> calls;
    // Mutable because castRay is const and still has to record.
    mutable std::vector<uint32_t> masks;
};

class ActionItems : public ModelObjectTest {
protected:
    // Reset before as well as after, since new items copy their limits from these settings and a
    // leftover would change the tests that rely on the defaults.
    void SetUp() override { actionSettings() = ModelActionSettings{}; }
    void TearDown() override { actionSettings() = ModelActionSettings{}; }

    // A drawn model at `at` with one enabled action spot of half size
    // `half` around its origin.
    static std::unique_ptr<Model> modelAt(const Vector3& at, float half)
    {
        auto model = modelWith("crate", {"box"});
        model->addAction("open", Vector3{half, half, half});
        // Items start disabled, and the update passes over disabled ones.
        model->actionItems.setEnabled("open", true);
        (void)model->setPose(PoseMatrix::translation(at));
        // Nothing is drawn here, so the mark that a drawn model carries is set by hand; without it
        // there is no outline.
        model->flags |= ModelFlag::IN_VIEW;
        return model;
    }

    static bool outlineOf(Model& model, const FakeCamera& camera, std::vector<Vector3>& outline)
    {
        ModelActionItemData& item = model.actionItems[0];
        // Placing comes first: the outline has to be made from where the model's pose puts the
        // item now.
        item.placeInWorld(model.modelData()->zones[0], model);
        return item.screenShape(model, camera, outline);
    }

    FakeCamera camera;
};

TEST_F(ActionItems, AnOutlineIsMadeOnlyForWhatTheCameraMaySee)
{
    // With a half size of 1 at z = -10, the corners lie between z = -9 and -11. At x = 10.5 the
    // leftmost corner lands at 512 + 512 * 9.5 / 11, about 954, still on the screen; at x = 14 it
    // lands at 512 + 512 * 13 / 11, about 1117, past 1024. At y = 12 the lowest corner lands at
    // 384 - 512 = -128. The last two rows put the tolerance of the occlusion ray between 0.4 and
    // 0.6.
    struct Case {
        Vector3 at;
        float maxRange2D;
        float minRange2D;
        float shortfall;
        bool outline;
        const char* shows;
    } const cases[] = {
        {{0.0f, 0.0f, -10.0f}, 0.0f, 0.0f, 0.0f, true, "straight ahead"},
        {{10.5f, 0.0f, -10.0f}, 0.0f, 0.0f, 0.0f, true, "partly beyond the right edge"},
        {{14.0f, 0.0f, -10.0f}, 0.0f, 0.0f, 0.0f, false, "wholly right of 1024"},
        {{0.0f, 12.0f, -10.0f}, 0.0f, 0.0f, 0.0f, false, "wholly above the screen"},
        {{0.0f, 0.0f, 10.0f}, 0.0f, 0.0f, 0.0f, false, "behind the camera"},
        {{0.0f, 0.0f, -6.0f}, 5.0f, 0.0f, 0.0f, false, "6 in front, farther than max_range_2d 5"},
        {{0.0f, 0.0f, -6.0f}, 0.0f, 0.0f, 0.0f, true, "max_range_2d 0 never refuses"},
        {{0.0f, 0.0f, -4.0f}, 5.0f, 0.0f, 0.0f, true, "within max_range_2d"},
        {{0.0f, 0.0f, -4.0f}, 0.0f, 5.0f, 0.0f, false, "nearer than min_range_2d"},
        {{0.0f, 0.0f, -10.0f}, 0.0f, 0.0f, 0.4f, true, "a ray stopping 0.4 short hides nothing"},
        {{0.0f, 0.0f, -10.0f}, 0.0f, 0.0f, 0.6f, false, "a ray stopping 0.6 short hides it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        auto model = modelAt(c.at, 1.0f);
        model->actionItems[0].ranges.maxRange2D = c.maxRange2D;
        model->actionItems[0].ranges.minRange2D = c.minRange2D;
        camera.shortfall = c.shortfall;
        std::vector<Vector3> outline;
        EXPECT_EQ(outlineOf(*model, camera, outline), c.outline);
        // Fewer than three points make no triangle, so a refused item has nothing a pointer could
        // hit.
        EXPECT_EQ(outline.size() > 2, c.outline);
    }
}

TEST_F(ActionItems, AModelOutOfViewOrWithoutACameraHasNoOutline)
{
    std::vector<Vector3> outline;
    auto hidden = modelAt({0.0f, 0.0f, -10.0f}, 1.0f);
    // Takes back the mark modelAt has set, leaving the rest of the model fit for an outline.
    hidden->flags &= ~ModelFlag::IN_VIEW;
    EXPECT_FALSE(outlineOf(*hidden, camera, outline)) << "not in view this frame";
    auto disabled = modelAt({0.0f, 0.0f, -10.0f}, 1.0f);
    (void)disabled->setVisible(false, 0.0f);
    EXPECT_FALSE(outlineOf(*disabled, camera, outline)) << "hidden";
    auto model = modelAt({0.0f, 0.0f, -10.0f}, 1.0f);
    camera.present = false;
    EXPECT_FALSE(outlineOf(*model, camera, outline));
}

TEST_F(ActionItems, AnItemOfOnePixelIsTheSquareOfMinSize2D)
{
    // A half size of 1e-5 at distance 10 projects to about 0.0005 of a pixel. The outline is
    // widened to 32 across around the centre (512, 384), hence 496 to 528 and 368 to 400.
    auto model = modelAt({0.0f, 0.0f, -10.0f}, 1e-5f);
    std::vector<Vector3> outline;
    ASSERT_TRUE(outlineOf(*model, camera, outline));
    // The limits start inside out, so the first point replaces all four.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const Vector3& p : outline) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    EXPECT_NEAR(left, 496.0f, 0.01f);
    EXPECT_NEAR(right, 528.0f, 0.01f);
    EXPECT_NEAR(top, 368.0f, 0.01f);
    EXPECT_NEAR(bottom, 400.0f, 0.01f);
    // Two pixels in from a corner, about 19.8 from the centre: a circle of radius 16 would miss
    // it, a full square does not.
    EXPECT_TRUE(pointInTriangles(outline, {526.0f, 398.0f, 0.0f}));
    EXPECT_FALSE(pointInTriangles(outline, {530.0f, 384.0f, 0.0f}));
}

TEST_F(ActionItems, OnlyAPointStrictlyInsideCounts)
{
    const std::vector<Vector3> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // The inside point (5, 3) lies on neither diagonal, so it is on no edge of a triangle made
    // from the square's corners. The other points check that an edge or a corner does not count.
    struct Case {
        Vector3 point;
        bool inside;
        const char* shows;
    } const cases[] = {
        {{5, 3, 0}, true, "inside"},
        {{0, 5, 0}, false, "on the left edge"},
        {{5, 10, 0}, false, "on the bottom edge"},
        {{10, 10, 0}, false, "a corner"},
        {{11, 5, 0}, false, "outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(pointInTriangles(square, c.point), c.inside);
    }
    std::vector<Vector3> withCentre = square;
    // The point (4, 6) lies on the diagonal from (10, 0) to (0, 10), yet strictly inside the
    // triangle (0, 0), (10, 10), (0, 10). One such triangle is enough to make it interior.
    withCentre.push_back({4, 6, 0});
    EXPECT_TRUE(isInteriorPoint(withCentre, 4));
    EXPECT_FALSE(isInteriorPoint(withCentre, 0));
}

TEST_F(ActionItems, InACursorModeThePointerPicksTheItem)
{
    camera.cursor = true;
    // Ten away, far beyond the camera's own range of 1.8, so a recorded spot shows that this range
    // does not count in a cursor mode.
    auto model = modelAt({0.0f, 0.0f, -10.0f}, 1e-5f);
    struct Case {
        float x, y;
        bool tested;
        const char* shows;
    } const cases[] = {
        {512.0f, 380.0f, true, "inside the square"},
        {528.0f, 384.0f, false, "on its right edge"},
        {600.0f, 384.0f, false, "away from it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The camera lives through the whole test, so the calls of the previous case must go
        // first.
        camera.calls.clear();
        camera.pointerX = c.x;
        camera.pointerY = c.y;
        // True means the update ran, not that an item was picked: the two misses return it as
        // well.
        EXPECT_TRUE(model->actionItems.update(&camera));
        EXPECT_EQ(camera.calls, c.tested ? std::vector<std::string>{"spot 0"} : std::vector<std::string>{});
    }
}

TEST_F(ActionItems, OutsideTheCursorModesTheDistanceDecidesAndOnlyAnOwnRangeResizesTheNearBox)
{
    // A maxRange3D of 0 falls back on the camera's 1.8, so 1.5 passes and 5 does not. An own range
    // of 20 admits 10 and wraps the spot test in a resize and its undoing, in that order. An own
    // range of 2 refuses 10 before the near box is touched.
    struct Case {
        float maxRange3D;
        float distance;
        std::vector<std::string> calls;
        const char* shows;
    } const cases[] = {
        {0.0f, 1.5f, {"spot 0"}, "within the camera's own range, its box unchanged"},
        {0.0f, 5.0f, {}, "beyond the camera's own range"},
        {20.0f, 10.0f, {"near box 20", "spot 0", "near box back"}, "within its own range"},
        {2.0f, 10.0f, {}, "beyond its own range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        auto model = modelAt({0.0f, 0.0f, -c.distance}, 0.1f);
        model->actionItems[0].ranges.maxRange3D = c.maxRange3D;
        camera.calls.clear();
        EXPECT_TRUE(model->actionItems.update(&camera));
        EXPECT_EQ(camera.calls, c.calls);
    }
}

TEST_F(ActionItems, TheUpdateSkipsDisabledItemsAndNeedsACamera)
{
    // One away, within the camera's range, so once a camera is present only the disabled flag can
    // keep the item from being tested.
    auto model = modelAt({0.0f, 0.0f, -1.0f}, 0.1f);
    EXPECT_FALSE(model->actionItems.update(nullptr));
    camera.present = false;
    EXPECT_FALSE(model->actionItems.update(&camera));
    camera.present = true;
    model->actionItems.setEnabled("open", false);
    EXPECT_TRUE(model->actionItems.update(&camera));
    EXPECT_TRUE(camera.calls.empty());
    auto bare = modelWith("bare", {"box"});
    // With no items there is nothing to ask a camera for, so even a null one is no failure.
    EXPECT_TRUE(bare->actionItems.update(nullptr)) << "no items";
}

TEST_F(ActionItems, TheOcclusionRayTakesTheMaskOfTheSettings)
{
    auto model = modelAt({0.0f, 0.0f, -10.0f}, 1.0f);
    std::vector<Vector3> outline;
    (void)outlineOf(*model, camera, outline);
    actionSettings().rayInvisible = true;
    (void)outlineOf(*model, camera, outline);
    // The masks differ in the bit 0x2 alone, which rayInvisible adds. Two entries also show that
    // each outline cast one ray.
    EXPECT_EQ(camera.masks, (std::vector<uint32_t>{0x91u, 0x93u}));
}

TEST_F(ActionItems, NewItemsTakeTheLimitsOfTheActionSettingsDisabled)
{
    IniConfig ini;
    MemoryStream text = memoryStreamOf("[action]\nray_invisible = true\n"
                                       "ranges[ModelActionItemData_max_range_3d] = 3.5\n"
                                       "ranges[ModelActionItemData_min_size_2d] = 48\n");
    ASSERT_GE(ini.parse(text, false), 0);
    // Must come before the actions are added: an item takes its limits when it is made.
    readActionSettings(ini);
    EXPECT_TRUE(actionSettings().rayInvisible);
    auto model = modelWith("crate", {"box"});
    model->addAction("open");
    model->addAction("lift");
    ASSERT_EQ(model->actionItems.size(), 2u);
    EXPECT_EQ(model->actionName(1), "lift") << "the data's order";
    // The 3D range is the first limit and the 2D size the last; the three between are not in the
    // text and are 0.
    const ModelActionRanges expected{3.5f, 0.0f, 0.0f, 0.0f, 48.0f};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(model->actionItems[i].ranges, expected);
        EXPECT_FALSE(model->actionItems[i].enabled());
    }
}

// The same two spots as the crate of the round trip, "open" and "lift".
std::unique_ptr<Model> twoSpotModel(const std::string& name)
{
    // The order of the two calls fixes the indices: "open" is item 0 and "lift" is item 1.
    auto model = std::make_unique<Model>(name, PoseMatrix::identity());
    model->addElement("box");
    model->addAction("open");
    model->addAction("lift");
    return model;
}

std::string blockOf(const ModelActionItems& items)
{
    MemoryStream stream;
    // A write that fails or writes nothing is reported here, not later as a puzzling difference in
    // bytes.
    EXPECT_GT(items.write(stream), 0);
    return contentsOf(stream);
}

TEST_F(ActionItems, TheSaveBlockRestoresFlagsAndLimitsAndTheDataGivesTheNames)
{
    auto saved = twoSpotModel("saved");
    // Only the second item is enabled and the five limits of the first all differ, so swapped
    // items or fields cannot pass unnoticed.
    saved->actionItems.setEnabled("lift", true);
    saved->actionItems[0].ranges = ModelActionRanges{1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    const std::string bytes = blockOf(saved->actionItems);
    // A four-byte count and two records of fixed size. The names are not in the block; the reading
    // model supplies them from its data.
    EXPECT_EQ(bytes.size(), 4u + 2u * ModelActionItems::SAVED_ITEM_BYTES);

    auto read = twoSpotModel("read");
    MemoryStream stream = memoryStreamOf(bytes);
    ASSERT_EQ(read->actionItems.read(stream), static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read->actionItems[i].name, saved->actionItems[i].name);
        EXPECT_EQ(read->actionItems[i].flags, saved->actionItems[i].flags);
        EXPECT_EQ(read->actionItems[i].ranges, saved->actionItems[i].ranges);
    }
    // Writing the restored items again must give the same bytes, which also covers whatever the
    // comparisons above leave out.
    EXPECT_EQ(blockOf(read->actionItems), bytes);
}

TEST_F(ActionItems, ASavedCountOtherThanTheDatasRebuildsTheItemsWithTheDefaults)
{
    auto saved = std::make_unique<Model>("saved", PoseMatrix::identity());
    saved->addElement("box");
    saved->addAction("open");
    saved->actionItems.setEnabled("open", true);
    // An enabled flag and a limit of 9 that must not survive, although "open" exists in both
    // models.
    saved->actionItems[0].ranges.maxRange3D = 9.0f;
    const std::string bytes = blockOf(saved->actionItems);

    auto read = twoSpotModel("read");
    MemoryStream stream = memoryStreamOf(bytes);
    // The block of one item is still read to its end, so whatever follows it in a stream would be
    // found at the right place.
    ASSERT_EQ(read->actionItems.read(stream), static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(read->actionItems.size(), 2u);
    EXPECT_EQ(read->actionName(0), "open");
    EXPECT_EQ(read->actionName(1), "lift");
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(read->actionItems[i].enabled());
        EXPECT_EQ(read->actionItems[i].ranges, actionSettings().ranges);
    }
}

TEST_F(ActionItems, ABadCountIsRefusedBeforeAnythingIsMade)
{
    auto saved = twoSpotModel("saved");
    const std::string good = blockOf(saved->actionItems);
    // The first three rows replace the four count bytes: -1, then 3 over the records of two, then
    // the largest int32 with no records at all. The other two cut a valid block short, in its last
    // record and within the count.
    struct Case {
        std::string bytes;
        const char* shows;
    } const cases[] = {
        {int32Bytes(-1) + good.substr(4), "a negative count"},
        {int32Bytes(3) + good.substr(4), "three items in the bytes of two"},
        {int32Bytes(0x7FFFFFFF), "a hostile count"},
        {good.substr(0, good.size() - 2), "the last limit cut short"},
        {good.substr(0, 2), "the count cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        auto read = twoSpotModel("read");
        // Marks the old state: items rebuilt during a refused read would come back disabled, and
        // the last check would fail.
        read->actionItems.setEnabled("open", true);
        MemoryStream stream = memoryStreamOf(c.bytes);
        EXPECT_LT(read->actionItems.read(stream), 0);
        ASSERT_EQ(read->actionItems.size(), 2u) << "unchanged";
        EXPECT_TRUE(read->actionItems[0].enabled());
    }
}

TEST_F(ActionItems, AnItemIsPlacedOnItsBoneOrOnTheScaledModel)
{
    auto model = modelWith("crate", {"box"});
    model->addBone("top", PoseMatrix::translation(Vector3{0.0f, 0.5f, 0.0f}));
    (void)model->setPose(PoseMatrix::translation(Vector3{10.0f, 0.0f, 0.0f}));
    model->setScale({2.0f, 2.0f, 2.0f});
    // The offsets add up to (1, 0, 1) in the model's space. Scaled by 2 and moved by 10 along x,
    // that gives (12, 0, 2). The bone at y = 0.5 adds 2 * 0.5 = 1 in y.
    KvActionZone spot;
    spot.action2parent.origin = {1.0f, 0.0f, 0.0f};
    spot.spot2action = {0.0f, 0.0f, 1.0f};
    spot.size = {0.5f, 0.5f, 0.5f};
    struct Case {
        const char* bone;
        Vector3 point;
        const char* shows;
    } const cases[] = {
        {"", {12.0f, 0.0f, 2.0f}, "no bone: the model's scaled placement"},
        {"tail", {12.0f, 0.0f, 2.0f}, "a bone the model lacks: the same"},
        {"top", {12.0f, 1.0f, 2.0f}, "on the bone, itself placed on the scaled model"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        spot.bone = c.bone;
        ModelActionItemData item;
        item.placeInWorld(spot, *model);
        EXPECT_EQ(item.actionPoint, c.point);
        // 0.5 * 2 = 1, with or without a bone.
        EXPECT_FLOAT_EQ(item.box.box.halfExtents.x, 1.0f) << "the half extents scale with the model";
    }
}

TEST_F(ActionItems, TheActionPointIsMeasuredOnTheCameraScreen)
{
    // The fixture's camera is not handed to the model. Its projection would have given (768, 384)
    // here, so the 1 and 0 below are plainly the world's x and y.
    auto model = modelAt({1.0f, 0.0f, -2.0f}, 0.1f);
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(model->actionItemPoint(0, x, y));
    EXPECT_EQ(x, 1.0f) << "no scene camera: the world point";
    EXPECT_EQ(y, 0.0f);
    // The model has one item, so index 1 is past the end and is refused.
    EXPECT_FALSE(model->actionItemPoint(1, x, y));
}

} // namespace
} // namespace kv::test
