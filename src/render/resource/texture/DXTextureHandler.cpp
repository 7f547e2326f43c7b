/*
 * Carries what the texture kinds share: the one live texture, its flags and memory count, its
 * links to references and its creation from file bytes. attach() calls the derived load(), which
 * can end in createFromMemory(); that shapes a request from the environment's settings, the load
 * flags and the file's header, and retries with changed requests on failure. An adopt method then
 * takes the result, and accountMemory() has to follow because it measures the adopted texture.
 * detach() counts references down and may release. createFromMemory() needs the texture type
 * settled beforehand, by attach() or setTextureType().
 */
#include "render/resource/texture/DXTextureHandler.h"

#include "core/log/Logger.h"
#include "render/device/image/TextureFileInfo.h"
#include "render/resource/texture/ProcTexMap.h"
#include "render/resource/texture/TextureFileLoader.h"
#include "render/resource/texture/TextureNames.h"
#include "render/resource/texture/TextureRef.h"
#include "render/resource/texture/TextureRequirements.h"

#include <algorithm>

namespace kv {

using namespace platform;

namespace {

// Retry steps of the creation ladder, by the number of the next attempt.
constexpr int32_t ATTEMPT_LIBRARY_FORMAT = 1;
constexpr int32_t ATTEMPT_MANAGED = 2;
// Step 3 and those above 4 have no name: they halve the size.
constexpr int32_t ATTEMPT_SYSTEM_MEMORY = 4;

// Bytes per texel, in eighths, as texture-memory reports count them.
int64_t levelBytes(GfxFormat format, int32_t width, int32_t height)
{
    // Widened before multiplying, so large sides do not overflow. A 256x256 level has 65536
    // texels: 32768 bytes as DXT1, 65536 as DXT5, 262144 as A8R8G8B8.
    const int64_t texels = static_cast<int64_t>(width) * height;
    constexpr uint32_t FORMAT_P8 = 41;
    switch (static_cast<uint32_t>(format)) {
    case GFX_FORMAT_R8G8B8:
        return texels * 3;
    case GFX_FORMAT_A1R5G5B5:
        return texels * 2;
    case GFX_FORMAT_A8:
    case GFX_FORMAT_L8:
    case GFX_FORMAT_DXT3:
    case GFX_FORMAT_DXT5:
    case FORMAT_P8:
        return texels;
    case GFX_FORMAT_DXT1:
        return texels / 2;
    default:
        return texels * 4;
    }
}

// A limit of zero or less counts as not given. A device limit of 4096 yields 2048, one of 1024
// stays 1024.
int32_t limitOf(int32_t deviceLimit)
{
    return deviceLimit > 0 ? std::min(deviceLimit, DXTextureHandler::MAX_TEXTURE_SIZE)
                           : DXTextureHandler::MAX_TEXTURE_SIZE;
}

} // namespace

DXTextureHandler::DXTextureHandler(const TextureEnvironment& environment, std::string name, uint32_t flags)
    : flags_(flags), environment_(environment), name_(std::move(name))
{
    if (name_.size() > NAME_LIMIT)
        name_.resize(NAME_LIMIT);
}

GfxBaseTexture* DXTextureHandler::texture() const
{
    if (texture2D_)
        return texture2D_.get();
    return cube_.get();
}

GfxFormat DXTextureHandler::requestedFormat() const
{
    if (requestedFormat_ != GFX_FORMAT_UNKNOWN)
        return requestedFormat_;
    const GfxBaseTexture* created = texture();
    return created ? created->format() : GFX_FORMAT_UNKNOWN;
}

int32_t DXTextureHandler::getPixel(float, float, bool)
{
    return -1;
}

bool DXTextureHandler::getPixels3x3(std::array<std::array<int32_t, 3>, 3>&, float, float, float, float, bool)
{
    return false;
}

// Derived destructors call this themselves: once the base destructor runs, their freeData()
// override is out of reach.
void DXTextureHandler::release()
{
    unload();
    freeData();
}

void DXTextureHandler::unload()
{
    texture2D_.reset();
    cube_.reset();
    // A negative time lets attach() defer the load again. Size, memory count and requested format
    // stay from the last texture.
    lastUseTime_ = -1.0;
}

void DXTextureHandler::setAlpha(bool hasAlpha)
{
    flags_ = hasAlpha ? flags_ | FLAG_HAS_ALPHA : flags_ & ~FLAG_HAS_ALPHA;
}

void DXTextureHandler::followSpecialUsage()
{
    flags_ = (usageFlags_ & USAGE_SPECIAL) != 0 ? flags_ | FLAG_SPECIAL : flags_ & ~FLAG_SPECIAL;
}

void DXTextureHandler::adoptTexture(std::unique_ptr<GfxTexture> texture, GfxFormat requested)
{
    cube_.reset();
    texture2D_ = std::move(texture);
    requestedFormat_ = requested;
}

void DXTextureHandler::adoptCubeTexture(std::unique_ptr<GfxCubeTexture> texture, GfxFormat requested)
{
    texture2D_.reset();
    cube_ = std::move(texture);
    requestedFormat_ = requested;
}

bool DXTextureHandler::createFromMemory(const uint8_t* data, size_t size, uint32_t loadFlags)
{
    GfxDevice* device = environment_.device;
    if (device == nullptr)
        return false;
    // The file size stands in until accountMemory() puts the texture's own count here; if creation
    // fails, it remains.
    memorySize_ = static_cast<int32_t>(std::min<size_t>(size, INT32_MAX));
    followSpecialUsage();
    const char* name = name_.c_str();
    if (textureType_ == TEXTURE_TYPE_CUBE) {
        std::unique_ptr<GfxCubeTexture> cube;
        const GfxResult result = TextureFileLoader::createCubeTexture(*device, data, size, &cube);
        if (gfxFailed(result)) {
            logger().systemError("Cannot allocate texture [%s]. Reason: [%s]", name, gfxResultText(result));
            return false;
        }
        adoptCubeTexture(std::move(cube), GFX_FORMAT_UNKNOWN);
        accountMemory(true);
        return true;
    }
    if (textureType_ != TEXTURE_TYPE_2D) {
        logger().systemError("Undefined texture type for [%s.dds]", name);
        return false;
    }

    const bool log = environment_.resourceLog;
    TextureLoadRequest request;
    request.pool = environment_.details == 0 ? GFX_POOL_MANAGED : GFX_POOL_DEFAULT;
    request.filter = TEXTURE_FILTER_NONE;
    request.mipFilter = TEXTURE_FILTER_NONE;
    request.mipLevels = TextureLoadRequest::LEVELS_FROM_FILE;
    const bool alpha = (loadFlags & LOAD_ALPHA) != 0;
    // Quality 2 leaves the request's default format in place. LOAD_UNCOMPRESSED, tested
    // afterwards, overrides a compressed choice.
    if ((loadFlags & LOAD_COMPRESSED) != 0 && environment_.quality != 2)
        request.format = alpha ? GFX_FORMAT_DXT5 : GFX_FORMAT_DXT1;
    if ((loadFlags & LOAD_UNCOMPRESSED) != 0) {
        request.format = alpha ? GFX_FORMAT_A8R8G8B8 : GFX_FORMAT_R8G8B8;
        if (log)
            logger().resourceInfo("Load texture [%s] uncompressed", name);
    }

    TextureFileInfo info;
    std::string why;
    // An unreadable header does not end the load: the request keeps its default size and
    // LEVELS_FROM_FILE, and the loader is still tried.
    const bool known = TextureFileInfo::read(data, size, &info, &why);
    if (known) {
        int32_t width = info.width;
        int32_t height = info.height;
        bool resized = false;
        const int32_t maxWidth = limitOf(device->caps().maxTextureWidth);
        const int32_t maxHeight = limitOf(device->caps().maxTextureHeight);
        if ((loadFlags & LOAD_LINEAR_FILTER) != 0) {
            request.filter = TEXTURE_FILTER_LINEAR;
            // Set although the size is unchanged, so that a file with several mip levels gets
            // linear mip filtering below.
            resized = true;
        }
        if (width > maxWidth || height > maxHeight) {
            request.filter = TEXTURE_FILTER_LINEAR;
            resized = true;
            // Both sides are halved together to keep the proportions. With a limit of 2048,
            // 5000x300 goes to 2500x150 and then 1250x75; a side never falls below 1.
            while (width > maxWidth || height > maxHeight) {
                width = std::max(width / 2, 1);
                height = std::max(height / 2, 1);
            }
            logger().error("Texture [%s] too big (%ix%i), current hardware support only (%ix%i). Reduce to (%ix%i)",
                name, info.width, info.height, maxWidth, maxHeight, width, height);
        }
        if (environment_.details == 0) {
            request.filter = TEXTURE_FILTER_LINEAR;
            if (info.mipLevels > 1)
                request.mipFilter = TEXTURE_FILTER_LINEAR;
            if (environment_.quality < 2) {
                width = info.width;
                height = info.height;
                // The low-detail cap halves in the same way: 4096x512 ends at 1024x128.
                while (width > LOW_DETAIL_TEXTURE_SIZE || height > LOW_DETAIL_TEXTURE_SIZE) {
                    width = std::max(width / 2, 1);
                    height = std::max(height / 2, 1);
                    resized = true;
                    if (log)
                        logger().resourceInfo("Downgrade image [%s] size to %ix%i", name, width, height);
                }
            }
        }
        if ((info.mipLevels > 1 && resized) || (loadFlags & LOAD_LINEAR_MIP_FILTER) != 0)
            request.mipFilter = TEXTURE_FILTER_LINEAR;
        // Has to come last, so that LOAD_NO_MIP_FILTER wins over the linear choices above.
        if ((loadFlags & LOAD_NO_MIP_FILTER) != 0)
            request.mipFilter = TEXTURE_FILTER_NONE;
        request.width = width;
        request.height = height;
        request.mipLevels = info.mipLevels;
    }

    GfxResult result = GFX_OK;
    int32_t attempt = 0;
    // Each failure changes the request and tries again, until one succeeds, the attempts run out
    // or the size gets too small. From the default pool, 1024x512 goes through the loader's own
    // format, the managed pool, 512x256, system memory at that size, then further halving, as far
    // as TEXTURE_CREATE_ATTEMPTS allows. Changes add up from step to step.
    while (true) {
        std::unique_ptr<GfxTexture> created;
        result = TextureFileLoader::createTexture(*device, data, size, request, nullptr, &created);
        if (gfxSucceeded(result)) {
            adoptTexture(std::move(created), request.format);
            accountMemory(true);
            return true;
        }
        logger().systemError("Failed allocate texture [%s]: %s", name, gfxResultText(result));
        int32_t next = attempt + 1;
        if (next >= TEXTURE_CREATE_ATTEMPTS)
            break;
        bool reduce = false;
        if (next == ATTEMPT_LIBRARY_FORMAT) {
            logger().resourceError("Failed allocate image [%s] %ix%i", name, request.width, request.height);
            // The choice of format passes to the loader; after a success requestedFormat() reports
            // the texture's own.
            request.format = GFX_FORMAT_UNKNOWN;
            if (request.mipLevels > 1) {
                request.mipLevels = 0;
                request.mipFilter = TEXTURE_FILTER_LINEAR;
            }
            request.filter = TEXTURE_FILTER_LINEAR;
            if (log)
                logger().resourceInfo("Adopt image [%s] format to current hardware", name);
        } else if (next == ATTEMPT_MANAGED) {
            if (request.pool == GFX_POOL_MANAGED) {
                // The pool is managed already, so this step would repeat the request that just
                // failed. It takes step 3 at once and halves the size.
                next = ATTEMPT_MANAGED + 1;
                reduce = true;
            } else {
                request.pool = GFX_POOL_MANAGED;
                if (log)
                    logger().resourceInfo("Change image [%s] pool to MANAGED", name);
            }
        } else if (next == ATTEMPT_SYSTEM_MEMORY) {
            request.pool = GFX_POOL_SYSTEMMEM;
            if (log)
                logger().resourceInfo("Change image [%s] pool to SYSMEM", name);
        } else {
            reduce = true;
        }
        if (reduce) {
            // Halving a zero side would leave it zero, so the size from the file's header is the
            // starting point.
            if (request.width == 0 || request.height == 0) {
                request.width = info.width;
                request.height = info.height;
            }
            request.width /= 2;
            request.height /= 2;
            if (request.mipLevels > 1)
                request.mipLevels = 0;
            if (request.width < TEXTURE_SMALLEST_REDUCTION || request.height < TEXTURE_SMALLEST_REDUCTION) {
                logger().resourceError("Can't reduce image [%s] more", name);
                break;
            }
            request.filter = TEXTURE_FILTER_LINEAR;
            if (log)
                logger().resourceInfo("Reduce image [%s] size to %ix%i", name, request.width, request.height);
        }
        attempt = next;
    }
    logger().systemError("Cannot allocate texture [%s]. Reason: [%s]", name, gfxResultText(result));
    return false;
}

// Counts by requestedFormat(), even where the texture is stored in another format, plus 128 bytes
// a level: a single 256x256 DXT1 level makes 32768 + 128 = 32896. The parameter only picks the
// sign in the log line.
void DXTextureHandler::accountMemory(bool allocating)
{
    const GfxBaseTexture* created = texture();
    if (created == nullptr)
        return;
    const GfxFormat format = requestedFormat();
    int64_t total = 0;
    GfxPool pool = GFX_POOL_DEFAULT;
    const int32_t levels = created->levelCount();
    for (int32_t level = 0; level < levels; ++level) {
        GfxSurfaceDesc desc;
        const GfxResult result = texture2D_ ? texture2D_->levelDesc(level, &desc) : cube_->levelDesc(level, &desc);
        if (gfxFailed(result))
            break;
        total += levelBytes(format, desc.width, desc.height) + 128;
        if (level == 0) {
            width_ = desc.width;
            height_ = desc.height;
            pool = desc.pool;
        }
    }
    // The total is 64 bits wide; the stored count stops at INT32_MAX instead of wrapping.
    memorySize_ = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    if (environment_.resourceLog) {
        logger().systemInfo("(#) %s%.3f Kb [%s] (%s)  %ix%i x%i [%s Texture memory]", allocating ? "+" : "-",
            static_cast<double>(total) / 1024.0, name_.c_str(), formatName(format), width_, height_, levels,
            poolName(pool));
    }
}

void DXTextureHandler::readAlphaInfo(const uint8_t* data, size_t size)
{
    // Set before reading, so an unreadable header also counts as settled and the earlier alpha
    // flag stays.
    flags_ |= FLAG_ALPHA_KNOWN;
    TextureFileInfo info;
    std::string why;
    if (!TextureFileInfo::read(data, size, &info, &why)) {
        logger().systemError("Cannot get alpha channel info for texture [%s]. Reason: [%s]", name_.c_str(),
            why.c_str());
        return;
    }
    // Judged by the format alone: DXT2 to DXT5 set the flag, any other format clears it.
    setAlpha(info.format == GFX_FORMAT_DXT2 || info.format == GFX_FORMAT_DXT3 || info.format == GFX_FORMAT_DXT4
        || info.format == GFX_FORMAT_DXT5);
}

bool DXTextureHandler::attach(TextureRef& reference, uint32_t usageFlags, int32_t frameIndex, bool deferLoad)
{
    const int32_t index = frameIndex < 0 ? reference.currentFrame() : frameIndex;
    if (reference.slot(index) != nullptr)
        return logger().systemError(" Texture [%s] already allocated. Possible reference overload",
            reference.name().c_str());
    // Must precede load(), as createFromMemory() refuses an undecided type.
    if (textureType_ == TEXTURE_TYPE_UNDECIDED)
        textureType_ = reference.kind();
    // The first reference decides how the texture is made.
    if (referenceCount_ == 0 && usageFlags != 0)
        usageFlags_ |= usageFlags;
    const bool current = texture() != nullptr && !isStale();
    // Waiting is possible only while no use has been recorded since the last unload, and
    // USAGE_LOAD_AT_ONCE rules it out.
    const bool deferred = deferLoad && (usageFlags_ & USAGE_LOAD_AT_ONCE) == 0 && lastUseTime_ < 0.0;
    if (!current && !deferred) {
        if (!load())
            return false;
        expiryTime_ = 0.0;
    }
    // Counted only after the load succeeded, so a failure leaves count and slot untouched, though
    // the type and usage flags set above stay.
    ++referenceCount_;
    reference.setSlot(index, this);
    return true;
}

bool DXTextureHandler::detach(int32_t frameIndex, TextureRef& reference, bool unload)
{
    if (reference.slot(frameIndex) != this)
        return logger().systemError("Texture [%s] not attached to [%s]", reference.fileName().c_str(), name_.c_str());
    reference.setSlot(frameIndex, nullptr);
    // Without the unload argument the texture outlives its last reference and a later attach() can
    // find it ready. With the count back at 0, that attach() may add usage flags again.
    if (--referenceCount_ <= 0) {
        referenceCount_ = 0;
        if (unload)
            release();
    }
    return true;
}

bool DXTextureHandler::createFrameTexture(int32_t width, int32_t height, bool alpha)
{
    setAlpha(alpha);
    followSpecialUsage();
    int32_t levels = 1;
    GfxFormat format = alpha ? GFX_FORMAT_A8R8G8B8 : GFX_FORMAT_X8R8G8B8;
    GfxPool pool = GFX_POOL_MANAGED;
    int32_t madeWidth = width;
    int32_t madeHeight = height;
    // The size goes in as copies, so the error below shows what was asked for. The format is
    // passed by pointer as well, and its value after the call is the one recorded.
    std::unique_ptr<GfxTexture> created =
        ProcTexMap::createTexture(environment(), name(), &madeWidth, &madeHeight, &levels, usage_, &format, &pool);
    if (!created) {
        // Without a frame texture the movie is given up too: handlers that hold an instance pop it
        // here.
        freeData();
        return logger().error("Can't create movie texture [%s] with %ix%i", name().c_str(), width, height);
    }
    adoptTexture(std::move(created), format);
    accountMemory(true);
    return true;
}

} // namespace kv
