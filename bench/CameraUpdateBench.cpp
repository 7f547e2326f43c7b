// One camera update as a frame runs it: the mode's kind, the pointer
// control's pose, the view, projection and frustum, the near box and the
// sphere; the control turns the camera a little every frame so that the
// whole chain is rebuilt.
#include "core/math/PoseMatrix.h"
#include "core/settings/IniConfig.h"
#include "core/time/CurrentTime.h"
#include "scene/CameraCore.h"
#include "scene/CameraHost.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace kv {
namespace {

struct BenchCameraHost final : CameraHost {
    int32_t worldCameraMode() const override { return 0; }
    const VideoSettings& videoSettings() const override { return video; }
    const IniConfig& gameSettings() const override { return settings; }
    bool cameraSourcePose(int32_t, PoseMatrix& pose, const CurrentTime&) override
    {
        angle += 0.001f;
        pose.rotation = PoseMatrix::fromAxisAngle(angle, Vector3{0.0f, 1.0f, 0.0f});
        pose.origin = Vector3{std::sin(angle), 1.7f, std::cos(angle)};
        return true;
    }
    void resetCharacterRig(const PoseMatrix&, const CurrentTime&) override {}
    void pointerPosition(float& x, float& y) const override
    {
        x = 512.0f;
        y = 384.0f;
    }
    int32_t testActionAtCursor() override { return -1; }
    bool actionItemPoint(uint32_t, int32_t, Vector3&) const override { return false; }
    void raiseWorldEvent(int32_t) override {}
    void logScriptPosition() override {}

    VideoSettings video;
    IniConfig settings;
    float angle = 0.0f;
};

void BM_CameraUpdate(benchmark::State& state)
{
    BenchCameraHost host;
    CurrentTime time;
    CameraCore camera(&host, "default", time);
    for (auto _ : state) {
        time.world.time += 1.0 / 60.0;
        camera.update(time);
        benchmark::DoNotOptimize(camera.viewProjection());
    }
}
BENCHMARK(BM_CameraUpdate);

} // namespace
} // namespace kv
