/*
 * Supplies the pieces a reference frame is put together from: linked programs, a full-screen
 * triangle with a 13-tap blur, colour targets with optional depth, and column-major matrices. A
 * target is created once, begin() binds and clears it ahead of a pass that draws into it, and
 * destroy() frees it. The functions keep no state of their own and act on whichever context is
 * current.
 */
#include "platform/gfx/gl/GlReferenceProgram.h"

#include "platform/log/LogSink.h"

#include <cmath>

namespace kv::platform {

namespace {

GLuint compileReferenceShader(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        logError("Can't compile the reference program: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Has to equal the `taps[13]` array and the loop bound in the blur shader; odd, so that tap 6
// falls on the centre.
constexpr int REFERENCE_BLUR_TAPS = 13;

} // namespace

// IDs 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3): one triangle that covers the
// whole target, its excess clipped away, with `uv` running 0..1 over the visible part.
const char* const REFERENCE_SCREEN_VERTEX_SOURCE = R"(#version 450
out vec2 uv;
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    uv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.5, 1.0);
}
)";

const char* const REFERENCE_BLUR_PIXEL_SOURCE = R"(#version 450
in vec2 uv;
uniform sampler2D source;
uniform vec4 taps[13];
out vec4 color;
void main()
{
    vec4 sum = vec4(0.0);
    for (int tap = 0; tap < 13; ++tap) {
        sum += texture(source, uv + taps[tap].xy) * taps[tap].z;
    }
    color = sum;
}
)";

void setReferenceBlurTaps(GLuint program, float stepX, float stepY, float coefficient)
{
    float taps[REFERENCE_BLUR_TAPS * 4] = {};
    float total = 0.0f;
    for (int tap = 0; tap < REFERENCE_BLUR_TAPS; ++tap) {
        const float at = static_cast<float>(tap - REFERENCE_BLUR_TAPS / 2);
        // `coefficient` is the variance of the curve: at 5 the outermost taps, 6 steps out, weigh
        // exp(-36 / 10) = 0.027 against 1 at the centre.
        const float weight = std::exp(-at * at / (2.0f * coefficient));
        taps[tap * 4] = at * stepX;
        taps[tap * 4 + 1] = at * stepY;
        taps[tap * 4 + 2] = weight;
        total += weight;
    }
    // Weights that add up to 1 keep the brightness of a flat area unchanged by the blur.
    for (int tap = 0; tap < REFERENCE_BLUR_TAPS; ++tap) {
        taps[tap * 4 + 2] /= total;
    }
    glProgramUniform4fv(program, glGetUniformLocation(program, "taps"), REFERENCE_BLUR_TAPS, taps);
    glProgramUniform1i(program, glGetUniformLocation(program, "source"), 0);
}

bool finishReferenceFrames()
{
    glFinish();
    bool clean = true;
    // glGetError hands out one recorded error at a time, so the loop drains them; otherwise the
    // rest would be blamed on the next frame.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        logError("GL error 0x%04X in a reference frame", static_cast<unsigned>(error));
        clean = false;
    }
    return clean;
}

GLuint linkReferenceProgram(const char* vertexSource, const char* pixelSource)
{
    const GLuint vertex = compileReferenceShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint pixel = compileReferenceShader(GL_FRAGMENT_SHADER, pixelSource);
    GLuint program = 0;
    if (vertex != 0 && pixel != 0) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, pixel);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            logError("Can't link the reference program");
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Deleting 0 does nothing, and a shader attached to a live program is only marked and goes
    // with that program.
    glDeleteShader(vertex);
    glDeleteShader(pixel);
    return program;
}

// Overwrites the names, so call it on an empty target or after destroy(). Clamping to the edge
// makes blur taps beyond the border repeat the border texel rather than wrap to the far side.
void GlReferenceTarget::create(int32_t targetWidth, int32_t targetHeight, GLenum format, bool withDepth)
{
    width = targetWidth;
    height = targetHeight;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, format, width, height);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    if (withDepth) {
        glCreateRenderbuffers(1, &depth);
        glNamedRenderbufferStorage(depth, GL_DEPTH24_STENCIL8, width, height);
        glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
}

void GlReferenceTarget::destroy()
{
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &texture);
    framebuffer = depth = texture = 0;
}

void GlReferenceTarget::begin() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | (depth != 0 ? GL_DEPTH_BUFFER_BIT : 0u));
}

GlReferenceMatrix referenceIdentity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

GlReferenceMatrix referenceThen(const GlReferenceMatrix& a, const GlReferenceMatrix& b)
{
    GlReferenceMatrix out {};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Column-major, so the entry at (row, column) sits at column * 4 + row. Scaling by
                // 2 and then moving by 3 takes x = 1 to 5; with the arguments swapped it would
                // give 8.
                sum += b[static_cast<size_t>(k * 4 + row)] * a[static_cast<size_t>(column * 4 + k)];
            }
            out[static_cast<size_t>(column * 4 + row)] = sum;
        }
    }
    return out;
}

GlReferenceMatrix referencePlace(float x, float y, float z, float scaleX, float scaleY, float scaleZ)
{
    return {scaleX, 0, 0, 0, 0, scaleY, 0, 0, 0, 0, scaleZ, 0, x, y, z, 1};
}

} // namespace kv::platform
