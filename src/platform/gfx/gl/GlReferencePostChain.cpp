/*
 * Runs bloom and depth of field over a finished frame with bare GL calls. create() builds the
 * targets and programs the chosen effects need; run() copies the frame, takes the copy through
 * full-screen triangles that read one target and write another, and blends the results back over
 * the frame. Both share the one Objects, whose GL names are 0 until made, so a half-built chain
 * can be dropped at any step. The context current in create() has to be current in run() and in
 * the destructor too.
 */
#include "platform/gfx/gl/GlReferencePostChain.h"

#include "platform/gfx/gl/GlReferenceProgram.h"

#include <cmath>

namespace kv::platform {

namespace {

// The bright parts: c * f * z with f = p / (y + p), p = max(|c|^2 - x, 0).
constexpr const char* POST_BRIGHT_PIXEL_SOURCE = R"(#version 450
in vec2 uv;
uniform sampler2D source;
uniform vec4 bloom;
out vec4 color;
void main()
{
    vec4 c = texture(source, uv);
    float p = max(dot(c.rgb, c.rgb) - bloom.x, 0.0);
    color = vec4(c.rgb * (p / (bloom.y + p)) * bloom.z, c.a);
}
)";

// The Poisson depth of field: seven taps each of the sharp copy (radius by
// the depth in its alpha) and of the blurred one, mixed by how far each
// tap is from the focus.
constexpr const char* POST_DEPTH_PIXEL_SOURCE = R"(#version 450
in vec2 uv;
uniform sampler2D sharp;
uniform sampler2D blurred;
uniform vec2 near[7];
uniform vec2 far[7];
out vec4 color;
void main()
{
    vec4 centre = texture(sharp, uv);
    float radius = abs(centre.a * 10.0 - 5.0);
    float radiusLow = radius * 0.4;
    vec4 sum = vec4(0.0);
    for (int tap = 0; tap < 7; ++tap) {
        vec4 high = texture(sharp, uv + near[tap] * radius);
        vec4 low = texture(blurred, uv + far[tap] * radiusLow);
        float b = abs(high.a * 2.0 - 1.0);
        vec3 mixed = mix(high.rgb, low.rgb, b);
        float weight = high.a >= centre.a ? 1.0 : b;
        sum += vec4(mixed * weight, weight);
    }
    color = vec4(sum.rgb / sum.a, 1.0);
}
)";

// An effect's full-screen item of the 2D layer: its picture times twice
// the item's colour (0.5 grey).
constexpr const char* POST_SHOW_PIXEL_SOURCE = R"(#version 450
in vec2 uv;
uniform sampler2D source;
out vec4 color;
void main()
{
    color = texture(source, uv) * vec4(1.0);
}
)";

} // namespace

struct GlReferencePostChain::Objects {
    int32_t width = 0;
    int32_t height = 0;
    bool bloom = false;
    bool depth = false;
    GLuint emptyArray = 0;
    // The targets by the engine's names: the copy, the depth blur's two,
    // the Poisson mix, the bloom's two.
    GlReferenceTarget copy;
    GlReferenceTarget depthA;
    GlReferenceTarget depthB;
    GlReferenceTarget mixed;
    GlReferenceTarget bloomE;
    GlReferenceTarget bloomD;
    GLuint depthAcross = 0;
    GLuint depthDown = 0;
    GLuint bloomCopyAcross = 0;
    GLuint bloomCopyDown = 0;
    GLuint bloomAcross = 0;
    GLuint bloomDown = 0;
    GLuint bright = 0;
    GLuint poisson = 0;
    GLuint show = 0;
};

std::unique_ptr<GlReferencePostChain> GlReferencePostChain::create(int32_t width, int32_t height, bool bloom,
    bool depth)
{
    auto o = std::make_unique<Objects>();
    o->width = width;
    o->height = height;
    o->bloom = bloom;
    o->depth = depth;
    // The chain owns the objects before the first GL call, so each early return below runs the
    // destructor, which frees whatever was made by then.
    std::unique_ptr<GlReferencePostChain> chain(new GlReferencePostChain(std::move(o)));
    Objects& p = *chain->objects_;
    const auto blur = [](GLuint& program, float stepX, float stepY) {
        program = linkReferenceProgram(REFERENCE_SCREEN_VERTEX_SOURCE, REFERENCE_BLUR_PIXEL_SOURCE);
        if (program != 0) {
            // The settings' Gaussian coefficient.
            setReferenceBlurTaps(program, stepX, stepY, 5.0f);
        }
        return program != 0;
    };
    const float texelX = 1.0f / static_cast<float>(width);
    const float texelY = 1.0f / static_cast<float>(height);
    glCreateVertexArrays(1, &p.emptyArray);
    p.show = linkReferenceProgram(REFERENCE_SCREEN_VERTEX_SOURCE, POST_SHOW_PIXEL_SOURCE);
    if (p.show == 0) {
        return nullptr;
    }
    if (bloom || depth) {
        p.copy.create(width, height, GL_RGBA8, false);
    }
    if (depth) {
        // Full size, one texel a tap.
        p.depthA.create(width, height, GL_RGBA8, false);
        p.depthB.create(width, height, GL_RGBA8, false);
        p.mixed.create(width, height, GL_RGBA8, false);
        p.poisson = linkReferenceProgram(REFERENCE_SCREEN_VERTEX_SOURCE, POST_DEPTH_PIXEL_SOURCE);
        if (!blur(p.depthAcross, texelX, 0.0f) || !blur(p.depthDown, 0.0f, texelY) || p.poisson == 0) {
            return nullptr;
        }
        float near[14];
        float far[14];
        // The taps stand 2*pi/7 (0.8975979 radians) apart, at 1, 2 and 3 times 0.8 texels in turn,
        // so they fill a disc rather than a ring. The shader scales `near` by the radius and `far`
        // by 0.4 of it: alpha 1 gives radius 5, so tap 0 reads the sharp copy 0.8 * 5 = 4 texels
        // away and the blurred one 1.6 * 2 = 3.2 texels away.
        for (int tap = 0; tap < 7; ++tap) {
            const float angle = static_cast<float>(tap) * 0.8975979f;
            near[tap * 2] = 0.8f * texelX * static_cast<float>(tap % 3 + 1) * std::cos(angle);
            near[tap * 2 + 1] = 0.8f * texelY * static_cast<float>(tap % 3 + 1) * std::sin(angle);
            far[tap * 2] = 2.0f * near[tap * 2];
            far[tap * 2 + 1] = 2.0f * near[tap * 2 + 1];
        }
        glProgramUniform2fv(p.poisson, glGetUniformLocation(p.poisson, "near"), 7, near);
        glProgramUniform2fv(p.poisson, glGetUniformLocation(p.poisson, "far"), 7, far);
        glProgramUniform1i(p.poisson, glGetUniformLocation(p.poisson, "sharp"), 0);
        glProgramUniform1i(p.poisson, glGetUniformLocation(p.poisson, "blurred"), 1);
    }
    if (bloom) {
        // Half size; four texels a tap, the first pair scaled from the
        // full-size copy.
        p.bloomE.create(width / 2, height / 2, GL_RGBA8, false);
        p.bloomD.create(width / 2, height / 2, GL_RGBA8, false);
        const float halfX = 2.0f * texelX;
        const float halfY = 2.0f * texelY;
        p.bright = linkReferenceProgram(REFERENCE_SCREEN_VERTEX_SOURCE, POST_BRIGHT_PIXEL_SOURCE);
        // A step is in units of the texture being read. bloomCopyAcross alone reads the full-size
        // copy, so at width 640 it steps 4 / 640 = 0.00625; bloomAcross reads a half-size target
        // and steps 4 / 320 = 0.0125.
        if (!blur(p.bloomCopyAcross, 4.0f * texelX, 0.0f) || !blur(p.bloomCopyDown, 0.0f, 4.0f * halfY)
            || !blur(p.bloomAcross, 4.0f * halfX, 0.0f) || !blur(p.bloomDown, 0.0f, 4.0f * halfY) || p.bright == 0) {
            return nullptr;
        }
        // Threshold, knee and gain. White gives |c|^2 = 3, p = 2.5 and f = 2.5 / 3.5 = 0.71; times
        // 1.5 that is 1.07, which the 8-bit target clamps to 1. Grey 0.4 gives 0.48, below the 0.5
        // threshold, and turns black.
        glProgramUniform4f(p.bright, glGetUniformLocation(p.bright, "bloom"), 0.5f, 1.0f, 1.5f, 0.0f);
        glProgramUniform1i(p.bright, glGetUniformLocation(p.bright, "source"), 0);
    }
    return chain;
}

GlReferencePostChain::GlReferencePostChain(std::unique_ptr<Objects> objects) : objects_(std::move(objects)) {}

GlReferencePostChain::~GlReferencePostChain()
{
    Objects& o = *objects_;
    // Unbound first, because GL only marks a program in use for deletion and keeps it while it is
    // current. Names still 0 are ignored by the deletes.
    glBindVertexArray(0);
    glUseProgram(0);
    for (const GLuint program : {o.depthAcross, o.depthDown, o.bloomCopyAcross, o.bloomCopyDown, o.bloomAcross,
             o.bloomDown, o.bright, o.poisson, o.show}) {
        glDeleteProgram(program);
    }
    glDeleteVertexArrays(1, &o.emptyArray);
    for (GlReferenceTarget* target : {&o.copy, &o.depthA, &o.depthB, &o.mixed, &o.bloomE, &o.bloomD}) {
        target->destroy();
    }
}

void GlReferencePostChain::run(uint32_t sceneFramebuffer)
{
    Objects& o = *objects_;
    // Without an effect the copy was never created, and its framebuffer name 0 would make the blit
    // below write to the default framebuffer.
    if (!o.bloom && !o.depth) {
        return;
    }
    // These two stay off on return, so a caller that wants depth testing or culling has to enable
    // them again for its next frame.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(o.emptyArray);
    // Each pass clears its target, then draws one full-screen triangle.
    const auto pass = [](const GlReferenceTarget& target, GLuint program, GLuint source) {
        target.begin();
        glUseProgram(program);
        glBindTextureUnit(0, source);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };
    glBlitNamedFramebuffer(sceneFramebuffer, o.copy.framebuffer, 0, 0, o.width, o.height, 0, 0, o.width, o.height,
        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Each pass reads a target other than the one it draws into, since sampling the texture being
    // drawn to is undefined in GL; hence the blurs swap between two targets.
    if (o.depth) {
        pass(o.depthB, o.depthAcross, o.copy.texture);
        pass(o.depthA, o.depthDown, o.depthB.texture);
        glBindTextureUnit(1, o.depthA.texture);
        pass(o.mixed, o.poisson, o.copy.texture);
    }
    // Bloom starts from the untouched copy, not from `mixed`, so with both effects on it comes
    // from the sharp frame. Five passes swapping two targets end in bloomE, the one shown below.
    if (o.bloom) {
        pass(o.bloomE, o.bloomCopyAcross, o.copy.texture);
        pass(o.bloomD, o.bloomCopyDown, o.bloomE.texture);
        pass(o.bloomE, o.bright, o.bloomD.texture);
        pass(o.bloomD, o.bloomAcross, o.bloomE.texture);
        pass(o.bloomE, o.bloomDown, o.bloomD.texture);
    }
    // The effects' items over the frame: the depth of field replacing it
    // (blended by its alpha), the bloom added.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    // Set again because a bloom pass leaves the half-size viewport. begin() is not used here, as
    // its clear would wipe the frame.
    glViewport(0, 0, o.width, o.height);
    glUseProgram(o.show);
    glEnable(GL_BLEND);
    if (o.depth) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTextureUnit(0, o.mixed.texture);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    if (o.bloom) {
        // The bloom is scaled by its own alpha, which is the frame's alpha carried through the
        // blurs and the bright pass.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBindTextureUnit(0, o.bloomE.texture);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisable(GL_BLEND);
}

} // namespace kv::platform
