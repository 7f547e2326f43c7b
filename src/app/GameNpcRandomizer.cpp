#include "app/GameNpcRandomizer.h"

#include "app/GameCommands.h"
#include "core/variables/VariablesCore.h"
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

// The model stand-in carries neither the random-character mark nor texture
// sets yet: no model counts as a random character and every model wears set 0.
bool GameNpcRandomizer::isRandomCharacter(const Model&)
{
    return false;
}

int32_t GameNpcRandomizer::textureSetOf(const Model&)
{
    return 0;
}

} // namespace kv
