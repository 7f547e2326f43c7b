/*
 * Hands a scene's crowd sequence request to the randomizer, which is fetched anew through
 * parts_.crowd on each call; without one the answer is false.
 */
#include "app/GameNpcRandomizer.h"
#include "app/GameWorldHost.h"

namespace kv {

bool GameSceneHost::crowdSequences(Scene& scene, const std::string& group, const std::string& modelName,
    int32_t textureSet, std::string& body, std::string& face)
{
    GameNpcRandomizer* const crowd = parts_.crowd ? parts_.crowd() : nullptr;
    return crowd && crowd->crowdSequences(scene, group, modelName, textureSet, body, face);
}

} // namespace kv
