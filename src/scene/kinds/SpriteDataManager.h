// The sprite data (.sprite; no data file), a manager the render core owns
// (made by SceneKindFactory).
// KvSpriteData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

class KvSpriteData final : public RawResourceData<KvSpriteData> {};

class SpriteDataManager final : public KvResourceManager<KvSpriteData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit SpriteDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_SPRITE)) {}
};

} // namespace kv
