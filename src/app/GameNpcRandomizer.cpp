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

ScriptVariable* GameNpcRandomizer::globalVariables()
{
    return variables_.globals().root();
}

Scene* GameNpcRandomizer::currentScene()
{
    return commands_.currentScene();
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
