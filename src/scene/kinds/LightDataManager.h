// The lights, a manager the render core owns (made by SceneKindFactory).
// The kind has no files: the scene makes each entry from a stored light of
// its scene data, and the entry holds a clone of it that every Light made
// from the entry uses.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceData.h"
#include "core/resource/ResourceKinds.h"
#include "scene/light/KvLight.h"

#include <memory>

namespace kv {

class KvLightData final : public ResourceData {
public:
    KvLightData() = default;
    explicit KvLightData(std::unique_ptr<KvLight> light) : light_(std::move(light)) {}

    // A header stream holds one light record; bytes read or negative, and
    // no data object for a refused record.
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvLightData>& out);

    KvLight* light() { return light_.get(); }
    const KvLight* light() const { return light_.get(); }

private:
    std::unique_ptr<KvLight> light_;
};

class LightDataManager final : public KvResourceManager<KvLightData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    // Model files register their lights with the last manager made.
    explicit LightDataManager(ResourceContext& context);
    ~LightDataManager() override;

    // The entry `name` (made when missing) holding a clone of `stored`; an
    // entry that already holds a light keeps it. None when no entry could be
    // made.
    ResourceEntry* adoptLight(const char* name, const KvLight& stored);
    // The light an entry holds; none before one was adopted.
    static KvLight* lightOf(ResourceEntry& entry);
};

} // namespace kv
