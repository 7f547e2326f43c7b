// Pixels drawn through translated shaders and the fixed-function emulation,
// on the headless GL device, compared within 2 per channel.
#include "support/GlTestDevice.h"

#include "platform/gfx/GfxMath.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/GfxDeviceConstantSink.h"
#include "platform/gfx/shader/ShaderSources.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

namespace kv::test {
namespace {

using namespace platform;

// Opaque black marks what no draw touched. Quads in these tests give other colours, so a pixel
// that still reads CLEAR was moved past, clipped or rejected by the alpha test.
constexpr uint32_t CLEAR = 0xFF000000;
// On a target 640 pixels wide, 160 and 480 lie at clip x -0.5 and 0.5. These are the middles of
// quads spanning -1 to 0 and 0 to 1, far enough from their edges that edge rules cannot decide a
// result.
constexpr int32_t LEFT_X = 160;  // a pixel in the left half
constexpr int32_t RIGHT_X = 480; // and one in the right half
constexpr int32_t MIDDLE_Y = 240;

// Positions are row vectors multiplied from the left, so the offsets go in the fourth row: x' = x
// * 1 + w * m(3, 0). The remaining elements rely on a default-constructed GfxMatrix being the
// identity.
GfxMatrix translation(float x, float y, float z)
{
    GfxMatrix m;
    m.at(3, 0) = x;
    m.at(3, 1) = y;
    m.at(3, 2) = z;
    return m;
}

// Fixture shared by the tests below. A test sets device state, draws a quad and reads single
// pixels back. The helpers report failures with EXPECT, because ASSERT cannot be used in a
// function that returns a value, so a caller may receive null and has to check before it
// dereferences the result.
class GlShaderDrawTest : public GlDeviceTest {
public:
    // The base SetUp runs first because it provides the device. If an ASSERT fails here, gtest
    // skips the test body, so the tests can use device without checking it again. The clear gives
    // the first draw a known background.
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        ASSERT_TRUE(device);
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, CLEAR, 1.0f, 0), GFX_OK);
    }

    // Assembles the source, stores the bytecode in the fixture and creates the shader from that
    // stored copy. On failure it records the last log line and returns the pointer as
    // createVertexShader left it. The caller owns the shader and must keep it alive while it is
    // bound.
    std::unique_ptr<GfxVertexShader> vertexShader(const std::string& source)
    {
        bytecodes.push_back(test::assembleShader(source));
        std::unique_ptr<GfxVertexShader> shader;
        EXPECT_EQ(device->createVertexShader(bytecodes.back(), &shader), GFX_OK) << log.lastText();
        return shader;
    }

    std::unique_ptr<GfxPixelShader> pixelShader(const std::string& source)
    {
        bytecodes.push_back(test::assembleShader(source));
        std::unique_ptr<GfxPixelShader> shader;
        EXPECT_EQ(device->createPixelShader(bytecodes.back(), &shader), GFX_OK) << log.lastText();
        return shader;
    }

    // Builds the name lookup from the shader's own bytecode. The names come from the //! lines in
    // the source, so sources without them are driven by register number instead.
    static std::unique_ptr<GfxConstantTable> tableOf(const GfxShader& shader)
    {
        return GfxConstantTable::read(shader.bytecode(), "test");
    }

    // A 4x4 texture of one colour.
    std::unique_ptr<GfxTexture> solidTexture(uint32_t argb)
    {
        // One mip level filled with a single colour: whatever the texture coordinates or the
        // filter, a sample gives the same value, and the expected colours depend on the arithmetic
        // alone. The result is null if creation failed.
        std::unique_ptr<GfxTexture> texture;
        EXPECT_EQ(device->createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
        if (!texture) {
            return nullptr;
        }
        GfxLockedRect locked;
        EXPECT_EQ(texture->lockRect(0, &locked, nullptr, 0), GFX_OK);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                // Rows are found through the pitch, which is in bytes and may be larger than the 4
                // * 4 = 16 bytes of texels in a row.
                std::memcpy(locked.bits + y * locked.pitch + x * 4, &argb, 4);
            }
        }
        EXPECT_EQ(texture->unlockRect(0), GFX_OK);
        return texture;
    }

    // Writes the seven states of a stage together so that nothing from an earlier setup survives.
    // The result argument matters most: a stage that once wrote to TEMP would go on doing so, and
    // CURRENT would miss its output, if the default did not put it back.
    void setStage(int32_t stage, uint32_t colorOp, uint32_t colorArg1, uint32_t colorArg2, uint32_t alphaOp,
        uint32_t alphaArg1, uint32_t alphaArg2, uint32_t result = GFX_TA_CURRENT)
    {
        EXPECT_EQ(device->setTextureStageState(stage, GFX_TSS_COLOROP, colorOp), GFX_OK);
        EXPECT_EQ(device->setTextureStageState(stage, GFX_TSS_COLORARG1, colorArg1), GFX_OK);
        EXPECT_EQ(device->setTextureStageState(stage, GFX_TSS_COLORARG2, colorArg2), GFX_OK);
        EXPECT_EQ(device->setTextureStageState(stage, GFX_TSS_ALPHAOP, alphaOp), GFX_OK);
        EXPECT_EQ(device->setTextureStageState(stage, GFX_TSS_ALPHAARG1, alphaArg1), GFX_OK);
        EXPECT_EQ(device->setTextureStageState(stage, GFX_TSS_ALPHAARG2, alphaArg2), GFX_OK);
        EXPECT_EQ(device->setTextureStageState(stage, GFX_TSS_RESULTARG, result), GFX_OK);
    }

    // The link and program counts belong to the GL implementation, not to the GfxDevice interface,
    // hence the downcast. It is valid only while the fixture creates a GlDevice.
    const GlProgramCache& programs() { return static_cast<GlDevice&>(*device).shaderPipeline().cache(); }

    // Keeps the bytecode alive for the whole test. When this outer vector grows, the inner vectors
    // are moved and their heap buffers stay where they are, so pointers into earlier bytecode
    // remain valid.
    std::vector<std::vector<uint8_t>> bytecodes;
};

// Passes positions through c0-c3 and the vertex colour through c4's scale.
constexpr const char* TRANSFORMING_VERTEX_SHADER = "//! float4x4 mWorldViewProjection : c0\n"
                                                   "//! float4 vColorScale : c4\n"
                                                   "vs_2_0\n"
                                                   "dcl_position v0\n"
                                                   "dcl_color v1\n"
                                                   "dcl_texcoord0 v2\n"
                                                   "m4x4 oPos, v0, c0\n"
                                                   "mul oD0, v1, c4\n"
                                                   "mov oT0, v2\n";

// Returns the interpolated vertex colour unchanged, so a pixel shows exactly what the vertex stage
// computed, plus any clipping, fog or alpha test applied around the shader.
constexpr const char* COLOR_PIXEL_SHADER = "ps_2_0\n"
                                           "dcl v0\n"
                                           "mov oC0, v0\n";

// Takes constants the whole way: name in the table, register chosen by the table, sink, device,
// translated program. One pixel then depends on the matrix, the colour scale, the pixel constant
// and the sampler at once, so an error in one of them changes the result.
TEST_F(GlShaderDrawTest, ShaderPairWithTableConstantsGivesTheComputedColour)
{
    const auto vertex = vertexShader(TRANSFORMING_VERTEX_SHADER);
    const auto pixelProgram = pixelShader("//! float4 vColorMain : c0\n"
                                   "//! sampler2D sDiffuseMap : s0\n"
                                   "ps_2_0\n"
                                   "dcl v0\n"
                                   "dcl t0.xy\n"
                                   "dcl_2d s0\n"
                                   "texld r0, t0, s0\n"
                                   "mul r0, r0, v0\n"
                                   "add r0, r0, c0\n"
                                   "mov oC0, r0\n");
    ASSERT_TRUE(vertex && pixelProgram);
    const auto texture = solidTexture(0xFF808080);
    GfxDeviceConstantSink sink(*device);
    const auto vertexTable = tableOf(*vertex);
    const auto pixelTable = tableOf(*pixelProgram);
    ASSERT_TRUE(vertexTable && pixelTable);
    // The quad drawn over the left half moves one unit right.
    const GfxMatrix moveRight = translation(1.0f, 0.0f, 0.0f);
    // The table decides how the matrix is laid out in c0 to c3 for the m4x4 in the shader. The
    // quad's x range of -1 to 0 becomes 0 to 1.
    ASSERT_TRUE(vertexTable->setMatrix(sink, vertexTable->constantByName({}, "mWorldViewProjection"), moveRight.m.data()));
    const float scale[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    ASSERT_TRUE(vertexTable->setVector(sink, vertexTable->constantByName({}, "vColorScale"), scale));
    // The alpha added is 0. Texture, vertex colour and scale all have alpha 1, so the output alpha
    // stays 1 and reads back as 0xFF.
    const float main[4] = {0.25f, 0.1f, 0.5f, 0.0f};
    ASSERT_TRUE(pixelTable->setVector(sink, pixelTable->constantByName({}, "vColorMain"), main));
    // The slot comes from the table rather than a literal 0, so the test also covers the mapping
    // from a sampler's name to its index.
    ASSERT_EQ(device->setTexture(pixelTable->samplerIndex(pixelTable->constantByName({}, "sDiffuseMap")),
                  texture.get()),
        GFX_OK);
    ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
    ASSERT_EQ(device->setPixelShader(pixelProgram.get()), GFX_OK);
    drawQuad(-1.0f, 1.0f, 0.0f, -1.0f, 0.5f, 0xFF804020);

    // texture 128 * vertex (128, 64, 32) * scale (0.5, 1, 0.25) + main (0.25, 0.1, 0.5) * 255:
    // red 128/255 * 64 + 63.75 = 95.9, green 128/255 * 64 + 25.5 = 57.6,
    // blue 128/255 * 8 + 127.5 = 131.5.
    EXPECT_PRED_FORMAT2(colorNear, pixel(RIGHT_X, MIDDLE_Y), 0xFF603A84u);
    // The left half has to stay clear: the quad must have moved, not been stretched over both
    // halves.
    EXPECT_PRED_FORMAT2(colorNear, pixel(LEFT_X, MIDDLE_Y), CLEAR);
}

// One way of declaring and setting a matrix. The declarations become //! lines, positionCode reads
// the registers in the matching layout, and set fills them through the table. When drawnRight is
// false, neither half may show the quad.
struct PackingCase {
    const char* what;
    std::vector<std::string> declarations;
    const char* positionCode; // leaves oPos written
    std::function<void(const GfxConstantTable&, GfxConstantSink&)> set;
    bool drawnRight; // the quad drawn over the left half moved right
};

// A matrix can reach the registers by column, by row, transposed or as an array element. Each case
// pairs a declaration with shader code that reads that layout. The result is always judged by
// where the left-half quad lands, so a wrong layout shows as a quad that is missing or in the
// wrong place.
TEST_F(GlShaderDrawTest, MatrixPackingReachesTheShaderAsDeclared)
{
    const GfxMatrix move = translation(1.0f, 0.0f, 0.0f);
    // Transposed once here and once more by setMatrixTranspose, so the registers should end up as
    // if setMatrix had been given move itself.
    const GfxMatrix moveTransposed = gfxMatrixTranspose(move);
    const GfxMatrix identity;
    // Two matrices of 16 floats, or 64 bytes each: the identity as bone 0 and the move as bone 1.
    // Reading bone 0 by mistake would leave the quad on the left, where the test expects CLEAR.
    std::array<float, 32> bones {};
    std::memcpy(bones.data(), identity.m.data(), 64);
    std::memcpy(bones.data() + 16, move.m.data(), 64);
    const auto byName = [](const GfxConstantTable& table, const char* name) {
        return table.constantByName({}, name);
    };
    // A float4x3 stored by column takes three registers, so with the array at c8 bone 0 is c8 to
    // c10 and bone 1 is c11 to c13. The shader loads 3 into a0.x and reads from c[3 + 8] = c11.
    const float secondBone[4] = {3.0f, 0.0f, 0.0f, 0.0f}; // element 1 starts three registers in

    // With columns in the registers, m4x4 takes a dot product per output: x' = dot(v0, (1, 0, 0,
    // 1)) = x + 1. With rows in them, the mul/mad chain sums x * row0 + y * row1 + z * row2 + w *
    // row3, and row3 = (1, 0, 0, 1) adds the same 1.
    const PackingCase cases[] = {
        {"a column matrix is set one column per register", {"float4x4 m : c0"}, "m4x4 oPos, v0, c0\n",
            [&](auto& t, auto& s) { EXPECT_TRUE(t.setMatrix(s, byName(t, "m"), move.m.data())); }, true},
        {"a row matrix is set one row per register", {"row_major float4x4 m : c0"},
            "mul r0, v0.x, c0\nmad r0, v0.y, c1, r0\nmad r0, v0.z, c2, r0\nmad oPos, v0.w, c3, r0\n",
            [&](auto& t, auto& s) { EXPECT_TRUE(t.setMatrix(s, byName(t, "m"), move.m.data())); }, true},
        {"the transpose setter undoes a transposed matrix", {"float4x4 m : c0"}, "m4x4 oPos, v0, c0\n",
            [&](auto& t, auto& s) { EXPECT_TRUE(t.setMatrixTranspose(s, byName(t, "m"), moveTransposed.m.data())); }, true},
        {"a float4x3 bone is found by relative address", {"float4x3 mBones[2] : c8", "float4 vBone : c20"},
            "mova a0.x, c20.x\nm4x3 r0.xyz, v0, c[a0.x + 8]\nmov r0.w, v0.w\nmov oPos, r0\n",
            [&](auto& t, auto& s) {
                // Both bones are offered, but the declaration decides how much is written. With
                // all six registers declared, bone 1 reaches c11 to c13.
                EXPECT_TRUE(t.setMatrixArray(s, byName(t, "mBones"), bones.data(), 2));
                EXPECT_TRUE(t.setVector(s, byName(t, "vBone"), secondBone));
            },
            true},
        {"a bone past the register count is never written", {"float4x3 mBones[2] : c8[3]", "float4 vBone : c20"},
            "mova a0.x, c20.x\nm4x3 r0.xyz, v0, c[a0.x + 8]\nmov r0.w, v0.w\nmov oPos, r0\n",
            [&](auto& t, auto& s) {
                // The [3] limits the array to c8 to c10, so of the two bones offered only the
                // first fits. The shader still reads c11 to c13. These hold zeros, so every vertex
                // becomes (0, 0, 0, 1) and the quad shrinks to a point that covers no pixel.
                EXPECT_TRUE(t.setMatrixArray(s, byName(t, "mBones"), bones.data(), 2));
                EXPECT_TRUE(t.setVector(s, byName(t, "vBone"), secondBone));
            },
            false},
    };
    const auto pixelProgram = pixelShader(COLOR_PIXEL_SHADER);
    GfxDeviceConstantSink sink(*device);
    for (const PackingCase& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        std::string source;
        for (const std::string& line : testCase.declarations) {
            // The declarations go ahead of the version line, then come the inputs, the case's own
            // position code and last the colour output. The snippets can therefore use v0 without
            // declaring it and need only write oPos.
            source += "//! " + line + "\n";
        }
        source += "vs_2_0\ndcl_position v0\ndcl_color v1\n";
        source += testCase.positionCode;
        source += "mov oD0, v1\n";
        const auto vertex = vertexShader(source);
        ASSERT_TRUE(vertex);
        const auto table = tableOf(*vertex);
        ASSERT_TRUE(table);
        // The registers are the device's: clear what earlier cases left.
        const std::vector<float> zeros(4 * 32, 0.0f);
        // This must come before the case sets its constants. The fourth case leaves the move in
        // c11 to c13; if it stayed there, the fifth would read it and draw on the right although
        // its own table never wrote those registers. The 32 registers cover every one the cases
        // use, up to c20.
        ASSERT_EQ(device->setVertexShaderConstantF(0, zeros.data(), 32), GFX_OK);
        testCase.set(*table, sink);
        ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
        ASSERT_EQ(device->setPixelShader(pixelProgram.get()), GFX_OK);
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, CLEAR, 1.0f, 0), GFX_OK);
        drawQuad(-1.0f, 1.0f, 0.0f, -1.0f, 0.5f, 0xFFFFFFFF);
        EXPECT_PRED_FORMAT2(colorNear, pixel(RIGHT_X, MIDDLE_Y), testCase.drawnRight ? 0xFFFFFFFFu : CLEAR);
        EXPECT_PRED_FORMAT2(colorNear, pixel(LEFT_X, MIDDLE_Y), CLEAR);
        // The shader belongs to this pass of the loop and is destroyed at its end, so it is
        // unbound first and the device is not left with a pointer to a dead object.
        ASSERT_EQ(device->setVertexShader(nullptr), GFX_OK);
    }
}

// Two pixel programs read c2, one with its own def and one without. The vertex stage outputs c7,
// so the white given to drawQuad plays no part. Red plus the def'd blue gives magenta on the left,
// and red plus the register's green gives yellow on the right.
TEST_F(GlShaderDrawTest, ConstantRegistersKeepWhatEarlierDrawsLeftAndDefsOverride)
{
    const auto vertex = vertexShader("vs_2_0\ndcl_position v0\nmov oPos, v0\nmov oD0, c7\n");
    const auto defined = pixelShader("ps_2_0\ndef c2, 0, 0, 1, 1\ndcl v0\nadd r0, v0, c2\nmov oC0, r0\n");
    const auto reading = pixelShader("ps_2_0\ndcl v0\nadd r0, v0, c2\nmov oC0, r0\n");
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    ASSERT_EQ(device->setVertexShaderConstantF(7, red, 1), GFX_OK);
    ASSERT_EQ(device->setPixelShaderConstantF(2, green, 1), GFX_OK);
    ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
    ASSERT_EQ(device->setPixelShader(defined.get()), GFX_OK);
    drawQuad(-1.0f, 1.0f, 0.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    // No constant is written between the two draws. If the first program's def had leaked into the
    // device's c2, this draw would also add blue and come out magenta instead of yellow.
    ASSERT_EQ(device->setPixelShader(reading.get()), GFX_OK);
    drawQuad(0.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    // The def'd c2 beats the register; the other program reads the register
    // the device still holds from before the first draw.
    EXPECT_PRED_FORMAT2(colorNear, pixel(LEFT_X, MIDDLE_Y), 0xFFFF00FFu);
    EXPECT_PRED_FORMAT2(colorNear, pixel(RIGHT_X, MIDDLE_Y), 0xFFFFFF00u);
}

// One setup of the fixed-function stages and the colour it should give. With textured false, stage
// 0 has no texture bound.
struct CombinerCase {
    const char* what;
    // Calls setStage through a reference to the fixture, which works because its helpers are
    // public: C++ does not let a derived test class use protected members through a base
    // reference.
    std::function<void(GlShaderDrawTest&)> stages;
    bool textured;
    uint32_t expected;
};

// The texture is 0x80C04020, the vertex colour 0xFF406080 and the texture
// factor 0x40FF8000; expected values are worked out per channel in bytes.
TEST_F(GlShaderDrawTest, TextureStageCombinerTable)
{
    constexpr uint32_t DISABLE = GFX_TOP_DISABLE;
    constexpr uint32_t TEXTURE = GFX_TA_TEXTURE;
    constexpr uint32_t DIFFUSE = GFX_TA_DIFFUSE;
    constexpr uint32_t CURRENT = GFX_TA_CURRENT;
    constexpr uint32_t TFACTOR = GFX_TA_TFACTOR;
    constexpr uint32_t TEMP = GFX_TA_TEMP;
    // Modulate2x doubles the product: red 2 * 192 * 64 / 255 = 96 (0x60). Add clamps per channel:
    // red 192 + 255 stops at 0xFF, while green 64 + 128 = 0xC0 and alpha 0x80 + 0x40 = 0xC0 stay
    // in range.
    const CombinerCase cases[] = {
        {"modulate: 192*64/255, 64*96/255, 32*128/255, alpha 128",
            [](auto& t) { t.setStage(0, GFX_TOP_MODULATE, TEXTURE, DIFFUSE, GFX_TOP_MODULATE, TEXTURE, DIFFUSE); },
            true, 0x80301810},
        {"modulate2x with the diffuse alpha",
            [](auto& t) { t.setStage(0, GFX_TOP_MODULATE2X, TEXTURE, DIFFUSE, GFX_TOP_SELECTARG1, DIFFUSE, 0); },
            true, 0xFF603020},
        {"add saturates",
            [](auto& t) { t.setStage(0, GFX_TOP_ADD, TEXTURE, TFACTOR, GFX_TOP_ADD, TEXTURE, TFACTOR); }, true,
            0xC0FFC020},
        {"select the texture factor",
            [](auto& t) { t.setStage(0, GFX_TOP_SELECTARG1, TFACTOR, 0, GFX_TOP_SELECTARG1, TFACTOR, 0); }, true,
            0x40FF8000},
        {"blend by the factor's alpha (64/255)",
            [](auto& t) {
                // The factor's alpha weights the first argument and the remainder weights the
                // second: red 192 * 64/255 + 64 * 191/255 = 96 (0x60), green 16 + 72 = 88 (0x58),
                // blue 8 + 96 = 104 (0x68).
                t.setStage(0, GFX_TOP_BLENDFACTORALPHA, TEXTURE, DIFFUSE, GFX_TOP_SELECTARG1, DIFFUSE, 0);
            },
            true, 0xFF605868},
        {"alpha replicated into the colour",
            [](auto& t) {
                t.setStage(0, GFX_TOP_SELECTARG1, TEXTURE | GFX_TA_ALPHAREPLICATE, 0, GFX_TOP_SELECTARG1, DIFFUSE, 0);
            },
            true, 0xFF808080},
        {"complemented texture",
            [](auto& t) {
                // Each colour channel is subtracted from 255: 192 gives 63 (0x3F), 64 gives 191
                // (0xBF), 32 gives 223 (0xDF). The alpha argument has no complement flag, so 0x80
                // comes through unchanged.
                t.setStage(0, GFX_TOP_SELECTARG1, TEXTURE | GFX_TA_COMPLEMENT, 0, GFX_TOP_SELECTARG1, TEXTURE, 0);
            },
            true, 0x803FBFDF},
        {"a stage writing TEMP, read back two stages later",
            [](auto& t) {
                // TEMP receives texture times factor, (192, 32, 0) with alpha 128. Stage 1 then
                // puts the diffuse colour in CURRENT without touching TEMP. Stage 2 gives 2 * 64 *
                // 192 / 255 = 96 in red, 2 * 96 * 32 / 255 = 24 in green and 0 in blue, and takes
                // its alpha from TEMP.
                t.setStage(0, GFX_TOP_MODULATE, TEXTURE, TFACTOR, GFX_TOP_SELECTARG1, TEXTURE, 0, TEMP);
                t.setStage(1, GFX_TOP_SELECTARG1, DIFFUSE, 0, GFX_TOP_SELECTARG1, DIFFUSE, 0);
                t.setStage(2, GFX_TOP_MODULATE2X, CURRENT, TEMP, GFX_TOP_SELECTARG1, TEMP, 0);
                t.setStage(3, DISABLE, 0, 0, DISABLE, 0, 0);
            },
            true, 0x80601800},
        {"stage 0 disabled shows the diffuse colour",
            [](auto& t) { t.setStage(0, DISABLE, TEXTURE, DIFFUSE, DISABLE, TEXTURE, DIFFUSE); }, true, 0xFF406080},
        {"a stage that reads a missing texture passes CURRENT on",
            [](auto& t) { t.setStage(0, GFX_TOP_MODULATE, TEXTURE, TFACTOR, GFX_TOP_MODULATE, TEXTURE, TFACTOR); },
            false, 0xFF406080},
        {"the second stage adds the diffuse colour; alpha takes the factor",
            [](auto& t) {
                t.setStage(0, GFX_TOP_SELECTARG1, TEXTURE, 0, GFX_TOP_SELECTARG1, TEXTURE, 0);
                // Colour and alpha run different operations in one stage. Red 192 + 64 = 256
                // clamps to 0xFF, green 64 + 96 and blue 32 + 128 both give 160 (0xA0), and alpha
                // is 128 * 64 / 255 = 32 (0x20).
                t.setStage(1, GFX_TOP_ADD, CURRENT, DIFFUSE, GFX_TOP_MODULATE, CURRENT, TFACTOR);
                t.setStage(2, DISABLE, 0, 0, DISABLE, 0, 0);
            },
            true, 0x20FFA0A0},
    };
    const auto texture = solidTexture(0x80C04020);
    ASSERT_EQ(device->setRenderState(GFX_RS_TEXTUREFACTOR, 0x40FF8000), GFX_OK);
    for (const CombinerCase& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Puts the four stages the cases touch back to one baseline: stage 0 modulates and the
        // others are off. Without it, the stages switched on by the TEMP case would still run in
        // the cases after it. Each case then overrides just what it needs.
        for (int32_t stage = 0; stage < 4; ++stage) {
            setStage(stage, stage == 0 ? GFX_TOP_MODULATE : DISABLE, TEXTURE, CURRENT,
                stage == 0 ? GFX_TOP_SELECTARG1 : DISABLE, TEXTURE, CURRENT);
        }
        testCase.stages(*this);
        // Set on every pass, because the case without a texture would otherwise sample the one
        // bound for the case before it.
        ASSERT_EQ(device->setTexture(0, testCase.textured ? texture.get() : nullptr), GFX_OK);
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, CLEAR, 1.0f, 0), GFX_OK);
        drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFF406080);
        EXPECT_PRED_FORMAT2(colorNear, pixel(320, MIDDLE_Y), testCase.expected);
    }
}

// Six packed floats, 24 bytes. The normal starts at byte 12, which is the offset written in
// drawLitQuad's element list, so a change to the fields has to be made there too.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
};

// Draws a strip of four lit vertices (positions and normals) in a scene of its own.
void drawLitQuad(GfxDevice& device, const LitVertex (&quad)[4])
{
    // There is no colour element, so lighting has to take its colours from the material. The
    // ASSERTs below leave only this helper: after a failure the calling test runs on and reports
    // wrong pixels as well.
    const std::vector<GfxVertexElement> elements {
        {0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
        {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
    };
    std::unique_ptr<GfxVertexDeclaration> declaration;
    ASSERT_EQ(device.createVertexDeclaration(elements, &declaration), GFX_OK);
    std::unique_ptr<GfxVertexBuffer> buffer;
    ASSERT_EQ(device.createVertexBuffer(sizeof(quad), GFX_USAGE_WRITEONLY, GFX_POOL_MANAGED, &buffer), GFX_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->lock(0, sizeof(quad), &data, 0), GFX_OK);
    std::memcpy(data, quad, sizeof(quad));
    ASSERT_EQ(buffer->unlock(), GFX_OK);
    ASSERT_EQ(device.setVertexDeclaration(declaration.get()), GFX_OK);
    ASSERT_EQ(device.setStreamSource(0, buffer.get(), 0, sizeof(LitVertex)), GFX_OK);
    ASSERT_EQ(device.beginScene(), GFX_OK);
    // Two triangles from the four vertices of the strip, in the order top left, top right, bottom
    // left, bottom right.
    ASSERT_EQ(device.drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);
    ASSERT_EQ(device.endScene(), GFX_OK);
}

// Adds up global ambient, a directional light and a point light on a material with a different
// diffuse value per channel, so swapped channels or a dropped term would show. No transforms are
// set, so the quad's coordinates are world and clip coordinates at once.
TEST_F(GlShaderDrawTest, DirectionalAndPointLightsGiveTheComputedColour)
{
    // A quad over the whole target, facing the viewer (normal towards -z).
    const LitVertex quad[] = {
        {-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};

    GfxMaterial material;
    material.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    material.ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    ASSERT_EQ(device->setMaterial(material), GFX_OK);
    GfxLight sun;
    sun.type = GFX_LIGHT_DIRECTIONAL;
    // Light travelling towards +z meets the normal (0, 0, -1) head-on, so N.L is 1 and the sun
    // adds its full diffuse colour.
    sun.direction = {0.0f, 0.0f, 1.0f};
    sun.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    sun.ambient = {0.1f, 0.0f, 0.0f, 1.0f};
    GfxLight lamp;
    lamp.type = GFX_LIGHT_POINT;
    lamp.position = {0.0f, 0.0f, -1.0f};
    lamp.diffuse = {0.3f, 0.6f, 0.9f, 1.0f};
    lamp.range = 10.0f;
    // The attenuation is 1 / (attenuation1 * distance) as long as the terms not set here are zero.
    // The range of 10 lies well beyond the corner distance of about 2.06, so it cuts nothing off.
    lamp.attenuation1 = 1.0f;
    ASSERT_EQ(device->setLight(0, sun), GFX_OK);
    ASSERT_EQ(device->setLight(1, lamp), GFX_OK);
    ASSERT_EQ(device->lightEnable(0, true), GFX_OK);
    ASSERT_EQ(device->lightEnable(1, true), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_LIGHTING, 1), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_AMBIENT, 0xFF202020), GFX_OK);
    // Takes the material's colours rather than vertex colours, which this layout does not have.
    ASSERT_EQ(device->setRenderState(GFX_RS_COLORVERTEX, 0), GFX_OK);
    setStage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, 0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, 0);
    drawLitQuad(*device, quad);

    // Every corner sees the lamp at distance sqrt(4.25) = 2.0616 with
    // N.L = 1.5 / 2.0616 and attenuation 1 / 2.0616: a weight of 0.35294.
    // ambient  0.2 * (0x20/255 + sun's 0.1, 0x20/255, 0x20/255) = (0.04510, 0.02510, 0.02510)
    // diffuse  (1, 0.5, 0.25) * (0.5 + (0.3, 0.6, 0.9) * 0.35294) = (0.60588, 0.35588, 0.20441)
    // sum * 255 = (166.0, 97.1, 58.5)
    EXPECT_PRED_FORMAT2(colorNear, pixel(320, MIDDLE_Y), 0xFFA6613Au);
    // The four corners are equally far from the lamp, so lighting computed at the vertices is flat
    // and the corner matches the centre. Lighting per pixel would use distance 1.5 at the centre,
    // a weight of 1 / 1.5 = 0.667 instead of 0.353, and make it brighter.
    EXPECT_PRED_FORMAT2(colorNear, pixel(20, 20), 0xFFA6613Au);
}

// Normals turn with the world: a quad turned a quarter about the view axis
// carries its normal from +x to +y, where a light from above meets it
// head-on. A normal matrix read transposed would turn it to -y, away from
// the light.
TEST_F(GlShaderDrawTest, NormalsTurnWithTheWorldThatTurnsTheirVertices)
{
    // The whole target, its normal half towards +x and half towards the viewer.
    const float half = std::sqrt(0.5f);
    const LitVertex quad[] = {{-1, 1, 0.5f, half, 0, -half}, {1, 1, 0.5f, half, 0, -half},
        {-1, -1, 0.5f, half, 0, -half}, {1, -1, 0.5f, half, 0, -half}};

    GfxMaterial material;
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(device->setMaterial(material), GFX_OK);
    GfxLight sun;
    sun.type = GFX_LIGHT_DIRECTIONAL;
    // Shining down and into the screen: it meets a normal of (0, 1, -1) / sqrt(2) head-on.
    sun.direction = {0.0f, -half, half};
    sun.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    ASSERT_EQ(device->setLight(0, sun), GFX_OK);
    ASSERT_EQ(device->lightEnable(0, true), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_LIGHTING, 1), GFX_OK);
    // With no ambient light the pixel shows the directional term alone. A transposed turn gives
    // the normal (0, -half, -half), whose dot product with the direction to the light is -0.5 +
    // 0.5 = 0, so the quad would be black.
    ASSERT_EQ(device->setRenderState(GFX_RS_AMBIENT, 0), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_COLORVERTEX, 0), GFX_OK);
    // A quarter turn about z, rows as the device keeps them: x goes to y.
    GfxMatrix turn = GfxMatrix::identity();
    // Row 0 becomes (0, 1, 0) and row 1 becomes (-1, 0, 0), so (x, y) goes to (-y, x). The
    // full-target square lands on itself with its winding kept, and both sampled pixels stay
    // covered.
    turn.m[0] = 0.0f;
    turn.m[1] = 1.0f;
    turn.m[4] = -1.0f;
    turn.m[5] = 0.0f;
    ASSERT_EQ(device->setTransform(GFX_TS_WORLD, turn), GFX_OK);
    setStage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, 0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, 0);
    drawLitQuad(*device, quad);

    // N.L = 1: the sun's diffuse 0.5 on a white material.
    EXPECT_PRED_FORMAT2(colorNear, pixel(320, MIDDLE_Y), 0xFF808080u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(20, 20), 0xFF808080u);
}

// One fog formula with its parameters. Linear fog uses start and end, the exponential modes use
// density, and the values a mode does not use are 0.
struct FogCase {
    const char* what;
    uint32_t mode;
    float start;
    float end;
    float density;
    uint32_t expected; // red quad, blue fog, at depth 0.5
};

TEST_F(GlShaderDrawTest, TableFogModesMixTowardsTheFogColour)
{
    // The share of red kept at depth 0.5 is (0.8 - 0.5) / (0.8 - 0.2) = 0.5 for linear, e^-(1.5 *
    // 0.5) = 0.472 for exp (120 of 255) and e^-(0.75 * 0.75) = 0.570 for exp2 (145 of 255). Blue
    // gets the rest.
    const FogCase cases[] = {
        {"linear from 0.2 to 0.8 keeps half", GFX_FOG_LINEAR, 0.2f, 0.8f, 0.0f, 0xFF800080},
        {"exp keeps e^-0.75", GFX_FOG_EXP, 0.0f, 0.0f, 1.5f, 0xFF790086},
        {"exp2 keeps e^-0.5625", GFX_FOG_EXP2, 0.0f, 0.0f, 1.5f, 0xFF91006E},
    };
    ASSERT_EQ(device->setRenderState(GFX_RS_FOGENABLE, 1), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_FOGCOLOR, 0xFF0000FF), GFX_OK);
    setStage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, 0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, 0);
    for (const FogCase& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        ASSERT_EQ(device->setRenderState(GFX_RS_FOGTABLEMODE, testCase.mode), GFX_OK);
        // Render states are integers, so gfxFloatState converts the float for the call. Passing
        // the float itself would convert 0.2 to the integer 0.
        ASSERT_EQ(device->setRenderState(GFX_RS_FOGSTART, gfxFloatState(testCase.start)), GFX_OK);
        ASSERT_EQ(device->setRenderState(GFX_RS_FOGEND, gfxFloatState(testCase.end)), GFX_OK);
        ASSERT_EQ(device->setRenderState(GFX_RS_FOGDENSITY, gfxFloatState(testCase.density)), GFX_OK);
        drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFF0000);
        EXPECT_PRED_FORMAT2(colorNear, pixel(320, MIDDLE_Y), testCase.expected);
    }

    // A perspective projection fogs by eye distance: the quad at z = 2 sits
    // at w = 2, half way from 1 to 3; the same applies after a pixel shader.
    GfxMatrix perspective;
    // These elements give w' = z and z' = z - 1. At z = 2 the depth is 1 / 2 = 0.5, and x from -2
    // to 0 lands on -1 to 0. Fog by depth would see 0.5, before the start at 1, and leave the quad
    // pure red, so the expected half mix can only come from w.
    perspective.at(2, 3) = 1.0f;
    perspective.at(3, 2) = -1.0f;
    perspective.at(3, 3) = 0.0f;
    ASSERT_EQ(device->setTransform(GFX_TS_PROJECTION, perspective), GFX_OK);
    // The loop ended on the exp2 mode, so linear has to be selected again.
    ASSERT_EQ(device->setRenderState(GFX_RS_FOGTABLEMODE, GFX_FOG_LINEAR), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_FOGSTART, gfxFloatState(1.0f)), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_FOGEND, gfxFloatState(3.0f)), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, CLEAR, 1.0f, 0), GFX_OK);
    drawQuad(-2.0f, 2.0f, 0.0f, -2.0f, 2.0f, 0xFFFF0000);
    const auto vertex = vertexShader("//! float4x4 mWorldViewProjection : c0\n"
                                     "vs_2_0\ndcl_position v0\ndcl_color v1\nm4x4 oPos, v0, c0\nmov oD0, v1\n");
    const auto pixelProgram = pixelShader(COLOR_PIXEL_SHADER);
    GfxDeviceConstantSink sink(*device);
    const auto table = tableOf(*vertex);
    // The shader declares a single constant, so index 0 is its matrix. It receives the same
    // projection that the fixed-function draw used, and both halves must therefore match.
    EXPECT_TRUE(table->setMatrix(sink, table->constant({}, 0), perspective.m.data()));
    ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
    ASSERT_EQ(device->setPixelShader(pixelProgram.get()), GFX_OK);
    drawQuad(0.0f, 2.0f, 2.0f, -2.0f, 2.0f, 0xFFFF0000);
    EXPECT_PRED_FORMAT2(colorNear, pixel(LEFT_X, MIDDLE_Y), 0xFF800080u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(RIGHT_X, MIDDLE_Y), 0xFF800080u);
}

// The shader always outputs alpha 0.3, about 77 in bytes (0x4D). Against a reference of 0x80 (128)
// the GREATER test fails and the left half stays clear. Against 0x40 (64) it passes and the right
// half turns green with the alpha kept.
TEST_F(GlShaderDrawTest, AlphaTestAppliesToPixelShaderOutput)
{
    const auto vertex = vertexShader("vs_2_0\ndcl_position v0\nmov oPos, v0\n");
    const auto pixelProgram = pixelShader("ps_2_0\ndef c0, 0, 1, 0, 0.3\nmov oC0, c0\n");
    ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
    ASSERT_EQ(device->setPixelShader(pixelProgram.get()), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_ALPHATESTENABLE, 1), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_ALPHAFUNC, GFX_CMP_GREATER), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_ALPHAREF, 0x80), GFX_OK);
    drawQuad(-1.0f, 1.0f, 0.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    ASSERT_EQ(device->setRenderState(GFX_RS_ALPHAREF, 0x40), GFX_OK);
    drawQuad(0.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(LEFT_X, MIDDLE_Y), CLEAR);
    EXPECT_PRED_FORMAT2(colorNear, pixel(RIGHT_X, MIDDLE_Y), 0x4D00FF00u);
}

// Without a vertex shader the emulated vertex stage has to apply the world matrix and fill v0 and
// t0 for the pixel program. The shift to the right shows the matrix was used, and halving 0x40C080
// to 0x206040 shows that both colour and texture arrived.
TEST_F(GlShaderDrawTest, FixedFunctionVerticesFeedAPixelShader)
{
    const auto pixelProgram = pixelShader("ps_2_0\n"
                                   "dcl v0\n"
                                   "dcl t0.xy\n"
                                   "dcl_2d s0\n"
                                   "texld r0, t0, s0\n"
                                   "mul r0, r0, v0\n"
                                   "mov oC0, r0\n");
    const auto texture = solidTexture(0xFF808080);
    ASSERT_EQ(device->setTexture(0, texture.get()), GFX_OK);
    ASSERT_EQ(device->setTransform(GFX_TS_WORLD, translation(1.0f, 0.0f, 0.0f)), GFX_OK);
    ASSERT_EQ(device->setPixelShader(pixelProgram.get()), GFX_OK);
    drawQuad(-1.0f, 1.0f, 0.0f, -1.0f, 0.5f, 0xFF40C080);
    EXPECT_PRED_FORMAT2(colorNear, pixel(RIGHT_X, MIDDLE_Y), 0xFF206040u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(LEFT_X, MIDDLE_Y), CLEAR);
}

// Pixel programs have 16 samplers, twice the fixed-function stages.
TEST_F(GlShaderDrawTest, APixelShaderSamplesTheTextureOfSamplerTen)
{
    const auto pixelProgram = pixelShader("ps_2_0\n"
                                          "dcl t0.xy\n"
                                          "dcl_2d s10\n"
                                          "texld r0, t0, s10\n"
                                          "mov oC0, r0\n");
    const auto texture = solidTexture(0xFF20A060);
    // Slot 10 has no fixed-function stage behind it. The shader returns the sample unmodified, so
    // if the binding were dropped or sent to another unit the colour would not match.
    ASSERT_EQ(device->setTexture(10, texture.get()), GFX_OK);
    ASSERT_EQ(device->setPixelShader(pixelProgram.get()), GFX_OK);
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(RIGHT_X, MIDDLE_Y), 0xFF20A060u);
}

TEST_F(GlShaderDrawTest, ClipPlaneIsInWorldSpaceForFixedFunctionAndClipSpaceForShaders)
{
    // Keep x >= 0. The quad's object x runs from -1 to 0.5; moved by 0.5 it
    // covers world (and, with identity view and projection, clip) x from
    // -0.5 to 1. Screen pixel 400 lies at x 0.25: kept in world space, cut
    // in object space.
    ASSERT_EQ(device->setClipPlane(0, GfxPlane {1.0f, 0.0f, 0.0f, 0.0f}), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_CLIPPLANEENABLE, 1), GFX_OK);
    const GfxMatrix move = translation(0.5f, 0.0f, 0.0f);
    ASSERT_EQ(device->setTransform(GFX_TS_WORLD, move), GFX_OK);
    drawQuad(-1.0f, 1.0f, 0.5f, -1.0f, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(400, MIDDLE_Y), 0xFFFFFFFFu);
    // Pixel 240 is at x = -0.25, inside the moved quad's range of -0.5 to 1, so a clear pixel here
    // means the plane cut it, not that the quad missed it.
    EXPECT_PRED_FORMAT2(colorNear, pixel(240, MIDDLE_Y), CLEAR);

    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, CLEAR, 1.0f, 0), GFX_OK);
    const auto vertex = vertexShader(TRANSFORMING_VERTEX_SHADER);
    const auto pixelProgram = pixelShader(COLOR_PIXEL_SHADER);
    GfxDeviceConstantSink sink(*device);
    const auto table = tableOf(*vertex);
    // Here c0 to c3 move the quad in place of the world transform. The result is the same clip x
    // from -0.5 to 1, so the same two pixels serve for both pipelines.
    EXPECT_TRUE(table->setMatrix(sink, table->constantByName({}, "mWorldViewProjection"), move.m.data()));
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(table->setVector(sink, table->constantByName({}, "vColorScale"), one));
    ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
    ASSERT_EQ(device->setPixelShader(pixelProgram.get()), GFX_OK);
    drawQuad(-1.0f, 1.0f, 0.5f, -1.0f, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(400, MIDDLE_Y), 0xFFFFFFFFu);
    EXPECT_PRED_FORMAT2(colorNear, pixel(240, MIDDLE_Y), CLEAR);
}

// The device has one user clip plane, as its caps say: a second is refused,
// and the enable bits of planes it lacks clip nothing, for fixed-function
// and translated programs alike.
TEST_F(GlShaderDrawTest, OnlyTheFirstClipPlaneExists)
{
    EXPECT_EQ(device->caps().maxUserClipPlanes, 1);
    EXPECT_EQ(device->setClipPlane(1, GfxPlane {1.0f, 0.0f, 0.0f, 0.0f}), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->setClipPlane(5, GfxPlane {1.0f, 0.0f, 0.0f, 0.0f}), GFX_ERR_INVALID_CALL);
    // Plane 0 would cut the left half; only the planes beyond it are on.
    ASSERT_EQ(device->setClipPlane(0, GfxPlane {1.0f, 0.0f, 0.0f, 0.0f}), GFX_OK);
    // 0x3E sets bits 1 to 5 and leaves bit 0 off. Pixel 240 at x = -0.25 would disappear if an
    // enable bit of a plane the device lacks were applied to plane 0.
    ASSERT_EQ(device->setRenderState(GFX_RS_CLIPPLANEENABLE, 0x3E), GFX_OK);
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(240, MIDDLE_Y), 0xFFFFFFFFu);

    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, CLEAR, 1.0f, 0), GFX_OK);
    const auto vertex = vertexShader(TRANSFORMING_VERTEX_SHADER);
    const auto pixelProgram = pixelShader(COLOR_PIXEL_SHADER);
    GfxDeviceConstantSink sink(*device);
    const auto table = tableOf(*vertex);
    const GfxMatrix identity = translation(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(table->setMatrix(sink, table->constantByName({}, "mWorldViewProjection"), identity.m.data()));
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(table->setVector(sink, table->constantByName({}, "vColorScale"), one));
    ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
    ASSERT_EQ(device->setPixelShader(pixelProgram.get()), GFX_OK);
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(240, MIDDLE_Y), 0xFFFFFFFFu);
}

// The settings a translated program takes beside its constants (clip
// planes, alpha test, fog) are looked at again only when the device's
// settings moved: each change between two draws of one program reaches the
// second draw.
TEST_F(GlShaderDrawTest, SettingsChangedBetweenDrawsOfOneProgramReachTheSecond)
{
    using Change = std::function<void(GfxDevice&)>;
    // Each case prepares state with first, draws, changes state with second and draws again. Both
    // halves are checked each time, because a moved clip plane swaps them while alpha test and fog
    // affect them equally.
    const struct {
        const char* what;
        uint32_t color;
        Change first;
        Change second;
        uint32_t firstLeft;
        uint32_t firstRight;
        uint32_t secondLeft;
        uint32_t secondRight;
    } cases[] = {
        {"a clip plane moved while on", 0xFFFFFFFF,
            [](GfxDevice& d) {
                // The first plane keeps x >= 0 and the second keeps -x >= 0, so the visible half
                // changes sides. The enable state is not written again: the new plane alone has to
                // be noticed.
                EXPECT_EQ(d.setClipPlane(0, GfxPlane {1.0f, 0.0f, 0.0f, 0.0f}), GFX_OK);
                EXPECT_EQ(d.setRenderState(GFX_RS_CLIPPLANEENABLE, 1), GFX_OK);
            },
            [](GfxDevice& d) { EXPECT_EQ(d.setClipPlane(0, GfxPlane {-1.0f, 0.0f, 0.0f, 0.0f}), GFX_OK); },
            CLEAR, 0xFFFFFFFF, 0xFFFFFFFF, CLEAR},
        {"the alpha reference raised", 0x4DFFFFFF,
            [](GfxDevice& d) {
                EXPECT_EQ(d.setRenderState(GFX_RS_ALPHATESTENABLE, 1), GFX_OK);
                EXPECT_EQ(d.setRenderState(GFX_RS_ALPHAFUNC, GFX_CMP_GREATER), GFX_OK);
                // The quad's alpha is 0x4D (77): above 0x40, so the first draw passes, and below
                // 0x80, so raising the reference removes the second draw from both halves.
                EXPECT_EQ(d.setRenderState(GFX_RS_ALPHAREF, 0x40), GFX_OK);
            },
            [](GfxDevice& d) { EXPECT_EQ(d.setRenderState(GFX_RS_ALPHAREF, 0x80), GFX_OK); },
            0x4DFFFFFF, 0x4DFFFFFF, CLEAR, CLEAR},
        {"fog turned on", 0xFFFF0000,
            [](GfxDevice& d) {
                // Everything about the fog is set while it is off, so the first draw stays red.
                // Turning it on must pick up these earlier values: (0.8 - 0.5) / (0.8 - 0.2) keeps
                // half the red.
                EXPECT_EQ(d.setRenderState(GFX_RS_FOGCOLOR, 0xFF0000FF), GFX_OK);
                EXPECT_EQ(d.setRenderState(GFX_RS_FOGTABLEMODE, GFX_FOG_LINEAR), GFX_OK);
                EXPECT_EQ(d.setRenderState(GFX_RS_FOGSTART, gfxFloatState(0.2f)), GFX_OK);
                EXPECT_EQ(d.setRenderState(GFX_RS_FOGEND, gfxFloatState(0.8f)), GFX_OK);
            },
            [](GfxDevice& d) { EXPECT_EQ(d.setRenderState(GFX_RS_FOGENABLE, 1), GFX_OK); },
            0xFFFF0000, 0xFFFF0000, 0xFF800080, 0xFF800080},
        {"the fog's end moved", 0xFFFF0000,
            [](GfxDevice& d) {
                // With the end at 0.8 half the red is kept at depth 0.5. Moving the end to 0.5
                // gives (0.5 - 0.5) / (0.5 - 0.2) = 0, so the second draw is pure fog colour.
                EXPECT_EQ(d.setRenderState(GFX_RS_FOGENABLE, 1), GFX_OK);
                EXPECT_EQ(d.setRenderState(GFX_RS_FOGCOLOR, 0xFF0000FF), GFX_OK);
                EXPECT_EQ(d.setRenderState(GFX_RS_FOGTABLEMODE, GFX_FOG_LINEAR), GFX_OK);
                EXPECT_EQ(d.setRenderState(GFX_RS_FOGSTART, gfxFloatState(0.2f)), GFX_OK);
                EXPECT_EQ(d.setRenderState(GFX_RS_FOGEND, gfxFloatState(0.8f)), GFX_OK);
            },
            [](GfxDevice& d) { EXPECT_EQ(d.setRenderState(GFX_RS_FOGEND, gfxFloatState(0.5f)), GFX_OK); },
            0xFF800080, 0xFF800080, 0xFF0000FF, 0xFF0000FF},
    };
    const auto vertex = vertexShader(TRANSFORMING_VERTEX_SHADER);
    const auto pixelProgram = pixelShader(COLOR_PIXEL_SHADER);
    ASSERT_TRUE(vertex && pixelProgram);
    GfxDeviceConstantSink sink(*device);
    const auto table = tableOf(*vertex);
    ASSERT_TRUE(table);
    const GfxMatrix identity = GfxMatrix::identity();
    ASSERT_TRUE(table->setMatrix(sink, table->constantByName({}, "mWorldViewProjection"), identity.m.data()));
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(table->setVector(sink, table->constantByName({}, "vColorScale"), one));
    // The shaders and constants are bound once, ahead of the loop, and left alone in it. A program
    // that took up its settings only when bound, or when a constant changed, would therefore fail
    // these cases.
    ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
    ASSERT_EQ(device->setPixelShader(pixelProgram.get()), GFX_OK);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Turns off just the three switches. The plane, alpha reference and fog values of earlier
        // cases stay in the device, so a new case has to set every value it relies on in its first
        // step.
        for (const GfxRenderState off : {GFX_RS_CLIPPLANEENABLE, GFX_RS_ALPHATESTENABLE, GFX_RS_FOGENABLE}) {
            ASSERT_EQ(device->setRenderState(off, 0), GFX_OK);
        }
        testCase.first(*device);
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, CLEAR, 1.0f, 0), GFX_OK);
        drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, testCase.color);
        EXPECT_PRED_FORMAT2(colorNear, pixel(LEFT_X, MIDDLE_Y), testCase.firstLeft);
        EXPECT_PRED_FORMAT2(colorNear, pixel(RIGHT_X, MIDDLE_Y), testCase.firstRight);
        testCase.second(*device);
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, CLEAR, 1.0f, 0), GFX_OK);
        drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, testCase.color);
        EXPECT_PRED_FORMAT2(colorNear, pixel(LEFT_X, MIDDLE_Y), testCase.secondLeft);
        EXPECT_PRED_FORMAT2(colorNear, pixel(RIGHT_X, MIDDLE_Y), testCase.secondRight);
    }
}

// The colour is the vertex colour scaled by c4 plus c20: two register
// ranges apart, so that a change to either alone is a part of the program's
// constants.
constexpr const char* SCALED_PLUS_OFFSET_VERTEX_SHADER = "vs_2_0\n"
                                                         "dcl_position v0\n"
                                                         "dcl_color v1\n"
                                                         "m4x4 oPos, v0, c0\n"
                                                         "mul r0, v1, c4\n"
                                                         "add oD0, r0, c20\n";
// The same colour through another program: its pixel stage adds c3 (zero).
constexpr const char* COLOR_PLUS_ZERO_PIXEL_SHADER = "ps_2_0\n"
                                                     "dcl v0\n"
                                                     "add r0, v0, c3\n"
                                                     "mov oC0, r0\n";

// Draws the same white quad while registers and pixel programs change between draws. With white
// vertices the colour is simply c4 + c20, so each expected value tells which registers the draw
// saw. The pixel program that adds c3 relies on that register being zero, as this test never sets
// it.
TEST_F(GlShaderDrawTest, ConstantsChangedBetweenDrawsReachTheNextDrawOfEveryProgram)
{
    const auto vertex = vertexShader(SCALED_PLUS_OFFSET_VERTEX_SHADER);
    const auto plain = pixelShader(COLOR_PIXEL_SHADER);
    const auto other = pixelShader(COLOR_PLUS_ZERO_PIXEL_SHADER);
    ASSERT_TRUE(vertex && plain && other);
    const GfxMatrix identity = GfxMatrix::identity();
    // The ASSERT sits in a lambda that returns nothing: on failure it leaves the lambda, marks the
    // test as failed and lets the current step go on.
    const auto set = [this](int32_t reg, std::array<float, 4> value) {
        ASSERT_EQ(device->setVertexShaderConstantF(reg, value.data(), 1), GFX_OK);
    };
    const std::array<float, 4> none {0.0f, 0.0f, 0.0f, 0.0f};
    const std::array<float, 4> red {1.0f, 0.0f, 0.0f, 1.0f};
    const std::array<float, 4> green {0.0f, 1.0f, 0.0f, 1.0f};
    const std::array<float, 4> blue {0.0f, 0.0f, 1.0f, 1.0f};
    const std::array<float, 4> halfBlue {0.0f, 0.0f, 0.5f, 0.5f};
    using Step = std::function<void()>;
    // The steps build on one another, so their order matters: registers keep their values from
    // step to step. For example, "back to the first" changes nothing itself and expects the red
    // written to c4 while the other program was in use.
    const struct {
        const char* what;
        Step change;
        const GfxPixelShader* pixel;
        uint32_t expected;
    } steps[] = {
        {"the first draw", [&] { set(20, red); }, plain.get(), 0xFFFF0000u},
        {"the offset changed", [&] { set(20, green); }, plain.get(), 0xFF00FF00u},
        {"the same offset written again", [&] { set(20, green); }, plain.get(), 0xFF00FF00u},
        {"the scale changed, the offset off", [&] {
             set(20, none);
             set(4, blue);
         }, plain.get(), 0xFF0000FFu},
        {"the other program, the scale changed", [&] { set(4, red); }, other.get(), 0xFFFF0000u},
        {"back to the first, changed while the other drew", [&] {}, plain.get(), 0xFFFF0000u},
        {"both changed at once", [&] {
             set(4, halfBlue);
             set(20, halfBlue);
         }, plain.get(), 0xFF0000FFu},
        {"changed and changed back between draws", [&] {
             set(4, green);
             set(4, halfBlue);
         }, other.get(), 0xFF0000FFu},
    };
    // Written straight to c0 to c3 without a table, which works because the identity is the same
    // by rows and by columns. c4 then starts at zero, so the first draw shows c20 alone.
    ASSERT_EQ(device->setVertexShaderConstantF(0, identity.m.data(), 4), GFX_OK);
    ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
    set(4, none);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // The table holds pointers to const while setPixelShader takes a non-const one. The
        // shaders were not created as const objects, so the cast is valid.
        ASSERT_EQ(device->setPixelShader(const_cast<GfxPixelShader*>(step.pixel)), GFX_OK);
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, CLEAR, 1.0f, 0), GFX_OK);
        drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
        EXPECT_PRED_FORMAT2(colorNear, pixel(LEFT_X, MIDDLE_Y), step.expected);
        EXPECT_PRED_FORMAT2(colorNear, pixel(RIGHT_X, MIDDLE_Y), step.expected);
    }

    // A reset starts the registers at zero: a program drawn before it sees
    // the registers set after it, and only those.
    ASSERT_EQ(device->reset(backBuffer(WIDTH, HEIGHT, GFX_FORMAT_A8R8G8B8)), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_ZENABLE, GFX_ZB_FALSE), GFX_OK);
    ASSERT_EQ(device->setVertexShaderConstantF(0, identity.m.data(), 4), GFX_OK);
    set(20, green);
    ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
    ASSERT_EQ(device->setPixelShader(plain.get()), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, CLEAR, 1.0f, 0), GFX_OK);
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(LEFT_X, MIDDLE_Y), 0xFF00FF00u) << "after a reset";
}

// The generated stages read the settings once per change of them: draws that
// only move the world matrix in between keep the program and its lighting,
// and a setting changed between two such draws reaches the second.
TEST_F(GlShaderDrawTest, FixedFunctionSettingsChangedBetweenDrawsThatMoveTheWorldReachTheSecond)
{
    const auto red = solidTexture(0xFFFF0000);
    const auto green = solidTexture(0xFF00FF00);
    ASSERT_TRUE(red && green);
    // Lit colours: emissive plus diffuse times the lights; alpha: the
    // diffuse's.
    GfxMaterial cyan;
    // With ambient at 0 and no light on, a lit pixel is the emissive colour alone: cyan here,
    // yellow for the other material. The diffuse alpha of 1 gives the opaque result.
    cyan.emissive = {0.0f, 1.0f, 1.0f, 1.0f};
    cyan.diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    GfxMaterial yellow;
    yellow.emissive = {1.0f, 1.0f, 0.0f, 1.0f};
    // The only diffuse channel is blue, the one the yellow emissive lacks. A light that reaches
    // the face turns yellow into white, and one that does not leaves it yellow.
    yellow.diffuse = {0.0f, 0.0f, 1.0f, 1.0f};
    // Shining the way the quad faces: it lights only the quad's back.
    GfxLight light;
    light.type = GFX_LIGHT_DIRECTIONAL;
    // The normal is (0, 0, -1) and the direction to this light is (0, 0, 1), so N.L is -1 and must
    // clamp to 0 rather than subtract blue.
    light.direction = {0.0f, 0.0f, -1.0f};
    light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    using Change = std::function<void()>;
    const auto factor = [this](uint32_t argb) {
        // The factories return closures that run later, when their step comes up, so they capture
        // argb, the texture pointer and the material by value. A captured reference to the
        // parameter would dangle once the factory had returned.
        return [this, argb] {
            setStage(0, GFX_TOP_SELECTARG1, GFX_TA_TFACTOR, 0, GFX_TOP_SELECTARG1, GFX_TA_TFACTOR, 0);
            EXPECT_EQ(device->setRenderState(GFX_RS_TEXTUREFACTOR, argb), GFX_OK);
        };
    };
    const auto texture = [this](GfxTexture* bound) {
        return [this, bound] {
            setStage(0, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, 0, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, 0);
            EXPECT_EQ(device->setTexture(0, bound), GFX_OK);
        };
    };
    const auto lit = [this](const GfxMaterial& material) {
        return [this, material] {
            setStage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, 0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, 0);
            EXPECT_EQ(device->setTexture(0, nullptr), GFX_OK);
            // Lighting is not turned off again. The unlit steps therefore have to come before the
            // first lit one in the table.
            EXPECT_EQ(device->setRenderState(GFX_RS_LIGHTING, 1), GFX_OK);
            EXPECT_EQ(device->setMaterial(material), GFX_OK);
        };
    };
    // The steps carry state forward and have to run in this order. Some change a setting, some
    // only move the quad and some do both, so a cache that is refreshed too rarely leaves the old
    // colour, and one that ignores the matrix leaves the quad in the wrong half.
    const struct {
        const char* what;
        Change change;
        bool right; // the world moves the left-half quad over the right half
        uint32_t expected;
    } steps[] = {
        {"the texture factor", factor(0xFFFF0000), false, 0xFFFF0000u},
        {"the world moved alone", [] {}, true, 0xFFFF0000u},
        {"the texture factor changed", factor(0xFF00FF00), true, 0xFF00FF00u},
        {"a texture instead", texture(red.get()), false, 0xFFFF0000u},
        {"another texture of the same kind", texture(green.get()), true, 0xFF00FF00u},
        {"lit, no lights, an emissive material", lit(cyan), false, 0xFF00FFFFu},
        {"the world moved alone, lit", [] {}, true, 0xFF00FFFFu},
        {"the material changed", lit(yellow), false, 0xFFFFFF00u},
        {"a light turned on, on the quad's back",
            [this, &light] {
                EXPECT_EQ(device->setLight(0, light), GFX_OK);
                EXPECT_EQ(device->lightEnable(0, true), GFX_OK);
            },
            true, 0xFFFFFF00u},
        {"the light turned onto the quad's face",
            [this, &light] {
                // Turns a copy and leaves the shared light as it is. N.L is now 1, so the blue
                // diffuse adds to the yellow emissive and gives white. The light was enabled in
                // the step before.
                GfxLight facing = light;
                facing.direction = {0.0f, 0.0f, 1.0f};
                EXPECT_EQ(device->setLight(0, facing), GFX_OK);
            },
            false, 0xFFFFFFFFu},
    };
    // The left half of the target; its normal faces the viewer.
    const std::vector<GfxVertexElement> elements {
        {0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
        {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
        {0, 24, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0},
    };
    // Eight packed floats, 32 bytes: position at 0, normal at 12 and texture coordinates at 24, as
    // in the element list above. The texture coordinates are needed by the steps that sample a
    // texture.
    struct NormalVertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    const NormalVertex quad[] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0}, {0, 1, 0.5f, 0, 0, -1, 1, 0},
        {-1, -1, 0.5f, 0, 0, -1, 0, 1}, {0, -1, 0.5f, 0, 0, -1, 1, 1}};
    std::unique_ptr<GfxVertexDeclaration> layout;
    ASSERT_EQ(device->createVertexDeclaration(elements, &layout), GFX_OK);
    std::unique_ptr<GfxVertexBuffer> buffer;
    ASSERT_EQ(device->createVertexBuffer(sizeof(quad), GFX_USAGE_WRITEONLY, GFX_POOL_MANAGED, &buffer), GFX_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->lock(0, sizeof(quad), &data, 0), GFX_OK);
    std::memcpy(data, quad, sizeof(quad));
    ASSERT_EQ(buffer->unlock(), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_COLORVERTEX, 0), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_AMBIENT, 0), GFX_OK);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Always written, even when the position is the same as before. A translation leaves the
        // normals alone, so the lighting results hold in either half.
        ASSERT_EQ(device->setTransform(GFX_TS_WORLD, translation(step.right ? 1.0f : 0.0f, 0.0f, 0.0f)), GFX_OK);
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, CLEAR, 1.0f, 0), GFX_OK);
        ASSERT_EQ(device->setVertexDeclaration(layout.get()), GFX_OK);
        ASSERT_EQ(device->setStreamSource(0, buffer.get(), 0, sizeof(NormalVertex)), GFX_OK);
        ASSERT_EQ(device->beginScene(), GFX_OK);
        ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);
        ASSERT_EQ(device->endScene(), GFX_OK);
        EXPECT_PRED_FORMAT2(colorNear, pixel(step.right ? RIGHT_X : LEFT_X, MIDDLE_Y), step.expected);
        // The other half must be clear, which shows that this draw used the current world matrix
        // and not that of the previous step.
        EXPECT_PRED_FORMAT2(colorNear, pixel(step.right ? LEFT_X : RIGHT_X, MIDDLE_Y), CLEAR);
    }
}

// Checks the program cache from both ends: a shader pair is linked at its first draw and reused
// after that, and destroying a shader removes the program built from it.
TEST_F(GlShaderDrawTest, ProgramsLinkOncePerCombinationAndGoWithTheirShaders)
{
    auto vertex = vertexShader(TRANSFORMING_VERTEX_SHADER);
    const auto pixelProgram = pixelShader(COLOR_PIXEL_SHADER);
    ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
    ASSERT_EQ(device->setPixelShader(pixelProgram.get()), GFX_OK);
    // Compares against a count taken just before the draws, so programs linked earlier in the test
    // do not matter.
    const int32_t linksBefore = programs().linkCount();
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(programs().linkCount(), linksBefore + 1);
    // Besides selecting the emulated vertex stage for a second combination, this unbinds the
    // vertex shader, which has to happen before it is destroyed below.
    ASSERT_EQ(device->setVertexShader(nullptr), GFX_OK);
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF); // fixed-function vertices with the pixel shader
    EXPECT_EQ(programs().linkCount(), linksBefore + 2);
    const int32_t held = programs().programCount();
    // Only the program that used this vertex shader may go, so the count drops by exactly one. The
    // program pairing fixed-function vertices with the still living pixel shader stays.
    vertex.reset();
    EXPECT_EQ(programs().programCount(), held - 1);
}

// Creation has to fail with an error code and leave the output pointer null for a vertex program
// passed as a pixel shader, for bytes that are no program, and for a shader model the device does
// not take.
TEST_F(GlShaderDrawTest, ShadersOfTheWrongKindOrNoProgramAreRefused)
{
    const std::vector<uint8_t> vertexCode = test::assembleShader("vs_2_0\ndcl_position v0\nmov oPos, v0\n");
    std::unique_ptr<GfxPixelShader> pixelProgram;
    EXPECT_EQ(device->createPixelShader(vertexCode, &pixelProgram), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(pixelProgram, nullptr);
    std::unique_ptr<GfxVertexShader> vertex;
    const std::vector<uint8_t> garbage {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(device->createVertexShader(garbage, &vertex), GFX_ERR_INVALID_CALL);
    std::vector<uint8_t> model3 = vertexCode;
    // The bytecode begins with a little-endian version word whose second byte is the major
    // version, so this turns vs_2_0 into vs_3_0 and leaves the rest as a well-formed program. The
    // version alone has to cause the refusal.
    model3[1] = 3;
    EXPECT_EQ(device->createVertexShader(model3, &vertex), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(vertex, nullptr);
}

} // namespace
} // namespace kv::test
