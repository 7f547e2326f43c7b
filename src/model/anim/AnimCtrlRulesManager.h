// The animation rules of the animation core (.adb).
// AnimCtrlRulesData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"

namespace kv {

class AnimCtrlRulesData final : public RawResourceData<AnimCtrlRulesData> {};

class AnimCtrlRulesManager final : public ResourceDataManager<AnimCtrlRulesData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit AnimCtrlRulesManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_ANIM_RULES, DATA_ANIM_RULES) {}
};

} // namespace kv
