#include "platform/gfx/GfxBackends.h"

#include "platform/gfx/gl/EglSurfacelessContext.h"
#include "platform/gfx/gl/GlSystem.h"
#include "platform/gfx/gl/SdlDisplays.h"
#include "platform/gfx/gl/SdlGlContext.h"
#include "platform/gfx/null/NullSystem.h"

namespace kv::platform {

bool prepareGfxWindows()
{
    return SdlGlContext::prepareAttributes();
}

std::unique_ptr<GfxSystem> openGfxOnWindow(Window& window)
{
    std::shared_ptr<GlContext> context = SdlGlContext::createForWindow(window);
    if (!context) {
        return nullptr;
    }
    return GlSystem::create(std::move(context), sdlDisplays());
}

std::unique_ptr<GfxSystem> openProbeGfx()
{
    std::shared_ptr<GlContext> context = SdlGlContext::createWithWindow();
    if (!context) {
        return nullptr;
    }
    return GlSystem::create(std::move(context), sdlDisplays());
}

std::unique_ptr<GfxSystem> openHeadlessGfx()
{
    std::shared_ptr<GlContext> context = EglSurfacelessContext::create();
    if (!context) {
        return nullptr;
    }
    return GlSystem::create(std::move(context), GlSystem::headlessDisplays());
}

std::unique_ptr<GfxSystem> openNullGfx()
{
    return std::make_unique<NullSystem>();
}

} // namespace kv::platform
