// A texture from a JPEG colour picture and/or a PNG alpha mask of its name
// in the resource packages, joined into one picture and compressed when the
// texture is created (kept uncompressed at the top quality or on request).
// The PNG also serves as a mask read pixel by pixel (walkable areas, hit
// masks) without creating any texture.
#pragma once

#include "core/image/ImageBuffer.h"
#include "render/resource/texture/DXTextureHandler.h"

#include <memory>

namespace kv {

class MovieInstance;

class DXCompressedPackedTextureHandler final : public DXTextureHandler {
public:
    DXCompressedPackedTextureHandler(const TextureEnvironment& environment, std::string name)
        : DXTextureHandler(environment, std::move(name), 0)
    {
    }
    ~DXCompressedPackedTextureHandler() override { release(); }

    void inspect() override;
    // The mask pixel at (x, y), x and y in pixels or, normalized, in 0..1;
    // -1 (logged) outside the mask or without one.
    int32_t getPixel(float x, float y, bool normalized) override;
    // The 3 x 3 mask pixels around (x, y), `step` apart, each rounded to the
    // nearest pixel and clamped to the mask.
    bool getPixels3x3(std::array<std::array<int32_t, 3>, 3>& out, float x, float y, float stepX, float stepY,
        bool normalized) override;
    int32_t kind() const override { return TEXTURE_KIND_COMPRESSED; }
    [[nodiscard]] bool load() override;
    void freeData() override;
    // Plays the companion movie (the name with ".ogv") from its start.
    [[nodiscard]] bool startMovie() override;
    bool hasMovie() const override { return movie_ != nullptr; }
    const ImageBuffer* maskImage() override;

    // Loads the PNG of the name as the mask; false when a mask is already
    // there or none can be read.
    [[nodiscard]] bool loadMaskImage();

private:
    [[nodiscard]] bool buildPicture(ImageBuffer& picture, bool hasJpeg, bool hasPng) const;
    [[nodiscard]] bool createUncompressed(const ImageBuffer& picture);
    int32_t maskValue(int32_t x, int32_t y) const;

    std::unique_ptr<ImageBuffer> mask_;
    MovieInstance* movie_ = nullptr;
};

} // namespace kv
