// Frames drawn with plain GL calls on a headless context of their own: the
// same work as the engine's benchmark frames (the same geometry, target size
// and draws), with nothing between the work and the driver. Benchmarks time
// them beside the engine's frames and report the ratio, so a cost the
// engine adds shows as a ratio that grows. No GL type leaves this header.
#pragma once

#include <cstdint>
#include <memory>

namespace kv::platform {

class EglSurfacelessContext;
class GlReferencePostChain;

class GlReferenceFrames {
public:
    // Null when no headless context can be made. The context is current
    // until this object goes.
    static std::unique_ptr<GlReferenceFrames> open(int32_t width, int32_t height);
    ~GlReferenceFrames();
    GlReferenceFrames(const GlReferenceFrames&) = delete;
    GlReferenceFrames& operator=(const GlReferenceFrames&) = delete;

    // How the cubes hold their geometry: a vertex buffer and vertex array
    // each (36 unindexed vertices), or one indexed cube (24 vertices, 36
    // indices) that every draw reads, bound once a frame, as models of one
    // model file share their mesh.
    enum class CubeGeometry { OWN_BUFFERS, SHARED_INDEXED };

    // `count` lit, textured cubes of half-size `halfSize`, laid out like the
    // element benchmark's models. `collapsed` puts every vertex at the
    // origin: the draws then cost their submission alone, their triangles
    // dropped before any setup. False when the program does not build.
    [[nodiscard]] bool prepareLitCubes(int32_t count, bool collapsed,
        CubeGeometry geometry = CubeGeometry::OWN_BUFFERS, float halfSize = 0.05f);
    // One frame of them: clear, one draw per cube with its own world matrix
    // (and, on own buffers, its own vertex array), flush.
    void drawLitCubes();

    // The post-processing chain (bloom, depth of field or both) after each
    // frame of lit cubes, as the engine's frame runs it at default settings.
    // False when a program does not build.
    [[nodiscard]] bool preparePostChain(bool bloom, bool depth);

    // `count` untextured 2D quads streamed each frame into one buffer, drawn
    // in runs of 100 that alternate between `keys` blend states and program
    // parameters (as the batch benchmark's frame). They travel as the batch
    // sends them: each quad's six vertices (44 bytes each) appended on their
    // own, a fresh store at each run, one unindexed draw a run.
    [[nodiscard]] bool prepareQuads(int32_t count, int32_t keys);
    void drawQuads();

    // Returns when everything drawn so far is done; false (logged) when GL
    // reported an error on the way.
    bool finish();

private:
    struct Objects;
    GlReferenceFrames(std::unique_ptr<EglSurfacelessContext> context, int32_t width, int32_t height);

    std::unique_ptr<EglSurfacelessContext> context_;
    std::unique_ptr<Objects> objects_;
    std::unique_ptr<GlReferencePostChain> post_;
    int32_t width_;
    int32_t height_;
};

} // namespace kv::platform
