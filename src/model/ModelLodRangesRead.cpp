// Reading a model resource's distance ranges from the script variables.
#include "model/ModelLodRanges.h"

#include "core/log/Logger.h"
#include "core/variables/ScriptVariable.h"

#include <array>
#include <string>

namespace kv {
namespace {

// The order here must match ModelLodRanges::range(), since the read loop uses one index both to
// pick the name and to pick the field it fills.
constexpr std::array<const char*, ModelLodRanges::RANGE_COUNT> RANGE_NAMES = {
    "lod1", "lod2", "hide", "fill_light", "no_light", "texture_lod"};
constexpr std::array<const char*, ModelLodRanges::RANGE_COUNT> FIXED_PIPELINE_RANGE_NAMES = {
    "ffp_lod1", "ffp_lod2", "ffp_hide", "ffp_fill_light", "ffp_no_light", "ffp_texture_lod"};

std::string rangePath(const char* range, std::string_view resource)
{
    std::string path = "range.";
    path += range;
    path += '.';
    path += resource;
    return path;
}

} // namespace

// Valid indexes are 0 to 5; the default case serves 5, so a number outside the range would also
// land on the texture-LOD field.
float& ModelLodRanges::range(int32_t index)
{
    switch (index) {
    case 0:
        return lod1;
    case 1:
        return lod2;
    case 2:
        return hide;
    case 3:
        return fillLight;
    case 4:
        return noLight;
    default:
        return textureLod;
    }
}

ModelLodRanges readLodRanges(const ScriptVariable* root, const char* rootName, std::string_view resource,
    bool fixedPipeline)
{
    ModelLodRanges ranges;
    const auto& names = fixedPipeline ? FIXED_PIPELINE_RANGE_NAMES : RANGE_NAMES;
    // A root without children counts as no variables. This is the only case that is logged; a
    // missing group or resource returns quietly.
    if (!root || root->childCount() == 0) {
        logger().error("\n\nCan't find script variable [%s.%s]", rootName ? rootName : "", LOD_RANGES_GROUP);
        return ranges;
    }
    const ScriptVariable* group = root->find(LOD_RANGES_GROUP);
    if (!group)
        return ranges;
    const std::string firstPath = rangePath(names[0], resource);
    const ScriptVariable* holder = nullptr;
    for (int32_t i = 0; i < group->childCount() && !holder; ++i) {
        const ScriptVariable* child = group->childAt(i);
        // Only the presence of the lod1 variable counts, not its value. A child that has just
        // "range.hide.<resource>" is passed over, and its hide range is never read.
        if (child && child->find(firstPath))
            holder = child;
    }
    if (!holder)
        return ranges;
    for (int32_t i = 0; i < ModelLodRanges::RANGE_COUNT; ++i) {
        const ScriptVariable* variable = holder->find(rangePath(names[static_cast<size_t>(i)], resource));
        if (!variable)
            continue;
        // Squaring lets the ranges be compared with a squared distance: 30 is stored as 900.
        // Squaring -1 would give 1, a range that looks set.
        const float value = variable->asNumber();
        // 0 or less stays as given: unset, except for the texture-LOD range.
        ranges.range(i) = value > 0.0f ? value * value : value;
    }
    // A texture_lod of 0 is enough to set this, while a 0 in lod1, lod2 or hide is not. The two
    // light ranges have no say.
    ranges.hasRanges = ranges.lod1 > 0.0f || ranges.lod2 > 0.0f || ranges.hide > 0.0f || ranges.textureLod >= 0.0f;
    return ranges;
}

} // namespace kv
