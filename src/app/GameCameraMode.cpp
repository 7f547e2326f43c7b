// The game's camera mode: switching it (the follow-pointer flag, the
// scene's sprites around the still frames, restarting the current camera
// and whether it takes the pointer), the camera mask and the camera
// command texts played on the current camera.
#include "app/GameCommands.h"

#include "character/ModelController.h"
#include "core/log/Logger.h"
#include "core/session/SaveGame.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "input/CameraModeRouting.h"
#include "input/InputCore.h"
#include "model/Model.h"
#include "render/pass/CameraModes.h"
#include "render/pass/RenderScene.h"
#include "scene/CameraCommands.h"
#include "scene/Scene.h"
#include "scene/SceneSettings.h"
#include "scene/Sprite.h"

#include <cstring>

namespace kv {

namespace {

// Both the upper bound setCameraMode accepts and the size of the table below.
constexpr int32_t LAST_CAMERA_MODE = CAMERA_PLAYER;

enum FollowFlag : int8_t { FOLLOW_CLEAR, FOLLOW_SET, FOLLOW_KEEP };

struct CameraModeRow {
    const char* name;
    // Leaving the mode restarts the current camera.
    bool restartOnLeave;
    // What entering the mode does to STATE_CAMERA_FOLLOWS_POINTER.
    FollowFlag follow;
    // The mode itself gives the camera the pointer.
    bool takesPointer;
};

// Indexed directly by mode number, so the rows must stay in the order of the camera mode
// constants. A new last mode needs LAST_CAMERA_MODE moved and a row added, or its name would be
// null.
constexpr CameraModeRow CAMERA_MODES[LAST_CAMERA_MODE + 1] = {
    {"Observer", true, FOLLOW_CLEAR, false},
    {"Game", false, FOLLOW_SET, false},
    {"Dialog", false, FOLLOW_KEEP, false},
    {"DialogCursor", false, FOLLOW_KEEP, false},
    {"Fixed", true, FOLLOW_SET, false},
    {"Movie", true, FOLLOW_CLEAR, false},
    {"Stillframe", false, FOLLOW_KEEP, false},
    {"Editor", true, FOLLOW_CLEAR, false},
    {"EditorFly", true, FOLLOW_CLEAR, false},
    {"2d", true, FOLLOW_CLEAR, true},
    {"3d", true, FOLLOW_CLEAR, false},
    {"GTA", false, FOLLOW_SET, false},
    {"Player", true, FOLLOW_CLEAR, false},
};

} // namespace

// The player camera flag overrides the stored mode without overwriting it, so clearing the flag
// brings the stored mode back into effect.
int32_t GameCommands::frameCameraMode() const
{
    return (state_.stateFlags & STATE_PLAYER_CAMERA) != 0 ? CAMERA_PLAYER : state_.cameraMode;
}

int32_t GameCommands::cameraKindOfMode(int32_t mode)
{
    // The kv:: is needed: without it the name would find this member and the call would recurse.
    return kv::cameraKindOfMode(mode);
}

int32_t GameCommands::screenshotCameraMode() const
{
    if (gameIs2d())
        return CAMERA_2D;
    if ((state_.stateFlags & STATE_CAMERA_FOLLOWS_POINTER) != 0 && (state_.stateFlags & STATE_PLAYER_CAMERA) == 0)
        return CAMERA_GAME;
    return CAMERA_3D;
}

// Setting the current mode again succeeds without restarting anything. An invalid mode is logged
// and leaves the state untouched. Otherwise the mode, the follow flag and the sprites change
// first, and applyCameraMode then works from the new state.
bool GameCommands::setCameraMode(int32_t mode, const CurrentTime& time)
{
    if (mode == state_.cameraMode)
        return true;
    if (mode < 0 || mode > LAST_CAMERA_MODE)
        return logger().error("Can't set game camera mode to invalid value [%i]. Valid range is 0..%i", mode,
            LAST_CAMERA_MODE);
    const int32_t previous = state_.cameraMode;
    // The row of the mode being left decides the restart, the row of the new mode the follow flag.
    // From Movie to Dialog the camera restarts and the flag stays as it was; from Game to 2d there
    // is no restart request and the flag is cleared.
    const bool restart = CAMERA_MODES[previous].restartOnLeave;
    state_.cameraMode = mode;
    switch (CAMERA_MODES[mode].follow) {
    case FOLLOW_SET: state_.stateFlags |= STATE_CAMERA_FOLLOWS_POINTER; break;
    case FOLLOW_CLEAR: state_.stateFlags &= ~STATE_CAMERA_FOLLOWS_POINTER; break;
    case FOLLOW_KEEP: break;
    }
    // Sprites are popped only on the way from 2D to a still frame, but pushed on leaving a still
    // frame for any mode.
    if (Scene* scene = currentScene()) {
        if (previous == CAMERA_2D && mode == CAMERA_STILLFRAME)
            (void)scene->popSprites();
        else if (previous == CAMERA_STILLFRAME)
            (void)scene->pushSprites();
    }
    return applyCameraMode(restart, time);
}

// Brings the camera, the pointer control flag and the input core in line with the mode in effect.
// Besides setCameraMode, setPlayerCamera calls it, where the effective mode changes while the
// stored one does not.
bool GameCommands::applyCameraMode(bool restart, const CurrentTime& time)
{
    const int32_t effective = frameCameraMode();
    if ((state_.debugFlags & DEBUG_CAMERA_LOG) != 0)
        logger().scriptInfo("Set camera mode to [%s]. Now camera in [%s]", CAMERA_MODES[state_.cameraMode].name,
            CAMERA_MODES[effective].name);
    if (currentScene())
        if (ModelController* controller = scene_getMainController())
            controller->clearDirectInput();
    CameraCore* camera = scene_camera(nullptr);
    // scene_camera also gives null while a game is loading. The flag is cleared then, so that
    // pointer control does not outlast the camera it was set for.
    if (!camera) {
        state_.stateFlags &= ~STATE_CAMERA_POINTER_CONTROL;
    } else {
        camera->restart(restart, time);
        bool takesPointer;
        // A still frame refuses the pointer whatever the camera is. Next the mode's own row may
        // grant it, and only then does the camera's kind decide, read after the restart above.
        if (effective == CAMERA_STILLFRAME)
            takesPointer = false;
        else if (CAMERA_MODES[effective].takesPointer)
            takesPointer = true;
        else {
            takesPointer = camera->resolvedKind() == RENDER_CAMERA_KIND_2D;
        }
        if (takesPointer)
            state_.stateFlags |= STATE_CAMERA_POINTER_CONTROL;
        else
            state_.stateFlags &= ~STATE_CAMERA_POINTER_CONTROL;
    }
    // Called once the pointer control flag has its final value.
    cores_.input.applyCameraMode();
    // Only checks and logs: a missing screen sprite is an error in the log, but the mode change
    // still counts as done.
    if ((state_.stateFlags & STATE_PLAYER_CAMERA) == 0 && state_.cameraMode == CAMERA_2D) {
        const Sprite* screen = scene_findSprite(nullptr, true);
        if (!screen)
            logger().error("Fail assign camera position to NULL screen");
        else if ((state_.debugFlags & DEBUG_CAMERA_LOG) != 0)
            logger().scriptInfo("Assign camera position to screen [%s]", screen->name().c_str());
    }
    return true;
}

// A camera set to RENDER_CAMERA_KIND_BY_MODE takes its route from the mode in effect; any other
// camera's own mode is the route. -1 means there is no camera.
int32_t GameCommands::cameraRoute()
{
    const CameraCore* camera = scene_camera(nullptr);
    if (!camera)
        return -1;
    return camera->mode() == RENDER_CAMERA_KIND_BY_MODE ? pointerRouteByCameraMode(frameCameraMode()) : camera->mode();
}

void GameCommands::setCameraMask(const char* mask)
{
    // At most CAMERA_MASK_CAPACITY bytes are read, and null counts as empty. The comparison uses
    // the cut text, so masks that differ only past the capacity are the same mask.
    const std::string text(mask ? mask : "", mask ? strnlen(mask, CAMERA_MASK_CAPACITY) : 0);
    if (text == state_.cameraMask)
        return;
    state_.cameraMask = text;
    if ((state_.debugFlags & DEBUG_CAMERA_LOG) != 0)
        logger().scriptInfo("Set camera mask to [%s]", state_.cameraMask.c_str());
}

// Giving a name is not a mere lookup: it selects that camera in the scene first. Null leaves the
// selection alone and returns the current camera.
CameraCore* GameCommands::scene_camera(const char* name)
{
    Scene* scene = currentScene();
    if (!scene || cores_.session.loading())
        return nullptr;
    if (name && !scene->selectCamera(name))
        return nullptr;
    return scene->currentSceneCamera();
}

bool GameCommands::cameraEffect(const char* effect)
{
    CameraCore* camera = scene_camera(nullptr);
    // Without a camera there is no camera name to give.
    if (!camera)
        return logger().error("Can't set effect [%s] to camera [%s]: Effect NOT found", effect ? effect : "(null)",
            "(null)");
    return camera->setEffect(effect ? effect : "");
}

// The scene is asked only when there is a usable camera, so the answer is "none" during loading
// too.
std::string GameCommands::actionModel()
{
    const CameraCore* camera = scene_camera(nullptr);
    const Scene* scene = camera ? currentScene() : nullptr;
    int32_t item = 0;
    const Model* model = scene ? scene->announcedActionModel(item) : nullptr;
    return model ? model->name() : "none";
}

void GameCommands::setPlayerCamera(bool on, const CurrentTime& time)
{
    const uint32_t before = state_.stateFlags;
    state_.stateFlags = on ? state_.stateFlags | STATE_PLAYER_CAMERA : state_.stateFlags & ~STATE_PLAYER_CAMERA;
    // Applied only when the flag really changed, and without asking for a restart.
    if (state_.stateFlags != before)
        (void)applyCameraMode(false, time);
}

bool GameCommands::cameraCommands(const char* text, const CurrentTime& time)
{
    CameraStack stack;
    // Parsed before the camera is looked up, so text that fails to parse never reaches the camera.
    if (!parseCameraCommands(stack, text ? text : ""))
        return false;
    CameraCore* camera = scene_camera(nullptr);
    const bool played = camera && camera->playCommands(std::move(stack), time);
    // Without a camera the parsed commands were not moved away and are still in the stack.
    stack.clear();
    return played;
}

} // namespace kv
