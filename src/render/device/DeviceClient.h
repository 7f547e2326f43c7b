// The renderer built on a video device, as the device sees it: what it made
// on the device goes before the device goes and is made again after a new
// device; the paused pump asks it for one frame; the device's clip plane
// goes through its state cache. The render core implements it; the video
// core holds it once connected (none for tools that only enumerate).
#pragma once

namespace kv {

class DeviceStateCache;

class DeviceClient {
public:
    // After the device was made again, first the renderer's own device
    // objects (false: the game cannot go on), then the data of everything
    // loaded (false when some could not be made).
    [[nodiscard]] virtual bool allocateDeviceObjects() = 0;
    [[nodiscard]] virtual bool restoreRenderData() = 0;
    // Before the device is released: everything made on it released.
    virtual void releaseRenderData() = 0;
    // One frame, with or without the post-processing chain.
    [[nodiscard]] virtual bool drawFrame(bool postProcessing) = 0;
    virtual DeviceStateCache& stateCache() = 0;

protected:
    ~DeviceClient() = default;
};

} // namespace kv
