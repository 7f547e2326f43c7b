/*
 * Serves the random character chooser as its host and wraps two of its uses. The chooser calls
 * back for the variables, the scene and the model facts it needs.
 */
#include "app/GameNpcRandomizer.h"

#include "app/GameCommands.h"
#include "core/variables/VariablesCore.h"
#include "model/Model.h"
#include "scene/npc/DefaultCharacterAnimation.h"

namespace kv {

void GameNpcRandomizer::defaultCharacterAnimation(const std::string& name, std::string& out, bool face)
{
    std::vector<std::string> names;
    if (animationNames_ && animationNames_(names))
        (void)kv::defaultCharacterAnimation(names, name, out, face);
}

bool GameNpcRandomizer::crowdSequences(Scene& scene, const std::string& group, const std::string& modelName,
    int32_t textureSet, std::string& body, std::string& face)
{
    // The chooser asks currentScene() for its table, so the given scene stands in for the current
    // one during this pick; it is cleared right after, before the result is tested, so both
    // outcomes restore the normal answer.
    pickScene_ = &scene;
    const NpcCandidate* const picked = randomizer_.pickNpcRandomization(group, modelName, textureSet, false);
    pickScene_ = nullptr;
    if (!picked)
        return false;
    body = picked->animation;
    face = picked->faceAnimation;
    return true;
}

ScriptVariable* GameNpcRandomizer::globalVariables()
{
    return variables_.globals().root();
}

Scene* GameNpcRandomizer::currentScene()
{
    return pickScene_ ? pickScene_ : commands_.currentScene();
}

bool GameNpcRandomizer::isRandomCharacter(const Model& model)
{
    return (model.flagsEx & Model::FLAG2_RANDOM) != 0;
}

// The model's texture set stands for its first element's.
int32_t GameNpcRandomizer::textureSetOf(const Model& model)
{
    return model.textureSet();
}

} // namespace kv
