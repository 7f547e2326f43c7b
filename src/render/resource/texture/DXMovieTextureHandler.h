// A texture that an Ogg Theora movie of its name is played into. Loading
// registers the movie's instance; the texture itself is made at the movie's
// frame size when the instance asks for it.
#pragma once

#include "render/resource/texture/DXTextureHandler.h"

namespace kv {

class MovieInstance;

class DXMovieTextureHandler final : public DXTextureHandler {
public:
    static constexpr uint32_t PLAYER_OPTIONS = 0x18;

    DXMovieTextureHandler(const TextureEnvironment& environment, std::string name)
        : DXTextureHandler(environment, std::move(name), 0)
    {
    }
    ~DXMovieTextureHandler() override { release(); }

    void inspect() override;
    int32_t kind() const override { return TEXTURE_KIND_MOVIE; }
    // True when the movie's instance is registered.
    [[nodiscard]] bool load() override;
    void freeData() override;

private:
    MovieInstance* movie_ = nullptr;
};

} // namespace kv
