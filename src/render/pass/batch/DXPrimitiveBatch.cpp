/*
 * Collects vertices in one dynamic vertex buffer and draws them in runs that share a primitive
 * kind and a material or draw key. addVertices decides whether new vertices can join the pending
 * run, has it drawn when they cannot, and then writes the new ones behind what is there. written_
 * and drawn_ are vertex counts from the start of the buffer, and the span between them is what
 * flush still has to draw. kind_ also marks a pending run: flush sets it back to none, while the
 * material and key pointers stay for comparison with the next append.
 */
#include "render/pass/batch/DXPrimitiveBatch.h"

#include "render/pass/batch/BatchTarget.h"
#include "render/resource/material/Material.h"
#include "render/device/state/DeviceStateCache.h"

#include <algorithm>
#include <cstring>

namespace kv {

using namespace platform;

namespace {

struct KindInfo {
    GfxPrimitiveType type;
    int32_t verticesPerPrimitive;
};

// Indexed by BatchPrimitiveKind, so the order must follow its values 0 to 2; the none kind, -1,
// has to be turned away before a lookup.
constexpr KindInfo KIND_INFO[] = {
    {GFX_PRIMITIVE_POINTLIST, 1},
    {GFX_PRIMITIVE_LINELIST, 2},
    {GFX_PRIMITIVE_TRIANGLELIST, 3},
};

// The vertex layout, field by field.
constexpr size_t OFFSET_POSITION = 0;
constexpr size_t OFFSET_NORMAL = 12;
constexpr size_t OFFSET_COLOUR = 24;
constexpr size_t OFFSET_TEX0 = 28;
constexpr size_t OFFSET_TEX1 = 36;
static_assert(OFFSET_TEX1 + 8 == DXPrimitiveBatch::STRIDE);

bool sameMaterial(const Material* a, const Material* b)
{
    return a == b || (a && b && a->sameRenderState(*b));
}

bool sameDrawKey(const StillFrameDrawKey* a, const StillFrameDrawKey* b)
{
    return a == b || (a && b && DXPrimitiveBatch::compareItems(*a, *b));
}

} // namespace

bool DXPrimitiveBatch::addVertices(int32_t kind, const float* texCoords0, const float* texCoords1,
    const float* positions, const float* normals, int32_t count, const uint32_t* colours, int32_t colourCount,
    const Material* material, const StillFrameDrawKey* drawKey)
{
    if (kind < BATCH_KIND_POINTS || kind > BATCH_KIND_TRIANGLES || count < 0 || !positions || !colours
        || colourCount < 1)
        return false;
    // The buffer is made by the first append and again after a release; the counters go to zero
    // first so that they fit an empty buffer.
    if (!buffer_.allocated()) {
        clearState();
        const BufferDevice device = target_.batchBufferDevice();
        if (!device.device
            || !buffer_.allocate(device, CAPACITY, STRIDE, DECLARATION, DXVertexBuffer::FLAG_DYNAMIC))
            return false;
    }
    if (count > CAPACITY)
        return false;
    // After a flush kind_ is none, so a new kind alone forces no restart, but the material and key
    // are compared even then.
    const bool stateChanged = (kind_ != BATCH_KIND_NONE && kind_ != kind) || (flags_ & FLAG_RESTART) != 0
        || !sameMaterial(material_, material) || !sameDrawKey(drawKey_, drawKey);
    uint32_t lockFlags = GFX_LOCK_NOOVERWRITE;
    // With 49998 vertices written and 6 to add only 2 places are left, so the run is drawn and the
    // six start again at vertex 0.
    if (stateChanged || CAPACITY - written_ < count) {
        flags_ |= FLAG_RESTART;
        if (!flushAndRestart())
            return false;
        // DISCARD gives up the old contents, so it goes only with a restart; NOOVERWRITE promises
        // to leave alone what the device may still read.
        lockFlags = GFX_LOCK_DISCARD;
    }
    if (!writeVertices(lockFlags, texCoords0, texCoords1, positions, normals, count, colours, colourCount))
        return false;
    kind_ = kind;
    material_ = material;
    drawKey_ = drawKey;
    return true;
}

bool DXPrimitiveBatch::flushAndRestart()
{
    // Drawn before the counters are zeroed, because they mark the span to draw.
    const bool drawn = flush();
    flags_ &= ~FLAG_RESTART;
    written_ = 0;
    drawn_ = 0;
    return drawn;
}

bool DXPrimitiveBatch::writeVertices(uint32_t lockFlags, const float* texCoords0, const float* texCoords1,
    const float* positions, const float* normals, int32_t count, const uint32_t* colours, int32_t colourCount)
{
    if (count == 0)
        return true;
    // Only the vertices added are locked, so only they travel to the device.
    auto* vertex = static_cast<uint8_t*>(buffer_.lockRange(written_ * STRIDE, count * STRIDE, lockFlags));
    if (!vertex)
        return false;
    for (int32_t i = 0; i < count; ++i, vertex += STRIDE) {
        const auto index = static_cast<size_t>(i);
        std::memcpy(vertex + OFFSET_POSITION, positions + index * 3, 12);
        if (normals)
            std::memcpy(vertex + OFFSET_NORMAL, normals + index * 3, 12);
        const uint32_t colour = colours[std::min(i, colourCount - 1)];
        std::memcpy(vertex + OFFSET_COLOUR, &colour, 4);
        if (texCoords0)
            std::memcpy(vertex + OFFSET_TEX0, texCoords0 + index * 2, 8);
        if (texCoords1)
            std::memcpy(vertex + OFFSET_TEX1, texCoords1 + index * 2, 8);
    }
    written_ += count;
    buffer_.unlock();
    return true;
}

bool DXPrimitiveBatch::flush()
{
    if (kind_ == BATCH_KIND_NONE || drawn_ == written_)
        return true;
    // Also reached when forgetMaterial cleared the material of a run that was still pending.
    if (!material_ && !drawKey_) {
        // No producer draws without one; such vertices have no look to draw with.
        drawn_ = written_;
        kind_ = BATCH_KIND_NONE;
        return true;
    }
    DeviceStateCache& cache = target_.stateCache();
    // Failing here or for want of a device leaves the run pending, whereas a failed draw call
    // further down counts as drawn.
    if (!buffer_.select(cache))
        return false;
    const KindInfo& info = KIND_INFO[kind_];
    // Triangle vertices 60 to 89 make 30 / 3 = 10 primitives from start vertex 60; vertices that
    // do not fill a primitive are left out.
    const int32_t primitives = (written_ - drawn_) / info.verticesPerPrimitive;
    setupRenderState();
    // Comes after setupRenderState, whose modes in the state block are committed here.
    target_.commitForDraw(drawKey_ && drawKey_->shaderMode != 0);
    GfxDevice* device = cache.device();
    if (!device)
        return false;
    const bool drew = gfxSucceeded(device->drawPrimitive(info.type, drawn_, primitives));
    drawn_ = written_;
    kind_ = BATCH_KIND_NONE;
    // Undoes what setupFixedFunction switched on, so that later draws through the same cache take
    // their ambient from the material again.
    cache.setRenderState(CRS_COLORVERTEX, 0);
    cache.setRenderState(CRS_AMBIENTMATERIALSOURCE, GFX_MCS_MATERIAL);
    return drew;
}

void DXPrimitiveBatch::restartGeneration()
{
    // flush leaves this flag set, so the next append starts at vertex 0 even when its state
    // matches.
    flags_ |= FLAG_RESTART;
    if (hasPending())
        (void)flush(); // a failed draw is the device's to report; the pass goes on
}

void DXPrimitiveBatch::endPass()
{
    restartGeneration();
}

void DXPrimitiveBatch::clearState()
{
    written_ = 0;
    drawn_ = 0;
    kind_ = BATCH_KIND_NONE;
    material_ = nullptr;
    drawKey_ = nullptr;
    // Whatever flags were set collapse into the restart flag, so the screen-space flag goes too.
    flags_ = flags_ != 0 ? FLAG_RESTART : 0;
}

bool DXPrimitiveBatch::reset()
{
    clearState();
    const bool hadBuffer = buffer_.allocated();
    releaseBuffer();
    return hadBuffer;
}

void DXPrimitiveBatch::releaseBuffer()
{
    (void)buffer_.release(); // unlocks first; no buffer is nothing to release
}

void DXPrimitiveBatch::forgetMaterial(const Material* material)
{
    // The next append would read through this pointer in sameMaterial, so it must go before the
    // material does.
    if (material_ == material)
        material_ = nullptr;
}

} // namespace kv
