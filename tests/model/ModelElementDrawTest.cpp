// A model element drawn through the element passes on the null device at
// details 0 (the fixed pipeline): what an unpushed element does, the cull
// mode of each geometry draw, which material kinds draw, the fixed
// pipeline's light slots, the lights a part counts, the material constants
// programs of its own receive, a mesh the idle sweep freed, and the shadow
// passes. The draws are seen where the meshes commit them.
#include "ElementDrawHostFake.h"
#include "ElementOwnerFake.h"
#include "ModelSceneFake.h"

#include "core/path/PathTable.h"
#include "model/ModelElementDrawer.h"
#include "model/ModelSettings.h"
#include "render/pass/FrameView.h"
#include "render/pass/element/ElementLight.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/shader/GfxConstantRegisters.h"
#include "platform/gfx/shader/GfxShaderAssembler.h"
#include "render/resource/material/Material.h"
#include "render/resource/shader/Container.h"
#include "render/resource/shader/ShaderDatabase.h"
#include "render/resource/shader/ShaderGlobals.h"
#include "render/resource/shader/ShaderProgram.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/resource/shader/VertexData.h"
#include "support/TempDir.h"

#include <array>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {
namespace {

// All three levels hold the same box, so the number of draws a test expects does not depend on the
// level the element currently stands at.
constexpr const char* DRAWN_CRATE_SOURCE = "element crate\nlod 0 box 1 2 1\nlod 1 box 1 2 1\nlod 2 box 1 2 1\n";
// Material kinds as `setKind` passes them on. On the fixed pipeline kinds 3 and 6 draw once each
// and kind 16 draws nothing, which the test of the kinds below pins down.
constexpr int32_t KIND_DIFFUSE = 3;
constexpr int32_t KIND_DIFFUSE_LIT = 6;
constexpr int32_t KIND_MATERIAL_AMBIENT = 16;

// A failed assembly is reported as a non-fatal failure with the assembler's messages, and the
// caller still gets whatever bytecode there is. The test therefore goes on and fails again where
// the program is used.
std::vector<uint8_t> assembled(const std::string& source)
{
    std::vector<uint8_t> bytecode;
    std::string errors;
    EXPECT_TRUE(platform::GfxShaderAssembler::assemble("test.asm", source, &bytecode, &errors)) << errors;
    return bytecode;
}

// Programs of a test's own, assembled and loaded from a package of their
// own: the vertex program of slot 6 and the pixel program of slot 26.
class OwnPrograms {
public:
    // The program of that kind from `source`; null when it does not load.
    ShaderProgram* load(int32_t kind, const std::string& source)
    {
        // Any kind other than KIND_VERTEX is handled as a pixel program.
        const bool vertex = kind == ShaderProgram::KIND_VERTEX;
        // The entry name is the profile followed by the program's name, and there is one fixed
        // name per kind. The tests accordingly load at most one vertex and one pixel program from
        // one OwnPrograms.
        if (!package_.insert(vertex ? "vs_2_0VS_HDR_plain" : "ps_2_0PS_PP_BLACKWHITE", assembled(source)))
            return nullptr;
        // Held by pointer, so a program handed out earlier keeps its address when the vector
        // grows. It stays valid as long as this OwnPrograms lives; a program that fails to load is
        // kept as well, but not returned.
        programs_.push_back(std::make_unique<ShaderProgram>());
        ShaderProgram& program = *programs_.back();
        program.prepare(kind, vertex ? 6 : 26, {}, 0, database_);
        const std::string_view profile = vertex ? "vs_2_0" : "ps_2_0";
        // Only the profile of the program's own kind is filled in; the other one stays empty. It
        // has to match the profile that begins the entry name inserted above.
        const ShaderLoadContext context {&package_, vertex ? profile : std::string_view {},
            vertex ? std::string_view {} : profile, &variables_, &globals_, 0};
        return program.load(context, false) ? &program : nullptr;
    }

private:
    // The programs are declared last and so destroyed first, while the database, the tables and
    // the package they were prepared and loaded with still exist.
    ShaderDatabase database_;
    ShaderVariableTable variables_;
    ShaderGlobals globals_;
    Container package_ {"render shaders", 79};
    std::vector<std::unique_ptr<ShaderProgram>> programs_;
};

// What a program's binding of `variable` sends to register `reg`; NaNs when
// the program has no such binding.
std::array<float, 4> sentValue(
    const ShaderProgram& program, int32_t variable, platform::GfxShaderStage stage, int32_t reg)
{
    std::array<float, 4> value;
    // NaN compares unequal to everything, itself included, so a missing binding fails an equality
    // check against any expected value, zeros too.
    value.fill(std::numeric_limits<float>::quiet_NaN());
    VertexData* binding = program.binding(variable);
    if (!binding)
        return value;
    // A register set of its own, so the value read back is what this one binding sent and not
    // something left by an earlier upload.
    platform::GfxConstantRegisters registers;
    binding->upload(registers, false);
    (void)registers.floatConstants(stage, reg, value.data(), 1);
    return value;
}

class ModelElementDrawTest : public test::ModelElementFixture {
protected:
    // Sets up one crate on the null device with details 0. The base fixture comes first because
    // the owner, the textures and the mesh runtime used here belong to it.
    void SetUp() override
    {
        ModelElementFixture::SetUp();
        // The shadow target's texture, for the receiving pass.
        dds("procshadow1");
        openTextures();
        owner.load(DRAWN_CRATE_SOURCE);
        // The detail level is held twice, here for the owner and below for the draw host. Tests
        // that draw with shaders raise both to 2; the test that counts lights changes the host's
        // alone.
        owner.video.details = 0;
        owner.host = &drawHost;
        owner.scene = &scene;
        // Taken only after `openTextures`, so that the host gets the manager that call leaves in
        // the fixture.
        drawHost.textureManager = TextureManagerFixture::textures.get();
        drawHost.videoSettings.details = 0;
        drawHost.cache.reset(passDevice.device, false);
        drawHost.shaderCore.useStateCache(&drawHost.cache);
        // Runs once for each geometry draw and records the cull mode then set. The size of `culls`
        // is thus the number of draws, and its order is the order in which they were made.
        meshRuntime().prepareDraw = [this] { culls.push_back(drawHost.shaderCore.stateBlock().cullMode()); };
    }
    // The default shader package beside the "executable", loaded: the
    // element then draws with shaders at details 1 and 2.
    bool loadShaders()
    {
        paths.set(PATH_EXECUTABLE_FOLDER, dir.path());
        std::filesystem::copy_file(KV_SHADER_PACKAGE, dir.file("shaders.0050"));
        return drawHost.shaderCore.initialize(paths, false, false);
    }
    // Every part of the crate of that kind and cull mode.
    void setKind(int32_t type, int32_t cullMode)
    {
        setMaterial(0, type, nullptr);
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod)
            for (std::unique_ptr<KvMeshPart>& part : mesh(0, lod).parts)
                part->material.block.drawKind = cullMode;
    }

    test::TempDir dir;
    PathTable paths;
    test::ModelSceneFake scene;
    FrameView view;
    // Declared before the draw host, whose state cache is reset onto this device, so the device is
    // destroyed after the cache that refers to it.
    test::NullGfxDevice passDevice;
    test::ElementDrawHostFake drawHost;
    // The cull mode of every geometry draw.
    std::vector<int32_t> culls;
};

TEST_F(ModelElementDrawTest, AnElementWithoutItsLevelsPushedIsNotDrawnAndLosesItsDrawFlags)
{
    setKind(KIND_DIFFUSE, 0);
    ModelElement element(owner, 0);
    // Three flags that concern drawing and one that does not. The refused draw has to clear
    // exactly the first three, which leaves FLAG_HIGHLIGHTED alone.
    element.flags = ModelElement::FLAG_POTENTIALLY_VISIBLE | ModelElement::FLAG_IN_VIEW | ModelElement::FLAG_SHOWN |
        ModelElement::FLAG_HIGHLIGHTED;
    EXPECT_FALSE(element.drawPart(view, 0.0f, 0, -1));
    EXPECT_EQ(element.flags, ModelElement::FLAG_HIGHLIGHTED);
    EXPECT_TRUE(loggedText("Can't render model [crate_01] element [crate]. Allocate data first"));
    EXPECT_TRUE(culls.empty());
}

TEST_F(ModelElementDrawTest, EachGeometryDrawTakesTheCullModeOfItsMaterialAndPlacement)
{
    PoseMatrix mirrored;
    // Negating one row makes the determinant -1. Such a placement turns the winding of every
    // triangle round, so the side to be culled changes with it.
    mirrored.rotation.row[0] = {-1.0f, 0.0f, 0.0f};
    // Mode 2 takes two draws, one for each side, and mirroring swaps their order from {2, 1} to
    // {1, 2}. Mode 0 takes one draw, with cull mode 1 when right-handed. Mode 1 yields a single
    // draw with cull mode 0.
    const struct {
        int32_t cullMode;
        PoseMatrix pose;
        std::vector<int32_t> culls;
        const char* what;
    } cases[] = {
        {2, PoseMatrix {}, {2, 1}, "both sides, right-handed placement"},
        {2, mirrored, {1, 2}, "both sides, mirrored placement"},
        {0, PoseMatrix {}, {1}, "one side, right-handed"},
        {1, mirrored, {0}, "no culling"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setKind(KIND_DIFFUSE, c.cullMode);
        owner.pose = c.pose;
        ModelElement element(owner, 0);
        ASSERT_TRUE(element.pushAllLods());
        // Cleared after the push, so that only the draws of `drawPart` are compared.
        culls.clear();
        EXPECT_TRUE(element.drawPart(view, 0.0f, 0, -1));
        EXPECT_EQ(culls, c.culls);
        ASSERT_TRUE(element.popAllLods(false));
    }
}

TEST_F(ModelElementDrawTest, AnInstancingGroupDrawsItsMembersAtOnceWithTheOrdinaryCullModes)
{
    // The group's geometry stands in the world with every right-handed
    // member's triangles already turned round: its draws cull as an
    // ordinary placement's would, whatever the member that draws it.
    setKind(KIND_DIFFUSE, 2);
    test::ElementOwnerFake other;
    other.name = "crate_02";
    // Both owners share one set of model data, and so the same meshes. That is what lets the two
    // elements come together in one instancing group.
    other.sharedData = owner.data.get();
    other.textures = owner.textures;
    other.video = owner.video;
    other.host = &drawHost;
    other.pose = PoseMatrix::translation({0.0f, 0.0f, 10.0f});
    ModelElement first(owner, 0);
    ModelElement second(other, 0);
    owner.elements = {&first};
    other.elements = {&second};
    ASSERT_TRUE(first.pushAllLods());
    ASSERT_TRUE(second.pushAllLods());
    // Checked first, because without a group of both elements the draw below would not exercise
    // the instanced path at all.
    ASSERT_EQ(mesh(0, 0).instanceGroups.size(), 1u);
    ASSERT_NE(first.flags & ModelElement::FLAG_INSTANCED, 0u);

    culls.clear();
    EXPECT_TRUE(second.drawGroupPart(view, 0, 0));
    // {1, 2} is the order a mirrored placement gives in the cull mode test, where a right-handed
    // one gives {2, 1}. Both members are right-handed here; the order differs because the group's
    // triangles are already turned round.
    EXPECT_EQ(culls, (std::vector<int32_t> {1, 2}));
    EXPECT_FALSE(second.currentSlot().materials[0]->hasFlag(Material::FLAG_MODEL));
    ASSERT_TRUE(second.popAllLods(false));
    ASSERT_TRUE(first.popAllLods(false));
}

TEST_F(ModelElementDrawTest, OnTheFixedPipelineOnlyTheKindsItHasPassesForDraw)
{
    // Kinds 3, 6 and 0 take one draw each; 16, 17 and 40 take none.
    const struct {
        int32_t type;
        size_t draws;
    } cases[] = {{KIND_DIFFUSE, 1}, {KIND_DIFFUSE_LIT, 1}, {0, 1}, {KIND_MATERIAL_AMBIENT, 0}, {17, 0}, {40, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        setKind(c.type, 0);
        ModelElement element(owner, 0);
        ASSERT_TRUE(element.pushAllLods());
        culls.clear();
        // True for the kinds without a pass as well: the result says that the element was handled,
        // not that geometry was drawn. Only the number of recorded draws tells the two apart.
        EXPECT_TRUE(element.drawPart(view, 0.0f, 0, -1));
        EXPECT_EQ(culls.size(), c.draws);
        ASSERT_TRUE(element.popAllLods(false));
    }
}

TEST_F(ModelElementDrawTest, TheFixedPipelineLightsAtMostTheSettingsNumberOfLights)
{
    // The slot check below counts on 4, so a changed setting stops the test here instead of
    // failing in a less obvious place.
    ASSERT_EQ(modelSettings().maxFfpModelLights, 4);
    setKind(KIND_DIFFUSE_LIT, 0);
    ModelElement element(owner, 0);
    ASSERT_TRUE(element.pushAllLods());
    const Material& material = *element.currentSlot().materials[0];
    // Six lights, two more than the limit. The vector gets its full size at once, because the
    // drawer is given pointers to its elements and growth would leave them dangling.
    std::vector<ElementLight> records(6);
    // The drawer is built by hand and its light list filled directly, which leaves out the
    // choosing of lights that `drawPart` does. Only the limit of the fixed pipeline is under test.
    ModelElementDrawer drawer(element, owner, drawHost, view, -1);
    for (const ElementLight& record : records)
        drawer.lights.push_back(&record);
    ASSERT_TRUE(drawer.setupFixedPipeline(material, 0, false));
    // Looks at the pending state in the cache, so no draw is needed. Slots 0 to 3 must be on and
    // the rest off, although six lights were offered.
    for (int32_t slot = 0; slot < ModelElementDrawer::FIXED_LIGHT_SLOTS; ++slot)
        EXPECT_EQ(drawHost.cache.pendingLightEnabled(slot), slot < 4) << slot;

    // Lighting switched off takes every slot away.
    ASSERT_TRUE(drawer.setupFixedPipeline(material, 0, true));
    for (int32_t slot = 0; slot < ModelElementDrawer::FIXED_LIGHT_SLOTS; ++slot)
        EXPECT_FALSE(drawHost.cache.pendingLightEnabled(slot)) << slot;
    ASSERT_TRUE(element.popAllLods(false));
}

TEST_F(ModelElementDrawTest, APartCountsItsLightsAndMarksTheOnesThatLightIt)
{
    setKind(KIND_DIFFUSE_LIT, 0);
    ElementLight single;
    ElementLight triple;
    triple.flags |= ELEMENT_LIGHT_THREE_PASSES;
    ElementLight fill;
    scene.drawLights[11] = {&single, true, false};
    scene.drawLights[12] = {&triple, true, false};
    scene.drawLights[13] = {&fill, true, true};
    // Uses the same record as light 11 but has its first switch off, so it adds no pass in any
    // case and loses the mark it starts with.
    scene.drawLights[14] = {&single, false, false};
    drawHost.ranges.fillLight = 100.0f;
    drawHost.ranges.noLight = 400.0f;
    // A plain light counts 1 pass and the triple one 3. Near, 11, 12 and 13 give 1 + 3 + 1 = 5. At
    // 200, beyond the fill range of 100, light 13 drops out and 4 remain. At 500, beyond the
    // no-light range of 400, details 1 leaves 0, while details 2 still counts 4.
    const struct {
        float distance;
        int32_t details;
        int32_t passes;
        std::set<uint32_t> used;
        const char* what;
    } cases[] = {
        {10.0f, 0, 5, {11, 12, 13, 15}, "near: the fill light lights too"},
        {200.0f, 0, 4, {11, 12, 15}, "beyond the fill range the fill light only fills"},
        {500.0f, 1, 0, {15}, "beyond the no-light range every light only fills"},
        {500.0f, 2, 4, {11, 12, 15}, "at full detail the no-light range does not count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No shader package: every detail level draws the fixed passes, but
        // the no-light range reads the level.
        drawHost.videoSettings.details = c.details;
        ModelElement element(owner, 0);
        ASSERT_TRUE(element.pushAllLods());
        element.lights = {11, 12, 13, 14, 15};
        // Lights 14 and 15 start out marked to show both outcomes: the mark of 14, which resolves
        // but does not light, is taken away, and the mark of 15 stays. The set is filled anew for
        // each case because drawing changes it.
        scene.usedLights = {14, 15};
        culls.clear();
        EXPECT_TRUE(element.drawPart(view, c.distance, 0, -1));
        EXPECT_EQ(element.lightPasses, c.passes);
        // Light 15 does not resolve: its mark is left as it was.
        EXPECT_EQ(scene.usedLights, c.used);
        ASSERT_TRUE(element.popAllLods(false));
    }
}

TEST_F(ModelElementDrawTest, WithShadersEachUsedLightDrawsItsPassesUpToTheScenesLimit)
{
    ASSERT_TRUE(loadShaders());
    drawHost.videoSettings.details = 2;
    owner.video.details = 2;
    setKind(KIND_DIFFUSE_LIT, 0);
    ElementLight single;
    ElementLight triple;
    triple.flags |= ELEMENT_LIGHT_THREE_PASSES;
    scene.drawLights[11] = {&single, true, false};
    scene.drawLights[12] = {&triple, true, false};
    // The limit is compared after a light's passes are drawn, so a light is not cut short. With
    // limit 2, {11, 12} draws 1, goes on, and ends at 4; {12, 11} draws 3 and stops. With limit 0
    // the first light still draws its one pass. Without a usable light one ambient pass remains.
    const struct {
        std::vector<GameObjectLink> lights;
        bool lit;
        int32_t limit;
        size_t draws;
        const char* what;
    } cases[] = {
        {{11, 12}, true, ModelSceneHost::LIGHT_PASSES_UNLIMITED, 4, "one pass and three passes"},
        {{11, 12}, true, 2, 4, "the limit is looked at after each light"},
        {{12, 11}, true, 2, 3, "the three-pass light passes the limit"},
        {{11, 12}, true, 0, 1, "the first light passes the limit"},
        {{11, 12}, false, ModelSceneHost::LIGHT_PASSES_UNLIMITED, 1, "an unlit material: one ambient pass"},
        {{}, true, ModelSceneHost::LIGHT_PASSES_UNLIMITED, 1, "no lights: one ambient pass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene.passLimit = c.limit;
        ModelElement element(owner, 0);
        ASSERT_TRUE(element.pushAllLods());
        element.lights = c.lights;
        // The material is reached through the element's current slot, so it can be changed only
        // after the push. FLAG_MARK_ELEMENT is what decides here whether the lights count for it.
        Material& material = *element.currentSlot().materials[0];
        if (c.lit)
            material.flags |= Material::FLAG_MARK_ELEMENT;
        else
            material.flags &= ~Material::FLAG_MARK_ELEMENT;
        culls.clear();
        EXPECT_TRUE(element.drawPart(view, 0.0f, 0, -1));
        EXPECT_EQ(culls.size(), c.draws);
        ASSERT_TRUE(element.popAllLods(false));
    }
}

TEST_F(ModelElementDrawTest, TheFalloffTheScalarTheEyeAndTheLightReachThePrograms)
{
    // Programs of their own: the vertex program reads the falloff, the eye
    // and the light's place and direction (c3 to c6), the pixel program the
    // scalar and the falloff (c1, c2).
    OwnPrograms programs;
    // The bindings come from the `//!` lines, which tie a variable's name to a register. The
    // instructions need not use the register: this program only passes the position on, yet c3 to
    // c6 are all expected to be sent.
    ShaderProgram* vertex = programs.load(ShaderProgram::KIND_VERTEX, "//! float4 vFalloff : c3\n"
                                                                      "//! float4 vObjectSpaceEyePos : c4\n"
                                                                      "//! float4 vObjectSpaceLightPos : c5\n"
                                                                      "//! float4 vLightDirection : c6\n"
                                                                      "vs_2_0\n"
                                                                      "dcl_position v0\n"
                                                                      "mov oPos, v0\n");
    ShaderProgram* pixel = programs.load(ShaderProgram::KIND_PIXEL, "//! float4 vTT3 : c1\n"
                                                                    "//! float4 vFalloff : c2\n"
                                                                    "ps_2_0\n"
                                                                    "mov oC0, c1\n");
    ASSERT_TRUE(vertex && pixel) << game.log->lastText();

    setMaterial(0, KIND_DIFFUSE_LIT, nullptr);
    ModelElement element(owner, 0);
    ASSERT_TRUE(element.pushAllLods());
    Material& material = *element.currentSlot().materials[0];
    // Reaches the pixel program as {0.5, 0.25, 0, 0}: the scalar, then half of it.
    material.info.tt3Scalar = 0.5f;
    material.falloff = {1.0f, 2.0f, 3.0f, 4.0f};
    // A turned, mirrored and moved model; the eye and the light elsewhere.
    owner.pose = {PoseMatrix::fromAxisAngle(0.5f, {0.0f, 1.0f, 0.0f}), {3.0f, -1.0f, 2.0f}};
    // The factor -2 both mirrors and stretches one axis. The inverse is then not simply the
    // transpose of the rotation, so a shortcut that treats the placement as rigid would give other
    // numbers.
    owner.pose.rotation.row[0] = owner.pose.rotation.row[0] * -2.0f;
    // The eye is the translation of the inverse view matrix, so (-4, 5, 6.5) is the point put
    // through `place` in the table below.
    view.camera.viewInverse = Matrix4::translation(-4.0f, 5.0f, 6.5f);
    ElementLight light;
    light.position = {1.0f, 2.0f, -3.0f};
    light.direction = {0.0f, -0.6f, 0.8f};
    ModelElementDrawer drawer(element, owner, drawHost, view, -1);
    drawer.lights.push_back(&light);
    drawer.setupShaderConstants(material, vertex, pixel, 0, 0, 0);

    // The eye and the light in the element's own space.
    platform::GfxMatrix world;
    ASSERT_TRUE(drawer.worldMatrix(world));
    platform::GfxMatrix inverse;
    ASSERT_TRUE(platform::gfxMatrixInverse(&inverse, nullptr, world));
    const auto& m = inverse.m;
    // A point as a row vector times the inverse world matrix, with the translation in elements 12
    // to 14. The check compares floats exactly, so even another order of these sums could fail it
    // through rounding.
    const auto place = [&m](float x, float y, float z) {
        return std::array<float, 4> {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
            x * m[2] + y * m[6] + z * m[10] + m[14], 1.0f};
    };
    // A direction leaves the translation out, since it has no place. It is not brought back to
    // unit length after the stretch, and its fourth component is still 1.
    const auto turn = [&m](float x, float y, float z) {
        return std::array<float, 4> {
            x * m[0] + y * m[4] + z * m[8], x * m[1] + y * m[5] + z * m[9], x * m[2] + y * m[6] + z * m[10], 1.0f};
    };
    constexpr platform::GfxShaderStage VERTEX = platform::GFX_SHADER_VERTEX;
    constexpr platform::GfxShaderStage PIXEL = platform::GFX_SHADER_PIXEL;
    const struct {
        ShaderProgram& program;
        int32_t variable;
        platform::GfxShaderStage stage;
        int32_t reg;
        std::array<float, 4> value;
        const char* what;
    } cases[] = {
        {*vertex, SV_FALLOFF, VERTEX, 3, {1.0f, 2.0f, 3.0f, 4.0f}, "the vertex falloff"},
        {*pixel, SV_FALLOFF, PIXEL, 2, {1.0f, 2.0f, 3.0f, 4.0f}, "the pixel falloff"},
        {*pixel, SV_TT3, PIXEL, 1, {0.5f, 0.25f, 0.0f, 0.0f}, "the scalar and its half"},
        {*vertex, SV_OBJECT_SPACE_EYE_POS, VERTEX, 4, place(-4.0f, 5.0f, 6.5f), "the eye"},
        {*vertex, SV_OBJECT_SPACE_LIGHT_POS, VERTEX, 5, place(1.0f, 2.0f, -3.0f), "the light's place"},
        {*vertex, SV_LIGHT_DIRECTION, VERTEX, 6, turn(0.0f, -0.6f, 0.8f), "the light's direction"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sentValue(c.program, c.variable, c.stage, c.reg), c.value) << c.what;
    ASSERT_TRUE(element.popAllLods(false));
}

TEST_F(ModelElementDrawTest, EachSamplerAPixelProgramReadsTakesItsSlotsTextureAtItsStage)
{
    // Samplers of five slots at stages out of slot order, and the light
    // mask's, which the material does not bind.
    OwnPrograms programs;
    // The program samples nothing; the declared `//!` samplers alone decide which slots are bound.
    // The stages are mixed on purpose, so binding by stage order or by slot number would give a
    // different list.
    ShaderProgram* pixel = programs.load(ShaderProgram::KIND_PIXEL, "//! sampler2D sDiffuseMap : s4\n"
                                                                    "//! sampler2D sNormalMap : s0\n"
                                                                    "//! sampler2D sHeightMap : s7\n"
                                                                    "//! samplerCUBE sCubeMap : s2\n"
                                                                    "//! sampler2D sTerrainHeightMap : s5\n"
                                                                    "//! sampler2D sLightMaskMap : s1\n"
                                                                    "ps_2_0\n"
                                                                    "def c0, 1, 1, 1, 1\n"
                                                                    "mov oC0, c0\n");
    ASSERT_NE(pixel, nullptr) << game.log->lastText();

    setMaterial(0, KIND_DIFFUSE_LIT, nullptr);
    ModelElement element(owner, 0);
    ASSERT_TRUE(element.pushAllLods());
    Material& material = *element.currentSlot().materials[0];
    // Gives each slot a sampler kind of its own, so a recorded bind shows that the kind came from
    // the same slot as the texture.
    for (int32_t slot = 0; slot < MATERIAL_SLOT_COUNT; ++slot)
        material.samplerKinds[static_cast<size_t>(slot)] = 20 + slot;
    ModelElementDrawer drawer(element, owner, drawHost, view, -1);
    // Drops any bind made earlier, so the list holds only what the next call binds.
    drawHost.binds.clear();
    drawer.setupShaderConstants(material, nullptr, pixel, -1, 0, 0);

    // An expected bind names the slot by its address inside this material, so an equal texture in
    // another slot would not match.
    const auto bind = [&material](int32_t slot, int32_t stage) {
        return test::ElementDrawHostFake::Bind {
            &material.slots[static_cast<size_t>(slot)], 20 + slot, stage};
    };
    // In slot order: diffuse, environment (the cube), normal map, height map,
    // terrain height map.
    const std::vector<test::ElementDrawHostFake::Bind> expected {bind(MATERIAL_SLOT_DIFFUSE, 4),
        bind(MATERIAL_SLOT_ENVIRONMENT, 2), bind(MATERIAL_SLOT_NORMAL_MAP, 0), bind(MATERIAL_SLOT_HEIGHT_MAP, 7),
        bind(MATERIAL_SLOT_TERRAIN_HEIGHT_MAP, 5)};
    // Compares order and length too, so a bind for the light mask at stage 1 would fail here as an
    // extra entry.
    EXPECT_EQ(drawHost.binds, expected);
    ASSERT_TRUE(element.popAllLods(false));
}

TEST_F(ModelElementDrawTest, ARigidLevelWithBonesThatSkinNothingIsPlacedByItsModelAfterItsSkinPass)
{
    owner.data.reset();
    owner.load("element crate\nbone top 0 1 0\nlod 0 box 1 2 1\nlod 1 box 1 2 1\nlod 2 box 1 2 1\n");
    // Follows the load, because the parts it writes to belong to the model data just loaded.
    setKind(KIND_DIFFUSE, 0);
    owner.pose = PoseMatrix::translation({2.0f, 0.0f, 5.0f});
    ModelElement element(owner, 0);
    ASSERT_TRUE(element.pushAllLods());
    element.flags |= ModelElement::FLAG_IN_VIEW;
    // Run before the world matrix is asked for, so that the check covers an element whose skin
    // pass has already taken place.
    element.updateSkin(0, true);
    ModelElementDrawer drawer(element, owner, drawHost, view, -1);
    platform::GfxMatrix world;
    ASSERT_TRUE(drawer.worldMatrix(world));
    // The translation must be that of the owner's pose alone; the bone's 0 1 0 must not show up in
    // it.
    EXPECT_EQ((Vector3 {world.m[12], world.m[13], world.m[14]}), (Vector3 {2.0f, 0.0f, 5.0f}));
    ASSERT_TRUE(element.popAllLods(false));
}

TEST_F(ModelElementDrawTest, BonesBeyondTheProgramsPaletteAreLeftOutAndToldOncePerMesh)
{
    ASSERT_TRUE(loadShaders());
    drawHost.videoSettings.details = 2;
    owner.video.details = 2;
    // A chain of more bones than a vertex program's palette holds: bone k
    // is stored at palette slot k + 1.
    owner.data.reset();
    owner.load("element arm\nlod 0 limb 99 0.05\nlod 1 limb 99 0.05\nlod 2 limb 99 0.05\n");
    setMaterial(0, KIND_DIFFUSE_LIT, nullptr);
    ModelElement element(owner, 0);
    ASSERT_TRUE(element.pushAllLods());
    // Makes sure the element really has bone matrices, since without them no palette message could
    // be expected.
    ASSERT_GT(element.currentSlot().boneMatrices.size(), 0u);
    game.log->clear();
    EXPECT_TRUE(element.drawPart(view, 0.0f, 0, -1));
    // Drawn a second time to show that the message is not repeated. Both draws succeed, so leaving
    // out bones does not refuse the element.
    EXPECT_TRUE(element.drawPart(view, 0.0f, 0, -1));
    int32_t told = 0;
    for (int32_t i = 0; i < game.log->recordCount(); ++i)
        if (game.log->record(i).text.find("palette slot") != std::string::npos)
            ++told;
    EXPECT_EQ(told, 1) << game.log->lastText();
    ASSERT_TRUE(element.popAllLods(false));
}

TEST_F(ModelElementDrawTest, TheDepthPassTakesShownElementsInViewAndTheirPartsThatWriteDepth)
{
    ASSERT_TRUE(loadShaders());
    drawHost.videoSettings.details = 2;
    owner.video.details = 2;
    setKind(KIND_DIFFUSE, 0);
    constexpr uint32_t drawn = ModelElement::FLAG_SHOWN | ModelElement::FLAG_IN_VIEW;
    const struct {
        uint32_t flags;
        uint8_t noDepth;
        bool taken;
        size_t draws;
        const char* what;
    } cases[] = {
        {drawn, 0, true, 1, "shown and in view"},
        {drawn, 1, true, 0, "a part without depth is left out"},
        {ModelElement::FLAG_SHOWN, 0, false, 0, "out of view"},
        {ModelElement::FLAG_IN_VIEW, 0, false, 0, "hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelElement element(owner, 0);
        ASSERT_TRUE(element.pushAllLods());
        // Replaces only the two flags under test and keeps whatever else the push has set.
        element.flags = (element.flags & ~drawn) | c.flags;
        // For the depth pass a nonzero `alphaTest` leaves the part out. The element is still
        // taken, so `drawDepth` returns true with no draw recorded.
        element.currentSlot().materials[0]->info.alphaTest = c.noDepth;
        culls.clear();
        EXPECT_EQ(element.drawDepth(view, -1), c.taken);
        EXPECT_EQ(culls.size(), c.draws);
        ASSERT_TRUE(element.popAllLods(false));
    }
}

TEST_F(ModelElementDrawTest, TheSimplifiedElementDrawsEachVertexStreamOnceWhateverItsCullMode)
{
    // Both sides would take two draws per part in the ordinary pass. Here the count must equal the
    // number of streams, which shows that the cull mode adds no second draw.
    setKind(KIND_DIFFUSE, 2);
    ModelElement element(owner, 0);
    ASSERT_TRUE(element.pushAllLods());
    const size_t streams = mesh(0, 0).streams.size();
    ASSERT_GT(streams, 0u);
    culls.clear();
    EXPECT_TRUE(element.drawTextureLod(view));
    EXPECT_EQ(culls.size(), streams);
    ASSERT_TRUE(element.popAllLods(false));
}

TEST_F(ModelElementDrawTest, AMeshTheSweepFreedIsMadeAgainAndDrawnInTheSameCall)
{
    setKind(KIND_DIFFUSE, 0);
    ModelElement element(owner, 0);
    ASSERT_TRUE(element.pushAllLods());
    EXPECT_TRUE(element.drawPart(view, 0.0f, 0, -1));
    ASSERT_TRUE(mesh(0, 0).allocated());
    // Does by hand what the idle sweep does: the mesh loses its allocation while the element stays
    // pushed. The next draw has to notice that by itself.
    ASSERT_TRUE(mesh(0, 0).deallocate());
    ASSERT_FALSE(mesh(0, 0).allocated());
    culls.clear();
    EXPECT_TRUE(element.drawPart(view, 0.0f, 0, -1));
    EXPECT_TRUE(mesh(0, 0).allocated());
    // The draw must come from the very call that made the mesh again, not from a later one.
    EXPECT_EQ(culls.size(), 1u);
    ASSERT_TRUE(element.popAllLods(false));
}

TEST_F(ModelElementDrawTest, TheShadowPassesDrawEachPartOfTheCurrentLevelOfAShownElementWithItsData)
{
    ASSERT_TRUE(loadShaders());
    drawHost.videoSettings.details = 2;
    owner.video.details = 2;
    // Each level in two parts: the box's triangles split in halves.
    for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
        KvMesh& level = mesh(0, lod);
        KvMeshPart& first = *level.parts[0];
        auto second = std::make_unique<KvMeshPart>();
        second->vertexCount = first.vertexCount;
        // The second part takes the rounded-down half from the end of the indices. With 12
        // triangles each part gets 6, and the second starts at 36 - 18 = 18; with 13 it gets 6,
        // the first keeps 7, and the start is 39 - 18 = 21. The start has to be worked out before
        // the first part's `indexCount` is reduced.
        second->primitiveCount = first.primitiveCount / 2;
        second->indexCount = second->primitiveCount * 3;
        second->startIndex = first.indexCount - second->indexCount;
        second->box = first.box;
        first.primitiveCount -= second->primitiveCount;
        first.indexCount = first.primitiveCount * 3;
        // `first` refers to the part itself and not to the vector's entry, so adding an entry does
        // not invalidate it.
        level.parts.push_back(std::move(second));
    }
    // Comes after the split, so that the added parts get their cull mode as well.
    setKind(KIND_DIFFUSE_LIT, 0);
    ASSERT_TRUE(drawHost.renderTextures[RenderTextures::SHADOW1].allocate(*TextureManagerFixture::textures, 1, 0, 0, true,
        false));
    const ShadowCaster caster;
    // The projection needs a shown element with its model data; the receiving pass needs the
    // receiver flag on top of that. Each draw count is 2 or 0, one per part or none.
    const struct {
        bool shown;
        bool receiver;
        bool dataLoaded;
        size_t passDraws;
        size_t projectionDraws;
        const char* what;
    } cases[] = {
        {true, true, true, 2, 2, "a shown receiver: both passes, once per part"},
        {true, false, true, 0, 2, "not receiving: only the projection"},
        {false, true, true, 0, 0, "hidden"},
        {true, true, false, 0, 0, "without its model data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelElement element(owner, 0);
        ASSERT_TRUE(element.pushAllLods());
        ASSERT_EQ(element.currentSlot().materials.size(), 2u);
        element.flags &= ~(ModelElement::FLAG_SHOWN | ModelElement::FLAG_SHADOW_RECEIVER);
        if (c.shown)
            element.flags |= ModelElement::FLAG_SHOWN;
        if (c.receiver)
            element.flags |= ModelElement::FLAG_SHADOW_RECEIVER;
        // Moving the data out makes the owner look unloaded while the meshes stay alive in `held`.
        // It is put back before the pop, which again finds the owner as it was at the push.
        std::unique_ptr<KvModelDefault> held;
        if (!c.dataLoaded)
            held = std::move(owner.data);
        culls.clear();
        // Unlike the depth pass, both shadow calls are expected to return true just when something
        // was drawn.
        EXPECT_EQ(element.drawShadowPass(view, caster), c.passDraws > 0);
        EXPECT_EQ(culls.size(), c.passDraws);
        culls.clear();
        EXPECT_EQ(element.drawShadowProjection(view, caster), c.projectionDraws > 0);
        EXPECT_EQ(culls.size(), c.projectionDraws);
        if (held)
            owner.data = std::move(held);
        element.flags |= ModelElement::FLAG_SHOWN;
        ASSERT_TRUE(element.popAllLods(false));
    }
}

} // namespace
} // namespace kv
