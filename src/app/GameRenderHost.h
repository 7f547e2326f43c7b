// What the renderer asks of the game: the window, the end of a game without
// a device or without its render objects, the view's clear colours, the
// reload events around a device made again, the switch of display mode, and
// for the frame the camera mode, the current scene, the sky and rain work
// and the engine lock.
#pragma once

#include "render/frame/RenderHost.h"

#include <functional>
#include <memory>

namespace kv {

class GameCommands;
class GameProcessControl;
class InputCore;
class ObjectRepository;
class RenderCore;
class ResourceDB;
class SaveGame;
class SceneKindFactory;
class SceneRenderServices;
class ScriptContext;
class SoundCore;
class ThisMainWindow;
class VideoCore;

struct GameRenderCores {
    const IniConfig& settings;
    PathTable& paths;
    ResourceDB& resources;
    platform::Clock& clock;
    SaveGame& session;
    ScriptContext& script;
    InputCore& input;
    VideoCore& video;
    ObjectRepository& objects;
    SceneRenderServices& sceneServices;
    SceneKindFactory& sceneKinds;
    SoundCore& sound;
    // Made after the host they are given.
    const std::unique_ptr<RenderCore>& render;
    const std::unique_ptr<ThisMainWindow>& window;
};

class GameRenderHost final : public RenderHost {
public:
    // `setGameState` moves the game to a state (failure releases it).
    GameRenderHost(const GameRenderCores& cores, GameProcessControl& process, GameCommands& commands,
        std::function<void(int32_t state)> setGameState)
        : cores_(cores), process_(process), commands_(commands), setGameState_(std::move(setGameState))
    {
    }

    // Applies the current video settings' form and size: the window takes
    // the form, the device is reset in place and its objects restored, and
    // a window is placed anew. False (logged) when the device could not be
    // reset; the device machine then makes it again.
    [[nodiscard]] bool switchDisplayMode();

    void raiseWindow() override;
    void quitOnDeviceFailure() override;
    std::array<float, 3> clearColor() const override;
    float clearAlphaTerm() const override;
    ViewValues viewValues() const override;
    const IniConfig& renderSettings() const override { return cores_.settings; }
    PathTable& renderPaths() override { return cores_.paths; }
    platform::Clock& renderClock() override { return cores_.clock; }
    void startReload() override;
    void finishReload() override;
    void deviceOpened() override;
    int32_t customCursor() const override;

    uint32_t debugFlags() const override;
    bool loadRenderData(std::string_view name, std::string_view extension, std::string_view mask,
        MemoryStream& stream) override;
    void setGameState(int32_t state) override { setGameState_(state); }
    void setExitCode(int32_t code) override;
    void stopMainLoop() override;
    int32_t renderCameraMode() const override;
    int32_t screenshotCameraMode() const override;
    int32_t gameCameraMode() const override;
    bool setRenderCameraMode(int32_t mode, const CurrentTime& time) override;
    bool gameLoading() const override;
    RenderScene* currentRenderScene() override;
    RenderSceneServices& sceneServices() override;
    SceneKindManagers& sceneKindManagers() override;
    SpinLock& engineLock() override;

private:
    GameRenderCores cores_;
    GameProcessControl& process_;
    GameCommands& commands_;
    std::function<void(int32_t state)> setGameState_;
};

} // namespace kv
