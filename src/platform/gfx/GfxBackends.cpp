#include "platform/gfx/GfxBackends.h"

#include "platform/gfx/gl/EglSurfacelessContext.h"
#include "platform/gfx/gl/GlSystem.h"
#include "platform/gfx/gl/SdlDisplays.h"
#include "platform/gfx/gl/SdlGlContext.h"
#include "platform/gfx/null/NullSystem.h"

#include <cstdlib>

namespace kv::platform {

namespace {

// Mesa's on-disk shader cache runs a thread that now and then deadlocks
// llvmpipe's flush at a present once many translated programs are compiled
// (the model passes compile a few dozen); a game translates and compiles its
// programs once a run anyway. A user's own setting wins. Headless devices
// (tests, tools, benchmarks) keep the cache, which saves them the compiles.
void turnMesaShaderCacheOff()
{
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
}

} // namespace

bool prepareGfxWindows()
{
    return SdlGlContext::prepareAttributes();
}

std::unique_ptr<GfxSystem> openGfxOnWindow(Window& window)
{
    turnMesaShaderCacheOff();
    std::shared_ptr<GlContext> context = SdlGlContext::createForWindow(window);
    if (!context) {
        return nullptr;
    }
    return GlSystem::create(std::move(context), sdlDisplays());
}

std::unique_ptr<GfxSystem> openProbeGfx()
{
    turnMesaShaderCacheOff();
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
