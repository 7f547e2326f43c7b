// The bare-GL side of a render benchmark: times frames of a plain GL
// program doing the same work (platform::GlReferenceFrames) and reports the
// engine's frame against it, as counters beside the engine's own time:
// `bare_ms` (the plain program's frame) and `x_bare` (engine / bare).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

namespace kv::platform {
class GfxDevice;
class GfxSurface;
} // namespace kv::platform

namespace kv::bench {

// Milliseconds a frame of `frame` takes: a few frames to warm up, then as
// many as fill about half a second (at least 10), and `finish` (the wait
// for the rasterizer to end them) counted in: the driver queues frames and
// draws them on its own threads, so a frame's return is not its end.
double bareFrameMs(const std::function<void()>& frame, const std::function<void()>& finish);

// Waits until the device has drawn everything asked of it so far: a pixel
// of the back buffer read back through a small lockable target.
class DeviceDrain {
public:
    explicit DeviceDrain(platform::GfxDevice* device);
    ~DeviceDrain();
    DeviceDrain(const DeviceDrain&) = delete;
    DeviceDrain& operator=(const DeviceDrain&) = delete;
    void wait();

private:
    platform::GfxDevice* device_;
    std::unique_ptr<platform::GfxSurface> target_;
};

// Times the engine's frames of a benchmark loop, so the ratio compares the
// same kind of figure (wall time per frame) on both sides.
class FrameClock {
public:
    void start() { begun_ = std::chrono::steady_clock::now(); }
    void stop()
    {
        total_ += std::chrono::steady_clock::now() - begun_;
        ++frames_;
    }
    // The wait that ends the frames counted: timed with them, not a frame.
    void settle(const std::function<void()>& wait)
    {
        const auto begun = std::chrono::steady_clock::now();
        wait();
        total_ += std::chrono::steady_clock::now() - begun;
    }
    double frameMs() const
    {
        return frames_ > 0 ? std::chrono::duration<double, std::milli>(total_).count() / static_cast<double>(frames_)
                           : 0.0;
    }

private:
    std::chrono::steady_clock::time_point begun_;
    std::chrono::steady_clock::duration total_ {};
    long frames_ = 0;
};

void reportBareRatio(benchmark::State& state, double engineMs, double bareMs);

} // namespace kv::bench
