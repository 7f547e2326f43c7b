#include "app/ThisMainLoop.h"

#include "app/GameState.h"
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
#include "platform/time/Clock.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"
#include "sound/SoundCore.h"
#include "story/QuestLogic.h"
#include "ui/StillFrameCore.h"

namespace kv {

void ThisMainLoop::frame()
{
    presented_ = false;
    parts_.settings.saveIfDirty(parts_.paths);
    parts_.clocks.advance();
    const CurrentTime time(parts_.clocks, -1.0);
    parts_.input.update(time);
    parts_.timers.update(time);
    host_.updateCurrentSceneTimers(time);
    parts_.sound.setWindowActive(parts_.window.active());
    (void)parts_.sound.update(time);
    parts_.stillFrames.update(time);
    host_.randomizeCurrentSceneNpcs(time);
    // The scene's frame update after the sounds and the 2D layer moved on.
    host_.updateCurrentScene(time);

    // Without a scene the sub-steps still run their count, so the split is
    // exercised.
    CurrentTime step = time;
    step.split(1.0 / host_.minSimulationFps(), 1.0);
    do {
        traceStandIn("simulation step");
        host_.simulateCurrentScene(step);
    } while (step.nextStep());

    parts_.render.updateResources(time);
    const bool hasScene = parts_.session.currentSceneLink() != 0;
    // Without a scene only the still-frame mode draws (the 2D screens).
    if (hasScene || host_.frameCameraMode() == CAMERA_STILLFRAME) {
        VideoDevice& device = parts_.video.device();
        forwardRedrawRequest();
        // A frame the device cannot draw is the device machine's to recover;
        // the present below tests the device again.
        const bool skipped = device.hasDevice() && renderUnlessUnchanged();
        // The screen already shows an unchanged frame: no present, but the
        // frame is paced as if it had been presented.
        if (!skipped)
            (void)device.endScene();
        presented_ = true;
        skippedPresent_ = skipped;
    }
    parts_.quests.executeStack(parts_.quests.global());
}

void ThisMainLoop::releaseDevice()
{
    if (!parts_.video.device().hasDevice())
        return;
    parts_.render.deallocateRenderData();
    parts_.video.releaseDevice();
}

void ThisMainLoop::pumpOnce()
{
    ThisMainWindow& window = parts_.window;
    if (window.pumpEvents())
        return;
    if (!window.active()) {
        parts_.clock.sleepMilliseconds(window.fullScreen() ? INACTIVE_SLEEP_FULL_SCREEN_MS
                                                           : INACTIVE_SLEEP_WINDOWED_MS);
    }
    if (host_.gamePaused() || !window.active()) {
        if (!window.fullScreen()) {
            // The picture of a paused game; without a device there is none.
            forwardRedrawRequest();
            skippedPresent_ = parts_.video.renderFrame() && parts_.render.frameSkipped();
            if (!skippedPresent_)
                parts_.video.presentFrame();
            paceAfterPresent();
        }
        return;
    }
    presented_ = false;
    skippedPresent_ = false;
    platform::runGuardedStage("Exception at main loop", [this] {
        beforeFrame();
        frame();
        parts_.scripts.dispatchEvents();
    });
    if (presented_)
        paceAfterPresent();
}

bool ThisMainLoop::renderUnlessUnchanged()
{
    parts_.render.setPostProcessing(parts_.video.postProcessing());
    // A failed frame presents what the back buffer holds.
    return parts_.render.renderFrame() && parts_.render.frameSkipped();
}

void ThisMainLoop::forwardRedrawRequest()
{
    if (parts_.window.takeRedrawRequest())
        parts_.render.requestRedraw();
}

void ThisMainLoop::paceAfterPresent()
{
    const VideoDevice& device = parts_.video.device();
    double period = device.presentPeriod();
    // A frame left unpresented has no swap to wait on, vSync or not: it
    // waits out the refresh the settings aim at instead of running the next
    // frame at once.
    if (skippedPresent_ && period <= 0.0) {
        const int32_t aim = device.refreshAim();
        period = aim > 0 ? 1.0 / static_cast<double>(aim) : 0.0;
    }
    pacer_.afterPresent(period);
}

void ThisMainLoop::runMessagePump()
{
    platform::runGuardedStage("Exception at game loop", [this] {
        while (!host_.exitRequested())
            pumpOnce();
    });
}

} // namespace kv
