/*
 * Makes the driver build a growing set of differing programs by linking each one and drawing a
 * triangle with it at once. The shader texts are printed from a running index, which is the number
 * of programs kept so far, so repeated linkAndDraw() calls carry on where the last one stopped.
 * The constructor binds the texture and the vertex array once, and the draws rely on those
 * bindings staying in place.
 */
#include "platform/gfx/gl/GlReferencePrograms.h"

#include "platform/gfx/gl/EglSurfacelessContext.h"
#include "platform/gfx/gl/GlApi.h"
#include "platform/gfx/gl/GlReferenceProgram.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kv::platform {

namespace {

// The stages of the `index`th program: the constants they read make their
// code differ, so the driver can share nothing between two of them.
std::string distinctVertexSource(int32_t index)
{
    // Both subscripts stay inside constants[96]: the loop's base is 8..87 and the row adds at most
    // 3, the other is 8..95. Index 3 gives 11 and 29. The text must stay under 1024 characters,
    // because snprintf cuts off the rest.
    char text[1024];
    std::snprintf(text, sizeof(text), R"(#version 450
uniform vec4 constants[96];
out vec4 texCoord;
void main()
{
    vec4 position = vec4(float(gl_VertexID & 1) * 2.0 - 1.0, float(gl_VertexID >> 1) * 2.0 - 1.0, 0.5, 1.0);
    vec4 moved = position;
    for (int row = 0; row < 4; ++row) {
        moved = moved * constants[row + %d] + constants[row + 4];
    }
    texCoord = moved * constants[%d];
    gl_Position = position + moved * 0.0001;
}
)",
        8 + index % 80, 8 + (index * 7) % 88);
    return text;
}

std::string distinctPixelSource(int32_t index)
{
    // The subscript runs 5..31 and repeats after 27 programs, but the index itself is printed as a
    // factor, so no two pixel sources are equal.
    char text[1024];
    std::snprintf(text, sizeof(text), R"(#version 450
uniform vec4 pixelConstants[32];
uniform sampler2D diffuseMap;
in vec4 texCoord;
out vec4 color;
void main()
{
    vec4 sampled = texture(diffuseMap, texCoord.xy) * pixelConstants[%d] + pixelConstants[1];
    if (sampled.a < pixelConstants[2].x) {
        discard;
    }
    color = mix(sampled, pixelConstants[3], texCoord.z) + pixelConstants[4] * %d.0;
}
)",
        5 + index % 27, index);
    return text;
}

} // namespace

struct GlReferencePrograms::Objects {
    GlReferenceTarget target;
    GLuint texture = 0;
    GLuint vertexArray = 0;
    std::vector<GLuint> programs;
};

std::unique_ptr<GlReferencePrograms> GlReferencePrograms::open(int32_t width, int32_t height)
{
    std::unique_ptr<EglSurfacelessContext> context = EglSurfacelessContext::create();
    if (!context || !context->makeCurrent()) {
        return nullptr;
    }
    return std::unique_ptr<GlReferencePrograms>(new GlReferencePrograms(std::move(context), width, height));
}

GlReferencePrograms::GlReferencePrograms(std::unique_ptr<EglSurfacelessContext> context, int32_t width,
    int32_t height)
    : context_(std::move(context)), objects_(std::make_unique<Objects>())
{
    Objects& o = *objects_;
    o.target.create(width, height, GL_RGBA8, true);
    const std::vector<uint32_t> pixels(64 * 64, 0xFF808080u);
    glCreateTextures(GL_TEXTURE_2D, 1, &o.texture);
    glTextureStorage2D(o.texture, 1, GL_RGBA8, 64, 64);
    glTextureSubImage2D(o.texture, 0, 0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTextureUnit(0, o.texture);
    glCreateVertexArrays(1, &o.vertexArray);
    glBindVertexArray(o.vertexArray);
}

GlReferencePrograms::~GlReferencePrograms()
{
    // The deletes need the context, which is a member and so outlives this body.
    Objects& o = *objects_;
    for (const GLuint program : o.programs) {
        glDeleteProgram(program);
    }
    glDeleteVertexArrays(1, &o.vertexArray);
    glDeleteTextures(1, &o.texture);
    o.target.destroy();
}

bool GlReferencePrograms::linkAndDraw(int32_t count)
{
    Objects& o = *objects_;
    o.target.begin();
    for (int32_t i = 0; i < count; ++i) {
        const auto index = static_cast<int32_t>(o.programs.size());
        const GLuint program =
            linkReferenceProgram(distinctVertexSource(index).c_str(), distinctPixelSource(index).c_str());
        if (program == 0) {
            // Programs linked before the failure stay in the list and are freed by the destructor.
            return false;
        }
        o.programs.push_back(program);
        // The constants are not set, so they stay at GL's initial zero: no pixel fails the alpha
        // test and the triangle covers half the target.
        glUseProgram(program);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    return finishReferenceFrames();
}

int32_t GlReferencePrograms::programCount() const
{
    return static_cast<int32_t>(objects_->programs.size());
}

} // namespace kv::platform
