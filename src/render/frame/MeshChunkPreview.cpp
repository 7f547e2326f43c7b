/*
 * Loads up to two meshes from chunks, gives them device buffers and draws them through the state
 * cache. Loading leaves the new streams without device copies, so allocate must follow before draw
 * shows them. A mesh that is absent or has no buffers is skipped and does not count as a failure.
 */
#include "render/frame/MeshChunkPreview.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "render/frame/RenderCore.h"
#include "render/frame/RenderHost.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"

#include <vector>

namespace kv {

using namespace platform;

std::unique_ptr<KvMeshStream> MeshChunkPreview::readChunk(MemoryStream& data, const char* name)
{
    std::unique_ptr<KvMeshStream> stream;
    if (KvMeshStream::readNewChunk(data, stream) < 0) {
        logger().error("Mesh chunk [%s%s] is not a vertex stream", name, EXTENSION);
        return nullptr;
    }
    return stream;
}

bool MeshChunkPreview::load(RenderHost& host)
{
    // Comes before the resets because release reaches the vertex buffers through these stream
    // pointers.
    release();
    colored_.reset();
    bump_.reset();
    MemoryStream data;
    if (host.loadRenderData(COLORED_NAME, EXTENSION, MASK, data))
        colored_ = readChunk(data, COLORED_NAME);
    MemoryStream bumpData;
    if (host.loadRenderData(BUMP_NAME, EXTENSION, MASK, bumpData))
        bump_ = readChunk(bumpData, BUMP_NAME);
    return loaded();
}

bool MeshChunkPreview::allocate(const BufferDevice& device)
{
    release();
    bool allocated = true;
    for (KvMeshStream* stream : {colored_.get(), bump_.get()}) {
        // The call stands left of && so that the second stream is still allocated after the first
        // one fails.
        if (stream)
            allocated = KvMeshStream::allocateGPU(*stream, device, 0) && allocated;
    }
    if (colored_ && colored_->count() >= 3) {
        // A closed fan: the centre first, then the outline, back to its start.
        const auto corners = static_cast<uint32_t>(colored_->count() - 1);
        std::vector<uint32_t> indices;
        // The modulo closes the outline: 5 vertices give 4 corners and the triangles 0-1-2, 0-2-3,
        // 0-3-4 and 0-4-1, 12 indices in all.
        for (uint32_t i = 1; i <= corners; ++i)
            indices.insert(indices.end(), {0u, i, i % corners + 1});
        allocated = fan_.allocate(device, static_cast<int32_t>(indices.size())) && fan_.upload(indices.data(), 0)
            && allocated;
    }
    return allocated;
}

void MeshChunkPreview::release()
{
    // Only the device copies go; the streams stay, which lets allocate start with this call and
    // then fill them again.
    for (KvMeshStream* stream : {colored_.get(), bump_.get()}) {
        if (stream)
            (void)stream->releaseBuffer();
    }
    (void)fan_.release();
}

bool MeshChunkPreview::draw(RenderCore& render)
{
    DeviceStateCache& cache = render.stateCache();
    GfxDevice* device = cache.device();
    if (!device)
        return false;
    ShaderStateBlock& block = render.shaders().stateBlock();
    block.setBlend(0);
    block.setCull(CULL_MODE_NONE);
    bool drawn = true;
    if (colored_ && colored_->gpuAllocated() && fan_.allocated()) {
        // The vertex colour as it comes.
        cache.setStageState(0, CSS_COLOROP, GFX_TOP_SELECTARG1);
        cache.setStageState(0, CSS_COLORARG1, GFX_TA_DIFFUSE);
        cache.setStageState(0, CSS_ALPHAOP, GFX_TOP_SELECTARG1);
        cache.setStageState(0, CSS_ALPHAARG1, GFX_TA_DIFFUSE);
        drawn = drawShape(render, GfxMatrix::identity());
    }
    if (bump_ && bump_->gpuAllocated()) {
        // Format 9 has no colour of its own: the texture factor colours it.
        cache.setRenderState(CRS_TEXTUREFACTOR, BUMP_COLOR);
        cache.setStageState(0, CSS_COLOROP, GFX_TOP_SELECTARG1);
        cache.setStageState(0, CSS_COLORARG1, GFX_TA_TFACTOR);
        cache.setStageState(0, CSS_ALPHAOP, GFX_TOP_SELECTARG1);
        cache.setStageState(0, CSS_ALPHAARG1, GFX_TA_TFACTOR);
        cache.setTransform(CT_WORLD, GfxMatrix::identity());
        // Selecting first keeps this shape drawn even when the coloured one failed, while the
        // result still reports that failure.
        drawn = bump_->vertexBuffer().select(cache) && drawn;
        render.commitForDraw(false);
        // Unindexed, so every three vertices make a triangle: 7 vertices would draw 2 and leave
        // one over.
        drawn = gfxSucceeded(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, bump_->count() / 3)) && drawn;
    }
    return drawn;
}

bool MeshChunkPreview::drawShape(RenderCore& render, const GfxMatrix& world)
{
    DeviceStateCache& cache = render.stateCache();
    GfxDevice* device = cache.device();
    if (!device || !colored_ || !colored_->gpuAllocated() || !fan_.allocated())
        return false;
    cache.setTransform(CT_WORLD, world);
    // The fan is selected only if the vertex buffer was; the commit runs either way, but a failed
    // selection stops the draw below.
    const bool selected = colored_->vertexBuffer().select(cache) && fan_.select(cache);
    render.commitForDraw(false);
    // The primitive count comes from the indices, so the 12 of a five-vertex fan draw 4 triangles.
    return selected
        && gfxSucceeded(device->drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 0, colored_->count(), 0,
            fan_.indexCount() / 3));
}

} // namespace kv
