/*
 * Answers name lists by delegation: StringHelper gets this object as its name source and can call
 * back for scene objects and character groups, where a missing object list becomes an empty one.
 */
#include "app/GameSceneNames.h"

#include "app/GameCommands.h"
#include "scene/npc/NpcRandomizer.h"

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
    npcs_.collectNpcRandomizationGroups(groups);
    return groups;
}

} // namespace kv
