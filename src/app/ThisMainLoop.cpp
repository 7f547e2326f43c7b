#include "app/ThisMainLoop.h"

#include "app/GameCore.h"
#include "app/ThisMainWindow.h"
#include "core/debug/StandInTrace.h"
#include "core/script/ScriptEngine.h"
#include "core/session/SaveGame.h"
#include "core/settings/IniConfig.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "core/timer/TimerCore.h"
#include "input/InputCore.h"
#include "platform/crash/StageGuard.h"
#include "render/RenderCore.h"
#include "render/VideoCore.h"
#include "sound/SoundCore.h"
#include "story/QuestLogic.h"
#include "ui/StillFrameCore.h"

namespace kv {

int32_t ThisMainLoop::effectiveCameraMode() const
{
    return (core_.stateFlags & STATE_PLAYER_CAMERA) != 0 ? CAMERA_PLAYER : core_.cameraMode;
}

void ThisMainLoop::frame()
{
    core_.settings->saveIfDirty(*core_.paths);
    core_.clocks->advance();
    const CurrentTime time(*core_.clocks, -1.0);
    core_.input->update(time);
    core_.timers->update(time);
    // A current scene's timers, NPC randomization, per-frame update and
    // sub-step bodies join here with the scenes; without a scene the sub-steps
    // still run their count, so the split is exercised.
    core_.sound->update(time);
    core_.stillFrames->update(time);

    CurrentTime step = time;
    step.split(1.0 / core_.minSimulationFps, 1.0);
    do {
        // The current scene's simulate and update operations, once there are scenes.
        traceStandIn("simulation step");
    } while (step.nextStep());

    core_.render->updateResources(time);
    const bool hasScene = core_.session->currentSceneLink() != 0;
    // Without a scene only the still-frame mode draws (the 2D screens).
    if (hasScene || effectiveCameraMode() == CAMERA_STILLFRAME) {
        core_.video->showScenePicture(hasScene);
        if (core_.video->hasDevice())
            core_.render->renderFrame();
        core_.video->endScene();
    }
    core_.quests->executeStack(core_.quests->global());
}

void ThisMainLoop::releaseDevice()
{
    if (!core_.video->hasDevice())
        return;
    core_.render->deallocateRenderData();
    core_.video->releaseDevice();
}

void ThisMainLoop::pumpOnce()
{
    ThisMainWindow& window = *core_.mainWindow;
    if (window.pumpEvents())
        return;
    if (!window.active()) {
        core_.environment.clock->sleepMilliseconds(window.fullScreen() ? INACTIVE_SLEEP_FULL_SCREEN_MS
                                                                         : INACTIVE_SLEEP_WINDOWED_MS);
    }
    if (core_.gamePaused || !window.active()) {
        if (!window.fullScreen()) {
            core_.video->renderFrame();
            core_.video->presentFrame();
        }
        return;
    }
    platform::runGuardedStage("Exception at main loop", [this] {
        beforeFrame();
        frame();
        core_.scriptEngine().dispatchEvents();
    });
}

void ThisMainLoop::runMessagePump()
{
    platform::runGuardedStage("Exception at game loop", [this] {
        while (core_.exitCode < 0)
            pumpOnce();
    });
}

} // namespace kv
