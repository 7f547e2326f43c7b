// The rules for creating resources, shared by every backend so that a request
// the null device accepts is one the GL device accepts too.
#pragma once

#include "platform/gfx/GfxCaps.h"
#include "platform/gfx/GfxResult.h"
#include "platform/gfx/GfxTypes.h"

namespace kv::platform {

// Formats a render target (or render-target texture) may have.
bool gfxIsRenderTargetFormat(GfxFormat format);

GfxResult gfxCheckBuffer(int32_t size, uint32_t usage, GfxPool pool);
// Index buffers hold INDEX16 only: the renderer's indices are 16-bit.
GfxResult gfxCheckIndexBuffer(int32_t size, uint32_t usage, GfxFormat format, GfxPool pool);
// Resolves levels 0 to the whole chain.
GfxResult gfxCheckTexture(const GfxCaps& caps, int32_t width, int32_t height, int32_t* levels, uint32_t usage,
    GfxFormat format, GfxPool pool);
GfxResult gfxCheckRenderTarget(const GfxCaps& caps, int32_t width, int32_t height, GfxFormat format,
    GfxMultisampleType multiSample);
GfxResult gfxCheckDepthStencil(const GfxCaps& caps, int32_t width, int32_t height, GfxFormat format,
    GfxMultisampleType multiSample);
GfxResult gfxCheckOffscreenPlain(const GfxCaps& caps, int32_t width, int32_t height, GfxFormat format, GfxPool pool);
GfxResult gfxCheckPresentParameters(const GfxCaps& caps, const GfxPresentParameters& parameters);
// Samples of a multisample type; 0 for NONE and NONMASKABLE's single level.
int32_t gfxSampleCount(GfxMultisampleType type);

} // namespace kv::platform
