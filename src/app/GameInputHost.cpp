/*
 * Answers the input system's questions and carries out its requests through the session, scripts,
 * main window, video device and clocks. Camera and character are read from the current scene at
 * each call, so nothing has to be refreshed when the scene changes. The window is reached through
 * a reference to its owning pointer, which must be filled before keys are dispatched or the window
 * is asked for.
 */
#include "app/GameInputHost.h"

#include "app/GameCommands.h"
#include "app/ThisMainWindow.h"
#include "character/ModelController.h"
#include "core/log/Logger.h"
#include "core/script/ScriptEngine.h"
#include "core/session/SaveGame.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "platform/time/Clock.h"
#include "model/Model.h"
#include "render/device/VideoCore.h"
#include "scene/Scene.h"

namespace kv {

bool GameInputHost::hasScene() const
{
    return cores_.session.currentSceneLink() != 0;
}

bool GameInputHost::loading() const
{
    return cores_.session.loading();
}

bool GameInputHost::currentCameraPose(PoseMatrix& pose)
{
    Scene* scene = commands_.currentScene();
    const RenderCamera* camera = scene ? scene->currentCamera() : nullptr;
    // On false the caller's pose is left as it was.
    if (!camera)
        return false;
    // The inverse of the view matrix is the camera's own placement in the world, which is what a
    // pose describes.
    pose = PoseMatrix::fromMatrix4x4(camera->viewInverse);
    return true;
}

InputModelController* GameInputHost::mainController()
{
    if (!commands_.currentScene()) {
        logger().error("Can't get main character: load scene first");
        return nullptr;
    }
    // The main character's controller, so the camera and the buttons follow it.
    Model* model = commands_.currentScene()->mainCharacter();
    // A scene without a main character gives null without a message; only a missing scene is
    // logged.
    return model ? model->controller : nullptr;
}

MainCharacterLink GameInputHost::mainCharacter(Vector3& facingOrigin)
{
    Scene* scene = commands_.currentScene();
    const Model* character = scene ? scene->mainCharacter() : nullptr;
    // facingOrigin is written only on RESOLVED, so callers must check the result before reading
    // it.
    if (!character)
        return MainCharacterLink::NONE;
    PoseMatrix pose;
    character->getWorldPose(pose);
    facingOrigin = pose.origin;
    return MainCharacterLink::RESOLVED;
}

bool GameInputHost::dispatchKey(int32_t code, bool down)
{
    return cores_.window->dispatchKey(code, down);
}

void GameInputHost::postEventText(const std::string& text)
{
    cores_.scripts.postEventText(text.c_str());
}

void GameInputHost::runScript(const char* function)
{
    // The handler is the game's choice: a game without it lets the key pass.
    (void)cores_.scripts.run(function);
}

platform::Window* GameInputHost::window()
{
    return cores_.window->window();
}

bool GameInputHost::fullScreen() const
{
    return cores_.window->fullScreen();
}

platform::ScreenSize GameInputHost::displayMode() const
{
    const VideoSettings& mode = cores_.video.currentSettings();
    return {mode.res_width, mode.res_height};
}

void GameInputHost::createCursor(const std::string& name)
{
    // Without a device the picture is taken when the device is made.
    if (cores_.video.device().hasDevice())
        (void)cores_.video.device().CreateMouseSurf(name);
}

void GameInputHost::updateCursor()
{
    // With no device there is no cursor picture to refresh, so the call does nothing.
    if (cores_.video.device().hasDevice())
        cores_.video.device().UpdateMouseSurf();
}

void GameInputHost::showCursor(bool show)
{
    // Passed on with or without a device, unlike the two picture calls above.
    cores_.video.device().showCursor(show);
}

int32_t GameInputHost::effectiveCameraMode() const
{
    return commands_.frameCameraMode();
}

int32_t GameInputHost::cameraRoute()
{
    return commands_.cameraRoute();
}

CurrentTime GameInputHost::now() const
{
    return CurrentTime(cores_.clocks, -1.0);
}

void GameInputHost::sleepMilliseconds(int32_t milliseconds)
{
    cores_.clock.sleepMilliseconds(milliseconds);
}

} // namespace kv
