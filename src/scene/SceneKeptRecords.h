// What a scene keeps only to save it again: the records of its members that
// nothing drives yet (teleport points,
// blend sets) and links to objects of kinds it does not
// hold yet (its physics scene, path grids, main dialog). A saved game's
// values come back here unchanged and are written again by the next save.
#pragma once

#include "character/SceneBlendSet.h"
#include "character/TeleportPoints.h"
#include "core/object/GameObjectLink.h"
#include "scene/LinkFields.h"

#include <string>
#include <vector>

namespace kv {

struct SceneKeptRecords {
    GameObjectLink physicsScene;
    TeleportPoints teleportPoints;
    std::string ambientAreaName;
    LinkList grids;
    GameObjectLink mainDialog;
    std::vector<SceneBlendSet> blendSets;
};

} // namespace kv
