#include "app/GameSceneNames.h"

#include "app/GameCommands.h"
#include "core/log/Logger.h"
#include "core/util/StringUtils.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariablesCore.h"
#include "scene/Scene.h"

namespace kv {

bool GameSceneNames::listResourceNames(int32_t group, std::vector<std::string>& out)
{
    return StringHelper::listResourceNames(group, out, resources_, *this);
}

std::vector<std::string> GameSceneNames::sceneObjectNames(int32_t kind)
{
    return commands_.scene_objectList(kind).value_or(std::vector<std::string>());
}

std::vector<std::string> GameSceneNames::npcRandomizationGroups()
{
    std::vector<std::string> groups;
    Scene* scene = commands_.currentScene();
    const std::string path = "npcrandomization." + (scene ? scene->name() : std::string());
    const ScriptVariable* root = variables_.globals().root();
    if (!root) {
        logger().error("\n\nCan't find script variable [%s.%s]", "globals", path.c_str());
        return groups;
    }
    const ScriptVariable* table = root->find(path);
    if (!table || table->type() != VARIABLE_ARRAY)
        return groups;
    for (int32_t i = 0; i < table->childCount(); ++i)
        groups.push_back(("$" + table->childAt(i)->name()).substr(0, NAME_CAPACITY - 1));
    return groups;
}

} // namespace kv
