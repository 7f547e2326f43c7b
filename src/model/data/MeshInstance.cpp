/*
 * Merges the geometry of several models that share a mesh into one vertex and index set, drawn in
 * a single call. Adding or removing a model only changes the member list and drops the merged
 * buffers; the next drawPart() rebuilds them through allocate(), which takes the placements,
 * merges the indices, places the vertices and then makes the device buffers. Vertices, indices and
 * the scaled draw range all rely on the same member order and on equal-sized copies per member.
 */
#include "model/data/MeshInstance.h"

#include "core/log/Logger.h"
#include "model/data/KvMesh.h"
#include "model/data/MeshBuffers.h"

#include <algorithm>
#include <cstring>

namespace kv {
namespace {

// Groups are rebuilt whenever their membership changes.
constexpr uint32_t GROUP_STREAM_USAGE = DXVertexBuffer::FLAG_DYNAMIC;

// Expands along the first row. Only the sign is used: the identity gives 1, a scale of -1 on one
// axis gives -1 and so marks a mirrored placement.
float placementDeterminant(const Matrix3& m)
{
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// Components the format lacks are skipped. The value goes through memcpy because the record is raw
// bytes, with no promise of alignment for a Vector3.
void placeGroupVector(uint8_t* record, const VertexFormat& format, VertexComponent component,
    const PoseMatrix& placement, bool point)
{
    if (!format.has(component))
        return;
    Vector3 value;
    std::memcpy(&value, record + format.offset(component), sizeof(value));
    value = point ? placement.transformPoint(value) : placement.rotateVector(value);
    std::memcpy(record + format.offset(component), &value, sizeof(value));
}

} // namespace

// Only reports what is still held; deallocate() and removeModel(), or dropAll(), have to run
// before this.
MeshInstance::~MeshInstance()
{
    if (std::any_of(streams.begin(), streams.end(), [](const auto& s) { return s != nullptr; }))
        logger().error("Release mesh instance streams before destructor");
    if (indexBuffer.allocated())
        logger().error("Release mesh instance index stream before destructor");
    if (!members.empty())
        logger().error("Release mesh instance requests before destructor");
}

// Members are not told: their instanced marks stay as they were, unlike in removeModel().
void MeshInstance::dropAll()
{
    releaseStreamBuffers(streams);
    streams.clear();
    (void)indexBuffer.release();
    members.clear();
    flags &= ~FLAG_ALLOCATED;
}

bool MeshInstance::holds(const MeshInstanceMember& model) const
{
    return std::any_of(members.begin(), members.end(), [&model](const Member& m) { return m.model == &model; });
}

// A model can be in the group once, whatever the element. The group keeps a plain pointer to it,
// so the model must stay alive until it is removed or the group is dropped. full() is not tested
// here.
bool MeshInstance::addModel(MeshInstanceMember& model, int32_t element)
{
    if (holds(model))
        return logger().error("Can't PUSH instance model [%s] element [%s]: Already instanced",
            model.memberName().c_str(), model.memberElementName(element).c_str());
    members.push_back({&model, element});
    model.setElementInstanced(element, *mesh_, true);
    if (allocated())
        (void)deallocate();
    // A changed membership may succeed where the last one failed, so drawPart() is allowed to try
    // again.
    flags &= ~FLAG_FAILED;
    updateFull();
    return true;
}

int32_t MeshInstance::memberVertexCount() const
{
    int32_t largest = 0;
    for (const std::unique_ptr<KvMeshPart>& part : mesh_->parts) {
        if (part->stream < 0 || static_cast<size_t>(part->stream) >= mesh_->streams.size())
            continue;
        if (const KvMeshStream* stream = mesh_->streams[static_cast<size_t>(part->stream)].get())
            largest = std::max(largest, stream->count());
    }
    return largest;
}

void MeshInstance::updateFull()
{
    // Tests whether one more member would still fit, in 64 bits so the product cannot overflow.
    // With 1000 vertices per member, 64 members give 65 x 1000 = 65000 and leave room; 65 members
    // give 66000 and set the flag.
    const int64_t merged = static_cast<int64_t>(memberVertexCount()) * static_cast<int64_t>(members.size() + 1);
    if (merged >= VERTEX_LIMIT)
        flags |= FLAG_FULL;
    else
        flags &= ~FLAG_FULL;
}

bool MeshInstance::removeModel(const MeshInstanceMember& model)
{
    auto found = std::find_if(members.begin(), members.end(), [&model](const Member& m) { return m.model == &model; });
    if (found == members.end())
        return false;
    // Copied first because the last member then overwrites this slot. That changes the member
    // order, which is harmless as the merged buffers are dropped below and rebuilt in the new
    // order.
    Member removed = *found;
    *found = members.back();
    members.pop_back();
    if (members.empty())
        members.shrink_to_fit();
    removed.model->setElementInstanced(removed.element, *mesh_, false);
    if (allocated())
        (void)deallocate();
    flags &= ~FLAG_FAILED;
    updateFull();
    return true;
}

// Entry m belongs to members[m]; the index and vertex merging both count on this order.
std::vector<PoseMatrix> MeshInstance::memberPlacements() const
{
    std::vector<PoseMatrix> placements(members.size());
    for (size_t m = 0; m < members.size(); ++m)
        members[m].model->memberWorldMatrix(mesh_->placement, placements[m]);
    return placements;
}

// With 3 members, a part of 6 indices starting at 6 and a stream of 100 vertices, the part's block
// starts at 18; member 1 fills 24 to 29 with its indices raised by 100. drawPart() scales its
// range by the same member count to find this block.
std::vector<uint32_t> MeshInstance::mergedIndices(const std::vector<PoseMatrix>& placements) const
{
    const size_t memberCount = placements.size();
    // Zero-filled, so whatever is skipped below, such as indices left over after the last whole
    // triangle, stays a run of zeros that forms no visible triangle.
    std::vector<uint32_t> merged(mesh_->indices.size() * memberCount, 0u);
    for (const std::unique_ptr<KvMeshPart>& part : mesh_->parts) {
        // A negative stream number becomes a huge size_t and ends up as no stream, with an offset
        // of 0 for the members.
        const KvMeshStream* stream = static_cast<size_t>(part->stream) < mesh_->streams.size()
                                         ? mesh_->streams[static_cast<size_t>(part->stream)].get()
                                         : nullptr;
        const uint32_t streamVertices = stream ? static_cast<uint32_t>(stream->count()) : 0u;
        const size_t block = static_cast<size_t>(part->startIndex) * memberCount;
        const size_t partIndices = static_cast<size_t>(part->indexCount);
        // Parts are checked when read; one made in code that reaches past
        // the indices merges nothing.
        if (part->startIndex < 0 || part->indexCount < 0 ||
            static_cast<size_t>(part->startIndex) + partIndices > mesh_->indices.size())
            continue;
        for (size_t m = 0; m < memberCount; ++m) {
            const uint32_t offset = static_cast<uint32_t>(m) * streamVertices;
            // Mirroring turns the faces: a mirrored copy keeps the stored
            // order, an ordinary one is written the other way round.
            const bool reverse = placementDeterminant(placements[m].rotation) > 0.0f;
            const uint32_t* from = mesh_->indices.data() + part->startIndex;
            uint32_t* to = merged.data() + block + m * partIndices;
            for (size_t i = 0; i + 3 <= partIndices; i += 3) {
                // Swapping the first and third index turns the face: 4, 5, 6 with an offset of 100
                // becomes 106, 105, 104.
                if (reverse) {
                    to[i] = from[i + 2] + offset;
                    to[i + 1] = from[i + 1] + offset;
                    to[i + 2] = from[i] + offset;
                } else {
                    to[i] = from[i] + offset;
                    to[i + 1] = from[i + 1] + offset;
                    to[i + 2] = from[i + 2] + offset;
                }
            }
        }
    }
    return merged;
}

void MeshInstance::buildGeometry(const std::vector<PoseMatrix>& placements)
{
    const size_t count = std::min(streams.size(), mesh_->streams.size());
    for (size_t s = 0; s < count; ++s) {
        const KvMeshStream* source = mesh_->streams[s].get();
        KvMeshStream* target = streams[s].get();
        if (!source || !target)
            continue;
        const VertexFormat& format = target->format();
        const int32_t vertices = source->count();
        for (size_t m = 0; m < placements.size(); ++m) {
            for (int32_t v = 0; v < vertices; ++v) {
                const int32_t at = static_cast<int32_t>(m) * vertices + v;
                // Keeps writes inside the target when more placements are passed than it was sized
                // for; allocate() sizes it for exactly the placements it passes.
                if (at >= target->count())
                    return;
                uint8_t* record = target->data() + static_cast<size_t>(at) * static_cast<size_t>(format.stride);
                // The source advances by its own stride, since the target may use the fallback
                // format on a fixed-pipeline device.
                std::memcpy(record, source->data() + static_cast<size_t>(v) * static_cast<size_t>(source->stride()),
                    static_cast<size_t>(format.stride));
                placeGroupVector(record, format, VERTEX_POSITION, placements[m], true);
                placeGroupVector(record, format, VERTEX_NORMAL, placements[m], false);
                placeGroupVector(record, format, VERTEX_BINORMAL, placements[m], false);
            }
        }
    }
}

bool MeshInstance::allocate(const char* modelName, const char* elementName)
{
    if (allocated()) {
        logger().error("Mesh instance already allocated. Deallocate first");
        return true;
    }
    if (mesh_->empty() || mesh_->streams.empty())
        return true;
    const BufferDevice device = meshRuntime().currentDevice();
    // Returns without the failed flag, so a later draw tries again once the mesh data and a device
    // are there; failures further down go through fail() and block retries until the membership
    // changes.
    if (!mesh_->dataLoaded() || !device.device)
        return false;
    const std::vector<PoseMatrix> placements = memberPlacements();
    const int32_t memberCount = static_cast<int32_t>(placements.size());
    streams.clear();
    streams.resize(mesh_->streams.size());
    for (size_t s = 0; s < mesh_->streams.size(); ++s) {
        const KvMeshStream* source = mesh_->streams[s].get();
        if (!source)
            continue;
        const int32_t format = device.fixedPipeline ? source->format().fallback : source->formatId();
        streams[s] = KvMeshStream::create(format, source->count() * memberCount);
    }
    const std::vector<uint32_t> indices = mergedIndices(placements);
    // Only this group is spoiled by a failure: the mesh itself and its other
    // groups still draw.
    const auto fail = [this] {
        releaseStreamBuffers(streams);
        streams.clear();
        (void)indexBuffer.release();
        flags |= FLAG_FAILED;
        return false;
    };
    const auto highest = std::max_element(indices.begin(), indices.end());
    // Checked before the vertices are placed, to spare that work. Index 65535 still passes; a
    // single member whose indices reach 69999 does not.
    if (highest != indices.end() && *highest > static_cast<uint32_t>(VERTEX_LIMIT)) {
        logger().systemError("Mesh instance [%s.%s] of %i models: merged index %u beyond 16 bits",
            meshModelName(modelName), meshElementName(elementName), memberCount, *highest);
        return fail();
    }
    // The vertices must be in place before the buffers are made, because this class issues no
    // vertex upload afterwards.
    buildGeometry(placements);
    allocateStreamBuffers(streams, device, [](size_t) { return GROUP_STREAM_USAGE; }, modelName);
    if (!createIndexBuffer(indexBuffer, indices, device)) {
        logger().systemError("Create BAD mesh instance [%s.%s]", meshModelName(modelName),
            meshElementName(elementName));
        return fail();
    }
    flags |= FLAG_ALLOCATED;
    return true;
}

// Members and their marks are kept, so the next draw can build the group again.
bool MeshInstance::deallocate()
{
    if (!allocated()) {
        logger().error("Can't deallocate mesh instance: allocate first");
        return true;
    }
    releaseStreamBuffers(streams);
    streams.clear();
    (void)indexBuffer.release();
    flags &= ~FLAG_ALLOCATED;
    return true;
}

bool MeshInstance::drawPart(int32_t part)
{
    if (failed())
        return false;
    // The second test catches an empty mesh, for which allocate() returns true without making
    // anything.
    if (!allocated() && (!allocate(nullptr, nullptr) || !allocated()))
        return false;
    lastUse = meshRuntime().now();
    MeshDrawRange range;
    if (!mesh_->resolvePart(part, range) || static_cast<size_t>(range.stream) >= streams.size())
        return false;
    const KvMeshStream* stream = streams[static_cast<size_t>(range.stream)].get();
    if (!stream || !stream->gpuAllocated())
        return false;
    const int32_t memberCount = static_cast<int32_t>(members.size());
    // Member m's indices point into its copy of the whole stream, which
    // may hold more vertices than the part uses.
    range.vertexCount = stream->count();
    // Each part's block holds one copy per member, so start and length grow by the same factor:
    // start 6 with 2 triangles becomes start 18 with 6 for 3 members.
    range.startIndex *= memberCount;
    range.primitiveCount *= memberCount;
    return meshRuntime().draw(stream->vertexBuffer(), indexBuffer, range);
}

} // namespace kv
