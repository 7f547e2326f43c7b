/*
 * Carries the renderer's requests to the parts of the game that can meet them, among them the
 * process state, the session, the input, the window and the scene commands. The window and the
 * render core are reached through references to their owners' pointers, so both must exist before
 * a call that uses them. switchDisplayMode has a sequence of its own: the device is reset between
 * the release and the restoring of its objects, and the window is placed last.
 */
#include "app/GameRenderHost.h"

#include "app/GameCommands.h"
#include "app/GameProcessControl.h"
#include "app/ThisMainWindow.h"
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/script/ScriptContext.h"
#include "core/session/SaveGame.h"
#include "input/InputCore.h"
#include "platform/gfx/GfxResult.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneRenderServices.h"
#include "scene/kinds/SceneKindFactory.h"
#include "sound/SoundCore.h"

namespace kv {

namespace {

// View parameters: the term the clears' alpha comes from, and the fog colour
// the game view is cleared with.
constexpr size_t VIEW_CLEAR_ALPHA_TERM = 3;
// Red, green and blue lie side by side: clearColor reads view parameters 13, 14 and 15.
constexpr size_t VIEW_FOG_RED = 13;

// setExitCode stores the renderer's number unchanged as the process exit code, so the two
// constants must agree.
static_assert(RENDER_EXIT_ALLOCATION_FAILED == EXIT_RENDER_FAILED);

} // namespace

void GameRenderHost::raiseWindow()
{
    if (platform::Window* window = cores_.window->window()) {
        window->show();
        window->raise();
    }
}

bool GameRenderHost::loadRenderData(std::string_view name, std::string_view extension, std::string_view mask,
    MemoryStream& stream)
{
    // Looked up first, so a game without the file logs nothing.
    return cores_.resources.countByPrefix(extension, name, mask) > 0
        && cores_.resources.loadByMask(name, extension, mask, stream);
}

void GameRenderHost::quitOnDeviceFailure()
{
    // requestExit keeps an exit code that is already set, so a device failure that comes after
    // another reason does not replace it.
    process_.requestExit(EXIT_DEVICE_FAILED);
}

void GameRenderHost::stopMainLoop()
{
    process_.stopMainLoop();
}

bool GameRenderHost::gameLoading() const
{
    return cores_.session.loading();
}

RenderScene* GameRenderHost::currentRenderScene()
{
    return commands_.currentScene();
}

RenderSceneServices& GameRenderHost::sceneServices()
{
    return cores_.sceneServices;
}

SceneKindManagers& GameRenderHost::sceneKindManagers()
{
    return cores_.sceneKinds;
}

SpinLock& GameRenderHost::engineLock()
{
    return cores_.sound.engineLock();
}

std::array<float, 3> GameRenderHost::clearColor() const
{
    return {process_.state().viewParameters[VIEW_FOG_RED], process_.state().viewParameters[VIEW_FOG_RED + 1], process_.state().viewParameters[VIEW_FOG_RED + 2]};
}

ViewValues GameRenderHost::viewValues() const
{
    return process_.state().viewParameters;
}

float GameRenderHost::clearAlphaTerm() const
{
    return process_.state().viewParameters[VIEW_CLEAR_ALPHA_TERM];
}

void GameRenderHost::startReload()
{
    cores_.session.onStartReload();
}

void GameRenderHost::finishReload()
{
    // Script events are unblocked before the session is told, so those raised from onFinishReload
    // onward are not held back by this flag.
    cores_.script.setEventsBlocked(false);
    cores_.session.onFinishReload();
}

void GameRenderHost::deviceOpened()
{
    cores_.input.deviceOpened(cores_.video.device());
    cores_.window->updateDeviceCursor();
}

bool GameRenderHost::switchDisplayMode()
{
    // The window takes its new form with the device's presentation below.
    cores_.window->setFullScreen(cores_.video.currentSettings().windowMode == 0);
    cores_.render->deallocateRenderData();
    const platform::GfxResult reset = cores_.video.device().resetDevice();
    if (platform::gfxFailed(reset)) {
        // The render data is already released here. The restore state hands the device on to the
        // device machine, so the caller need not undo anything.
        cores_.video.setDeviceState(DEVICE_STATE_RESTORE);
        logger().systemInfo("Can't reset device...");
        logger().error("%s", platform::gfxResultName(reset));
        return false;
    }
    // A render core that cannot allocate has logged why; the game goes on
    // with what it could make.
    (void)cores_.video.restoreDeviceObjects();
    const platform::WindowRect rect = cores_.window->computeRect();
    if (platform::Window* window = cores_.window->window()) {
        // Only a windowed game is placed and sized from the rectangle; full screen skips this and
        // is just shown.
        if (!cores_.window->fullScreen()) {
            window->place(rect);
            window->setTopmost(true);
        }
        window->show();
    }
    return true;
}

int32_t GameRenderHost::customCursor() const
{
    return process_.state().customCursor;
}

uint32_t GameRenderHost::debugFlags() const
{
    return process_.state().debugFlags;
}

void GameRenderHost::setExitCode(int32_t code)
{
    // Writes the code directly, even over an earlier one, and leaves the pump running; ending it
    // takes a separate stopMainLoop call.
    process_.state().exitCode = code;
}

int32_t GameRenderHost::renderCameraMode() const
{
    return commands_.frameCameraMode();
}

int32_t GameRenderHost::screenshotCameraMode() const
{
    return commands_.screenshotCameraMode();
}

int32_t GameRenderHost::gameCameraMode() const
{
    return commands_.gameCameraMode();
}

bool GameRenderHost::setRenderCameraMode(int32_t mode, const CurrentTime& time)
{
    return commands_.setCameraMode(mode, time);
}

} // namespace kv
