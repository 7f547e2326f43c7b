// The current scene's physics scene. No physics engine makes one, so a
// scene's link names nothing live; the answer is resolved all the same, so
// a physics scene of a later engine would be found here.
#include "app/GameCommands.h"

#include "scene/Scene.h"

namespace kv {

GameObject* GameCommands::scene_physicsScene()
{
    Scene* scene = currentScene();
    if (!scene)
        return nullptr;
    GameObject* object = scene->physicsSceneLink().objectIn(scene->table());
    return object && object->type() == OBJECT_PHYSICS_SCENE ? object : nullptr;
}

} // namespace kv
