// What the renderer needs of the game around it: the main window raised
// once a device exists, the end of the game when no device can be made, the
// colours the view is cleared with, the debug flags, the settings tree, the
// path table and the game's packages, the clock it waits on, the script
// events around a device that is made again, the user's cursor setting;
// and for the frame: the game state and exit code, the camera mode, the game
// session's loading byte and current scene, the scene code's sky and rain
// work, and the engine lock.
// The application object implements it; tests give a fake.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kv::platform {
class Clock;
}

namespace kv {

class CurrentTime;
class IniConfig;
class MemoryStream;
class PathTable;
class RenderScene;
class RenderSceneServices;
class SpinLock;

// The debug flag (resource_log) that logs texture memory and loading.
inline constexpr uint32_t RENDER_DEBUG_RESOURCE_LOG = 0x1;

// The game camera mode whose pictures are the 3D scene as its camera frames it.
inline constexpr int32_t RENDER_CAMERA_MODE_3D = 10;

// The exit reason of a game whose renderer cannot make its device objects.
inline constexpr int32_t RENDER_EXIT_ALLOCATION_FAILED = 4;

class RenderHost {
public:
    // The main window shown, brought to the front and given the focus.
    virtual void raiseWindow() = 0;
    // No device can be made, not even with the safe settings: the game ends,
    // and the process reports the failure.
    virtual void quitOnDeviceFailure() = 0;
    // The colour the game view is cleared with: red, green, blue.
    virtual std::array<float, 3> clearColor() const = 0;
    // The term A the alpha of the view's clears comes from: (A + 1) / 2.
    virtual float clearAlphaTerm() const = 0;
    virtual uint32_t debugFlags() const = 0;
    virtual const IniConfig& renderSettings() const = 0;
    // The shader core names its package in it.
    virtual PathTable& renderPaths() = 0;
    // A file of the game's packages by name, extension and mask; false,
    // without a message, when the packages have none.
    [[nodiscard]] virtual bool loadRenderData(std::string_view name, std::string_view extension,
        std::string_view mask, MemoryStream& stream) = 0;
    // Waits between attempts to make a device.
    virtual platform::Clock& renderClock() = 0;
    // Around a device made again: game.onStartReload before the device
    // objects are made again; after them the script events flow again and
    // game.onFinishReload runs.
    virtual void startReload() = 0;
    virtual void finishReload() = 0;
    // A device was made, or made again: the pointer sets its cursor on it.
    virtual void deviceOpened() = 0;
    // The user's cursor setting (settings/custom_cursor): 0 the hardware
    // cursor, anything else the game's own.
    virtual int32_t customCursor() const = 0;

    // The game state (failure releases the game), the process's exit reason
    // and the main loop's worker stopped: how a frame ends the game.
    virtual void setGameState(int32_t state) = 0;
    virtual void setExitCode(int32_t code) = 0;
    virtual void stopMainLoop() = 0;
    // The game camera mode the frame draws by: the player's when the game
    // follows the player camera.
    virtual int32_t renderCameraMode() const = 0;
    // The camera mode a save screenshot is taken in (3d unless the game
    // says otherwise), and the game camera mode switched for the shot and
    // back; false when the game refuses the mode.
    virtual int32_t screenshotCameraMode() const { return RENDER_CAMERA_MODE_3D; }
    virtual bool setRenderCameraMode(int32_t, const CurrentTime&) { return false; }
    // Whether a game is being loaded (the frame then draws no scene).
    virtual bool gameLoading() const = 0;
    // The game session's current scene; none without one.
    virtual RenderScene* currentRenderScene() = 0;
    virtual RenderSceneServices& sceneServices() = 0;
    // The lock the sound thread and the loaders share with the render passes.
    virtual SpinLock& engineLock() = 0;

protected:
    ~RenderHost() = default;
};

} // namespace kv
