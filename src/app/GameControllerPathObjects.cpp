// The path objects a controller keeps in the current scene: made by the
// scene under the model's name, found again by link on every use (a link
// whose object is gone, or is no path object, finds nothing), and deleted
// by the scene.
#include "app/GameCommands.h"
#include "app/GameControllerHost.h"
#include "character/PathObject.h"
#include "core/object/GameObject.h"
#include "core/object/GameObjectLink.h"
#include "core/util/StringUtils.h"
#include "scene/Scene.h"

namespace kv {

uint32_t GameControllerHost::createPathObject(const std::string& name)
{
    Scene* scene = commands_.currentScene();
    GameObject* made = scene ? scene->createGrid(boundedName(name.c_str()).c_str()) : nullptr;
    return made ? GameObjectLink::fromObject(made).word() : 0;
}

PathObject* GameControllerHost::pathObject(uint32_t link)
{
    GameObject* object = link != 0 ? GameObjectLink(link).object() : nullptr;
    return object && object->type() == OBJECT_GRID ? static_cast<PathObject*>(object) : nullptr;
}

bool GameControllerHost::deletePathObject(uint32_t link)
{
    Scene* scene = commands_.currentScene();
    PathObject* object = pathObject(link);
    return scene && object && scene->deleteGrid(object);
}

} // namespace kv
