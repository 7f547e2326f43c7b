// The post-processing chain of the engine's frame with plain GL calls, on
// the context current when it is made: the frame copied into a target of
// its size; for depth of field a blur across and down at full size and the
// Poisson mix of the sharp and the blurred copies; for bloom a blur across
// and down at half size, the bright parts, a second blur across and down;
// then each effect drawn over the frame (bloom added). No GL type leaves
// this header.
#pragma once

#include <cstdint>
#include <memory>

namespace kv::platform {

class GlReferencePostChain {
public:
    // Null when a program does not build.
    static std::unique_ptr<GlReferencePostChain> create(int32_t width, int32_t height, bool bloom, bool depth);
    ~GlReferencePostChain();
    GlReferencePostChain(const GlReferencePostChain&) = delete;
    GlReferencePostChain& operator=(const GlReferencePostChain&) = delete;

    // The chain over the frame in `sceneFramebuffer` (a GL framebuffer name
    // of the chain's size).
    void run(uint32_t sceneFramebuffer);

private:
    struct Objects;
    explicit GlReferencePostChain(std::unique_ptr<Objects> objects);

    std::unique_ptr<Objects> objects_;
};

} // namespace kv::platform
