/*
 * Draws a small test scene, a lit checkered cube and a flat 2D quad, using shader programs loaded
 * from a package. Creation must succeed first: it stores the device, loads the programs, looks up
 * their constants and fills the buffers and the texture that each frame reuses. Drawing then opens
 * a scene, clears it, sets the constants, draws the cube with depth testing and the quad without
 * it, and closes the scene. A failure at any step comes back as false.
 */
#include "render/DebugScenePicture.h"

#include "core/log/Logger.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/GfxDeviceConstantSink.h"
#include "render/shader/Container.h"
#include "render/texture/TextureFill.h"

#include <array>
#include <cmath>
#include <cstring>

namespace kv {

using namespace platform;

namespace {

// The memory layout is a contract with the cube's vertex declaration: position at byte 0, normal
// at 12, texture coordinates at 24. Its size of 32 bytes is also the stream stride, so a field
// added or moved here needs the declaration changed too.
struct CubeVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// Matches the quad's declaration in the same way, with the position at byte 0 and the colour at
// 12.
struct QuadVertex {
    float x, y, z;
    uint32_t color;
};

// Combines a turn about the y axis with a tilt about the x axis, angles in radians. The matrices
// are laid out for row vectors, so a translation belongs in the last row, which stays 0, 0, 0, 1
// here for the caller to fill.
GfxMatrix rotation(float yaw, float pitch)
{
    const float cy = std::cos(yaw);
    const float sy = std::sin(yaw);
    const float cp = std::cos(pitch);
    const float sp = std::sin(pitch);
    GfxMatrix around;
    around.m = {cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
    GfxMatrix tilt;
    tilt.m = {1, 0, 0, 0, 0, cp, sp, 0, 0, -sp, cp, 0, 0, 0, 0, 1};
    return gfxMultiply(around, tilt);
}

// Looking along +z, 60 degrees high, 4:3, depth 1 to 10.
GfxMatrix perspective()
{
    // 0.5236 is 30 degrees in radians, half the field of view. With q = far / (far - near) = 10/9,
    // depth z maps to (z * q - q) / z, which is 0 at z = 1 and 1 at z = 10.
    const float yScale = 1.0f / std::tan(0.5236f);
    const float q = 10.0f / 9.0f;
    GfxMatrix m;
    m.m = {yScale * 0.75f, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
    return m;
}

// Copies count vertices to the start of the buffer without checking its size, so the buffer must
// have been created with at least count * sizeof(Vertex) bytes. A failed unlock counts as a failed
// fill.
template <typename Vertex>
bool fillBuffer(GfxVertexBuffer& buffer, const Vertex* vertices, size_t count)
{
    void* data = nullptr;
    if (gfxFailed(buffer.lock(0, 0, &data, 0))) {
        return false;
    }
    std::memcpy(data, vertices, count * sizeof(Vertex));
    return gfxSucceeded(buffer.unlock());
}

// Each string serves as the package key and again as the name passed when the program's constant
// table is read.
constexpr const char* LIT_VERTEX = "vs_2_0vs-dyn20-+D[B]";
constexpr const char* LIT_PIXEL = "ps_2_0ps-dyn20+D[B]";
constexpr const char* FLAT_PIXEL = "ps_2_0PS_OPS_C";

} // namespace

// The shader type picks the creation call at compile time, so one body serves both kinds. It uses
// device_, which must be set before the call. An entry that is not found returns false without a
// log line from here; a program the device refuses is logged with its key.
template <typename Shader>
bool DebugScenePicture::loadShader(Container& package, const char* key, std::unique_ptr<Shader>* shader)
{
    MemoryStream* entry = package.find(key, true);
    if (entry == nullptr) {
        return false;
    }
    const std::span<const uint8_t> bytes(entry->data(), static_cast<size_t>(entry->size()));
    GfxResult result = GFX_ERR_INVALID_CALL;
    if constexpr (std::is_same_v<Shader, GfxVertexShader>) {
        result = device_->createVertexShader(bytes, shader);
    } else {
        result = device_->createPixelShader(bytes, shader);
    }
    return gfxSucceeded(result) || logger().error("Can't create shader [%s]: %s", key, gfxResultName(result));
}

bool DebugScenePicture::create(GfxDevice& device, const std::string& packagePath)
{
    device_ = &device;
    // The device keeps its own copies of the programs: the package is only
    // needed here.
    Container package("render shaders", 79);
    package.setPath(packagePath);
    // The order matters: findConstants reads the bytecode of all three programs, and the short
    // circuit keeps it from running unless each of them was loaded.
    if (!package.load() || !loadShader(package, LIT_VERTEX, &litVertex_) || !loadShader(package, LIT_PIXEL, &litPixel_)
        || !loadShader(package, FLAT_PIXEL, &flatPixel_) || !findConstants()) {
        return false;
    }

    // A cube of side 2: four vertices per face, each face its own normal.
    std::vector<CubeVertex> vertices;
    // 16-bit entries, to agree with GFX_FORMAT_INDEX16 when the index buffer is created.
    std::vector<uint16_t> indices;
    const std::array<std::array<float, 3>, 6> normals {
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
    for (const auto& n : normals) {
        // Two axes across the face, chosen so the corners run clockwise seen from outside.
        const std::array<float, 3> a {n[1] != 0 ? 1.0f : 0.0f, n[1] != 0 ? 0.0f : 1.0f, 0.0f};
        // The first axis is y, or x for the two faces whose normal lies along y, so it is always
        // perpendicular to the normal. This second axis is the cross product n x a: for normal (1,
        // 0, 0), a is (0, 1, 0) and b is (0, 0, 1).
        const std::array<float, 3> b {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
        const auto base = static_cast<uint16_t>(vertices.size());
        const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        for (const auto& corner : corners) {
            // The second corner value moves along a and the first along b, so corner (-1, 1) of
            // the +x face lands at (1, 1, -1). Texture coordinates go from -1..1 to 0..1 with v
            // flipped, which gives that corner (0, 0).
            vertices.push_back({n[0] + a[0] * corner[1] + b[0] * corner[0], n[1] + a[1] * corner[1] + b[1] * corner[0],
                n[2] + a[2] * corner[1] + b[2] * corner[0], n[0], n[1], n[2], (corner[0] + 1) * 0.5f,
                (1 - corner[1]) * 0.5f});
        }
        // Two triangles share the diagonal from corner 0 to corner 2. The second face, with base
        // 4, adds 4, 5, 6, 4, 6, 7. Six faces make the 24 vertices and 12 triangles that the draw
        // call states as plain numbers.
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(static_cast<uint16_t>(base + i));
        }
    }
    // Ordered for a triangle strip: top left, top right, bottom left, bottom right. A list or fan
    // would need another order.
    const QuadVertex quad[] = {{-0.95f, 0.95f, 0.5f, 0xFFFFFFFF}, {-0.55f, 0.95f, 0.5f, 0xFFFFFFFF},
        {-0.95f, 0.55f, 0.5f, 0xFFFFFFFF}, {-0.55f, 0.55f, 0.5f, 0xFFFFFFFF}};
    const auto vertexBytes = static_cast<int32_t>(vertices.size() * sizeof(CubeVertex));
    const auto indexBytes = static_cast<int32_t>(indices.size() * sizeof(uint16_t));
    if (gfxFailed(device.createVertexDeclaration({{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                                                     {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
                                                     {0, 24, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0}},
            &cubeDeclaration_))
        || gfxFailed(device.createVertexDeclaration({{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                                                        {0, 12, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 0}},
            &quadDeclaration_))
        || gfxFailed(device.createVertexBuffer(vertexBytes, GFX_USAGE_WRITEONLY, GFX_POOL_MANAGED, &cubeVertices_))
        || gfxFailed(device.createIndexBuffer(indexBytes, GFX_USAGE_WRITEONLY, GFX_FORMAT_INDEX16, GFX_POOL_MANAGED,
            &cubeIndices_))
        || gfxFailed(device.createVertexBuffer(sizeof(quad), GFX_USAGE_WRITEONLY, GFX_POOL_MANAGED, &quadVertices_))
        || gfxFailed(device.createTexture(64, 64, 0, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &checker_))) {
        return logger().error("Can't create the sample scene's resources");
    }
    // The index lock comes last in the condition, so a failed vertex fill never leaves the index
    // buffer locked.
    void* data = nullptr;
    if (!fillBuffer(*cubeVertices_, vertices.data(), vertices.size())
        || !fillBuffer(*quadVertices_, quad, std::size(quad)) || gfxFailed(cubeIndices_->lock(0, 0, &data, 0))) {
        return logger().error("Can't fill the sample scene's buffers");
    }
    std::memcpy(data, indices.data(), static_cast<size_t>(indexBytes));
    if (gfxFailed(cubeIndices_->unlock())) {
        return logger().error("Can't fill the sample scene's buffers");
    }
    const GfxResult filled = TextureFill::fill(*checker_,
        [](std::array<float, 4>& out, const std::array<float, 2>& uv, const std::array<float, 2>&) {
            // Eight squares each way, each 8 texels wide on the 64-texel texture. At uv (0.3, 0.1)
            // the sum is 2 + 0, even and light; at (0.3, 0.2) it is 2 + 1, odd and dark.
            const bool light = (static_cast<int>(uv[0] * 8) + static_cast<int>(uv[1] * 8)) % 2 == 0;
            out = light ? std::array<float, 4> {1.0f, 0.9f, 0.6f, 1.0f} : std::array<float, 4> {0.3f, 0.4f, 0.8f, 1.0f};
        });
    return gfxSucceeded(filled) || logger().error("Can't fill the sample scene's texture");
}

// Looks the constants up once, so drawing does not search by name each frame. The result tells
// only whether the three tables could be read; the name lookups do not affect it.
bool DebugScenePicture::findConstants()
{
    litTable_ = GfxConstantTable::read(litVertex_->bytecode(), LIT_VERTEX);
    litPixelTable_ = GfxConstantTable::read(litPixel_->bytecode(), LIT_PIXEL);
    flatTable_ = GfxConstantTable::read(flatPixel_->bytecode(), FLAT_PIXEL);
    if (!litTable_ || !litPixelTable_ || !flatTable_) {
        return false;
    }
    worldViewProjection_ = litTable_->constantByName({}, "mWorldViewProjection");
    textureTransform_ = litTable_->constantByName({}, "vTT0");
    lightDirection_ = litTable_->constantByName({}, "vLightDirection");
    lightColor_ = litPixelTable_->constantByName({}, "vColorLightDiffuse");
    ambientColor_ = litPixelTable_->constantByName({}, "vColorAmbient");
    // The same name as the cube's ambient colour but from another program's table, so each handle
    // must be used with the table it came from.
    quadColor_ = flatTable_->constantByName({}, "vColorAmbient");
    return true;
}

// Needs an earlier successful create. When the scene cannot be opened it returns at once, without
// ending a scene that never began; when the clear fails, the drawing is skipped but the scene is
// still ended.
bool DebugScenePicture::draw(float angle)
{
    GfxDevice& device = *device_;
    if (gfxFailed(device.beginScene()))
        return false;
    const uint32_t flags = GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER;
    const bool drawn = gfxSucceeded(device.clear(0, nullptr, flags, CLEAR_COLOR, 1.0f, 0)) && drawInScene(angle);
    // The scene ends whatever happened inside it, so the next frame starts clean.
    return gfxSucceeded(device.endScene()) && drawn;
}

bool DebugScenePicture::drawInScene(float angle)
{
    GfxDevice& device = *device_;
    GfxDeviceConstantSink sink(device);
    GfxMatrix world = rotation(angle, 0.5f);
    world.at(3, 2) = 4.5f; // in front of the eye
    // The cube's corners lie about 1.73 from its centre, so at distance 4.5 their depths stay
    // between 2.77 and 6.23 at any angle, inside the projection's range of 1 to 10.
    const GfxMatrix all = gfxMultiply(world, perspective());
    // The programs light in object space: the light's direction turned back
    // by the cube's rotation (the transpose of its upper 3x3).
    const float worldLight[3] = {0.4f, -0.6f, 0.7f};
    float light[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            // Row i of the rotation times the light undoes the turn without computing an inverse.
            // At angle 0 only the tilt of 0.5 counts, and the result is about (0.4, -0.19, 0.9).
            light[i] += worldLight[j] * world.at(i, j);
        }
    }
    const float textureTransform[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const float diffuse[4] = {0.9f, 0.85f, 0.8f, 1.0f};
    const float ambient[4] = {0.2f, 0.2f, 0.25f, 1.0f}; // w keeps the colour opaque
    // Unpacks red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, so 0xFF8000 would
    // give about (1, 0.5, 0). Alpha is fixed at 1, whatever the top byte holds.
    const float quadColor[4] = {((QUAD_COLOR >> 16) & 0xFF) / 255.0f, ((QUAD_COLOR >> 8) & 0xFF) / 255.0f,
        (QUAD_COLOR & 0xFF) / 255.0f, 1.0f};
    const bool constantsSet = litTable_->setMatrix(sink, worldViewProjection_, all.m.data())
        && litTable_->setVector(sink, textureTransform_, textureTransform)
        && litTable_->setVector(sink, lightDirection_, light) && litPixelTable_->setVector(sink, lightColor_, diffuse)
        && litPixelTable_->setVector(sink, ambientColor_, ambient)
        && flatTable_->setVector(sink, quadColor_, quadColor);

    // Carries the first failure forward, so later stages are skipped. Within a braced list each
    // state call runs even if an earlier one failed, because the list is built before
    // gfxAllSucceeded sees it; only the draw call after it is held back.
    bool drawn = constantsSet;
    // The cube: both programs of the package.
    drawn = drawn
        && gfxAllSucceeded({device.setRenderState(GFX_RS_ZENABLE, GFX_ZB_TRUE),
            device.setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE), device.setVertexShader(litVertex_.get()),
            device.setPixelShader(litPixel_.get()), device.setTexture(0, checker_.get()),
            device.setSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR),
            device.setSamplerState(0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR),
            device.setVertexDeclaration(cubeDeclaration_.get()),
            device.setStreamSource(0, cubeVertices_.get(), 0, sizeof(CubeVertex)),
            device.setIndices(cubeIndices_.get())})
        && gfxSucceeded(device.drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 0, 24, 0, 12));
    // The 2D quad: fixed-function vertices, the flat pixel program.
    drawn = drawn
        && gfxAllSucceeded({device.setRenderState(GFX_RS_ZENABLE, GFX_ZB_FALSE),
            device.setRenderState(GFX_RS_LIGHTING, 0), device.setVertexShader(nullptr),
            device.setPixelShader(flatPixel_.get()), device.setVertexDeclaration(quadDeclaration_.get()),
            device.setStreamSource(0, quadVertices_.get(), 0, sizeof(QuadVertex))})
        && gfxSucceeded(device.drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2));
    // The pixel program goes whatever happened, so later draws start clean.
    const bool unbound = gfxSucceeded(device.setPixelShader(nullptr));
    // A failed unbind fails the frame even when both draws succeeded.
    return drawn && unbound;
}

} // namespace kv
