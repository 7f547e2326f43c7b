// The render core's model data: each resource's header (.mh4) read when the
// model is first asked for, its data (.mx4) when it is allocated. The render
// core keeps the manager among its members through the bases it knows; the
// application's factory makes it.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceData.h"
#include "core/resource/ResourceKinds.h"
#include "model/data/KvModel.h"
#include "render/frame/SceneKindManagers.h"

#include <memory>

namespace kv {

class KvModelData final : public ResourceData {
public:
    // Reads a header file into a new model; bytes read or negative, out
    // untouched on failure.
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvModelData>& out);

    [[nodiscard]] int32_t readData(DataStream& stream, int32_t mode) override;
    void releaseData() override;
    void releaseHeader(const char* name) override;
    // The model's device data, at the manager's allocation step.
    [[nodiscard]] bool allocate(const char* name) override;
    void deallocate(int32_t mode) override;
    // The device went away: the allocation is forgotten.
    void deallocateDebug() override;
    // The idle sweep of the model's meshes.
    void refresh() override;

    KvModel* model() const { return model_.get(); }

private:
    std::unique_ptr<KvModel> model_;
};

class ModelDataManager final : public KvResourceManager<KvModelData, MODEL_RELEASE_STAGE, MODEL_ALLOCATE_STAGE> {
public:
    explicit ModelDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_MODEL)) {}
};

} // namespace kv
