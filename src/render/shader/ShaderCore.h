// The owner of the renderer's programmable shaders. For now it holds what
// every draw already goes through: the shader state block, the 16 texture
// bindings and the two current programs (none until the shader package's
// programs are loaded), with the alpha references the state block uses.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "render/shader/ShaderStateBlock.h"

#include <array>
#include <cstdint>

namespace kv {

class ShaderProgram;

// The camera the programs and the fixed pipeline draw with: row-vector
// matrices; the inverse view's rows are the camera's right, up, forward and
// eye. The shader clock follows it.
struct ShaderCameraBlock {
    platform::GfxMatrix view;
    platform::GfxMatrix inverseView;
    platform::GfxMatrix projection;
    platform::GfxMatrix viewProjection;
    float time = 0.0f;
};

// The texture bound at each of the 16 stages, and whether the device has it.
struct TextureBindings {
    static constexpr int32_t STAGE_COUNT = 16;
    std::array<bool, STAGE_COUNT> dirty {};
    std::array<bool, STAGE_COUNT> bound {};
    std::array<platform::GfxBaseTexture*, STAGE_COUNT> textures {};
};

class ShaderCore {
public:
    // Nothing to load yet: true.
    [[nodiscard]] bool initialize();
    // The device objects of the programs; none yet.
    void releaseDevice() {}
    void release() {}

    // Every stage marked to be bound again without a texture, and the
    // default (opaque) blend.
    void unbindTextures();
    // No current programs, and the stages' textures and samplers to be sent again.
    void resetState();

    ShaderStateBlock& stateBlock() { return stateBlock_; }
    const TextureBindings& textureBindings() const { return bindings_; }
    TextureBindings& textureBindings() { return bindings_; }
    const ShaderProgram* currentVertexProgram() const { return currentVertex_; }
    const ShaderProgram* currentPixelProgram() const { return currentPixel_; }
    bool initialized() const { return initialized_; }
    ShaderCameraBlock& camera() { return camera_; }
    const ShaderCameraBlock& camera() const { return camera_; }

    AlphaReferences& alphaReferences() { return alphaReferences_; }
    const AlphaReferences& alphaReferences() const { return alphaReferences_; }

private:
    bool initialized_ = false;
    ShaderStateBlock stateBlock_;
    TextureBindings bindings_;
    const ShaderProgram* currentVertex_ = nullptr;
    const ShaderProgram* currentPixel_ = nullptr;
    AlphaReferences alphaReferences_;
    ShaderCameraBlock camera_;
};

} // namespace kv
