// Whether the player's walking buttons steer the main character or boat
// directly, and which way the player's camera looks: decided once here for
// every controller that steers by them.
#pragma once

#include "core/math/Vector3.h"

#include <cstdint>

namespace kv {

class CharacterHost;

// The pointer routes of the two character camera rigs.
constexpr int32_t DIRECT_ROUTE_FIRST_PERSON_RIG = 4;
constexpr int32_t DIRECT_ROUTE_THIRD_PERSON_RIG = 9;

// The current camera's pointer route (the camera that follows the camera
// mode takes the mode's route), or -1 when the camera mode sends the
// walking buttons elsewhere or there is no camera.
int32_t directControlRoute(const CharacterHost& host);

// The first-person rig's view direction made horizontal and normalised;
// false without a rig or when it looks straight up or down.
bool firstPersonRigHeading(const CharacterHost& host, Vector3& heading);

} // namespace kv
