// A caster's shadow on a receiving surface, drawn by the shadow programs of
// the default shader package on the GL device: the receiver reads the shadow
// texture only inside its caster's slot, and the shadow fades with the
// receiver's distance from the light.
#include "render/pass/element/ElementLight.h"
#include "render/pass/element/ElementPasses.h"
#include "render/pass/shadow/ShadowAtlas.h"
#include "render/pass/shadow/ShadowItem.h"

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "render/device/DeviceMatrix.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderPackageDeviceTest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace kv {
namespace {

using namespace platform;

constexpr int32_t SHADOW_VERTEX = 17;
constexpr int32_t SHADOW_PIXEL = 16;
// Two square slots side by side, 32 texels each.
constexpr int32_t ATLAS_WIDTH = 64;
constexpr int32_t ATLAS_HEIGHT = 32;

struct ReceiverVertex {
    float x, y, z;
    float u, v;
};

class ShadowedElementPixelTest : public test::ShaderPackageDeviceTest {
protected:
    void TearDown() override
    {
        buffer.reset();
        receiverDeclaration.reset();
        atlas.reset();
        ShaderPackageDeviceTest::TearDown();
    }

    // The atlas: the left slot wholly covered by its caster, the right one
    // by a caster in its middle half only.
    void makeAtlas()
    {
        ASSERT_EQ(device->createTexture(ATLAS_WIDTH, ATLAS_HEIGHT, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &atlas),
            GFX_OK);
        GfxLockedRect locked;
        ASSERT_EQ(atlas->lockRect(0, &locked, nullptr, 0), GFX_OK);
        for (int32_t y = 0; y < ATLAS_HEIGHT; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
            for (int32_t x = 0; x < ATLAS_WIDTH; ++x) {
                const bool left = x < ATLAS_WIDTH / 2;
                const bool middle = x >= 40 && x < 56 && y >= 8 && y < 24;
                row[x] = left || middle ? 0xFFFFFFFFu : 0x00000000u;
            }
        }
        ASSERT_EQ(atlas->unlockRect(0), GFX_OK);
    }

    static ShadowAtlasSlot slot(int32_t index)
    {
        ShadowAtlasSlot made;
        made.size = 32;
        made.index = index;
        made.u = index == 0 ? 0.0f : 0.5f;
        made.v = 0.0f;
        made.width = 0.5f;
        made.height = 1.0f;
        return made;
    }

    // An item in `slotIndex` of a light that shines along +z from the world's
    // origin; `spread` scales world x and y into the slot's clip space.
    static ShadowItem item(int32_t slotIndex, float spread, float depthRange)
    {
        ShadowItem made;
        made.takeSlot(slot(slotIndex));
        made.direction = {0.0f, 0.0f, 1.0f};
        made.eye = {0.0f, 0.0f, 0.0f};
        made.depthRange = depthRange;
        made.weight = 1.0f;
        Matrix4 light;
        light.m[0][0] = spread;
        light.m[1][1] = spread;
        light.m[3][3] = 1.0f;
        made.projection = light * made.slotMatrix();
        return made;
    }

    // The receiver, the square -1..1 filling the view over a white floor,
    // placed in the world by `world`, shadowed by `caster`.
    void drawReceiver(const ShadowCaster& caster, const GfxMatrix& world)
    {
        ShaderProgram* vertex = core.setVertexProgram(SHADOW_VERTEX);
        ShaderProgram* pixel = core.setPixelProgram(SHADOW_PIXEL);
        ASSERT_NE(vertex, nullptr);
        ASSERT_NE(pixel, nullptr);
        GfxMatrix identity;
        ASSERT_NE(vertex->binding(SV_WORLD_VIEW_PROJECTION), nullptr);
        vertex->binding(SV_WORLD_VIEW_PROJECTION)->setMatrix(identity, MATRIX_PLAIN);
        ASSERT_NE(vertex->binding(SV_WORLD), nullptr);
        vertex->binding(SV_WORLD)->setMatrix(world, MATRIX_PLAIN);
        setShadowConstants(*vertex, *pixel, caster, 0.0f);
        const VertexData* shadowMap = pixel->binding(SV_DIFFUSE_MAP);
        ASSERT_NE(shadowMap, nullptr);
        const int32_t stage = shadowMap->registers()[0];
        makeAtlas();
        ASSERT_EQ(device->setTexture(stage, atlas.get()), GFX_OK);
        EXPECT_EQ(device->setSamplerState(stage, GFX_SAMP_MINFILTER, GFX_TEXF_POINT), GFX_OK);
        EXPECT_EQ(device->setSamplerState(stage, GFX_SAMP_MAGFILTER, GFX_TEXF_POINT), GFX_OK);

        const std::vector<GfxVertexElement> elements {
            {0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
            {0, 12, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0},
        };
        ASSERT_EQ(device->createVertexDeclaration(elements, &receiverDeclaration), GFX_OK);
        const ReceiverVertex strip[] = {
            {-1, 1, 0.5f, 0, 0},
            {1, 1, 0.5f, 1, 0},
            {-1, -1, 0.5f, 0, 1},
            {1, -1, 0.5f, 1, 1},
        };
        ASSERT_EQ(device->createVertexBuffer(sizeof(strip), GFX_USAGE_WRITEONLY, GFX_POOL_DEFAULT, &buffer), GFX_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->lock(0, sizeof(strip), &data, 0), GFX_OK);
        std::memcpy(data, strip, sizeof(strip));
        ASSERT_EQ(buffer->unlock(), GFX_OK);

        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), GFX_OK);
        ASSERT_EQ(device->beginScene(), GFX_OK);
        cache.setRenderState(CRS_CULLMODE, GFX_CULL_NONE);
        cache.setRenderState(CRS_ZENABLE, 0);
        cache.setRenderState(CRS_ALPHABLENDENABLE, 1);
        cache.setRenderState(CRS_SRCBLEND, GFX_BLEND_SRCALPHA);
        cache.setRenderState(CRS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        core.commitPrograms(false);
        cache.commit();
        ASSERT_EQ(device->setVertexDeclaration(receiverDeclaration.get()), GFX_OK);
        ASSERT_EQ(device->setStreamSource(0, buffer.get(), 0, sizeof(ReceiverVertex)), GFX_OK);
        EXPECT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);
        ASSERT_EQ(device->endScene(), GFX_OK);
    }

    int32_t brightness(int32_t x, int32_t y)
    {
        const uint32_t colour = pixel(x, y);
        return static_cast<int32_t>(((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF));
    }

    std::unique_ptr<GfxVertexDeclaration> receiverDeclaration;
    std::unique_ptr<GfxVertexBuffer> buffer;
    std::unique_ptr<GfxTexture> atlas;
};

constexpr int32_t LIT = 3 * 255;

TEST_F(ShadowedElementPixelTest, AReceiverBeyondItsCastersSlotMeetsNoNeighboursShadow)
{
    // The right slot spans the middle half of the receiver (world x and y
    // within +-0.5); its caster the middle quarter (+-0.25).
    const ShadowItem right = item(1, 2.0f, 0.0f);
    GfxMatrix world;
    drawReceiver(right.casterRecord(nullptr), world);
    const struct {
        int32_t x, y;
        bool shadowed;
        const char* what;
    } probes[] = {
        {320, 240, true, "under the caster"},
        {200, 240, false, "inside the slot beside the caster"},
        {100, 240, false, "left of the slot, where the left slot's caster lies"},
        {560, 240, false, "right of the slot, where the texture wraps to the left slot"},
        {320, 60, false, "above the slot"},
        {320, 420, false, "below the slot"},
    };
    for (const auto& probe : probes) {
        const int32_t value = brightness(probe.x, probe.y);
        if (probe.shadowed)
            EXPECT_LT(value, LIT / 4) << probe.what;
        else
            EXPECT_GT(value, LIT - 12) << probe.what;
    }
}

TEST_F(ShadowedElementPixelTest, TheShadowFadesWithTheReceiversDistanceFromTheLight)
{
    // The left slot's caster covers the whole receiver, which leans away
    // from the light: 1 unit from it at its left edge, 3 at its right.
    const ShadowItem left = item(0, 0.5f, 1.0f);
    GfxMatrix world;
    world.at(0, 2) = 1.0f;
    world.at(2, 2) = 0.0f;
    world.at(3, 2) = 2.0f;
    // The shadow reaches offset + depth = 3 units; power 2.
    ElementLightShadow parameters;
    parameters.power = 2.0f;
    parameters.offset = 2.0f;
    drawReceiver(left.casterRecord(&parameters), world);
    // 1 - (distance / 3)^2 of darkness along the receiver.
    const struct {
        int32_t x;
        float distance;
    } probes[] = {{40, 1.125f}, {160, 1.5f}, {320, 2.0f}, {480, 2.5f}, {600, 2.875f}};
    int32_t previous = -1;
    for (const auto& probe : probes) {
        const float darkness = 1.0f - (probe.distance / 3.0f) * (probe.distance / 3.0f);
        const int32_t expected = static_cast<int32_t>(LIT * (1.0f - darkness));
        const int32_t value = brightness(probe.x, 240);
        EXPECT_NEAR(value, expected, 24) << "at distance " << probe.distance;
        EXPECT_GT(value, previous) << "lighter farther from the light";
        previous = value;
    }
}

} // namespace
} // namespace kv
