/*
 * Drives a graphics device that records its calls, checks their arguments and keeps state, and
 * compares its answers with what a renderer would rely on. Each test gets a fresh system and a 64
 * by 32 windowed device from the fixture, makes calls, then reads back result codes, device state
 * or the system's log. The script attached to the device injects failures and lost-device states,
 * so error paths can be run on demand. Tables of cases run against one device in order, so a case
 * that opens a scene closes it again before the next one starts.
 */
#include "VertexFormats.h"
#include "platform/gfx/null/NullSystem.h"
#include "support/NullGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace kv::platform {
namespace {

// Members are destroyed in reverse order: the declaration and buffer go first, then the device,
// and last the system that created it and holds the log. A new member that depends on the device
// belongs below `owned`.
class NullDeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes gtest skip the test body, so tests may use `device` without
        // checking it for null.
        ASSERT_EQ(system.createDevice(0, GFX_DEVICE_HAL, GFX_CREATE_SOFTWARE_VERTEXPROCESSING, test::windowedPresent(64, 32),
                      &owned),
            GFX_OK);
        // The raw pointer reaches the members tests need beyond the generic interface, such as the
        // script and the draw counter. It owns nothing and dangles once `owned` is reset.
        device = static_cast<NullDevice*>(owned.get());
        // Drops whatever device creation recorded, so a test that compares the whole log sees only
        // its own calls.
        system.log().clear();
    }

    // A triangle list of `vertices` position-only vertices, bound and ready.
    void bindPositions(int32_t vertices)
    {
        // One position is three 4-byte floats, hence 12 bytes a vertex: bindPositions(6) makes a
        // 72-byte buffer. Draw range checks depend on this size together with the stride of 12 set
        // below.
        ASSERT_EQ(device->createVertexBuffer(vertices * 12, GFX_USAGE_WRITEONLY, GFX_POOL_DEFAULT, &buffer), GFX_OK);
        ASSERT_EQ(device->createVertexDeclaration({{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0}},
                      &declaration),
            GFX_OK);
        ASSERT_EQ(device->setVertexDeclaration(declaration.get()), GFX_OK);
        ASSERT_EQ(device->setStreamSource(0, buffer.get(), 0, 12), GFX_OK);
    }

    // Holds the call log, which stays readable after a test destroys the device.
    NullSystem system;
    std::unique_ptr<GfxDevice> owned;
    NullDevice* device = nullptr;
    // Filled by bindPositions and kept here because the device's bindings do not keep a resource
    // alive; a local in the helper would be unbound as soon as the helper returned.
    std::unique_ptr<GfxVertexBuffer> buffer;
    std::unique_ptr<GfxVertexDeclaration> declaration;
};

TEST_F(NullDeviceTest, RecordsEveryCallWithItsArgumentsInOrder)
{
    EXPECT_EQ(GFX_OK, device->beginScene());
    EXPECT_EQ(GFX_OK, device->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF102030, 1.0f, 0));
    // Render states are 32-bit integers, so a float travels as its bit pattern: 2.5f is
    // 0x40200000, which the log shows as 1075838976.
    EXPECT_EQ(GFX_OK, device->setRenderState(GFX_RS_FOGSTART, gfxFloatState(2.5f)));
    EXPECT_EQ(GFX_OK, device->setSamplerState(3, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR));
    EXPECT_EQ(GFX_OK, device->setTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_MODULATE));
    EXPECT_EQ(GFX_OK, device->lightEnable(2, true));
    EXPECT_EQ(GFX_OK, device->endScene());
    // A rectangle passed by pointer is recorded as its four numbers, whereas the null rectangle
    // list given to clear leaves no argument in the text.
    const GfxRect source {0, 0, 32, 16};
    EXPECT_EQ(GFX_OK, device->present(&source));

    // Arguments are logged as plain decimal numbers: the two clear flags combine to 3, the colour
    // 0xFF102030 becomes 4279246896, and true becomes 1. Changing the log's number formatting
    // breaks this comparison.
    const std::vector<std::string> expected {
        "beginScene()",
        "clear(0, 3, 4279246896, 1, 0)",
        "setRenderState(36, 1075838976)",
        "setSamplerState(3, 6, 2)",
        "setTextureStageState(1, 1, 4)",
        "lightEnable(2, 1)",
        "endScene()",
        "present(0, 0, 32, 16)",
    };
    EXPECT_EQ(system.log().texts(), expected);
    EXPECT_EQ(device->presentCount(), 1);
    // The getter returns the stored bits, and converting them back must give the original float.
    EXPECT_FLOAT_EQ(gfxStateFloat(device->renderState(GFX_RS_FOGSTART)), 2.5f);
}

TEST_F(NullDeviceTest, ResourcesAreNamedByTheirIdInRecordedCalls)
{
    std::unique_ptr<GfxTexture> texture;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    // Ids come back as double, so the expected text casts to int first; std::to_string on a double
    // would add decimals such as "7.000000".
    const double id = nullIdOf(texture.get());
    // Zero stands for a null resource in the log, so a real id must be above it or the two
    // setTexture entries could not be told apart.
    ASSERT_GT(id, 0);
    EXPECT_EQ(GFX_OK, device->setTexture(0, texture.get()));
    EXPECT_EQ(GFX_OK, device->setTexture(0, nullptr));
    // Passing a name filters the log, which keeps the createTexture entry out of the comparison.
    EXPECT_EQ(system.log().texts({"setTexture"}),
        (std::vector<std::string> {"setTexture(0, " + std::to_string(static_cast<int>(id)) + ")", "setTexture(0, 0)"}));
}

TEST_F(NullDeviceTest, ScriptedFailuresHitTheNamedCallsAndRunOut)
{
    // One scripted failure: the call name given to the script, the result it must return, how many
    // times in a row, and a function that makes exactly one such call.
    struct Case {
        const char* call;
        GfxResult result;
        int32_t times;
        std::function<GfxResult(NullDevice&)> run;
    };
    const Case cases[] = {
        {"createVertexBuffer", GFX_ERR_OUT_OF_VIDEO_MEMORY, 2,
            [](NullDevice& d) {
                std::unique_ptr<GfxVertexBuffer> vb;
                const GfxResult r = d.createVertexBuffer(64, GFX_USAGE_WRITEONLY, GFX_POOL_DEFAULT, &vb);
                // The output pointer is filled exactly when the call succeeds, so a caller never
                // gets a buffer along with an error.
                EXPECT_EQ(vb != nullptr, gfxSucceeded(r));
                return r;
            }},
        {"createTexture", GFX_ERR_OUT_OF_VIDEO_MEMORY, 1,
            [](NullDevice& d) {
                std::unique_ptr<GfxTexture> t;
                return d.createTexture(16, 16, 0, 0, GFX_FORMAT_DXT1, GFX_POOL_DEFAULT, &t);
            }},
        {"createIndexBuffer", GFX_ERR_INVALID_CALL, 1,
            [](NullDevice& d) {
                std::unique_ptr<GfxIndexBuffer> ib;
                return d.createIndexBuffer(64, GFX_USAGE_WRITEONLY, GFX_FORMAT_INDEX16, GFX_POOL_DEFAULT, &ib);
            }},
        {"beginScene", GFX_ERR_DEVICE_LOST, 1,
            [](NullDevice& d) {
                const GfxResult r = d.beginScene();
                // Only a successful begin opens a scene. It is closed at once because present is
                // refused inside a scene, and the present case runs next on the same device.
                if (gfxSucceeded(r)) {
                    EXPECT_EQ(GFX_OK, d.endScene());
                }
                return r;
            }},
        {"present", GFX_ERR_DRIVER_INTERNAL_ERROR, 3, [](NullDevice& d) { return d.present(nullptr); }},
    };
    for (const Case& c : cases) {
        // Tags failures with the call name, including those raised by expectations inside the
        // case's function.
        SCOPED_TRACE(c.call);
        // Arms the script for the next `times` calls of that name. For createVertexBuffer with 2,
        // the loop sees two out-of-memory results and the call after the loop succeeds.
        device->script().failNext(c.call, c.result, c.times);
        for (int32_t i = 0; i < c.times; ++i) {
            EXPECT_EQ(c.run(*device), c.result);
        }
        // One call more than was scripted must work again, which proves that the failure count is
        // used up and leaves nothing behind for the next case.
        EXPECT_EQ(c.run(*device), GFX_OK);
    }
}

TEST_F(NullDeviceTest, AllocationFallsBackWhenTheScriptRefusesThePool)
{
    // The renderer retries DEFAULT, then MANAGED, then SYSTEMMEM; the null
    // device refuses the first two and the third succeeds.
    device->script().failNext("createVertexBuffer", GFX_ERR_OUT_OF_VIDEO_MEMORY, 2);
    std::unique_ptr<GfxVertexBuffer> vb;
    const GfxPool pools[] = {GFX_POOL_DEFAULT, GFX_POOL_MANAGED, GFX_POOL_SYSTEMMEM};
    // Starts as an error, so the assertion after the loop passes only if some attempt really
    // succeeded.
    GfxResult result = GFX_ERR_INVALID_CALL;
    for (GfxPool pool : pools) {
        // Asks for 1,310,700 bytes each time; only the pool changes between attempts, so the
        // outcome depends on the script alone.
        result = device->createVertexBuffer(65535 * 20, GFX_USAGE_WRITEONLY, pool, &vb);
        if (gfxSucceeded(result)) {
            break;
        }
    }
    ASSERT_EQ(result, GFX_OK);
    // The pool stored in the buffer shows which attempt made it: two refusals use up DEFAULT and
    // MANAGED, leaving SYSTEMMEM.
    EXPECT_EQ(vb->desc().pool, GFX_POOL_SYSTEMMEM);
    // Each scripted refusal leaves its own "failed" entry in the log, so the count equals the
    // number of refused attempts.
    EXPECT_EQ(system.log().count("failed"), 2);
}

TEST_F(NullDeviceTest, LostDeviceCannotPresentOrResetUntilItMayBeReset)
{
    // Picks a value other than the default, so that the check after the reset can tell restored
    // defaults from a state that was merely kept.
    ASSERT_EQ(device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE), GFX_OK);
    device->script().setCooperativeLevel(GFX_ERR_DEVICE_LOST);
    EXPECT_EQ(device->testCooperativeLevel(), GFX_ERR_DEVICE_LOST);
    EXPECT_EQ(device->present(nullptr), GFX_ERR_DEVICE_LOST);
    // Reset is refused as long as the level is DEVICE_LOST. A caller has to poll
    // testCooperativeLevel until it reports DEVICE_NOT_RESET before trying again.
    EXPECT_EQ(device->reset(test::windowedPresent(64, 32)), GFX_ERR_DEVICE_LOST);
    // Drawing calls go on harmlessly while the device is lost.
    EXPECT_EQ(device->beginScene(), GFX_OK);
    EXPECT_EQ(device->endScene(), GFX_OK);

    // From this level a reset is accepted, and the reset itself brings the level back to GFX_OK
    // without further help from the script.
    device->script().setCooperativeLevel(GFX_ERR_DEVICE_NOT_RESET);
    EXPECT_EQ(device->testCooperativeLevel(), GFX_ERR_DEVICE_NOT_RESET);
    ASSERT_EQ(device->reset(test::windowedPresent(128, 96)), GFX_OK);
    EXPECT_EQ(device->testCooperativeLevel(), GFX_OK);
    // A successful reset puts render states back to their defaults and rebuilds the back buffer
    // and viewport at the new 128 by 96 size, so callers must set their own states again.
    EXPECT_EQ(device->renderState(GFX_RS_CULLMODE), GFX_CULL_CCW);
    EXPECT_EQ(device->backBuffer()->desc().width, 128);
    EXPECT_EQ(device->viewport().height, 96);
    EXPECT_EQ(device->present(nullptr), GFX_OK);
}

TEST_F(NullDeviceTest, DefaultsOfANewDevice)
{
    struct Case {
        GfxRenderState state;
        uint32_t value;
    };
    // These values are what a state cache may assume right after creation or reset; a changed
    // default would make such a cache skip a call that is needed.
    const Case cases[] = {
        {GFX_RS_ZENABLE, GFX_ZB_TRUE}, {GFX_RS_CULLMODE, GFX_CULL_CCW}, {GFX_RS_ZFUNC, GFX_CMP_LESSEQUAL},
        {GFX_RS_SRCBLEND, GFX_BLEND_ONE}, {GFX_RS_DESTBLEND, GFX_BLEND_ZERO}, {GFX_RS_COLORWRITEENABLE, 15},
        {GFX_RS_FOGEND, gfxFloatState(1.0f)}, {GFX_RS_LIGHTING, 1}, {GFX_RS_BLENDFACTOR, 0xFFFFFFFF},
        {GFX_RS_STENCILMASK, 0xFFFFFFFF}, {GFX_RS_ALPHAFUNC, GFX_CMP_ALWAYS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device->renderState(c.state), c.value) << c.state;
    }
    // Only stage 0 starts enabled. Stage 1 is checked as disabled, and each stage's coordinate
    // index starts as its own number, shown here with stage 5.
    EXPECT_EQ(device->textureStageState(0, GFX_TSS_COLOROP), GFX_TOP_MODULATE);
    EXPECT_EQ(device->textureStageState(1, GFX_TSS_COLOROP), GFX_TOP_DISABLE);
    EXPECT_EQ(device->textureStageState(5, GFX_TSS_TEXCOORDINDEX), 5u);
    EXPECT_EQ(device->samplerState(15, GFX_SAMP_ADDRESSU), GFX_TADDRESS_WRAP);
    EXPECT_EQ(device->samplerState(0, GFX_SAMP_MAXANISOTROPY), 1u);
    EXPECT_EQ(device->viewport(), (GfxViewport {0, 0, 64, 32, 0.0f, 1.0f}));

    // The default of the depth test depends on the present parameters: without an automatic depth
    // buffer, a reset leaves it off instead of on and there is no depth surface to fetch.
    GfxPresentParameters noDepth = test::windowedPresent(64, 32);
    noDepth.enableAutoDepthStencil = false;
    ASSERT_EQ(device->reset(noDepth), GFX_OK);
    EXPECT_EQ(device->renderState(GFX_RS_ZENABLE), GFX_ZB_FALSE);
    EXPECT_EQ(device->depthStencilSurface(), nullptr);
}

TEST_F(NullDeviceTest, InvalidRequestsAreRefused)
{
    // A second system and device supply a texture that is valid in itself but belongs elsewhere.
    // Both are declared before the texture, so they are destroyed after it.
    NullSystem other;
    std::unique_ptr<GfxDevice> otherDevice;
    ASSERT_EQ(other.createDevice(0, GFX_DEVICE_HAL, 0, test::windowedPresent(8, 8), &otherDevice), GFX_OK);
    std::unique_ptr<GfxTexture> foreign;
    ASSERT_EQ(otherDevice->createTexture(4, 4, 1, 0, GFX_FORMAT_A8, GFX_POOL_MANAGED, &foreign), GFX_OK);
    GfxPresentParameters noDepth = test::windowedPresent(8, 8);
    noDepth.enableAutoDepthStencil = false;
    // D24X8 has depth bits but no stencil bits, so the reset itself succeeds and only a stencil
    // clear has nothing to work on.
    GfxPresentParameters noStencil = test::windowedPresent(8, 8);
    noStencil.autoDepthStencilFormat = GFX_FORMAT_D24X8;

    struct Case {
        const char* what;
        std::function<GfxResult(NullDevice&)> run;
    };
    // Each entry breaks one rule and must return GFX_ERR_INVALID_CALL. They share a device, and
    // the cases that reset it to 8 by 8 come late, after those that count on the 64 by 32 target.
    const Case cases[] = {
        {"zero-length vertex buffer", [](NullDevice& d) {
             std::unique_ptr<GfxVertexBuffer> b;
             return d.createVertexBuffer(0, 0, GFX_POOL_DEFAULT, &b);
         }},
        {"32-bit indices", [](NullDevice& d) {
             std::unique_ptr<GfxIndexBuffer> b;
             return d.createIndexBuffer(64, 0, GFX_FORMAT_INDEX32, GFX_POOL_DEFAULT, &b);
         }},
        {"dynamic managed buffer", [](NullDevice& d) {
             std::unique_ptr<GfxVertexBuffer> b;
             return d.createVertexBuffer(64, GFX_USAGE_DYNAMIC, GFX_POOL_MANAGED, &b);
         }},
        {"texture above the maximum size", [](NullDevice& d) {
             std::unique_ptr<GfxTexture> t;
             return d.createTexture(8192, 8, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &t);
         }},
        {"more levels than the chain has", [](NullDevice& d) {
             std::unique_ptr<GfxTexture> t;
             // An 8 by 8 texture has four levels, of size 8, 4, 2 and 1, so asking for five is one
             // too many.
             return d.createTexture(8, 8, 5, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &t);
         }},
        {"render-target texture outside the default pool", [](NullDevice& d) {
             std::unique_ptr<GfxTexture> t;
             return d.createTexture(8, 8, 1, GFX_USAGE_RENDERTARGET, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &t);
         }},
        {"compressed render target", [](NullDevice& d) {
             std::unique_ptr<GfxSurface> s;
             return d.createRenderTarget(8, 8, GFX_FORMAT_DXT1, GFX_MULTISAMPLE_NONE, 0, false, &s);
         }},
        {"depth buffer of a colour format", [](NullDevice& d) {
             std::unique_ptr<GfxSurface> s;
             return d.createDepthStencilSurface(8, 8, GFX_FORMAT_A8R8G8B8, GFX_MULTISAMPLE_NONE, 0, &s);
         }},
        {"offscreen surface in the default pool", [](NullDevice& d) {
             std::unique_ptr<GfxSurface> s;
             return d.createOffscreenPlainSurface(8, 8, GFX_FORMAT_A8R8G8B8, GFX_POOL_DEFAULT, &s);
         }},
        {"viewport beyond the target", [](NullDevice& d) { return d.setViewport({60, 0, 8, 8, 0, 1}); }},
        {"viewport depth range reversed", [](NullDevice& d) { return d.setViewport({0, 0, 8, 8, 1, 0}); }},
        {"unknown render state", [](NullDevice& d) { return d.setRenderState(static_cast<GfxRenderState>(3), 1); }},
        {"sampler 16", [](NullDevice& d) { return d.setSamplerState(16, GFX_SAMP_ADDRESSU, 1); }},
        {"texture stage 8", [](NullDevice& d) { return d.setTextureStageState(8, GFX_TSS_COLOROP, 1); }},
        {"light 8", [](NullDevice& d) { return d.lightEnable(8, true); }},
        {"transform slot 5", [](NullDevice& d) { return d.setTransform(static_cast<GfxTransformState>(5), {}); }},
        {"end without begin", [](NullDevice& d) { return d.endScene(); }},
        {"begin twice", [](NullDevice& d) {
             EXPECT_EQ(GFX_OK, d.beginScene());
             // The refused second begin leaves the first scene open, which is why the endScene
             // after it still succeeds.
             const GfxResult r = d.beginScene();
             EXPECT_EQ(GFX_OK, d.endScene());
             return r;
         }},
        {"present inside a scene", [](NullDevice& d) {
             EXPECT_EQ(GFX_OK, d.beginScene());
             const GfxResult r = d.present(nullptr);
             EXPECT_EQ(GFX_OK, d.endScene());
             return r;
         }},
        {"draw outside a scene", [](NullDevice& d) { return d.drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 1); }},
        {"draw without declaration", [](NullDevice& d) {
             // Opens a scene first so that the missing declaration is what gets refused; outside a
             // scene the draw would return the same error for another reason.
             EXPECT_EQ(GFX_OK, d.beginScene());
             const GfxResult r = d.drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 1);
             EXPECT_EQ(GFX_OK, d.endScene());
             return r;
         }},
        {"foreign texture", [&foreign](NullDevice& d) { return d.setTexture(0, foreign.get()); }},
        {"render target that is no render target", [&foreign](NullDevice& d) {
             return d.setRenderTarget(0, foreign->surfaceLevel(0));
         }},
        {"second render target", [](NullDevice& d) { return d.setRenderTarget(1, d.backBuffer()); }},
        {"clear of a missing depth buffer", [noDepth](NullDevice& d) {
             // The reset must succeed, as the expectation checks; the result under test is that of
             // the clear which follows.
             EXPECT_EQ(GFX_OK, d.reset(noDepth));
             return d.clear(0, nullptr, GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
         }},
        {"clear of a missing stencil", [noStencil](NullDevice& d) {
             EXPECT_EQ(GFX_OK, d.reset(noStencil));
             return d.clear(0, nullptr, GFX_CLEAR_STENCIL, 0, 1.0f, 0);
         }},
        {"clear rects missing", [](NullDevice& d) { return d.clear(2, nullptr, GFX_CLEAR_TARGET, 0, 1.0f, 0); }},
        {"back buffer of a format the adapter lacks", [](NullDevice& d) {
             GfxPresentParameters p = test::windowedPresent(8, 8);
             p.backBufferFormat = GFX_FORMAT_R5G6B5;
             return d.reset(p);
         }},
        {"multisampling with a copied back buffer", [](NullDevice& d) {
             GfxPresentParameters p = test::windowedPresent(8, 8);
             p.multiSampleType = GFX_MULTISAMPLE_4;
             return d.reset(p);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(*device), GFX_ERR_INVALID_CALL) << c.what;
    }
}

TEST_F(NullDeviceTest, DrawsReachOnlyVerticesAndIndicesThatExist)
{
    // Six vertices, numbered 0 to 5, are the limit against which the cases below are worked out.
    bindPositions(6);
    std::unique_ptr<GfxIndexBuffer> indices;
    ASSERT_EQ(device->createIndexBuffer(6 * 2, 0, GFX_FORMAT_INDEX16, GFX_POOL_MANAGED, &indices), GFX_OK);
    void* data = nullptr;
    // Offset 0 and size 0 lock the whole buffer, so all 12 bytes of index data may be written.
    ASSERT_EQ(indices->lock(0, 0, &data, 0), GFX_OK);
    // Indices equal their own positions, so base vertex plus start index gives the first vertex
    // reached: base 3 with indices 0 to 2 reads vertices 3 to 5.
    const uint16_t values[] = {0, 1, 2, 3, 4, 5};
    std::memcpy(data, values, sizeof(values));
    ASSERT_EQ(indices->unlock(), GFX_OK);
    ASSERT_EQ(device->setIndices(indices.get()), GFX_OK);
    // One scene spans all cases, because a draw outside a scene is refused whatever its range.
    ASSERT_EQ(device->beginScene(), GFX_OK);

    struct Case {
        const char* what;
        std::function<GfxResult(NullDevice&)> run;
        GfxResult expected;
        // Whether it counts as a draw: refused and empty ones do not.
        bool counted = false;
    };
    // A list of n triangles needs 3n vertices and a strip n + 2. Two list triangles from vertex 1
    // would read 1 to 6, one too far, while a strip of four uses exactly six. Indexed draws are
    // checked twice: base 1 turns index 5 into vertex 6, and two triangles from start index 3 need
    // indices up to position 8 when the buffer has six.
    const Case cases[] = {
        {"both triangles", [](NullDevice& d) { return d.drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 2); }, GFX_OK, true},
        {"one past the end", [](NullDevice& d) { return d.drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 1, 2); },
            GFX_ERR_INVALID_CALL},
        {"strip of four", [](NullDevice& d) { return d.drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 4); }, GFX_OK, true},
        {"zero primitives", [](NullDevice& d) { return d.drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 0); }, GFX_OK},
        {"indexed, base 0", [](NullDevice& d) {
             return d.drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 0, 6, 0, 2);
         }, GFX_OK, true},
        {"indexed, base vertex pushes index 5 past the end", [](NullDevice& d) {
             return d.drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 1, 0, 6, 3, 1);
         }, GFX_ERR_INVALID_CALL},
        {"indexed, base vertex moves the first triangle in range", [](NullDevice& d) {
             return d.drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 3, 0, 3, 0, 1);
         }, GFX_OK, true},
        {"indexed, negative base vertex below zero", [](NullDevice& d) {
             return d.drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, -1, 0, 3, 0, 1);
         }, GFX_ERR_INVALID_CALL},
        {"indexed, beyond the index buffer", [](NullDevice& d) {
             return d.drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 0, 6, 3, 2);
         }, GFX_ERR_INVALID_CALL},
        {"unknown primitive type", [](NullDevice& d) {
             return d.drawPrimitive(static_cast<GfxPrimitiveType>(9), 0, 1);
         }, GFX_ERR_INVALID_CALL},
    };
    for (const Case& c : cases) {
        // The counter keeps growing over the device's life, so each case compares the difference.
        // An empty draw returns GFX_OK but does not count.
        const int64_t before = device->drawCount();
        EXPECT_EQ(c.run(*device), c.expected) << c.what;
        EXPECT_EQ(device->drawCount() - before, c.counted ? 1 : 0) << c.what;
    }
    EXPECT_EQ(GFX_OK, device->endScene());
}

TEST_F(NullDeviceTest, BufferLocksAreOneAtATimeAndInsideTheBuffer)
{
    std::unique_ptr<GfxVertexBuffer> vb;
    ASSERT_EQ(device->createVertexBuffer(100, GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY, GFX_POOL_DEFAULT, &vb), GFX_OK);
    void* data = nullptr;
    // 90 + 20 is 110, past the 100-byte end. A refused lock leaves the output pointer as it was,
    // here null.
    EXPECT_EQ(vb->lock(90, 20, &data, 0), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(vb->lock(-1, 0, &data, 0), GFX_ERR_INVALID_CALL);
    ASSERT_EQ(vb->lock(40, 0, &data, GFX_LOCK_DISCARD), GFX_OK);
    EXPECT_TRUE(vb->isLocked());
    void* second = nullptr;
    // A held lock blocks any second one, even at another offset and with the no-overwrite flag.
    EXPECT_EQ(vb->lock(0, 0, &second, GFX_LOCK_NOOVERWRITE), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(vb->unlock(), GFX_OK);
    // Locks and unlocks must pair up; an unlock with nothing locked is an error rather than a
    // no-op.
    EXPECT_EQ(vb->unlock(), GFX_ERR_INVALID_CALL);
    // Refused locks are recorded too: the first entry is the out-of-range one, written as id,
    // offset, size and flags, without the output pointer.
    EXPECT_EQ(system.log().texts({"lock"}).front(), "lock(" + std::to_string(static_cast<int>(nullIdOf(vb.get())))
            + ", 90, 20, 0)");
    EXPECT_EQ(system.log().last("lock")->args.back(), GFX_LOCK_NOOVERWRITE);
}

TEST_F(NullDeviceTest, TextureLevelsLockWithTheirFormatsPitch)
{
    struct Case {
        GfxFormat format;
        int32_t size;
        int32_t level;
        int32_t pitch;
    };
    // Pitch is the level's width times the bytes per pixel, with no padding: 10 pixels of R8G8B8
    // give 30. Level 2 of a 64-wide texture is 16 pixels, so 64 bytes at 4 each. DXT formats count
    // rows of 4 by 4 blocks: 64 pixels are 16 blocks of 8 bytes for DXT1, and the 2-pixel level 5
    // of DXT5 still takes one whole 16-byte block.
    const Case cases[] = {
        {GFX_FORMAT_A8R8G8B8, 64, 0, 256}, {GFX_FORMAT_A8R8G8B8, 64, 2, 64}, {GFX_FORMAT_R8G8B8, 10, 0, 30},
        {GFX_FORMAT_L8, 16, 1, 8}, {GFX_FORMAT_DXT1, 64, 0, 128}, {GFX_FORMAT_DXT5, 64, 5, 16},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GfxTexture> texture;
        // A level count of 0 asks for the full chain, which makes level 5 of the 64-pixel texture
        // available.
        ASSERT_EQ(device->createTexture(c.size, c.size, 0, 0, c.format, GFX_POOL_MANAGED, &texture), GFX_OK);
        GfxLockedRect locked;
        ASSERT_EQ(texture->lockRect(c.level, &locked, nullptr, 0), GFX_OK);
        EXPECT_EQ(locked.pitch, c.pitch) << gfxFormatInfo(c.format).name << " level " << c.level;
        EXPECT_NE(locked.bits, nullptr);
        EXPECT_EQ(texture->unlockRect(c.level), GFX_OK);
    }
    std::unique_ptr<GfxTexture> dxt;
    ASSERT_EQ(device->createTexture(16, 16, 1, 0, GFX_FORMAT_DXT1, GFX_POOL_MANAGED, &dxt), GFX_OK);
    GfxLockedRect locked;
    // Compressed data can only be addressed in whole 4 by 4 blocks, so a left edge of 2 is refused
    // while a rectangle with all its edges on multiples of 4 is accepted.
    const GfxRect unaligned {2, 0, 8, 4};
    EXPECT_EQ(dxt->lockRect(0, &locked, &unaligned, 0), GFX_ERR_INVALID_CALL);
    const GfxRect aligned {4, 4, 8, 8};
    ASSERT_EQ(dxt->lockRect(0, &locked, &aligned, 0), GFX_OK);
    EXPECT_EQ(dxt->unlockRect(0), GFX_OK);
    // This texture was made with a single level, so level 1 does not exist.
    EXPECT_EQ(dxt->lockRect(1, &locked, nullptr, 0), GFX_ERR_INVALID_CALL);
}

TEST_F(NullDeviceTest, ClearTouchesOnlyTheViewportAndReadsBackThroughSystemMemory)
{
    // Fills the whole target with black first, giving the later checks a known colour outside the
    // small viewport.
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->setViewport({8, 4, 16, 8, 0.0f, 1.0f}), GFX_OK);
    // With no rectangles given, the clear covers the viewport only: x from 8 to 23 and y from 4 to
    // 11.
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFFFF0000, 1.0f, 0), GFX_OK);
    std::unique_ptr<GfxSurface> copy;
    // The copy has the same size as the back buffer and lives in system memory, where its pixels
    // can be locked and read.
    ASSERT_EQ(device->createOffscreenPlainSurface(64, 32, GFX_FORMAT_X8R8G8B8, GFX_POOL_SYSTEMMEM, &copy), GFX_OK);
    ASSERT_EQ(device->getRenderTargetData(device->backBuffer(), copy.get()), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(copy->lockRect(&locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
    // Rows are stepped by the reported pitch rather than by width times 4, and memcpy reads the
    // value without relying on the pointer's alignment.
    auto pixel = [&locked](int x, int y) {
        uint32_t value = 0;
        std::memcpy(&value, locked.bits + y * locked.pitch + x * 4, 4);
        return value;
    };
    // The first two points are opposite corners just inside the viewport; the other three lie one
    // pixel beyond its left, right and bottom edges, so an off-by-one in the clear shows up.
    EXPECT_EQ(pixel(8, 4), 0xFFFF0000u);
    EXPECT_EQ(pixel(23, 11), 0xFFFF0000u);
    EXPECT_EQ(pixel(7, 4), 0xFF000000u);
    EXPECT_EQ(pixel(24, 11), 0xFF000000u);
    EXPECT_EQ(pixel(8, 12), 0xFF000000u);
    EXPECT_EQ(GFX_OK, copy->unlockRect());
}

TEST_F(NullDeviceTest, SettingARenderTargetResetsTheViewportToIt)
{
    std::unique_ptr<GfxTexture> target;
    ASSERT_EQ(device->createTexture(16, 8, 1, GFX_USAGE_RENDERTARGET, GFX_FORMAT_A8, GFX_POOL_DEFAULT, &target),
        GFX_OK);
    // Binding the target replaces the viewport with the target's full 16 by 8 area, so a caller
    // wanting a smaller viewport must set it after the target, not before.
    ASSERT_EQ(device->setRenderTarget(0, target->surfaceLevel(0)), GFX_OK);
    EXPECT_EQ(device->viewport(), (GfxViewport {0, 0, 16, 8, 0.0f, 1.0f}));
    EXPECT_EQ(device->renderTarget(0), target->surfaceLevel(0));
    GfxLockedRect locked;
    EXPECT_EQ(target->lockRect(0, &locked, nullptr, 0), GFX_ERR_INVALID_CALL); // render targets are read back
    // Destroying the bound texture empties slot 0 instead of falling back to the back buffer; the
    // caller has to bind that again itself.
    target.reset();
    EXPECT_EQ(device->renderTarget(0), nullptr);
    ASSERT_EQ(device->setRenderTarget(0, device->backBuffer()), GFX_OK);
}

TEST_F(NullDeviceTest, BindingsForgetResourcesThatDieAndResourcesOutliveTheirDevice)
{
    bindPositions(3);
    std::unique_ptr<GfxTexture> texture;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    ASSERT_EQ(device->setTexture(2, texture.get()), GFX_OK);
    // Destroying a resource clears each binding that pointed to it, so the device never hands out
    // a dangling pointer for the texture, stream or declaration.
    texture.reset();
    buffer.reset();
    declaration.reset();
    EXPECT_EQ(device->texture(2), nullptr);
    EXPECT_EQ(device->state().stream(0).buffer, nullptr);
    EXPECT_EQ(device->state().declaration(), nullptr);

    std::unique_ptr<GfxVertexBuffer> survivor;
    ASSERT_EQ(device->createVertexBuffer(16, 0, GFX_POOL_MANAGED, &survivor), GFX_OK);
    ASSERT_EQ(device->setStreamSource(0, survivor.get(), 0, 4), GFX_OK);
    // The survivor is still bound to stream 0 when the device goes, so both sides must let go of
    // each other. From here on `device` dangles and only the survivor may be used.
    owned.reset();
    EXPECT_FALSE(survivor->deviceAlive());
    void* data = nullptr;
    // A managed buffer keeps its own storage, so locking works without a device.
    EXPECT_EQ(survivor->lock(0, 0, &data, 0), GFX_OK);
    EXPECT_EQ(survivor->unlock(), GFX_OK);
}

TEST_F(NullDeviceTest, EveryVertexFormatMakesADeclaration)
{
    for (int32_t id = 0; id < test::VERTEX_FORMAT_COUNT; ++id) {
        std::unique_ptr<GfxVertexDeclaration> made;
        // The id is printed on failure, since it is the only thing that tells one format from
        // another in this loop.
        ASSERT_EQ(device->createVertexDeclaration(test::vertexFormatElements(id), &made), GFX_OK) << id;
        EXPECT_EQ(made->elements(), test::vertexFormatElements(id));
    }
    EXPECT_EQ(test::vertexFormatStride(47), 84);
    // The last element starts at byte 68, leaving it 16 bytes up to the stride of 84.
    EXPECT_EQ(test::vertexFormatElements(47).back().offset, 68);
    EXPECT_EQ(test::vertexFormatElements(36)[3].usageIndex, 2); // second set behind the lightmap
    std::unique_ptr<GfxVertexDeclaration> twice;
    // The two elements do not overlap in memory, at offsets 0 and 12; they are refused because
    // both claim position with usage index 0.
    EXPECT_EQ(device->createVertexDeclaration({{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                                                  {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0}},
                  &twice),
        GFX_ERR_INVALID_CALL);
}

TEST_F(NullDeviceTest, CursorGammaAndClipPlaneAreKept)
{
    std::unique_ptr<GfxSurface> cursor;
    ASSERT_EQ(device->createOffscreenPlainSurface(32, 32, GFX_FORMAT_A8R8G8B8, GFX_POOL_SCRATCH, &cursor), GFX_OK);
    EXPECT_EQ(device->setCursorProperties(0, 0, cursor.get()), GFX_OK);
    EXPECT_EQ(device->setCursorProperties(0, 0, nullptr), GFX_ERR_INVALID_CALL);
    // showCursor returns the previous visibility, not the new one: showing a hidden cursor gives
    // false, and hiding it afterwards gives true.
    EXPECT_FALSE(device->showCursor(true));
    EXPECT_TRUE(device->showCursor(false));

    GfxGammaRamp ramp;
    ramp.red.fill(7);
    device->setGammaRamp(0, GFX_GAMMA_CALIBRATE, ramp);
    // Reads one entry from the middle of the red table to show that the ramp was stored.
    EXPECT_EQ(device->gammaRamp(0).red[200], 7);

    ASSERT_EQ(device->setClipPlane(0, {0, 1, 0, -2}), GFX_OK);
    EXPECT_EQ(device->clipPlane(0), (GfxPlane {0, 1, 0, -2}));
    // Plane 0 is accepted and plane 6 is out of range, so the index is checked before anything is
    // stored.
    EXPECT_EQ(device->setClipPlane(6, {}), GFX_ERR_INVALID_CALL);
}

} // namespace
} // namespace kv::platform
