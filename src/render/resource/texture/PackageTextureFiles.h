// Texture sources in the resource packages, found and read through the
// resource database the resource managers share.
#pragma once

#include "core/resource/ResourceContext.h"
#include "render/resource/texture/TextureSourceFiles.h"

namespace kv {

class PackageTextureFiles final : public TextureSourceFiles {
public:
    explicit PackageTextureFiles(const ResourceContext& context) : context_(context) {}

    bool exists(std::string_view name, std::string_view extension) const override;
    [[nodiscard]] bool load(std::string_view name, std::string_view extension,
        std::vector<uint8_t>& bytes) const override;

private:
    const ResourceContext& context_;
};

} // namespace kv
