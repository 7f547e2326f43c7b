// The renderer as a drawn model element sees it: a draw host whose element
// pass target is itself, over a state cache and a shader core of its own,
// with neither fog nor clocks nor a scene reflection. The test points the
// cache at its device (which must outlive the fake) and hands over its
// texture manager.
#pragma once

#include "model/ModelDrawHost.h"
#include "model/ModelLodRanges.h"
#include "render/device/RenderSettings.h"
#include "render/device/VideoSettings.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/element/ElementPassTarget.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/material/Material.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureRef.h"

#include <vector>

namespace kv::test {

class ElementDrawHostFake final : public ModelDrawHost, public ElementPassTarget {
public:
    ElementPassTarget& passTarget() override { return *this; }
    const ModelLodRanges& lodRanges() const override { return ranges; }
    DepthOfField depthOfField() const override { return {}; }

    ShaderStateBlock& stateBlock() override { return shaderCore.stateBlock(); }
    DeviceStateCache& stateCache() override { return cache; }
    // With `bindsTextures` the texture goes straight onto its stage (the
    // samplers keep their defaults); without, nothing is bound.
    void bindTexture(TextureRef& texture, int32_t samplerKind, int32_t stage) override
    {
        binds.push_back({&texture, samplerKind, stage});
        if (!bindsTextures)
            return;
        const DXTextureHandler* handler = texture.currentHandler();
        shaderCore.stateBlock().setTexture(stage, handler ? handler->texture() : nullptr);
    }
    double worldTime() const override { return 0.0; }
    MaterialFog fog() const override { return {}; }
    ShaderCore& shaders() override { return shaderCore; }
    TextureManager& textures() override { return *textureManager; }
    TextureRef& renderTexture(int32_t index) override { return renderTextures[index]; }
    const VideoSettings& video() const override { return videoSettings; }
    const RenderSettings& renderSettings() const override { return settings; }
    double realTime() const override { return 0.0; }
    bool hasScene() const override { return true; }
    TextureRef* sceneReflection() override { return nullptr; }

    bool bindsTextures = false;

    // Every texture binding asked for: the slot's texture, its sampler kind
    // and the stage.
    struct Bind {
        const TextureRef* texture;
        int32_t samplerKind;
        int32_t stage;
        bool operator==(const Bind&) const = default;
    };
    std::vector<Bind> binds;

    TextureManager* textureManager = nullptr;
    // Declared in the order they may go in reverse: the render textures
    // before the shader core, the shader core (which releases its programs
    // through the cache) before the cache.
    DXStreamDeclarations declarations;
    DeviceStateCache cache {declarations};
    ShaderCore shaderCore;
    RenderTextures renderTextures;
    VideoSettings videoSettings;
    RenderSettings settings;
    ModelLodRanges ranges;
};

} // namespace kv::test
