// What input asks of the game: the scene's camera and main character, the key
// routing through the main window, the window and display mode for the
// cursor, the hardware cursor and the clocks.
#include "app/GameCore.h"

#include "core/log/Logger.h"
#include "core/script/ScriptEngine.h"
#include "core/session/SaveGame.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "model/Model.h"
#include "render/device/VideoCore.h"
#include "scene/Scene.h"

namespace kv {

bool GameCore::hasScene() const
{
    return session_->currentSceneLink() != 0;
}

bool GameCore::loading() const
{
    return session_->loading();
}

bool GameCore::currentCameraPose(PoseMatrix& pose)
{
    Scene* scene = currentScene();
    const RenderCamera* camera = scene ? scene->currentCamera() : nullptr;
    if (!camera)
        return false;
    pose = PoseMatrix::fromMatrix4x4(camera->viewInverse);
    return true;
}

InputModelController* GameCore::mainController()
{
    if (!currentScene()) {
        logger().error("Can't get main character: load scene first");
        return nullptr;
    }
    // Characters have no controllers yet.
    return nullptr;
}

MainCharacterLink GameCore::mainCharacter(Vector3& facingOrigin)
{
    Scene* scene = currentScene();
    const Model* character = scene ? scene->mainCharacter() : nullptr;
    if (!character)
        return MainCharacterLink::NONE;
    PoseMatrix pose;
    character->getWorldPose(pose);
    facingOrigin = pose.origin;
    return MainCharacterLink::RESOLVED;
}

bool GameCore::dispatchKey(int32_t code, bool down)
{
    return mainWindow_->dispatchKey(code, down);
}

void GameCore::postEventText(const std::string& text)
{
    scriptEngine().postEventText(text.c_str());
}

void GameCore::runScript(const char* function)
{
    // The handler is the game's choice: a game without it lets the key pass.
    (void)scriptEngine().run(function);
}

platform::Window* GameCore::window()
{
    return mainWindow_->window();
}

bool GameCore::fullScreen() const
{
    return mainWindow_->fullScreen();
}

platform::ScreenSize GameCore::displayMode() const
{
    const VideoSettings& mode = video_->currentSettings();
    return {mode.res_width, mode.res_height};
}

void GameCore::createCursor(const std::string& name)
{
    // Without a device the picture is taken when the device is made.
    if (video_->device().hasDevice())
        (void)video_->device().CreateMouseSurf(name);
}

void GameCore::updateCursor()
{
    if (video_->device().hasDevice())
        video_->device().UpdateMouseSurf();
}

void GameCore::showCursor(bool show)
{
    video_->device().showCursor(show);
}

CurrentTime GameCore::now() const
{
    return CurrentTime(*clocks_, -1.0);
}

void GameCore::sleepMilliseconds(int32_t milliseconds)
{
    environment_.clock->sleepMilliseconds(milliseconds);
}

} // namespace kv
