// The fonts of the text renderer, each a .font4 header read by KvFontHandler.
#pragma once

#include "core/resource/KvFontHandler.h"
#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

class FontData final : public KvResourceManager<KvFontHandler, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit FontData(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_FONT)) {}
};

} // namespace kv
