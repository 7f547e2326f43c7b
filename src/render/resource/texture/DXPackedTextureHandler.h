// A texture from the DDS file of its name in the resource packages; the
// file's bytes are let go as soon as the texture exists.
#pragma once

#include "render/resource/texture/DXTextureHandler.h"

namespace kv {

class DXPackedTextureHandler final : public DXTextureHandler {
public:
    DXPackedTextureHandler(const TextureEnvironment& environment, std::string name)
        : DXTextureHandler(environment, std::move(name), FLAG_HAS_ALPHA)
    {
    }
    ~DXPackedTextureHandler() override { release(); }

    void inspect() override;
    int32_t kind() const override { return TEXTURE_KIND_PACKED; }
    [[nodiscard]] bool load() override;
};

} // namespace kv
