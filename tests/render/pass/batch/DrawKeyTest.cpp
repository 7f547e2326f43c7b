// The 2D draw keys: the texture stages and blending a key sets up, and when
// two keys count as alike (the layer groups items by it, the batch draws
// alike runs together).
#include "render/pass/batch/BatchFixture.h"

#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "support/TempDir.h"

#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureEnvironment.h"
#include "render/resource/texture/TextureRef.h"

#include <filesystem>

namespace kv {
namespace {

using namespace platform;

// A handler that has no texture of its own; only its alpha flag matters here.
class StubHandler final : public DXTextureHandler {
public:
    // The alpha flag is set here once and for all; it decides whether stage 0 multiplies the
    // texture's alpha or passes the vertex alpha through.
    StubHandler(const TextureEnvironment& environment, std::string name, bool alpha)
        : DXTextureHandler(environment, std::move(name), 0)
    {
        setAlpha(alpha);
    }
    int32_t kind() const override { return 1; }
    // Reports success without reading anything, so handlers can be attached without files or a
    // device.
    bool load() override { return true; }
};

class DrawKeyTest : public test::BatchFixture {
protected:
    // Detaches the references while the handlers they point to are still alive. Those a test did
    // not set up are released as well.
    void TearDown() override
    {
        for (TextureRef* reference : {&image, &mask, &otherImage, &frames})
            reference->release(false);
    }
    void attach(TextureRef& reference, DXTextureHandler& handler, int32_t frame = 0)
    {
        // Sets the reference up on the first attach only, so that a second handler can be added to
        // it as another frame.
        if (!reference.present())
            reference.setup(handler.name(), TextureRef::KIND_2D, 0, 0, 0);
        ASSERT_TRUE(handler.attach(reference, 0, frame, true));
    }
    // Draws one item with the key. The size has no meaning for the checks, which look at the
    // states that the draw leaves in the cache.
    void drawWith(const StillFrameDrawKey& key)
    {
        StillFrameDrawList list(1);
        list[0].width = 10.0f;
        list[0].height = 10.0f;
        list[0].key = key;
        batch.addStillFrameItems(list);
    }

    TextureEnvironment environment;
    StubHandler opaque {environment, "opaque", false};
    StubHandler translucent {environment, "translucent", true};
    StubHandler maskHandler {environment, "mask", true};
    TextureRef image;
    TextureRef mask;
    TextureRef otherImage;
    TextureRef frames;
};

TEST_F(DrawKeyTest, AKeySetsUpTheStagesOfItsImageAndMask)
{
    struct Case {
        // Null means that the image reference stays without a handler.
        DXTextureHandler* imageHandler;
        bool withMask;
        uint32_t textureFlags;
        uint32_t stage0AlphaOp;
        uint32_t stage1ColourOp;
        uint32_t stage1TexCoords;
        int32_t blendMode;
        std::vector<int32_t> boundStages;
        const char* what;
    };
    const std::vector<Case> cases = {
        {&opaque, false, 0, GFX_TOP_SELECTARG1, GFX_TOP_DISABLE, 0, 2, {0}, "an opaque image takes the vertex alpha"},
        {&translucent, false, 0, GFX_TOP_MODULATE, GFX_TOP_DISABLE, 0, 2, {0}, "an image's alpha multiplies"},
        {&translucent, true, 0, GFX_TOP_MODULATE, GFX_TOP_SELECTARG1, 1, 2, {0, 1},
            "a mask adds stage 1 on the second coordinate set"},
        {&opaque, false, DRAW_KEY_ADDITIVE, GFX_TOP_SELECTARG1, GFX_TOP_DISABLE, 0, 8, {0}, "additive blending"},
        {nullptr, false, 0, GFX_TOP_MODULATE, GFX_TOP_DISABLE, 0, 2, {0}, "no image handler at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the same two references, so they are emptied first; otherwise the mask of
        // one case would still be attached in the next. The list of bindings is cleared for the
        // same reason.
        image.release(false);
        mask.release(false);
        bound.clear();
        if (c.imageHandler)
            attach(image, *c.imageHandler);
        if (c.withMask)
            attach(mask, maskHandler);
        // The key points to the mask reference in all cases. Without a handler attached it must
        // count as no mask, leaving stage 1 disabled.
        drawWith({&image, &mask, c.textureFlags, 0, 0, 0.0f});
        // The doubling is what makes a vertex colour of 0.5 neutral: 0.5 * 2 = 1.
        EXPECT_EQ(cache.pendingStageState(0, CSS_COLOROP), GFX_TOP_MODULATE2X);
        EXPECT_EQ(cache.pendingStageState(0, CSS_ALPHAOP), static_cast<int32_t>(c.stage0AlphaOp));
        EXPECT_EQ(cache.pendingStageState(1, CSS_COLOROP), static_cast<int32_t>(c.stage1ColourOp));
        EXPECT_EQ(cache.pendingStageState(1, CSS_TEXCOORDINDEX), static_cast<int32_t>(c.stage1TexCoords));
        // Without a mask stage 1 is disabled, so its alpha settings have no effect and are not
        // compared.
        if (c.withMask) {
            EXPECT_EQ(cache.pendingStageState(1, CSS_ALPHAOP), GFX_TOP_MODULATE);
            EXPECT_EQ(cache.pendingStageState(1, CSS_ALPHAARG2), GFX_TA_TEXTURE);
        }
        EXPECT_EQ(shaderCore.stateBlock().blendMode(), c.blendMode);
        EXPECT_EQ(shaderCore.stateBlock().alphaTestMode(), ALPHA_TEST_SMOOTH);
        EXPECT_EQ(cache.pendingRenderState(CRS_CULLMODE), static_cast<int32_t>(GFX_CULL_NONE));
        // Compares the stages in the order they were bound, so a stage bound twice or one too many
        // fails too.
        std::vector<int32_t> stages;
        for (const auto& [reference, stage] : bound)
            stages.push_back(stage);
        EXPECT_EQ(stages, c.boundStages);
    }
}

TEST_F(DrawKeyTest, WrapFlagsChooseTheReferencesAddressing)
{
    attach(image, opaque);
    attach(mask, maskHandler);
    // Image and mask get different flags, to show that each reference takes its own. The
    // addressing is stored in the references and can be read after the draw.
    drawWith({&image, &mask, DRAW_KEY_WRAP_U, DRAW_KEY_WRAP_V, 0, 0.0f});
    EXPECT_EQ(image.addressU(), 1);
    EXPECT_EQ(image.addressV(), 0);
    EXPECT_EQ(mask.addressU(), 0);
    EXPECT_EQ(mask.addressV(), 1);
}

TEST_F(DrawKeyTest, KeysAreAlikeWhenTheyDrawTheSameHandlers)
{
    attach(image, opaque);
    attach(otherImage, opaque);
    // Two frames: "translucent" is frame 0, "opaque" frame 1.
    attach(frames, translucent, 0);
    attach(frames, opaque, 1);
    // The key that the others are compared with: a reference to the opaque handler, no mask, no
    // flags and no effect.
    const StillFrameDrawKey plain {&image, nullptr, 0, 0, 0, 0.0f};
    struct Case {
        StillFrameDrawKey other;
        int32_t currentFrame;
        bool alike;
        const char* what;
    };
    // What counts is the handler a reference yields at its current frame, not the reference
    // itself. In the last case the mask reference has no handler, because this test does not
    // attach one.
    const std::vector<Case> cases = {
        {{&otherImage, nullptr, 0, 0, 0, 0.0f}, 0, true, "two references to one handler"},
        {{&frames, nullptr, 0, 0, 0, 0.0f}, 1, true, "current frame 1 is the first entry of the frame list"},
        {{&frames, nullptr, 0, 0, 0, 0.0f}, 0, false, "current frame 0 is the main handler, another one"},
        {{&image, nullptr, 0, 0, 0, 0.5f}, 0, false, "another shader parameter"},
        {{&image, nullptr, 0, 0, 1, 0.0f}, 0, false, "another shader mode"},
        {{&image, nullptr, DRAW_KEY_ADDITIVE, 0, 0, 0.0f}, 0, false, "other texture flags"},
        {{&image, &mask, 0, 0, 0, 0.0f}, 0, true, "a mask without a handler is no mask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The current frame belongs to the shared reference and stays set, so each case sets its
        // own before comparing.
        frames.setCurrentFrame(c.currentFrame);
        // Compared in both directions, because the answer must not depend on which key comes
        // first.
        EXPECT_EQ(DXPrimitiveBatch::compareItems(plain, c.other), c.alike);
        EXPECT_EQ(DXPrimitiveBatch::compareItems(c.other, plain), c.alike);
    }
    // A frame number past the frames is no texture at all.
    frames.setCurrentFrame(2);
    EXPECT_TRUE(DXPrimitiveBatch::compareItems({&frames, nullptr, 0, 0, 0, 0.0f}, {nullptr, nullptr, 0, 0, 0, 0.0f}));
}

TEST_F(DrawKeyTest, AlikeItemsShareOneDrawAndAnotherKeyStartsAnother)
{
    attach(image, opaque);
    attach(otherImage, opaque);
    attach(mask, maskHandler);
    StillFrameDrawList list(3);
    for (StillFrameDrawItem& item : list) {
        item.width = 10.0f;
        item.height = 10.0f;
    }
    // The first two keys name different references to the same handler, so their quads share a
    // draw: 2 * 6 = 12 vertices, 4 triangles. The mask on the third starts a new generation, whose
    // 2 triangles begin at vertex 0 again.
    list[0].key = {&image, nullptr, 0, 0, 0, 0.0f};
    list[1].key = {&otherImage, nullptr, 0, 0, 0, 0.0f};
    list[2].key = {&image, &mask, 0, 0, 0, 0.0f};
    batch.addStillFrameItems(list);
    EXPECT_EQ(calls({"drawPrimitive"}), (std::vector<std::string> {"drawPrimitive(4, 0, 4)", "drawPrimitive(4, 0, 2)"}));
}

TEST_F(DrawKeyTest, EffectKeysDrawThroughTheirPixelProgramWithoutAVertexProgram)
{
    test::TempDir folder;
    // The package must lie in the folder set as the executable folder before initialize() runs.
    std::filesystem::copy_file(KV_SHADER_PACKAGE, folder.file("shaders.0050"));
    PathTable paths;
    paths.set(PATH_EXECUTABLE_FOLDER, folder.path());
    ASSERT_TRUE(shaderCore.initialize(paths, false, false)) << log->lastText();
    struct Case {
        int32_t shaderMode;
        bool masked;
        const char* program;
    };
    // The mode picks the effect, and a mask with a handler picks the variant of the program that
    // reads it.
    const Case cases[] = {
        {1, false, "PS_PP_BLACKWHITE"},
        {2, false, "PS_PP_SEPIA"},
        {1, true, "PS_PP_BLACKWHITE_MASK"},
        {2, true, "PS_PP_SEPIA_MASK"},
    };
    for (const Case& c : cases) {
        // Starts each case without handlers or recorded bindings, so the mask of an earlier case
        // cannot choose the masked program.
        image.release(false);
        mask.release(false);
        bound.clear();
        attach(image, translucent);
        if (c.masked)
            attach(mask, maskHandler);
        // A vertex program left by an earlier pass must not place the items.
        shaderCore.setVertexProgram(6);
        drawWith({&image, &mask, 0, 0, c.shaderMode, 0.75f});
        const ShaderProgram* program = shaderCore.currentPixelProgram();
        // Stops here when no program was chosen, since the lines below read through the pointer.
        ASSERT_NE(program, nullptr) << c.program;
        EXPECT_EQ(program->name(), c.program);
        EXPECT_EQ(shaderCore.currentVertexProgram(), nullptr) << c.program;
        // The shader core's choice alone is not enough: the null device must have received it too,
        // with the old vertex shader removed and a pixel shader set.
        EXPECT_EQ(null.device->vertexShader(), nullptr) << c.program;
        EXPECT_NE(null.device->pixelShader(), nullptr) << c.program;
        std::array<float, 4> power {};
        // The register is taken from the program's own binding, so the check does not depend on
        // where a program keeps the value. The key's parameter arrives in the first component and
        // the others are 0.
        ASSERT_TRUE(null.device->state().shaderConstants().floatConstants(GFX_SHADER_PIXEL,
            program->binding(SV_TT0)->registers()[0], power.data(), 1));
        EXPECT_EQ(power, (std::array<float, 4> {0.75f, 0.0f, 0.0f, 0.0f})) << c.program;
        // The image goes on stage 0, and the mask follows on stage 1 when there is one.
        std::vector<std::pair<TextureRef*, int32_t>> expected {{&image, 0}};
        if (c.masked)
            expected.emplace_back(&mask, 1);
        EXPECT_EQ(bound, expected) << c.program;
    }
}

TEST_F(DrawKeyTest, EffectKeysDrawPlainWithoutTheShaderPackage)
{
    // The shader core is not initialized in this test, so mode 1 finds no program. The item must
    // still be drawn, through the same fixed-function stages as a key without an effect.
    attach(image, translucent);
    drawWith({&image, &mask, 0, 0, 1, 0.75f});
    EXPECT_EQ(shaderCore.currentPixelProgram(), nullptr);
    EXPECT_EQ(null.device->pixelShader(), nullptr);
    EXPECT_EQ(cache.pendingStageState(0, CSS_COLOROP), static_cast<int32_t>(GFX_TOP_MODULATE2X));
}

} // namespace
} // namespace kv
