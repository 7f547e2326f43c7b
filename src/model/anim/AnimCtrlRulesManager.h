// The animation rules maps of the animation core (.adb), read whole with
// their header and shared by every control that selects them. Rules maps
// are compiled from spreadsheets by the tools, never in the game.
#pragma once

#include "core/resource/ResourceDataManager.h"
#include "model/anim/AnimCtrlRulesData.h"

#include <string>

namespace kv {

class AnimCtrlRulesManager final
    : public ResourceDataManager<AnimCtrlRulesData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit AnimCtrlRulesManager(ResourceContext& context)
        : ResourceDataManager(context, RESOURCE_ANIM_RULES, DATA_ANIM_RULES)
    {
    }

    // Refuses, naming the source: the game holds no rules compiler. False.
    [[nodiscard]] bool compile(const std::string& sourcePath, const std::string& targetPath,
                               const std::string& name) override;
};

} // namespace kv
