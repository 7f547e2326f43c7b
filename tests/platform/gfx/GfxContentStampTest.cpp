// The content stamp moves on every write a picture could sample (a texture
// or surface made, let go, written through a lock, copied into, drawn or
// cleared into as a target, a reset) and stays on what writes no texture
// (a read-only lock, a draw or clear into the back buffer), on the null
// device and on the GL one.
#include "VertexFormats.h"
#include "platform/gfx/GfxContentStamp.h"
#include "platform/gfx/null/NullSystem.h"
#include "support/NullGfxDevice.h"
#include "support/GlTestDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kv::platform {
namespace {

// What each case works on: a texture, a render target, the device.
struct StampWork {
    // A reference, so the device has to outlive this struct; the tests declare the device first or
    // take it from the fixture.
    GfxDevice& device;
    std::unique_ptr<GfxTexture> texture;
    std::unique_ptr<GfxTexture> target;
    // Filled by the case that makes a texture and emptied by the next one, which lets it go.
    std::unique_ptr<GfxTexture> made;
    // A draw of one triangle with whatever target is set.
    std::function<void()> draw;

    // With flags 0 the lock counts as a write even though no byte is changed; with the read-only
    // flag it does not.
    void lock(uint32_t flags)
    {
        GfxLockedRect locked;
        ASSERT_EQ(texture->lockRect(0, &locked, nullptr, flags), GFX_OK);
        ASSERT_EQ(texture->unlockRect(0), GFX_OK);
    }
    // Binds the target's top level, runs the write and binds the back buffer again, so that later
    // cases draw into the back buffer. A failed ASSERT inside write returns from write alone, and
    // the back buffer is still put back.
    void intoTarget(const std::function<void()>& write)
    {
        ASSERT_EQ(device.setRenderTarget(0, target->surfaceLevel(0)), GFX_OK);
        write();
        ASSERT_EQ(device.setRenderTarget(0, device.backBuffer()), GFX_OK);
    }
    // Clears whatever target is bound: the back buffer when called directly, the texture when
    // called through intoTarget.
    void clear() { ASSERT_EQ(device.clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF203040, 1.0f, 0), GFX_OK); }
};

struct StampCase {
    const char* what;
    std::function<void(StampWork&)> act;
    bool moves;
};

// The caller must have filled work.target and work.draw and left the device ready to draw. The
// cases share one StampWork and run in table order, so moving a row can break another: letting the
// made texture go needs the row that made it.
void checkStamps(StampWork& work, const GfxPresentParameters& parameters)
{
    // Made before the first stamp is read, so this creation is not counted in any case.
    ASSERT_EQ(work.device.createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &work.texture), GFX_OK);
    const StampCase cases[] = {
        {"a texture locked and written", [](StampWork& w) { w.lock(0); }, true},
        {"a texture only read", [](StampWork& w) { w.lock(GFX_LOCK_READONLY); }, false},
        {"a clear of the back buffer", [](StampWork& w) { w.clear(); }, false},
        {"a draw into the back buffer", [](StampWork& w) { w.draw(); }, false},
        {"a clear of a render target", [](StampWork& w) { w.intoTarget([&w] { w.clear(); }); }, true},
        {"a draw into a render target", [](StampWork& w) { w.intoTarget(w.draw); }, true},
        {"a copy into a surface",
            [](StampWork& w) {
                ASSERT_EQ(w.device.stretchRect(w.device.backBuffer(), nullptr, w.target->surfaceLevel(0), nullptr,
                              GFX_TEXF_LINEAR),
                    GFX_OK);
            },
            true},
        {"a texture made",
            [](StampWork& w) {
                ASSERT_EQ(w.device.createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &w.made), GFX_OK);
            },
            true},
        {"a texture let go", [](StampWork& w) { w.made.reset(); }, true},
        {"the device reset", [&parameters](StampWork& w) { ASSERT_EQ(w.device.reset(parameters), GFX_OK); }, true},
        {"nothing", [](StampWork&) {}, false},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, so a move in one case does not carry into the next. Only a
        // difference is tested, not its size: an action may move the stamp several times.
        const uint64_t before = gfxContentStamp();
        c.act(work);
        EXPECT_EQ(gfxContentStamp() != before, c.moves);
    }
}

TEST(GfxContentStamp, MovesOnEveryWriteAPictureCouldSampleOnTheNullDevice)
{
    NullSystem system;
    std::unique_ptr<GfxDevice> device;
    const GfxPresentParameters parameters = test::windowedPresent(64, 32);
    ASSERT_EQ(system.createDevice(0, GFX_DEVICE_HAL, GFX_CREATE_SOFTWARE_VERTEXPROCESSING, parameters, &device),
        GFX_OK);
    std::unique_ptr<GfxVertexBuffer> buffer;
    std::unique_ptr<GfxVertexDeclaration> declaration;
    // Three vertices of three floats, 3 * 12 = 36 bytes, just enough for the one triangle drawn.
    // The declaration reads a FLOAT3 at offset 0 and the stream stride is the same 12 bytes.
    ASSERT_EQ(device->createVertexBuffer(3 * 12, GFX_USAGE_WRITEONLY, GFX_POOL_DEFAULT, &buffer), GFX_OK);
    ASSERT_EQ(device->createVertexDeclaration({{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0}},
                  &declaration),
        GFX_OK);
    ASSERT_EQ(device->setVertexDeclaration(declaration.get()), GFX_OK);
    ASSERT_EQ(device->setStreamSource(0, buffer.get(), 0, 12), GFX_OK);
    // The nulls fill texture, target, made and draw; target and draw are set below, and
    // checkStamps creates the texture.
    StampWork work {*device, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(device->createTexture(16, 16, 1, GFX_USAGE_RENDERTARGET, GFX_FORMAT_A8R8G8B8, GFX_POOL_DEFAULT,
                  &work.target),
        GFX_OK);
    GfxDevice& drawing = *device;
    work.draw = [&drawing] {
        // The count shows that the draw really took place. Without it, a draw that was silently
        // skipped would leave the stamp still and let the back buffer case pass for the wrong
        // reason.
        const int64_t draws = drawing.drawCount();
        ASSERT_EQ(drawing.drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 1), GFX_OK);
        ASSERT_EQ(drawing.drawCount(), draws + 1);
    };
    // The scene is opened before the cases run, as their draws are expected to succeed.
    ASSERT_EQ(device->beginScene(), GFX_OK);
    checkStamps(work, parameters);
}

using GfxContentStampGl = test::GlDeviceTest;

TEST_F(GfxContentStampGl, MovesOnEveryWriteAPictureCouldSampleOnTheGlDevice)
{
    StampWork work {*device, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(device->createTexture(16, 16, 1, GFX_USAGE_RENDERTARGET, GFX_FORMAT_A8R8G8B8, GFX_POOL_DEFAULT,
                  &work.target),
        GFX_OK);
    // Requires more draws than before, not exactly one more, so it does not depend on how many
    // draws drawQuad takes.
    work.draw = [this] {
        const int64_t draws = device->drawCount();
        drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
        ASSERT_GT(device->drawCount(), draws);
    };
    // The reset case gets the parameters the device already has. The render target, a default-pool
    // texture, is still held by work while that reset runs.
    checkStamps(work, device->presentParameters());
}

} // namespace
} // namespace kv::platform
