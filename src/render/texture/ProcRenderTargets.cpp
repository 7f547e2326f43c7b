/*
 * Prepares render targets in two stages: a constructor records name, format and first size, then
 * load() settles the final description and hands it to the inherited create(). The targets differ
 * mainly in where their size comes from: the back buffer, the save game's screenshot size, or a
 * caller who must set it before load(). A failed create() is logged with the texture's name.
 */
#include "render/texture/ProcRenderTargets.h"

#include "core/log/Logger.h"
#include "core/session/SaveGame.h"

namespace kv {

using namespace platform;

namespace {

// Size not given yet: the renderer's references size the target.
constexpr int32_t UNSIZED = -1;

} // namespace

ProcDepth::ProcDepth(const TextureEnvironment& environment)
    : ProcRenderTarget(environment, "procdepth", GFX_FORMAT_A8R8G8B8, 256, 256)
{
    withDepth_ = true;
    useOwnClearColour_ = true;
}

bool ProcDepth::load()
{
    if (refuseSecondLoad())
        return false;
    // Without back buffer parameters the 256 by 256 from the constructor stands.
    if (const GfxPresentParameters* parameters = backBuffer())
        setSize(parameters->backBufferWidth, parameters->backBufferHeight);
    usage_ = GFX_USAGE_RENDERTARGET;
    format_ = GFX_FORMAT_A8R8G8B8;
    mipLevels_ = 1;
    pool_ = GFX_POOL_DEFAULT;
    dynamic_ = false;
    if (!create())
        return logger().error("Cant allocate procedure texture [%s]", name().c_str());
    return true;
}

ProcHDR::ProcHDR(const TextureEnvironment& environment, std::string name)
    : ProcHDR(environment, std::move(name), false)
{
}

// Size and format both start out undecided: load() goes no further until a size is set, but can
// fill in the format itself.
ProcHDR::ProcHDR(const TextureEnvironment& environment, std::string name, bool withDepth)
    : ProcRenderTarget(environment, std::move(name), GFX_FORMAT_UNKNOWN, UNSIZED, UNSIZED)
{
    withDepth_ = withDepth;
}

bool ProcHDR::load()
{
    if (refuseSecondLoad())
        return false;
    usage_ = GFX_USAGE_RENDERTARGET;
    // The -1 by -1 of a target nobody has sized ends here, before create() is reached.
    if (width() <= 0 || height() <= 0)
        return logger().error("Setup texture [%s] first. Fail allocate", name().c_str());
    // A format chosen along with the size is kept; only an unknown one is taken from the back
    // buffer.
    if (format_ == GFX_FORMAT_UNKNOWN) {
        if (const GfxPresentParameters* parameters = backBuffer())
            format_ = parameters->backBufferFormat;
    }
    pool_ = GFX_POOL_DEFAULT;
    dynamic_ = false;
    mipLevels_ = 1;
    if (!create())
        return logger().error("Cant allocate procedure texture [%s]", name().c_str());
    return true;
}

ProcMirror::ProcMirror(const TextureEnvironment& environment) : ProcHDR(environment, "procmirror", true) {}

// Only stores the plane and raises the flag. Calling it again before a pass replaces the earlier
// plane, so the last one set counts.
void ProcMirror::setPlane(const std::array<float, 3>& point, const std::array<float, 3>& normal)
{
    planePoint_ = point;
    planeNormal_ = normal;
    planePending_ = true;
}

ProcScreenShotExport::ProcScreenShotExport(const TextureEnvironment& environment, std::string name)
    : ProcRenderTarget(environment, std::move(name), GFX_FORMAT_X8R8G8B8, SaveGame::screenshotWidth(),
          SaveGame::screenshotHeight())
{
    // Holds only until load(), which switches to the default pool: Direct3D does not allow a
    // render target in the managed pool.
    pool_ = GFX_POOL_MANAGED;
    withDepth_ = true;
}

bool ProcScreenShotExport::load()
{
    // A second load stops here, before any field changes, so the existing texture keeps a matching
    // description.
    if (texture() != nullptr)
        return logger().systemError("Can't twice allocate %s texture", name().c_str());
    // Asked for again because the screenshot size may have changed since construction; the size at
    // load time is the one that counts.
    setSize(SaveGame::screenshotWidth(), SaveGame::screenshotHeight());
    usage_ = GFX_USAGE_RENDERTARGET;
    format_ = GFX_FORMAT_X8R8G8B8;
    mipLevels_ = 1;
    pool_ = GFX_POOL_DEFAULT;
    dynamic_ = false;
    if (!create())
        return logger().systemError("Cant allocate procedure texture [%s]", name().c_str());
    return true;
}

ProcScreenShotImport::ProcScreenShotImport(const TextureEnvironment& environment, std::string name)
    : ProcRenderTarget(environment, std::move(name), GFX_FORMAT_X8R8G8B8, SaveGame::screenshotWidth(),
          SaveGame::screenshotHeight())
{
    pool_ = GFX_POOL_MANAGED;
    withDepth_ = true;
}

bool ProcScreenShotImport::load()
{
    // No stored picture shown yet: nothing to make, and nothing failed.
    if (!image_.hasPixels())
        return true;
    return false;
}

} // namespace kv
