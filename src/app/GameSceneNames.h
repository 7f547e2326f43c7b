// The game as the source of the current scene's names for the resource-name
// lists: its models and particles, and the groups of its random non-player
// characters.
#pragma once

#include "core/util/StringHelper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class GameCommands;
class NpcRandomizer;
class ResourceDB;

class GameSceneNames final : public SceneNameSource {
public:
    GameSceneNames(GameCommands& commands, const ResourceDB& resources, NpcRandomizer& npcs)
        : commands_(commands), resources_(resources), npcs_(npcs)
    {
    }

    // The names of a resource group (StringHelper::listResourceNames) over
    // the packages and the current scene.
    [[nodiscard]] bool listResourceNames(int32_t group, std::vector<std::string>& out);
    std::vector<std::string> npcRandomizationGroups() override;
    std::vector<std::string> sceneObjectNames(int32_t kind) override;

private:
    GameCommands& commands_;
    const ResourceDB& resources_;
    NpcRandomizer& npcs_;
};

} // namespace kv
