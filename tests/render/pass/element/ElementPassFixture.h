// The element passes on the null device: a real state cache, shader core
// and texture manager, a pass target that records the textures it binds,
// and an element that records what each of its draws was drawn with.
#pragma once

#include "core/path/PathTable.h"
#include "kvmaterial/MaterialSource.h"
#include "render/device/RenderSettings.h"
#include "render/device/VideoSettings.h"
#include "render/pass/element/ElementDrawer.h"
#include "render/pass/element/ElementPassTarget.h"
#include "render/device/FixedWaterSettings.h"
#include "render/resource/material/Material.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/resource/shader/MultyShaderWater20.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureManagerFixture.h"
#include "support/TempDir.h"

#include <filesystem>
#include <vector>

namespace kv::test {

// One light of the element's list.
struct FakeLight {
    // The bits that lightFlags hands out. They are independent of the two fields below, so a test
    // can let them disagree and see which source a pass reads.
    uint32_t flags = 0;
    bool point = false;
    bool attenuationMap = false;
};

// What one draw of the element was drawn with.
struct ElementDraw {
    // Both setups are copied at draw time, so each draw of a pass that draws twice keeps its own
    // values after the shader core moves on.
    MultyShaderDynamic20::Setup dynamic;
    MultyShaderWater20::Setup water;
    int32_t blendMode = 0;
    int32_t alphaTestMode = 0;
    // Stays at -1 when the pass was given no light or set no shader constants.
    int32_t light = -1;
    int32_t ordinal = -1;
};

// Stands in for a model: it submits no geometry and appends one record to draws for each drawLod
// call. It holds references to the shader core and the pass target, so both must outlive it.
class FakeElement final : public ElementDrawer {
public:
    FakeElement(ShaderCore& shaders, MaterialPassTarget& target) : shaders_(shaders), target_(target) {}

    bool setupFixedPipeline(const Material&, int32_t lightSelector, bool lightingOff) override
    {
        // Every request is recorded, including one that is refused. Selector 0 or above is
        // accepted without a look at lights, and a negative one returns false.
        fixedSetups.push_back({lightSelector, lightingOff});
        return lightSelector >= 0;
    }
    // As model code does, the material's own pass after the element's constants.
    void setupShaderConstants(const Material& material, ShaderProgram* vertex, ShaderProgram* pixel, int32_t light,
        int32_t ordinal, int32_t) override
    {
        // drawLod is not told the light or ordinal, so they are kept here for the record it makes.
        // They are not reset after a draw.
        lastLight_ = light;
        lastOrdinal_ = ordinal;
        material.applyShaderConstants(target_, vertex, pixel, false);
    }
    void drawLod(const Material&, bool) override
    {
        ElementDraw draw;
        draw.dynamic = shaders_.dynamic().setup();
        draw.water = shaders_.water().setup();
        draw.blendMode = shaders_.stateBlock().blendMode();
        draw.alphaTestMode = shaders_.stateBlock().alphaTestMode();
        draw.light = lastLight_;
        draw.ordinal = lastOrdinal_;
        draws.push_back(draw);
    }
    bool worldMatrix(platform::GfxMatrix& out) const override
    {
        out = world;
        return true;
    }
    int32_t bonesPerVertex() const override { return bones; }
    int32_t lightCount() const override { return static_cast<int32_t>(lights.size()); }
    // The index is not checked. It must lie in 0 to lightCount() - 1, since -1 cast to size_t
    // would read far outside the vector.
    uint32_t lightFlags(int32_t light) const override { return lights[static_cast<size_t>(light)].flags; }
    bool lightIsPoint(int32_t light) const override { return lights[static_cast<size_t>(light)].point; }
    bool lightHasAttenuationMap(int32_t light) const override
    {
        return lights[static_cast<size_t>(light)].attenuationMap;
    }

    std::vector<FakeLight> lights;
    int32_t bones = 0;
    platform::GfxMatrix world;
    std::vector<ElementDraw> draws;
    std::vector<std::pair<int32_t, bool>> fixedSetups;

private:
    ShaderCore& shaders_;
    MaterialPassTarget& target_;
    int32_t lastLight_ = -1;
    int32_t lastOrdinal_ = -1;
};

// Plays the pass target itself, so tests hand *this to the passes and then read binds,
// element.draws and the cache. Call start() first and loadShaders() after it; leaving the second
// out gives a device without shader programs.
class ElementPassFixture : public TextureManagerFixture, public ElementPassTarget {
protected:
    struct Bind {
        const TextureRef* texture;
        // Taken at bind time because a texture may have another current handler by the time a test
        // looks.
        const DXTextureHandler* handler; // the current one when bound
        int32_t samplerKind;
        int32_t stage;
    };

    // The manager over `open`, the state cache on its device.
    bool start()
    {
        // The order matters: the declarations take the device that open() provides, and a failed
        // open() returns before they use it.
        if (!open() || !declarations.allocate(device.get(), false))
            return false;
        // The cache was constructed from the declarations alone and gets its device here, before
        // the defaults are applied and the shader core is pointed at it.
        cache.reset(device.get(), false);
        cache.applyDefaults(false);
        shaderCore.useStateCache(&cache);
        return true;
    }
    // The default shader package beside the "executable", loaded.
    bool loadShaders()
    {
        paths.set(PATH_EXECUTABLE_FOLDER, dir.path());
        // This overload throws when the package is missing or the target already exists, so
        // loadShaders() can run once for each temporary folder.
        std::filesystem::copy_file(KV_SHADER_PACKAGE, dir.file("shaders.0050"));
        return shaderCore.initialize(paths, false, false);
    }
    // A material from the writer's text form, set up.
    void setup(const std::string& text)
    {
        MaterialSourceResult source = parseMaterialSource(text);
        // A failed assertion leaves this function but not the calling test, which goes on with the
        // material as it was.
        ASSERT_NE(source.info, nullptr) << source.error;
        material.setup(*source.info, MaterialVideo::of(videoSettings));
    }

    ShaderStateBlock& stateBlock() override { return shaderCore.stateBlock(); }
    DeviceStateCache& stateCache() override { return cache; }
    void bindTexture(TextureRef& texture, int32_t samplerKind, int32_t stage) override
    {
        binds.push_back({&texture, texture.currentHandler(), samplerKind, stage});
    }
    // Both clocks stand still until a test assigns world or real, which keeps animated passes
    // repeatable.
    double worldTime() const override { return world; }
    MaterialFog fog() const override { return {}; }
    ShaderCore& shaders() override { return shaderCore; }
    // The qualifier is needed because this method hides the inherited member of the same name.
    TextureManager& textures() override { return *TextureManagerFixture::textures; }
    TextureRef& renderTexture(int32_t index) override { return renderTextures[index]; }
    const VideoSettings& video() const override { return videoSettings; }
    const RenderSettings& renderSettings() const override { return settings; }
    double realTime() const override { return real; }
    bool hasScene() const override { return scene; }
    TextureRef* sceneReflection() override { return nullptr; }

    TempDir dir;
    PathTable paths;
    DXStreamDeclarations declarations;
    // Declared after declarations because members are constructed in that order and the cache is
    // built from it.
    DeviceStateCache cache {declarations};
    ShaderCore shaderCore;
    RenderTextures renderTextures;
    VideoSettings videoSettings;
    RenderSettings settings;
    // An alias, not a copy: assigning to water, even as water = {}, changes settings.fixedWater,
    // which the passes reach through renderSettings().
    FixedWaterSettings& water = settings.fixedWater;
    bool scene = true;
    double world = 0.0;
    double real = 0.0;
    std::vector<Bind> binds;
    Material material;
    // Receives *this while the fixture is still being constructed. That works because the
    // element's constructor merely stores the reference.
    FakeElement element {shaderCore, *this};
};

} // namespace kv::test
