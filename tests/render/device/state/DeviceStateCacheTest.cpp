// The device state cache on the null device: what applyDefaults sends and in
// which order, that nothing is sent twice, and the rules of the commit.
#include "core/log/Logger.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/mesh/MeshBufferDevice.h"
#include "platform/gfx/shader/GfxShaderAssembler.h"
#include "render/device/state/DeviceStateCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;

class DeviceStateCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(declarations.allocate(null.device, false));
        cache.reset(null.device, false);
        cache.applyDefaults(false);
        null.calls().clear();
    }
    // The calls of the given names the device received since the last clear.
    std::vector<std::string> sent(const std::vector<std::string>& names)
    {
        std::vector<std::string> texts = null.calls().texts(names);
        null.calls().clear();
        return texts;
    }

    ScopedLogger log;
    test::MeshBufferDevice null;
    DXStreamDeclarations declarations;
    DeviceStateCache cache{declarations};
};

TEST_F(DeviceStateCacheTest, ACommitWithoutChangesSendsNothing)
{
    cache.commit();
    EXPECT_EQ(null.calls().size(), 0);
    cache.setRenderState(CRS_CULLMODE, GFX_CULL_CCW); // the value the device has
    cache.setSamplerState(3, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR);
    cache.setTransform(CT_WORLD, GfxMatrix::identity());
    cache.commit();
    EXPECT_EQ(null.calls().size(), 0);
}

TEST_F(DeviceStateCacheTest, DefaultsGoOutInTheTablesOrder)
{
    cache.reset(null.device, false);
    cache.applyDefaults(true);
    std::vector<std::string> expected;
    for (const CachedRenderStateRow& row : CACHED_RENDER_STATES) {
        if (row.hasDefault)
            expected.push_back("setRenderState(" + std::to_string(row.state) + ", " +
                std::to_string(row.defaultValue) + ")");
    }
    std::vector<std::string> renderStates = null.calls().texts({"setRenderState"});
    // The states applyDefaults sets on the device itself come first.
    ASSERT_EQ(expected.size(), 38u);
    ASSERT_EQ(renderStates.size(), 17 + expected.size());
    EXPECT_EQ(renderStates[15], "setRenderState(161, 1)"); // multisampling, as the settings ask
    renderStates.erase(renderStates.begin(), renderStates.begin() + 17);
    EXPECT_EQ(renderStates, expected);
    EXPECT_EQ(null.device->renderState(GFX_RS_FOGSTART), FOG_DEFAULT_DISTANCE_BITS);
    EXPECT_EQ(gfxStateFloat(null.device->renderState(GFX_RS_FOGEND)), 100.0f);
    // 16 samplers of 10 states and the 3 set directly.
    EXPECT_EQ(null.calls().count("setSamplerState"), 16 * 13);
    EXPECT_EQ(null.device->samplerState(15, GFX_SAMP_MIPFILTER), GFX_TEXF_LINEAR);
}

TEST_F(DeviceStateCacheTest, StagesTheDeviceLacksAreRefusedAndNotSentAgain)
{
    cache.reset(null.device, false);
    cache.applyDefaults(false);
    // Stages 8-15 are sent once and refused by a device of 8 stages.
    int32_t refused = 0;
    for (const GfxCall& call : null.calls().calls()) {
        if (call.name == "setTextureStageState" && call.args[0] >= GFX_MAX_TEXTURE_STAGES)
            ++refused;
    }
    EXPECT_EQ(refused, 8 * CACHED_STAGE_STATE_COUNT);
    null.calls().clear();
    cache.commit();
    EXPECT_EQ(null.calls().size(), 0);
}

TEST_F(DeviceStateCacheTest, ShadersReadTextureCoordinatesByStageUnlessTheFixedPipelineDraws)
{
    std::vector<uint8_t> bytecode;
    std::string errors;
    ASSERT_TRUE(GfxShaderAssembler::assemble("pass.vsh", "vs_2_0\ndcl_position v0\nmov oPos, v0\n", &bytecode,
        &errors)) << errors;
    std::unique_ptr<GfxVertexShader> shader;
    ASSERT_EQ(null.device->createVertexShader(bytecode, &shader), GFX_OK);
    null.calls().clear();
    cache.setStageState(1, CSS_TEXCOORDINDEX, 3);
    cache.setStageState(1, CSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    cache.setStageState(2, CSS_TEXCOORDINDEX, 5);
    GfxVertexShader* marker = shader.get();
    cache.setVertexShader(marker);
    cache.commit();
    EXPECT_EQ(null.calls().texts({"setTextureStageState"}),
        (std::vector<std::string> {"setTextureStageState(1, 11, 1)", "setTextureStageState(2, 11, 2)"}));
    cache.setVertexShader(nullptr);
    cache.commit();
    null.calls().clear();

    cache.reset(null.device, true);
    cache.applyDefaults(false);
    cache.setVertexShader(marker);
    cache.setStageState(1, CSS_TEXCOORDINDEX, 3);
    null.calls().clear();
    cache.commit();
    EXPECT_EQ(null.calls().texts({"setTextureStageState"}),
        (std::vector<std::string> {"setTextureStageState(1, 11, 3)"}));
    cache.setVertexShader(nullptr);
    cache.commit();
}

TEST_F(DeviceStateCacheTest, DeclarationNoneSendsANullDeclaration)
{
    cache.setDeclaration(2);
    cache.commit();
    cache.setDeclaration(VERTEX_FORMAT_NONE);
    cache.commit();
    const std::vector<std::string> calls = sent({"setVertexDeclaration"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0], "setVertexDeclaration(0)");
    EXPECT_EQ(calls[1], "setVertexDeclaration(0)");
    EXPECT_EQ(null.device->state().declaration(), nullptr);
}

TEST_F(DeviceStateCacheTest, ARefusedDeclarationIsLoggedWithItsFormatsTitle)
{
    // Declarations of another device are refused by this one.
    test::MeshBufferDevice other;
    DXStreamDeclarations foreign;
    ASSERT_TRUE(foreign.allocate(other.device, false));
    DeviceStateCache strange{foreign};
    strange.reset(null.device, false);
    strange.applyDefaults(false);
    strange.setDeclaration(47);
    strange.commit();
    EXPECT_EQ(log->lastText(), "Can't set vertex stream declaration [2+LMC+Bump+Weights]");
}

TEST_F(DeviceStateCacheTest, AnUnchangedLightIsNotSentAgainButItsSwitchIs)
{
    GfxLight light;
    light.type = GFX_LIGHT_POINT;
    light.range = 10.0f;
    cache.setLight(2, light);
    cache.enableLight(2, true);
    cache.commit();
    EXPECT_EQ(sent({"setLight", "lightEnable"}), (std::vector<std::string> {"setLight(2, 1)", "lightEnable(2, 1)"}));
    cache.setLight(2, light);
    cache.enableLight(2, false);
    cache.commit();
    EXPECT_EQ(sent({"setLight", "lightEnable"}), (std::vector<std::string> {"lightEnable(2, 0)"}));
}

TEST_F(DeviceStateCacheTest, StreamIndicesMaterialAndTransformsGoOnceEach)
{
    std::unique_ptr<GfxVertexBuffer> buffer;
    std::unique_ptr<GfxIndexBuffer> indices;
    ASSERT_EQ(null.device->createVertexBuffer(64, GFX_USAGE_WRITEONLY, GFX_POOL_MANAGED, &buffer), GFX_OK);
    ASSERT_EQ(null.device->createIndexBuffer(64, GFX_USAGE_WRITEONLY, GFX_FORMAT_INDEX16, GFX_POOL_MANAGED, &indices),
        GFX_OK);
    GfxMaterial material;
    material.power = 8.0f;
    GfxMatrix world;
    world.at(3, 0) = 2.0f;
    null.calls().clear();
    for (int32_t pass = 0; pass < 2; ++pass) {
        cache.setStreamSource(buffer.get(), 32);
        cache.setIndices(indices.get());
        cache.setMaterial(material);
        cache.setTransform(CT_WORLD, world);
        cache.commit();
    }
    EXPECT_EQ(null.calls().count("setStreamSource"), 1);
    EXPECT_EQ(null.calls().count("setIndices"), 1);
    EXPECT_EQ(null.calls().count("setMaterial"), 1);
    EXPECT_EQ(null.calls().count("setTransform"), 1);
    EXPECT_EQ(null.device->transform(GFX_TS_WORLD), world);
    // A forget makes the next commit send what is pending again.
    cache.forget();
    cache.setStreamSource(buffer.get(), 32);
    null.calls().clear();
    cache.commit();
    EXPECT_EQ(null.calls().count("setStreamSource"), 1);
    EXPECT_GT(null.calls().count("setSamplerState"), 0);
}

TEST_F(DeviceStateCacheTest, AllOnesIsAValueLikeAnyOtherAfterAForget)
{
    // White is all ones, as a blend factor or a border colour: the device
    // must hear it whatever it held when the cache forgot.
    for (const uint32_t held : {0x80808080u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(held);
        ASSERT_EQ(null.device->setRenderState(GFX_RS_BLENDFACTOR, held), GFX_OK);
        ASSERT_EQ(null.device->setSamplerState(2, GFX_SAMP_BORDERCOLOR, held), GFX_OK);
        cache.forget();
        cache.setRenderState(CRS_BLENDFACTOR, 0xFFFFFFFFu);
        cache.setSamplerState(2, GFX_SAMP_BORDERCOLOR, 0xFFFFFFFFu);
        cache.commit();
        EXPECT_EQ(null.device->renderState(GFX_RS_BLENDFACTOR), 0xFFFFFFFFu);
        EXPECT_EQ(null.device->samplerState(2, GFX_SAMP_BORDERCOLOR), 0xFFFFFFFFu);
        // Known now: not sent again.
        null.calls().clear();
        cache.setRenderState(CRS_BLENDFACTOR, 0xFFFFFFFFu);
        cache.commit();
        EXPECT_EQ(null.calls().count("setRenderState"), 0);
    }
}

// A commit looks through the render states only when one changed since the
// last: every change still reaches the device, a change undone before the
// commit sends nothing, and a forget makes the next commit send again.
TEST_F(DeviceStateCacheTest, EveryRenderStateChangeBetweenCommitsReachesTheDevice)
{
    const struct {
        const char* what;
        std::vector<uint32_t> set; // CRS_LIGHTING values set before the commit
        bool forgetFirst;
        int32_t sends; // -1: after a forget every known state goes again
        uint32_t held;
    } steps[] = {
        {"switched on", {1}, false, 1, 1},
        {"off and on again before the commit", {0, 1}, false, 0, 1},
        {"the same value again", {1}, false, 0, 1},
        {"switched off", {0}, false, 1, 0},
        {"after a forget, the value the cache already had", {0}, true, -1, 0},
        {"nothing changed since", {}, false, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.forgetFirst) {
            ASSERT_EQ(null.device->setRenderState(GFX_RS_LIGHTING, 1), GFX_OK);
            cache.forget();
        }
        for (const uint32_t value : step.set)
            cache.setRenderState(CRS_LIGHTING, value);
        null.calls().clear();
        cache.commit();
        if (step.sends >= 0) {
            EXPECT_EQ(null.calls().count("setRenderState"), step.sends);
        }
        EXPECT_EQ(null.device->renderState(GFX_RS_LIGHTING), step.held);
    }
}

// A commit visits only the stages and transform slots set since the last:
// whichever ones changed between two commits, the lowest stage and the
// highest alike, reach the device at the second, in ascending order.
TEST_F(DeviceStateCacheTest, StagesAndTransformsChangedBetweenCommitsReachTheDevice)
{
    const struct {
        const char* what;
        std::vector<int32_t> stages; // set in this order
        std::vector<int32_t> slots;
        bool undo; // each set back to the value the device holds before the commit
    } steps[] = {
        {"the first stage and slot", {0}, {CT_VIEW}, false},
        {"the last stage and slot", {15}, {CT_WORLD}, false},
        {"several, set out of order", {15, 0, 7, 8}, {CT_WORLD, CT_PROJECTION, CT_TEXTURE0 + 7}, false},
        {"a stage the device lacks", {12}, {CT_TEXTURE0}, false},
        {"changed and undone", {4, 15}, {CT_WORLD}, true},
        {"nothing", {}, {}, false},
    };
    // The values the device holds before each step.
    const auto setBack = [this](const std::vector<int32_t>& stages, const std::vector<int32_t>& slots) {
        for (const int32_t stage : stages) {
            cache.setSamplerState(stage, GFX_SAMP_MAXMIPLEVEL, 0);
            cache.setStageState(stage, CSS_CONSTANT, 0);
        }
        for (const int32_t slot : slots)
            cache.setTransform(slot, GfxMatrix::identity());
    };
    uint32_t round = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ++round;
        std::vector<int32_t> stages = step.stages;
        std::vector<int32_t> slots = step.slots;
        GfxMatrix matrix;
        matrix.at(3, 0) = static_cast<float>(round);
        for (const int32_t stage : stages) {
            cache.setSamplerState(stage, GFX_SAMP_MAXMIPLEVEL, round);
            cache.setStageState(stage, CSS_CONSTANT, round);
        }
        for (const int32_t slot : slots)
            cache.setTransform(slot, matrix);
        if (step.undo) {
            setBack(stages, slots);
            stages.clear();
            slots.clear();
        }
        null.calls().clear();
        cache.commit();

        std::sort(stages.begin(), stages.end());
        std::sort(slots.begin(), slots.end());
        std::vector<std::string> samplers;
        std::vector<std::string> textureStages;
        for (const int32_t stage : stages) {
            samplers.push_back("setSamplerState(" + std::to_string(stage) + ", " +
                std::to_string(GFX_SAMP_MAXMIPLEVEL) + ", " + std::to_string(round) + ")");
            textureStages.push_back("setTextureStageState(" + std::to_string(stage) + ", " +
                std::to_string(GFX_TSS_CONSTANT) + ", " + std::to_string(round) + ")");
        }
        EXPECT_EQ(null.calls().texts({"setSamplerState"}), samplers);
        EXPECT_EQ(null.calls().texts({"setTextureStageState"}), textureStages);
        std::vector<double> sentSlots;
        for (const GfxCall& call : null.calls().calls()) {
            if (call.name == "setTransform")
                sentSlots.push_back(call.args[0]);
        }
        std::vector<double> expectedSlots;
        for (const int32_t slot : slots) {
            const auto state = slot == CT_VIEW ? GFX_TS_VIEW
                : slot == CT_PROJECTION       ? GFX_TS_PROJECTION
                : slot == CT_WORLD            ? GFX_TS_WORLD
                                              : static_cast<GfxTransformState>(GFX_TS_TEXTURE0 + slot - CT_TEXTURE0);
            expectedSlots.push_back(state);
            EXPECT_EQ(null.device->transform(state), matrix) << slot;
        }
        EXPECT_EQ(sentSlots, expectedSlots);
        // Set back for the next step; known to the device now.
        setBack(stages, slots);
        cache.commit();
    }
}

TEST_F(DeviceStateCacheTest, TheFixedPipelineSendsTheOneStageStateThatDiffers)
{
    // The fixed passes write whole stages at every draw: each state that
    // differs alone from the device's, in the first, a middle and the last
    // stage, is sent alone, and a stage written again unchanged sends nothing.
    cache.reset(null.device, true);
    cache.applyDefaults(false);
    const auto writeRow = [this](int32_t stage, uint32_t base) {
        for (int32_t state = 0; state < CACHED_STAGE_STATE_COUNT; ++state)
            cache.setStageState(stage, static_cast<CachedStageState>(state), base + static_cast<uint32_t>(state));
    };
    for (const int32_t stage : {0, 5, DeviceStateCache::STAGE_COUNT - 1}) {
        SCOPED_TRACE(stage);
        writeRow(stage, 100);
        cache.commit();
        null.calls().clear();
        writeRow(stage, 100);
        cache.commit();
        EXPECT_EQ(sent({"setTextureStageState"}), std::vector<std::string> {});
        for (int32_t state = 0; state < CACHED_STAGE_STATE_COUNT; ++state) {
            SCOPED_TRACE(state);
            writeRow(stage, 100);
            cache.setStageState(stage, static_cast<CachedStageState>(state), 7);
            cache.commit();
            EXPECT_EQ(sent({"setTextureStageState"}),
                (std::vector<std::string> {"setTextureStageState(" + std::to_string(stage) + ", " +
                    std::to_string(CACHED_STAGE_STATES[static_cast<size_t>(state)]) + ", 7)"}));
            // Back to the row, as the next draw writes it.
            writeRow(stage, 100);
            cache.commit();
            null.calls().clear();
        }
    }
}

TEST_F(DeviceStateCacheTest, WithoutADeviceNothingIsSent)
{
    DeviceStateCache idle{declarations};
    idle.applyDefaults(false);
    idle.setRenderState(CRS_LIGHTING, 1);
    idle.commit();
    EXPECT_EQ(null.calls().size(), 0);
}

} // namespace
} // namespace kv
