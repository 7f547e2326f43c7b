// The squared distances at which a model resource's elements change their
// level of detail, hide, lose their fill light or their lights, or draw in
// one simplified item. -1 (or any value of 0 or less) is unset, except the
// texture-LOD range, which is set from 0 on. The ranges belong to the model
// resource: they are read from the script variables when its first model
// enters the render context, and every model of the resource shares them.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

class ScriptVariable;

struct ModelLodRanges {
    static constexpr float UNSET = -1.0f;
    static constexpr int32_t RANGE_COUNT = 6;

    float lod1 = UNSET;
    float lod2 = UNSET;
    float hide = UNSET;
    float fillLight = UNSET;
    float noLight = UNSET;
    float textureLod = UNSET;
    // One of lod1, lod2 or hide is set, or the texture-LOD range is.
    bool hasRanges = false;

    // The ranges in their stored order: lod1, lod2, hide, fill_light,
    // no_light, texture_lod.
    float& range(int32_t index);
};

// The variable group the ranges live in.
inline constexpr const char* LOD_RANGES_GROUP = "levelofdetails";

// The ranges of resource `resource` from the script variables below `root`
// (named `rootName` in messages): the first child of the "levelofdetails"
// group that holds "range.<lod1>.<resource>" gives all six,
// "range.<name>.<resource>" each, where a value above 0 is squared. On the
// fixed pipeline the names take the "ffp_" prefix. Without variables
// ("\n\nCan't find script variable [%s.%s]"), without the group, or with no
// child naming the resource, every range stays unset.
ModelLodRanges readLodRanges(const ScriptVariable* root, const char* rootName, std::string_view resource,
    bool fixedPipeline);

// What the distance rule picks for one element.
struct ElementLodChoice {
    int32_t lod = 0;
    bool hiddenByDistance = false;
    bool textureLod = false;
};

// The level of detail at squared distance d2 for an element whose LOD 1 and
// LOD 2 have materials or not; the texture-LOD answer ignores instancing,
// which the element adds.
ElementLodChoice chooseElementLod(const ModelLodRanges& ranges, float d2, bool hasLod1, bool hasLod2);

} // namespace kv
