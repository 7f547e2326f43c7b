// The element passes' target in the game: the render core's state cache,
// shader core, textures and settings, the clocks of the frame being drawn
// and the current scene's reflection.
#pragma once

#include "render/pass/element/ElementPassTarget.h"

namespace kv {

class RenderCore;

class RenderElementTarget final : public ElementPassTarget {
public:
    RenderElementTarget(RenderCore& render, double worldTime, double realTime, TextureRef* reflection = nullptr)
        : render_(render), worldTime_(worldTime), realTime_(realTime), reflection_(reflection)
    {
    }

    // The clocks of the next frame drawn through the same target.
    void setTimes(double worldTime, double realTime)
    {
        worldTime_ = worldTime;
        realTime_ = realTime;
    }

    ShaderStateBlock& stateBlock() override;
    DeviceStateCache& stateCache() override;
    void bindTexture(TextureRef& texture, int32_t samplerKind, int32_t stage) override;
    double worldTime() const override { return worldTime_; }
    // The current sky's fog distances and horizon colour.
    MaterialFog fog() const override;
    ShaderCore& shaders() override;
    TextureManager& textures() override;
    TextureRef& renderTexture(int32_t index) override;
    const VideoSettings& video() const override;
    const RenderSettings& renderSettings() const override;
    double realTime() const override { return realTime_; }
    bool hasScene() const override;
    TextureRef* sceneReflection() override { return reflection_; }

private:
    RenderCore& render_;
    double worldTime_;
    double realTime_;
    TextureRef* reflection_;
};

} // namespace kv
