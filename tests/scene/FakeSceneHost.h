// A scene's host for tests: records the world events and the progress the
// scene reports, and answers the camera mode, video settings, timer
// handlers, game settings and sound system the test sets. Its dialogs are
// plain dialog objects that record what the scene does with them; the
// dialog data "broken" makes none.
#pragma once

#include "core/object/GameObject.h"
#include "core/settings/IniConfig.h"
#include "core/variables/ScriptVariable.h"
#include "render/frame/ViewValues.h"
#include "scene/SceneHost.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

struct FakeDialog final : GameObject {
    FakeDialog(std::string name, std::string dialog, std::string label, int32_t scene)
        : GameObject(std::move(name)), data(std::move(dialog)), start(std::move(label)), sceneLink(scene)
    {
    }
    int32_t type() const override { return OBJECT_DIALOG; }
    int32_t sceneIndex() const override { return sceneLink; }

    std::string data;
    std::string start;
    int32_t sceneLink;
    bool pushed = false;
    // What the scene did with it, in order ("push", "pop", "release").
    std::vector<std::string>* calls = nullptr;
    std::optional<PoseMatrix> lookAt;
};

struct FakeSceneHost final : SceneHost {
    void raiseWorldEvent(int32_t event) override { events.push_back(event); }
    void reportProgress(int32_t stage, float fraction) override { progress.emplace_back(stage, fraction); }
    int32_t worldCameraMode() const override { return cameraMode; }
    const VideoSettings& videoSettings() const override { return video; }
    TimerHandlerCaller* timerHandlers() const override { return handlers; }
    const IniConfig& gameSettings() const override { return settings; }
    SceneSoundHost* sounds() const override { return soundHost; }
    std::array<float, 16>* skyEffectValues() override { return &viewValues; }
    std::unique_ptr<GameObject> createDialog(const std::string& name, const std::string& dialog,
        const std::string& label, int32_t sceneLink) override
    {
        if (dialog == "broken")
            return nullptr;
        auto made = std::make_unique<FakeDialog>(name, dialog, label, sceneLink);
        made->calls = &dialogCalls;
        return made;
    }
    bool pushDialog(GameObject& dialog) override
    {
        dialogCalls.push_back("push " + dialog.name());
        static_cast<FakeDialog&>(dialog).pushed = true;
        return true;
    }
    bool popDialog(GameObject& dialog, bool) override
    {
        dialogCalls.push_back("pop " + dialog.name());
        static_cast<FakeDialog&>(dialog).pushed = false;
        return true;
    }
    bool dialogPushed(const GameObject& dialog) const override
    {
        return static_cast<const FakeDialog&>(dialog).pushed;
    }
    void releaseDialog(GameObject& dialog) override { dialogCalls.push_back("release " + dialog.name()); }
    bool dialogLookPoint(GameObject& dialog, PoseMatrix& out, const GameObject&) override
    {
        const auto& at = static_cast<FakeDialog&>(dialog).lookAt;
        if (at)
            out = *at;
        return at.has_value();
    }
    PathGridDataManager* pathGrids() override { return grids; }
    WaypointDataManager* waypointSets() override { return waypoints; }
    LightDataManager* lightData() override { return lights; }
    CameraPoseSources* cameraPoseSources() override { return poseSources; }
    std::string cameraMask() const override { return mask; }
    void postScriptSignal(const char*, const char* function) override { signals.emplace_back(function); }
    ScriptVariable* globalVariables() override { return globals; }
    AnimationDataManager* animations() override { return animationManager; }
    void pointerPosition(float& x, float& y) const override
    {
        x = pointerX;
        y = pointerY;
    }

    int32_t cameraMode = 0;
    VideoSettings video;
    TimerHandlerCaller* handlers = nullptr;
    IniConfig settings;
    SceneSoundHost* soundHost = nullptr;
    // What the current scene's sky wrote.
    ViewValues viewValues = VIEW_VALUES_INITIAL;
    std::vector<int32_t> events;
    std::vector<std::pair<int32_t, float>> progress;
    std::vector<std::string> dialogCalls;
    PathGridDataManager* grids = nullptr;
    LightDataManager* lights = nullptr;
    WaypointDataManager* waypoints = nullptr;
    CameraPoseSources* poseSources = nullptr;
    // The animations its models play; none unless a test gives them.
    AnimationDataManager* animationManager = nullptr;
    std::string mask = "auto";
    // The pointer on the virtual screen: its centre unless a test moves it.
    float pointerX = 512.0f;
    float pointerY = 384.0f;
    // The script functions the scene's signals would call, in order.
    std::vector<std::string> signals;
    // The global script variables: an empty store unless a test gives
    // another (or none).
    ScriptVariable globalRoot{"globals"};
    ScriptVariable* globals = &globalRoot;
};

} // namespace kv::test
