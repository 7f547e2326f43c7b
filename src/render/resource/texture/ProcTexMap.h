// Textures the renderer computes instead of loading: lookup tables for
// lighting and shading and a normalization cube map, filled on the CPU per
// texel through the texture fill, so every creation gives the same texture
// for the same video settings. Also the texture-creation routine of handlers
// that build a texture of a given size themselves.
#pragma once

#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureFill.h"

#include <memory>
#include <string>

namespace kv {

class ProcTexMap : public DXTextureHandler {
public:
    ProcTexMap(const TextureEnvironment& environment, std::string name, platform::GfxFormat format);

    bool isProcedural() const override { return true; }
    int32_t kind() const override { return TEXTURE_KIND_PROC; }
    platform::GfxFormat format() const override { return format_; }
    // What a listing of texture sources shows for this one.
    static const char* describe() { return "*** Procedural texture ***"; }

    // The size a procedural map gets on the current settings: the next power
    // of two, halved at details 0, at least 1.
    int32_t scaledSize(int32_t size) const;

    // A texture of about the given size, adjusted to the device and, when
    // the device refuses, tried in the managed pool, smaller and in system
    // memory. Width, height, levels, format and pool are what was finally
    // used. None (logged) when nothing can be made.
    static std::unique_ptr<platform::GfxTexture> createTexture(const TextureEnvironment& environment,
        const std::string& name, int32_t* width, int32_t* height, int32_t* mipLevels, uint32_t usage,
        platform::GfxFormat* format, platform::GfxPool* pool);

protected:
    int32_t mipLevels_ = 0;
    platform::GfxFormat format_;
    platform::GfxPool pool_;
};

// A 2D map filled per texel from the texel's centre coordinate.
class Proc2DTexMap : public ProcTexMap {
public:
    Proc2DTexMap(const TextureEnvironment& environment, std::string name, platform::GfxFormat format, int32_t width,
        int32_t height)
        : ProcTexMap(environment, std::move(name), format), requestedWidth_(width), requestedHeight_(height)
    {
    }
    ~Proc2DTexMap() override { release(); }

    [[nodiscard]] bool load() override { return create(true); }
    // Creates the texture; with fill at the scaled size and filled per texel.
    [[nodiscard]] bool create(bool fill);
    // Red, green, blue and alpha of the texel at `coordinate`.
    virtual void fill(std::array<float, 4>& out, const std::array<float, 2>& coordinate,
        const std::array<float, 2>& texelSize) const = 0;

private:
    int32_t requestedWidth_;
    int32_t requestedHeight_;
};

// Grey 0.5 with full alpha: the neutral map.
class ProcWhiteMap final : public Proc2DTexMap {
public:
    explicit ProcWhiteMap(const TextureEnvironment& environment)
        : Proc2DTexMap(environment, "procwhitemap", platform::GFX_FORMAT_A8R8G8B8, 1, 1)
    {
    }
    void fill(std::array<float, 4>& out, const std::array<float, 2>& coordinate,
        const std::array<float, 2>& texelSize) const override;
};

// The fade of ghosts along u.
class ProcGhostMap final : public Proc2DTexMap {
public:
    explicit ProcGhostMap(const TextureEnvironment& environment)
        : Proc2DTexMap(environment, "procghostmap", platform::GFX_FORMAT_L8, 256, 1)
    {
    }
    void fill(std::array<float, 4>& out, const std::array<float, 2>& coordinate,
        const std::array<float, 2>& texelSize) const override;
};

// Specular power: N.H along u, the specular parameter along v.
class ProcSpecularNHxKMap final : public Proc2DTexMap {
public:
    explicit ProcSpecularNHxKMap(const TextureEnvironment& environment)
        : Proc2DTexMap(environment, "procspecularmap", platform::GFX_FORMAT_L8, 256, 256)
    {
    }
    void fill(std::array<float, 4>& out, const std::array<float, 2>& coordinate,
        const std::array<float, 2>& texelSize) const override;
};

// The round mask of spot lights: 1 at the centre, 0 from the edge out.
class ProcSpotIntensityMap final : public Proc2DTexMap {
public:
    explicit ProcSpotIntensityMap(const TextureEnvironment& environment)
        : Proc2DTexMap(environment, "proc2dlightmask", platform::GFX_FORMAT_L8, 256, 256)
    {
    }
    void fill(std::array<float, 4>& out, const std::array<float, 2>& coordinate,
        const std::array<float, 2>& texelSize) const override;
};

// Light attenuation over the distance along u.
class ProcFalloffMap final : public Proc2DTexMap {
public:
    explicit ProcFalloffMap(const TextureEnvironment& environment)
        : Proc2DTexMap(environment, "proclightattenuation", platform::GFX_FORMAT_L8, 512, 1)
    {
    }
    void fill(std::array<float, 4>& out, const std::array<float, 2>& coordinate,
        const std::array<float, 2>& texelSize) const override;
};

// A cube map filled per texel from the direction through the texel.
class ProcCubeTexMap : public ProcTexMap {
public:
    ProcCubeTexMap(const TextureEnvironment& environment, std::string name, platform::GfxFormat format, int32_t edge)
        : ProcTexMap(environment, std::move(name), format), requestedWidth_(edge)
    {
    }
    ~ProcCubeTexMap() override { release(); }

    [[nodiscard]] bool load() override;
    virtual void fill(std::array<float, 4>& out, const std::array<float, 3>& direction,
        const std::array<float, 3>& texelSize) const = 0;

private:
    int32_t requestedWidth_;
};

// Each texel holds its own direction, normalized, as a colour.
class ProcNormalizerTexMap final : public ProcCubeTexMap {
public:
    explicit ProcNormalizerTexMap(const TextureEnvironment& environment)
        : ProcCubeTexMap(environment, "procnormalizercubemap", platform::GFX_FORMAT_A8R8G8B8, 256)
    {
    }
    void fill(std::array<float, 4>& out, const std::array<float, 3>& direction,
        const std::array<float, 3>& texelSize) const override;
};

} // namespace kv
