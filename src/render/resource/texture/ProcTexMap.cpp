/*
 * Computes textures on the CPU. Loading a 2D map runs create(true), which scales the requested
 * size, has createTexture() get a texture from the device and passes the class's own fill() to the
 * texture fill; a cube map follows the same path in its load(), but with a single creation
 * attempt. A handler adopts its texture only after filling has succeeded. createTexture() works on
 * the caller's size, format and pool in place, so its callers pass copies of their members.
 */
#include "render/resource/texture/ProcTexMap.h"

#include "core/log/Logger.h"
#include "render/resource/texture/TextureNames.h"
#include "render/resource/texture/TextureRequirements.h"

#include <algorithm>
#include <cmath>

namespace kv {

using namespace platform;

namespace {


GfxPool startingPool(const TextureEnvironment& environment)
{
    // Evaluated once, at construction, whereas scaledSize() reads the details again on each call.
    return environment.details == 0 ? GFX_POOL_MANAGED : GFX_POOL_DEFAULT;
}

} // namespace

ProcTexMap::ProcTexMap(const TextureEnvironment& environment, std::string name, GfxFormat format)
    : DXTextureHandler(environment, std::move(name), 0), format_(format), pool_(startingPool(environment))
{
}

int32_t ProcTexMap::scaledSize(int32_t size) const
{
    int32_t scaled = 1;
    // The bound of 1 << 30 ends the doubling before it could overflow int32_t. A size of 300 gives
    // 512, while 256 stays 256.
    while (scaled < size && scaled < (1 << 30))
        scaled *= 2;
    if (environment().details == 0)
        scaled /= 2;
    // A size of 1 halved at details 0 would be 0, which is no valid texture size.
    return std::max(scaled, 1);
}

std::unique_ptr<GfxTexture> ProcTexMap::createTexture(const TextureEnvironment& environment, const std::string& name,
    int32_t* width, int32_t* height, int32_t* mipLevels, uint32_t usage, GfxFormat* format, GfxPool* pool)
{
    GfxDevice* device = environment.device;
    if (device == nullptr)
        return nullptr;
    // The check may adjust size, levels, usage-dependent format and so on through the pointers,
    // but gets the pool by value; only the retries below change that.
    const GfxResult checked = TextureRequirements::check(*device, width, height, mipLevels, usage, format, *pool);
    if (gfxFailed(checked)) {
        logger().error("ProcTexMap: Can't find valid texture [%s] format (W=%i H=%i, %s in %s).", name.c_str(), *width,
            *height, formatName(*format), poolName(*pool));
        return nullptr;
    }
    const bool renderTarget = (usage & GFX_USAGE_RENDERTARGET) != 0;
    GfxResult result = GFX_OK;
    // The counter also selects the fallback. A 1024x1024 texture in the default pool is tried
    // there, then at the same size in the managed pool, then at 512 and at 256, and then at 256 in
    // system memory, as far as the attempt limit and the smallest size allow.
    for (int32_t attempt = 0; attempt < TEXTURE_CREATE_ATTEMPTS; ++attempt) {
        std::unique_ptr<GfxTexture> texture;
        result = device->createTexture(*width, *height, *mipLevels, usage, *format, *pool, &texture);
        if (gfxSucceeded(result))
            return texture;
        bool reduce = false;
        if (attempt <= 1) {
            attempt = 1;
            // These can't gain from a move to the managed pool, so they skip that step: the
            // counter jumps to 2 and the size is halved at once. A render target keeps its pool
            // through all the retries.
            if (renderTarget || *pool == GFX_POOL_MANAGED) {
                attempt = 2;
                reduce = true;
            } else {
                *pool = GFX_POOL_MANAGED;
                logger().info("Change image [%s] pool to MANAGED", name.c_str());
            }
        } else if (attempt == 4) {
            if (!renderTarget) {
                *pool = GFX_POOL_SYSTEMMEM;
                logger().info("Change image [%s] pool to SYSMEM", name.c_str());
            }
        } else {
            reduce = true;
        }
        if (reduce) {
            *width /= 2;
            *height /= 2;
            // Tested after halving, and one short side is enough to give up, so a long, thin
            // texture stops early.
            if (*width < TEXTURE_SMALLEST_REDUCTION || *height < TEXTURE_SMALLEST_REDUCTION) {
                logger().info("Can't reduce image [%s] more than %ix%i", name.c_str(), *width, *height);
                break;
            }
            logger().info("Reduce image [%s] size to %ix%i", name.c_str(), *width, *height);
        }
    }
    logger().systemError("Cannot allocate texture [%s]. Reason: [%s]", name.c_str(), gfxResultText(result));
    return nullptr;
}

bool Proc2DTexMap::create(bool fill)
{
    setTextureType(TEXTURE_TYPE_2D);
    int32_t width = fill ? scaledSize(requestedWidth_) : requestedWidth_;
    int32_t height = fill ? scaledSize(requestedHeight_) : requestedHeight_;
    followSpecialUsage();
    // Copies, because createTexture() overwrites them with what it finally used. The members keep
    // the original request, and the next load starts from that again.
    int32_t levels = mipLevels_;
    GfxFormat format = format_;
    GfxPool pool = pool_;
    std::unique_ptr<GfxTexture> created =
        createTexture(environment(), name(), &width, &height, &levels, usage_, &format, &pool);
    if (!created)
        return false;
    if (fill) {
        // The bool parameter hides the method of the same name, hence the explicit this-> in the
        // lambda.
        const GfxResult filled = TextureFill::fill(*created,
            [this](std::array<float, 4>& out, const std::array<float, 2>& coordinate,
                const std::array<float, 2>& texelSize) { this->fill(out, coordinate, texelSize); });
        // The unadopted texture is released here with its unique_ptr.
        if (gfxFailed(filled))
            return false;
    }
    adoptTexture(std::move(created), format);
    accountMemory(true);
    return true;
}

bool ProcCubeTexMap::load()
{
    setTextureType(TEXTURE_TYPE_CUBE);
    GfxDevice* device = environment().device;
    if (device == nullptr)
        return false;
    int32_t edge = scaledSize(requestedWidth_);
    int32_t levels = mipLevels_;
    GfxFormat format = format_;
    if (gfxFailed(TextureRequirements::checkCube(*device, &edge, &levels, 0, &format, pool_)))
        return logger().error("ProcCubeTexMap: Can't find valid cube texture format.\n");
    std::unique_ptr<GfxCubeTexture> created;
    // One attempt only: a cube map has no fallback to another pool or a smaller edge.
    if (gfxFailed(device->createCubeTexture(edge, levels, 0, format, pool_, &created))) {
        logger().info("ProcCubeTexMap: Can't create cube texture\n");
        return false;
    }
    const GfxResult filled = TextureFill::fillCube(*created,
        [this](std::array<float, 4>& out, const std::array<float, 3>& direction,
            const std::array<float, 3>& texelSize) { this->fill(out, direction, texelSize); });
    if (gfxFailed(filled))
        return false;
    adoptCubeTexture(std::move(created), format);
    accountMemory(true);
    return true;
}

void ProcWhiteMap::fill(std::array<float, 4>& out, const std::array<float, 2>&, const std::array<float, 2>&) const
{
    out = {0.5f, 0.5f, 0.5f, 1.0f};
}

void ProcGhostMap::fill(std::array<float, 4>& out, const std::array<float, 2>& coordinate,
    const std::array<float, 2>&) const
{
    // a runs from 1 at u = 0 down to 0 at u = 1. The value starts at 0, peaks at about 0.62 near u
    // = 0.28, is 0.35 at u = 0.5 and ends at 0.1.
    const float a = 1.0f - coordinate[0];
    const float value = std::clamp(std::min(a * a + 0.1f, 1.0f - a * a * a), 0.0f, 1.0f);
    out = {value, value, value, value};
}

void ProcSpecularNHxKMap::fill(std::array<float, 4>& out, const std::array<float, 2>& coordinate,
    const std::array<float, 2>& texelSize) const
{
    const float u = coordinate[0];
    const float v = coordinate[1];
    const float width = texelSize[0] > 0.0f ? 1.0f / texelSize[0] : 0.0f;
    float value = 0.0f;
    // A width of 1 would divide by zero below, so such a map stays black.
    if (u != 0.0f && width > 1.0f) {
        // Stretches the texel centres over the full range: at width 256, the first centre, 0.5 /
        // 256, gives 0 and the last, 255.5 / 256, gives 1.
        const float x = std::max((u - 0.5f / width) * width / (width - 1.0f), 0.0f);
        // The exponent grows from 1 at v = 0 through about 17 at v = 0.5 to 128 at v = 1.
        const float s = std::pow(x, std::pow(v + 1.0f, 7.0f));
        value = std::clamp((0.9f * v * v + 0.1f) * s, 0.0f, 1.0f);
    }
    out = {value, value, value, value};
}

void ProcSpotIntensityMap::fill(std::array<float, 4>& out, const std::array<float, 2>& coordinate,
    const std::array<float, 2>&) const
{
    const float du = 2.0f * coordinate[0] - 1.0f;
    const float dv = 2.0f * coordinate[1] - 1.0f;
    // Distance from the centre, with the edge midpoints at 1. The corners lie at about 1.41 and
    // would go negative without the clamp.
    const float value = std::clamp(1.0f - std::sqrt(du * du + dv * dv), 0.0f, 1.0f);
    out = {value, value, value, value};
}

void ProcFalloffMap::fill(std::array<float, 4>& out, const std::array<float, 2>& coordinate,
    const std::array<float, 2>&) const
{
    const float value = std::clamp(1.0f - coordinate[0] * coordinate[0], 0.0f, 1.0f);
    out = {value, value, value, value};
}

void ProcNormalizerTexMap::fill(std::array<float, 4>& out, const std::array<float, 3>& direction,
    const std::array<float, 3>&) const
{
    const float length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    // Scales the vector to length 0.5, so that adding 0.5 brings each component from -1..1 into
    // 0..1: (0, 0, 2) becomes (0.5, 0.5, 1). A zero vector gives 0.5 in all three.
    const float scale = length > 0.0f ? 0.5f / length : 0.0f;
    out = {direction[0] * scale + 0.5f, direction[1] * scale + 0.5f, direction[2] * scale + 0.5f, 1.0f};
}

} // namespace kv
