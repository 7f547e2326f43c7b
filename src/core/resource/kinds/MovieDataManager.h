// The movie sources of the render core (.ogv).
// MovieTheoraData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

class MovieTheoraData final : public RawResourceData<MovieTheoraData> {};

class MovieDataManager final : public KvResourceManager<MovieTheoraData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit MovieDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_MOVIE)) {}
};

} // namespace kv
