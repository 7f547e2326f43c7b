// Image and texture files: TGA, PNG and JPEG pictures, DDS textures, and the
// texture loader that takes any of them.
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "NullGfx.h"

#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/image/JpegCodec.h"
#include "core/image/PngImage.h"
#include "core/image/TgaFile.h"
#include "platform/gfx/GfxDdsImage.h"
#include "render/resource/texture/TextureFileLoader.h"

#include <string>
#include <vector>

namespace kv::fuzz {
namespace {

// What the engine does with a decoded picture: expands it, exports it.
void usePicture(ImageBuffer& image)
{
    if (!image.decodeRle())
        return;
    MemoryStream exported;
    (void)encodeImage(image, exported, IMAGE_FORMAT_TGA, 0);
}

} // namespace

void fuzzTgaImage(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    ImageBuffer image;
    if (readTga(input.data(), input.size(), image))
        usePicture(image);
}

void fuzzPngImage(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    PngImage png;
    if (!readPng(stream, png))
        return;
    ImageBuffer picture;
    if (png.toImage(picture, false, false))
        usePicture(picture);
    // The same file as the alpha of a picture of its size, and as a mask.
    (void)loadAlphaFromPng(picture, input.data(), input.size(), false);
    ImageBuffer mask;
    (void)loadAlphaFromPng(mask, input.data(), input.size(), true);
}

void fuzzJpegImage(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    for (const bool withAlpha : {false, true}) {
        ImageBuffer image;
        if (decompressJpeg(image, input.data(), input.size(), withAlpha))
            usePicture(image);
    }
}

void fuzzDdsImage(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    platform::GfxDdsImage dds;
    const char* why = nullptr;
    if (!dds.parse(input.data(), input.size(), &why))
        return;
    // Every level's bytes, copied from where the loader copies them.
    std::vector<uint8_t> level;
    for (int32_t face = 0; face < dds.faces; ++face) {
        for (int32_t index = 0; index < dds.levels; ++index) {
            if (const platform::GfxDdsLevel* image = dds.find(face, index))
                level.assign(input.data() + image->offset, input.data() + image->offset + image->size);
        }
    }
}

void fuzzTextureFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    // A few hundred bytes of JPEG or RLE may rightly declare a picture of
    // 8,192 x 8,192, whose decoding and scaling take seconds: such inputs
    // test the decoders' speed, not their reading, and stall the fuzzer.
    constexpr int64_t PIXEL_LIMIT = int64_t{1} << 20;
    TextureFileInfo declared;
    std::string why;
    if (TextureFileInfo::read(input.data(), input.size(), &declared, &why)
        && int64_t{declared.width} * declared.height > PIXEL_LIMIT)
        return;
    NullGfx gfx;
    if (!gfx.device())
        return;
    // As the file is, then scaled and converted, which decodes it.
    TextureLoadRequest asStored;
    TextureLoadRequest converted;
    converted.width = 16;
    converted.height = 8;
    converted.format = platform::GFX_FORMAT_A8R8G8B8;
    for (const TextureLoadRequest& request : {asStored, converted}) {
        TextureFileInfo info;
        std::unique_ptr<platform::GfxTexture> texture;
        (void)TextureFileLoader::createTexture(*gfx.device(), input.data(), input.size(), request, &info, &texture);
    }
    std::unique_ptr<platform::GfxCubeTexture> cube;
    (void)TextureFileLoader::createCubeTexture(*gfx.device(), input.data(), input.size(), &cube);
}

} // namespace kv::fuzz
