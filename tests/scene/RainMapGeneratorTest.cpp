// The rain map generator: the area and the segments it draws for a scene's
// bounds, the heights it reads from the drawn pixels, the grid it fills
// from them, its progress lines and the write it refuses. The scene is
// drawn by a painted target: each pass fills the segment's image by a rule
// of the test's own.
#include "core/image/ImageBuffer.h"
#include "core/log/Logger.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/kinds/KvRainMapData.h"
#include "scene/kinds/RainMapTracer.h"
#include "support/LoggedTexts.h"
#include "support/SceneResources.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kv {
namespace {

using Readback = RainTraceTarget::Readback;

// v thousandths above the base in base 255, as blue, green, red, alpha.
void paintHeight(uint8_t* pixel, int32_t thousandths)
{
    // Lowest digit first: 11500 gives 11500 % 255 = 25 in blue, 45 in green and 0 in red. Red
    // takes no remainder, so the value must stay below 256 x 65025 or the cast cuts off its top
    // digit.
    pixel[0] = static_cast<uint8_t>(thousandths % 255);
    pixel[1] = static_cast<uint8_t>(thousandths / 255 % 255);
    pixel[2] = static_cast<uint8_t>(thousandths / 65025);
    pixel[3] = 255;
}

ImageBuffer blankImage(int32_t width, int32_t height)
{
    ImageBuffer image;
    EXPECT_TRUE(image.allocate(width, height, true));
    // Black in all four bytes, alpha included, so that a pixel the caller does not paint reads as
    // nothing met.
    std::memset(image.pixels(), 0, static_cast<size_t>(image.pixelBytes()));
    return image;
}

// One call of draw(). The bounds test uses the same type for the passes it expects.
struct PassSeen {
    OrthoArea area;
    int32_t width = 0;
    int32_t height = 0;
};

// Draws by `paint` (pixel x, y of the segment, the pass's area) into the
// images; a pixel the rule leaves at -1 stays black.
struct PaintedTarget final : RainTraceTarget {
    // May be left empty, which leaves the image black. A result of 0 is left black just as -1 is.
    std::function<int32_t(int32_t x, int32_t y, const PassSeen& pass)> paint;
    std::vector<PassSeen> passes;
    // Anything other than COPIED makes read() return before it touches the image.
    Readback outcome = Readback::COPIED;
    bool allocated = false;
    // NAN equals no number, so a check of this value fails when prepare() was not called.
    float preparedBottom = NAN;

    // An assignment, not a comparison: it marks the target as allocated and returns true.
    bool allocate() override { return allocated = true; }
    void release() override { allocated = false; }
    bool hasHandler() const override { return allocated; }
    void prepare(float bottom) override { preparedBottom = bottom; }
    // Records the pass without drawing. The pixels are made in read(), which hands passes.back()
    // to the rule, so a read() that paints needs a draw() before it.
    bool draw(const OrthoArea& area, int32_t width, int32_t height) override
    {
        passes.push_back({area, width, height});
        return true;
    }
    Readback read(ImageBuffer& image) override
    {
        if (outcome != Readback::COPIED)
            return outcome;
        std::memset(image.pixels(), 0, static_cast<size_t>(image.pixelBytes()));
        // Testing `paint` in the loop's condition keeps an empty std::function from being called,
        // which would throw std::bad_function_call.
        for (int32_t y = 0; y < image.height() && paint; ++y)
            for (int32_t x = 0; x < image.width(); ++x)
                if (const int32_t v = paint(x, y, passes.back()); v > 0)
                    paintHeight(image.row(y) + x * 4, v);
        return outcome;
    }
};

// The setup's box reaches 1000 units out, so that the bounds of the cases
// are the scene's own.
struct Generation {
    test::TempDir folder;
    PaintedTarget target;
    KvRainMapData data {"isle"};
    ScopedLogger log;

    Generation()
    {
        data.setup.boundsMin = {-1000.0f, -1000.0f, -1000.0f};
        data.setup.boundsMax = {1000.0f, 1000.0f, 1000.0f};
    }

    // The returned scene points to this object's own target, so the Generation must outlive it.
    // The data folder is named here but not made.
    RainMapScene scene(const Vector3& low, const Vector3& high, const std::string& name = "isle")
    {
        RainMapScene s;
        s.name = name;
        s.low = low;
        s.high = high;
        s.target = &target;
        s.dataFolder = folder.file("setup/rain");
        return s;
    }
    bool logged(const std::string& text) { return contains(test::loggedTexts(log.get()), text); }
    // Compares whole texts, so a message that merely contains the wanted words does not count.
    static bool contains(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::vector<std::string> progress()
    {
        std::vector<std::string> lines;
        // rfind from position 0 can match only at the start, so this picks the texts that begin
        // with the prefix.
        for (const std::string& text : test::loggedTexts(log.get()))
            if (text.rfind("rain map progress", 0) == 0)
                lines.push_back(text);
        return lines;
    }
};

// Bounds of 25 units need three cells of 10, and the 30 units are centred on 12.5, from -2.5 to
// 27.5. At 4 samples a unit that is 120 pixels, rounded up to 128. For 300 units the 1200 pixels
// become 2048, split into two segments of 1024 that cover 150 units each, centred on 75 and 225.
// The base lies 10 below the lowest Y: -2 gives -12.
TEST(RainMapGenerator, BoundsGiveWholeCellsAndPowerOfTwoSegmentsOfAtMost1024Pixels)
{
    struct Case {
        const char* what;
        Vector3 low, high;
        std::vector<PassSeen> passes;
    };
    const Case cases[] = {
        {"0..25: 30 x 30 units in one 128 x 128 segment", {0, 0, 0}, {25, 3, 25},
         {{{12.5f, 12.5f, 30.0f, 30.0f, -10.0f}, 128, 128}}},
        {"0..300 in X: 1200 pixels become 2048, two columns of 1024", {0, -2, 0}, {300, 0, 25},
         {{{75.0f, 12.5f, 150.0f, 30.0f, -12.0f}, 1024, 128}, {{225.0f, 12.5f, 150.0f, 30.0f, -12.0f}, 1024, 128}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Generation g;
        // False even when the drawing succeeds, because the write at the end is refused. The
        // recorded passes show how far it came.
        EXPECT_FALSE(KvRainMapData::generate(g.data, g.scene(c.low, c.high)));
        // An assertion rather than an expectation, since the loop indexes both lists by the
        // expected count.
        ASSERT_EQ(g.target.passes.size(), c.passes.size());
        for (size_t i = 0; i < c.passes.size(); ++i) {
            const PassSeen& seen = g.target.passes[i];
            const PassSeen& wanted = c.passes[i];
            EXPECT_FLOAT_EQ(seen.area.centreX, wanted.area.centreX) << i;
            EXPECT_FLOAT_EQ(seen.area.centreZ, wanted.area.centreZ) << i;
            EXPECT_FLOAT_EQ(seen.area.sizeX, wanted.area.sizeX) << i;
            EXPECT_FLOAT_EQ(seen.area.sizeZ, wanted.area.sizeZ) << i;
            EXPECT_FLOAT_EQ(seen.area.bottomHeight, wanted.area.bottomHeight) << i;
            EXPECT_EQ(seen.width, wanted.width) << i;
            EXPECT_EQ(seen.height, wanted.height) << i;
        }
        // prepare() must get the same base as the passes, or the drawn heights and the decoded
        // ones would start from different levels.
        EXPECT_FLOAT_EQ(g.target.preparedBottom, c.passes[0].area.bottomHeight);
        EXPECT_FALSE(g.target.allocated) << "the target is given back";
    }
}

// The sum is (r x 65025 + g x 255 + b) thousandths plus the base. Bytes 7, 3, 2 give 130050 + 765
// + 7 = 130822, which is 130.822 units, or 132.822 above a base of 2. Black stands for no hit, so
// its result is NO_HIT without the base added.
TEST(RainMapGenerator, APixelsColourBytesAreThousandthsInBase255AboveTheBase)
{
    struct Case {
        uint8_t b, g, r;
        float height;
    };
    const Case cases[] = {
        {0, 1, 0, 0.255f + 2.0f},
        {1, 0, 0, 0.001f + 2.0f},
        {0, 0, 1, 65.025f + 2.0f},
        {7, 3, 2, (2 * 65025 + 3 * 255 + 7) * 0.001f + 2.0f},
        {0, 0, 0, RainMapTracer::NO_HIT},
    };
    for (const Case& c : cases) {
        // Alpha is 0 in each case, also in those that expect a height, so a hit must be told from
        // the three colour bytes alone.
        const uint8_t pixel[4] = {c.b, c.g, c.r, 0};
        EXPECT_NEAR(RainMapTracer::decodeHeight(pixel, 2.0f), c.height, 1e-3f)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

// A tracer of two 4 x 2 segments over x 0..8 (two pixels a unit), z 0..1:
// pixel (1, 0) of the left one at 0.255 above the base -1, everything else
// black; the right segment has no image.
TEST(RainMapGenerator, SamplingFindsThePixelUnderAPointAndNothingOutsideOrOnBlack)
{
    RainMapTracer tracer;
    // 2048 pixels make two columns of 1024, and the 2 pixels of height make one row.
    ASSERT_TRUE(tracer.layout(2048, 2));
    EXPECT_EQ(tracer.segmentColumns(), 2);
    EXPECT_EQ(tracer.segmentRows(), 1);
    // The two scales are pixels per unit. At 2 a unit the left segment covers x 0..512 and the
    // right one x 512..1024, which is why x 600 lands in the segment without an image.
    tracer.setArea(Vector3 {0.0f, 0.0f, 0.0f}, 2.0f, 2.0f, -1.0f);
    ImageBuffer image = blankImage(1024, 2);
    // Four bytes into the row is pixel x 1. Its 255 thousandths above the base -1 decode to 0.255
    // - 1 = -0.745.
    paintHeight(image.row(0) + 4, 255);
    ASSERT_TRUE(tracer.setSegment(0, 0, std::move(image)));
    EXPECT_FALSE(tracer.setSegment(1, 0, blankImage(8, 2))) << "an image of another size";
    EXPECT_FALSE(tracer.setSegment(2, 0, blankImage(1024, 2))) << "outside the layout";
    struct Case {
        float x, z, height;
    };
    // The pixel is the floor of the distance times the scale: x 0.99 gives 1.98, still pixel 1,
    // while z 1.0 gives row 2, one past the last. The huge and the NAN coordinates must be turned
    // away as well, since neither can be converted to a pixel index.
    const Case cases[] = {
        {0.5f, 0.0f, -0.745f},  {0.99f, 0.49f, -0.745f},          // pixel (1, 0)
        {0.0f, 0.0f, -1000.0f}, {0.5f, 0.5f, -1000.0f},           // black pixels
        {-1.0f, 0.0f, -1000.0f}, {0.5f, 1.0f, -1000.0f},          // outside the image
        {1e30f, 0.0f, -1000.0f}, {NAN, 0.0f, -1000.0f},           // far off
        {600.0f, 0.0f, -1000.0f},                                 // a segment without an image
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tracer.heightAt(c.x, c.z), c.height, 1e-4f) << c.x << "," << c.z;
}

// With four segments the floors 25, 50, 75 and 100 become 26, 51, 76 and 101, the last held at
// 100. With three, 33.3 and 66.7 become 34 and 67.
TEST(RainMapGenerator, ProgressIsOneAboveTheFloorOfThePercentageAtMost100)
{
    struct Case {
        int32_t total;
        std::vector<int32_t> shown;
    };
    const Case cases[] = {{4, {26, 51, 76, 100}}, {3, {34, 67, 100}}, {1, {100}}, {2, {51, 100}}};
    for (const Case& c : cases) {
        std::vector<int32_t> shown;
        int32_t last = 0;
        for (int32_t done = 1; done <= c.total; ++done) {
            const int32_t next = RainMapTracer::progressAfter(done, c.total, last);
            // The value shown is carried into the next call as `last`, and a step that does not
            // change it adds no line.
            if (next != last)
                shown.push_back(last = next);
        }
        EXPECT_EQ(shown, c.shown) << c.total;
    }
}

TEST(RainMapGenerator, FourSegmentsLogTheirProgressAndTheWriteIsRefusedAfterTheWholeLog)
{
    Generation g;
    // Put in place beforehand, so that the check after the refused write can tell whether the file
    // was touched.
    g.folder.write("setup/rain/isle.raindata", "the game's own map");
    g.target.paint = [](int32_t, int32_t, const PassSeen&) { return 11000; }; // 1 unit above the floor
    // 300 units each way give 2048 x 2048 pixels, hence 2 x 2 segments and four passes.
    EXPECT_FALSE(KvRainMapData::generate(g.data, g.scene({0, 0, 0}, {300, 0, 300})));
    EXPECT_EQ(g.target.passes.size(), 4u);
    EXPECT_EQ(g.progress(), (std::vector<std::string> {"rain map progress = 26%", "rain map progress = 51%",
                                                       "rain map progress = 76%", "rain map progress = 100%"}));
    const std::vector<std::string> texts = test::loggedTexts(g.log.get());
    const std::string path = g.folder.file("setup/rain") + "/isle.raindata";
    // Guards the indexing from the end below, which would wrap around with fewer than three texts.
    ASSERT_GE(texts.size(), 3u);
    // The order of the last three texts matters: the tracer finishes first, then the stream
    // refuses, then the map reports the file it could not save.
    EXPECT_EQ(texts[texts.size() - 3], "Rain map render tracer is DONE");
    EXPECT_EQ(texts[texts.size() - 2], "Stream save not possible in release exe");
    EXPECT_EQ(texts.back(), "Can't save rain data [isle] to file [" + path + "]");
    EXPECT_TRUE(Generation::contains(texts, "Detected scene bounds:"));
    EXPECT_TRUE(Generation::contains(texts, "max(300.0,0.0,300.0)"));
    EXPECT_TRUE(Generation::contains(texts, "user_min(-1000.0,-1000.0,-1000.0)"));
    // The scene's bounds lie wholly inside the setup's box of 1000 units, so cutting them to it
    // changes nothing.
    EXPECT_TRUE(Generation::contains(texts, "rain_max(300.0,0.0,300.0)"));
    EXPECT_TRUE(Generation::contains(texts, "Prepare rain map render tracer (2x2)..."));
    EXPECT_EQ(g.folder.read("setup/rain/isle.raindata"), "the game's own map") << "the refusal comes before the file";
    EXPECT_EQ(g.data.grid.cellCount(), 0) << "the map does not stay in memory";
    EXPECT_STREQ(g.data.name(), "isle");
}

TEST(RainMapGenerator, ASegmentInWhichNothingWasDrawnIsLoggedAsEmptyAndKept)
{
    Generation g;
    // No paint rule is set, so the segment comes back black. That is logged but is no failure: the
    // generation goes on to the write, as the last check shows.
    EXPECT_FALSE(KvRainMapData::generate(g.data, g.scene({0, 0, 0}, {25, 0, 25})));
    EXPECT_TRUE(g.logged("Rain map segment [0_0] is empty"));
    EXPECT_TRUE(g.logged("Rain map render tracer is DONE"));
    EXPECT_TRUE(g.logged("Can't save rain data [isle] to file [" + g.folder.file("setup/rain") + "/isle.raindata]"));
}

TEST(RainMapGenerator, AFailedReadBackStopsTheGenerationWithItsReason)
{
    struct Case {
        Readback outcome;
        std::vector<std::string> logged;
    };
    // The missing surface and the refused lock add a line of their own before the segment's and
    // the scene's; FAILED has just those two.
    const Case cases[] = {
        {Readback::NO_SURFACE, {"Can't get rain map surface", "Can't render rain segment [0:0]", "Can't render rain for scene [isle]"}},
        {Readback::LOCK_REFUSED, {"Can't lock render surface", "Can't render rain segment [0:0]", "Can't render rain for scene [isle]"}},
        {Readback::FAILED, {"Can't render rain segment [0:0]", "Can't render rain for scene [isle]"}},
    };
    for (const Case& c : cases) {
        Generation g;
        g.target.outcome = c.outcome;
        EXPECT_FALSE(KvRainMapData::generate(g.data, g.scene({0, 0, 0}, {25, 0, 25})));
        for (const std::string& text : c.logged)
            EXPECT_TRUE(g.logged(text)) << text;
        // The generation must end before it reaches the write.
        EXPECT_FALSE(g.logged("Stream save not possible in release exe"));
        // The target is released on the failing path too, not just after a full run.
        EXPECT_FALSE(g.target.allocated);
    }
    Generation pitch;
    // Unlike the three outcomes above, a bad pitch does not stop the generation. It is logged, and
    // the segment whose image read() left alone counts as empty.
    pitch.target.outcome = Readback::BAD_PITCH;
    EXPECT_FALSE(KvRainMapData::generate(pitch.data, pitch.scene({0, 0, 0}, {25, 0, 25})));
    EXPECT_TRUE(pitch.logged("Rain map render tracer: Invalid pitch in image"));
    EXPECT_TRUE(pitch.logged("Rain map segment [0_0] is empty")) << "nothing copied: the segment reads as nothing met";
}

TEST(RainMapGenerator, BoundsEmptyWithinTheSetupsBoxAreAnErrorAndDrawNothing)
{
    struct Case {
        const char* what;
        Vector3 low, high;
    };
    // The inside-out bounds are what Scene::modelBounds gives without models. East of the box, X
    // would run from 1500 to the box's 1000; above it, the same happens in Y. No extent in X
    // counts as empty, while other cases here pass with bounds flat in Y.
    const Case cases[] = {
        {"a scene without models", {10000, 10000, 10000}, {-10000, -10000, -10000}},
        {"models wholly east of the box", {1500, 0, 0}, {2000, 5, 20}},
        {"models wholly above the box", {0, 1500, 0}, {20, 2000, 20}},
        {"flat in X", {5, 0, 0}, {5, 1, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Generation g;
        EXPECT_FALSE(KvRainMapData::generate(g.data, g.scene(c.low, c.high)));
        EXPECT_TRUE(g.target.passes.empty());
        EXPECT_EQ(test::loggedTexts(g.log.get()).back(),
                  "Can't generate rain map [isle]: the scene's bounds are empty within the rain setup's bounds");
    }
}

TEST(RainMapGenerator, ASceneNameThatIsNoFileNameIsRefusedBeforeAnyFolderIsMade)
{
    // Separators of both kinds, a drive colon, the parent folder and the empty name: joined to the
    // data folder, some of these would lead out of it.
    for (const char* name : {"../isle", "up/isle", "up\\isle", "c:isle", "..", ""}) {
        SCOPED_TRACE(name);
        Generation g;
        EXPECT_FALSE(KvRainMapData::generate(g.data, g.scene({0, 0, 0}, {25, 0, 25}, name)));
        // The brackets hold the name of the map's data, which stays isle, while the path is built
        // from the scene's name.
        EXPECT_TRUE(g.logged("Can't open rain data [isle] file [" + g.folder.file("setup/rain") + "/" + name +
                             ".raindata]: the scene's name is no file name"));
        // Looks at the parent `setup`, so a folder made at either level would be noticed.
        EXPECT_FALSE(std::filesystem::exists(g.folder.file("setup")));
    }
}

// Bounds 0..25 at 4 samples a unit: cells of 10 from -2.5, a 128 x 128
// image over 30 units, the base 10 below the lowest model.
struct ImportedMap {
    // Fills the grid straight from a hand-painted tracer, without a target or the refused write,
    // so that the grid can be looked at afterwards.
    KvRainMapData data {"isle"};
    RainMapTracer tracer;
    static constexpr float BASE = -10.0f;

    explicit ImportedMap(const std::function<int32_t(int32_t x, int32_t y)>& paint)
    {
        EXPECT_TRUE(tracer.layout(128, 128));
        // 128 pixels over 30 units are about 4.27 a unit, a little finer than the 4 samples a unit
        // taken from them.
        tracer.setArea(Vector3 {-2.5f, 0.0f, -2.5f}, 128.0f / 30.0f, 128.0f / 30.0f, BASE);
        ImageBuffer image = blankImage(128, 128);
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x)
                if (const int32_t v = paint(x, y); v > 0)
                    paintHeight(image.row(y) + x * 4, v);
        EXPECT_TRUE(tracer.setSegment(0, 0, std::move(image)));
        EXPECT_TRUE(KvRainMapData::importTracer(data, {0, 0, 0}, {25, 0, 25}, tracer));
    }
};

TEST(RainMapGenerator, TheTopRowsOfTheImageFillTheCellsOfLowestZ)
{
    // A roof 1.5 units up over the image's top third (z below 7.5).
    const ImportedMap map([](int32_t, int32_t y) { return y < 42 ? 11500 : 0; });
    const RainMapGrid& grid = map.data.grid;
    ASSERT_EQ(grid.width, 3);
    ASSERT_EQ(grid.height, 3);
    EXPECT_FLOAT_EQ(grid.origin.x, -2.5f);
    EXPECT_FLOAT_EQ(grid.origin.z, -2.5f);
    EXPECT_EQ(grid.samplesPerUnit, 4);
    for (int32_t col = 0; col < 3; ++col) {
        // A cell of 10 units at 4 samples a unit has 40 x 40 = 1600 samples.
        EXPECT_EQ(grid.hitCount[static_cast<size_t>(col)], 1600) << "row 0, every sample met the roof";
        // Cells with hits take 100 squares each, one after another; a cell without any has -1
        // instead of a start.
        EXPECT_EQ(grid.firstSquare[static_cast<size_t>(col)], col * 100);
        EXPECT_EQ(grid.hitCount[static_cast<size_t>(3 + col)], 0);
        EXPECT_EQ(grid.firstSquare[static_cast<size_t>(6 + col)], -1);
    }
    float height = 0.0f;
    ASSERT_TRUE(grid.sampleAt(1, 0, 4, 9, 3, 3, height));
    EXPECT_FLOAT_EQ(height, 1.5f);
    EXPECT_FALSE(grid.sampleAt(1, 1, 4, 0, 0, 0, height)) << "beyond the roof nothing was met";
    // Storage is taken by the three cells that met the roof: 300 squares of 16 samples.
    EXPECT_EQ(grid.samples.size(), 300u * 16u);
}

TEST(RainMapGenerator, HeightsBeyondWhatSixteenBitsHoldSaturateInsteadOfWrapping)
{
    // 2000 units above the base -10: stored as the highest height, not as
    // a negative one.
    const ImportedMap map([](int32_t, int32_t) { return 2010000; });
    float height = 0.0f;
    ASSERT_TRUE(map.data.grid.sampleAt(0, 0, 0, 0, 0, 0, height));
    EXPECT_FLOAT_EQ(height, 32767.0f / 32.0f);
}

TEST(RainMapGenerator, TheScenesBoundsHoldEveryModelsBoxAndStartInsideOutWithoutOne)
{
    ScopedLogger log;
    test::SceneResources resources {{}, {}, {{"harbour", "scene harbour\n"}}};
    ObjectRepository objects;
    objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    Vector3 low;
    Vector3 high;
    scene->modelBounds(low, high);
    // Low starts above high, so the first box replaces both ends. Without a model the values stay
    // inside out, which the generator refuses as empty.
    EXPECT_EQ(low, (Vector3 {10000.0f, 10000.0f, 10000.0f}));
    EXPECT_EQ(high, (Vector3 {-10000.0f, -10000.0f, -10000.0f}));
    // The cube is 1.4 units across; the lamp has no bounds of its own.
    ASSERT_NE(scene->createModel(Scene::CUBE_MODEL, "near", PoseMatrix::translation({0.0f, 0.0f, 0.0f}), true, 0), nullptr);
    ASSERT_NE(scene->createModel(Scene::CUBE_MODEL, "far", PoseMatrix::translation({20.0f, 5.0f, -3.0f}), true, 0), nullptr);
    // Were the lamp's position counted, the lowest X would be -50 instead of -0.7.
    ASSERT_NE(scene->createModel("lamp", "lamp", PoseMatrix::translation({-50.0f, 0.0f, 0.0f}), true, 0), nullptr);
    scene->modelBounds(low, high);
    EXPECT_NEAR(low.x, -0.7f, 1e-5f);
    EXPECT_NEAR(low.y, -0.7f, 1e-5f);
    // The cube at z -3 reaches 0.7 to each side, so the lowest Z comes from "far" and the highest
    // from "near".
    EXPECT_NEAR(low.z, -3.7f, 1e-5f);
    EXPECT_NEAR(high.x, 20.7f, 1e-5f);
    EXPECT_NEAR(high.y, 5.7f, 1e-5f);
    EXPECT_NEAR(high.z, 0.7f, 1e-5f);
    // Without a renderer there is no rain map to generate into.
    EXPECT_FALSE(scene->generateRainMap());
    EXPECT_EQ(test::loggedTexts(log.get()).back(), "Required rain map for scene [harbour]");
    (void)scene->release();
}

} // namespace
} // namespace kv
