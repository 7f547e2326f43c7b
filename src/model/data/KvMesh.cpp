/*
 * Loads and stores a mesh in two forms: a header with parts, bones, morph sets and baked frames,
 * and a data form with vertex streams and indices. The header has to be read first, because
 * reading it frees the mesh and the data form is then tested against the parts it left. bonesFit()
 * and partsFit() compare the loaded arrays with one another before the flags announce success. The
 * writers emit the fields in the order the readers take them, so the two must change together.
 */
#include "model/data/KvMesh.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "model/data/ModelNames.h"

#include <algorithm>

namespace kv {
namespace {

constexpr const char* MESH_RECORD = "mesh";
// The least bytes each listed record takes, for the count checks.
constexpr int32_t MESH_PART_MIN_BYTES = KvMeshPart::RANGE_BYTES + MaterialBlock::STORED_SIZE +
                                        static_cast<int32_t>(sizeof(KvMeshBox));
// Name count, four single bytes, placement, offset and bind transform: 142 bytes for a bone with
// an empty name, so 1000 bytes left can hold at most 7 bones.
constexpr int32_t MESH_BONE_MIN_BYTES = 2 + 4 + 48 + 48 + 40;
constexpr int32_t MESH_STREAM_MIN_BYTES = 12;

// Stream failure is tested before the magic, so that a short read is not logged as a wrong magic.
// Callers tell the two cases apart with in.failed() and return -1 for a wrong magic, where the
// reader itself has no error to pass on.
bool checkMeshMagic(FieldReader& in, uint32_t magic)
{
    if (in.failed())
        return false;
    if (magic != KvMesh::MAGIC) {
        logger().error("Can't read %s: magic %08X, not %08X", MESH_RECORD, magic, KvMesh::MAGIC);
        return false;
    }
    return true;
}

int32_t readMeshPart(FieldReader& in, KvMeshPart& part)
{
    in(part.stream)(part.reserved)(part.vertexCount)(part.startIndex)(part.indexCount)(part.primitiveCount);
    in.record(part.material);
    in(part.box);
    if (in.failed())
        return in.result();
    // partsFit() later casts the stream to size_t and starts its index loop at startIndex without
    // looking at signs again, so negatives have to stop here. The reader has not failed in this
    // case, which is why readHeader() turns it into -1 itself.
    if (part.stream < 0 || part.vertexCount < 0 || part.startIndex < 0 || part.indexCount < 0 ||
        part.primitiveCount < 0) {
        logger().error("Can't read %s: part with a negative range", MESH_RECORD);
        return -1;
    }
    return in.result();
}

} // namespace


// The baked argument matters to the header form alone; the data form holds no baked frames.
int32_t KvMesh::read(DataStream& stream, bool baked, bool header)
{
    return header ? readHeader(stream, baked) : readData(stream);
}

int32_t KvMesh::write(DataStream& stream, bool baked, bool header) const
{
    return header ? writeHeader(stream, baked) : writeData(stream);
}

// Checks the references between the header's arrays once they are all loaded. Parents and palette
// slots count from 1, with 0 for none: among 3 bones, parent 3 names bones[2] and parent 4 is
// refused. The range test has to cover all bones before the parent walk, which indexes bones
// without checking.
bool KvMesh::bonesFit() const
{
    const size_t boneCount = bones.size();
    for (const MeshBone& bone : bones) {
        if (bone.paletteSlot > boneCount || bone.parent > boneCount || bone.morphSet > morphSets.size()) {
            logger().error("Can't read %s: bone [%s] points outside the mesh (palette %d, parent %d, morph set %d)",
                           MESH_RECORD, bone.name.c_str(), int32_t {bone.paletteSlot}, int32_t {bone.parent},
                           int32_t {bone.morphSet});
            return false;
        }
    }
    // A skeleton walks up the parents: a bone that is its own ancestor
    // would keep it walking for ever.
    for (const MeshBone& bone : bones) {
        // Among 3 bones a sound chain takes at most 2 steps to reach parent 0. In a loop the count
        // runs on to 4, one past the bone count plus none, and the walk stops there.
        size_t steps = 0;
        for (uint8_t parent = bone.parent; parent != 0 && steps <= boneCount; ++steps)
            parent = bones[parent - 1u].parent;
        if (steps > boneCount) {
            logger().error("Can't read %s: bone [%s] is its own ancestor", MESH_RECORD, bone.name.c_str());
            return false;
        }
    }
    // The boxes follow a bone of the mesh, or none (-1).
    const auto boxFits = [boneCount](const KvMeshBox& b) {
        return b.bone >= -1 && b.bone < static_cast<int64_t>(boneCount);
    };
    bool boxesFit = boxFits(box);
    for (const auto& part : parts)
        boxesFit = boxesFit && boxFits(part->box);
    if (!boxesFit) {
        logger().error("Can't read %s: a box follows a bone outside the mesh's %d", MESH_RECORD,
                       static_cast<int32_t>(boneCount));
        return false;
    }
    // Frames stored without their matrices would be sampled from nothing.
    const uint64_t expected = static_cast<uint64_t>(bakedFrameCount) * boneCount;
    // The sampler looks up bone x frames + frame, so 2 bones with 10 frames need exactly 20
    // matrices. The product is taken in 64 bits because a stored frame count near the 32-bit limit
    // would otherwise wrap and could match by accident. A mesh read without a baked block passes
    // as 0 = 0.
    if (bakedMatrices.size() != expected) {
        logger().error("Can't read %s: %d baked matrices for %u frames of %d bones", MESH_RECORD,
                       static_cast<int32_t>(bakedMatrices.size()), bakedFrameCount, static_cast<int32_t>(boneCount));
        return false;
    }
    return true;
}

// Needs the parts of the header and the streams and indices of the data form, so it runs at the
// end of readData().
bool KvMesh::partsFit() const
{
    const int64_t indexTotal = static_cast<int64_t>(indices.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const KvMeshPart& part = *parts[i];
        const size_t s = static_cast<size_t>(part.stream);
        const bool streamFits = s < streams.size() && streams[s] && part.vertexCount <= streams[s]->count();
        // A draw takes three indices per primitive whatever indexCount says, so the larger claim
        // is tested: indexCount 30 with 12 primitives needs 36 indices. The 64-bit sums cannot
        // overflow on large stored values.
        const int64_t used = std::max<int64_t>(part.indexCount, int64_t {part.primitiveCount} * 3);
        if (!streamFits || int64_t {part.startIndex} + used > indexTotal) {
            logger().error("Can't read %s: part %d lies outside the mesh (stream %d, %d vertices, indices %d+%d)",
                           MESH_RECORD, static_cast<int32_t>(i), part.stream, part.vertexCount, part.startIndex,
                           static_cast<int32_t>(used));
            return false;
        }
        // Each index names a vertex of the part's stream: a draw reads no
        // further.
        const int64_t vertices = streams[s]->count();
        for (int64_t at = part.startIndex; at < int64_t {part.startIndex} + used; ++at) {
            if (static_cast<int64_t>(indices[static_cast<size_t>(at)]) >= vertices) {
                logger().error("Can't read %s: part %d's index %d names vertex %u of %d", MESH_RECORD,
                               static_cast<int32_t>(i), static_cast<int32_t>(at),
                               static_cast<uint32_t>(indices[static_cast<size_t>(at)]), static_cast<int32_t>(vertices));
                return false;
            }
        }
    }
    return true;
}

// Fills the mesh in place after release(). On failure the records read so far stay in it, but the
// flags are still FLAG_EMPTY from the release, so drawPart() refuses the mesh until a header is
// read in full.
int32_t KvMesh::readHeader(DataStream& stream, bool baked)
{
    release();
    FieldReader in(stream, MESH_RECORD);
    uint32_t stored = 0;
    in(stored);
    if (!checkMeshMagic(in, stored))
        return in.failed() ? in.result() : -1;
    int32_t count = 0;
    in.count(count, MESH_PART_MIN_BYTES);
    if (in.failed())
        return in.result();
    parts.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto part = std::make_unique<KvMeshPart>();
        if (readMeshPart(in, *part) < 0)
            return in.failed() ? in.result() : -1;
        parts.push_back(std::move(part));
    }
    in(placement)(secondPlacement)(box);
    in.count(count, MESH_BONE_MIN_BYTES);
    if (in.failed())
        return in.result();
    bones.resize(static_cast<size_t>(count));
    // The loop does not test for failure; the check after the next count catches a bone that was
    // cut short.
    for (MeshBone& bone : bones)
        in.string16(bone.name)(bone.paletteSlot)(bone.parent)(bone.morphSet)(bone.flagByte)(bone.placement)(
            bone.offset)(bone.bind);
    in.count(count, static_cast<int32_t>(sizeof(BoneMorphTargets)));
    if (in.failed())
        return in.result();
    morphSets.resize(static_cast<size_t>(count));
    for (BoneMorphTargets& set : morphSets)
        in(set);
    // The stream carries no mark for the baked block, so the caller's flag has to match the one
    // used when the header was written.
    if (baked) {
        in(bakedSpeed)(bakedFrameCount);
        in.count(count, 48);
        if (in.failed())
            return in.result();
        bakedMatrices.resize(static_cast<size_t>(count));
        for (PoseMatrix& matrix : bakedMatrices)
            in(matrix);
    }
    if (in.failed())
        return in.result();
    if (!bonesFit())
        return -1;
    // FLAG_EMPTY goes away only after every check has passed, and comes straight back for a header
    // without parts. FLAG_BAKED follows the matrices found, not the argument.
    flags = 0;
    if (parts.empty())
        flags |= FLAG_EMPTY;
    if (!bakedMatrices.empty())
        flags |= FLAG_BAKED;
    return in.result();
}

// Brings the vertices and indices for parts already read. A wrong magic or a bad count returns
// before anything held is touched; a later failure drops the streams and leaves FLAG_DATA_LOADED
// off, while parts and bones stay.
int32_t KvMesh::readData(DataStream& stream)
{
    FieldReader in(stream, MESH_RECORD);
    uint32_t stored = 0;
    in(stored);
    if (!checkMeshMagic(in, stored))
        return in.failed() ? in.result() : -1;
    int32_t count = 0;
    in.count(count, MESH_STREAM_MIN_BYTES);
    if (in.failed())
        return in.result();
    flags &= ~FLAG_DATA_LOADED;
    indices.clear();
    streams.resize(static_cast<size_t>(count));
    for (std::unique_ptr<KvMeshStream>& meshStream : streams) {
        // A stream already held is read in place: its chunk must keep its format.
        const int32_t moved = meshStream ? KvMeshStream::readChunk(*meshStream, stream)
                                         : KvMeshStream::readNewChunk(stream, meshStream);
        // The whole array goes, since the slots after the failed one may still be null.
        if (moved < 0) {
            streams.clear();
            return moved;
        }
        // The chunk was read straight from the stream, past this reader. Handing over its result
        // adds those bytes to what in.result() returns.
        in.part([moved](DataStream&) { return moved; });
    }
    in.count(count, 4);
    if (in.failed()) {
        streams.clear();
        return in.result();
    }
    indices.resize(static_cast<size_t>(count));
    for (uint32_t& index : indices)
        in(index);
    // The data counts as loaded only when the indices arrived whole and each part stays within
    // them and within its stream.
    if (in.failed() || !partsFit()) {
        streams.clear();
        indices.clear();
        return in.failed() ? in.result() : -1;
    }
    flags |= FLAG_DATA_LOADED;
    return in.result();
}

int32_t KvMesh::writeHeader(DataStream& stream, bool baked) const
{
    FieldWriter out(stream);
    out(magic)(static_cast<uint32_t>(parts.size()));
    for (const std::unique_ptr<KvMeshPart>& part : parts) {
        out(part->stream)(part->reserved)(part->vertexCount)(part->startIndex)(part->indexCount)(
            part->primitiveCount);
        out.record(part->material);
        out(part->box);
    }
    out(placement)(secondPlacement)(box)(static_cast<uint32_t>(bones.size()));
    for (const MeshBone& bone : bones)
        writeModelName16(out, bone.name)(bone.paletteSlot)(bone.parent)(bone.morphSet)(bone.flagByte)(bone.placement)(
            bone.offset)(bone.bind);
    out(static_cast<uint32_t>(morphSets.size()));
    for (const BoneMorphTargets& set : morphSets)
        out(set);
    if (baked) {
        // The matrix count is stored although it equals frames x bones; bonesFit() holds the two
        // against each other when the header is read back.
        out(bakedSpeed)(bakedFrameCount)(static_cast<uint32_t>(bakedMatrices.size()));
        for (const PoseMatrix& matrix : bakedMatrices)
            out(matrix);
    }
    return out.result();
}

int32_t KvMesh::writeData(DataStream& stream) const
{
    FieldWriter out(stream);
    out(magic)(static_cast<uint32_t>(streams.size()));
    for (const std::unique_ptr<KvMeshStream>& meshStream : streams) {
        // An empty slot has no chunk to write, and leaving it out would contradict the count
        // already written. The output is then incomplete and the caller has to discard it.
        if (!meshStream)
            return -1;
        out.part([&meshStream](DataStream& s) { return KvMeshStream::writeChunk(*meshStream, s); });
    }
    out(static_cast<uint32_t>(indices.size()));
    for (const uint32_t index : indices)
        out(index);
    return out.result();
}

bool KvMesh::skinsVertices() const
{
    return std::any_of(bones.begin(), bones.end(), [](const MeshBone& bone) { return bone.paletteSlot != 0; });
}

} // namespace kv
