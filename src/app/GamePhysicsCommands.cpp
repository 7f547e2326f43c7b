/*
 * Answers a distance query through PhysicsCore's static ray cast, unchanged.
 */
#include "app/GameCommands.h"
#include "character/PhysicsCore.h"

namespace kv {

float GameCommands::scene_physicsParam(float distance, uint32_t mask) const
{
    return PhysicsCore::castRay(distance, mask);
}

} // namespace kv
