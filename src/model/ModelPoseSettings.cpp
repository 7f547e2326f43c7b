// The settings a model's placing pose gives it, and the animation rules
// among them that start when the model is pushed.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "core/resource/kinds/ShortName.h"

#include <charconv>
#include <string>

namespace kv {

void Model::applyPoseSettings(const ModelProperty& settings)
{
    (void)setTextureSet(settings.textureSet);
    properties.rules.clear();
    // A copy the model owns: the pose's settings may go before the model.
    properties.lightRules = settings.lightRules;
    properties.textureSet = settings.textureSet;
    properties.rules = settings.rules;
    flags |= ModelFlag::POSE_SETTINGS_PENDING;
}

void Model::startPoseAnimations()
{
    flags &= ~ModelFlag::POSE_SETTINGS_PENDING;
    ruleSelection = filledSelection();
    ruleSelection[0] = static_cast<int32_t>(properties.rules.size()) - 1;
    (void)playPropertyRule(0);
}

bool Model::playPropertyRule(int32_t slot)
{
    if (slot < 0 || slot >= RULE_SELECTION_SLOTS)
        return false;
    const int32_t selected = ruleSelection[static_cast<size_t>(slot)];
    if (selected < 0)
        return true;
    if (selected >= static_cast<int32_t>(properties.rules.size()))
        return logger().error("Model [%s]: rule %i selected outside its %i rules", name().c_str(), selected,
            static_cast<int32_t>(properties.rules.size()));
    for (const ModelRuleAnimation& played : properties.rules[static_cast<size_t>(selected)].animations) {
        // "[%s ,%f]": six decimals, whatever the process locale says.
        char speed[400];
        const auto printed = std::to_chars(speed, speed + sizeof speed, static_cast<double>(played.speed),
            std::chars_format::fixed, 6);
        const std::string text = "[" + std::string(shortNameView(played.name)) + " ," +
                                 std::string(speed, printed.ptr) + "]";
        if (!sequence(text))
            return false;
    }
    return true;
}

} // namespace kv
