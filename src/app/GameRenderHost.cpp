// What the renderer asks of the game: the window, the end of a game without
// a device or without its render objects, the view's clear colours, the
// reload events around a device made again, the switch of display mode, and
// for the frame the camera mode, the current scene, the sky and rain work
// and the engine lock.
#include "app/GameCore.h"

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
#include "scene/SceneSky.h"
#include "sound/SoundCore.h"

namespace kv {

namespace {

// View parameters: the term the clears' alpha comes from, and the fog colour
// the game view is cleared with.
constexpr size_t VIEW_CLEAR_ALPHA_TERM = 3;
constexpr size_t VIEW_FOG_RED = 13;

static_assert(RENDER_EXIT_ALLOCATION_FAILED == EXIT_RENDER_FAILED);

} // namespace

void GameCore::raiseWindow()
{
    if (platform::Window* window = mainWindow_->window()) {
        window->show();
        window->raise();
    }
}

bool GameCore::loadRenderData(std::string_view name, std::string_view extension, std::string_view mask,
    MemoryStream& stream)
{
    // Looked up first, so a game without the file logs nothing.
    return resources_->countByPrefix(extension, name, mask) > 0
        && resources_->loadByMask(name, extension, mask, stream);
}

void GameCore::quitOnDeviceFailure()
{
    requestExit(EXIT_DEVICE_FAILED);
}

void GameCore::stopMainLoop()
{
    mainLoop_->stopThread();
}

bool GameCore::gameLoading() const
{
    return session_->loading();
}

RenderScene* GameCore::currentRenderScene()
{
    const int32_t link = session_->currentSceneLink();
    return link != 0 && objects_->alive(link) ? objects_->scene(link) : nullptr;
}

RenderSceneServices& GameCore::sceneServices()
{
    return *sceneSky_;
}

SpinLock& GameCore::engineLock()
{
    return sound_->engineLock();
}

std::array<float, 3> GameCore::clearColor() const
{
    return {viewParameters_[VIEW_FOG_RED], viewParameters_[VIEW_FOG_RED + 1], viewParameters_[VIEW_FOG_RED + 2]};
}

float GameCore::clearAlphaTerm() const
{
    return viewParameters_[VIEW_CLEAR_ALPHA_TERM];
}

void GameCore::startReload()
{
    session_->onStartReload();
}

void GameCore::finishReload()
{
    script_->setEventsBlocked(false);
    session_->onFinishReload();
}

void GameCore::deviceOpened()
{
    input_->deviceOpened(video_->device());
    mainWindow_->updateDeviceCursor();
}

bool GameCore::switchDisplayMode()
{
    // The window takes its new form with the device's presentation below.
    mainWindow_->setFullScreen(video_->currentSettings().windowMode == 0);
    render_->deallocateRenderData();
    const platform::GfxResult reset = video_->device().resetDevice();
    if (platform::gfxFailed(reset)) {
        video_->setDeviceState(DEVICE_STATE_RESTORE);
        logger().systemInfo("Can't reset device...");
        logger().error("%s", platform::gfxResultName(reset));
        return false;
    }
    // A render core that cannot allocate has logged why; the game goes on
    // with what it could make.
    (void)video_->restoreDeviceObjects();
    const platform::WindowRect rect = mainWindow_->computeRect();
    if (platform::Window* window = mainWindow_->window()) {
        if (!mainWindow_->fullScreen()) {
            window->place(rect);
            window->setTopmost(true);
        }
        window->show();
    }
    return true;
}

} // namespace kv
