// A scene's host for tests: records the world events and the progress the
// scene reports, and answers the camera mode, video settings, timer
// handlers, game settings and sound system the test sets.
#pragma once

#include "core/settings/IniConfig.h"
#include "scene/SceneHost.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kv::test {

struct FakeSceneHost final : SceneHost {
    void raiseWorldEvent(int32_t event) override { events.push_back(event); }
    void reportProgress(int32_t stage, float fraction) override { progress.emplace_back(stage, fraction); }
    int32_t worldCameraMode() const override { return cameraMode; }
    const VideoSettings& videoSettings() const override { return video; }
    TimerHandlerCaller* timerHandlers() const override { return handlers; }
    const IniConfig& gameSettings() const override { return settings; }
    SceneSoundHost* sounds() const override { return soundHost; }

    int32_t cameraMode = 0;
    VideoSettings video;
    TimerHandlerCaller* handlers = nullptr;
    IniConfig settings;
    SceneSoundHost* soundHost = nullptr;
    std::vector<int32_t> events;
    std::vector<std::pair<int32_t, float>> progress;
};

} // namespace kv::test
