// The game around the render core in the renderer's benchmarks: a scene with
// one camera three units before the origin, and a host whose game has no
// files of its own (the benchmarks hand their models' data over directly).
#pragma once

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "platform/time/Clock.h"
#include "render/frame/RenderHost.h"
#include "render/pass/CameraModes.h"
#include "render/pass/RenderScene.h"
#include "render/pass/RenderViewDrawer.h"
#include "render/frame/PlainSceneKindManagers.h"
#include "render/frame/RenderSceneServices.h"

#include <array>
#include <string_view>

namespace kv::bench {

// A scene with one camera three units before the origin.
class OneCamera final : public RenderScene {
public:
    OneCamera()
    {
        camera.view = Matrix4::translation(0.0f, 0.0f, 3.0f);
        camera.projection = Matrix4::identity();
        camera.projection.m[2][3] = 1.0f;
        camera.projection.m[3][3] = 0.0f;
        camera.kind = RENDER_CAMERA_KIND_BY_MODE;
    }
    const RenderCamera* currentCamera() const override { return &camera; }
    void renderUpdate(const CurrentTime&) override {}
    void invalidateModels() override {}
    // The mirror pass draws through the same camera, unclipped.
    bool beginMirrorView(const std::array<float, 3>&, const std::array<float, 3>&, const CurrentTime&,
        platform::GfxPlane& clip) override
    {
        clip = {0.0f, 0.0f, 0.0f, 1.0f};
        return true;
    }
    bool renderView(RenderViewDrawer& drawer, int32_t kind, const CurrentTime& time) override
    {
        drawer.beginView(time);
        drawer.drawView(camera, kind == RENDER_CAMERA_KIND_BY_MODE ? cameraKindOfMode(drawer.cameraMode()) : kind);
        return true;
    }
    RenderCamera camera;
};

class BenchRenderHost final : public RenderHost {
public:
    void raiseWindow() override {}
    void quitOnDeviceFailure() override {}
    std::array<float, 3> clearColor() const override { return {0.2f, 0.4f, 0.6f}; }
    float clearAlphaTerm() const override { return 0.8f; }
    uint32_t debugFlags() const override { return 0; }
    const IniConfig& renderSettings() const override { return settings; }
    PathTable& renderPaths() override { return paths; }
    bool loadRenderData(std::string_view, std::string_view, std::string_view, MemoryStream&) override { return false; }
    platform::Clock& renderClock() override { return platform::systemClock(); }
    void startReload() override {}
    void finishReload() override {}
    void deviceOpened() override {}
    int32_t customCursor() const override { return 1; }
    void setGameState(int32_t) override {}
    void setExitCode(int32_t) override {}
    void stopMainLoop() override {}
    int32_t renderCameraMode() const override { return 0; }
    bool gameLoading() const override { return false; }
    RenderScene* currentRenderScene() override { return sceneOverride ? sceneOverride : &scene; }
    RenderSceneServices& sceneServices() override { return sky; }
    SceneKindManagers& sceneKindManagers() override { return kinds; }
    SpinLock& engineLock() override { return lock; }

    IniConfig settings;
    PathTable paths;
    OneCamera scene;
    // A benchmark's own scene instead of the one camera.
    RenderScene* sceneOverride = nullptr;
    NoSceneServices sky;
    PlainSceneKindManagers kinds;
    SpinLock lock{1};
    ResourceDB database{paths};
    SpinLock loadingLock{5};
    TimeCore clocks{platform::systemClock()};
    ResourceContext resources{database, loadingLock, clocks};
};

} // namespace kv::bench
