// A video device on the null graphics layer with a fake game around it: the
// host records what the device asks of the game, the render core is the
// game's, and the null system's scripted results drive the device machine.
#pragma once

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "core/stream/MemoryStream.h"
#include "platform/time/Clock.h"
#include "render/frame/RenderCore.h"
#include "render/frame/RenderHost.h"
#include "render/pass/CameraModes.h"
#include "render/pass/RenderCameraMatrices.h"
#include "render/pass/RenderScene.h"
#include "render/pass/RenderViewDrawer.h"
#include "render/frame/PlainSceneKindManagers.h"
#include "render/frame/RenderSceneServices.h"
#include "render/device/VideoFixture.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kv::test {

// The scene code's sky and rain work, counted.
struct FakeSceneServices final : RenderSceneServices {
    std::vector<std::string> calls;
    bool allocateRainMaps(ResourceManagerCore&, const BufferDevice&) override { return record("allocate rain"); }
    void deallocateRainMaps(ResourceManagerCore&) override { record("deallocate rain"); }
    void readRainSettings(const IniConfig&) override { record("read rain"); }
    bool record(const char* call)
    {
        calls.emplace_back(call);
        return true;
    }
};

// A scene with one camera (kind by game mode, unless a test changes it).
struct FakeRenderScene final : RenderScene {
    RenderCamera camera;
    bool hasCamera = true;
    int32_t updates = 0;
    int32_t invalidations = 0;
    bool screen = false;
    // What the save screenshot did with the camera.
    std::vector<std::string> cameraCalls;
    FakeRenderScene() { camera.kind = RENDER_CAMERA_KIND_BY_MODE; }
    const RenderCamera* currentCamera() const override { return hasCamera ? &camera : nullptr; }
    void renderUpdate(const CurrentTime&) override { ++updates; }
    void invalidateModels() override { ++invalidations; }
    void prepareCameraShot(const CurrentTime&) override { cameraCalls.emplace_back("prepare shot"); }
    void resetCamera() override { cameraCalls.emplace_back("reset"); }
    bool showsScreen() const override { return screen; }
    // The mirror moves the camera straight down through the plane (its
    // axes stay) and back; the views are drawn through the camera as the
    // kind asked for (the mode's kind when it follows the mode).
    bool beginMirrorView(const std::array<float, 3>& point, const std::array<float, 3>& normal, const CurrentTime&,
        platform::GfxPlane& clip) override
    {
        if (!hasCamera)
            return false;
        cameraCalls.emplace_back("begin mirror");
        savedPose = camera.pose;
        PoseMatrix moved = camera.pose;
        moved.origin.y = 2.0f * point[1] - moved.origin.y;
        placeRenderCamera(camera, moved);
        clip = {normal[0], normal[1], normal[2], -(normal[0] * point[0] + normal[1] * point[1] + normal[2] * point[2])};
        return true;
    }
    void endMirrorView(const CurrentTime&) override
    {
        cameraCalls.emplace_back("end mirror");
        placeRenderCamera(camera, savedPose);
    }
    bool renderView(RenderViewDrawer& drawer, int32_t kind, const CurrentTime& time) override
    {
        cameraCalls.push_back("render view " + std::to_string(kind));
        drawer.beginView(time);
        drawer.drawView(camera, kind == RENDER_CAMERA_KIND_BY_MODE ? cameraKindOfMode(drawer.cameraMode()) : kind);
        return true;
    }
    PoseMatrix savedPose;
};

struct FakeRenderHost final : RenderHost {
    FakeRenderHost() = default;
    // `given` makes the render core's scene-kind managers (plain ones when null).
    explicit FakeRenderHost(SceneKindManagers* given) : kinds(given ? given : &plainKinds) {}

    std::vector<std::string> calls;
    IniConfig settings;
    PathTable paths;
    platform::FakeClock clock{1'000'000};
    std::array<float, 3> color{0.2f, 0.4f, 0.6f};
    float alphaTerm = 0.8f;
    // The game's view values, as a scene's sky would have written them.
    ViewValues views = VIEW_VALUES_INITIAL;
    int32_t cursorSetting = 1;
    uint32_t flags = 0;
    // The game's resource database (no packages unless a test opens some)
    // and the context the texture manager finds its sources through.
    ResourceDB database{paths};
    SpinLock loadingLock{5};
    TimeCore clocks{clock};
    ResourceContext resources{database, loadingLock, clocks};

    void raiseWindow() override { calls.push_back("raise window"); }
    void quitOnDeviceFailure() override { calls.push_back("quit"); }
    std::array<float, 3> clearColor() const override { return color; }
    float clearAlphaTerm() const override { return alphaTerm; }
    ViewValues viewValues() const override { return views; }
    uint32_t debugFlags() const override { return flags; }
    const IniConfig& renderSettings() const override { return settings; }
    PathTable& renderPaths() override { return paths; }
    // The game's packages: "name.ext" under a mask.
    std::map<std::string, std::string> files;
    bool loadRenderData(std::string_view name, std::string_view extension, std::string_view mask,
        MemoryStream& stream) override
    {
        const auto file = files.find(std::string(mask) + "/" + std::string(name) + std::string(extension));
        if (file == files.end())
            return false;
        return stream.write(file->second.data(), static_cast<int32_t>(file->second.size()))
            == static_cast<int32_t>(file->second.size()) && stream.setPosition(0) == 0;
    }
    platform::Clock& renderClock() override { return clock; }
    void startReload() override { calls.push_back("start reload"); }
    void finishReload() override { calls.push_back("finish reload"); }
    void deviceOpened() override { calls.push_back("device opened"); }
    int32_t customCursor() const override { return cursorSetting; }

    // The game around the frame.
    int32_t gameState = 0;
    int32_t exitCode = -1;
    int32_t cameraMode = 0;
    bool loading = false;
    RenderScene* scene = nullptr;
    FakeSceneServices sceneWork;
    // Plain scene-kind managers unless a test hands the render core others
    // before making it.
    PlainSceneKindManagers plainKinds;
    SceneKindManagers* kinds = &plainKinds;
    SpinLock lock{1};
    void setGameState(int32_t state) override
    {
        gameState = state;
        calls.push_back("game state " + std::to_string(state));
    }
    void setExitCode(int32_t code) override { exitCode = code; }
    void stopMainLoop() override { calls.push_back("stop main loop"); }
    int32_t renderCameraMode() const override { return cameraMode; }
    // The mode a save screenshot asks for; each switch is recorded.
    int32_t shotMode = RENDER_CAMERA_MODE_3D;
    std::vector<int32_t> modeSwitches;
    int32_t screenshotCameraMode() const override { return shotMode; }
    // The mode the scripts set under the player camera; -1: the frame's.
    int32_t gameMode = -1;
    int32_t gameCameraMode() const override { return gameMode >= 0 ? gameMode : cameraMode; }
    bool setRenderCameraMode(int32_t mode, const CurrentTime&) override
    {
        modeSwitches.push_back(mode);
        cameraMode = mode;
        return true;
    }
    bool gameLoading() const override { return loading; }
    RenderScene* currentRenderScene() override { return scene; }
    RenderSceneServices& sceneServices() override { return sceneWork; }
    SceneKindManagers& sceneKindManagers() override { return *kinds; }
    SpinLock& engineLock() override { return lock; }
};

inline VideoSettings windowedSettings(int32_t width = 1024, int32_t height = 768)
{
    VideoSettings settings;
    settings.windowMode = 1;
    settings.res_width = width;
    settings.res_height = height;
    return settings;
}

struct DeviceFixture : VideoFixture {
    FakeRenderHost host;
    RenderCore render{video, host, host.resources};

    // `kinds` makes the render core's scene-kind managers (plain ones when
    // null); it outlives the fixture.
    explicit DeviceFixture(SceneKindManagers* kinds = nullptr) : host(kinds) { video.connect(host, render); }

    VideoDevice& device() { return video.device(); }
    platform::NullDevice* nullDevice() { return static_cast<platform::NullDevice*>(device().gfxDevice()); }
    // Starts, searches the adapter and makes the device with these settings.
    bool makeDevice(const VideoSettings& settings = windowedSettings())
    {
        return startAndInitialize(settings) && device().initialize();
    }
    int32_t callCount(const std::string& name) { return system->log().count(name); }

    static VideoSettings windowed(int32_t width = 1024, int32_t height = 768)
    {
        return windowedSettings(width, height);
    }
    static VideoSettings fullScreen(int32_t width = 1024, int32_t height = 768)
    {
        VideoSettings settings = windowed(width, height);
        settings.windowMode = 0;
        return settings;
    }
};

} // namespace kv::test
