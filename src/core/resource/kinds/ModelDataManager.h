// The models of the render core: .mh4 headers and .mx4 data.
// KvModelData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

class KvModelData final : public RawResourceData<KvModelData> {};

class ModelDataManager final : public KvResourceManager<KvModelData, 2, 8> {
public:
    explicit ModelDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_MODEL)) {}
};

} // namespace kv
