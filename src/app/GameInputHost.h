// What input asks of the game: the scene's camera and main character, the key
// routing through the main window, the window and display mode for the
// cursor, the hardware cursor and the clocks.
#pragma once

#include "app/GameState.h"
#include "input/InputHost.h"

#include <memory>

namespace kv {

class GameCommands;
class SaveGame;
class ScriptEngine;
class ThisMainWindow;
class TimeCore;
class VideoCore;

namespace platform {
class Clock;
}

struct GameInputCores {
    SaveGame& session;
    ScriptEngine& scripts;
    VideoCore& video;
    TimeCore& clocks;
    platform::Clock& clock;
    // Made after input.
    const std::unique_ptr<ThisMainWindow>& window;
};

class GameInputHost final : public InputHost {
public:
    GameInputHost(const GameInputCores& cores, GameCommands& commands, const GameProcessState& state)
        : cores_(cores), commands_(commands), state_(state)
    {
    }

    int32_t effectiveCameraMode() const override;
    bool hasScene() const override;
    bool loading() const override;
    bool currentCameraPose(PoseMatrix& pose) override;
    InputModelController* mainController() override;
    MainCharacterLink mainCharacter(Vector3& facingOrigin) override;
    bool dispatchKey(int32_t code, bool down) override;
    void postEventText(const std::string& text) override;
    void runScript(const char* function) override;
    int32_t cameraRoute() override;
    platform::Window* window() override;
    bool fullScreen() const override;
    platform::ScreenSize displayMode() const override;
    void createCursor(const std::string& name) override;
    void updateCursor() override;
    void showCursor(bool show) override;
    CurrentTime now() const override;
    void sleepMilliseconds(int32_t milliseconds) override;
    bool resourceLog() const override { return (state_.debugFlags & DEBUG_RESOURCE_LOG) != 0; }

private:
    GameInputCores cores_;
    GameCommands& commands_;
    const GameProcessState& state_;
};

} // namespace kv
