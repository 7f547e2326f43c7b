/*
 * Forwards the main loop's and the window's questions to the process control, the commands, the
 * session and the script engine, keeping no state of its own. The scene steps look the current
 * scene up at each call and do nothing when there is none or while the session is loading, so the
 * caller needs no such check.
 */
#include "app/GameLoopHosts.h"

#include "app/GameCommands.h"
#include "app/GameProcessControl.h"
#include "core/log/Logger.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "core/session/SaveGame.h"
#include "scene/Scene.h"
#include "scene/SceneSettings.h"

namespace kv {

bool GameMainLoopHost::exitRequested() const
{
    // The exit code doubles as the request: zero or above ends the loop, so a plain exit with code
    // 0 counts, and a negative code means keep running.
    return process_.state().exitCode >= 0;
}

bool GameMainLoopHost::gamePaused() const
{
    return process_.state().gamePaused;
}

int32_t GameMainLoopHost::frameCameraMode() const
{
    return commands_.frameCameraMode();
}

float GameMainLoopHost::minSimulationFps() const
{
    return process_.state().minSimulationFps;
}

void GameMainLoopHost::updateCurrentScene(const CurrentTime& time)
{
    if (Scene* scene = commands_.currentScene(); scene && !session_.loading()) {
        (void)scene->frameUpdate(time, 0);
    }
}

void GameMainLoopHost::updateCurrentSceneTimers(const CurrentTime& time)
{
    if (Scene* scene = commands_.currentScene(); scene && !session_.loading())
        (void)scene->updateTimers(time);
}

void GameMainLoopHost::randomizeCurrentSceneNpcs(const CurrentTime& time)
{
    Scene* scene = commands_.currentScene();
    if (!scene || session_.loading())
        return;
    const double now = time.world.time;
    // In Stillframe the world stands: only the time is kept, so the period
    // starts again when the mode changes.
    if (frameCameraMode() == CAMERA_STILLFRAME) {
        scene->lastNpcRandomization = now;
        return;
    }
    // The stamp lives in the scene, so each scene counts its own period: with a period of 10 and a
    // stamp of 100, nothing happens until world time reaches 110.
    if (now - scene->lastNpcRandomization < npcRandomizerUpdatePeriod())
        return;
    scene->lastNpcRandomization = now;
    scene->recreateRandomNpcs();
}

void GameMainLoopHost::simulateCurrentScene(const CurrentTime& step)
{
    if (Scene* scene = commands_.currentScene(); scene && !session_.loading()) {
        (void)scene->simulate(step, 0);
        (void)scene->update(step, 0);
    }
}

void GameWindowHost::pauseForWindow(bool paused)
{
    process_.pause(paused);
}

void GameWindowHost::resumeFromCloseButton()
{
    // The game's own pause flag is cleared here too, which pauseForWindow leaves to the process
    // control.
    process_.state().gamePaused = false;
    process_.pause(false);
}

void GameWindowHost::requestExit(int32_t code)
{
    process_.requestExit(code);
}

bool GameWindowHost::addScriptEvent(ScriptEvent& event, const char* source)
{
    logger().info("%s: Add script event %s", source, event.callText().c_str());
    scripts_.queueEvent(event);
    return true;
}

} // namespace kv
