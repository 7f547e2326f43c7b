// The shadow benchmark's frame drawn with plain GL calls on a headless
// context of its own: 20 small cubes lit by 2 point lights over a floor;
// each cube's silhouette from each light goes into its slot of one
// alpha-only shadow map (soft shadows: blurred across and down through a
// second map), then every model is drawn once per light, and the floor once
// more per shadow reading the map. No GL type leaves this header.
#pragma once

#include <cstdint>
#include <memory>

namespace kv::platform {

class EglSurfacelessContext;

class GlReferenceShadowFrame {
public:
    // `mapSize`: the shadow map's edge. Null when no headless context can be
    // made or a program does not build.
    static std::unique_ptr<GlReferenceShadowFrame> open(int32_t width, int32_t height, int32_t mapSize, bool soft);
    ~GlReferenceShadowFrame();
    GlReferenceShadowFrame(const GlReferenceShadowFrame&) = delete;
    GlReferenceShadowFrame& operator=(const GlReferenceShadowFrame&) = delete;

    // One frame: the shadow map, its blur, the lit models and the floor's
    // shadows, then a flush.
    void draw();
    // Returns when everything drawn so far is done; false (logged) when GL
    // reported an error on the way.
    bool finish();

private:
    struct Objects;
    GlReferenceShadowFrame(std::unique_ptr<EglSurfacelessContext> context, std::unique_ptr<Objects> objects);
    bool prepare(int32_t width, int32_t height, int32_t mapSize, bool soft);
    void drawShadowMap();
    void blurShadowMap();
    void drawModels();

    std::unique_ptr<EglSurfacelessContext> context_;
    std::unique_ptr<Objects> objects_;
};

} // namespace kv::platform
