/*
 * Both resets mark all stages dirty and empty; unbindTextures keeps the current programs and only
 * sets blend 0, while resetState drops them and resets the whole state block.
 */
#include "render/shader/ShaderCore.h"

namespace kv {

bool ShaderCore::initialize()
{
    initialized_ = true;
    return true;
}

void ShaderCore::unbindTextures()
{
    bindings_.dirty.fill(true);
    bindings_.bound.fill(false);
    bindings_.textures.fill(nullptr);
    stateBlock_.setBlend(0);
}

void ShaderCore::resetState()
{
    currentVertex_ = nullptr;
    currentPixel_ = nullptr;
    bindings_.dirty.fill(true);
    bindings_.bound.fill(false);
    bindings_.textures.fill(nullptr);
    stateBlock_.reset();
}

} // namespace kv
