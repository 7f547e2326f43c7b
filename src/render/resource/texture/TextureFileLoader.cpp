/*
 * Turns the bytes of an image file into a 2D or cube texture. createTexture() settles size, level
 * count and format from the request and the file, creates the device texture, and then either
 * copies matching DDS levels unchanged or decodes, resizes and converts the pixels.
 * createCubeTexture() takes DDS files only and copies each face and level as stored. Both reset
 * the caller's texture first and set it only when the last level is written, so a failure leaves
 * it empty.
 */
#include "render/resource/texture/TextureFileLoader.h"

#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "platform/gfx/GfxDdsImage.h"

#include <algorithm>
#include <cstring>

namespace kv {

using namespace platform;

namespace {

bool hasAlpha(GfxFormat format)
{
    return gfxFormatInfo(format).alphaBits > 0;
}

// Copies one stored level into a locked level of the same format and size.
bool copyLevel(const uint8_t* bytes, const GfxDdsLevel& level, GfxFormat format, const GfxLockedRect& locked)
{
    const int32_t pitch = gfxRowPitch(format, level.width);
    const int32_t rows = gfxRowCount(format, level.height);
    // The product is taken in 64 bits so that a large level can't overflow it and slip past the
    // size test.
    if (locked.bits == nullptr || pitch <= 0 || static_cast<int64_t>(pitch) * rows > static_cast<int64_t>(level.size)
        || pitch > locked.pitch) {
        return false;
    }
    // Stored rows are packed, while the locked pitch may be wider, so the level can't be copied in
    // one block.
    for (int32_t row = 0; row < rows; ++row) {
        std::memcpy(locked.bits + static_cast<size_t>(row) * static_cast<size_t>(locked.pitch),
            bytes + level.offset + static_cast<size_t>(row) * static_cast<size_t>(pitch), static_cast<size_t>(pitch));
    }
    return true;
}

// Writes `pixels` into level 0 and halves it into every further level.
GfxResult writeChain(GfxTexture& texture, GfxFormat format, int32_t levels, TexturePixels pixels,
    TextureFilter mipFilter)
{
    for (int32_t level = 0; level < levels; ++level) {
        // Each level is made from the one before it, not from level 0. The point filter path keeps
        // both sides at 1 or more, so 8x1 goes to 4x1 and 2x1.
        if (level > 0) {
            pixels = mipFilter == TEXTURE_FILTER_LINEAR
                ? pixels.halved()
                : pixels.resized(std::max(pixels.width() / 2, 1), std::max(pixels.height() / 2, 1),
                      TEXTURE_FILTER_POINT);
        }
        GfxLockedRect locked;
        GfxResult result = texture.lockRect(level, &locked, nullptr, 0);
        if (gfxFailed(result)) {
            return result;
        }
        const bool written = pixels.write(format, locked);
        // Unlocked before the write result is looked at, so a failed write doesn't leave the level
        // locked.
        result = texture.unlockRect(level);
        if (!written) {
            return GFX_ERR_INVALID_CALL;
        }
        if (gfxFailed(result)) {
            return result;
        }
    }
    return GFX_OK;
}

} // namespace

GfxResult TextureFileLoader::createTexture(GfxDevice& device, const uint8_t* bytes, size_t size,
    const TextureLoadRequest& request, TextureFileInfo* infoOut, std::unique_ptr<GfxTexture>* texture)
{
    texture->reset();
    TextureFileInfo info;
    std::string why;
    if (!TextureFileInfo::read(bytes, size, &info, &why)) {
        return GFX_ERR_INVALID_CALL;
    }
    // Filled before the texture is created: the caller has the file's own size and format even if
    // a later step fails, and they may differ from the texture's.
    if (infoOut != nullptr) {
        *infoOut = info;
    }
    const int32_t width = request.width > 0 ? request.width : info.width;
    const int32_t height = request.height > 0 ? request.height : info.height;
    const int32_t chain = gfxFullMipCount(width, height);
    // A positive request is taken as it is, and other values mean the full chain. The clamp then
    // limits the count: 256x256 has 9 levels, so a request for 12 gives 9.
    int32_t levels = request.mipLevels == TextureLoadRequest::LEVELS_FROM_FILE ? info.mipLevels
        : request.mipLevels > 0                                                 ? request.mipLevels
                                                                                : chain;
    levels = std::clamp(levels, 1, chain);

    GfxFormat format = request.format != GFX_FORMAT_UNKNOWN ? request.format : info.format;
    // Applies to a requested format as well as to the file's own.
    if (info.kind != TEXTURE_FILE_DDS && format == GFX_FORMAT_R8G8B8) {
        format = GFX_FORMAT_X8R8G8B8;
    }

    // DDS levels whose size and format the texture keeps are copied as they are.
    GfxDdsImage dds;
    const char* reason = nullptr;
    const bool fromDds = info.kind == TEXTURE_FILE_DDS && dds.parse(bytes, size, &reason);
    int32_t firstStored = -1;
    if (fromDds && format == info.format) {
        // Looks for the stored level that already has the wanted size. A 1024x1024 file asked for
        // at 256x256 starts at its level 2 and needs no resizing.
        for (int32_t level = 0; level < dds.levels; ++level) {
            const GfxDdsLevel* stored = dds.find(0, level);
            if (stored != nullptr && stored->width == width && stored->height == height) {
                firstStored = level;
                break;
            }
        }
    }
    const bool copied = firstStored >= 0;
    // With 9 stored levels and a start at level 2, at most 7 remain.
    if (copied && gfxIsCompressed(format)) {
        levels = std::min(levels, dds.levels - firstStored); // no block compressor to build the rest
    }
    // Converted pixels need a format TexturePixels can write. The fallback is 32-bit, with alpha
    // only if the file's format has it. Copied levels skip this, since their bytes aren't
    // converted.
    if (!copied && !TexturePixels::writable(format)) {
        format = hasAlpha(info.format) ? GFX_FORMAT_A8R8G8B8 : GFX_FORMAT_X8R8G8B8;
    }

    std::unique_ptr<GfxTexture> created;
    GfxResult result = device.createTexture(width, height, levels, request.usage, format, request.pool, &created);
    if (gfxFailed(result)) {
        return result;
    }
    if (copied) {
        int32_t level = 0;
        // level counts in the texture and firstStored + level in the file. At least one level is
        // copied, because firstStored is a level of the file and levels is 1 or more.
        for (; level < levels && firstStored + level < dds.levels; ++level) {
            GfxLockedRect locked;
            result = created->lockRect(level, &locked, nullptr, 0);
            if (gfxFailed(result)) {
                return result;
            }
            const bool done = copyLevel(bytes, *dds.find(0, firstStored + level), format, locked);
            result = created->unlockRect(level);
            if (!done || gfxFailed(result)) {
                return done ? result : GFX_ERR_INVALID_CALL;
            }
        }
        // Reached only by uncompressed formats, as compressed ones had their count cut to the
        // stored levels. With 2 levels copied out of 4, levels 2 and 3 are built from the last
        // copied one.
        if (level < levels) {
            const GfxDdsLevel& last = *dds.find(0, firstStored + level - 1);
            TexturePixels pixels = TexturePixels::fromSurface(format, bytes + last.offset, last.size,
                gfxRowPitch(format, last.width), last.width, last.height);
            for (int32_t built = level; built < levels; ++built) {
                // This path halves regardless of the request's mip filter.
                pixels = pixels.halved();
                GfxLockedRect locked;
                result = created->lockRect(built, &locked, nullptr, 0);
                if (gfxFailed(result)) {
                    return result;
                }
                const bool done = pixels.write(format, locked);
                result = created->unlockRect(built);
                if (!done || gfxFailed(result)) {
                    return done ? result : GFX_ERR_INVALID_CALL;
                }
            }
        }
    } else {
        TexturePixels source;
        if (fromDds) {
            // The source is the largest stored level, read in the file's format, even when the
            // texture uses another.
            const GfxDdsLevel* first = dds.find(0, 0);
            if (first != nullptr) {
                source = TexturePixels::fromSurface(info.format, bytes + first->offset, first->size,
                    gfxRowPitch(info.format, first->width), first->width, first->height);
            }
        } else {
            ImageBuffer image;
            if (decodeImage(bytes, size, image, false) && image.decodeRle()) {
                source = TexturePixels::fromImage(image);
            }
        }
        // Catches a missing first level as well as an image that couldn't be decoded.
        if (source.empty()) {
            return GFX_ERR_INVALID_CALL;
        }
        // Resized straight to the final size first; the mip filter then applies only to the levels
        // below.
        result = writeChain(*created, format, levels, source.resized(width, height, request.filter), request.mipFilter);
        if (gfxFailed(result)) {
            return result;
        }
    }
    *texture = std::move(created);
    return GFX_OK;
}

GfxResult TextureFileLoader::createCubeTexture(GfxDevice& device, const uint8_t* bytes, size_t size,
    std::unique_ptr<GfxCubeTexture>* texture)
{
    texture->reset();
    GfxDdsImage dds;
    const char* reason = nullptr;
    // The order matters: faces and sizes are read only after the parse has succeeded.
    if (!platform::GfxDdsImage::isDds(bytes, size) || !dds.parse(bytes, size, &reason) || dds.faces != 6 || dds.width != dds.height) {
        return GFX_ERR_INVALID_CALL;
    }
    std::unique_ptr<GfxCubeTexture> created;
    // Size, levels and format come from the file with no conversion or fallback, so the device has
    // to accept them as they are.
    GfxResult result = device.createCubeTexture(dds.width, dds.levels, 0, dds.format, GFX_POOL_MANAGED, &created);
    if (gfxFailed(result)) {
        return result;
    }
    for (int32_t face = 0; face < 6; ++face) {
        for (int32_t level = 0; level < dds.levels; ++level) {
            const GfxDdsLevel* stored = dds.find(face, level);
            // All six faces need every level; a single gap rejects the file.
            if (stored == nullptr) {
                return GFX_ERR_INVALID_CALL;
            }
            // The face index is cast directly, so the order of faces in the parsed image has to
            // match GfxCubeFace.
            const auto cubeFace = static_cast<GfxCubeFace>(face);
            GfxLockedRect locked;
            result = created->lockRect(cubeFace, level, &locked, nullptr, 0);
            if (gfxFailed(result)) {
                return result;
            }
            const bool done = copyLevel(bytes, *stored, dds.format, locked);
            result = created->unlockRect(cubeFace, level);
            if (!done || gfxFailed(result)) {
                return done ? result : GFX_ERR_INVALID_CALL;
            }
        }
    }
    *texture = std::move(created);
    return GFX_OK;
}

} // namespace kv
