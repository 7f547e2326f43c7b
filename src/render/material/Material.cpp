/*
 * Compares, applies and releases the state a batch draws a material with.
 */
#include "render/material/Material.h"

#include "render/batch/DXPrimitiveBatch.h"
#include "render/shader/ShaderStateBlock.h"
#include "render/texture/TextureRef.h"

namespace kv {

Material::Material() : diffuse_(std::make_unique<TextureRef>()) {}

// Defined here because the unique_ptr needs the complete TextureRef to delete it.
Material::~Material() = default;

bool Material::sameRenderState(const Material& other) const
{
    // Textures match by current handler, so two separate references to one texture count as equal.
    return colour == other.colour && alpha == other.alpha && alphaTestMode == other.alphaTestMode
        && blendMode == other.blendMode && diffuse_->currentHandler() == other.diffuse_->currentHandler();
}

void Material::applyShaderConstants(ShaderStateBlock& block) const
{
    block.setAlphaTest(alphaTestMode);
    block.setBlend(blendMode);
}

void Material::release(DXPrimitiveBatch& batch)
{
    diffuse_->release(false);
    batch.forgetMaterial(this);
}

} // namespace kv
