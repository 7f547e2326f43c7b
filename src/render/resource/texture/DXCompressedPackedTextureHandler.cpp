/*
 * Makes one texture out of up to two package files: the JPEG supplies colour, the PNG alpha, and
 * either may be absent. load() joins them through buildPicture(), then copies the pixels straight
 * into a texture or passes the picture as a TGA file to createFromMemory(). Mask reads take a path
 * of their own: getPixel() and getPixels3x3() decode the PNG on first use and keep it in mask_,
 * whether or not a texture exists. A companion movie takes the texture's place through movie_, and
 * freeData() gives up both movie and mask.
 */
#include "render/resource/texture/DXCompressedPackedTextureHandler.h"

#include "core/image/ImageFile.h"
#include "core/log/Logger.h"
#include "render/resource/movie/MovieDataManager.h"
#include "render/resource/texture/ProcTexMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kv {

using namespace platform;

namespace {

constexpr uint32_t MOVIE_PLAYER_OPTIONS = 8;

// Outside the canvas, NaN included: a NaN position passes every ordered
// comparison, and its integer conversion is undefined.
bool outOfCanvas(float x, float y, int32_t width, int32_t height)
{
    return !(x >= 0.0f && y >= 0.0f && x < static_cast<float>(width) && y < static_cast<float>(height));
}

// An integer for the log line; NaN shows as 0.
int32_t logged(float value)
{
    if (std::isnan(value))
        return 0;
    // 2147483520 is the largest float below 2^31, so even an infinite value converts without
    // overflow after the clamp.
    return static_cast<int32_t>(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

// Clamps while the value is still a float, so a far-off or infinite position is in range before
// the conversion. With size 100, 2.5 gives 3, -0.7 gives 0 and 101 gives 99. The size must be at
// least 1.
int32_t nearestClamped(float position, int32_t size)
{
    const float rounded = std::floor(position + 0.5f);
    return static_cast<int32_t>(std::clamp(rounded, 0.0f, static_cast<float>(size - 1)));
}

} // namespace

void DXCompressedPackedTextureHandler::inspect()
{
    flags_ |= FLAG_ALPHA_KNOWN;
    const TextureSourceFiles* files = environment().files;
    setAlpha(files != nullptr && files->exists(name(), ".png"));
}

// Fills the picture with four-byte pixels, colour first and alpha laid over it. The files pointer
// is used unchecked, so a flag may be true only after a successful exists() call, as load() sees
// to.
bool DXCompressedPackedTextureHandler::buildPicture(ImageBuffer& picture, bool hasJpeg, bool hasPng) const
{
    const TextureSourceFiles& files = *environment().files;
    const char* name = this->name().c_str();
    std::vector<uint8_t> bytes;
    if (hasJpeg) {
        if (!files.load(this->name(), ".jpg", bytes))
            return false;
        if (!decodeImage(bytes.data(), bytes.size(), picture, true))
            return logger().error("Can't load texture data from file %s%s", name, ".jpg");
    }
    if (hasPng) {
        if (!files.load(this->name(), ".png", bytes))
            return logger().error("Invalid alpha channel texture %s%s", name, ".png");
        const bool read = hasJpeg ? loadAlphaFromPng(picture, bytes.data(), bytes.size(), false)
                                  : decodeImage(bytes.data(), bytes.size(), picture, true);
        if (!read || picture.bytesPerPixel() != 4)
            return logger().error("Can't load alpha channel data from file %s%s", name, ".png");
    }
    // A mask alone gets white colour: the first three bytes of each pixel become 0xFF and the
    // fourth, the alpha, is kept, so 10 20 30 80 turns into FF FF FF 80. The four-byte stride
    // relies on the check made after the PNG was read.
    if (!hasJpeg) {
        for (int32_t y = 0; y < picture.height(); ++y) {
            uint8_t* pixel = picture.row(y);
            for (int32_t x = 0; x < picture.width(); ++x, pixel += 4)
                std::memset(pixel, 0xFF, 3);
        }
    }
    return picture.bytesPerPixel() == 4 && picture.hasPixels();
}

// Copies the picture into a one-level managed texture. The handler adopts it only once it is
// filled and unlocked; on false, load() goes on to createFromMemory().
bool DXCompressedPackedTextureHandler::createUncompressed(const ImageBuffer& picture)
{
    if (environment().resourceLog)
        logger().resourceInfo("Allocate compressed texture [%s] uncompressed", name().c_str());
    int32_t width = picture.width();
    int32_t height = picture.height();
    int32_t levels = 1;
    GfxFormat format = GFX_FORMAT_A8R8G8B8;
    GfxPool pool = GFX_POOL_MANAGED;
    std::unique_ptr<GfxTexture> created =
        ProcTexMap::createTexture(environment(), name(), &width, &height, &levels, 0, &format, &pool);
    if (created && width == picture.width() && height == picture.height()) {
        GfxLockedRect locked;
        if (gfxSucceeded(created->lockRect(0, &locked, nullptr, 0)) && locked.bits != nullptr
            && locked.pitch >= width * 4) {
            // Rows are copied one at a time because the pitch may exceed the picture's row: at
            // width 100 each copy is 400 bytes, yet the next row may begin 512 bytes on.
            for (int32_t y = 0; y < height; ++y) {
                std::memcpy(locked.bits + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch), picture.row(y),
                    static_cast<size_t>(width) * 4);
            }
            if (gfxSucceeded(created->unlockRect(0))) {
                adoptTexture(std::move(created), GFX_FORMAT_A8R8G8B8);
                accountMemory(true);
                return true;
            }
            // The copy did not reach the texture: as good as a failed lock.
            logger().error("Fail lock texture surface");
        } else {
            logger().error("Can't lock imported screen shot surface");
        }
    }
    logger().resourceError(
        "Failed to allocated compressed texture [%s] in uncompresed mode. try adopt this texture for current hardware",
        name().c_str());
    return false;
}

bool DXCompressedPackedTextureHandler::load()
{
    if (texture() != nullptr) {
        // A companion movie whose frames are not there yet shows the still.
        if (movie_ == nullptr)
            return true;
        unload();
    }
    // A movie-only texture has no still to read, so this is a success with texture() still null.
    if ((usageFlags() & USAGE_MOVIE_ONLY) != 0)
        return true;
    const TextureSourceFiles* files = environment().files;
    const bool hasPng = files != nullptr && files->exists(name(), ".png");
    const bool hasJpeg = files != nullptr && files->exists(name(), ".jpg");
    if (!hasPng && !hasJpeg)
        return logger().error("Missed texture [%s%s]", name().c_str(), ".jpg");
    setAlpha(hasPng);
    followSpecialUsage();

    ImageBuffer picture;
    if (!buildPicture(picture, hasJpeg, hasPng))
        return false;
    const bool keepUncompressed = (usageFlags() & USAGE_UNCOMPRESSED) != 0;
    if (keepUncompressed && createUncompressed(picture))
        return true;
    // A JPEG with a PNG and no usage flags gives 8 | 4 | 0x40 | 0x10 = 0x5C; with
    // USAGE_UNCOMPRESSED and USAGE_NO_MIP_FILTER it is 8 | 2 | 0x20 = 0x2A.
    uint32_t loadFlags = hasPng ? LOAD_ALPHA : 0;
    loadFlags |= keepUncompressed ? LOAD_UNCOMPRESSED : LOAD_COMPRESSED | LOAD_LINEAR_FILTER;
    loadFlags |= (usageFlags() & USAGE_NO_MIP_FILTER) != 0 ? LOAD_NO_MIP_FILTER
                                                            : LOAD_LINEAR_MIP_FILTER | LOAD_LINEAR_FILTER;
    // The header makes the buffer readable as a TGA file, so it has to be written before the bytes
    // are passed on.
    picture.writeTgaHeader();
    return createFromMemory(picture.fileBytes(), static_cast<size_t>(picture.fileSize()), loadFlags);
}

bool DXCompressedPackedTextureHandler::startMovie()
{
    const TextureSourceFiles* files = environment().files;
    if (files == nullptr || !files->exists(name(), ".ogv"))
        return false;
    if (movie_ != nullptr)
        return true;
    // Has to come before the push: release() calls freeData(), which would pop the new instance at
    // once.
    release();
    MovieDataManager* movies = environment().movies;
    movie_ = movies != nullptr ? movies->pushInstance(*this, MOVIE_PLAYER_OPTIONS) : nullptr;
    return movie_ != nullptr;
}

void DXCompressedPackedTextureHandler::freeData()
{
    if (movie_ != nullptr && environment().movies != nullptr)
        environment().movies->popInstance(movie_);
    movie_ = nullptr;
    mask_.reset();
}

const ImageBuffer* DXCompressedPackedTextureHandler::maskImage()
{
    if (!mask_ && !loadMaskImage())
        return nullptr;
    return mask_.get();
}

bool DXCompressedPackedTextureHandler::loadMaskImage()
{
    if (mask_)
        return false;
    const TextureSourceFiles* files = environment().files;
    if (files == nullptr || !files->exists(name(), ".png"))
        return logger().error("Missed mask image texture [%s%s]", name().c_str(), ".png");
    std::vector<uint8_t> bytes;
    if (!files->load(name(), ".png", bytes)) {
        logger().error("Invalid mask image alpha channel texture %s%s", name().c_str(), ".png");
        return true;
    }
    auto image = std::make_unique<ImageBuffer>();
    // maskValue() finds a pixel by row and whole bytes, hence the refusal of an image that reports
    // itself packed. Decoding into a local keeps mask_ empty until the image has passed these
    // checks.
    if (!decodeImage(bytes.data(), bytes.size(), *image, false) || !image->hasPixels() || image->isPacked())
        return logger().error("Can't load mask image alpha channel data from file %s%s", name().c_str(), ".png");
    mask_ = std::move(image);
    return true;
}

// Needs a loaded mask and coordinates inside it, which both callers ensure. Bytes join lowest
// first: 1, 2, 3 give 1 + 512 + 196608 = 197121. A four-byte pixel whose last byte is 0x80 or more
// comes out negative.
int32_t DXCompressedPackedTextureHandler::maskValue(int32_t x, int32_t y) const
{
    const uint8_t* pixel = mask_->row(y) + static_cast<size_t>(x) * static_cast<size_t>(mask_->bytesPerPixel());
    switch (mask_->bytesPerPixel()) {
    case 1:
    case 2:
        return pixel[0];
    case 3:
        return pixel[0] + pixel[1] * 256 + pixel[2] * 65536;
    default:
        return static_cast<int32_t>(static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8
            | static_cast<uint32_t>(pixel[2]) << 16 | static_cast<uint32_t>(pixel[3]) << 24);
    }
}

int32_t DXCompressedPackedTextureHandler::getPixel(float x, float y, bool normalized)
{
    if (maskImage() == nullptr)
        return -1;
    const int32_t width = mask_->width();
    const int32_t height = mask_->height();
    if (normalized) {
        x *= static_cast<float>(width);
        y *= static_cast<float>(height);
    }
    if (outOfCanvas(x, y, width, height)) {
        logger().error("Can't get texture [%s] pixel (%i,%i): out of canvas [%ix%i]", name().c_str(), logged(x),
            logged(y), width, height);
        return -1;
    }
    // Both values are non-negative here, so the cast rounds down: 10.6 reads pixel 10.
    return maskValue(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// Only the centre has to lie inside the mask. The result is filled row by row, y index first, and
// is left untouched on failure.
bool DXCompressedPackedTextureHandler::getPixels3x3(std::array<std::array<int32_t, 3>, 3>& out, float x, float y,
    float stepX, float stepY, bool normalized)
{
    if (maskImage() == nullptr)
        return false;
    const int32_t width = mask_->width();
    const int32_t height = mask_->height();
    if (normalized) {
        x *= static_cast<float>(width);
        stepX *= static_cast<float>(width);
        y *= static_cast<float>(height);
        stepY *= static_cast<float>(height);
    }
    if (outOfCanvas(x, y, width, height)) {
        logger().error("Can't get texture [%s] pixel3x3 (%i,%i): out of canvas [%ix%i]", name().c_str(), logged(x),
            logged(y), width, height);
        return false;
    }
    for (int32_t j = -1; j <= 1; ++j) {
        for (int32_t i = -1; i <= 1; ++i) {
            // A NaN step lands on the canvas's first pixel rather than nowhere.
            const float sx = x + static_cast<float>(i) * stepX;
            const float sy = y + static_cast<float>(j) * stepY;
            // With width 100, x = 99 and stepX = 2 the columns are 97, 99 and 101 clamped to 99.
            // The centre is rounded too, so 10.6 reads pixel 11 where getPixel() reads 10.
            out[static_cast<size_t>(j + 1)][static_cast<size_t>(i + 1)] = maskValue(
                nearestClamped(std::isnan(sx) ? 0.0f : sx, width), nearestClamped(std::isnan(sy) ? 0.0f : sy, height));
        }
    }
    return true;
}

} // namespace kv
