// The render context of one model resource: the models of that resource that
// are pushed into the renderer, in push order. Each frame it asks every model
// to prepare itself, then puts one item per drawn element part into the draw
// lists: the instancing groups of a part once each, the models that draw the
// part on their own, the elements shown as one simplified item, and the
// shadow receivers' shadow items. The queue hands the items back to it to
// draw; while the resource's data is not loaded it draws nothing and steps
// over its items.
//
// It is made by the first push of a model of its resource and goes with the
// last pop (Model::pushToContext, Model::popFromContext); the resource's
// model data owns it and its render queue record.
#pragma once

#include "core/math/Vector3.h"
#include "model/ModelContextDrawHost.h"
#include "render/pass/queue/ObjectContext.h"
#include "render/pass/queue/RenderItem.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kv {

class KvModelDefault;
class Model;
class ModelRenderer;
struct ModelLodRanges;
class RenderQueue;
class ResourceEntry;

class ModelContext final : public ObjectContext {
public:
    // Draw list and key of the simplified (texture-LOD) element items.
    static constexpr int32_t TEXTURE_LOD_LIST = 1;
    static constexpr int32_t TEXTURE_LOD_KEY = 0;
    // Draw list and key of the shadow receivers' items.
    static constexpr int32_t SHADOW_LIST = 0;
    static constexpr int32_t SHADOW_KEY = 100;
    // The largest group distance an item gets.
    static constexpr float FAR_DISTANCE = 10000.0f;

    // With a renderer its models draw through it, at the resource's
    // `ranges`; without one they are listed but draw nothing.
    ModelContext(RenderQueue& queue, ResourceEntry& resource, ModelRenderer* renderer, const ModelLodRanges& ranges);

    int32_t kind() const override { return KIND_MODEL; }
    void prepare(const PoseMatrix& camera, const FrameView& view) override;
    // Every model prepares itself; true when one of them changed. With its
    // data loaded, each model's items are sorted for the queue's camera
    // right after, for the prepare that follows.
    [[nodiscard]] bool needsUpdate() override;
    [[nodiscard]] int32_t draw(std::span<const RenderItem> items, int32_t start, int32_t step,
        const FrameView& view) override;
    bool drawDepth(const FrameView& view) override;
    bool drawToTarget(float first, float second, float third) override;
    // "Not all model references release for model [%s]" and the models left.
    [[nodiscard]] bool checkReleased() const override;

    // The models in push order; a removed one's place takes the last.
    const std::vector<Model*>& models() const { return models_; }
    // A listed model draws through the context's draw host; a removed one
    // has none.
    void addModel(Model& model);
    // False when the model is not listed.
    bool removeModel(Model& model);
    // Null when the context has no renderer.
    ModelDrawHost* drawHost() { return drawHost_ ? &*drawHost_ : nullptr; }

    RenderQueue& queue() const { return queue_; }
    ResourceEntry& resource() const { return resource_; }
    // The resource's model data while both its header and data are loaded;
    // null otherwise.
    KvModelDefault* loadedData() const;

    // The squared distance from `camera` to a sphere: 0 inside it.
    static float sphereDistance(const Vector3& camera, const Vector3& centre, float radius);

private:
    struct Pending {
        int32_t list = 0;
        int32_t key = 0;
        RenderItem item;
    };

    // One bucket of items for each part of each level of each element of
    // the model data, then one for the level's simplified element; a
    // (level, element) pair whose mesh is missing has none.
    struct ElementBuckets {
        int32_t first = -1;
        int32_t parts = 0;
    };
    // A model's item and the bucket it goes into.
    struct WalkedItem {
        int32_t bucket = 0;
        Pending pending;
    };

    // The buckets of the data's levels and elements; their count.
    int32_t layoutBuckets(const KvModelDefault& data);
    // One walk over the models, in push order, puts every item a model
    // draws on its own into its bucket, keeping push order within each,
    // and finds each bucket's nearest own distance: started, each model
    // walked, then the buckets sorted.
    void startSort(int32_t buckets);
    void walkModel(const Vector3& camera, int32_t index, int32_t elements);
    void finishSort(int32_t buckets);
    // A bucket's items into their lists, with the bucket's nearest own
    // distance as group distance.
    void insertBucket(int32_t bucket);
    const ElementBuckets& elementBuckets(int32_t lod, int32_t element, int32_t elements) const
    {
        return buckets_[static_cast<size_t>(lod * elements + element)];
    }
    void collectGroups(const KvModelDefault& data, const Vector3& camera, int32_t lod, int32_t element, int32_t part);
    // Walks over the models ask for the records of the models a few places
    // on ahead of their turn (see core/memory/CachePrefetch.h): the model
    // this far on, its elements nearer.
    static constexpr int32_t MODEL_PREFETCH_DISTANCE = 4;
    void prefetchModelAhead(int32_t index) const;
    // The pending items into their lists, all with the smallest own
    // distance among them (at most FAR_DISTANCE) as group distance.
    void insertPending();
    void addShadowItems();
    // Whether the material of part `part` of the model's element level
    // asks for an item, and where it goes.
    bool partItemPlace(const Model& model, int32_t lod, int32_t element, int32_t part, int32_t& list,
        int32_t& key) const;
    float partDistance(const Model& model, const Vector3& camera, int32_t lod, int32_t element, int32_t part) const;
    Model* groupModel(const KvModelDefault& data, int32_t lod, int32_t element, int32_t group) const;

    RenderQueue& queue_;
    ResourceEntry& resource_;
    std::vector<Model*> models_;
    std::optional<ModelContextDrawHost> drawHost_;
    // Reused every frame.
    std::vector<Pending> pending_;
    std::vector<ElementBuckets> buckets_;
    std::vector<WalkedItem> walked_;
    // Bucket b's items are sorted_[bucketStart_[b], bucketStart_[b + 1]).
    std::vector<int32_t> bucketStart_;
    std::vector<float> bucketNearest_;
    std::vector<Pending> sorted_;
    // What the last needsUpdate sorted the items for; none once a prepare
    // used them.
    struct SortedFor {
        const KvModelDefault* data = nullptr;
        Vector3 camera;
    };
    std::optional<SortedFor> sortedFor_;
};

} // namespace kv
