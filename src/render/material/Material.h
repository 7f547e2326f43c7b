// A surface's look as the primitive batch draws it: its colour and alpha,
// its alpha-test and blend modes, and its diffuse texture. Particle layers
// hand one to the batch with their vertices. The full material (shader
// sets, every texture slot, waves) replaces this one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace kv {

class DXPrimitiveBatch;
class ShaderStateBlock;
class TextureRef;

class Material {
public:
    Material();
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Whether draws with either material need no state change between them.
    bool sameRenderState(const Material& other) const;
    // The fixed-pipeline form: the material's alpha-test and blend modes
    // become those of the state block.
    void applyShaderConstants(ShaderStateBlock& block) const;
    // Detaches the textures; when the batch still draws with this material,
    // it stops.
    void release(DXPrimitiveBatch& batch);

    TextureRef& diffuse() { return *diffuse_; }
    const TextureRef& diffuse() const { return *diffuse_; }
    std::array<float, 3> colour {1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
    int32_t alphaTestMode = 0;
    int32_t blendMode = 0;

private:
    std::unique_ptr<TextureRef> diffuse_;
};

} // namespace kv
