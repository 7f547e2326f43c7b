// The default shader package the build makes from the templates: every key
// present, each program with its constant table, within its profile and
// translatable; and pixels drawn by some of its programs on the headless GL
// device through the graphics layer.
#include "render/resource/shader/Container.h"
#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/resource/shader/MultyShaderWater20.h"
#include "render/resource/shader/ShaderPackageKeys.h"
#include "kvshader/ShaderProfileLimits.h"

#include "core/log/Logger.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/gl/GlShaderTranslation.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/GfxDeviceConstantSink.h"
#include "platform/gfx/shader/GfxShaderBytecode.h"
#include "support/GlTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>

namespace kv {
namespace {

using namespace platform;

// The package, read once for every test of this file.
const Container& package()
{
    static Container* loaded = [] {
        auto* result = new Container("render shaders", 79);
        ScopedLogger quiet;
        result->setPath(KV_SHADER_PACKAGE);
        EXPECT_TRUE(result->load()) << "no shader package at " << KV_SHADER_PACKAGE;
        return result;
    }();
    return *loaded;
}

std::span<const uint8_t> programBytes(const std::string& key)
{
    MemoryStream* entry = const_cast<Container&>(package()).find(key.c_str(), false);
    return entry != nullptr ? std::span<const uint8_t>(entry->data(), static_cast<size_t>(entry->size()))
                            : std::span<const uint8_t>();
}

TEST(DefaultShaderPackage, EveryKeyIsARealProgramWithinItsProfile)
{
    const std::vector<ShaderPackageKey> keys = listShaderPackageKeys();
    EXPECT_EQ(package().count(), static_cast<int32_t>(keys.size())) << "no key besides the listed ones";
    ScopedLogger quiet;
    int32_t failures = 0;
    for (const ShaderPackageKey& key : keys) {
        const std::span<const uint8_t> bytes = programBytes(key.key);
        std::string problem;
        if (bytes.empty()) {
            problem = "missing";
        } else {
            const GfxShaderBytecode program(bytes);
            const auto table = GfxConstantTable::read(bytes, key.key);
            const ShaderProfileLimits* limits = ShaderProfileLimits::forKey(key.key);
            std::string error;
            if (!program.valid()
                || program.stage() != (key.kind == ShaderPackageKey::KIND_VERTEX ? GFX_SHADER_VERTEX
                                                                                : GFX_SHADER_PIXEL)) {
                problem = "not a program of its stage";
            } else if (table == nullptr || table->constantCount() < 1) {
                problem = "no constant table with a constant";
            } else if (limits == nullptr || !limits->overLimits(countShaderProgram(bytes)).empty()) {
                problem = "over its profile";
            } else if (GlShaderTranslation::translate(bytes, &error) == nullptr) {
                problem = "not translatable: " + error;
            }
        }
        if (!problem.empty() && ++failures <= 10) {
            ADD_FAILURE() << key.key << ": " << problem;
        }
    }
    EXPECT_EQ(failures, 0);
}

// A vertex of the model surfaces' programs: position, normal, coordinates,
// binormal and the skinning data.
struct SurfaceVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float bx, by, bz;
    uint8_t indices[4];
    float weights[4];
};
static_assert(sizeof(SurfaceVertex) == 64);

constexpr int32_t LEFT_X = 160;
constexpr int32_t RIGHT_X = 480;
constexpr int32_t MIDDLE_Y = 240;

class DefaultShaderPixels : public test::GlDeviceTest {
public:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        ASSERT_TRUE(device);
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
        const std::vector<GfxVertexElement> elements {
            {0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
            {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
            {0, 24, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0},
            {0, 32, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_BINORMAL, 0},
            {0, 44, GFX_DECLTYPE_UBYTE4, 0, GFX_DECLUSAGE_BLENDINDICES, 0},
            {0, 48, GFX_DECLTYPE_FLOAT4, 0, GFX_DECLUSAGE_BLENDWEIGHT, 0},
        };
        ASSERT_EQ(device->createVertexDeclaration(elements, &surfaceDeclaration), GFX_OK);
        ASSERT_EQ(device->createVertexBuffer(4 * sizeof(SurfaceVertex), GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY,
                      GFX_POOL_DEFAULT, &surfaceBuffer),
            GFX_OK);
        for (int32_t stage = 0; stage < 2; ++stage) {
            EXPECT_EQ(device->setSamplerState(stage, GFX_SAMP_MINFILTER, GFX_TEXF_POINT), GFX_OK);
            EXPECT_EQ(device->setSamplerState(stage, GFX_SAMP_MAGFILTER, GFX_TEXF_POINT), GFX_OK);
        }
    }

    void TearDown() override
    {
        surfaceBuffer.reset();
        surfaceDeclaration.reset();
        vertexShaders.clear();
        pixelShaders.clear();
        GlDeviceTest::TearDown();
    }

    // The package's program of `key`, made current; its constant table.
    const GfxConstantTable* useVertex(const std::string& key)
    {
        std::unique_ptr<GfxVertexShader>& shader = vertexShaders[key];
        EXPECT_EQ(device->createVertexShader(programBytes(key), &shader), GFX_OK) << key;
        EXPECT_EQ(device->setVertexShader(shader.get()), GFX_OK);
        return tableOf(key);
    }

    const GfxConstantTable* usePixel(const std::string& key)
    {
        std::unique_ptr<GfxPixelShader>& shader = pixelShaders[key];
        EXPECT_EQ(device->createPixelShader(programBytes(key), &shader), GFX_OK) << key;
        EXPECT_EQ(device->setPixelShader(shader.get()), GFX_OK);
        return tableOf(key);
    }

    const GfxConstantTable* tableOf(const std::string& key)
    {
        std::unique_ptr<GfxConstantTable>& table = tables[key];
        table = GfxConstantTable::read(programBytes(key), key);
        EXPECT_NE(table, nullptr) << key;
        return table.get();
    }

    void setVector(const GfxConstantTable* table, const char* name, std::array<float, 4> value)
    {
        ASSERT_NE(table, nullptr);
        const GfxConstantHandle handle = table->constantByName({}, name);
        ASSERT_TRUE(handle) << name;
        GfxDeviceConstantSink sink(*device);
        EXPECT_TRUE(table->setVector(sink, handle, value.data())) << name;
    }

    void setMatrix(const GfxConstantTable* table, const char* name, const GfxMatrix& matrix)
    {
        ASSERT_NE(table, nullptr);
        GfxDeviceConstantSink sink(*device);
        EXPECT_TRUE(table->setMatrix(sink, table->constantByName({}, name), matrix.m.data())) << name;
    }

    void bindTexture(const GfxConstantTable* table, const char* name, GfxTexture* texture)
    {
        ASSERT_NE(table, nullptr);
        const int32_t stage = table->samplerIndex(table->constantByName({}, name));
        ASSERT_GE(stage, 0) << name;
        EXPECT_EQ(device->setTexture(stage, texture), GFX_OK);
    }

    // A texture of `width` x `height` texels, each given by `texel`(x, y).
    template <typename Texel>
    std::unique_ptr<GfxTexture> texture(int32_t width, int32_t height, Texel texel)
    {
        std::unique_ptr<GfxTexture> result;
        EXPECT_EQ(device->createTexture(width, height, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &result), GFX_OK);
        GfxLockedRect locked;
        EXPECT_EQ(result->lockRect(0, &locked, nullptr, 0), GFX_OK);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t argb = texel(x, y);
                std::memcpy(locked.bits + y * locked.pitch + x * 4, &argb, 4);
            }
        }
        EXPECT_EQ(result->unlockRect(0), GFX_OK);
        return result;
    }

    // The whole view, in the plane z = 0.5 facing the eye (normal -z,
    // binormal +y), with coordinates 0..1 from the top left; every vertex
    // weighs bones 3 and 7 equally.
    void drawSurface()
    {
        const SurfaceVertex strip[] = {
            {-1, 1, 0.5f, 0, 0, -1, 0, 0, 0, 1, 0, {3, 7, 0, 0}, {0.5f, 0.5f, 0, 0}},
            {1, 1, 0.5f, 0, 0, -1, 1, 0, 0, 1, 0, {3, 7, 0, 0}, {0.5f, 0.5f, 0, 0}},
            {-1, -1, 0.5f, 0, 0, -1, 0, 1, 0, 1, 0, {3, 7, 0, 0}, {0.5f, 0.5f, 0, 0}},
            {1, -1, 0.5f, 0, 0, -1, 1, 1, 0, 1, 0, {3, 7, 0, 0}, {0.5f, 0.5f, 0, 0}},
        };
        void* data = nullptr;
        ASSERT_EQ(surfaceBuffer->lock(0, sizeof(strip), &data, GFX_LOCK_DISCARD), GFX_OK);
        std::memcpy(data, strip, sizeof(strip));
        ASSERT_EQ(surfaceBuffer->unlock(), GFX_OK);
        ASSERT_EQ(device->setVertexDeclaration(surfaceDeclaration.get()), GFX_OK);
        ASSERT_EQ(device->setStreamSource(0, surfaceBuffer.get(), 0, sizeof(SurfaceVertex)), GFX_OK);
        ASSERT_EQ(device->beginScene(), GFX_OK);
        EXPECT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);
        ASSERT_EQ(device->endScene(), GFX_OK);
    }

    // The constants every model surface program reads, with positions given
    // in clip space.
    void surfaceConstants(const GfxConstantTable* vertex)
    {
        setMatrix(vertex, "mWorldViewProjection", GfxMatrix());
        setVector(vertex, "vTT0", {1, 1, 0, 0});
    }

    std::unique_ptr<GfxVertexDeclaration> surfaceDeclaration;
    std::unique_ptr<GfxVertexBuffer> surfaceBuffer;
    std::map<std::string, std::unique_ptr<GfxVertexShader>> vertexShaders;
    std::map<std::string, std::unique_ptr<GfxPixelShader>> pixelShaders;
    std::map<std::string, std::unique_ptr<GfxConstantTable>> tables;
};

// Left half red, right half blue.
uint32_t halves(int32_t x, int32_t)
{
    return x == 0 ? 0xFFFF0000u : 0xFF0000FFu;
}

TEST_F(DefaultShaderPixels, AnAmbientBaseKeyShowsItsTexture)
{
    surfaceConstants(useVertex("vs_2_0vs-dyn20-[B]"));
    const GfxConstantTable* pixel = usePixel("ps_2_0ps-dyn20[B]");
    setVector(pixel, "vColorAmbient", {1, 1, 1, 1});
    const auto picture = texture(2, 1, halves);
    bindTexture(pixel, "sDiffuseMap", picture.get());
    drawSurface();
    EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(LEFT_X, MIDDLE_Y), 0xFFFF0000u);
    EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(RIGHT_X, MIDDLE_Y), 0xFF0000FFu);

    // The ambient colour tints it, and its alpha is the output's.
    setVector(pixel, "vColorAmbient", {0.5f, 1, 1, 0.5f});
    drawSurface();
    EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(LEFT_X, MIDDLE_Y), 0x80800000u);
}

TEST_F(DefaultShaderPixels, APointLitKeyIsBrighterOnTheLitSide)
{
    // The light one unit to the left of the view's middle, in the eye's
    // plane; N.L at x = -0.5 and x = 0.5 of the plane z = 0.5 (normal -z)
    // is 0.5 / |(-0.5, 0, -0.5)| and 0.5 / |(-1.5, 0, -0.5)|. With
    // attenuation the light falls off as 1 - |d|^2, d the offset from the
    // light times vInvLightRadius (0.5): 0.875 on the left, 0.375 on the right.
    struct Case {
        const char* vertexKey;
        const char* pixelKey;
        float leftFactor;
        float rightFactor;
    };
    const Case cases[] = {
        {"vs_2_0vs-dyn20-+P", "ps_2_0ps-dyn20+P", 1.0f, 1.0f},
        {"vs_2_0vs-dyn20-+P+A", "ps_2_0ps-dyn20+P+A", 0.875f, 0.375f},
    };
    const auto white = texture(1, 1, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    for (const Case& c : cases) {
        const GfxConstantTable* vertex = useVertex(c.vertexKey);
        surfaceConstants(vertex);
        setVector(vertex, "vObjectSpaceLightPos", {-1, 0, 0, 1});
        if (vertex->constantByName({}, "vInvLightRadius")) {
            setVector(vertex, "vInvLightRadius", {0.5f, 0, 0, 0});
        }
        const GfxConstantTable* pixel = usePixel(c.pixelKey);
        setVector(pixel, "vColorAmbient", {0, 0, 0, 1});
        setVector(pixel, "vColorLightDiffuse", {1, 1, 1, 1});
        bindTexture(pixel, "sDiffuseMap", white.get());
        drawSurface();
        const auto level = [](float dx, float factor) {
            return static_cast<int>(std::lround(255.0 * factor * 0.5 / std::sqrt(dx * dx + 0.25)));
        };
        const auto left = static_cast<int>(this->pixel(LEFT_X, MIDDLE_Y) & 0xFF);
        const auto right = static_cast<int>(this->pixel(RIGHT_X, MIDDLE_Y) & 0xFF);
        EXPECT_GT(left, right + 60) << c.pixelKey;
        EXPECT_NEAR(left, level(0.5f, c.leftFactor), 4) << c.pixelKey;
        EXPECT_NEAR(right, level(1.5f, c.rightFactor), 4) << c.pixelKey;
    }
}

// With the eye at the light the halfway vector is the light's direction, so
// a specular term of gloss g shows saturate(N.L)^g, in the colour of the light's
// specular times the material's, over a black surface.
TEST_F(DefaultShaderPixels, ASpecularKeyAddsTheHighlight)
{
    const auto black = texture(1, 1, [](int32_t, int32_t) { return 0xFF000000u; });
    const GfxConstantTable* vertex = useVertex("vs_2_0vs-dyn20-+PS");
    surfaceConstants(vertex);
    setVector(vertex, "vObjectSpaceLightPos", {-1, 0, 0, 1});
    setVector(vertex, "vObjectSpaceEyePos", {-1, 0, 0, 1});
    const GfxConstantTable* pixel = usePixel("ps_2_0ps-dyn20+PS");
    setVector(pixel, "vColorAmbient", {0, 0, 0, 1});
    setVector(pixel, "vColorLightDiffuse", {1, 1, 1, 1});
    setVector(pixel, "vColorLightSpecular", {1, 1, 0.5f, 1});
    setVector(pixel, "vColorSpecular", {1, 0.5f, 1, 1});
    bindTexture(pixel, "sDiffuseMap", black.get());
    for (const float gloss : {1.0f, 4.0f}) {
        setVector(pixel, "vLightGloss", {gloss, 0, 0, 0});
        drawSurface();
        using Point = std::pair<int32_t, float>; // a pixel and the light's distance along x
        for (const auto& [x, dx] : {Point {LEFT_X, 0.5f}, Point {RIGHT_X, 1.5f}}) {
            const double highlight = std::pow(0.5 / std::sqrt(dx * dx + 0.25), gloss);
            const uint32_t red = static_cast<uint32_t>(std::lround(255.0 * highlight));
            const uint32_t half = static_cast<uint32_t>(std::lround(127.5 * highlight));
            EXPECT_PRED_FORMAT2(test::rgbNear, this->pixel(x, MIDDLE_Y), 0xFF000000u | red << 16 | half << 8 | half)
                << "gloss " << gloss << " at x " << x;
        }
    }
}

// A flat compressed normal map (x in alpha, y in green, both 0.5) lights
// the surface as its own normal does: the tangent frame and the rebuilt z.
TEST_F(DefaultShaderPixels, AFlatNormalMapLightsLikeTheVertexNormal)
{
    const auto white = texture(1, 1, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    const auto flat = texture(1, 1, [](int32_t, int32_t) { return 0x80008000u; });
    std::map<std::string, std::vector<uint32_t>> seen;
    using KeyPair = std::pair<std::string, std::string>;
    for (const auto& [vertexKey, pixelKey] :
        {KeyPair {"vs_2_0vs-dyn20-+P", "ps_2_0ps-dyn20+P"}, KeyPair {"vs_2_0vs-dyn20-+PN", "ps_2_0ps-dyn20+PN"}}) {
        const GfxConstantTable* vertex = useVertex(vertexKey);
        surfaceConstants(vertex);
        setVector(vertex, "vObjectSpaceLightPos", {-1, 0.5f, 0, 1});
        const GfxConstantTable* pixel = usePixel(pixelKey);
        setVector(pixel, "vColorAmbient", {0, 0, 0, 1});
        setVector(pixel, "vColorLightDiffuse", {1, 1, 1, 1});
        bindTexture(pixel, "sDiffuseMap", white.get());
        if (pixel->constantByName({}, "sNormalMap")) {
            bindTexture(pixel, "sNormalMap", flat.get());
        }
        drawSurface();
        for (const int32_t x : {40, LEFT_X, 320, RIGHT_X, 600}) {
            seen[pixelKey].push_back(this->pixel(x, MIDDLE_Y) & 0xFF);
        }
    }
    const std::vector<uint32_t>& plain = seen["ps_2_0ps-dyn20+P"];
    const std::vector<uint32_t>& mapped = seen["ps_2_0ps-dyn20+PN"];
    ASSERT_EQ(plain.size(), mapped.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_NEAR(static_cast<int>(mapped[i]), static_cast<int>(plain[i]), 3) << "point " << i;
    }
    EXPECT_GT(plain.front(), plain.back() + 60) << "lit from the left";
}

// The depth of field in alpha: 0.5 at the focus plane, less before it and
// more behind it, by the distances vTT0 gives. The surface lies at clip w 1.
TEST_F(DefaultShaderPixels, TheDepthKeyWritesTheDepthOfFieldInAlpha)
{
    surfaceConstants(useVertex("vs_2_0vs-dyn20--DoF"));
    const GfxConstantTable* pixel = usePixel("ps_2_0ps-dyn20-DoF");
    struct Case {
        std::array<float, 4> focus; // 1 / (focus - near), focus, 1 / (far - focus)
        uint32_t alpha;
        const char* what;
    };
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f, 0}, 128, "in focus"},
        {{1.0f / 3.0f, 3.0f, 1.0f, 0}, 42, "two thirds of the way to the near plane"},
        {{1.0f, 0.5f, 1.0f, 0}, 191, "halfway to the far plane"},
        {{1.0f, 0.25f, 0.25f, 0}, 151, "0.75 behind the focus of a far range of 4: 0.5 + 0.5 * 0.1875"},
        {{1.0f, 0.0f, 4.0f, 0}, 255, "beyond the far plane"},
    };
    for (const Case& c : cases) {
        setVector(pixel, "vTT0", c.focus);
        setVector(pixel, "vTT1", {0, 0, 0, 0});
        drawSurface();
        EXPECT_NEAR(static_cast<int>(this->pixel(LEFT_X, MIDDLE_Y) >> 24), static_cast<int>(c.alpha), 2) << c.what;
    }
}

TEST_F(DefaultShaderPixels, SkyLayerProgramsFollowTheirTable)
{
    // t1 = (0.8, 0.4, 0.2, 0.5) from sDiffuseMap, t2 or t3 = (0.2, 0.6, 1.0, 0.25) from sLightMap.
    const auto first = texture(1, 1, [](int32_t, int32_t) { return 0x80CC6633u; });
    const auto second = texture(1, 1, [](int32_t, int32_t) { return 0x403399FFu; });
    const GfxConstantTable* vertex = useVertex("vs_2_0VS_OPS3");
    setMatrix(vertex, "mWorldViewProjection", GfxMatrix());
    for (const char* transform : {"vTT0", "vTT1", "vTT2"}) {
        setVector(vertex, transform, {1, 1, 0, 0});
    }
    const std::array<float, 4> ambient {0.5f, 1.0f, 1.0f, 1.0f};
    const std::array<float, 4> diffuse {1.0f, 0.5f, 0.5f, 1.0f};
    const std::array<float, 4> specular {0.0f, 1.0f, 0.0f, 1.0f};
    const std::array<float, 4> t1 {0.8f, 0.4f, 0.2f, 0.5f};
    const std::array<float, 4> t2 {0.2f, 0.6f, 1.0f, 0.25f};
    using Colour = std::array<float, 4>;
    const auto mul = [](const Colour& a, const Colour& b) {
        return Colour {a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3] * b[3]};
    };
    const auto scale = [](float f, const Colour& a) { return Colour {f * a[0], f * a[1], f * a[2], f * a[3]}; };
    const auto add = [](const Colour& a, const Colour& b) {
        return Colour {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
    };
    const auto lerp = [&](const Colour& a, const Colour& b, float f) { return add(scale(1 - f, a), scale(f, b)); };
    struct Case {
        const char* key;
        Colour expected;
    };
    // 25 reads t2 from sDiffuseMap too, and t3 from sLightMap.
    const Case cases[] = {
        {"ps_2_0PS_OPS_RGB1", mul(t1, ambient)},
        {"ps_2_0PS_OPS_A1", scale(t1[3], ambient)},
        {"ps_2_0PS_OPS_RGB1_ADD_A2", add(mul(t1, ambient), scale(t2[3], diffuse))},
        {"ps_2_0PS_OPS_RGB1_LERP_RGB2", lerp(mul(t1, ambient), mul(t2, diffuse), t2[3])},
        {"ps_2_0PS_OPS_A1_LERP_RGB2", lerp(scale(t1[3], ambient), mul(t2, diffuse), t2[3])},
        {"ps_2_0PS_OPS_RGB1_ADD_A2_LERP_RGB3",
            lerp(add(mul(t1, ambient), scale(t1[3], diffuse)), mul(t2, specular), t2[3])},
    };
    for (const Case& c : cases) {
        const GfxConstantTable* pixel = usePixel(c.key);
        setVector(pixel, "vColorAmbient", ambient);
        if (pixel->constantByName({}, "vColorDiffuse")) {
            setVector(pixel, "vColorDiffuse", diffuse);
        }
        if (pixel->constantByName({}, "vColorSpecular")) {
            setVector(pixel, "vColorSpecular", specular);
        }
        bindTexture(pixel, "sDiffuseMap", first.get());
        if (pixel->constantByName({}, "sLightMap")) {
            bindTexture(pixel, "sLightMap", second.get());
        }
        drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
        uint32_t expected = 0;
        for (int32_t channel = 0; channel < 4; ++channel) {
            const float value = std::clamp(c.expected[static_cast<size_t>(channel)], 0.0f, 1.0f);
            const uint32_t byte = static_cast<uint32_t>(std::lround(value * 255.0f));
            expected |= byte << (channel == 3 ? 24 : 16 - 8 * channel);
        }
        EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(LEFT_X, MIDDLE_Y), expected) << c.key;
    }
}

// Water shows its own texture: the bare river shows it times the ambient
// colour, with its alpha times the diffuse alpha; the mirror reflection adds
// the mirror times the environment colour. The wave map only shapes the
// surface, so its colour shows nowhere.
TEST_F(DefaultShaderPixels, WaterShowsItsOwnTextureAndItsMirror)
{
    const GfxConstantTable* vertex = useVertex("vs_2_0vs-water20-river-[B]");
    surfaceConstants(vertex);
    setVector(vertex, "fTime", {1.5f, 2.25f, 0.667f, 0});
    setVector(vertex, "vWaveOffset", {0.1f, 0.2f, 0, 0});
    setVector(vertex, "vTT1", {1, 1, 0, 0});
    const auto sea = texture(1, 1, [](int32_t, int32_t) { return 0xC02060A0u; });
    const auto waves = texture(1, 1, [](int32_t, int32_t) { return 0xFF80FF80u; });
    const auto mirror = texture(1, 1, [](int32_t, int32_t) { return 0xFF2060A0u; });
    struct Case {
        const char* key;
        uint32_t expected;
    };
    // The sea (0.125, 0.375, 0.627, 0.75) times the ambient colour (0.5, 0.5,
    // 1, 0.5); the mirror (0.125, 0.375, 0.627) times (1, 0.5, 0.25) on top.
    const Case cases[] = {
        {"ps_2_0ps-water20-river", 0x601030A0u},
        {"ps_2_0ps-water20-river[B]", 0x603060C8u},
    };
    for (const Case& c : cases) {
        const GfxConstantTable* pixel = usePixel(c.key);
        setVector(pixel, "vColorAmbient", {0.5f, 0.5f, 1.0f, 0.5f});
        bindTexture(pixel, "sDiffuseMap", sea.get());
        bindTexture(pixel, "sLightMap", waves.get());
        if (pixel->constantByName({}, "sSpecularMap")) {
            setVector(pixel, "vColorEnvironment", {1.0f, 0.5f, 0.25f, 1.0f});
            bindTexture(pixel, "sSpecularMap", mirror.get());
        }
        drawSurface();
        EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(LEFT_X, MIDDLE_Y), c.expected) << c.key;
    }
}

// The mirror is drawn by the camera turned upright below the water: it
// holds the reflection upside down. The water's mirror term reads, at each
// pixel, the mirror's texel of the same column and the mirrored row (the
// row the upright camera saw the reflected ray in), whatever the surface's
// depth. The mirror is a texel checker the size of the screen, its
// quadrants red, green, blue and white, filtered linearly as the passes bind
// it: a pixel that met its texel off centre would show a mix of neighbours,
// an unflipped or shifted mapping another quadrant's colour. The surface
// leans away (its clip w grows upwards), so the projective divide counts too.
TEST_F(DefaultShaderPixels, TheWatersMirrorTermReadsTheTexelUnderEachPixel)
{
    const auto quadrant = [](int32_t x, int32_t y) {
        const bool right = x >= WIDTH / 2;
        const bool bottom = y >= HEIGHT / 2;
        return bottom ? (right ? 0xFFFFFFFFu : 0xFF0000FFu) : (right ? 0xFF00FF00u : 0xFFFF0000u);
    };
    const auto checker = [&](int32_t x, int32_t y) { return (x + y) % 2 == 0 ? quadrant(x, y) : 0xFF000000u; };
    const auto mirror = texture(WIDTH, HEIGHT, checker);
    const auto white = texture(1, 1, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    const auto flat = texture(1, 1, [](int32_t, int32_t) { return 0xFF808080u; });

    const GfxConstantTable* vertex = useVertex("vs_2_0vs-water20-river-[B]");
    GfxMatrix leaning; // clip w = 1 + y / 2, clip z = w / 2
    leaning.at(1, 3) = 0.5f;
    leaning.at(2, 2) = 0.0f;
    leaning.at(1, 2) = 0.25f;
    leaning.at(3, 2) = 0.5f;
    setMatrix(vertex, "mWorldViewProjection", leaning);
    setVector(vertex, "vTT0", {1, 1, 0, 0});
    setVector(vertex, "fTime", {0, 0, 0, 0});
    setVector(vertex, "vWaveOffset", {0, 0, 0, 0});
    setVector(vertex, "vTT1", {static_cast<float>(WIDTH), static_cast<float>(HEIGHT), 0, 0});
    const GfxConstantTable* pixel = usePixel("ps_2_0ps-water20-river[B]");
    setVector(pixel, "vColorAmbient", {0, 0, 0, 1});
    setVector(pixel, "vColorEnvironment", {1, 1, 1, 1});
    bindTexture(pixel, "sDiffuseMap", white.get());
    bindTexture(pixel, "sLightMap", flat.get());
    bindTexture(pixel, "sSpecularMap", mirror.get());
    const int32_t mirrorStage = pixel->samplerIndex(pixel->constantByName({}, "sSpecularMap"));
    EXPECT_EQ(device->setSamplerState(mirrorStage, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR), GFX_OK);
    EXPECT_EQ(device->setSamplerState(mirrorStage, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR), GFX_OK);
    drawSurface();

    // Two neighbouring pixels in each quadrant, one on a coloured texel and
    // one on a black one; the top rows lie where the surface is farthest.
    const std::array<std::pair<int32_t, int32_t>, 8> points {
        {{160, 120}, {161, 120}, {480, 101}, {480, 102}, {100, 400}, {101, 400}, {600, 301}, {600, 302}}};
    for (const auto& [x, y] : points) {
        const uint32_t seen = this->pixel(x, y);
        const uint32_t texel = checker(x, HEIGHT - y);
        // A little of the neighbours is allowed: the waves' flat slope is
        // 0x80, a hair off level.
        for (const int32_t shift : {16, 8, 0}) {
            const int channel = static_cast<int>((seen >> shift) & 0xFF);
            const int expected = static_cast<int>((texel >> shift) & 0xFF);
            EXPECT_NEAR(channel, expected, 24) << "pixel " << x << ", " << y << " channel at bit " << shift
                                               << ": seen " << std::hex << seen << ", texel " << texel;
        }
    }
}

TEST_F(DefaultShaderPixels, ASkinnedKeyWithIdentityBonesEqualsItsUnskinnedTwin)
{
    const auto checker = texture(8, 8, [](int32_t x, int32_t y) {
        return (x + y) % 2 == 0 ? 0xFFE0C040u : 0xFF2040A0u;
    });
    const std::array<std::pair<int32_t, int32_t>, 6> points {
        {{35, 25}, {115, 25}, {300, 230}, {330, 250}, {600, 420}, {630, 470}}};
    std::map<std::string, std::vector<uint32_t>> seen;
    for (const char* key : {"vs_2_0vs-dyn20-[B]", "vs_2_0vs-dyn20-2[B]"}) {
        const GfxConstantTable* vertex = useVertex(key);
        surfaceConstants(vertex);
        if (vertex->constantByName({}, "mBones")) {
            std::vector<float> bones;
            for (int32_t bone = 0; bone < 78; ++bone) {
                const GfxMatrix identity;
                bones.insert(bones.end(), identity.m.begin(), identity.m.end());
            }
            GfxDeviceConstantSink sink(*device);
            EXPECT_TRUE(vertex->setMatrixArray(sink, vertex->constantByName({}, "mBones"), bones.data(), 78));
        }
        const GfxConstantTable* pixel = usePixel("ps_2_0ps-dyn20[B]");
        setVector(pixel, "vColorAmbient", {1, 1, 1, 1});
        bindTexture(pixel, "sDiffuseMap", checker.get());
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
        drawSurface();
        for (const auto& [x, y] : points) {
            seen[key].push_back(this->pixel(x, y));
        }
    }
    EXPECT_EQ(seen["vs_2_0vs-dyn20-[B]"], seen["vs_2_0vs-dyn20-2[B]"]);
    EXPECT_NE(seen["vs_2_0vs-dyn20-[B]"][0], seen["vs_2_0vs-dyn20-[B]"][1]) << "the checker shows";
}

TEST_F(DefaultShaderPixels, ASkinnedKeyMovesByItsWeightedBones)
{
    const GfxConstantTable* vertex = useVertex("vs_2_0vs-dyn20-2[B]");
    surfaceConstants(vertex);
    // Bone 7 moves one unit right, bone 3 stays: weighed half and half, the
    // surface moves half a unit, so its left quarter shows the clear colour.
    std::vector<float> bones;
    for (int32_t bone = 0; bone < 78; ++bone) {
        GfxMatrix matrix;
        if (bone == 7) {
            matrix.at(3, 0) = 1.0f;
        }
        bones.insert(bones.end(), matrix.m.begin(), matrix.m.end());
    }
    GfxDeviceConstantSink sink(*device);
    EXPECT_TRUE(vertex->setMatrixArray(sink, vertex->constantByName({}, "mBones"), bones.data(), 78));
    const GfxConstantTable* pixel = usePixel("ps_2_0ps-dyn20[B]");
    setVector(pixel, "vColorAmbient", {1, 1, 1, 1});
    const auto white = texture(1, 1, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    bindTexture(pixel, "sDiffuseMap", white.get());
    drawSurface();
    EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(80, MIDDLE_Y), 0xFF000000u);
    EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(240, MIDDLE_Y), 0xFFFFFFFFu);
}

// Skinned programs take long to link on the software rasterizer: one pair in
// 32 is skinned, by 1 to 4 bones in turn.
int32_t skinnedBones(size_t pair)
{
    return pair % 32 == 0 ? static_cast<int32_t>(pair / 32 % 4) + 1 : 0;
}

// The programs drawn in pairs, by family: each pixel program of the model
// surfaces and the water with a vertex program of the same flags (waving and
// skinned in turn), each vertex-debug program, and each program of the post
// passes and of the screen effects with a partner.
enum class ProgramFamily { SURFACES, WATER, WATER_NORMAL, VERTEX_DEBUG, POST_PASSES, SCREEN_EFFECTS };

struct ProgramPair {
    std::string vertexKey;
    std::string pixelKey;
    ProgramFamily family;
};

const std::vector<ProgramPair>& everyProgramPair()
{
    static const std::vector<ProgramPair> pairs = [] {
        std::vector<ProgramPair> result;
        MultyShaderDynamic20 dynamic;
        MultyShaderWater20 water;
        MultyShaderWaterNorm20 waterNormal;
        const ShaderProfileIndices pixelPass {PIXEL_PASS_VERTEX_PROFILE, PIXEL_PASS_PIXEL_PROFILE};
        for (bool more = dynamic.nextPixelPermutation(true, pixelPass); more;
             more = dynamic.nextPixelPermutation(false, pixelPass)) {
            // The vertex programs know no specular map: a map's pixel program
            // goes with the constant's vertex program.
            const std::string pixelKey = "ps_2_0" + dynamic.pixelShaderName();
            MultyShaderDynamic20::Setup& setup = dynamic.setup();
            const MultyShaderDynamic20::Setup saved = setup;
            setup.specular = std::min(setup.specular, 1);
            setup.bones = skinnedBones(result.size());
            setup.wave = static_cast<int32_t>(result.size() % 3);
            result.push_back({"vs_2_0" + dynamic.vertexShaderName(), pixelKey, ProgramFamily::SURFACES});
            setup = saved;
        }
        for (MultyShaderWater20* set : {&water, static_cast<MultyShaderWater20*>(&waterNormal)}) {
            const ProgramFamily family = set == &water ? ProgramFamily::WATER : ProgramFamily::WATER_NORMAL;
            for (bool more = set->nextPixelPermutation(true, pixelPass); more;
                 more = set->nextPixelPermutation(false, pixelPass)) {
                const std::string pixelKey = "ps_2_0" + set->pixelShaderName();
                MultyShaderWater20::Setup& setup = set->setup();
                const MultyShaderWater20::Setup saved = setup;
                setup.specular = std::min(setup.specular, 1);
                setup.bones = skinnedBones(result.size());
                setup.wave = static_cast<int32_t>(result.size() % 3);
                std::string vertexKey = "vs_2_0" + set->vertexShaderName();
                setup = saved;
                if (programBytes(vertexKey).empty()) {
                    vertexKey = "vs_2_0vs-water20-river-[B]"; // the bare river has no vertex twin
                }
                result.push_back({vertexKey, pixelKey, family});
            }
        }
        for (const ShaderPackageKey& key : listShaderPackageKeys()) {
            if (key.templateName == "f_vertex_debug_vs") {
                result.push_back({key.key, "ps_2_0ps-vd-vertexdebug", ProgramFamily::VERTEX_DEBUG});
            } else if (key.templateName == "f_20_hdr_ps") {
                result.push_back({"vs_2_0VS_HDR_plain", key.key, ProgramFamily::POST_PASSES});
            } else if (key.templateName == "f_20_hdr_vs") {
                result.push_back({key.key, "ps_2_0PS_OPS_C", ProgramFamily::POST_PASSES});
            } else if (key.templateName == "f_misc_11_ops_ps") {
                result.push_back({"vs_2_0VS_OPS3", key.key, ProgramFamily::SCREEN_EFFECTS});
            } else if (key.templateName == "f_misc_11_ops_vs") {
                result.push_back({key.key, "ps_2_0PS_OPS_C", ProgramFamily::SCREEN_EFFECTS});
            }
        }
        return result;
    }();
    return pairs;
}

// The pairs are drawn in shards of a family, each a test of its own, so no
// single test holds up a run that starts with an empty shader cache.
struct ProgramShard {
    const char* name;
    ProgramFamily family;
    int32_t part;
    int32_t parts;
};

void PrintTo(const ProgramShard& shard, std::ostream* out)
{
    *out << shard.name;
}

const ProgramShard PROGRAM_SHARDS[] = {
    {"Surfaces1of6", ProgramFamily::SURFACES, 0, 6},
    {"Surfaces2of6", ProgramFamily::SURFACES, 1, 6},
    {"Surfaces3of6", ProgramFamily::SURFACES, 2, 6},
    {"Surfaces4of6", ProgramFamily::SURFACES, 3, 6},
    {"Surfaces5of6", ProgramFamily::SURFACES, 4, 6},
    {"Surfaces6of6", ProgramFamily::SURFACES, 5, 6},
    {"Water", ProgramFamily::WATER, 0, 1},
    {"WaterNormal", ProgramFamily::WATER_NORMAL, 0, 1},
    {"VertexDebug", ProgramFamily::VERTEX_DEBUG, 0, 1},
    {"PostPasses", ProgramFamily::POST_PASSES, 0, 1},
    {"ScreenEffects", ProgramFamily::SCREEN_EFFECTS, 0, 1},
};

// Every pixel program of the surfaces and the water, and every program of
// the vertex-debug, post-pass and screen-effect templates, is in one of the
// shards: together they draw them all.
TEST(DefaultShaderPackage, TheDrawnPairsTakeInEveryProgramOfTheirFamilies)
{
    const std::vector<ProgramPair>& pairs = everyProgramPair();
    std::map<ProgramFamily, int32_t> perFamily;
    std::set<std::string> drawn;
    for (const ProgramPair& pair : pairs) {
        ++perFamily[pair.family];
        drawn.insert(pair.vertexKey);
        drawn.insert(pair.pixelKey);
    }
    EXPECT_EQ(perFamily[ProgramFamily::SURFACES], 1316);
    EXPECT_EQ(perFamily[ProgramFamily::WATER], 43);
    EXPECT_EQ(perFamily[ProgramFamily::WATER_NORMAL], 45);
    for (const ShaderPackageKey& key : listShaderPackageKeys()) {
        const bool mustBeDrawn = key.kind == ShaderPackageKey::KIND_PIXEL || key.templateName == "f_vertex_debug_vs"
            || key.templateName == "f_20_hdr_vs" || key.templateName == "f_misc_11_ops_vs";
        if (mustBeDrawn) {
            EXPECT_TRUE(drawn.contains(key.key)) << key.key;
        }
    }
    size_t sharded = 0;
    for (const ProgramShard& shard : PROGRAM_SHARDS) {
        for (size_t i = 0; i < pairs.size(); ++i)
            sharded += pairs[i].family == shard.family && static_cast<int32_t>(i % shard.parts) == shard.part;
    }
    EXPECT_EQ(sharded, pairs.size()) << "each pair in exactly one shard";
}

class DefaultShaderFamily : public DefaultShaderPixels, public ::testing::WithParamInterface<ProgramShard> {
public:
    void SetUp() override
    {
        // These tests show that every program compiles, links and draws, not
        // how fast it runs: without LLVM's optimisation passes the software
        // rasterizer builds its code for a draw in half the time. Read once,
        // when the driver starts, so only in a process that has not drawn yet.
        setenv("GALLIVM_PERF", "nopt", 0);
        DefaultShaderPixels::SetUp();
    }
};

TEST_P(DefaultShaderFamily, EachProgramDrawsWithAPartnerOfItsFlags)
{
    const ProgramShard& shard = GetParam();
    const std::vector<ProgramPair>& pairs = everyProgramPair();
    ASSERT_EQ(device->setVertexDeclaration(surfaceDeclaration.get()), GFX_OK);
    ASSERT_EQ(device->setStreamSource(0, surfaceBuffer.get(), 0, sizeof(SurfaceVertex)), GFX_OK);
    ASSERT_EQ(device->beginScene(), GFX_OK);
    int32_t failures = 0;
    int32_t drawnPairs = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].family != shard.family || static_cast<int32_t>(i % shard.parts) != shard.part)
            continue;
        const ProgramPair& pair = pairs[i];
        std::unique_ptr<GfxVertexShader> vertexShader;
        std::unique_ptr<GfxPixelShader> pixelShader;
        const bool drawn = device->createVertexShader(programBytes(pair.vertexKey), &vertexShader) == GFX_OK
            && device->createPixelShader(programBytes(pair.pixelKey), &pixelShader) == GFX_OK
            && device->setVertexShader(vertexShader.get()) == GFX_OK
            && device->setPixelShader(pixelShader.get()) == GFX_OK
            && device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2) == GFX_OK;
        if (!drawn && ++failures <= 10) {
            ADD_FAILURE() << pair.vertexKey << " with " << pair.pixelKey << ": " << log.lastText();
        }
        ++drawnPairs;
        EXPECT_EQ(device->setVertexShader(nullptr), GFX_OK);
        EXPECT_EQ(device->setPixelShader(nullptr), GFX_OK);
    }
    ASSERT_EQ(device->endScene(), GFX_OK);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(drawnPairs, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, DefaultShaderFamily, ::testing::ValuesIn(PROGRAM_SHARDS),
                         [](const ::testing::TestParamInfo<ProgramShard>& shard) { return std::string(shard.param.name); });

TEST_F(DefaultShaderPixels, TheBlurOfALineIsTheGaussianProfile)
{
    // A white line one texel wide in the middle of 64 black columns; each
    // texel covers ten pixels of the view.
    constexpr int32_t COLUMNS = 64;
    constexpr int32_t LINE = 32;
    const auto line = texture(COLUMNS, 1, [](int32_t x, int32_t) { return x == LINE ? 0xFFFFFFFFu : 0xFF000000u; });
    setMatrix(useVertex("vs_2_0VS_HDR_plain"), "mWorldViewProjection", GfxMatrix());
    const GfxConstantTable* pixel = usePixel("ps_2_aPS_HDR_blur");
    bindTexture(pixel, "sDiffuseMap", line.get());

    // The kernel the blur pass builds: taps at 0, +-1, +-3 ... +-11 texels
    // along x, weights g(k) of sigma 3, normalised.
    const float sigma = 3.0f;
    const auto g = [sigma](int32_t k) {
        return 2.0f / std::sqrt(sigma * sigma * 6.2831855f) * std::exp(-(k * k) / (2.0f * sigma * sigma));
    };
    std::array<float, 13 * 4> kernel {};
    std::map<int32_t, float> weightAt; // tap offset in texels -> weight
    float sum = g(0);
    kernel[2] = g(0);
    for (int32_t m = 1; 2 * m - 1 < 13; ++m) {
        const int32_t k = 2 * m - 1;
        for (const int32_t sign : {1, -1}) {
            const size_t entry = static_cast<size_t>(sign > 0 ? 2 * m - 1 : 2 * m);
            kernel[entry * 4] = static_cast<float>(sign * k) / COLUMNS;
            kernel[entry * 4 + 2] = g(k);
            sum += g(k);
        }
    }
    for (size_t entry = 0; entry < 13; ++entry) {
        kernel[entry * 4 + 2] /= sum;
        weightAt[static_cast<int32_t>(std::lround(kernel[entry * 4] * COLUMNS))] = kernel[entry * 4 + 2];
    }
    GfxDeviceConstantSink sink(*device);
    ASSERT_TRUE(pixel->setVectorArray(sink, pixel->constantByName({}, "GaussianFilter"), kernel.data(), 13));
    test::TestVertex strip[] = {
        {-1, 1, 0.5f, 0xFFFFFFFF, 0, 0}, {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
        {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1}, {1, -1, 0.5f, 0xFFFFFFFF, 1, 1}};
    drawVertices(strip, 4, GFX_PRIMITIVE_TRIANGLESTRIP, 2);

    // Column c reads the line through the tap at LINE - c.
    for (int32_t column = LINE - 12; column <= LINE + 12; ++column) {
        const auto found = weightAt.find(LINE - column);
        const float weight = found != weightAt.end() ? found->second : 0.0f;
        const auto level = static_cast<uint32_t>(std::lround(weight * 255.0f));
        EXPECT_PRED_FORMAT2(test::rgbNear, this->pixel(column * 10 + 5, MIDDLE_Y), 0xFF000000u | level * 0x010101u)
            << "column " << column;
    }
}

// The bright pass and the depth-of-field composite compute what the passes
// state, here over sources of one colour each.
TEST_F(DefaultShaderPixels, TheBrightPassAndTheDepthOfFieldComposite)
{
    setMatrix(useVertex("vs_2_0VS_HDR_plain"), "mWorldViewProjection", GfxMatrix());
    const auto colourOf = [](std::array<float, 4> c) {
        uint32_t argb = 0;
        for (int32_t channel = 0; channel < 4; ++channel) {
            const auto byte = static_cast<uint32_t>(std::lround(std::clamp(c[static_cast<size_t>(channel)], 0.0f, 1.0f)
                * 255.0f));
            argb |= byte << (channel == 3 ? 24 : 16 - 8 * channel);
        }
        return argb;
    };

    // p = 0.8^2 + 0.6^2 + 0.4^2 = 1.16; f = (p - 0.5) / (1 + p - 0.5); rgb * f * 2.
    const GfxConstantTable* bright = usePixel("ps_2_aPS_HDR_bright");
    const auto source = texture(1, 1, [](int32_t, int32_t) { return 0x80CC9966u; });
    bindTexture(bright, "sDiffuseMap", source.get());
    setVector(bright, "vTT0", {0.5f, 1.0f, 2.0f, 0.0f});
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    const float p = 0.8f * 0.8f + 0.6f * 0.6f + 0.4f * 0.4f;
    const float f = (p - 0.5f) / (1.0f + p - 0.5f) * 2.0f;
    EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(LEFT_X, MIDDLE_Y),
        colourOf({0.8f * f, 0.6f * f, 0.4f * f, 128.0f / 255.0f}));

    // Every tap of a source of one depth d reads lerp(full, blurred, |2d - 1|).
    const auto blurred = texture(1, 1, [](int32_t, int32_t) { return 0xFF2040E0u; });
    struct Case {
        uint32_t alpha;
        float mix;
        const char* what;
    };
    const Case cases[] = {
        {0x80, 1.0f / 255.0f, "in focus: the full picture"},
        {0xFF, 1.0f, "far out of focus: the blurred picture"},
        {0x00, 1.0f, "near out of focus: the blurred picture"},
        {0xC0, 128.0f / 255.0f, "between"},
    };
    const GfxConstantTable* dof = usePixel("ps_2_aPS_HDR_PoissonDOF");
    bindTexture(dof, "sLightMap", blurred.get());
    for (const Case& c : cases) {
        const auto full = texture(1, 1, [&c](int32_t, int32_t) { return c.alpha << 24 | 0xE08020u; });
        bindTexture(dof, "sDiffuseMap", full.get());
        drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
        const float b = c.mix;
        const auto mixed = [b](float from, float to) { return from + (to - from) * b; };
        EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(LEFT_X, MIDDLE_Y),
            colourOf({mixed(0xE0 / 255.0f, 0x20 / 255.0f), mixed(0x80 / 255.0f, 0x40 / 255.0f),
                mixed(0x20 / 255.0f, 0xE0 / 255.0f), 1.0f}))
            << c.what;
    }

    const GfxConstantTable* debug = usePixel("ps_2_aPS_HDR_PoissonDOF_Debug");
    bindTexture(debug, "sDiffuseMap", source.get());
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(LEFT_X, MIDDLE_Y), 0xFF808080u) << "the depth as grey";
}

TEST_F(DefaultShaderPixels, TheRainMapWritesTheHeightInBase255AndNeverBlack)
{
    const GfxConstantTable* vertex = useVertex("vs_2_0VS_RAINMAP");
    setMatrix(vertex, "mWorldViewProjection", GfxMatrix());
    usePixel("ps_2_0PS_RAINMAP");
    struct Case {
        float height;
        float base;
        uint32_t expected;
        const char* what;
    };
    const Case cases[] = {
        {2.5f, 0.0f, 0xFF0009CDu, "2,500 thousandths: 9 * 255 + 205"},
        {70.0f, 0.0f, 0xFF011382u, "70,000: 65,025 + 19 * 255 + 130"},
        {0.5f, 1.0f, 0xFF000001u, "below the base: the least value, never black"},
    };
    for (const Case& c : cases) {
        // Every vertex lies at world height `height`: the world matrix's
        // second column is (0, 0, 0, height).
        GfxMatrix world;
        world.at(1, 1) = 0.0f;
        world.at(3, 1) = c.height;
        setMatrix(vertex, "mWorld", world);
        setVector(vertex, "vTT0", {0, c.base, 0, 0});
        drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
        EXPECT_EQ(this->pixel(LEFT_X, MIDDLE_Y), c.expected) << c.what;
        const uint32_t p = this->pixel(LEFT_X, MIDDLE_Y);
        const double decoded = (((p >> 16) & 0xFF) * 65025.0 + ((p >> 8) & 0xFF) * 255.0 + (p & 0xFF)) * 0.001;
        EXPECT_NEAR(decoded + c.base, std::max(c.height, c.base + 0.001f), 0.0005) << c.what;
    }
}

TEST_F(DefaultShaderPixels, TheBlackAndWhitePictureIsGrey)
{
    // The picture through the fixed-function vertices: texture times twice
    // the vertex colour (a 2D item's plain draw), mixed with its grey by vTT0.x.
    EXPECT_EQ(device->setVertexShader(nullptr), GFX_OK);
    const GfxConstantTable* pixel = usePixel("ps_2_0PS_PP_BLACKWHITE");
    const auto colour = texture(1, 1, [](int32_t, int32_t) { return 0xFFC04020u; });
    bindTexture(pixel, "sDiffuseMap", colour.get());
    const uint32_t grey = static_cast<uint32_t>(std::lround(0.299 * 0xC0 + 0.587 * 0x40 + 0.114 * 0x20));
    struct Case {
        float mix;
        uint32_t expected;
    };
    const Case cases[] = {
        {1.0f, 0xFF000000u | grey * 0x010101u},
        {0.0f, 0xFFC04020u},
        {0.5f, 0xFF000000u | ((0xC0 + grey) / 2) << 16 | ((0x40 + grey) / 2) << 8 | (0x20 + grey) / 2},
    };
    for (const Case& c : cases) {
        setVector(pixel, "vTT0", {c.mix, 0, 0, 0});
        drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFF808080);
        EXPECT_PRED_FORMAT2(test::colorNear, this->pixel(LEFT_X, MIDDLE_Y), c.expected) << "mix " << c.mix;
    }
}

} // namespace
} // namespace kv
