// The commands on the current scene's screen actions (the clickable regions
// of its 2D screens) and what the current camera's cursor record says of
// them: the action and the layer under the cursor.
#include "app/GameCommands.h"

#include "core/log/Logger.h"
#include "core/math/Vector3.h"
#include "model/Model.h"
#include "scene/Scene.h"

#include <cmath>

namespace kv {

bool GameCommands::beginActionDraw(bool on)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't begin action draw: load scene first");
    uint32_t& flags = scene->actions().flags;
    if (on)
        flags = (flags | SceneActions::FLAG_DRAWING) & ~SceneActions::FLAG_DRAW_FINISHED;
    else
        flags = (flags & ~SceneActions::FLAG_DRAWING) | SceneActions::FLAG_DRAW_FINISHED;
    return true;
}

bool GameCommands::finishActionDraw()
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't finish action draw: load scene first");
    scene->actions().flags &= ~(SceneActions::FLAG_DRAWING | SceneActions::FLAG_DRAW_FINISHED);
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
        scene->actions().flags |= SceneActions::FLAG_SHOWN;
    else
        scene->actions().flags &= ~SceneActions::FLAG_SHOWN;
    return true;
}

bool GameCommands::selectActionsScreen(const char* name)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't select actions screen: load scene first");
    return scene->actions().selectScreen(name ? name : "");
}

const SceneActions::Screen* GameCommands::currentActionLayer()
{
    Scene* scene = currentScene();
    return scene ? scene->actions().currentScreen() : nullptr;
}

int32_t GameCommands::testActionAtCursor()
{
    Scene* scene = currentScene();
    if (!scene || !scene->actions().currentScreen())
        return -1;
    // The action grid is a quarter of the virtual screen's size.
    const Vector3 pointer = pointerPosition();
    return scene->actions().hitTest(static_cast<int32_t>(std::floor(pointer.x * 0.25f)),
        static_cast<int32_t>(std::floor(pointer.y * 0.25f)));
}

std::string GameCommands::actionName()
{
    const Scene* scene = scene_camera(nullptr) ? currentScene() : nullptr;
    int32_t item = 0;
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
    const SceneActions::Screen* screen = currentActionLayer();
    if (!camera || !screen || camera->actionLayer() < 0 ||
        camera->actionLayer() >= static_cast<int32_t>(screen->layers.size()))
        return "none";
    return screen->layers[static_cast<size_t>(camera->actionLayer())];
}

} // namespace kv
