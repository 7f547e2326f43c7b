/*
 * Keeps CPU-skinned copies of a mesh's weighted vertex streams and draws them with the mesh's own
 * index buffer. Drawing or skinning makes the copies on demand; after that, skin() rewrites the
 * vertices in memory and upload() sends them to the device, so a new pose needs both calls before
 * the draw. The flags record whether the copies exist and guard against re-entry while they are
 * being made.
 */
#include "model/data/MeshAnimInstance.h"

#include "core/log/Logger.h"
#include "model/data/KvMesh.h"
#include "model/data/MeshBuffers.h"
#include "model/data/MeshSkinning.h"
#include "platform/gfx/GfxTypes.h"

namespace kv {
namespace {

// Skinned copies are rewritten every frame they move.
constexpr uint32_t SKINNED_STREAM_USAGE = DXVertexBuffer::FLAG_DYNAMIC;

} // namespace

// Streams still held here are reported and then released; dropStreams() also covers streams left
// without the allocated flag.
MeshAnimInstance::~MeshAnimInstance()
{
    if (!streams.empty()) {
        logger().error("Vertex stream in mesh anim_instance is allocated, deallocate first");
        if (allocated())
            (void)deallocate();
        dropStreams();
    }
}

void MeshAnimInstance::dropStreams()
{
    releaseStreamBuffers(streams);
    streams.clear();
    flags &= ~FLAG_ALLOCATED;
}

bool MeshAnimInstance::allocate(const char* modelName, const char* elementName)
{
    if (allocated()) {
        logger().error("Mesh anim_instance already allocated. Deallocate first");
        return true;
    }
    // While this flag is set, drawPart() refuses to draw, so a draw arriving in the middle of
    // allocation cannot start a second one.
    flags |= FLAG_ALLOCATING;
    // Every exit before the streams exist lets a later draw try again.
    const auto fail = [this] {
        flags &= ~FLAG_ALLOCATING;
        return false;
    };
    // An empty mesh counts as success but leaves the allocated flag clear, which is why callers
    // test allocated() again after a true result.
    if (mesh_->empty() || mesh_->streams.empty()) {
        flags &= ~FLAG_ALLOCATING;
        return true;
    }
    if (!mesh_->allocated() && !mesh_->allocate(modelName, elementName))
        return fail();
    const BufferDevice device = meshRuntime().currentDevice();
    if (!device.device)
        return fail();
    streams.clear();
    streams.resize(mesh_->streams.size());
    bool any = false;
    for (size_t i = 0; i < mesh_->streams.size(); ++i) {
        const KvMeshStream* source = mesh_->streams[i].get();
        // The slot stays null, so stream numbers still match those of the mesh.
        if (!source || !source->has(VERTEX_BLENDWEIGHTS))
            continue;
        const int32_t format = device.fixedPipeline ? source->format().fallback : source->formatId();
        streams[i] = KvMeshStream::create(format, source->count());
        any = any || streams[i] != nullptr;
    }
    if (!any) {
        streams.clear();
        return fail();
    }
    flags &= ~FLAG_ALLOCATING;
    // Must be set before skin({}), which would otherwise find nothing allocated and call back into
    // allocate().
    flags |= FLAG_ALLOCATED;
    if ((flags & FLAG_SKIP_FIRST_SKIN) == 0)
        (void)skin({});
    allocateStreamBuffers(streams, device, [](size_t) { return SKINNED_STREAM_USAGE; }, modelName);
    return true;
}

bool MeshAnimInstance::deallocate()
{
    if (!allocated()) {
        logger().error("Can't deallocate mesh anim_instance: allocate first");
        return true;
    }
    dropStreams();
    return true;
}

bool MeshAnimInstance::skin(const std::vector<PoseMatrix>& matrices)
{
    if (!allocated()) {
        // The caller's pose is written just below, so the bind pose that allocate() would fill in
        // first is skipped.
        flags |= FLAG_SKIP_FIRST_SKIN;
        const bool made = allocate(nullptr, nullptr);
        flags &= ~FLAG_SKIP_FIRST_SKIN;
        if (!made || !allocated())
            return false;
    }
    const size_t count = std::min(streams.size(), mesh_->streams.size());
    if (matrices.empty()) {
        for (size_t i = 0; i < count; ++i)
            if (streams[i] && mesh_->streams[i])
                KvMeshStream::copyVerticesTo(*mesh_->streams[i], *streams[i]);
        return true;
    }
    std::vector<uint8_t> slots;
    slots.reserve(mesh_->bones.size());
    for (const MeshBone& bone : mesh_->bones)
        slots.push_back(bone.paletteSlot);
    const std::vector<PoseMatrix> palette = buildSkinPalette(slots, matrices);
    for (size_t i = 0; i < count; ++i)
        if (streams[i] && mesh_->streams[i])
            skinVertices(*mesh_->streams[i], *streams[i], palette);
    return true;
}

bool MeshAnimInstance::upload()
{
    bool uploaded = true;
    // A failed stream does not stop the others; the result is false if at least one failed.
    for (const std::unique_ptr<KvMeshStream>& stream : streams)
        if (stream && stream->gpuAllocated() && !KvMeshStream::upload(*stream, platform::GFX_LOCK_DISCARD))
            uploaded = false;
    return uploaded;
}

bool MeshAnimInstance::drawPart(int32_t part)
{
    if ((flags & FLAG_ALLOCATING) != 0)
        return false;
    if (!allocated() && (!allocate(nullptr, nullptr) || !allocated()))
        return false;
    // The mesh can have lost its own buffers while this copy kept its streams, and the draw needs
    // the mesh's index buffer.
    if (!mesh_->allocated() && !mesh_->allocate(nullptr, nullptr))
        return false;
    lastUse = meshRuntime().now();
    // The draw reads the mesh's index buffer: the mesh is in use too.
    mesh_->lastUse = lastUse;
    MeshDrawRange range;
    // A negative stream number turns into a huge size_t here, so this one comparison rejects both
    // ends of the range.
    if (!mesh_->resolvePart(part, range) || static_cast<size_t>(range.stream) >= streams.size())
        return false;
    const KvMeshStream* stream = streams[static_cast<size_t>(range.stream)].get();
    if (!stream || !stream->gpuAllocated())
        return false;
    return meshRuntime().draw(stream->vertexBuffer(), mesh_->indexBuffer, range);
}

} // namespace kv
