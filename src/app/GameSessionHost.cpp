// What the game session asks of the engine. The scene, sound, render, input
// and quest cores are stand-ins until their subsystems are built; each step
// here already calls them where the finished engine will.
#include "app/GameCore.h"

#include "character/PhysicsCore.h"
#include "app/ThisMainWindow.h"
#include "core/image/ImageBuffer.h"
#include "core/path/PathTable.h"
#include "core/script/ScriptContext.h"
#include "core/session/SaveGame.h"
#include "core/setup/GameSetup.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "core/timer/TimerCore.h"
#include "core/variables/VariablesCore.h"
#include "input/InputCore.h"
#include "render/RenderCore.h"
#include "render/VideoCore.h"
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/session/WebAddress.h"
#include "platform/window/WindowSystem.h"
#include "scene/ObjectRepository.h"
#include "sound/SoundCore.h"
#include "story/QuestLogic.h"
#include "ui/StillFrameCore.h"

#include <algorithm>
#include <cstring>

namespace kv {

ScriptContext& GameCore::sessionScripts()
{
    return *script;
}

TimeCore& GameCore::sessionClocks()
{
    return *clocks;
}

PathTable& GameCore::sessionPaths()
{
    return *paths;
}

VariablesCore& GameCore::sessionVariables()
{
    return *variables;
}

int32_t GameCore::createScene(const std::string& name)
{
    return objects->createScene(name);
}

bool GameCore::sceneExists(int32_t link)
{
    return objects->alive(link);
}

std::string GameCore::sceneName(int32_t link)
{
    Scene* scene = objects->scene(link);
    return scene ? scene->name() : std::string();
}

bool GameCore::initializeScene(int32_t link)
{
    Scene* scene = objects->scene(link);
    return scene && scene->initialize();
}

bool GameCore::pushScene(int32_t link)
{
    Scene* scene = objects->scene(link);
    return scene && scene->push();
}

bool GameCore::popScene(int32_t link)
{
    Scene* scene = objects->scene(link);
    return scene && scene->pop();
}

void GameCore::deleteScene(int32_t link)
{
    if (Scene* scene = objects->scene(link))
        scene->release();
    objects->destroy(link);
}

bool GameCore::restoreSceneSounds(int32_t, const CurrentTime&)
{
    return true;
}

void GameCore::settleScene(int32_t link, const CurrentTime& time)
{
    if (Scene* scene = objects->scene(link))
        scene->clockStamp = time.game.time;
}

void GameCore::releaseAllObjects()
{
    objects->releaseAll();
}

void GameCore::releaseTimersAndPhysics()
{
    timers->removeAll();
    physics->releaseAll();
}

bool GameCore::resetGlobals()
{
    return variables->resetGlobals(*resources);
}

void GameCore::setActiveSoundScene(int32_t) {}

void GameCore::finalizeSceneResources() {}

bool GameCore::restoreSceneDeviceData()
{
    return true;
}

void GameCore::releaseUnreferencedResources() {}

bool GameCore::allocateRenderData()
{
    return render->allocateModelData();
}

void GameCore::allocateTexturesAndMovies() {}

bool GameCore::allocateAnimations()
{
    return true;
}

bool GameCore::allocateSounds()
{
    return true;
}

void GameCore::drawProgressFrame(const CurrentTime& time)
{
    sound->update(time);
    stillFrames->update(time);
}

void GameCore::resetQuests()
{
    quests->clear();
}

void GameCore::flushInput() {}

void GameCore::resetInputCameras(const CurrentTime&) {}

void GameCore::clearInputState() {}

void GameCore::resetInput(const CurrentTime&) {}

bool GameCore::inputLocked()
{
    return input->locked();
}

bool GameCore::windowFullScreen()
{
    return mainWindow->fullScreen();
}

void GameCore::setGamePaused(bool paused)
{
    gamePaused = paused;
}

bool GameCore::shuttingDown()
{
    return (stateFlags & STATE_SILENT_RELEASE_REPORTS) != 0;
}

void GameCore::yieldWindow()
{
    if (platform::Window* window = mainWindow->window())
        window->minimize();
}

void GameCore::recreateWindow()
{
    GameSetup::loadSettings(*settings, *paths);
    mainWindow->reposition();
}

bool GameCore::openWebAddress(const std::string& address)
{
    if (!environment.webLauncher)
        return logger().error("Can't open web address [%s]: no browser", address.c_str());
    return kv::openWebAddress(address, *environment.webLauncher);
}

bool GameCore::takeScreenshot(ImageBuffer& out, bool)
{
    // The frame the game shows, read back from the drawing device; without
    // one, a picture of the view cleared to its fog colour.
    video->showScenePicture(session->currentSceneLink() != 0);
    if (video->captureFrame(out, SaveGame::screenshotWidth(), SaveGame::screenshotHeight()))
        return true;
    if (!out.allocate(SaveGame::screenshotWidth(), SaveGame::screenshotHeight(), false))
        return false;
    const auto channel = [this](int index) {
        return static_cast<uint8_t>(std::clamp(viewParameters[static_cast<size_t>(index)], 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    const uint8_t bgr[3] = {channel(15), channel(14), channel(13)};
    for (int32_t y = 0; y < out.height(); ++y) {
        uint8_t* row = out.row(y);
        for (int32_t x = 0; x < out.width(); ++x)
            std::memcpy(row + x * 3, bgr, 3);
    }
    return true;
}

bool GameCore::showSaveImage(int32_t, const ImageBuffer&)
{
    // No textures to show it in until the renderer's texture slots exist.
    return true;
}

} // namespace kv
