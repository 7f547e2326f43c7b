// What the bare-GL reference frames share: building their small programs,
// the render targets they draw into, and the few matrices they place things
// with (column-major, as GL takes them).
#pragma once

#include "platform/gfx/gl/GlApi.h"

#include <array>
#include <cstdint>

namespace kv::platform {

// Waits for everything drawn so far; false (each error logged) when GL
// reported an error since the last wait.
bool finishReferenceFrames();

// The linked program, or 0 (with the compiler's message logged).
GLuint linkReferenceProgram(const char* vertexSource, const char* pixelSource);

// A colour texture of `format` with a framebuffer over it, and a depth
// buffer when asked.
struct GlReferenceTarget {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    GLuint depth = 0;
    int32_t width = 0;
    int32_t height = 0;

    void create(int32_t targetWidth, int32_t targetHeight, GLenum format, bool withDepth);
    void destroy();
    // Bound, its whole area the viewport, cleared to black (and far).
    void begin() const;
};

// A full-screen pass: three vertices from gl_VertexID (draw them with an
// empty vertex array), `uv` 0..1 across the target.
extern const char* const REFERENCE_SCREEN_VERTEX_SOURCE;
// The post passes' Gaussian blur: 13 reads of `source` along one axis,
// weighted; its taps set by setReferenceBlurTaps.
extern const char* const REFERENCE_BLUR_PIXEL_SOURCE;
// Taps `step` (in texture units) apart along (x, y), Gaussian weights of
// `coefficient`.
void setReferenceBlurTaps(GLuint program, float stepX, float stepY, float coefficient);

using GlReferenceMatrix = std::array<float, 16>;

GlReferenceMatrix referenceIdentity();
// a then b: b * a in GL's order.
GlReferenceMatrix referenceThen(const GlReferenceMatrix& a, const GlReferenceMatrix& b);
GlReferenceMatrix referencePlace(float x, float y, float z, float scaleX, float scaleY, float scaleZ);

} // namespace kv::platform
