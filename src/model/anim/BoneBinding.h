// Binding an animation to a model's skeleton: which of the animation's
// tracks drives each skeleton bone, for one mask index (body or face).
#pragma once

#include "core/container/DynArray.h"

#include <cstdint>
#include <string_view>

namespace kv {

class KvAnimData;
struct ModelSkeleton;
struct SkeletonBone;

// The channel weights of one bone under the model's tracker map, null when
// the map has no entry for the bone.
using BoneChannelMasks = const float* (*)(const SkeletonBone& bone, void* context);

// Where the weights of the bones come from: the model's tracker map once it
// is chosen and loaded; until then the weights the skeleton keeps on its
// bones. `available` false means the map could not be loaded.
struct BoneMaskSource {
    BoneChannelMasks masks = nullptr;
    void* context = nullptr;
    bool available = true;
    std::string_view modelName;
    std::string_view mapName;
};

// The skeleton's own per-bone weights.
BoneMaskSource skeletonBoneMasks();

// Fills `boneMap` (one entry per skeleton bone: a track index or -1). A
// skeleton whose order is stale empties the map and succeeds: the rebinding
// after its next sort fills it. True when at least one bone has a track.
// `objectName` is the animated object's own name, tried as "<object>:<bone>"
// when the bone's own name has no track.
bool bindInstanceBones(const ModelSkeleton& skeleton, const KvAnimData& data, DynArray<int32_t>& boneMap,
    int32_t maskIndex, std::string_view objectName, const BoneMaskSource& source = skeletonBoneMasks());

} // namespace kv
