// One texture of the engine and how to make it again from its source: after
// a device reset, when the texture cache dropped it, or when the video
// settings change. The kinds differ in their source (a file, a packed DDS, a
// JPEG colour with a PNG alpha, a movie, a procedural fill); all create
// their textures through the texture file loader and keep the format they
// asked for, which memory reports and format checks use even where the
// loader stores another (image files asked for as DXT stay uncompressed).
#pragma once

#include "platform/gfx/GfxTexture.h"
#include "render/resource/texture/TextureEnvironment.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace kv {

class ImageBuffer;
class TextureRef;

enum TextureHandlerKind : int32_t {
    TEXTURE_KIND_FILE = 0,
    TEXTURE_KIND_PACKED = 1,
    TEXTURE_KIND_COMPRESSED = 2,
    TEXTURE_KIND_MOVIE = 3,
    TEXTURE_KIND_PROC = 4,
};

enum TextureType : int32_t {
    TEXTURE_TYPE_2D = 0,
    TEXTURE_TYPE_CUBE = 1,
    TEXTURE_TYPE_UNDECIDED = 4,
};

class DXTextureHandler {
public:
    // Usage flags, given by the first reference.
    static constexpr uint32_t USAGE_UNCOMPRESSED = 0x100;
    static constexpr uint32_t USAGE_NO_MIP_FILTER = 0x200;
    static constexpr uint32_t USAGE_MOVIE_ONLY = 0x20000;
    static constexpr uint32_t USAGE_LOAD_AT_ONCE = 0x40000;
    static constexpr uint32_t USAGE_DEVICE_DATA = 0x100000;
    static constexpr uint32_t USAGE_SPECIAL = 0x200000;
    // State flags.
    static constexpr uint32_t FLAG_HAS_ALPHA = 2;
    static constexpr uint32_t FLAG_ALPHA_KNOWN = 4;
    static constexpr uint32_t FLAG_SPECIAL = 8;
    static constexpr uint32_t FLAG_LOAD_PENDING = 0x10;
    // Load flags of createFromMemory.
    static constexpr uint32_t LOAD_UNCOMPRESSED = 2;
    static constexpr uint32_t LOAD_COMPRESSED = 4;
    static constexpr uint32_t LOAD_ALPHA = 8;
    static constexpr uint32_t LOAD_LINEAR_MIP_FILTER = 0x10;
    static constexpr uint32_t LOAD_NO_MIP_FILTER = 0x20;
    static constexpr uint32_t LOAD_LINEAR_FILTER = 0x40;
    // Sources beyond this are created smaller.
    static constexpr int32_t MAX_TEXTURE_SIZE = 2048;
    static constexpr int32_t LOW_DETAIL_TEXTURE_SIZE = 1024;
    static constexpr size_t NAME_LIMIT = 127;

    DXTextureHandler(const TextureEnvironment& environment, std::string name, uint32_t flags);
    // The device its textures are made on; null without one.
    const platform::GfxDevice* device() const { return environment_.device; }
    virtual ~DXTextureHandler() = default;
    DXTextureHandler(const DXTextureHandler&) = delete;
    DXTextureHandler& operator=(const DXTextureHandler&) = delete;

    virtual void inspect() {}
    virtual bool isProcedural() const { return (flags_ & FLAG_SPECIAL) != 0; }
    // A mask pixel; -1 for kinds without a mask or outside the mask.
    virtual int32_t getPixel(float x, float y, bool normalized);
    virtual bool getPixels3x3(std::array<std::array<int32_t, 3>, 3>& out, float x, float y, float stepX, float stepY,
        bool normalized);
    virtual int32_t kind() const = 0;
    [[nodiscard]] virtual bool load() = 0;
    [[nodiscard]] virtual bool createMovieTexture() { return false; }
    // The texture a movie plays into, at the movie's frame size: a movie
    // texture's own, or the one a picture's companion movie replaces it
    // with. False (logged) when it cannot be made.
    [[nodiscard]] virtual bool createFrameTexture(int32_t width, int32_t height, bool alpha);
    virtual void release();
    virtual void freeData() {}
    virtual void unload();
    virtual bool isStale() const { return false; }
    [[nodiscard]] virtual bool startMovie() { return false; }
    virtual bool isMoviePlaying() const { return false; }
    virtual bool hasMovie() const { return false; }
    virtual const ImageBuffer* maskImage() { return nullptr; }
    virtual platform::GfxFormat format() const { return platform::GFX_FORMAT_UNKNOWN; }

    // Creates the texture from an image file held in memory (DDS, TGA, PNG,
    // JPEG), on the way down a ladder of smaller requests when the device
    // refuses. False (logged) when no attempt succeeds.
    [[nodiscard]] bool createFromMemory(const uint8_t* data, size_t size, uint32_t loadFlags);
    // Sets memorySize, width and height from the texture and logs them with
    // the resource log.
    void accountMemory(bool allocating);
    // Sets the alpha flags from an image file in memory.
    void readAlphaInfo(const uint8_t* data, size_t size);

    // Puts the handler into the reference's slot `frameIndex` (0: its main
    // handler, n: animation frame n, negative: its current frame), loading
    // the texture unless it is there or `deferLoad` (the manager loads on
    // first use) lets it wait. False (logged for an occupied slot) when the
    // slot is taken or the load fails; nothing is attached then.
    [[nodiscard]] bool attach(TextureRef& reference, uint32_t usageFlags, int32_t frameIndex, bool deferLoad);
    // Takes the handler out of the reference's slot `frameIndex`; with
    // `unload` the last reference to go releases the texture. False (logged)
    // when the slot holds another handler.
    [[nodiscard]] bool detach(int32_t frameIndex, TextureRef& reference, bool unload);

    const std::string& name() const { return name_; }
    platform::GfxBaseTexture* texture() const;
    platform::GfxTexture* texture2D() const { return texture2D_.get(); }
    platform::GfxCubeTexture* cubeTexture() const { return cube_.get(); }
    // The format the handler asked for; the texture's own when it let the
    // loader choose.
    platform::GfxFormat requestedFormat() const;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t memorySize() const { return memorySize_; }
    uint32_t flags() const { return flags_; }
    bool hasAlpha() const { return (flags_ & FLAG_HAS_ALPHA) != 0; }
    uint32_t usageFlags() const { return usageFlags_; }
    void setUsageFlags(uint32_t usageFlags) { usageFlags_ = usageFlags; }
    int32_t textureType() const { return textureType_; }
    void setTextureType(int32_t type) { textureType_ = type; }
    int32_t referenceCount() const { return referenceCount_; }
    double lastUseTime() const { return lastUseTime_; }
    void setLastUseTime(double time) { lastUseTime_ = time; }
    double expiryTime() const { return expiryTime_; }
    void setExpiryTime(double time) { expiryTime_ = time; }
    // A load on first use is under way, or failed and is not tried again.
    bool loadPending() const { return (flags_ & FLAG_LOAD_PENDING) != 0; }
    void setLoadPending(bool pending)
    {
        flags_ = pending ? flags_ | FLAG_LOAD_PENDING : flags_ & ~FLAG_LOAD_PENDING;
    }
    uint32_t usage() const { return usage_; }

protected:
    const TextureEnvironment& environment() const { return environment_; }
    void setAlpha(bool hasAlpha);
    // The size asked for, before a texture is made to it.
    void setSize(int32_t width, int32_t height)
    {
        width_ = width;
        height_ = height;
    }
    void followSpecialUsage();
    void adoptTexture(std::unique_ptr<platform::GfxTexture> texture, platform::GfxFormat requested);
    void adoptCubeTexture(std::unique_ptr<platform::GfxCubeTexture> texture, platform::GfxFormat requested);

    uint32_t flags_ = 0;
    uint32_t usage_ = 0;

private:
    const TextureEnvironment& environment_;
    std::string name_;
    std::unique_ptr<platform::GfxTexture> texture2D_;
    std::unique_ptr<platform::GfxCubeTexture> cube_;
    platform::GfxFormat requestedFormat_ = platform::GFX_FORMAT_UNKNOWN;
    int32_t memorySize_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t referenceCount_ = 0;
    int32_t textureType_ = TEXTURE_TYPE_UNDECIDED;
    double expiryTime_ = 0.0;
    uint32_t usageFlags_ = 0;
    double lastUseTime_ = -1.0;
};

} // namespace kv
