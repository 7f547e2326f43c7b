#include "app/GameDialogScriptHost.h"

#include "app/GameCommands.h"
#include "scene/Scene.h"
#include "story/Dialog.h"

namespace kv {

namespace {

// Every dialog object of a scene is a Dialog: the scenes make theirs through
// the game, and the loading factory makes the saved ones.
Dialog* asDialog(GameObject* object)
{
    return object && object->type() == OBJECT_DIALOG ? static_cast<Dialog*>(object) : nullptr;
}

} // namespace

bool GameDialogScriptHost::hasScene() const
{
    return commands_.currentScene() != nullptr;
}

int32_t GameDialogScriptHost::sceneDialogCount() const
{
    const Scene* scene = commands_.currentScene();
    return scene ? scene->dialogCount() : 0;
}

std::string GameDialogScriptHost::sceneDialogName(int32_t index)
{
    return commands_.scene_dialogName(index);
}

Dialog* GameDialogScriptHost::createSceneDialog(const std::string& request, bool main)
{
    Scene* scene = commands_.currentScene();
    return scene ? asDialog(scene->createDialog(request, main)) : nullptr;
}

bool GameDialogScriptHost::deleteSceneDialog(const std::string& name)
{
    Scene* scene = commands_.currentScene();
    return scene && scene->delDialog(name);
}

Dialog* GameDialogScriptHost::findSceneDialog(const std::string& name)
{
    Scene* scene = commands_.currentScene();
    return scene ? asDialog(scene->findDialog(name)) : nullptr;
}

} // namespace kv
