// The shader core on the null device: loading the package into the fixed
// tables and the sets, what a missing package or program does, making
// programs current, the per-draw commit of their constants and shaders, and
// the release of device objects and of everything.
#include "render/resource/shader/ShaderCore.h"

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/resource/shader/Container.h"
#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/resource/shader/MultyShaderVertexDebug.h"
#include "render/resource/shader/MultyShaderWater20.h"
#include "render/resource/shader/ShaderDatabase.h"
#include "render/resource/shader/ShaderPackageKeys.h"
#include "render/resource/shader/ShaderTestPackage.h"
#include "render/device/state/DeviceStateCache.h"
#include "support/NullGfxDevice.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

// Slots 0-22 and 0-29 load as successes without a key when they have no source.
int32_t expectedProgramCount()
{
    const ShaderDatabase database;
    // Each key of the package stands for one program that has to be found, so the key list gives
    // the base of the count.
    auto count = static_cast<int32_t>(listShaderPackageKeys().size());
    for (int32_t slot = 0; slot <= LAST_LOADED_VERTEX_SLOT; ++slot) {
        count += database.vertexSource(slot) == ShaderDatabase::NO_SOURCE ? 1 : 0;
    }
    for (int32_t slot = 0; slot <= LAST_LOADED_PIXEL_SLOT; ++slot) {
        count += database.pixelSource(slot) == ShaderDatabase::NO_SOURCE ? 1 : 0;
    }
    // With the 15809 keys that ShaderPackageKeysTest expects, 12 of the 23 vertex slots and 2 of
    // the 30 pixel slots have no source, which makes 15823.
    return count;
}

// Compares the whole text of a record, so a message that merely contains the text does not count.
bool logHas(Logger& log, const std::string& text)
{
    for (int32_t i = 0; i < log.recordCount(); ++i) {
        if (log.record(i).text == text) {
            return true;
        }
    }
    return false;
}

// Gives the first record with exactly this text, or -1, so that a test can check which message
// follows which.
int32_t logIndexOf(Logger& log, const std::string& text)
{
    for (int32_t i = 0; i < log.recordCount(); ++i) {
        if (log.record(i).text == text) {
            return i;
        }
    }
    return -1;
}

// Wires the core to a state cache over the null device, which records the calls made on it. The
// core is not initialized here: each test chooses the package, or the lack of one, and calls
// initialize itself or through initializeWith.
class ShaderCoreTest : public testing::Test {
protected:
    ShaderCoreTest()
    {
        // The core looks for its package in this folder, so the path has to be set before
        // initialize runs.
        paths.set(PATH_EXECUTABLE_FOLDER, dir.path());
        // An EXPECT is used because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(declarations.allocate(null.device, false));
        cache.reset(null.device, false);
        core.useStateCache(&cache);
    }

    // The package beside the "executable", without the keys given.
    bool initializeWith(const std::set<std::string>& leftOut = {})
    {
        // A package that could not be written gives false just as a failed load does; the tests
        // that expect failure therefore also check the log.
        if (!test::writeTestShaderPackage(dir.file("shaders.0050"), leftOut)) {
            return false;
        }
        return core.initialize(paths, false, true);
    }

    // The order of the members matters: the cache is built on the declarations and the core keeps
    // using the cache, so each is declared after what it relies on and destroyed before it. The
    // logger comes first and outlives them all.
    ScopedLogger log;
    test::TempDir dir;
    PathTable paths;
    test::NullGfxDevice null;
    DXStreamDeclarations declarations;
    DeviceStateCache cache {declarations};
    ShaderCore core;
};

TEST_F(ShaderCoreTest, LoadsEveryProgramOfThePackageIntoTheTablesAndSets)
{
    ASSERT_TRUE(initializeWith()) << log->lastText();
    EXPECT_TRUE(core.initialized());
    EXPECT_TRUE(logHas(log.get(), "Loaded container render shaders from file [" + dir.file("shaders.0050") + "]"));
    // Initialization also writes to the path table: the name of the package it loaded is stored
    // there.
    EXPECT_EQ(paths.get(PATH_SHADER_PACKAGE_NAME), "shaders.0050");
    EXPECT_EQ(core.programCount(), expectedProgramCount());

    struct SetCounts {
        MultyShader* set;
        int32_t vertex;
        int32_t pixel;
    };
    // The vertex count of water-normal is lower than its share of the key list, 315 against 495,
    // because several keys can land in one entry and the later program replaces the earlier. The
    // pixel counts equal the numbers of keys.
    for (const SetCounts& expected : {SetCounts {&core.dynamic(), 13560, 1316}, SetCounts {&core.water(), 270, 43},
             SetCounts {&core.waterNormal(), 315, 45}, SetCounts {&core.vertexDebug(), 40, 1}}) {
        EXPECT_EQ(expected.set->vertexProgramCount(), expected.vertex);
        EXPECT_EQ(expected.set->pixelProgramCount(), expected.pixel);
    }
    // The water-normal entry shared by LMODE 0 and 1 holds the later program.
    MultyShaderWaterNorm20::Setup& water = core.waterNormal().setup();
    // The entry is picked from the setup's fields, so they are cleared first to keep any earlier
    // choice out of the lookup.
    water = {};
    water.water = WATER_LAKE;
    water.light = LIGHT_POINT;
    water.lmode = LMODE_ATTEN;
    ASSERT_NE(core.waterNormal().currentVertexEntry(), nullptr);
    EXPECT_EQ(core.waterNormal().currentVertexEntry()->name(), "vs-waternorm20-lake-+P+A");

    // Vertex slot 0 has no source: it succeeded without a key and holds nothing.
    EXPECT_FALSE(core.vertexProgram(0).hasFlag(ShaderProgram::FLAG_AVAILABLE));
    EXPECT_FALSE(core.vertexProgram(0).hasFlag(ShaderProgram::FLAG_LOADED));
    for (const int32_t slot : {15, 12, 26}) { // ps_2_0, ps_2_a and an effect program
        EXPECT_TRUE(core.pixelProgram(slot).hasFlag(ShaderProgram::FLAG_LOADED)) << slot;
    }
    EXPECT_NE(core.pixelProgram(26).binding(SV_COLOR_MAIN), nullptr);
    // Slot 30 lies past the last pixel slot that is loaded, 29, so it stays empty even with a
    // complete package.
    EXPECT_FALSE(core.pixelProgram(30).hasFlag(ShaderProgram::FLAG_LOADED));
}

// The globals follow the pass's camera: its four matrices, and its three
// placements, of which the second is the camera's own (eye and axes).
TEST_F(ShaderCoreTest, TheGlobalsTakeTheCameraAndItsPlacements)
{
    ShaderCameraMatrices camera;
    camera.viewInverse.at(0, 0) = 0.0f; // turned a quarter: x along -z, z along x
    camera.viewInverse.at(0, 2) = -1.0f;
    camera.viewInverse.at(2, 0) = 1.0f;
    camera.viewInverse.at(2, 2) = 0.0f;
    camera.viewInverse.at(3, 0) = 4.0f; // the eye
    camera.viewInverse.at(3, 1) = 1.5f;
    camera.viewInverse.at(3, 2) = -2.0f;
    camera.view.at(3, 2) = 3.0f;
    camera.viewProjection.at(3, 3) = 0.0f;
    // The time of 2 also yields its inverse, 0.5, which is checked below.
    core.updateGlobals(2.0, &camera);
    const ShaderGlobals& globals = core.globals();
    EXPECT_EQ(globals.viewInverse, camera.viewInverse);
    EXPECT_FLOAT_EQ(globals.time, 2.0f);
    EXPECT_FLOAT_EQ(globals.inverseTime, 0.5f);
    // A placement takes its origin from row 3 of its matrix and its axes from the rows above. The
    // first comes from view, whose row 3 was given z = 3; the second comes from viewInverse, whose
    // row 0 is (0, 0, -1).
    EXPECT_EQ(globals.poses[0].origin, (Vector3{0.0f, 0.0f, 3.0f}));
    EXPECT_EQ(globals.poses[1].origin, (Vector3{4.0f, 1.5f, -2.0f}));
    EXPECT_EQ(globals.poses[1].rotation.row[0], (Vector3{0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(globals.poses[1].rotation.row[2], (Vector3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(globals.poses[2].rotation.row[1], (Vector3{0.0f, 1.0f, 0.0f}));
    // Without a camera they keep what the last one gave.
    core.updateGlobals(3.0, nullptr);
    EXPECT_EQ(core.globals().poses[1].origin, (Vector3{4.0f, 1.5f, -2.0f}));
}

// The second argument asks for the fixed pipeline. No package has been written to the folder, so
// success here also shows that none is looked for.
TEST_F(ShaderCoreTest, FixedPipelineLoadsNothingAndSucceeds)
{
    // Counting the records before the call shows that initialize adds no message, whatever the
    // fixture's constructor may have logged.
    const int32_t before = log->recordCount();
    EXPECT_TRUE(core.initialize(paths, true, true));
    EXPECT_FALSE(core.initialized());
    EXPECT_EQ(log->recordCount(), before) << log->lastText();
    EXPECT_EQ(core.programCount(), 0);
    // Unprepared programs go current and commit without touching the device.
    core.setVertexProgram(6);
    core.setPixelProgram(26);
    // Drops the calls recorded while the fixture was set up, so that a size of zero speaks for the
    // commit alone.
    null.system.log().clear();
    core.commitPrograms(false);
    EXPECT_EQ(null.system.log().size(), 0);
}

// The folder is left empty on purpose, since initializeWith is what would write the package.
TEST_F(ShaderCoreTest, MissingPackageFailsWithItsPath)
{
    EXPECT_FALSE(core.initialize(paths, false, false));
    EXPECT_FALSE(core.initialized());
    EXPECT_TRUE(logHas(log.get(), "Fail to load shaders data package at [" + dir.file("shaders.0050") + "]"))
        << log->lastText();
}

TEST_F(ShaderCoreTest, MissingFixedProgramStopsTheLoad)
{
    // A key is the profile followed directly by the program's name, here ps_2_a and PS_HDR_bloom;
    // the message gives the name without the profile.
    EXPECT_FALSE(initializeWith({"ps_2_aPS_HDR_bloom"}));
    EXPECT_FALSE(core.initialized());
    EXPECT_EQ(log->lastText(), "Can't find shader [PS_HDR_bloom]: update you'r shaders DB");
    // What loaded before stays loaded.
    EXPECT_TRUE(core.pixelProgram(11).hasFlag(ShaderProgram::FLAG_LOADED));
    // A failed load is not rolled back: slot 11 keeps its program while slot 13 was never filled,
    // so a false result can leave the tables partly loaded.
    EXPECT_FALSE(core.pixelProgram(13).hasFlag(ShaderProgram::FLAG_LOADED));
}

TEST_F(ShaderCoreTest, MissingPermutationLogsItsMacros)
{
    EXPECT_FALSE(initializeWith({"vs_2_0vs-dyn20-2+PN"}));
    const int32_t missing = logIndexOf(log.get(), "Can't find shader [vs-dyn20-2+PN]: update you'r shaders DB");
    ASSERT_GE(missing, 0);
    // The defines follow the error directly, so the first is expected in the very next record; the
    // others are only looked for anywhere in the log.
    EXPECT_EQ(logIndexOf(log.get(), "#define GAME_ENGINE_COMPILATION"), missing + 1);
    // These two come from the permutation itself: the 2 in its name is the bone count and the N
    // stands for the normal map.
    EXPECT_TRUE(logHas(log.get(), "#define BONES 2"));
    EXPECT_TRUE(logHas(log.get(), "#define NORMALMAP 1"));
}

// Starts each test with the full package loaded and an empty call log, so the counts cover only
// what the test itself does. Programs are loaded at this point but have no device shaders yet;
// those are created by the first commit.
class LoadedShaderCore : public ShaderCoreTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initializeWith()) << log->lastText();
        null.system.log().clear();
    }

    // Counts the device calls of this name since the log was last cleared.
    int32_t calls(const char* name) { return null.system.log().count(name); }

    MultyShaderDynamic20::Setup& dynamic()
    {
        core.dynamic().setup() = {};
        return core.dynamic().setup();
    }
};

// Vertex and pixel programs are looked up separately from one setup, so either can be missing
// without the other.
TEST_F(LoadedShaderCore, ApplySelectsTheEntriesOfTheSetupOrNone)
{
    struct Case {
        MultyShaderDynamic20::Setup setup;
        bool vertex;
        bool pixel;
        const char* what;
    };
    MultyShaderDynamic20::Setup plain;
    MultyShaderDynamic20::Setup lit;
    lit.bones = 2;
    lit.light = LIGHT_POINT;
    lit.normalmap = NORMALMAP_COMPRESSED;
    MultyShaderDynamic20::Setup occlusion;
    occlusion.parallax = PARALLAX_OCCLUSION;
    MultyShaderDynamic20::Setup skin;
    skin.ambient = AMBIENT_SKIN;
    MultyShaderDynamic20::Setup outside;
    outside.light = LIGHT_POINT;
    outside.specular = SPECULAR_AMAP;
    const Case cases[] = {
        {plain, true, true, "the all-zero combination"},
        {lit, true, true, "a lit, skinned, normal-mapped combination"},
        {occlusion, false, false, "occlusion parallax is never built"},
        {skin, false, false, "AMBIENT_SKIN is never built"},
        {outside, true, false, "SPECULAR_AMAP lies outside the pixel radix; the vertex index clamps it"},
    };
    // The cases run on one core in this order, so the null results of the occlusion case also show
    // that the programs of the lit case before it are dropped and do not stay current.
    for (const Case& c : cases) {
        core.dynamic().setup() = c.setup;
        core.dynamic().apply(core);
        EXPECT_EQ(core.currentVertexProgram() != nullptr, c.vertex) << c.what;
        EXPECT_EQ(core.currentPixelProgram() != nullptr, c.pixel) << c.what;
    }
    core.dynamic().setup() = lit;
    core.dynamic().apply(core);
    // One setup gives two different names: bones matter to the vertex program only, so the 2
    // appears there and not in the pixel name.
    EXPECT_EQ(core.currentVertexProgram()->name(), "vs-dyn20-2+PN");
    EXPECT_EQ(core.currentPixelProgram()->name(), "ps-dyn20+PN");
}

TEST_F(LoadedShaderCore, SlotsOutsideTheTablesMakeNoneCurrent)
{
    // Valid programs are made current first, so the nulls checked at the end can only come from
    // the refused slots. A bad slot is logged and clears what was current.
    core.setPixelProgram(26);
    core.setVertexProgram(6);
    EXPECT_EQ(core.setPixelProgram(39), nullptr);
    EXPECT_EQ(log->lastText(), "No pixel program at slot 39");
    EXPECT_EQ(core.setVertexProgram(-1), nullptr);
    EXPECT_EQ(log->lastText(), "No vertex program at slot -1");
    EXPECT_EQ(core.currentPixelProgram(), nullptr);
    EXPECT_EQ(core.currentVertexProgram(), nullptr);
}

TEST_F(LoadedShaderCore, APixelProgramAfterNoneResetsTheTextureCoordinateIndices)
{
    // Every stage gets index 0 first, so that the reset to its own number is visible on stages 1
    // to 7.
    for (int32_t stage = 0; stage < 8; ++stage) {
        cache.setStageState(stage, CSS_TEXCOORDINDEX, 0);
    }
    // No pixel program is current in a freshly loaded core, so this call is the change from none
    // to one that triggers the reset.
    core.setPixelProgram(26);
    for (int32_t stage = 0; stage < 8; ++stage) {
        EXPECT_EQ(cache.pendingStageState(stage, CSS_TEXCOORDINDEX), stage);
    }
    // A deliberately different value on one stage would be overwritten by 3 if the next program
    // caused another reset.
    cache.setStageState(3, CSS_TEXCOORDINDEX, 0);
    core.setPixelProgram(27); // follows a program: the indices stay
    EXPECT_EQ(cache.pendingStageState(3, CSS_TEXCOORDINDEX), 0);
}

TEST_F(LoadedShaderCore, TheFirstCommitUploadsEveryBindingAndLaterOnesOnlyChanges)
{
    core.dynamic().setup() = {};
    core.dynamic().apply(core);
    ShaderProgram* vertex = core.currentVertexProgram();
    ShaderProgram* pixel = core.currentPixelProgram();
    // The shaders are created here and not at loading, and every binding is sent because the
    // device has not yet received any of them.
    core.commitPrograms(false);
    EXPECT_EQ(calls("createVertexShader"), 1);
    EXPECT_EQ(calls("createPixelShader"), 1);
    EXPECT_GT(calls("setVertexShaderConstantF"), 0);
    EXPECT_GT(calls("setPixelShaderConstantF"), 0);
    EXPECT_TRUE(vertex->hasFlag(ShaderProgram::FLAG_BOUND));
    // The commit does not set the shaders on the device itself; it leaves them pending in the
    // cache, which sends them with its own commit.
    EXPECT_NE(cache.pendingVertexShader(), nullptr);
    EXPECT_NE(cache.pendingPixelShader(), nullptr);

    null.system.log().clear();
    core.commitPrograms(false);
    EXPECT_EQ(null.system.log().size(), 0) << "nothing changed";

    // Setting a binding compares with the value it holds. It starts out as identity, so this
    // changes nothing and marks nothing dirty.
    vertex->binding(SV_WORLD_VIEW_PROJECTION)->setMatrix(GfxMatrix::identity(), MATRIX_PLAIN);
    EXPECT_FALSE(vertex->binding(SV_WORLD_VIEW_PROJECTION)->dirty()) << "the value it had";
    GfxMatrix moved;
    moved.at(3, 0) = 2.0f;
    vertex->binding(SV_WORLD_VIEW_PROJECTION)->setMatrix(moved, MATRIX_PLAIN);
    // Only the vertex program has a dirty binding now, so the pixel constants are not sent again.
    core.commitPrograms(false);
    EXPECT_GT(calls("setVertexShaderConstantF"), 0);
    EXPECT_EQ(calls("setPixelShaderConstantF"), 0);

    // Making the same program current again keeps it bound.
    core.dynamic().apply(core);
    // Had the flag been lost, the next commit would have to send every binding again although the
    // device still holds them.
    EXPECT_TRUE(pixel->hasFlag(ShaderProgram::FLAG_BOUND));
}

TEST_F(LoadedShaderCore, ACacheThatForgotItsShadersGetsTheBoundProgramsAgain)
{
    core.setVertexProgram(6);
    core.setPixelProgram(26);
    core.commitPrograms(false);
    // After this the cache no longer knows which shaders are set, although both programs still
    // count as bound in the core. The next commit has to notice that and set them again.
    cache.forgetBindings();
    null.system.log().clear();
    core.commitPrograms(false);
    EXPECT_NE(cache.pendingVertexShader(), nullptr);
    EXPECT_NE(cache.pendingPixelShader(), nullptr);
    EXPECT_GT(calls("setPixelShaderConstantF"), 0) << "every binding again: another draw may have changed them";
    // The shader objects themselves survived, so they are set again and not created a second time.
    EXPECT_EQ(calls("createPixelShader"), 0);
}

TEST_F(LoadedShaderCore, WithoutACurrentPixelProgramNothingIsCommitted)
{
    core.setVertexProgram(6);
    // Even a forced commit does nothing while no pixel program is current.
    core.commitPrograms(true);
    EXPECT_EQ(null.system.log().size(), 0);
    // A pixel program alone commits only when forced (the batch's effect draws).
    core.resetState();
    core.setPixelProgram(26);
    core.commitPrograms(false);
    EXPECT_EQ(null.system.log().size(), 0);
    core.commitPrograms(true);
    EXPECT_EQ(calls("createPixelShader"), 1);
    EXPECT_EQ(calls("createVertexShader"), 0);
}

TEST_F(LoadedShaderCore, ReleasedDeviceObjectsComeBackAtTheNextCommit)
{
    core.setVertexProgram(6);
    core.setPixelProgram(26);
    core.commitPrograms(false);
    // The release gives up the device shaders but keeps the loaded code, so nothing has to be read
    // from the package again.
    core.releaseDeviceObjects();
    for (ShaderProgram* program : {&core.vertexProgram(6), &core.pixelProgram(26)}) {
        EXPECT_TRUE(program->hasFlag(ShaderProgram::FLAG_LOADED));
        EXPECT_FALSE(program->hasFlag(ShaderProgram::FLAG_CREATED));
    }
    // The cache must let go of the shader as well, or it would keep a pointer to an object that is
    // gone.
    EXPECT_EQ(cache.pendingVertexShader(), nullptr);
    null.system.log().clear();
    // The programs stayed current through the release, so one commit is enough to create their
    // shaders again without selecting them anew.
    core.commitPrograms(false);
    EXPECT_EQ(calls("createVertexShader"), 1);
    EXPECT_EQ(calls("createPixelShader"), 1);
    EXPECT_TRUE(core.vertexProgram(6).hasFlag(ShaderProgram::FLAG_CREATED));
}

TEST_F(LoadedShaderCore, AShaderTheDeviceRefusesDisablesItsProgramUntilItIsLoadedAgain)
{
    // Only the next creation is scripted to fail. A second attempt would succeed and be counted,
    // so the zero at the end shows that the program is skipped and not merely failing again.
    null.system.script().failNext("createPixelShader", GFX_ERR_OUT_OF_VIDEO_MEMORY);
    core.setPixelProgram(26);
    core.commitPrograms(true);
    EXPECT_EQ(log->lastText(), std::string("Cannot create pixel shader [PS_PP_BLACKWHITE]: ")
            + gfxResultText(GFX_ERR_OUT_OF_VIDEO_MEMORY))
        << "the result's description, not its name";
    // Clearing the loaded flag is what keeps later commits away from this program, though it stays
    // in its slot.
    EXPECT_FALSE(core.pixelProgram(26).hasFlag(ShaderProgram::FLAG_LOADED));
    EXPECT_EQ(cache.pendingPixelShader(), nullptr);
    null.system.log().clear();
    core.commitPrograms(true);
    EXPECT_EQ(calls("createPixelShader"), 0) << "later commits skip it";
}

TEST_F(LoadedShaderCore, ReleaseAllEmptiesTheSetsAndForgetsTheCurrentPrograms)
{
    core.dynamic().setup() = {};
    core.dynamic().apply(core);
    core.releaseAll();
    EXPECT_EQ(core.currentVertexProgram(), nullptr);
    EXPECT_EQ(core.currentPixelProgram(), nullptr);
    EXPECT_EQ(core.dynamic().vertexProgramCount(), 0);
    EXPECT_EQ(core.vertexDebug().pixelProgramCount(), 0);
    // The package, the sets and the fixed tables are all emptied, so the core has to be
    // initialized again before it can draw.
    EXPECT_EQ(core.package().count(), 0);
    EXPECT_FALSE(core.pixelProgram(26).hasFlag(ShaderProgram::FLAG_LOADED));
    core.commitPrograms(true); // nothing current, nothing to touch
    // The log was last cleared in SetUp and no program was committed since, so neither the release
    // nor this commit had a device object to touch.
    EXPECT_EQ(null.system.log().size(), 0);
}

} // namespace
} // namespace kv
