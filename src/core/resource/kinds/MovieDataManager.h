// The movie sources of the render core (.ogv).
// MovieTheoraData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceKinds.h"

#include <cstdint>
#include <string_view>

namespace kv {

class MovieTheoraData final : public RawResourceData<MovieTheoraData> {};

// A movie being played; made by the movie player.
class MovieInstance;

class MovieDataManager final : public KvResourceManager<MovieTheoraData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit MovieDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_MOVIE)) {}

    // A player for the named movie with the given options. None until the
    // movie player exists: movie textures then stay without a movie.
    [[nodiscard]] MovieInstance* pushInstance(std::string_view /*name*/, uint32_t /*options*/) { return nullptr; }
    void popInstance(MovieInstance* /*instance*/) {}
};

} // namespace kv
