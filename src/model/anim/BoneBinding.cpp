/*
 * Pairs each skeleton bone with the animation track that drives it, then drops the tracks that the
 * chosen mask index does not grant the bone. Weights are fetched through a callback, so the
 * skeleton's own weights and a model's tracker map share one loop. The result keeps skeleton
 * order, with -1 for a bone the animation leaves alone.
 */
#include "model/anim/BoneBinding.h"

#include "core/log/Logger.h"
#include "model/anim/KvAnimData.h"
#include "model/anim/ModelSkeleton.h"

#include <string>

namespace kv {

namespace {

constexpr int32_t FACE_MASK = 3;

const float* ownMasks(const SkeletonBone& bone, void*) { return bone.channelMasks.data(); }

} // namespace

BoneMaskSource skeletonBoneMasks()
{
    return {&ownMasks, nullptr, true, {}, {}};
}

bool bindInstanceBones(const ModelSkeleton& skeleton, const KvAnimData& data, DynArray<int32_t>& boneMap,
    int32_t maskIndex, std::string_view objectName, const BoneMaskSource& source)
{
    // Tested before the source, so a stale skeleton succeeds even while the tracker map is
    // unavailable.
    if (skeleton.orderStale()) {
        boneMap.release();
        return true;
    }
    if (!source.available) {
        const std::string model(source.modelName);
        const std::string map(source.mapName);
        return logger().error("Expected character tracker data for model [%s] or [%s]", model.c_str(), map.c_str());
    }
    const int32_t count = static_cast<int32_t>(skeleton.bones.size());
    if (!boneMap.resize(count))
        return false;
    constexpr int32_t MASK_COUNT = static_cast<int32_t>(std::tuple_size_v<decltype(SkeletonBone::channelMasks)>);
    const bool maskInRange = maskIndex >= 0 && maskIndex < MASK_COUNT;
    bool bound = false;
    for (int32_t i = 0; i < count; ++i) {
        const SkeletonBone& bone = skeleton.bones[static_cast<size_t>(i)];
        int32_t track = data.findTrack(bone.nameView());
        if (track < 0 && !objectName.empty()) {
            std::string qualified(objectName);
            qualified += ':';
            qualified += bone.nameView();
            track = data.findTrack(qualified);
        }
        const float* masks = source.masks ? source.masks(bone, source.context) : nullptr;
        // Without weights the track stays as found. With weight 1 at index 0 and 0.5 at index 3,
        // mask index 0 gives -1 and mask index 3 keeps the track. A mask index out of range drops
        // the track of a bone that has weights.
        if (track >= 0 && masks) {
            // A body animation leaves the bones the face drives alone.
            const bool masked = !maskInRange || masks[maskIndex] == 0.0f || (maskIndex == 0 && masks[FACE_MASK] != 0.0f);
            if (masked)
                track = -1;
        }
        boneMap[i] = track;
        bound = bound || track >= 0;
    }
    return bound;
}

} // namespace kv
