// A texture from a plain file given by its path (external textures, the
// splash image, console backgrounds): the file is mapped, not read.
#pragma once

#include "render/resource/texture/DXTextureHandler.h"

namespace kv {

class DXFileTextureHandler final : public DXTextureHandler {
public:
    static constexpr size_t PATH_LIMIT = 1023;

    DXFileTextureHandler(const TextureEnvironment& environment, std::string path);
    ~DXFileTextureHandler() override { release(); }

    void inspect() override;
    int32_t kind() const override { return TEXTURE_KIND_FILE; }
    [[nodiscard]] bool load() override;

    const std::string& path() const { return path_; }

private:
    static std::string nameOfPath(const std::string& path);

    std::string path_;
};

} // namespace kv
