/*
 * Answers what the element passes ask for by forwarding to the render core held by reference, so a
 * pass works on the core's own caches, textures and settings and the core must outlive the target.
 * Only the fog is put together here, from the host's view values.
 */
#include "render/frame/RenderElementTarget.h"

#include "render/frame/RenderCore.h"
#include "render/frame/RenderHost.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureRef.h"

namespace kv {

ShaderStateBlock& RenderElementTarget::stateBlock()
{
    return render_.shaders().stateBlock();
}

DeviceStateCache& RenderElementTarget::stateCache()
{
    return render_.stateCache();
}

void RenderElementTarget::bindTexture(TextureRef& texture, int32_t samplerKind, int32_t stage)
{
    texture.bind(render_.textureBinding(), samplerKind, stage, false);
}

ShaderCore& RenderElementTarget::shaders()
{
    return render_.shaders();
}

TextureManager& RenderElementTarget::textures()
{
    return render_.textures();
}

TextureRef& RenderElementTarget::renderTexture(int32_t index)
{
    return render_.renderTextures()[index];
}

MaterialFog RenderElementTarget::fog() const
{
    // One snapshot supplies all five numbers; the horizon colour occupies three consecutive
    // entries starting at VIEW_HORIZON.
    const ViewValues values = render_.host().viewValues();
    return {values[VIEW_FOG_NEAR], values[VIEW_FOG_FAR],
        {values[VIEW_HORIZON], values[VIEW_HORIZON + 1], values[VIEW_HORIZON + 2]}};
}

const VideoSettings& RenderElementTarget::video() const
{
    return render_.video().device().currentSettings();
}

const RenderSettings& RenderElementTarget::renderSettings() const
{
    return render_.settings();
}

bool RenderElementTarget::hasScene() const
{
    // Asks the host afresh on each call; the gameLoading test of frameView plays no part in the
    // answer.
    return render_.host().currentRenderScene() != nullptr;
}

} // namespace kv
