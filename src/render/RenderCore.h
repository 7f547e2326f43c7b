// Stand-in until the renderer is built: a render core with nothing to draw.
// Its calls succeed, so start-up and the frame run their whole order.
#pragma once

namespace kv {

class CurrentTime;
class IniConfig;

class RenderCore {
public:
    bool initialize() { return true; }
    bool allocate_device() { return true; }
    bool renderSplash() { return true; }
    void updateResources(const CurrentTime& time);
    void renderFrame();
    // Re-allocates the model data after a saved game was read.
    bool allocateModelData() { return true; }
    void deallocateRenderData() {}
    // Everything the outgoing scene left behind in the render-side managers.
    void finalizeSceneResources();
    // The device data of the scene's sky buffers and rain maps.
    bool restoreSceneDeviceData();
    // Unloads the render-side resources nobody holds any more.
    void releaseUnreferencedResources();
    // Textures (with loading progress) and movies of the loaded scenes.
    void allocateTexturesAndMovies();
    void release() {}

    // Progress rate, shadows and high-dynamic-range settings (section render).
    static void readSettings(IniConfig& settings);
};

// Texture debug name and cache settings (sections debug, render).
void readTextureSettings(IniConfig& settings);

} // namespace kv
