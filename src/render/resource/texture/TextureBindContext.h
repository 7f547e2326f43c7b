// What binding a texture reference to a stage reaches: the manager that
// makes a texture on its first use (and tells the time of use), the shader
// core's record of each stage's texture, the state cache the sampler states
// go to, and the device's addressing and filters. The render core hands it
// to whoever binds.
#pragma once

namespace kv {

class DeviceStateCache;
struct TextureBindings;
class TextureManager;
class VideoDevice;

struct TextureBindContext {
    TextureManager& textures;
    TextureBindings& bindings;
    DeviceStateCache& cache;
    const VideoDevice& device;
};

} // namespace kv
