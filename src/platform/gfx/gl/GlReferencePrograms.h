// What the GL driver itself keeps for a game's programs, measured on a plain
// GL program: on a headless context of its own, distinct small programs
// (a vertex stage that transforms by a constant array and a pixel stage that
// samples a texture, tests alpha and blends toward a constant, each made
// distinct by the constants it reads) are linked and each drawn once into a
// target of the game's window size, as a game's first frames do. A software
// rasterizer compiles each program's code at its first draw and keeps it,
// so the process's memory grows by each program whatever the game around it
// does. No GL type leaves this header.
#pragma once

#include <cstdint>
#include <memory>

namespace kv::platform {

class EglSurfacelessContext;

class GlReferencePrograms {
public:
    // Null when no headless context can be made. The context is current
    // until this object goes.
    static std::unique_ptr<GlReferencePrograms> open(int32_t width, int32_t height);
    ~GlReferencePrograms();
    GlReferencePrograms(const GlReferencePrograms&) = delete;
    GlReferencePrograms& operator=(const GlReferencePrograms&) = delete;

    // Links `count` more programs, each unlike every one before it, draws a
    // triangle with each and waits for the draws; the programs are kept.
    // False (logged) when one does not build or GL reported an error.
    [[nodiscard]] bool linkAndDraw(int32_t count);
    int32_t programCount() const;

private:
    struct Objects;
    GlReferencePrograms(std::unique_ptr<EglSurfacelessContext> context, int32_t width, int32_t height);

    std::unique_ptr<EglSurfacelessContext> context_;
    std::unique_ptr<Objects> objects_;
};

} // namespace kv::platform
