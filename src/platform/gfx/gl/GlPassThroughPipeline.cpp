/*
 * Draws with one built-in program and keeps its uniforms in step with the device state. The
 * constructor compiles and links the program and looks up its uniforms; if that fails, the program
 * stays 0 and bind() returns false. On each draw bind() makes the program current, derives each
 * value from the state and sends only those that differ from the copies it keeps. The matrices are
 * the exception: they are sent again only after transformsChanged().
 */
#include "platform/gfx/gl/GlPassThroughPipeline.h"

#include "core/log/Logger.h"

namespace kv::platform {

namespace {

// The input locations 0, 5 and 9 must equal the position, first colour and first texture
// coordinate values of GlAttribute. Clip distances are taken in world space, before the
// projection. The fixup is multiplied by w so that the later divide by w leaves a constant shift
// on screen.
constexpr const char* VERTEX_SOURCE = R"(#version 330 core
layout(location = 0) in vec4 inPosition;
layout(location = 5) in vec4 inColor;
layout(location = 9) in vec4 inTexCoord;
uniform mat4 uWorldViewProjection;
uniform mat4 uWorld;
uniform vec4 uPositionFixup;
uniform vec4 uClipPlanes[6];
out float gl_ClipDistance[6];
out vec4 vColor;
out vec2 vTexCoord;
void main()
{
    vec4 position = uWorldViewProjection * inPosition;
    vec4 world = uWorld * inPosition;
    for (int i = 0; i < 6; ++i) {
        gl_ClipDistance[i] = dot(uClipPlanes[i], world);
    }
    // Row 0 of every target is its top row, and pixel centres sit on whole
    // coordinates: flip y, then move by half a pixel.
    position.y = -position.y;
    position.xy += uPositionFixup.xy * position.w;
    gl_Position = position;
    vColor = inColor;
    vTexCoord = inTexCoord.xy;
}
)";

// Alpha is compared in whole steps of 255, so 0.5 becomes floor(128.0) = 128 and can equal a
// reference of 128 exactly. Function values outside 1 to 7 let the pixel pass. The test runs after
// the texture is multiplied in. For an alpha-only target the result goes to red, the channel in
// which A8 is stored.
constexpr const char* FRAGMENT_SOURCE = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture0;
uniform int uUseTexture;
uniform int uAlphaTarget;
uniform int uAlphaFunc;
uniform float uAlphaRef;
layout(location = 0) out vec4 outColor;
bool passes(float alpha)
{
    float a = floor(alpha * 255.0 + 0.5);
    float r = uAlphaRef;
    if (uAlphaFunc == 1) return false;
    if (uAlphaFunc == 2) return a < r;
    if (uAlphaFunc == 3) return a == r;
    if (uAlphaFunc == 4) return a <= r;
    if (uAlphaFunc == 5) return a > r;
    if (uAlphaFunc == 6) return a != r;
    if (uAlphaFunc == 7) return a >= r;
    return true;
}
void main()
{
    vec4 color = vColor;
    if (uUseTexture != 0) {
        color *= texture(uTexture0, vTexCoord);
    }
    if (!passes(color.a)) {
        discard;
    }
    outColor = uAlphaTarget != 0 ? vec4(color.a, 0.0, 0.0, color.a) : color;
}
)";

// Returns 0 after logging the driver's message, having deleted the failed shader, so the caller
// owns only shaders that compiled.
GLuint compile(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof(text), nullptr, text);
        logger().error("Can't compile the built-in GL program: %s", text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link()
{
    const GLuint vertex = compile(GL_VERTEX_SHADER, VERTEX_SOURCE);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, FRAGMENT_SOURCE);
    // Both stages are compiled before this check, so errors in either one reach the log. GL
    // ignores a delete of 0, which lets both names be passed here.
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them and frees them together with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char text[1024] = {};
        glGetProgramInfoLog(program, sizeof(text), nullptr, text);
        logger().error("Can't link the built-in GL program: %s", text);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace

GLuint glAttributeOf(GfxDeclUsage usage, uint8_t usageIndex)
{
    switch (usage) {
    case GFX_DECLUSAGE_POSITION: return usageIndex == 0 ? GL_ATTRIBUTE_POSITION : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? GL_ATTRIBUTE_BLENDWEIGHT : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_BLENDINDICES: return usageIndex == 0 ? GL_ATTRIBUTE_BLENDINDICES : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_NORMAL: return usageIndex == 0 ? GL_ATTRIBUTE_NORMAL : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_PSIZE: return usageIndex == 0 ? GL_ATTRIBUTE_PSIZE : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_COLOR:
        // The two colour locations are adjacent, so index 1 gives 5 + 1 = 6.
        return usageIndex < 2 ? GL_ATTRIBUTE_COLOR0 + usageIndex : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_TANGENT: return usageIndex == 0 ? GL_ATTRIBUTE_TANGENT : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_BINORMAL: return usageIndex == 0 ? GL_ATTRIBUTE_BINORMAL : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_TEXCOORD:
        return usageIndex < GL_ATTRIBUTE_COUNT - GL_ATTRIBUTE_TEXCOORD0 ? GL_ATTRIBUTE_TEXCOORD0 + usageIndex
                                                                         : GL_ATTRIBUTE_NONE;
    }
    return GL_ATTRIBUTE_NONE;
}

// Needs a current GL context, since the program is built in the initialiser.
GlPassThroughPipeline::GlPassThroughPipeline() : program_(link())
{
    if (program_ == 0) {
        return;
    }
    uniforms_.worldViewProjection = glGetUniformLocation(program_, "uWorldViewProjection");
    uniforms_.world = glGetUniformLocation(program_, "uWorld");
    uniforms_.positionFixup = glGetUniformLocation(program_, "uPositionFixup");
    uniforms_.useTexture = glGetUniformLocation(program_, "uUseTexture");
    uniforms_.alphaTarget = glGetUniformLocation(program_, "uAlphaTarget");
    uniforms_.alphaFunc = glGetUniformLocation(program_, "uAlphaFunc");
    uniforms_.alphaRef = glGetUniformLocation(program_, "uAlphaRef");
    uniforms_.clipPlanes = glGetUniformLocation(program_, "uClipPlanes");
    // The sampler reads texture unit 0 for the life of the program, so it is set once here and not
    // in bind().
    glProgramUniform1i(program_, glGetUniformLocation(program_, "uTexture0"), 0);
}

GlPassThroughPipeline::~GlPassThroughPipeline()
{
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

bool GlPassThroughPipeline::bind(const GfxStateStore& state, const GlDrawTarget& target)
{
    if (program_ == 0) {
        return false;
    }
    // Done on every call, because this class does not track which program is current.
    glUseProgram(program_);
    if (transformsDirty_) {
        // The product runs world, view, projection because the layer multiplies row vectors from
        // the left. World is also sent alone, for the clip planes.
        const GfxMatrix world = state.transform(GFX_TS_WORLD);
        const GfxMatrix all = gfxMultiply(gfxMultiply(world, state.transform(GFX_TS_VIEW)),
            state.transform(GFX_TS_PROJECTION));
        // Row-major rows read as GLSL columns: the shader's M * v is v * M.
        glProgramUniformMatrix4fv(program_, uniforms_.worldViewProjection, 1, GL_FALSE, all.m.data());
        glProgramUniformMatrix4fv(program_, uniforms_.world, 1, GL_FALSE, world.m.data());
        transformsDirty_ = false;
    }
    const GfxViewport& viewport = state.viewport();
    // Clip space is 2 units wide across the viewport, so half a pixel is 1 / width: 1 / 800 for
    // 800 pixels. An empty viewport gives 0 and avoids a division by zero.
    const std::array<float, 4> fixup {viewport.width > 0 ? 1.0f / static_cast<float>(viewport.width) : 0.0f,
        viewport.height > 0 ? 1.0f / static_cast<float>(viewport.height) : 0.0f, 0.0f, 0.0f};
    // The kept copy starts as zeros, which is also what GL gives a uniform at link time, so
    // skipping a first value of zero is correct.
    if (fixup != fixup_) {
        glProgramUniform4fv(program_, uniforms_.positionFixup, 1, fixup.data());
        fixup_ = fixup;
    }
    const GfxBaseTexture* texture = state.texture(0);
    // The shader has a sampler2D, so a texture of another kind, such as a cube map, counts as no
    // texture and the vertex colour is used alone.
    const int32_t useTexture = texture && texture->resourceType() == GFX_RESOURCE_TEXTURE
            && state.textureStageState(0, GFX_TSS_COLOROP) != 1
        ? 1
        : 0;
    // The kept value starts at -1, which neither 0 nor 1 equals, so the first bind always sends
    // it.
    if (useTexture != useTexture_) {
        glProgramUniform1i(program_, uniforms_.useTexture, useTexture);
        useTexture_ = useTexture;
    }
    const int32_t alphaTarget = target.alphaOnly ? 1 : 0;
    if (alphaTarget != alphaTarget_) {
        glProgramUniform1i(program_, uniforms_.alphaTarget, alphaTarget);
        alphaTarget_ = alphaTarget;
    }
    // The shader has no switch for the alpha test; a disabled test is sent as the function that
    // always passes.
    const int32_t alphaFunc = state.renderState(GFX_RS_ALPHATESTENABLE) != 0
        ? static_cast<int32_t>(state.renderState(GFX_RS_ALPHAFUNC))
        : static_cast<int32_t>(GFX_CMP_ALWAYS);
    if (alphaFunc != alphaFunc_) {
        glProgramUniform1i(program_, uniforms_.alphaFunc, alphaFunc);
        alphaFunc_ = alphaFunc;
    }
    // Only the low byte counts, so 0x180 acts as 128. The result lies in 0 to 255 and cannot match
    // the initial -1.
    const float alphaRef = static_cast<float>(state.renderState(GFX_RS_ALPHAREF) & 0xFF);
    if (alphaRef != alphaRef_) {
        glProgramUniform1f(program_, uniforms_.alphaRef, alphaRef);
        alphaRef_ = alphaRef;
    }
    // A plane that is off keeps everything: some drivers clip by every
    // distance the program writes, enabled or not.
    const uint32_t enabled = state.renderState(GFX_RS_CLIPPLANEENABLE);
    std::array<GfxPlane, GfxStateStore::MAX_CLIP_PLANES> planes;
    for (int32_t i = 0; i < GfxStateStore::MAX_CLIP_PLANES; ++i) {
        // For a disabled plane the shader's dot product is just the world w, which is 1 for an
        // ordinary point and so on the kept side.
        planes[static_cast<size_t>(i)] = (enabled & (1u << i)) != 0 ? state.clipPlane(i) : GfxPlane {0, 0, 0, 1};
    }
    // The flag forces the first upload whatever the planes are. After it, only a change in some
    // plane sends the whole set.
    if (!planesSent_ || planes != planes_) {
        std::array<float, 4 * GfxStateStore::MAX_CLIP_PLANES> values {};
        for (size_t i = 0; i < planes.size(); ++i) {
            // Packs the planes as consecutive vec4 values, so plane 2 fills entries 8 to 11. The
            // shader's array has six elements, and the count sent must agree with it.
            values[i * 4] = planes[i].a;
            values[i * 4 + 1] = planes[i].b;
            values[i * 4 + 2] = planes[i].c;
            values[i * 4 + 3] = planes[i].d;
        }
        glProgramUniform4fv(program_, uniforms_.clipPlanes, GfxStateStore::MAX_CLIP_PLANES, values.data());
        planes_ = planes;
        planesSent_ = true;
    }
    return true;
}

} // namespace kv::platform
