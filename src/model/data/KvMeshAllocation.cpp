// The device side of a mesh: its buffers, their release, the idle sweep that
// frees what is not drawn, and the draw of one part or of a stream's run of
// parts.
#include "core/log/Logger.h"
#include "model/data/KvMesh.h"
#include "model/data/MeshAnimInstance.h"
#include "model/data/MeshBuffers.h"
#include "model/data/MeshInstance.h"

#include <algorithm>

namespace kv {

// Makes the device buffers from the streams and indices kept in memory. It can run again after
// deallocate() or an idle sweep, because neither of them removes that data.
bool KvMesh::allocateBuffers(const char* modelName, const char* elementName)
{
    if (empty() || streams.empty())
        return false;
    const BufferDevice device = meshRuntime().currentDevice();
    if (!device.device)
        return false;
    // A stream that skinned materials draw from is marked for the device.
    allocateStreamBuffers(streams, device,
        [this](size_t stream) {
            // One part with a skinned material is enough, since other parts of the same stream
            // draw from the same vertex buffer.
            for (const std::unique_ptr<KvMeshPart>& part : parts)
                if (part->stream == static_cast<int32_t>(stream) && part->material.block.modelMaximum > 0)
                    return 1u;
            return 0u;
        },
        modelName);
    if (!indexBuffer.allocated() && !createIndexBuffer(indexBuffer, indices, device)) {
        // deallocate() also takes back the stream buffers made just above. With FLAG_EMPTY set,
        // later calls stop at the first test, so this error is not logged again on each draw.
        logger().systemError("Create BAD mesh [%s.%s]", meshModelName(modelName), meshElementName(elementName));
        // A bad index set stays bad: the mesh draws nothing until read again.
        flags |= FLAG_EMPTY;
        (void)deallocate();
        return false;
    }
    flags |= FLAG_ALLOCATED;
    return true;
}

// The mesh's own buffers come first and alone decide the result; a companion that fails is logged
// and the mesh can still be drawn.
bool KvMesh::allocate(const char* modelName, const char* elementName)
{
    if (!allocateBuffers(modelName, elementName))
        return false;
    // Without the FLAG_ALLOCATING test, an instance that calls here from its own allocation would
    // be allocated a second time inside it.
    for (const std::unique_ptr<MeshAnimInstance>& instance : skinnedInstances) {
        // One under way is the caller of this allocation.
        if ((instance->flags & (MeshAnimInstance::FLAG_ALLOCATED | MeshAnimInstance::FLAG_ALLOCATING)) != 0)
            continue;
        if (!instance->allocate(modelName, elementName))
            logger().error("Fail to allocate mesh anim_instance");
    }
    // A group that failed waits for a change of its membership.
    for (const std::unique_ptr<MeshInstance>& group : instanceGroups)
        if (!group->allocated() && !group->failed() && !group->allocate(modelName, elementName))
            logger().error("Fail to allocate mesh instance");
    return true;
}

// Frees device memory only: streams, indices and the lists of companions stay, so allocate() can
// build everything again. Failing companions are logged and do not change the result.
bool KvMesh::deallocate()
{
    releaseStreamBuffers(streams);
    (void)indexBuffer.release();
    flags &= ~FLAG_ALLOCATED;
    for (const std::unique_ptr<MeshAnimInstance>& instance : skinnedInstances)
        if (instance->allocated() && !instance->deallocate())
            logger().error("Fail to deallocate mesh anim_instance");
    for (const std::unique_ptr<MeshInstance>& group : instanceGroups)
        if (group->allocated() && !group->deallocate())
            logger().error("Fail to deallocate mesh instance");
    return true;
}

// Returns the mesh to its unread state; the mode only decides whether deallocate() runs first.
// Companions are let go before the streams and parts, because they were made from this mesh, and
// each is told to drop what it holds before it is destroyed.
void KvMesh::release(int32_t mode)
{
    if ((mode & 0x2) != 0)
        (void)deallocate();
    indices.clear();
    flags &= ~FLAG_DATA_LOADED;
    if (!waitingMembers.empty()) {
        logger().error("Not all mesh instance requests deleted");
        waitingMembers.clear();
    }
    if (!skinnedInstances.empty()) {
        logger().error("KvMesh:release() -> first release mesh anim_instances");
        for (const std::unique_ptr<MeshAnimInstance>& instance : skinnedInstances)
            instance->dropStreams();
        skinnedInstances.clear();
    }
    if (!instanceGroups.empty()) {
        logger().error("KvMesh:release() -> first release mesh instances");
        // The members live on: their levels are drawn on their own again.
        for (const std::unique_ptr<MeshInstance>& group : instanceGroups) {
            // This walks the group's member list, so it has to come before dropAll().
            for (const MeshInstance::Member& member : group->members)
                member.model->setElementInstanced(member.element, *this, false);
            group->dropAll();
        }
        instanceGroups.clear();
    }
    releaseStreamBuffers(streams);
    streams.clear();
    // The texture references are given back one by one while the parts that hold them still exist.
    for (const std::unique_ptr<KvMeshPart>& part : parts)
        for (TextureRef& source : part->material.sources)
            source.release(false);
    parts.clear();
    bones.clear();
    bakedMatrices.clear();
    bakedFrameCount = 0;
    bakedSpeed = 0.0f;
    morphSets.clear();
    lastUse = 0.0;
    // Goes up even when there was nothing to free. readHeader() releases first, so reading a
    // header also outdates every remembered copy.
    ++generation;
    // Until a header is read again the mesh has nothing to draw.
    flags = FLAG_EMPTY;
}

// Does nothing unless render caching is on. What it frees comes back on demand, the mesh's own
// buffers through the next drawPart().
void KvMesh::refresh()
{
    const MeshRuntime& runtime = meshRuntime();
    if (!runtime.settings.renderCaching)
        return;
    const double now = runtime.now();
    // Takes the time by reference because something never drawn starts its clock at the first
    // sweep. With a cache time of 30 and a first sweep at 100, last becomes 100 and the buffers go
    // at the first sweep after 130.
    const auto idle = [&runtime, now](double& last) {
        if (last <= 0.0)
            last = now;
        return now - last > static_cast<double>(runtime.settings.renderCacheTime);
    };
    // Companions keep their own buffers: each is swept on its own last use.
    if (allocated() && idle(lastUse)) {
        // deallocate() would take the companions' buffers too, even those drawn a moment ago.
        releaseStreamBuffers(streams);
        (void)indexBuffer.release();
        flags &= ~FLAG_ALLOCATED;
    }
    for (const std::unique_ptr<MeshInstance>& group : instanceGroups)
        if (group->allocated() && idle(group->lastUse))
            (void)group->deallocate();
    for (const std::unique_ptr<MeshAnimInstance>& instance : skinnedInstances)
        if (instance->allocated() && idle(instance->lastUse))
            (void)instance->deallocate();
}

bool KvMesh::validateTextures() const
{
    const TextureManager* textures = meshRuntime().textures;
    if (!textures)
        return true;
    bool valid = true;
    // There is no early exit, so the remaining parts are still checked after one has failed.
    for (const std::unique_ptr<KvMeshPart>& part : parts)
        if (!part->material.validateTextures(*textures))
            valid = false;
    return valid;
}

int32_t KvMesh::largestPartVertexCount() const
{
    int32_t largest = 0;
    for (const std::unique_ptr<KvMeshPart>& part : parts)
        largest = std::max(largest, part->vertexCount);
    return largest;
}

// Selector -1 means stream 0 and -3 means stream 2. For parts on streams 0, 1, 1, 0, selector -2
// covers the second and third part, while -1 covers just the first, because the run ends where the
// stream changes.
bool KvMesh::resolvePart(int32_t part, MeshDrawRange& out) const
{
    if (part >= 0) {
        if (static_cast<size_t>(part) >= parts.size())
            return false;
        const KvMeshPart& p = *parts[static_cast<size_t>(part)];
        out = {p.stream, p.vertexCount, p.startIndex, p.primitiveCount};
    } else {
        // -1 - s: the run of consecutive parts of stream s from its first.
        const int32_t stream = -1 - part;
        auto first = std::find_if(parts.begin(), parts.end(),
            [stream](const std::unique_ptr<KvMeshPart>& p) { return p->stream == stream; });
        if (first == parts.end())
            return false;
        // The run becomes one draw from the first part's start index, which needs the parts'
        // indices to follow one another. Primitives add up, 10 and 20 giving 30, while the vertex
        // count is the largest one, since the parts share a stream.
        out = {stream, 0, (*first)->startIndex, 0};
        for (auto it = first; it != parts.end() && (*it)->stream == stream; ++it) {
            out.vertexCount = std::max(out.vertexCount, (*it)->vertexCount);
            out.primitiveCount += (*it)->primitiveCount;
        }
    }
    // Streams come with the data form, so a mesh with only its header read has parts but resolves
    // none of them.
    return out.stream >= 0 && static_cast<size_t>(out.stream) < streams.size();
}

bool KvMesh::drawPart(int32_t part)
{
    if (empty())
        return false;
    if (!allocated() && !allocate(nullptr, nullptr))
        return false;
    // Stamped after a possible allocation and before the selector is resolved, so an attempt that
    // draws nothing also keeps the buffers from the idle sweep.
    lastUse = meshRuntime().now();
    MeshDrawRange range;
    if (!resolvePart(part, range))
        return false;
    const KvMeshStream* stream = streams[static_cast<size_t>(range.stream)].get();
    // FLAG_ALLOCATED speaks for the mesh as a whole and is set without a look at single streams,
    // so the stream drawn from is tested here.
    if (!stream || !stream->gpuAllocated())
        return false;
    return meshRuntime().draw(stream->vertexBuffer(), indexBuffer, range);
}

} // namespace kv
