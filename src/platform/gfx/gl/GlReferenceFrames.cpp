/*
 * Draws two benchmark scenes, lit cubes and streamed 2D quads, straight through GL into an
 * offscreen target. open() makes a surfaceless context current before the constructor creates the
 * target; a prepare call then builds a scene's program and buffers, and its draw call can be
 * repeated after that. GL names are held in Objects, which the draws read and the destructor
 * releases. An optional post chain runs at the end of the cube frame only. Draws end with a flush,
 * and waiting is left to finish().
 */
#include "platform/gfx/gl/GlReferenceFrames.h"

#include "platform/gfx/gl/EglSurfacelessContext.h"
#include "platform/gfx/gl/GlApi.h"
#include "platform/gfx/gl/GlReferencePostChain.h"
#include "platform/gfx/gl/GlReferenceProgram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kv::platform {

namespace {

// Lighting is done in world space, so the stage passes on world position and normal beside the
// clip position. mat3(world) is enough for the normal because the cubes are scaled equally on all
// axes, and the pixel stage normalizes the length away.
constexpr const char* CUBE_VERTEX_SOURCE = R"(#version 450
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 world;
uniform mat4 worldViewProjection;
out vec3 worldPosition;
out vec3 worldNormal;
out vec2 texCoord;
void main()
{
    worldPosition = (world * vec4(position, 1.0)).xyz;
    worldNormal = mat3(world) * normal;
    texCoord = uv;
    gl_Position = worldViewProjection * vec4(position, 1.0);
}
)";

// Diffuse texture, one point light, Blinn specular: what the lit element's
// programs compute per pixel.
constexpr const char* CUBE_PIXEL_SOURCE = R"(#version 450
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 texCoord;
uniform sampler2D diffuseMap;
uniform vec3 lightPosition;
uniform vec3 eye;
out vec4 color;
void main()
{
    vec3 n = normalize(worldNormal);
    vec3 l = normalize(lightPosition - worldPosition);
    vec3 h = normalize(l + normalize(eye - worldPosition));
    float diffuse = max(dot(n, l), 0.0);
    float specular = pow(max(dot(n, h), 0.0), 16.0);
    color = texture(diffuseMap, texCoord) * (0.2 + diffuse) + vec4(specular);
}
)";

// Maps virtual screen units with y down to clip space with y up: on a 1024 x 768 screen, (512, 0)
// becomes (0, 1), the middle of the top edge. w is 1, so z passes through undivided.
constexpr const char* QUAD_VERTEX_SOURCE = R"(#version 450
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 tint;
layout(location = 2) in vec2 uv;
uniform vec2 screen;
out vec4 vertexTint;
out vec2 texCoord;
void main()
{
    vertexTint = tint;
    texCoord = uv;
    gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, position.z, 1.0);
}
)";

// The batch benchmark binds no texture: its stage reads black, so its
// quads come out in one colour whatever their vertices carry.
constexpr const char* QUAD_PIXEL_SOURCE = R"(#version 450
uniform float parameter;
out vec4 color;
void main()
{
    color = vec4(0.0, 0.0, 0.0, 0.5 + 0.05 * parameter);
}
)";

// Eight packed floats, 32 bytes. The attribute offsets 0, 12 and 24 in prepareLitCubes() depend on
// this order.
struct CubeVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

std::vector<CubeVertex> cubeVertices()
{
    // Each face: its normal axis and sign; two triangles over its square.
    std::vector<CubeVertex> vertices;
    // Two triangles over one square: entries 3 and 4 repeat 0 and 2, so 0, 1, 2 and 5 are the four
    // distinct corners. The indexed geometry picks exactly those.
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {-1.0f, 1.0f}) {
            for (const auto& corner : corners) {
                CubeVertex vertex {};
                vertex.position[axis] = sign;
                // The other two axes follow in cyclic order, and the sign mirrors one of them so
                // both faces of an axis wind the same way seen from outside. On +x the first edge
                // runs towards +y, on -x towards -y.
                vertex.position[(axis + 1) % 3] = corner[0] * sign;
                vertex.position[(axis + 2) % 3] = corner[1];
                vertex.normal[axis] = sign;
                // Corner values of -1 and 1 become 0 and 1. The unmirrored corner is used, so on
                // negative faces u runs against the axis.
                vertex.uv[0] = corner[0] * 0.5f + 0.5f;
                vertex.uv[1] = corner[1] * 0.5f + 0.5f;
                vertices.push_back(vertex);
            }
        }
    }
    return vertices;
}

// Six vertices a quad (two triangles), as the batch writes them; a run of
// quads starts a store of 64 KB, as the engine's buffers do after a discard.
constexpr int32_t QUAD_VERTICES = 6;
// Has to hold a whole run of drawQuads(): 100 quads of 6 vertices at 44 bytes take 26,400 bytes.
// At 264 bytes a quad, at most 248 fit, which bounds any longer run.
constexpr GLsizeiptr QUAD_STORE_BYTES = 64 * 1024;

} // namespace

// A 2D vertex in the batch's own layout: position, normal, colour and two
// sets of texture coordinates, 44 bytes.
struct GlReferenceQuadVertex {
    float position[3];
    float normal[3];
    // Read as four normalized BGRA bytes, so on a little-endian machine the value is laid out as
    // 0xAARRGGBB.
    uint32_t color;
    float uv[2];
    // No attribute reads this set, nor the normal; they are there to give the vertex its full
    // stride.
    float uv1[2];
};
// prepareQuads() states the colour and texture coordinate offsets, 24 and 28, as plain numbers, so
// padding would make the attributes read the wrong bytes.
static_assert(sizeof(GlReferenceQuadVertex) == 44);

// Names start at 0, which the glDelete calls ignore, so the destructor can run the same way
// whichever scenes were prepared. Locations start at -1, which glUniform calls ignore.
struct GlReferenceFrames::Objects {
    GLuint framebuffer = 0;
    GLuint colorTexture = 0;
    GLuint depthBuffer = 0;
    GLuint texture = 0;

    GLuint cubeProgram = 0;
    GLint worldLocation = -1;
    GLint allLocation = -1;
    // One buffer and one vertex array per cube, at the same index as its matrices in worlds and
    // alls; both stay empty with shared geometry.
    std::vector<GLuint> cubeBuffers;
    std::vector<GLuint> cubeArrays;
    // The shared indexed cube: its buffers and vertex array; 0 on own buffers.
    GLuint sharedVertices = 0;
    GLuint sharedIndices = 0;
    GLuint sharedArray = 0;
    int32_t cubes = 0;
    // Column-major matrices, filled once in prepareLitCubes() and uploaded per cube at each draw.
    std::vector<std::array<float, 16>> worlds;
    std::vector<std::array<float, 16>> alls;

    GLuint quadProgram = 0;
    GLint parameterLocation = -1;
    GLuint quadBuffer = 0;
    GLuint quadArray = 0;
    int32_t quads = 0;
    // Kept at 1 or more, because drawQuads() takes a remainder by it.
    int32_t keys = 1;
    // Scratch space for the six vertices of one quad, refilled for each quad.
    std::vector<GlReferenceQuadVertex> quadVertices;
};

std::unique_ptr<GlReferenceFrames> GlReferenceFrames::open(int32_t width, int32_t height)
{
    // The constructor issues GL calls at once, so the context must be current before it runs; a
    // failure of either step gives null.
    std::unique_ptr<EglSurfacelessContext> context = EglSurfacelessContext::create();
    if (!context || !context->makeCurrent()) {
        return nullptr;
    }
    return std::unique_ptr<GlReferenceFrames>(new GlReferenceFrames(std::move(context), width, height));
}

GlReferenceFrames::GlReferenceFrames(std::unique_ptr<EglSurfacelessContext> context, int32_t width, int32_t height)
    : context_(std::move(context)), objects_(std::make_unique<Objects>()), width_(width), height_(height)
{
    Objects& o = *objects_;
    glCreateTextures(GL_TEXTURE_2D, 1, &o.colorTexture);
    glTextureStorage2D(o.colorTexture, 1, GL_RGBA8, width, height);
    glCreateRenderbuffers(1, &o.depthBuffer);
    glNamedRenderbufferStorage(o.depthBuffer, GL_DEPTH24_STENCIL8, width, height);
    glCreateFramebuffers(1, &o.framebuffer);
    glNamedFramebufferTexture(o.framebuffer, GL_COLOR_ATTACHMENT0, o.colorTexture, 0);
    glNamedFramebufferRenderbuffer(o.framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, o.depthBuffer);
    // A 4 x 2 strip, as the benchmark's material samples.
    const uint32_t strip[8] = {0xFF2040FF, 0xFF40FF20, 0xFFFF4020, 0xFFFFFFFF, 0xFF808080, 0xFF204080, 0xFF408020,
        0xFF802040};
    glCreateTextures(GL_TEXTURE_2D, 1, &o.texture);
    glTextureStorage2D(o.texture, 1, GL_RGBA8, 4, 2);
    // Each word is uploaded as BGRA bytes: 0xFF2040FF is alpha FF, red 20, green 40, blue FF on a
    // little-endian machine.
    glTextureSubImage2D(o.texture, 0, 0, 0, 4, 2, GL_BGRA, GL_UNSIGNED_BYTE, strip);
    // The texture has a single level, so a filter that reads no mipmaps is chosen.
    glTextureParameteri(o.texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(o.texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

GlReferenceFrames::~GlReferenceFrames()
{
    // The post chain goes before the framebuffer it runs on. context_ is a member and outlives
    // this body, so the deletes below still have their context.
    post_.reset();
    Objects& o = *objects_;
    // A program that is in use is only marked for deletion, so the bindings are cleared first.
    glBindVertexArray(0);
    glUseProgram(0);
    glDeleteVertexArrays(static_cast<GLsizei>(o.cubeArrays.size()), o.cubeArrays.data());
    glDeleteBuffers(static_cast<GLsizei>(o.cubeBuffers.size()), o.cubeBuffers.data());
    glDeleteVertexArrays(1, &o.sharedArray);
    glDeleteBuffers(1, &o.sharedVertices);
    glDeleteBuffers(1, &o.sharedIndices);
    glDeleteProgram(o.cubeProgram);
    glDeleteVertexArrays(1, &o.quadArray);
    glDeleteBuffers(1, &o.quadBuffer);
    glDeleteProgram(o.quadProgram);
    glDeleteTextures(1, &o.texture);
    glDeleteFramebuffers(1, &o.framebuffer);
    glDeleteRenderbuffers(1, &o.depthBuffer);
    glDeleteTextures(1, &o.colorTexture);
    glFinish();
}

// Collapsed cubes keep their vertex and index counts but put every vertex at the origin. Their
// triangles have no area, which leaves the cost of the calls and the vertex work without any
// pixels. False is returned only when the program does not link.
bool GlReferenceFrames::prepareLitCubes(int32_t count, bool collapsed, CubeGeometry geometry, float halfSize)
{
    Objects& o = *objects_;
    o.cubeProgram = linkReferenceProgram(CUBE_VERTEX_SOURCE, CUBE_PIXEL_SOURCE);
    if (o.cubeProgram == 0) {
        return false;
    }
    o.worldLocation = glGetUniformLocation(o.cubeProgram, "world");
    o.allLocation = glGetUniformLocation(o.cubeProgram, "worldViewProjection");
    // These values are the same for all cubes and frames, so they are set once on the program,
    // without binding it. The eye at z -3 is the point where the w of the matrices below becomes
    // 0.
    glProgramUniform3f(o.cubeProgram, glGetUniformLocation(o.cubeProgram, "lightPosition"), -1.5f, 1.0f, -2.5f);
    glProgramUniform3f(o.cubeProgram, glGetUniformLocation(o.cubeProgram, "eye"), 0.0f, 0.0f, -3.0f);
    glProgramUniform1i(o.cubeProgram, glGetUniformLocation(o.cubeProgram, "diffuseMap"), 0);
    // Points all three attributes of a vertex array at binding 0, so a single buffer with a
    // 32-byte stride feeds them. Both geometries use it, which keeps their vertex layout
    // identical.
    const auto describe = [](GLuint array, GLuint buffer) {
        glVertexArrayVertexBuffer(array, 0, buffer, 0, sizeof(CubeVertex));
        for (GLuint location = 0; location < 3; ++location) {
            glEnableVertexArrayAttrib(array, location);
            glVertexArrayAttribBinding(array, location, 0);
        }
        glVertexArrayAttribFormat(array, 0, 3, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribFormat(array, 1, 3, GL_FLOAT, GL_FALSE, 12);
        glVertexArrayAttribFormat(array, 2, 2, GL_FLOAT, GL_FALSE, 24);
    };
    o.cubes = count;
    if (geometry == CubeGeometry::SHARED_INDEXED) {
        // Four corners a face, two triangles over them.
        std::vector<CubeVertex> corners;
        std::vector<uint16_t> indices;
        const std::vector<CubeVertex> faces = cubeVertices();
        // Each group of six vertices is a face. Four corners and six indices a face make 24
        // vertices and 36 indices for the cube.
        for (size_t face = 0; face < faces.size(); face += 6) {
            const auto first = static_cast<uint16_t>(corners.size());
            for (const size_t corner : {0, 1, 2, 5}) {
                corners.push_back(collapsed ? CubeVertex {} : faces[face + corner]);
            }
            // Places 0, 2, 3 among the kept corners are entries 0, 2, 5 of the face, the same
            // second triangle in the same winding. first moves the indices on by four a face.
            for (const uint16_t index : {0, 1, 2, 0, 2, 3}) {
                indices.push_back(static_cast<uint16_t>(first + index));
            }
        }
        glCreateBuffers(1, &o.sharedVertices);
        glNamedBufferData(o.sharedVertices, static_cast<GLsizeiptr>(corners.size() * sizeof(CubeVertex)),
            corners.data(), GL_STATIC_DRAW);
        glCreateBuffers(1, &o.sharedIndices);
        glNamedBufferData(o.sharedIndices, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
            indices.data(), GL_STATIC_DRAW);
        glCreateVertexArrays(1, &o.sharedArray);
        describe(o.sharedArray, o.sharedVertices);
        // The index buffer becomes part of the vertex array, so drawing needs only the array
        // bound.
        glVertexArrayElementBuffer(o.sharedArray, o.sharedIndices);
    } else {
        // Each cube gets its own copy of the same 36 vertices, so its draw has to switch to
        // another vertex array.
        const std::vector<CubeVertex> cube = collapsed ? std::vector<CubeVertex>(36) : cubeVertices();
        o.cubeBuffers.resize(static_cast<size_t>(count));
        o.cubeArrays.resize(static_cast<size_t>(count));
        glCreateBuffers(count, o.cubeBuffers.data());
        glCreateVertexArrays(count, o.cubeArrays.data());
        for (size_t i = 0; i < o.cubeBuffers.size(); ++i) {
            glNamedBufferData(o.cubeBuffers[i], static_cast<GLsizeiptr>(cube.size() * sizeof(CubeVertex)),
                cube.data(), GL_STATIC_DRAW);
            describe(o.cubeArrays[i], o.cubeBuffers[i]);
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        // The element benchmark's layout: rows of 20 small cubes.
        std::array<float, 16> world {};
        world[0] = world[5] = world[10] = halfSize;
        world[15] = 1.0f;
        // Elements 12 and 13 are the translation. Cube 45 is in column 5 of row 2, so its centre
        // is at x -1 + 0.5 = -0.5 and y -0.5 + 0.2 = -0.3.
        world[12] = -1.0f + 0.1f * static_cast<float>(i % 20);
        world[13] = -0.5f + 0.1f * static_cast<float>(i / 20);
        o.worlds.push_back(world);
        // The benchmark's camera: three units back, a projection that
        // divides by the eye's depth.
        std::array<float, 16> all = world;
        // Gives clip z = 0.5 * (z + 3) and clip w = z + 3 for a world depth z. At z 1 that is 2
        // and 4, and the quotient is 0.5 at any depth. Elements 10 and 11 carry the cube's scale,
        // 14 and 15 the camera's distance.
        all[10] = 0.5f * world[10];
        all[11] = world[10];
        all[14] = 0.5f * 3.0f;
        all[15] = 3.0f;
        o.alls.push_back(all);
    }
    return true;
}

// Needs a successful prepareLitCubes() first. Each cube is one draw with its own two matrices;
// whether a shared array exists decides between indexed and plain draws.
void GlReferenceFrames::drawLitCubes()
{
    Objects& o = *objects_;
    glBindFramebuffer(GL_FRAMEBUFFER, o.framebuffer);
    glViewport(0, 0, width_, height_);
    // Depth test, culling and blending are set on every frame because drawQuads() leaves them the
    // other way round in the same context.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(o.cubeProgram);
    glBindTextureUnit(0, o.texture);
    if (o.sharedArray != 0) {
        // Bound once for all cubes, so only uniforms change between these draws.
        glBindVertexArray(o.sharedArray);
        for (size_t i = 0; i < static_cast<size_t>(o.cubes); ++i) {
            glUniformMatrix4fv(o.worldLocation, 1, GL_FALSE, o.worlds[i].data());
            glUniformMatrix4fv(o.allLocation, 1, GL_FALSE, o.alls[i].data());
            // With an index buffer in the vertex array the pointer is a byte offset, so null means
            // the first index.
            glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
        }
    } else {
        for (size_t i = 0; i < o.cubeArrays.size(); ++i) {
            glUniformMatrix4fv(o.worldLocation, 1, GL_FALSE, o.worlds[i].data());
            glUniformMatrix4fv(o.allLocation, 1, GL_FALSE, o.alls[i].data());
            glBindVertexArray(o.cubeArrays[i]);
            glDrawArrays(GL_TRIANGLES, 0, 36);
        }
    }
    // Runs after the last cube, because it is handed the framebuffer holding the finished scene.
    if (post_) {
        post_->run(o.framebuffer);
    }
    // Submits the work without waiting for it.
    glFlush();
}

bool GlReferenceFrames::finish()
{
    return finishReferenceFrames();
}

bool GlReferenceFrames::preparePostChain(bool bloom, bool depth)
{
    // On failure post_ is null and drawLitCubes() simply leaves the chain out.
    post_ = GlReferencePostChain::create(width_, height_, bloom, depth);
    return post_ != nullptr;
}

bool GlReferenceFrames::prepareQuads(int32_t count, int32_t keys)
{
    Objects& o = *objects_;
    o.quadProgram = linkReferenceProgram(QUAD_VERTEX_SOURCE, QUAD_PIXEL_SOURCE);
    if (o.quadProgram == 0) {
        return false;
    }
    o.quads = count;
    // Zero or negative counts become one key, which means plain blending and parameter 0
    // throughout.
    o.keys = keys > 0 ? keys : 1;
    o.parameterLocation = glGetUniformLocation(o.quadProgram, "parameter");
    // The 2D layer's virtual screen, stretched over the target.
    glProgramUniform2f(o.quadProgram, glGetUniformLocation(o.quadProgram, "screen"), 1024.0f, 768.0f);
    glCreateBuffers(1, &o.quadBuffer);
    glNamedBufferData(o.quadBuffer, QUAD_STORE_BYTES, nullptr, GL_DYNAMIC_DRAW);
    glCreateVertexArrays(1, &o.quadArray);
    glVertexArrayVertexBuffer(o.quadArray, 0, o.quadBuffer, 0, sizeof(GlReferenceQuadVertex));
    for (GLuint location = 0; location < 3; ++location) {
        glEnableVertexArrayAttrib(o.quadArray, location);
        glVertexArrayAttribBinding(o.quadArray, location, 0);
    }
    glVertexArrayAttribFormat(o.quadArray, 0, 3, GL_FLOAT, GL_FALSE, 0);
    // GL accepts GL_BGRA in place of a component count only with normalized data, here unsigned
    // bytes. The shader gets the colour in RGBA order.
    glVertexArrayAttribFormat(o.quadArray, 1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24);
    glVertexArrayAttribFormat(o.quadArray, 2, 2, GL_FLOAT, GL_FALSE, 28);
    o.quadVertices.resize(QUAD_VERTICES);
    return true;
}

// Needs a successful prepareQuads() first. The target is not cleared, so the quads blend over what
// it already holds.
void GlReferenceFrames::drawQuads()
{
    Objects& o = *objects_;
    glBindFramebuffer(GL_FRAMEBUFFER, o.framebuffer);
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glUseProgram(o.quadProgram);
    glBindVertexArray(o.quadArray);
    // Runs of 100 quads; keys alternate additive and plain blending and one
    // of ten program parameters. As the batch streams them: each run starts
    // on a fresh store (the old one stays with the draws that read it), each
    // quad is rotated on the processor and appended on its own, and the run
    // is one draw of unindexed triangles.
    constexpr int32_t RUN = 100;
    for (int32_t first = 0; first < o.quads; first += RUN) {
        // The last run may be short: 250 quads make runs of 100, 100 and 50.
        const int32_t quads = std::min(RUN, o.quads - first);
        glNamedBufferData(o.quadBuffer, QUAD_STORE_BYTES, nullptr, GL_DYNAMIC_DRAW);
        for (int32_t index = 0; index < quads; ++index) {
            const int32_t quad = first + index;
            // Rows of 40 quads, 25 units apart across and 15 down: quad 85 is in column 5 of row
            // 2, at (125, 30). From quad 2080 on, row 52 at y 780, they fall below the 768-unit
            // screen.
            const float x = static_cast<float>(quad % 40) * 25.0f;
            const float y = static_cast<float>(quad / 40) * 15.0f;
            // Cycles through 0 to 60 degrees in steps of 10; quad 10 has remainder 3 and is turned
            // by 30.
            const float angle = static_cast<float>(quad % 7) * 10.0f * 3.14159265f / 180.0f;
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            const float corners[QUAD_VERTICES][2] = {{0, 0}, {20, 0}, {0, 12}, {0, 12}, {20, 0}, {20, 12}};
            for (int32_t corner = 0; corner < QUAD_VERTICES; ++corner) {
                const float cx = corners[corner][0];
                const float cy = corners[corner][1];
                // Rotates about the quad's own (0, 0) corner before moving it to (x, y). At 30
                // degrees corner (20, 0) lands about (17.3, 10) from there. Dividing by the 20 x
                // 12 size gives texture coordinates from 0 to 1.
                o.quadVertices[static_cast<size_t>(corner)] = {{x + cx * c - cy * s, y + cx * s + cy * c, 0.5f},
                    {0.0f, 0.0f, 0.0f}, 0xFFFFFFFF, {cx / 20.0f, cy / 12.0f}, {cx / 20.0f, cy / 12.0f}};
            }
            constexpr GLsizeiptr QUAD_BYTES = QUAD_VERTICES * sizeof(GlReferenceQuadVertex);
            // The offset counts within the run, not over all quads, because each run has a fresh
            // store: the fourth quad of any run starts at byte 792.
            glNamedBufferSubData(o.quadBuffer, index * QUAD_BYTES, QUAD_BYTES, o.quadVertices.data());
        }
        // The key changes per run, and its lowest bit picks the blending while the rest is the
        // parameter. Four keys give plain 0, additive 0, plain 1, additive 1, then repeat; twenty
        // keys are needed to reach all ten parameters.
        const int32_t key = (first / RUN) % o.keys;
        if ((key % 2) != 0) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        // The pixel stage turns this into its alpha: key 5 gives parameter 2 and alpha 0.5 + 0.05
        // * 2 = 0.6.
        glUniform1f(o.parameterLocation, static_cast<float>(key / 2));
        glDrawArrays(GL_TRIANGLES, 0, quads * QUAD_VERTICES);
    }
    glFlush();
}

} // namespace kv::platform
