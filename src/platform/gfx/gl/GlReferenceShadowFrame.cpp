/*
 * Draws a small scene with shadows taken from an atlas. open() makes the context current and
 * prepare() works out everything that stays fixed: programs, cube, textures, and for a caster and
 * light pair the slot and the two matrices that write and read it. draw() then fills the atlas
 * with caster silhouettes, blurs it when soft, lights the models and lays the shadows on the
 * floor. The order matters: the blur leans on GL state the atlas pass sets, and the floor samples
 * the atlas both have drawn.
 */
#include "platform/gfx/gl/GlReferenceShadowFrame.h"

#include "platform/gfx/gl/EglSurfacelessContext.h"
#include "platform/gfx/gl/GlReferenceProgram.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::platform {

// A slot of the shadow atlas, in texture units.
struct GlReferenceShadowSlot {
    // All four are fractions of the atlas edge: a 256-texel slot of a 512-texel atlas has width
    // 0.5. `u` and `v` give its lower corner.
    float u;
    float v;
    float width;
    float height;
};

namespace {

// The benchmark's scene: rows of five small cubes, a thin wide floor below
// them, two point lights above, the camera three units back looking down z
// (x and y divided by the depth, as the benchmark's projection does).
constexpr int32_t SHADOW_CASTERS = 20;
// With 20 casters this asks for up to 40 shadows, so 40 slots and 40 blended passes over the
// floor.
constexpr int32_t SHADOW_LIGHTS = 2;
// Scaled by SHADOW_CASTER_SCALE, a caster ends up with a half-size of 0.7 * 0.15 = 0.105.
constexpr float SHADOW_CUBE_HALF = 0.7f;
constexpr float SHADOW_CASTER_SCALE = 0.15f;
constexpr float SHADOW_LIGHT_PLACES[SHADOW_LIGHTS][3] = {{-2.0f, 2.0f, -1.0f}, {2.0f, 2.0f, 0.0f}};
// The shadow atlas's smallest slot.
constexpr int32_t SHADOW_MIN_SLOT = 64;

// One light's pass over a normal-mapped, textured model: what the lit
// element programs compute per pixel.
constexpr const char* SHADOW_LIT_VERTEX_SOURCE = R"(#version 450
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 world;
uniform mat4 camera;
out vec3 worldPosition;
out vec3 worldNormal;
out vec2 texCoord;
void main()
{
    vec4 placed = world * vec4(position, 1.0);
    worldPosition = placed.xyz;
    worldNormal = mat3(world) * normal;
    texCoord = uv;
    gl_Position = camera * placed;
}
)";

// The result depends on one light alone, so drawModels() can sum the lights by additive blending.
// Attenuation halves the light where the squared distance is 10.
constexpr const char* SHADOW_LIT_PIXEL_SOURCE = R"(#version 450
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 texCoord;
uniform sampler2D diffuseMap;
uniform sampler2D normalMap;
uniform vec3 lightPosition;
uniform vec3 eye;
out vec4 color;
void main()
{
    vec3 bump = texture(normalMap, texCoord).xyz * 2.0 - 1.0;
    vec3 n = normalize(worldNormal + 0.25 * bump);
    vec3 toLight = lightPosition - worldPosition;
    vec3 l = normalize(toLight);
    vec3 h = normalize(l + normalize(eye - worldPosition));
    float attenuation = 1.0 / (1.0 + 0.1 * dot(toLight, toLight));
    float diffuse = max(dot(n, l), 0.0);
    float specular = pow(max(dot(n, h), 0.0), 16.0);
    color = (texture(diffuseMap, texCoord) * diffuse + vec4(specular)) * attenuation;
}
)";

// A caster's silhouette in its slot: the ambient programs with a white
// texture.
constexpr const char* SHADOW_CAST_VERTEX_SOURCE = R"(#version 450
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 uv;
uniform mat4 placed;
out vec2 texCoord;
void main()
{
    texCoord = uv;
    gl_Position = placed * vec4(position, 1.0);
}
)";

// Doubled white is clamped to 1 by the atlas's single 8-bit channel, so a covered texel reads 1
// and a cleared one 0.
constexpr const char* SHADOW_CAST_PIXEL_SOURCE = R"(#version 450
in vec2 texCoord;
uniform sampler2D diffuseMap;
out vec4 color;
void main()
{
    color = texture(diffuseMap, texCoord) * 2.0;
}
)";

// A shadow on the receiver: its place in the caster's slot, nothing outside
// the slot, faded with the distance behind the light.
constexpr const char* SHADOW_RECEIVE_VERTEX_SOURCE = R"(#version 450
layout(location = 0) in vec3 position;
uniform mat4 world;
uniform mat4 camera;
uniform mat4 shadow;
uniform float offset;
out vec4 shadowPosition;
out vec3 worldPosition;
void main()
{
    vec4 placed = world * vec4(position, 1.0);
    vec4 projected = shadow * placed;
    projected.z -= offset * projected.w;
    shadowPosition = projected;
    worldPosition = placed.xyz;
    gl_Position = camera * placed;
}
)";

// `place` is the position within the slot, 0..1. At (1.2, 0.5) it clamps to (1.0, 0.5), leaving
// `outside` = (0.2, 0) and `kept` = 0, so a pixel beyond the slot gets no shadow instead of a
// neighbouring slot's. `rectangle` holds the slot's size in xy and its corner in zw.
constexpr const char* SHADOW_RECEIVE_PIXEL_SOURCE = R"(#version 450
in vec4 shadowPosition;
in vec3 worldPosition;
uniform sampler2D shadowMap;
uniform vec4 rectangle;
uniform vec4 shape;
uniform vec3 lightDirection;
uniform vec3 lightPosition;
uniform vec3 shadowColour;
out vec4 color;
void main()
{
    vec2 place = shadowPosition.xy / shadowPosition.w;
    vec2 inside = clamp(place, 0.0, 1.0);
    vec2 outside = place - inside;
    float kept = dot(outside, outside) > 0.0 ? 0.0 : 1.0;
    float alpha = clamp(texture(shadowMap, inside * rectangle.xy + rectangle.zw).r * shape.x, 0.0, 1.0);
    float behind = max(dot(worldPosition - lightPosition, lightDirection), 0.0);
    alpha *= clamp(1.0 - pow(behind, shape.y) * shape.z, 0.0, 1.0);
    color = vec4(shadowColour, alpha * kept);
}
)";

// 32 bytes; prepare() gives the attribute offsets 0, 12 and 24 by hand, so a change of layout has
// to be made there too.
struct ShadowCubeVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

// Three axes, two sides and six corners make the 36 vertices that each cube draw asks for.
std::vector<ShadowCubeVertex> shadowCubeVertices()
{
    std::vector<ShadowCubeVertex> vertices;
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {-1.0f, 1.0f}) {
            for (const auto& corner : corners) {
                ShadowCubeVertex vertex {};
                vertex.position[axis] = sign * SHADOW_CUBE_HALF;
                // Mirroring this axis with the side keeps both faces of a pair wound
                // counter-clockwise seen from outside; without it one of them would be turned
                // round.
                vertex.position[(axis + 1) % 3] = corner[0] * sign * SHADOW_CUBE_HALF;
                vertex.position[(axis + 2) % 3] = corner[1] * SHADOW_CUBE_HALF;
                vertex.normal[axis] = sign;
                vertex.uv[0] = corner[0] * 0.5f + 0.5f;
                vertex.uv[1] = corner[1] * 0.5f + 0.5f;
                vertices.push_back(vertex);
            }
        }
    }
    return vertices;
}

// The atlas's layout: halves, quarters and so on down to the smallest slot,
// each level in the columns the bigger ones left.
std::vector<GlReferenceShadowSlot> shadowSlots(int32_t edge)
{
    std::vector<GlReferenceShadowSlot> slots;
    const float whole = static_cast<float>(edge);
    int32_t start = 0;
    int32_t span = edge;
    for (int32_t size = edge / 2; size >= SHADOW_MIN_SLOT; size /= 2) {
        // Each level fills half of the columns left, and the smallest takes them all. An edge of
        // 512 gives 2 slots of 256, 4 of 128 and 16 of 64, 22 in total; 1024 gives 46. An edge
        // below 128 gives none.
        const int32_t columns = size == SHADOW_MIN_SLOT ? span : span / 2;
        for (int32_t x = start; x + size <= start + columns; x += size) {
            for (int32_t y = 0; y + size <= edge; y += size) {
                slots.push_back({static_cast<float>(x) / whole, static_cast<float>(y) / whole,
                    static_cast<float>(size) / whole, static_cast<float>(size) / whole});
            }
        }
        start += span / 2;
        span /= 2;
    }
    return slots;
}

struct ShadowVector {
    float x;
    float y;
    float z;
};

ShadowVector shadowNormalize(ShadowVector v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

ShadowVector shadowCross(ShadowVector a, ShadowVector b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float shadowDot(ShadowVector a, ShadowVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The light's view of a caster: looking at its centre, its bounding sphere
// filling the view.
GlReferenceMatrix shadowLightView(ShadowVector light, ShadowVector centre, float radius)
{
    const ShadowVector toward {centre.x - light.x, centre.y - light.y, centre.z - light.z};
    const float distance = std::sqrt(shadowDot(toward, toward));
    const ShadowVector f = shadowNormalize(toward);
    // The world's up axis fixes the roll. The light must not stand straight above or below the
    // caster, where this cross product is zero and can't be normalised; in this scene their x
    // differs by at least 1.
    const ShadowVector s = shadowNormalize(shadowCross(f, {0.0f, 1.0f, 0.0f}));
    const ShadowVector u = shadowCross(s, f);
    const ShadowVector eye = light;
    // Column-major: the rows are s, u and -f, so the light looks down its own negative z, and the
    // last column moves the light to the origin.
    const GlReferenceMatrix view {s.x, u.x, -f.x, 0, s.y, u.y, -f.y, 0, s.z, u.z, -f.z, 0, -shadowDot(s, eye),
        -shadowDot(u, eye), shadowDot(f, eye), 1};
    // The cotangent of the cone that just touches the sphere, sqrt(d^2 - r^2) / r. For the first
    // light and the first caster d^2 = 8.25 and r = 0.182, giving 15.8. The 1e-4 keeps the root
    // real if the light is inside the sphere.
    const float cotangent = std::sqrt(std::max(distance * distance - radius * radius, 1e-4f)) / radius;
    // The near plane touches the front of the sphere but stays positive, as a perspective
    // projection needs.
    const float nearPlane = std::max(distance - radius, 0.01f);
    const float farPlane = distance + 10.0f;
    const GlReferenceMatrix projection {cotangent, 0, 0, 0, 0, cotangent, 0, 0, 0, 0,
        (farPlane + nearPlane) / (nearPlane - farPlane), -1, 0, 0, 2.0f * farPlane * nearPlane / (nearPlane - farPlane),
        0};
    return referenceThen(view, projection);
}

} // namespace

struct GlReferenceShadowFrame::Objects {
    int32_t width = 0;
    int32_t height = 0;
    bool soft = false;
    GlReferenceTarget scene;
    GlReferenceTarget map;
    // Created only when soft; otherwise its names stay 0 and destroy() has nothing to free.
    GlReferenceTarget across;
    GLuint white = 0;
    GLuint diffuse = 0;
    GLuint normals = 0;
    GLuint cubeBuffer = 0;
    GLuint cubeArray = 0;
    GLuint emptyArray = 0;
    GLuint litProgram = 0;
    GLuint castProgram = 0;
    GLuint receiveProgram = 0;
    GLuint blurAcross = 0;
    GLuint blurDown = 0;

    struct Model {
        GlReferenceMatrix world;
    };
    std::vector<Model> models; // the casters, then the floor
    struct Shadow {
        GlReferenceMatrix placed; // the caster into its slot
        GlReferenceMatrix shadow; // the receiver into the caster's rectangle
        GlReferenceShadowSlot slot;
        // Index into SHADOW_LIGHT_PLACES, from which the floor pass takes the position and
        // direction for the fade.
        int32_t light;
    };
    std::vector<Shadow> shadows;
    GlReferenceMatrix camera {};
};

std::unique_ptr<GlReferenceShadowFrame> GlReferenceShadowFrame::open(int32_t width, int32_t height, int32_t mapSize,
    bool soft)
{
    std::unique_ptr<EglSurfacelessContext> context = EglSurfacelessContext::create();
    if (!context || !context->makeCurrent()) {
        return nullptr;
    }
    // Made before prepare() so that a failure there still frees, through the destructor, whatever
    // GL objects exist while the context is current.
    std::unique_ptr<GlReferenceShadowFrame> frame(
        new GlReferenceShadowFrame(std::move(context), std::make_unique<Objects>()));
    if (!frame->prepare(width, height, mapSize, soft)) {
        return nullptr;
    }
    return frame;
}

GlReferenceShadowFrame::GlReferenceShadowFrame(std::unique_ptr<EglSurfacelessContext> context,
    std::unique_ptr<Objects> objects)
    : context_(std::move(context)), objects_(std::move(objects))
{
}

GlReferenceShadowFrame::~GlReferenceShadowFrame()
{
    Objects& o = *objects_;
    glBindVertexArray(0);
    glUseProgram(0);
    for (const GLuint program : {o.litProgram, o.castProgram, o.receiveProgram, o.blurAcross, o.blurDown}) {
        glDeleteProgram(program);
    }
    glDeleteVertexArrays(1, &o.cubeArray);
    glDeleteVertexArrays(1, &o.emptyArray);
    glDeleteBuffers(1, &o.cubeBuffer);
    for (const GLuint texture : {o.white, o.diffuse, o.normals}) {
        glDeleteTextures(1, &texture);
    }
    o.scene.destroy();
    o.map.destroy();
    o.across.destroy();
    // Waits for pending work while the context still exists; context_ is a member and goes after
    // this body.
    glFinish();
}

bool GlReferenceShadowFrame::prepare(int32_t width, int32_t height, int32_t mapSize, bool soft)
{
    Objects& o = *objects_;
    o.width = width;
    o.height = height;
    o.soft = soft;
    o.litProgram = linkReferenceProgram(SHADOW_LIT_VERTEX_SOURCE, SHADOW_LIT_PIXEL_SOURCE);
    o.castProgram = linkReferenceProgram(SHADOW_CAST_VERTEX_SOURCE, SHADOW_CAST_PIXEL_SOURCE);
    o.receiveProgram = linkReferenceProgram(SHADOW_RECEIVE_VERTEX_SOURCE, SHADOW_RECEIVE_PIXEL_SOURCE);
    o.blurAcross = linkReferenceProgram(REFERENCE_SCREEN_VERTEX_SOURCE, REFERENCE_BLUR_PIXEL_SOURCE);
    o.blurDown = linkReferenceProgram(REFERENCE_SCREEN_VERTEX_SOURCE, REFERENCE_BLUR_PIXEL_SOURCE);
    if (o.litProgram == 0 || o.castProgram == 0 || o.receiveProgram == 0 || o.blurAcross == 0 || o.blurDown == 0) {
        return false;
    }
    o.scene.create(width, height, GL_RGBA8, true);
    o.map.create(mapSize, mapSize, GL_R8, false);
    if (soft) {
        o.across.create(mapSize, mapSize, GL_R8, false);
    }
    // The soft shadow's blur: 1.5 texels a tap, coefficient 3.
    const float texel = 1.0f / static_cast<float>(mapSize);
    // Six taps of 1.5 texels on either side reach 9 texels of the atlas, whatever the size of the
    // slot they fall in.
    setReferenceBlurTaps(o.blurAcross, 1.5f * texel, 0.0f, 3.0f);
    setReferenceBlurTaps(o.blurDown, 0.0f, 1.5f * texel, 3.0f);

    const auto texture = [](GLuint& name, int32_t edge, uint32_t seed) {
        std::vector<uint32_t> texels(static_cast<size_t>(edge * edge));
        for (size_t i = 0; i < texels.size(); ++i) {
            // Products above 24 bits spill only into the alpha byte, which is already all ones, so
            // every texel stays opaque. Seed 0 stands for plain white.
            texels[i] = seed == 0 ? 0xFFFFFFFFu : 0xFF000000u | static_cast<uint32_t>(i * seed);
        }
        glCreateTextures(GL_TEXTURE_2D, 1, &name);
        glTextureStorage2D(name, 1, GL_RGBA8, edge, edge);
        glTextureSubImage2D(name, 0, 0, 0, edge, edge, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    };
    texture(o.white, 1, 0);
    texture(o.diffuse, 4, 0x203040u);
    texture(o.normals, 4, 0x0080FF80u);

    const std::vector<ShadowCubeVertex> cube = shadowCubeVertices();
    glCreateBuffers(1, &o.cubeBuffer);
    glNamedBufferData(o.cubeBuffer, static_cast<GLsizeiptr>(cube.size() * sizeof(ShadowCubeVertex)), cube.data(),
        GL_STATIC_DRAW);
    glCreateVertexArrays(1, &o.cubeArray);
    glVertexArrayVertexBuffer(o.cubeArray, 0, o.cubeBuffer, 0, sizeof(ShadowCubeVertex));
    for (GLuint location = 0; location < 3; ++location) {
        glEnableVertexArrayAttrib(o.cubeArray, location);
        glVertexArrayAttribBinding(o.cubeArray, location, 0);
    }
    glVertexArrayAttribFormat(o.cubeArray, 0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribFormat(o.cubeArray, 1, 3, GL_FLOAT, GL_FALSE, 12);
    glVertexArrayAttribFormat(o.cubeArray, 2, 2, GL_FLOAT, GL_FALSE, 24);
    glCreateVertexArrays(1, &o.emptyArray);

    // Three units back; depth from the camera's z, x and y divided by it.
    o.camera = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1, 0, 0, 1.5f, 3.0f};
    for (const GLuint program : {o.litProgram, o.receiveProgram}) {
        glProgramUniformMatrix4fv(program, glGetUniformLocation(program, "camera"), 1, GL_FALSE, o.camera.data());
    }
    // The point where the camera's w (z + 3) is zero. The highlights are worked out from this eye,
    // so it has to move together with o.camera.
    glProgramUniform3f(o.litProgram, glGetUniformLocation(o.litProgram, "eye"), 0.0f, 0.0f, -3.0f);
    glProgramUniform1i(o.litProgram, glGetUniformLocation(o.litProgram, "diffuseMap"), 0);
    glProgramUniform1i(o.litProgram, glGetUniformLocation(o.litProgram, "normalMap"), 1);
    glProgramUniform1i(o.castProgram, glGetUniformLocation(o.castProgram, "diffuseMap"), 0);
    glProgramUniform1i(o.receiveProgram, glGetUniformLocation(o.receiveProgram, "shadowMap"), 0);
    // Red times 3 saturates, so a blurred edge is at full strength from one third upward. The fade
    // is 1 - 0.05 * d^2: 0.8 at 2 units behind the light, gone from about 4.5.
    glProgramUniform4f(o.receiveProgram, glGetUniformLocation(o.receiveProgram, "shape"), 3.0f, 2.0f, 0.05f, 0.0f);
    glProgramUniform3f(o.receiveProgram, glGetUniformLocation(o.receiveProgram, "shadowColour"), 0.1f, 0.1f, 0.15f);
    glProgramUniform1f(o.receiveProgram, glGetUniformLocation(o.receiveProgram, "offset"), 0.001f);

    const std::vector<GlReferenceShadowSlot> slots = shadowSlots(mapSize);
    // Half the cube's diagonal, so the sphere holds the caster seen from any direction: 0.105 *
    // 1.732 = 0.182.
    const float radius = SHADOW_CUBE_HALF * SHADOW_CASTER_SCALE * std::sqrt(3.0f);
    // Texture coordinates from the light's clip space.
    const GlReferenceMatrix bias {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    for (int32_t i = 0; i < SHADOW_CASTERS; ++i) {
        const ShadowVector at {-1.0f + 0.5f * static_cast<float>(i % 5), -0.5f, 0.5f * static_cast<float>(i / 5)};
        o.models.push_back({referencePlace(at.x, at.y, at.z, SHADOW_CASTER_SCALE, SHADOW_CASTER_SCALE,
            SHADOW_CASTER_SCALE)});
        for (int32_t light = 0; light < SHADOW_LIGHTS; ++light) {
            const size_t index = o.shadows.size();
            // A small atlas runs out of slots. The remaining casters are still drawn as models but
            // throw no shadow: 22 slots are used up by the first 11 casters.
            if (index >= slots.size()) {
                break;
            }
            const GlReferenceShadowSlot& slot = slots[index];
            const ShadowVector place {SHADOW_LIGHT_PLACES[light][0], SHADOW_LIGHT_PLACES[light][1],
                SHADOW_LIGHT_PLACES[light][2]};
            const GlReferenceMatrix lightView = shadowLightView(place, at, radius);
            // Shrinks clip space to the slot's size and moves it there. For u = 0 and width 0.5
            // the offset is -0.5, so x from -1..1 lands on -1..0, the left half. The offset
            // multiplies w, so it still holds after the division.
            const GlReferenceMatrix intoSlot {slot.width, 0, 0, 0, 0, slot.height, 0, 0, 0, 0, 1, 0,
                2.0f * slot.u - 1.0f + slot.width, 2.0f * slot.v - 1.0f + slot.height, 0, 1};
            o.shadows.push_back({referenceThen(referenceThen(o.models.back().world, lightView), intoSlot),
                referenceThen(lightView, bias), slot, light});
        }
    }
    // Has to stay last: drawModels() takes the last model as the receiver.
    o.models.push_back({referencePlace(0.0f, -0.8f, 1.0f, 2.5f, 0.01f, 2.5f)});
    return true;
}

void GlReferenceShadowFrame::drawShadowMap()
{
    Objects& o = *objects_;
    o.map.begin();
    // The atlas has no depth buffer and needs none: a light view fitted to the caster's sphere
    // keeps each silhouette inside its own slot, so the draws don't overlap.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(o.castProgram);
    glBindVertexArray(o.cubeArray);
    glBindTextureUnit(0, o.white);
    const GLint placed = glGetUniformLocation(o.castProgram, "placed");
    for (const Objects::Shadow& shadow : o.shadows) {
        glUniformMatrix4fv(placed, 1, GL_FALSE, shadow.placed.data());
        glDrawArrays(GL_TRIANGLES, 0, 36);
    }
}

void GlReferenceShadowFrame::blurShadowMap()
{
    Objects& o = *objects_;
    // Runs with depth test, blending and culling off, as drawShadowMap() left them, and only when
    // soft, since `across` has no storage otherwise.
    glBindVertexArray(o.emptyArray);
    o.across.begin();
    glUseProgram(o.blurAcross);
    glBindTextureUnit(0, o.map.texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The clear comes after the first pass has read the map, and the second pass writes the result
    // back here, so the floor samples the same texture whether soft or not.
    o.map.begin();
    glUseProgram(o.blurDown);
    glBindTextureUnit(0, o.across.texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlReferenceShadowFrame::drawModels()
{
    Objects& o = *objects_;
    o.scene.begin();
    glEnable(GL_DEPTH_TEST);
    // Equal depth has to pass, or the second light's draw over the same triangles would be
    // rejected.
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(o.cubeArray);
    const GLint litWorld = glGetUniformLocation(o.litProgram, "world");
    const GLint litLight = glGetUniformLocation(o.litProgram, "lightPosition");
    const GLint receiveWorld = glGetUniformLocation(o.receiveProgram, "world");
    const GLint receiveShadow = glGetUniformLocation(o.receiveProgram, "shadow");
    const GLint receiveRectangle = glGetUniformLocation(o.receiveProgram, "rectangle");
    const GLint receiveLight = glGetUniformLocation(o.receiveProgram, "lightPosition");
    const GLint receiveDirection = glGetUniformLocation(o.receiveProgram, "lightDirection");
    for (size_t model = 0; model < o.models.size(); ++model) {
        // A pass a light: the first replaces, the others add.
        glUseProgram(o.litProgram);
        glEnable(GL_CULL_FACE);
        glBindTextureUnit(0, o.diffuse);
        glBindTextureUnit(1, o.normals);
        glUniformMatrix4fv(litWorld, 1, GL_FALSE, o.models[model].world.data());
        for (int32_t light = 0; light < SHADOW_LIGHTS; ++light) {
            if (light == 0) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
            }
            glUniform3fv(litLight, 1, SHADOW_LIGHT_PLACES[light]);
            glDrawArrays(GL_TRIANGLES, 0, 36);
        }
        if (model + 1 != o.models.size()) {
            continue;
        }
        // The floor receives every shadow, one blended pass each.
        glUseProgram(o.receiveProgram);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Blends toward the shadow colour by alpha, so overlapping shadows build up instead of
        // replacing one another.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTextureUnit(0, o.map.texture);
        glUniformMatrix4fv(receiveWorld, 1, GL_FALSE, o.models[model].world.data());
        for (const Objects::Shadow& shadow : o.shadows) {
            glUniformMatrix4fv(receiveShadow, 1, GL_FALSE, shadow.shadow.data());
            glUniform4f(receiveRectangle, shadow.slot.width, shadow.slot.height, shadow.slot.u, shadow.slot.v);
            const float* light = SHADOW_LIGHT_PLACES[shadow.light];
            glUniform3fv(receiveLight, 1, light);
            // Points from the light to (0, -0.5, 0), at the height of the casters' centres; the
            // shader measures the fade's distance along it.
            const ShadowVector down = shadowNormalize({-light[0], -0.5f - light[1], -light[2]});
            glUniform3f(receiveDirection, down.x, down.y, down.z);
            glDrawArrays(GL_TRIANGLES, 0, 36);
        }
    }
}

bool GlReferenceShadowFrame::finish()
{
    return finishReferenceFrames();
}

void GlReferenceShadowFrame::draw()
{
    drawShadowMap();
    if (objects_->soft) {
        blurShadowMap();
    }
    drawModels();
    // Hands the commands to the driver without waiting for them; finish() does the waiting.
    glFlush();
}

} // namespace kv::platform
