// The shader core on the GL device: a surface drawn through the dynamic
// set's programs, made current by apply, its constants set through their
// bindings and sent by the per-draw commit.
#include "render/resource/shader/ShaderCore.h"

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/shader/ShaderPackageDeviceTest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace kv {
namespace {

using namespace platform;

// Position, normal, coordinates and binormal: what the unskinned model
// surface programs read.
struct PlainSurfaceVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float bx, by, bz;
};

// Tests built on this draw with the programs that are current in the core, so a test applies a set
// and sets its constants before calling drawSquare. The fixture adds the three device objects such
// a draw needs on top of the device, cache and loaded core of its base.
class ShaderCorePixelTest : public test::ShaderPackageDeviceTest {
protected:
    void TearDown() override
    {
        // The three objects belong to the device, so they are destroyed while it still exists; the
        // base TearDown then releases the core before the device goes.
        buffer.reset();
        surfaceDeclaration.reset();
        picture.reset();
        ShaderPackageDeviceTest::TearDown();
    }

    // The square -1..1 in the plane z = 0.5, coordinates 0..1 from its top left.
    void drawSquare()
    {
        // The offsets follow PlainSurfaceVertex: three floats take 12 bytes and two take 8, giving
        // 0, 12, 24 and 32 with a stride of 44. A field added to the struct has to be mirrored
        // here.
        const std::vector<GfxVertexElement> elements {
            {0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
            {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
            {0, 24, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0},
            {0, 32, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_BINORMAL, 0},
        };
        ASSERT_EQ(device->createVertexDeclaration(elements, &surfaceDeclaration), GFX_OK);
        // Four corners in strip order, top left, top right, bottom left, bottom right, make the
        // two triangles drawn below.
        const PlainSurfaceVertex strip[] = {
            {-1, 1, 0.5f, 0, 0, -1, 0, 0, 0, 1, 0},
            {1, 1, 0.5f, 0, 0, -1, 1, 0, 0, 1, 0},
            {-1, -1, 0.5f, 0, 0, -1, 0, 1, 0, 1, 0},
            {1, -1, 0.5f, 0, 0, -1, 1, 1, 0, 1, 0},
        };
        ASSERT_EQ(device->createVertexBuffer(sizeof(strip), GFX_USAGE_WRITEONLY, GFX_POOL_DEFAULT, &buffer), GFX_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->lock(0, sizeof(strip), &data, 0), GFX_OK);
        std::memcpy(data, strip, sizeof(strip));
        ASSERT_EQ(buffer->unlock(), GFX_OK);
        ASSERT_EQ(device->beginScene(), GFX_OK);
        // Without culling the winding of the strip does not matter, and without the depth test the
        // caller need only clear the colour target.
        cache.setRenderState(CRS_CULLMODE, GFX_CULL_NONE);
        cache.setRenderState(CRS_ZENABLE, 0);
        // The order matters: commitPrograms leaves its shaders pending in the cache, and the cache
        // commit after it passes them on together with the render states.
        core.commitPrograms(false);
        cache.commit();
        ASSERT_EQ(device->setVertexDeclaration(surfaceDeclaration.get()), GFX_OK);
        ASSERT_EQ(device->setStreamSource(0, buffer.get(), 0, sizeof(PlainSurfaceVertex)), GFX_OK);
        EXPECT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);
        ASSERT_EQ(device->endScene(), GFX_OK);
    }

    // Red on the left, blue on the right.
    void makePicture()
    {
        ASSERT_EQ(device->createTexture(2, 1, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &picture), GFX_OK);
        GfxLockedRect locked;
        ASSERT_EQ(picture->lockRect(0, &locked, nullptr, 0), GFX_OK);
        const uint32_t texels[2] = {0xFFFF0000u, 0xFF0000FFu};
        // The picture is a single row, so one copy of 8 bytes fills it and the pitch of the lock
        // plays no part.
        std::memcpy(locked.bits, texels, sizeof(texels));
        ASSERT_EQ(picture->unlockRect(0), GFX_OK);
    }

    std::unique_ptr<GfxVertexDeclaration> surfaceDeclaration;
    std::unique_ptr<GfxVertexBuffer> buffer;
    std::unique_ptr<GfxTexture> picture;
};

TEST_F(ShaderCorePixelTest, ASurfaceDrawnThroughTheDynamicSetCoversItsPlaceInItsColours)
{
    MultyShaderDynamic20::Setup& setup = core.dynamic().setup();
    // Clearing the setup first leaves ambient as the one non-zero choice, which is what the names
    // ending in [B] reflect.
    setup = {};
    setup.ambient = AMBIENT_BASE;
    core.dynamic().apply(core);
    ShaderProgram* vertex = core.currentVertexProgram();
    ShaderProgram* pixel = core.currentPixelProgram();
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(vertex->name(), "vs-dyn20-[B]");
    EXPECT_EQ(pixel->name(), "ps-dyn20[B]");

    // Half the view's size, in its middle.
    GfxMatrix half;
    half.at(0, 0) = 0.5f;
    half.at(1, 1) = 0.5f;
    ASSERT_NE(vertex->binding(SV_WORLD_VIEW_PROJECTION), nullptr);
    vertex->binding(SV_WORLD_VIEW_PROJECTION)->setMatrix(half, MATRIX_PLAIN);
    // This binding may be absent from the program, in which case the step is skipped; the bindings
    // asserted around it must exist.
    if (VertexData* tiling = vertex->binding(SV_TT0))
        tiling->setValues(1.0f, 1.0f, 0.0f, 0.0f);
    ASSERT_NE(pixel->binding(SV_COLOR_AMBIENT), nullptr);
    // White ambient light leaves the colours of the picture as they are, so the probes can expect
    // pure red and blue.
    pixel->binding(SV_COLOR_AMBIENT)->setValues(1.0f, 1.0f, 1.0f, 1.0f);
    makePicture();
    const VertexData* diffuse = pixel->binding(SV_DIFFUSE_MAP);
    ASSERT_NE(diffuse, nullptr);
    // The register the program assigned to its diffuse map is the sampler stage, so the texture
    // goes there and not to an assumed stage 0.
    const int32_t stage = diffuse->registers()[0];
    ASSERT_EQ(device->setTexture(stage, picture.get()), GFX_OK);
    // Point sampling keeps the two texels apart; a linear filter would blend red into blue across
    // the enlarged picture.
    EXPECT_EQ(device->setSamplerState(stage, GFX_SAMP_MINFILTER, GFX_TEXF_POINT), GFX_OK);
    EXPECT_EQ(device->setSamplerState(stage, GFX_SAMP_MAGFILTER, GFX_TEXF_POINT), GFX_OK);

    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    drawSquare();
    // The points suit a 640 by 480 view: halved, the square covers x 160 to 480 and y 120 to 360,
    // so 240 and 400 fall in its two halves and the other four points miss it.
    const struct {
        int32_t x, y;
        uint32_t colour;
        const char* what;
    } probes[] = {
        {240, 240, 0xFFFF0000u, "the left half of the square"},
        {400, 240, 0xFF0000FFu, "the right half"},
        {80, 240, 0xFF000000u, "left of the square"},
        {560, 240, 0xFF000000u, "right of it"},
        {320, 60, 0xFF000000u, "above it"},
        {320, 420, 0xFF000000u, "below it"},
    };
    // The call needs this-> because the local variable pixel hides the fixture's method of that
    // name.
    for (const auto& probe : probes)
        EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(probe.x, probe.y), probe.colour) << probe.what;
}

} // namespace
} // namespace kv
