/*
 * Merges the bones of several meshes into one list sorted by name, with a user count on each
 * record, and works out an order that puts parents before children. Morph targets and trackers sit
 * in side arrays that bones refer to by index. Adding or removing a record shifts the indices
 * behind it and marks the order stale. sort then turns parent names into indices, fills the order
 * and computes the bind matrices, and remapMesh refuses to work while the mark is set.
 */
#include "model/anim/ModelSkeleton.h"

#include "core/log/Logger.h"
#include "core/math/Rotation.h"
#include "model/anim/AnimationMapData.h"
#include "model/data/KvMesh.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kv {

namespace {

constexpr std::array<std::string_view, 13> FACE_BONES = {"lipsl", "lipsr", "lipsu", "lipsd", "jaw", "cheekl", "cheekr",
    "eyelblink", "eyerblink", "eyelbrow", "eyerbrow", "eyel", "eyer"};

// Names are kept to what the record holds.
std::string_view storedName(std::string_view name)
{
    // At most 127 bytes are kept, which leaves room for the terminator nameView relies on. Lookups
    // by a mesh's name must cut it the same way, or a longer name would never match its own
    // record.
    return name.substr(0, static_cast<size_t>(SkeletonBone::NAME_BYTES - 1));
}

void copyName(std::array<char, SkeletonBone::NAME_BYTES>& out, std::string_view name)
{
    // The zero fill supplies the terminator, since only the name's own bytes are copied over it.
    out.fill('\0');
    const std::string_view kept = storedName(name);
    std::memcpy(out.data(), kept.data(), kept.size());
}

// The mesh bone's flag byte is the top byte of the word its first byte
// begins.
constexpr uint8_t MESH_BONE_ROOT_MOTION = 0x04;
constexpr uint8_t MESH_BONE_FLAG_28 = 0x10;
constexpr uint8_t MESH_BONE_PARTIAL_POSE = 0x20;

} // namespace

PoseMatrix boneTransformMatrix(const BoneTransform& transform)
{
    PoseMatrix out;
    out.rotation = quaternionToMatrix3(transform.rotation);
    // Each rotation row takes the scale of its own axis, so a scale of (2, 1, 1) doubles row 0
    // alone. The translation is set afterwards and stays unscaled.
    for (int axis = 0; axis < 3; ++axis)
        out.rotation.row[axis] = out.rotation.row[axis] * transform.scale[axis];
    out.origin = transform.translation;
    return out;
}

bool isFaceBone(std::string_view name)
{
    // The table is in lower case, so a lowered copy is compared, and the whole name has to match:
    // "Jaw" is a face bone, "jaw2" is not.
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(FACE_BONES.begin(), FACE_BONES.end(), lower) != FACE_BONES.end();
}

int32_t ModelSkeleton::findBone(std::string_view name) const
{
    // Depends on the byte-wise name order that insertBone keeps. The comparison is case-sensitive,
    // and lower_bound gives the first name not below the key, so equality still has to be checked.
    const auto found = std::lower_bound(bones.begin(), bones.end(), name,
                                        [](const SkeletonBone& bone, std::string_view key) { return bone.nameView() < key; });
    if (found == bones.end() || found->nameView() != name)
        return -1;
    return static_cast<int32_t>(found - bones.begin());
}

SkeletonBone ModelSkeleton::makeSkeletonBone(const MeshBone& source, const KvMesh& mesh) const
{
    SkeletonBone bone;
    copyName(bone.name, source.name);
    // Parents in the mesh count from 1, with 0 for none: parent 3 is mesh.bones[2]. Only the name
    // is kept, because skeleton indices move until sort resolves them.
    if (source.parent != 0 && source.parent <= mesh.bones.size())
        copyName(bone.parentName, mesh.bones[source.parent - 1u].name);
    bone.bind = source.bind;
    bone.local = source.bind;
    bone.matrix = boneTransformMatrix(source.bind);
    // Also counted from 1, so 0 becomes -1 for no set. The result still indexes the mesh's sets;
    // addBone replaces it with an index into the skeleton's own.
    bone.morphSet = static_cast<int16_t>(int32_t {source.morphSet} - 1);
    if ((source.flagByte & MESH_BONE_FLAG_28) != 0)
        bone.flags |= SkeletonBone::BONE_MESH_FLAG_28;
    if ((source.flagByte & MESH_BONE_PARTIAL_POSE) != 0)
        bone.flags |= SkeletonBone::BONE_PARTIAL_POSE;
    if ((source.flagByte & MESH_BONE_ROOT_MOTION) != 0)
        bone.flags |= SkeletonBone::BONE_ROOT_MOTION;
    // The body channel leaves a face bone alone unless the bone has morph
    // targets; the face channel moves face bones only.
    const bool face = isFaceBone(bone.nameView());
    bone.channelMasks[0] = face && source.morphSet == 0 ? 0.0f : 1.0f;
    bone.channelMasks[3] = face ? 1.0f : 0.0f;
    return bone;
}

int32_t ModelSkeleton::insertBone(SkeletonBone bone)
{
    // Inserting at the lower bound keeps the list sorted without a full sort. Bones behind the new
    // one move up by one, so parent indices and the visiting order no longer fit until sort runs
    // again.
    const auto at = std::lower_bound(bones.begin(), bones.end(), bone.nameView(),
                                     [](const SkeletonBone& b, std::string_view key) { return b.nameView() < key; });
    const auto placed = bones.insert(at, bone);
    flags |= SKELETON_ORDER_STALE;
    return static_cast<int32_t>(placed - bones.begin());
}

int32_t ModelSkeleton::addBone(int32_t meshBone, const KvMesh& mesh, const AnimationMapData* trackerMap)
{
    if (meshBone < 0 || static_cast<size_t>(meshBone) >= mesh.bones.size())
        return -1;
    const MeshBone& source = mesh.bones[static_cast<size_t>(meshBone)];
    int32_t index = findBone(storedName(source.name));
    if (index < 0) {
        SkeletonBone bone = makeSkeletonBone(source, mesh);
        if (bone.morphSet >= 0) {
            // The set is copied to the end of the skeleton's list and the bone is pointed at the
            // copy. An index beyond the mesh's sets leaves the bone without morph targets.
            if (static_cast<size_t>(bone.morphSet) < mesh.morphSets.size()) {
                morphTargets.push_back(mesh.morphSets[static_cast<size_t>(bone.morphSet)]);
                bone.morphSet = static_cast<int16_t>(morphTargets.size() - 1);
            } else {
                bone.morphSet = -1;
            }
        }
        const int32_t row = findBoneTrackerKind(bone.nameView());
        // Trackers are made only for a new record. A bone the map has no entry for is still
        // offered, with no weight, and initBoneTracker decides whether it gets a tracker.
        if (row >= 0 && trackerMap) {
            const TrackerMapEntry* const entry = trackerMap->findEntry(bone.nameView());
            BoneTracker tracker;
            if (initBoneTracker(row, entry ? std::optional<float>(entry->trackingWeight()) : std::nullopt, tracker)) {
                boneTrackers.push_back(std::move(tracker));
                bone.tracker = static_cast<int16_t>(boneTrackers.size() - 1);
                bone.flags |= SkeletonBone::BONE_HAS_TRACKER;
            }
        }
        index = insertBone(bone);
    }
    // Taken only after the insertion, which may reallocate the list and would invalidate an
    // earlier reference.
    SkeletonBone& bone = bones[static_cast<size_t>(index)];
    // This runs for existing records too, so the offset comes from the mesh added last among those
    // that give this bone a palette slot.
    if (source.paletteSlot != 0) {
        bone.offsetMatrix = source.placement;
        bone.offsetMatrix.multiply(mesh.placement);
        bone.flags |= SkeletonBone::BONE_HAS_OFFSET;
    }
    ++bone.users;
    return index;
}

int32_t ModelSkeleton::addPlacedBone(std::string_view name, const BoneTransform& bind)
{
    // An existing bone keeps its own bind pose and only gains a user; `bind` matters for a new
    // record alone. That record has an empty parent name, which sort reads as a root.
    int32_t index = findBone(storedName(name));
    if (index < 0) {
        SkeletonBone bone;
        copyName(bone.name, name);
        bone.bind = bind;
        bone.local = bind;
        bone.matrix = boneTransformMatrix(bind);
        bone.channelMasks[0] = 1.0f;
        index = insertBone(bone);
    }
    ++bones[static_cast<size_t>(index)].users;
    return index;
}

void ModelSkeleton::dropMorphSet(int32_t set)
{
    if (set < 0 || static_cast<size_t>(set) >= morphTargets.size())
        return;
    const int32_t last = static_cast<int32_t>(morphTargets.size()) - 1;
    // The last set fills the gap, so only bones that used the last index need changing. Dropping
    // set 1 of 4 moves set 3 to place 1 and turns each morphSet of 3 into 1. A bone without a set
    // passes -1 and returns above.
    if (set != last) {
        morphTargets[static_cast<size_t>(set)] = morphTargets.back();
        for (SkeletonBone& bone : bones)
            if (bone.morphSet == last)
                bone.morphSet = static_cast<int16_t>(set);
    }
    morphTargets.pop_back();
}

void ModelSkeleton::dropTracker(int32_t tracker)
{
    if (tracker < 0 || static_cast<size_t>(tracker) >= boneTrackers.size())
        return;
    const int32_t last = static_cast<int32_t>(boneTrackers.size()) - 1;
    // The same move of the last entry into the gap as in dropMorphSet, with the bones' tracker
    // indices corrected.
    if (tracker != last) {
        boneTrackers[static_cast<size_t>(tracker)] = std::move(boneTrackers.back());
        for (SkeletonBone& bone : bones)
            if (bone.tracker == last)
                bone.tracker = static_cast<int16_t>(tracker);
    }
    boneTrackers.pop_back();
}

int32_t ModelSkeleton::removeLodBone(int32_t meshBone, const KvMesh& mesh)
{
    if (meshBone < 0 || static_cast<size_t>(meshBone) >= mesh.bones.size())
        return -1;
    const int32_t index = findBone(storedName(mesh.bones[static_cast<size_t>(meshBone)].name));
    if (index < 0)
        return -1;
    SkeletonBone& bone = bones[static_cast<size_t>(index)];
    if (--bone.users > 0)
        return index;
    // Both indices are copied out first, because after the erase the reference no longer means
    // this bone.
    const int32_t set = bone.morphSet;
    const int32_t tracker = bone.tracker;
    bones.erase(bones.begin() + index);
    dropMorphSet(set);
    dropTracker(tracker);
    flags |= SKELETON_ORDER_STALE;
    return index;
}

void ModelSkeleton::sort()
{
    for (SkeletonBone& bone : bones) {
        // Marks from an earlier sort have to go first. With them still set no bone would be
        // placed, and the loop below would never end.
        bone.flags &= ~SkeletonBone::BONE_PLACED;
        // A parent name that no bone has gives -1, so such a bone is placed as a root.
        const int32_t parent = bone.parentName[0] == '\0' ? -1 : findBone(bone.parentName.data());
        bone.parent = static_cast<int16_t>(parent);
    }
    partialCount = 0;
    order.clear();
    order.reserve(bones.size());
    const auto place = [this](int32_t index) {
        SkeletonBone& bone = bones[static_cast<size_t>(index)];
        order.push_back(index);
        bone.flags |= SkeletonBone::BONE_PLACED;
        // The length reaches to the last partial pose bone placed, including unflagged bones
        // before it: flagged bones at places 0, 1 and 4 give 5.
        if ((bone.flags & SkeletonBone::BONE_PARTIAL_POSE) != 0)
            partialCount = static_cast<int32_t>(order.size());
    };
    while (order.size() < bones.size()) {
        const size_t before = order.size();
        // Each pass places bones whose parent is already placed, even earlier in the same pass.
        // With a under c, b under a, and c a root, the first pass places c and the second a and b,
        // giving the order 2, 0, 1.
        for (size_t i = 0; i < bones.size(); ++i) {
            const SkeletonBone& bone = bones[i];
            if ((bone.flags & SkeletonBone::BONE_PLACED) != 0)
                continue;
            if (bone.parent < 0 || (bones[static_cast<size_t>(bone.parent)].flags & SkeletonBone::BONE_PLACED) != 0)
                place(static_cast<int32_t>(i));
        }
        if (order.size() != before)
            continue;
        // Nothing left has a placed parent: they wait on each other.
        int32_t left = 0;
        const char* first = nullptr;
        for (size_t i = 0; i < bones.size(); ++i) {
            SkeletonBone& bone = bones[i];
            if ((bone.flags & SkeletonBone::BONE_PLACED) != 0)
                continue;
            if (!first)
                first = bone.name.data();
            ++left;
            // Bones that merely hang below a circle are cut loose here as well, and so is a bone
            // that names itself as its parent.
            bone.parent = -1;
            place(static_cast<int32_t>(i));
        }
        logger().error("Skeleton bone [%s] has circular parents: %i bones placed as roots", first ? first : "", left);
    }
    computeBindMatrices();
}

void ModelSkeleton::computeBindMatrices()
{
    // Walking in order means the parent's matrix is already complete when a child is combined with
    // it, so the order has to be current.
    for (const int32_t index : order) {
        SkeletonBone& bone = bones[static_cast<size_t>(index)];
        bone.matrix = boneTransformMatrix(bone.bind);
        if (bone.parent >= 0)
            bone.matrix.multiply(bones[static_cast<size_t>(bone.parent)].matrix);
    }
}

bool ModelSkeleton::remapMesh(const KvMesh& mesh, std::vector<int32_t>& remap) const
{
    if (orderStale())
        return logger().error("break mesh skeleton remap: re-order model skeleton first");
    remap.resize(mesh.bones.size(), 0);
    bool all = true;
    for (size_t i = 0; i < mesh.bones.size(); ++i) {
        const int32_t found = findBone(storedName(mesh.bones[i].name));
        // A missing bone turns from -1 into 0, the same value a real match with bone 0 gives; only
        // the returned false tells them apart.
        remap[i] = std::max(found, 0);
        all = all && found >= 0;
    }
    return all;
}

} // namespace kv
