// The commands on the current scene's screen actions (the clickable regions
// of its 2D screens) and what the current camera's cursor record says of
// them: the action and the layer under the cursor.
#include "app/GameCommands.h"

#include "core/log/Logger.h"
#include "core/math/Vector3.h"
#include "model/Model.h"
#include "scene/Scene.h"
#include "ui/ActionScreen.h"
#include "ui/SceneActionDataManager.h"

namespace kv {

// Keeps the two draw flags exclusive: turning drawing on sets DRAWING and clears DRAW_FINISHED,
// turning it off does the reverse. Both flags are clear again only after finishActionDraw.
bool GameCommands::beginActionDraw(bool on)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't begin action draw: load scene first");
    uint32_t& flags = scene->actions().flags;
    if (on)
        flags = (flags | SceneActionInstance::FLAG_DRAWING) & ~SceneActionInstance::FLAG_DRAW_FINISHED;
    else
        flags = (flags & ~SceneActionInstance::FLAG_DRAWING) | SceneActionInstance::FLAG_DRAW_FINISHED;
    return true;
}

bool GameCommands::finishActionDraw()
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't finish action draw: load scene first");
    // Clears both bits whichever of them is set, so this ends a drawing that is still on as well
    // as one already turned off.
    scene->actions().flags &= ~(SceneActionInstance::FLAG_DRAWING | SceneActionInstance::FLAG_DRAW_FINISHED);
    return true;
}

bool GameCommands::setScreenCursor(int32_t cursor)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't set screen cursor: load scene first");
    scene->actions().cursor = cursor;
    return true;
}

bool GameCommands::showActionsScreen(bool show)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't show actions screen: load scene first");
    if (show)
        scene->actions().flags |= SceneActionInstance::FLAG_SHOWN;
    else
        scene->actions().flags &= ~SceneActionInstance::FLAG_SHOWN;
    return true;
}

bool GameCommands::selectActionsScreen(const char* name)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't select actions screen: load scene first");
    // A refused screen returns here, before the game is asked to switch screens.
    if (!scene->actions().selectScreen(name))
        return false;
    // A null name is still handed to selectScreen but causes no switch. The result of the switch
    // is dropped on purpose: once the selection succeeded, the command reports success.
    if (name)
        (void)switchScreen();
    return true;
}

ActionScreen* GameCommands::currentActionLayer()
{
    Scene* scene = currentScene();
    return scene ? scene->actions().currentScreen() : nullptr;
}

KvSceneActionData* GameCommands::scene_actionsData()
{
    Scene* scene = currentScene();
    // Each link of the chain may be missing: no scene, or a scene whose actions have no resource,
    // gives null without asking the data manager.
    ResourceEntry* const resource = scene ? scene->actions().resource() : nullptr;
    return resource ? SceneActionDataManager::loadedData(*resource) : nullptr;
}

int32_t GameCommands::testActionAtCursor()
{
    const Scene* scene = currentScene();
    const ActionScreen* screen = scene ? scene->actions().currentScreen() : nullptr;
    // With no scene or no current screen there is nothing to hit, and the answer is -1.
    if (!screen)
        return -1;
    // The action grid is a quarter of the virtual screen's size; positions
    // are cut toward zero.
    const Vector3 pointer = pointerPosition();
    // A pointer at (103, 50) scales to (25.75, 12.5) and tests grid cell (25, 12). Cutting toward
    // zero also puts a position slightly below zero into cell 0: -3 becomes -0.75 and then 0.
    return screen->hitTest(static_cast<int32_t>(pointer.x * 0.25f), static_cast<int32_t>(pointer.y * 0.25f),
        actionWorld_);
}

std::string GameCommands::actionName()
{
    // The scene is asked only when there is a camera; without one the name comes out empty.
    const Scene* scene = scene_camera(nullptr) ? currentScene() : nullptr;
    int32_t item = 0;
    // The item belongs to the model returned by the same call, so it is used only when that model
    // is not null.
    const Model* model = scene ? scene->announcedActionModel(item) : nullptr;
    return model ? model->actionName(item) : "";
}

bool GameCommands::cursorInCurrentArea()
{
    // The pointer counts as inside the current area while it rests on an
    // action item.
    const CameraCore* camera = scene_camera(nullptr);
    return camera && camera->shownSpot() != 0;
}

std::string GameCommands::actionLayer()
{
    const CameraCore* camera = scene_camera(nullptr);
    const ActionScreen* screen = camera ? currentActionLayer() : nullptr;
    // The null test on the screen covers the camera too, since a screen is fetched only when a
    // camera was found. With three actions, layers 0 to 2 give a name, while -1 and 3 give "none".
    if (!screen || camera->actionLayer() < 0 || camera->actionLayer() >= screen->actionCount())
        return "none";
    return screen->action(camera->actionLayer()).name;
}

} // namespace kv
