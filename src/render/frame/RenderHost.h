// What the renderer needs of the game around it: what its display side
// needs (VideoHost), the debug flags and the game's packages; and for the
// frame: the game state and exit code, the camera mode, the game session's
// loading byte and current scene, the scene code's sky and rain work, the
// maker of the scene-kind data managers, and the engine lock.
// The application object implements it; tests give a fake.
#pragma once

#include "render/device/VideoHost.h"
#include "render/frame/ViewValues.h"
#include "render/pass/CameraModes.h"

#include <cstdint>
#include <string_view>

namespace kv {

class CurrentTime;
class MemoryStream;
class RenderScene;
class RenderSceneServices;
class SceneKindManagers;
class SpinLock;

// The debug flag (resource_log) that logs texture memory and loading.
inline constexpr uint32_t RENDER_DEBUG_RESOURCE_LOG = 0x1;

// The exit reason of a game whose renderer cannot make its device objects.
inline constexpr int32_t RENDER_EXIT_ALLOCATION_FAILED = 4;

class RenderHost : public VideoHost {
public:
    virtual uint32_t debugFlags() const = 0;
    // A file of the game's packages by name, extension and mask; false,
    // without a message, when the packages have none.
    [[nodiscard]] virtual bool loadRenderData(std::string_view name, std::string_view extension,
        std::string_view mask, MemoryStream& stream) = 0;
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
    // The game camera mode itself, which the shot gives back: while the
    // player camera is on the frame draws by Player, but the game's mode
    // stays what the scripts set.
    virtual int32_t gameCameraMode() const { return renderCameraMode(); }
    // Whether a game is being loaded (the frame then draws no scene).
    virtual bool gameLoading() const = 0;
    // The game session's current scene; none without one.
    virtual RenderScene* currentRenderScene() = 0;
    virtual RenderSceneServices& sceneServices() = 0;
    // The game's view values: the bloom and the fog the frame draws with.
    // A game without scenes keeps the initial ones.
    virtual ViewValues viewValues() const { return VIEW_VALUES_INITIAL; }
    // Who makes the render core's scene-kind data managers; asked while
    // the render core is made, so ready before it.
    virtual SceneKindManagers& sceneKindManagers() = 0;
    // The lock the sound thread and the loaders share with the render passes.
    virtual SpinLock& engineLock() = 0;

protected:
    ~RenderHost() = default;
};

} // namespace kv
