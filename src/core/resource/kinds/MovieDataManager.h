// The movie sources of the render core (.ogv), as resources. The movies
// themselves are played by the render core's movie player, which reads the
// ".ogv" files on its own.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceKinds.h"

#include <cstdint>
#include <string_view>

namespace kv {

class MovieTheoraData final : public RawResourceData<MovieTheoraData> {};

class MovieDataManager final : public KvResourceManager<MovieTheoraData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit MovieDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_MOVIE)) {}
};

} // namespace kv
