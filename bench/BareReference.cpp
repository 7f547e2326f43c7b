/*
 * Times a frame callback in bulk, then turns its figure and the engine's into benchmark counters.
 * The final wait is part of the measured span, so its cost is spread over the frames. DeviceDrain
 * offers such a wait for a GfxDevice, and returns at once when it has no device, target or back
 * buffer.
 */
#include "BareReference.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxSurface.h"

namespace kv::bench {

double bareFrameMs(const std::function<void()>& frame, const std::function<void()>& finish)
{
    for (int warm = 0; warm < 3; ++warm) {
        frame();
    }
    const auto begun = std::chrono::steady_clock::now();
    const auto enough = begun + std::chrono::milliseconds(500);
    int frames = 0;
    auto now = begun;
    // Both limits must be met: 100 ms frames stop after 10, about a second, while 2 ms frames run
    // on to about 250.
    while (frames < 10 || now < enough) {
        frame();
        ++frames;
        now = std::chrono::steady_clock::now();
    }
    finish();
    now = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(now - begun).count() / frames;
}

DeviceDrain::DeviceDrain(platform::GfxDevice* device) : device_(device)
{
    if (device_ && platform::gfxFailed(device_->createRenderTarget(16, 16, platform::GFX_FORMAT_A8R8G8B8,
                       platform::GFX_MULTISAMPLE_NONE, 0, true, &target_)))
        target_.reset();
}

// Defined here because the unique_ptr needs the complete GfxSurface, which the header only
// declares.
DeviceDrain::~DeviceDrain() = default;

void DeviceDrain::wait()
{
    if (!device_ || !target_ || !device_->backBuffer())
        return;
    const platform::GfxRect corner {0, 0, 16, 16};
    if (platform::gfxFailed(device_->stretchRect(device_->backBuffer(), &corner, target_.get(), nullptr,
            platform::GFX_TEXF_NONE)))
        return;
    platform::GfxLockedRect locked;
    if (platform::gfxSucceeded(target_->lockRect(&locked, nullptr, platform::GFX_LOCK_READONLY)))
        (void)target_->unlockRect();
}

void reportBareRatio(benchmark::State& state, double engineMs, double bareMs)
{
    state.counters["bare_ms"] = bareMs;
    state.counters["x_bare"] = bareMs > 0.0 ? engineMs / bareMs : 0.0;
}

} // namespace kv::bench
