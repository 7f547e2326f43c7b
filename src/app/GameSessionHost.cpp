/*
 * Carries out the steps of the game session by calling the engine cores. Scenes are known by
 * integer links, and the methods that need the scene itself look it up again on each call, so a
 * link without a scene gives false, an empty name or no action. Where one step depends on another,
 * such as stopping sounds before their scenes are destroyed, the order is kept inside the method.
 * The order between the methods is up to the session that calls them.
 */
#include "app/GameSessionHost.h"

#include "app/GameProcessControl.h"
#include "app/GameSaveState.h"
#include "character/ModelController.h"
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
#include "model/anim/AnimationCore.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/session/WebAddress.h"
#include "platform/window/WindowSystem.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "sound/SoundCore.h"
#include "story/QuestLogic.h"
#include "ui/StillFrameCore.h"

#include <algorithm>

namespace kv {

int32_t GameSessionHost::createScene(const std::string& name)
{
    return cores_.objects.createScene(name);
}

bool GameSessionHost::sceneExists(int32_t link)
{
    // The link must be alive before the scene is looked up, so a dead object never counts as an
    // existing scene.
    return cores_.objects.alive(link) && cores_.objects.scene(link);
}

std::string GameSessionHost::sceneName(int32_t link)
{
    Scene* scene = cores_.objects.scene(link);
    return scene ? scene->name() : std::string();
}

bool GameSessionHost::initializeScene(int32_t link)
{
    Scene* scene = cores_.objects.scene(link);
    return scene && scene->initialize();
}

bool GameSessionHost::pushScene(int32_t link)
{
    Scene* scene = cores_.objects.scene(link);
    return scene && scene->push();
}

bool GameSessionHost::popScene(int32_t link)
{
    Scene* scene = cores_.objects.scene(link);
    return scene && scene->pop();
}

void GameSessionHost::deleteScene(int32_t link)
{
    // Its sounds are heard stopping as it lets them go.
    if (Scene* scene = cores_.objects.scene(link))
        scene->release();
    // Called whether or not the link led to a scene, and after release(), which still needs the
    // object.
    cores_.objects.destroy(link);
}

bool GameSessionHost::restoreSceneSounds(int32_t link, const CurrentTime& time)
{
    Scene* scene = cores_.objects.scene(link);
    const bool restored = scene && scene->restoreSounds(time);
    // The sound core's call stands first in the expression so that it runs even when the scene's
    // own restore failed; the other way round, && would skip it.
    return cores_.sound.restoreSceneSounds(link, time) && restored;
}

void GameSessionHost::settleScene(int32_t link, const CurrentTime& time)
{
    if (Scene* scene = cores_.objects.scene(link)) {
        // The stamp comes from the game clock in the given time and is in place before the random
        // characters are made again.
        scene->clockStamp = time.game.time;
        // A finished load draws every random character anew, seen or not.
        scene->recreateRandomNpcs(true, true);
    }
}

void GameSessionHost::releaseAllObjects()
{
    // Every scene still there lets its sounds go first, heard stopping.
    for (int32_t position = 0; position < cores_.objects.slotCount(); ++position) {
        // Starts as false for each slot, so the answer for one slot cannot carry over to the next.
        bool dead = false;
        GameObject* object = cores_.objects.slotObject(position, dead);
        // The type test has to come before the cast, because static_cast checks nothing at run
        // time. Empty slots and dead objects are passed over.
        if (object && !dead && object->type() == OBJECT_SCENE)
            (void)static_cast<Scene*>(object)->releaseSounds();
    }
    // Has to follow the loop: once the objects are released, no scene would be left to stop its
    // sounds.
    cores_.objects.releaseAll();
}

void GameSessionHost::releaseTimersAndPhysics()
{
    cores_.timers.removeAll();
    cores_.physics.releaseAll();
}

bool GameSessionHost::resetGlobals()
{
    return cores_.variables.resetGlobals(cores_.resources);
}

void GameSessionHost::setActiveSoundScene(int32_t link)
{
    cores_.sound.setActiveScene(link);
}

void GameSessionHost::clearMainControllerInput(int32_t link)
{
    // Link 0 means no scene and is turned away before the repository is asked. A dead link, a
    // scene without a main character and a character without a controller all end in nothing being
    // done.
    Scene* scene = link != 0 && cores_.objects.alive(link) ? cores_.objects.scene(link) : nullptr;
    Model* main = scene ? scene->mainCharacter() : nullptr;
    if (main && main->controller)
        main->controller->clearDirectInput();
}

void GameSessionHost::finalizeSceneResources()
{
    // The batch emptied for the new game, and no post-processing item left over.
    // Every sound of the scene that goes, and every global one, stops and
    // goes; the scripts hear each one stop.
    (void)cores_.sound.deleteAllSounds();
    cores_.render.resetManagerFlags();
    cores_.render.removePostEffects();
    // Runs after the sounds are deleted, so that data which only those sounds referred to can go
    // as well.
    cores_.sound.deallocateUnreferenced();
}

bool GameSessionHost::restoreSceneDeviceData()
{
    return cores_.render.restoreSceneDeviceData();
}

void GameSessionHost::releaseUnreferencedResources()
{
    cores_.render.releaseUnreferenced();
    cores_.animation.releaseUnreferenced();
}

bool GameSessionHost::allocateRenderData()
{
    return cores_.render.allocateRenderData(false);
}

void GameSessionHost::allocateTexturesAndMovies()
{
    cores_.render.allocateTexturesAndMovies();
}

bool GameSessionHost::allocateAnimations()
{
    return cores_.animation.allocateReferenced();
}

bool GameSessionHost::allocateSounds()
{
    return cores_.sound.allocateSounds();
}

void GameSessionHost::drawProgressFrame(const CurrentTime& time)
{
    (void)cores_.sound.update(time);
    // The still frames are brought up to the given time before the interface is drawn, so the
    // progress picture shows their present state.
    cores_.stillFrames.update(time);
    // A screen that cannot be drawn now is drawn at the next progress step.
    (void)cores_.render.renderInterfaceOnly();
}

float GameSessionHost::progressMaxFps() const
{
    return cores_.render.settings().progress_max_fps;
}

void GameSessionHost::resetQuests()
{
    // Object states are reset in a step of their own, so clear() is not relied on to do it.
    cores_.quests.resetAllObjectStates();
    cores_.quests.clear();
}

void GameSessionHost::flushInput()
{
    cores_.input.flush();
}

void GameSessionHost::resetInputCameras(const CurrentTime& time)
{
    cores_.input.resetCameras(time);
}

void GameSessionHost::clearInputState()
{
    cores_.input.clearState();
}

void GameSessionHost::resetInput(const CurrentTime& time)
{
    cores_.input.reset(time);
}

bool GameSessionHost::inputLocked()
{
    return cores_.input.locked();
}

bool GameSessionHost::windowFullScreen()
{
    // Needs the main window to exist already: the pointer is filled after this host is made and is
    // followed here without a test.
    return cores_.window->fullScreen();
}

void GameSessionHost::setGamePaused(bool paused)
{
    // The pause is held in two places, the process state and the sound core. Both are set here so
    // that they agree.
    process_.state().gamePaused = paused;
    cores_.sound.setPaused(paused);
}

bool GameSessionHost::shuttingDown()
{
    // The bit that silences release reports also serves as the sign that the game is shutting
    // down.
    return (process_.state().stateFlags & STATE_SILENT_RELEASE_REPORTS) != 0;
}

void GameSessionHost::yieldWindow()
{
    // The main window may have no platform window at the moment; then nothing is minimized.
    if (platform::Window* window = cores_.window->window())
        window->minimize();
}

bool GameSessionHost::openWebAddress(const std::string& address)
{
    if (!cores_.webLauncher)
        return logger().error("Can't open web address [%s]: no browser", address.c_str());
    // The namespace is spelled out because the plain name would find this method first, not the
    // free function that takes the launcher.
    return kv::openWebAddress(address, *cores_.webLauncher);
}

bool GameSessionHost::takeScreenshot(ImageBuffer& out, bool prepared)
{
    return cores_.render.takeSaveScreenshot(out, prepared);
}

bool GameSessionHost::showSaveImage(int32_t slot, const ImageBuffer& image)
{
    return cores_.render.showSaveScreenshot(slot, image);
}

int32_t GameSessionHost::saveAll(DataStream& out)
{
    return cores_.saveState.save_all(out);
}

int32_t GameSessionHost::loadAll(DataStream& in)
{
    return cores_.saveState.load_all(in);
}

} // namespace kv
