// What the game session asks of the engine: each step calls the core that
// does it (several of them still stand-ins).
#pragma once

#include "core/session/SessionHost.h"

#include <functional>
#include <memory>

namespace kv {

// Declarations are enough for these types, since the header uses them only through references and
// pointers. Code that calls into a core needs that core's own header.
class AnimationCore;
class GameProcessControl;
class GameSaveState;
class InputCore;
class ObjectRepository;
class PhysicsCore;
class QuestLogic;
class RenderCore;
class ResourceDB;
class StillFrameCore;
class SoundCore;
class ThisMainWindow;
class TimerCore;

namespace platform {
class WebLauncher;
}

// The engine parts the host works with, owned elsewhere: they must outlive the host. Copying the
// struct copies the references and not the cores. The window is a reference to the owning pointer
// itself, so a window created later is seen through it without updating the struct.
struct GameSessionCores {
    ScriptContext& script;
    TimeCore& clocks;
    PathTable& paths;
    VariablesCore& variables;
    ResourceDB& resources;
    ObjectRepository& objects;
    SoundCore& sound;
    TimerCore& timers;
    PhysicsCore& physics;
    AnimationCore& animation;
    QuestLogic& quests;
    InputCore& input;
    RenderCore& render;
    StillFrameCore& stillFrames;
    GameSaveState& saveState;
    // Null refuses every web address.
    platform::WebLauncher* webLauncher;
    // Made after the session's host.
    const std::unique_ptr<ThisMainWindow>& window;
};

class GameSessionHost final : public SessionHost {
public:
    // `recreateWindow` reads the user's settings again and switches the display to them.
    GameSessionHost(const GameSessionCores& cores, GameProcessControl& process, std::function<void()> recreateWindow)
        : cores_(cores), process_(process), recreateWindow_(std::move(recreateWindow))
    {
    }

    // These four hand out references to the engine's own cores, so what the session changes
    // through them is changed for the whole game.
    ScriptContext& sessionScripts() override { return cores_.script; }
    TimeCore& sessionClocks() override { return cores_.clocks; }
    PathTable& sessionPaths() override { return cores_.paths; }
    VariablesCore& sessionVariables() override { return cores_.variables; }
    int32_t createScene(const std::string& name) override;
    bool sceneExists(int32_t link) override;
    // Empty when the link leads to no scene; sceneExists tells that apart from a scene whose name
    // is empty.
    std::string sceneName(int32_t link) override;
    bool initializeScene(int32_t link) override;
    bool pushScene(int32_t link) override;
    bool popScene(int32_t link) override;
    // Releases the scene first and then destroys the object behind the link.
    void deleteScene(int32_t link) override;
    // True only when both the scene and the sound core restored their sounds; both are tried in
    // either case.
    bool restoreSceneSounds(int32_t link, const CurrentTime& time) override;
    void settleScene(int32_t link, const CurrentTime& time) override;
    // Sounds of the live scenes are released before the repository lets its objects go.
    void releaseAllObjects() override;
    void releaseTimersAndPhysics() override;
    bool resetGlobals() override;
    void setActiveSoundScene(int32_t link) override;
    void clearMainControllerInput(int32_t link) override;
    void finalizeSceneResources() override;
    bool restoreSceneDeviceData() override;
    void releaseUnreferencedResources() override;
    bool allocateRenderData() override;
    void allocateTexturesAndMovies() override;
    bool allocateAnimations() override;
    bool allocateSounds() override;
    void drawProgressFrame(const CurrentTime& time) override;
    // Read from the render settings at each call, so a changed limit counts from the next call on.
    float progressMaxFps() const override;
    void resetQuests() override;
    void flushInput() override;
    void resetInputCameras(const CurrentTime& time) override;
    void clearInputState() override;
    void resetInput(const CurrentTime& time) override;
    bool inputLocked() override;
    bool windowFullScreen() override;
    // The session's pause (while it loads, or at the scripts' request).
    void setGamePaused(bool paused) override;
    bool shuttingDown() override;
    void yieldWindow() override;
    // The function given to the constructor must not be empty: calling an empty std::function
    // throws std::bad_function_call.
    void recreateWindow() override { recreateWindow_(); }
    bool openWebAddress(const std::string& address) override;
    bool takeScreenshot(ImageBuffer& out, bool prepared) override;
    bool showSaveImage(int32_t slot, const ImageBuffer& image) override;
    [[nodiscard]] int32_t saveAll(DataStream& out) override;
    [[nodiscard]] int32_t loadAll(DataStream& in) override;

private:
    // The host's own copy of the struct, whose members still refer to the shared cores.
    GameSessionCores cores_;
    // Gives access to the process state, where the pause flag is written and the shutdown bit is
    // read.
    GameProcessControl& process_;
    std::function<void()> recreateWindow_;
};

} // namespace kv
