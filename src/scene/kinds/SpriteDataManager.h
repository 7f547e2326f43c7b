// The sprite data (.sprite; no data file), a manager the render core owns
// (made by SceneKindFactory). Each entry's header file is a sprite model.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceKinds.h"
#include "scene/sprite/KvModelSprite.h"

namespace kv {

class SpriteDataManager final : public KvResourceManager<KvModelSprite, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit SpriteDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_SPRITE)) {}
};

} // namespace kv
