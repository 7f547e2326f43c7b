// What a debug scene shows until the renderer draws scenes: a textured cube
// lit by a directional light over an ambient base, drawn with the model
// surface programs "vs_2_0vs-dyn20-+D[B]" and "ps_2_0ps-dyn20+D[B]" of the
// game's shader package, and a flat 2D quad drawn with fixed-function
// vertices and "ps_2_0PS_OPS_C". It exercises both shader paths of the
// drawing device on real game data; shaderdemo draws it alone.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/shader/GfxConstantTable.h"

#include <memory>
#include <string>

namespace kv {

class Container;

class DebugScenePicture {
public:
    // The colour of the 2D quad and the clear colour, for checks.
    static constexpr uint32_t QUAD_COLOR = 0xFFE0A020;
    static constexpr uint32_t CLEAR_COLOR = 0xFF203040;

    // False, with the reason logged, when the package lacks a program or a
    // resource cannot be made.
    [[nodiscard]] bool create(platform::GfxDevice& device, const std::string& packagePath);
    // Draws one frame of its own, cleared to CLEAR_COLOR; `angle` turns the
    // cube (radians).
    [[nodiscard]] bool draw(float angle);
    // Draws into the scene the device has begun, in its viewport.
    [[nodiscard]] bool drawInScene(float angle);

private:
    template <typename Shader>
    [[nodiscard]] bool loadShader(Container& package, const char* key, std::unique_ptr<Shader>* shader);
    // The programs' constant tables and the constants set each frame, found once.
    bool findConstants();

    platform::GfxDevice* device_ = nullptr;
    std::unique_ptr<platform::GfxConstantTable> litTable_;
    std::unique_ptr<platform::GfxConstantTable> flatTable_;
    std::unique_ptr<platform::GfxConstantTable> litPixelTable_;
    platform::GfxConstantHandle worldViewProjection_;
    platform::GfxConstantHandle textureTransform_;
    platform::GfxConstantHandle lightDirection_;
    platform::GfxConstantHandle lightColor_;
    platform::GfxConstantHandle ambientColor_;
    platform::GfxConstantHandle quadColor_;
    std::unique_ptr<platform::GfxVertexShader> litVertex_;
    std::unique_ptr<platform::GfxPixelShader> litPixel_;
    std::unique_ptr<platform::GfxPixelShader> flatPixel_;
    std::unique_ptr<platform::GfxVertexDeclaration> cubeDeclaration_;
    std::unique_ptr<platform::GfxVertexDeclaration> quadDeclaration_;
    std::unique_ptr<platform::GfxVertexBuffer> cubeVertices_;
    std::unique_ptr<platform::GfxIndexBuffer> cubeIndices_;
    std::unique_ptr<platform::GfxVertexBuffer> quadVertices_;
    std::unique_ptr<platform::GfxTexture> checker_;
};

} // namespace kv
