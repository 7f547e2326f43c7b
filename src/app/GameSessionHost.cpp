// What the game session asks of the engine: each step calls the core that
// does it (several of them still stand-ins).
#include "app/GameCore.h"
#include "app/GameSceneSounds.h"

#include "character/PhysicsCore.h"
#include "app/ThisMainWindow.h"
#include "core/image/ImageBuffer.h"
#include "core/path/PathTable.h"
#include "core/script/ScriptContext.h"
#include "core/session/SaveGame.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "core/timer/TimerCore.h"
#include "core/variables/VariablesCore.h"
#include "input/InputCore.h"
#include "model/AnimationCore.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/session/WebAddress.h"
#include "platform/window/WindowSystem.h"
#include "scene/ObjectRepository.h"
#include "sound/SoundCore.h"
#include "story/QuestLogic.h"
#include "ui/StillFrameCore.h"

#include <algorithm>

namespace kv {

ScriptContext& GameCore::sessionScripts()
{
    return *script_;
}

TimeCore& GameCore::sessionClocks()
{
    return *clocks_;
}

PathTable& GameCore::sessionPaths()
{
    return *paths_;
}

VariablesCore& GameCore::sessionVariables()
{
    return *variables_;
}

int32_t GameCore::createScene(const std::string& name)
{
    return objects_->createScene(name);
}

bool GameCore::sceneExists(int32_t link)
{
    return objects_->alive(link) && objects_->scene(link);
}

std::string GameCore::sceneName(int32_t link)
{
    Scene* scene = objects_->scene(link);
    return scene ? scene->name() : std::string();
}

bool GameCore::initializeScene(int32_t link)
{
    Scene* scene = objects_->scene(link);
    return scene && scene->initialize();
}

bool GameCore::pushScene(int32_t link)
{
    Scene* scene = objects_->scene(link);
    return scene && scene->push();
}

bool GameCore::popScene(int32_t link)
{
    Scene* scene = objects_->scene(link);
    return scene && scene->pop();
}

void GameCore::deleteScene(int32_t link)
{
    if (Scene* scene = objects_->scene(link))
        scene->release();
    sceneSounds_->dropScene(link);
    objects_->destroy(link);
}

bool GameCore::restoreSceneSounds(int32_t link, const CurrentTime& time)
{
    const bool restored = sceneSounds_->restore(link, time);
    return sound_->restoreSceneSounds(link, time) && restored;
}

void GameCore::settleScene(int32_t link, const CurrentTime& time)
{
    if (Scene* scene = objects_->scene(link))
        scene->clockStamp = time.game.time;
}

void GameCore::releaseAllObjects()
{
    sceneSounds_->dropAll();
    objects_->releaseAll();
}

void GameCore::releaseTimersAndPhysics()
{
    timers_->removeAll();
    physics_->releaseAll();
}

bool GameCore::resetGlobals()
{
    return variables_->resetGlobals(*resources_);
}

void GameCore::setActiveSoundScene(int32_t link)
{
    sound_->setActiveScene(link);
}

void GameCore::finalizeSceneResources()
{
    // The batch emptied for the new game, and no post-processing item left over.
    render_->resetManagerFlags();
    render_->removePostEffects();
    sound_->deallocateUnreferenced();
}

bool GameCore::restoreSceneDeviceData()
{
    return render_->restoreSceneDeviceData();
}

void GameCore::releaseUnreferencedResources()
{
    render_->releaseUnreferenced();
}

bool GameCore::allocateRenderData()
{
    return render_->allocateRenderData(false);
}

void GameCore::allocateTexturesAndMovies()
{
    render_->allocateTexturesAndMovies();
}

bool GameCore::allocateAnimations()
{
    return animation_->allocateAll();
}

bool GameCore::allocateSounds()
{
    return sound_->allocateSounds();
}

void GameCore::drawProgressFrame(const CurrentTime& time)
{
    (void)sound_->update(time);
    stillFrames_->update(time);
    // A screen that cannot be drawn now is drawn at the next progress step.
    (void)render_->renderInterfaceOnly();
}

float GameCore::progressMaxFps() const
{
    return render_->settings().progress_max_fps;
}

void GameCore::resetQuests()
{
    quests_->clear();
}

void GameCore::flushInput()
{
    input_->flush();
}

void GameCore::resetInputCameras(const CurrentTime& time)
{
    input_->resetCameras(time);
}

void GameCore::clearInputState()
{
    input_->clearState();
}

void GameCore::resetInput(const CurrentTime& time)
{
    input_->reset(time);
}

bool GameCore::inputLocked()
{
    return input_->locked();
}

bool GameCore::windowFullScreen()
{
    return mainWindow_->fullScreen();
}

void GameCore::setGamePaused(bool paused)
{
    gamePaused_ = paused;
    sound_->setPaused(paused);
}

bool GameCore::shuttingDown()
{
    return (stateFlags_ & STATE_SILENT_RELEASE_REPORTS) != 0;
}

void GameCore::yieldWindow()
{
    if (platform::Window* window = mainWindow_->window())
        window->minimize();
}

void GameCore::recreateWindow()
{
    // The user's settings again from setup.ini, as at start, into both
    // records and the cores; then the display follows them.
    GameSetup::loadSettings(*setup_, setupParts(), true);
    // A device that cannot be reset in place is made again by the device
    // machine; the switch has logged why.
    (void)switchDisplayMode();
}

bool GameCore::openWebAddress(const std::string& address)
{
    if (!environment_.webLauncher)
        return logger().error("Can't open web address [%s]: no browser", address.c_str());
    return kv::openWebAddress(address, *environment_.webLauncher);
}

bool GameCore::takeScreenshot(ImageBuffer& out, bool prepared)
{
    return render_->takeSaveScreenshot(out, prepared);
}

bool GameCore::showSaveImage(int32_t slot, const ImageBuffer& image)
{
    return render_->showSaveScreenshot(slot, image);
}

} // namespace kv
