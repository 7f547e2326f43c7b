/*
 * Turns the drawn elements of one resource's models into items in the render queue's lists and
 * later draws those items when the queue hands them back. Work starts in needsUpdate, which lets
 * each model prepare itself and then sorts its items into buckets; prepare reuses those buckets if
 * data and camera still match, and otherwise walks the models again. Items name models by their
 * place in models_, so a change of that list discards the sorted state. Instancing groups share
 * the same item type through negative model indices, which draw decodes. Without loaded data the
 * models still prepare themselves, but nothing is sorted or drawn.
 */
#include "model/ModelContext.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "model/Model.h"
#include "model/ModelSceneHost.h"
#include "model/ModelSettings.h"
#include "model/data/KvModelDefault.h"
#include "model/data/KvModelElement.h"
#include "model/data/MeshInstance.h"
#include "model/data/ModelDataManager.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/resource/material/Material.h"

#include <algorithm>

namespace kv {
namespace {

// Both bits must be set together, so tests compare the masked flags with the whole mask; a plain
// non-zero test would accept an element that has just one of them.
constexpr uint32_t ELEMENT_DRAWN = ModelElement::FLAG_IN_VIEW | ModelElement::FLAG_PUSHED;

// An element counts as drawn at its current level alone, so a loop over all levels meets it at
// most once.
bool elementDrawn(const ModelElement& element, int32_t lod)
{
    return (element.flags & ELEMENT_DRAWN) == ELEMENT_DRAWN && element.currentLod == lod;
}

// The element of a model that a group or per-model item may name; null
// beyond the model's elements.
const ModelElement* modelElement(const Model& model, int32_t element)
{
    // The lower bound matters as well: shadow items carry element -1, and the size_t casts used
    // elsewhere would turn a negative index into a huge one.
    return element >= 0 && element < model.elementCount() ? &model.element(element) : nullptr;
}

// Null covers an element or level out of range and an empty element entry. layoutBuckets leaves
// such a pair without buckets, which keeps it out of the rest of prepare.
const KvMesh* lodMesh(const KvModelDefault& data, int32_t element, int32_t lod)
{
    if (element < 0 || static_cast<size_t>(element) >= data.elements.size() || lod < 0 ||
        lod >= ModelElement::LOD_COUNT || !data.elements[static_cast<size_t>(element)])
        return nullptr;
    return &data.elements[static_cast<size_t>(element)]->lods[static_cast<size_t>(lod)];
}

} // namespace

// The result is the squared distance to the centre less the squared radius, so no square root is
// taken. A camera 5 away from the centre of a sphere of radius 3 gets 25 - 9 = 16. The values
// serve for comparing items with each other and with FAR_DISTANCE, and are not lengths.
float ModelContext::sphereDistance(const Vector3& camera, const Vector3& centre, float radius)
{
    const Vector3 d{camera.x - centre.x, camera.y - centre.y, camera.z - centre.z};
    const float distance = d.x * d.x + d.y * d.y + d.z * d.z - radius * radius;
    // Inside the sphere the difference is negative and becomes 0, so overlapping items tie at the
    // nearest distance.
    return distance > 0.0f ? distance : 0.0f;
}

// Looked up anew on each call, since the slot's flags decide whether the data may be used. Data of
// another type fails the casts and also gives null, so callers need a single null test.
KvModelDefault* ModelContext::loadedData() const
{
    const ResourceSlot& slot = resource_.slot();
    if (!slot.has(SLOT_HEADER) || !slot.has(SLOT_DATA))
        return nullptr;
    const auto* held = dynamic_cast<const KvModelData*>(slot.data());
    return held ? dynamic_cast<KvModelDefault*>(held->model()) : nullptr;
}

ModelContext::ModelContext(RenderQueue& queue, ResourceEntry& resource, ModelRenderer* renderer,
    const ModelLodRanges& ranges)
    : queue_(queue), resource_(resource)
{
    // The draw host stays empty without a renderer; drawHost() then returns null, and addModel
    // hands that null to the models.
    if (renderer)
        drawHost_.emplace(*renderer, ranges);
}

// The list keeps a plain pointer and does not look for duplicates: a model added twice would be
// listed, and walked, twice. The model has to be removed before it is destroyed.
void ModelContext::addModel(Model& model)
{
    models_.push_back(&model);
    model.setDrawHost(drawHost());
    // The items sorted so far name the models by their places.
    sortedFor_.reset();
}

// The last model fills the gap, so removal needs no shifting but changes one model's index: taking
// B out of A, B, C, D leaves A, D, C.
bool ModelContext::removeModel(Model& model)
{
    const auto at = std::find(models_.begin(), models_.end(), &model);
    if (at == models_.end())
        return false;
    // The draw host is cleared before the list changes, so a model that is no longer listed holds
    // no pointer into this context.
    model.setDrawHost(nullptr);
    *at = models_.back();
    models_.pop_back();
    // Sorted items may still carry the old index of the moved model or an index past the new end,
    // so they must not reach the lists.
    sortedFor_.reset();
    return true;
}

bool ModelContext::needsUpdate()
{
    // Every model prepares itself, whatever the others answered. While its
    // records are at hand its items are sorted into their buckets for the
    // camera the queue will prepare the lists for (see prepare): a model's
    // preparation changes only its own records.
    sortedFor_.reset();
    // Without a render object or data the loop below still runs, but for preparation alone: items
    // need the render object as their owner and the data for their bucket layout.
    const KvModelDefault* data = renderObject() ? loadedData() : nullptr;
    const auto elements = data ? static_cast<int32_t>(data->elements.size()) : 0;
    const Vector3 camera = queue_.activeCameraPose().origin;
    const int32_t buckets = data ? layoutBuckets(*data) : 0;
    // Must come before the first walkModel, which writes into bucketNearest_ by bucket number.
    if (data)
        startSort(buckets);
    bool changed = false;
    const auto count = static_cast<int32_t>(models_.size());
    for (int32_t index = 0; index < count; ++index) {
        prefetchModelAhead(index);
        // prepareRender stands on the left of the || on purpose: the other way round, the first
        // model to report a change would keep the later ones from being prepared.
        changed = models_[static_cast<size_t>(index)]->prepareRender() || changed;
        // The walk comes after the model's own preparation, so it reads the flags, levels and
        // boxes of this frame rather than those of the last.
        if (data)
            walkModel(camera, index, elements);
    }
    if (data) {
        finishSort(buckets);
        // Recorded after the sort is finished, with the camera the distances were measured from;
        // prepare compares both before it uses the buckets.
        sortedFor_ = SortedFor{data, camera};
    }
    return changed;
}

// Called once per step of a walk, it asks for four models at different depths. Model 10 has its
// own state asked for at index 6, its elements at 7, their lists at 8 and the sort state at 9.
// Near the end of the list the bounds tests drop the stages that have no model left.
void ModelContext::prefetchModelAhead(int32_t index) const
{
    const auto count = static_cast<int32_t>(models_.size());
    if (index + MODEL_PREFETCH_DISTANCE < count)
        models_[static_cast<size_t>(index + MODEL_PREFETCH_DISTANCE)]->prefetchDrawState();
    // Each step reads only what an earlier step asked for: the model's
    // element list (asked for a step before), the element's lists, then
    // what they point to: the part volumes and materials the walk reads.
    if (index + 3 < count) {
        // Reading the element count here already touches the model, which is why its own state is
        // asked for one step earlier.
        const Model& model = *models_[static_cast<size_t>(index + 3)];
        for (int32_t element = 0; element < model.elementCount(); ++element)
            model.element(element).prefetchDrawState();
    }
    if (index + 2 < count) {
        const Model& model = *models_[static_cast<size_t>(index + 2)];
        for (int32_t element = 0; element < model.elementCount(); ++element)
            model.element(element).prefetchPartLists();
    }
    if (index + 1 < count) {
        const Model& model = *models_[static_cast<size_t>(index + 1)];
        for (int32_t element = 0; element < model.elementCount(); ++element)
            model.element(element).prefetchSortState();
    }
}

// Fills the queue's lists for one camera. The model items come from the buckets, while the
// instancing groups are collected here part by part and the shadow items follow at the end.
void ModelContext::prepare(const PoseMatrix& camera, const FrameView&)
{
    const KvModelDefault* data = loadedData();
    if (!data || !renderObject())
        return;
    // The items go into the lists bucket by bucket in the order of the
    // levels, then the elements, then the parts, each part's instancing
    // groups before the models that draw it on their own, and each level's
    // simplified elements after its parts: the lists keep items of equal
    // group distance in the order they came in, so this order is the draw
    // order. One walk over the models sorts their items into the buckets.
    const auto elements = static_cast<int32_t>(data->elements.size());
    // The walk of this frame's needsUpdate serves when it sorted for this
    // data and camera; otherwise (a prepare of its own) the models are
    // walked here.
    const Vector3& eye = camera.origin;
    // The camera is compared exactly, because the stored distances hold for that one position; the
    // slightest move means a new walk. The data pointer is compared too, since the bucket layout
    // follows its elements and parts.
    if (!sortedFor_ || sortedFor_->data != data || sortedFor_->camera.x != eye.x || sortedFor_->camera.y != eye.y ||
        sortedFor_->camera.z != eye.z) {
        const int32_t buckets = layoutBuckets(*data);
        startSort(buckets);
        const auto count = static_cast<int32_t>(models_.size());
        for (int32_t index = 0; index < count; ++index) {
            prefetchModelAhead(index);
            walkModel(eye, index, elements);
        }
        finishSort(buckets);
    }
    // The sort is good for one prepare. A second one without a needsUpdate between them walks the
    // models again, so changes to the models since then are not missed.
    sortedFor_.reset();
    for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
        for (int32_t element = 0; element < elements; ++element) {
            const ElementBuckets& place = elementBuckets(lod, element, elements);
            // A negative first bucket marks a pair without a mesh; this test also keeps
            // collectGroups from being called where lodMesh gives null.
            if (place.first < 0)
                continue;
            for (int32_t part = 0; part < place.parts; ++part) {
                collectGroups(*data, camera.origin, lod, element, part);
                // Groups are inserted before the bucket of the same part, and pending_ is emptied
                // here, so each part's groups get a group distance of their own.
                insertPending();
                insertBucket(place.first + part);
            }
            // The bucket just past the parts holds the simplified items of this element and level.
            insertBucket(place.first + place.parts);
        }
    }
    addShadowItems();
}

// Numbers the buckets in the order prepare visits them. If the first two elements of level 0 have
// 2 and 3 parts, the first takes buckets 0 and 1 for parts and 2 for its simplified item, the
// second takes 3 to 5 and 6, and the next mesh starts at 7. The return value is the number of
// buckets, which startSort and finishSort must both be given.
int32_t ModelContext::layoutBuckets(const KvModelDefault& data)
{
    const auto elements = static_cast<int32_t>(data.elements.size());
    // Every pair starts with first = -1 again, so no place from an earlier layout survives a
    // change of data.
    buckets_.assign(static_cast<size_t>(ModelElement::LOD_COUNT * elements), ElementBuckets{});
    int32_t next = 0;
    for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
        for (int32_t element = 0; element < elements; ++element) {
            const KvMesh* mesh = lodMesh(data, element, lod);
            if (!mesh)
                continue;
            ElementBuckets& place = buckets_[static_cast<size_t>(lod * elements + element)];
            place.first = next;
            place.parts = static_cast<int32_t>(mesh->parts.size());
            next += place.parts + 1;
        }
    }
    return next;
}

// Nearest distances start at FAR_DISTANCE and only ever shrink, which caps the group distance.
// Distances are squared, so for a tiny sphere the cap of 10000 is reached about 100 units away.
void ModelContext::startSort(int32_t buckets)
{
    walked_.clear();
    bucketNearest_.assign(static_cast<size_t>(buckets), FAR_DISTANCE);
}

// Counts, sums, then places. With three buckets and items for 2, 0, 2, the counts give 0, 1, 0, 2
// and the sums 0, 1, 1, 3. The items land at places 1, 0 and 2, so bucket 2 holds places 1 and 2
// in push order.
void ModelContext::finishSort(int32_t buckets)
{
    // A counting sort: stable, so each bucket keeps the models' push order.
    bucketStart_.assign(static_cast<size_t>(buckets) + 1, 0);
    // Each count is stored one place up, so that after the summing an entry holds the number of
    // items in the buckets before it, which is where its bucket starts.
    for (const WalkedItem& walked : walked_)
        ++bucketStart_[static_cast<size_t>(walked.bucket) + 1];
    for (size_t bucket = 1; bucket < bucketStart_.size(); ++bucket)
        bucketStart_[bucket] += bucketStart_[bucket - 1];
    sorted_.resize(walked_.size());
    // The next free place of each bucket; the starts are restored after.
    for (const WalkedItem& walked : walked_)
        sorted_[static_cast<size_t>(bucketStart_[static_cast<size_t>(walked.bucket)]++)] = walked.pending;
    // Placing the items moved each start on to its bucket's end, which is the start of the next
    // bucket. Shifting the entries up by one restores them; it must run from the back, or the
    // first value would be copied over all the others.
    for (size_t bucket = bucketStart_.size() - 1; bucket > 0; --bucket)
        bucketStart_[bucket] = bucketStart_[bucket - 1];
    bucketStart_[0] = 0;
}

// Adds the items this model draws on its own. It appends to walked_, so the models must be walked
// in index order for the buckets to keep push order.
void ModelContext::walkModel(const Vector3& camera, int32_t index, int32_t elements)
{
    const Model& model = *models_[static_cast<size_t>(index)];
    if (!model.modelInView())
        return;
    // An element beyond the data's elements is never drawn.
    const int32_t shownElements = std::min(model.elementCount(), elements);
    for (int32_t element = 0; element < shownElements; ++element) {
        const ModelElement& shown = model.element(element);
        const int32_t lod = shown.currentLod;
        // Instanced elements are left out because collectGroups makes one item for their whole
        // group. The level is checked before it is used, since it indexes both the buckets and the
        // element's levels.
        if ((shown.flags & ELEMENT_DRAWN) != ELEMENT_DRAWN || (shown.flags & ModelElement::FLAG_INSTANCED) != 0 ||
            lod < 0 || lod >= ModelElement::LOD_COUNT)
            continue;
        const ElementBuckets& place = elementBuckets(lod, element, elements);
        if (place.first < 0)
            continue;
        // A simplified element gives one item in place of its part items. It carries part -1 with
        // a valid level, which is how draw tells it from a part item and from a shadow item.
        if ((shown.flags & ModelElement::FLAG_TEXTURE_LOD) != 0) {
            const int32_t bucket = place.first + place.parts;
            // Part 0 stands in for the whole element here; partDistance falls back to the level's
            // box when there are no part boxes.
            const float distance = partDistance(model, camera, lod, element, 0);
            float& nearest = bucketNearest_[static_cast<size_t>(bucket)];
            nearest = std::min(nearest, distance);
            walked_.push_back(WalkedItem{bucket, Pending{TEXTURE_LOD_LIST, TEXTURE_LOD_KEY,
                RenderItem{renderObject(), index, element, -1, lod, 0.0f, distance}}});
            continue;
        }
        for (int32_t part = 0; part < place.parts; ++part) {
            WalkedItem walked{place.first + part, {}};
            // Fills in the list and key on success. A refused part is skipped before its distance
            // is taken, so a hidden part does not pull the bucket's group distance nearer.
            if (!partItemPlace(model, lod, element, part, walked.pending.list, walked.pending.key))
                continue;
            const float distance = partDistance(model, camera, lod, element, part);
            float& nearest = bucketNearest_[static_cast<size_t>(walked.bucket)];
            nearest = std::min(nearest, distance);
            walked.pending.item = RenderItem{renderObject(), index, element, part, lod, 0.0f, distance};
            walked_.push_back(walked);
        }
    }
}

// Relies on finishSort having restored the starts: the entry after a bucket's start is its end,
// and equal values mean an empty bucket.
void ModelContext::insertBucket(int32_t bucket)
{
    const auto first = static_cast<size_t>(bucketStart_[static_cast<size_t>(bucket)]);
    const auto end = static_cast<size_t>(bucketStart_[static_cast<size_t>(bucket) + 1]);
    const float nearest = bucketNearest_[static_cast<size_t>(bucket)];
    for (size_t at = first; at < end; ++at) {
        Pending& pending = sorted_[at];
        // The group distance is known only after every model was walked, so it is filled in here.
        // All items of the bucket share it, while each keeps its own distance.
        pending.item.groupDistance = nearest;
        queue_.list(pending.list).findOrInsert(pending.key, pending.item);
    }
}

// The list and key are written only when the result is true; callers must not use them otherwise.
bool ModelContext::partItemPlace(const Model& model, int32_t lod, int32_t element, int32_t part, int32_t& list,
    int32_t& key) const
{
    const ModelElement& shown = model.element(element);
    const auto& materials = shown.lods[static_cast<size_t>(lod)].materials;
    if (part < 0 || static_cast<size_t>(part) >= materials.size() || !materials[static_cast<size_t>(part)])
        return false;
    const Material& material = *materials[static_cast<size_t>(part)];
    // A fully transparent part gets no item at all, just like one whose flags hide it.
    if (!material.hasFlag(Material::FLAG_VISIBLE) || !material.hasFlag(Material::FLAG_SHOWN) ||
        material.info.opacity == 0.0f)
        return false;
    // Only the queue's two lists exist; a material naming another is not drawn.
    if (material.opaqueList < 0 || material.opaqueList >= RenderQueue::LIST_COUNT)
        return false;
    list = material.opaqueList;
    // The element's offset shifts the material's layer: layer 3 with an offset of 10 gives key 13.
    key = material.layer + shown.sortKeyOffset;
    return true;
}

// The level must already be valid, as it is used as an index unchecked. An element whose part has
// no box of its own still gets a distance, from the level's bound.
float ModelContext::partDistance(const Model& model, const Vector3& camera, int32_t lod, int32_t element,
    int32_t part) const
{
    const ModelElementLod& slot = model.element(element).lods[static_cast<size_t>(lod)];
    // A level whose part boxes were not made is measured by its own box.
    const BoundingSphere& sphere = part >= 0 && static_cast<size_t>(part) < slot.partBoxes.size()
        ? slot.partBoxes[static_cast<size_t>(part)].bound
        : slot.box.bound;
    return sphereDistance(camera, sphere.pose.origin, sphere.radius);
}

void ModelContext::collectGroups(const KvModelDefault& data, const Vector3& camera, int32_t lod, int32_t element,
    int32_t part)
{
    // Used without a null test: prepare calls this just for pairs that have buckets, and
    // layoutBuckets gives those only where this same lookup finds a mesh.
    const KvMesh* mesh = lodMesh(data, element, lod);
    const auto groups = static_cast<int32_t>(mesh->instanceGroups.size());
    for (int32_t group = 0; group < groups; ++group) {
        const MeshInstance* instance = mesh->instanceGroups[static_cast<size_t>(group)].get();
        if (!instance)
            continue;
        // The group draws all its members in one call: one item for it,
        // as near as its nearest member.
        Pending found;
        bool any = false;
        for (const MeshInstance::Member& member : instance->members) {
            const auto* model = dynamic_cast<const Model*>(member.model);
            // A member can belong to the group through another element, so its element must match
            // the one being collected; members that are not models drop out through the cast.
            const ModelElement* shown = model && member.element == element ? modelElement(*model, element) : nullptr;
            if (!shown || !model->modelInView() || (shown->flags & ModelElement::FLAG_INSTANCED) == 0 ||
                !elementDrawn(*shown, lod) || (shown->flags & ModelElement::FLAG_TEXTURE_LOD) != 0)
                continue;
            int32_t list = 0;
            int32_t key = 0;
            // Each member is checked through its own material, so a group whose first member hides
            // the part is still listed when another member shows it.
            if (!partItemPlace(*model, lod, element, part, list, key))
                continue;
            const float distance = partDistance(*model, camera, lod, element, part);
            // The first accepted member fixes the list and key for the whole group; later ones can
            // only bring the distance nearer. Members at 900, 400 and 600 give an own distance of
            // 400.
            if (any) {
                found.item.ownDistance = std::min(found.item.ownDistance, distance);
                continue;
            }
            any = true;
            found.list = list;
            found.key = key;
            // Groups are stored as -1 - group to keep them apart from model indices: group 0
            // becomes -1 and group 2 becomes -3. Draw applies the same formula to get the group
            // back.
            found.item = RenderItem{renderObject(), -1 - group, element, part, lod, 0.0f, distance};
        }
        if (any)
            pending_.push_back(found);
    }
}

// Groups at 400 and 900 both get a group distance of 400 and keep their own distances. With
// nothing nearer than FAR_DISTANCE, that value is used.
void ModelContext::insertPending()
{
    if (pending_.empty())
        return;
    float nearest = FAR_DISTANCE;
    for (const Pending& pending : pending_)
        nearest = std::min(nearest, pending.item.ownDistance);
    for (Pending& pending : pending_) {
        pending.item.groupDistance = nearest;
        queue_.list(pending.list).findOrInsert(pending.key, pending.item);
    }
    // Clearing keeps the storage for the next part; items left behind would be inserted a second
    // time there.
    pending_.clear();
}

// Runs over the models rather than the buckets, since a shadow item stands for a whole model.
// Neither the view nor any element is looked at here, and either setting at 0 turns all of them
// off.
void ModelContext::addShadowItems()
{
    const ModelSettings& settings = modelSettings();
    if (settings.shadows() == 0 || settings.details() == 0)
        return;
    const auto count = static_cast<int32_t>(models_.size());
    for (int32_t index = 0; index < count; ++index) {
        if ((models_[static_cast<size_t>(index)]->flags & ModelFlag::SHADOW_RECEIVER) == 0)
            continue;
        // Element -1 marks the item as a shadow item for draw, which looks at that before it looks
        // at the part or level.
        queue_.list(SHADOW_LIST).findOrInsert(SHADOW_KEY, RenderItem{renderObject(), index, -1, -1, -1, 0.0f, 0.0f});
    }
}

// The group number comes from an item made earlier, so it is checked again against the mesh as it
// is now; null makes draw skip the item.
Model* ModelContext::groupModel(const KvModelDefault& data, int32_t lod, int32_t element, int32_t group) const
{
    const KvMesh* mesh = lodMesh(data, element, lod);
    if (!mesh || group < 0 || static_cast<size_t>(group) >= mesh->instanceGroups.size())
        return nullptr;
    const MeshInstance* instance = mesh->instanceGroups[static_cast<size_t>(group)].get();
    if (!instance)
        return nullptr;
    // Any member draws the whole group; the first that shows the element.
    for (const MeshInstance::Member& member : instance->members)
        if (auto* model = dynamic_cast<Model*>(member.model); model && modelElement(*model, element))
            return model;
    return nullptr;
}

// Draws one unbroken run of this context's items, beginning at start, and returns the index of the
// first item that is not its own, or one outside the span. The caller goes on from there. The step
// must not be 0, or a run would never end.
int32_t ModelContext::draw(std::span<const RenderItem> items, int32_t start, int32_t step, const FrameView& view)
{
    const auto count = static_cast<int32_t>(items.size());
    const RenderObject* own = renderObject();
    int32_t index = start;
    // Both ends of the span are checked, so the walk also stops properly when the step is
    // negative.
    const auto ours = [&] { return index >= 0 && index < count && items[static_cast<size_t>(index)].renderObject == own; };
    const KvModelDefault* data = loadedData();
    if (!data) {
        // Nothing to draw with: the walk goes on after this context's run.
        while (ours())
            index += step;
        return index;
    }
    // A frame touches each model's records once, long after the last frame
    // left them: each first touch is a trip to memory. The records of the
    // items a few steps ahead are asked for early, each step reading only
    // what an earlier step asked for (the model four items ahead, its
    // element three, the element's lists two, the part's material one), so
    // that those trips overlap the draws in between.
    const auto aheadModel = [&](int32_t ahead) -> Model* {
        // Counted in steps, not places: at index 10 with a step of -1, three ahead is item 7.
        // Items of another context end the lookahead, because their indices do not refer to
        // models_.
        const int32_t at = index + ahead * step;
        if (at < 0 || at >= count || items[static_cast<size_t>(at)].renderObject != own)
            return nullptr;
        const RenderItem& next = items[static_cast<size_t>(at)];
        // Group items have a negative index and name no single model, so nothing is asked for
        // ahead of them.
        if (next.modelIndex < 0 || static_cast<size_t>(next.modelIndex) >= models_.size())
            return nullptr;
        return models_[static_cast<size_t>(next.modelIndex)];
    };
    const auto aheadElement = [&](int32_t ahead) -> ModelElement* {
        Model* model = aheadModel(ahead);
        if (!model)
            return nullptr;
        // This access needs no bounds test of its own, since aheadModel has just checked the same
        // position.
        const int32_t element = items[static_cast<size_t>(index + ahead * step)].element;
        return element >= 0 && element < model->elementCount() ? &model->element(element) : nullptr;
    };
    for (; ours(); index += step) {
        if (const Model* far = aheadModel(MODEL_PREFETCH_DISTANCE))
            far->prefetchDrawState();
        if (const ModelElement* element = aheadElement(3))
            element->prefetchDrawState();
        if (const ModelElement* element = aheadElement(2))
            element->prefetchPartLists();
        if (const ModelElement* element = aheadElement(1))
            element->prefetchPartMaterial(items[static_cast<size_t>(index + step)].part);
        const RenderItem& item = items[static_cast<size_t>(index)];
        // Must be tested before the index is used on models_, as a negative one names a group.
        // Whichever member groupModel finds issues the draw for the whole group.
        if (item.modelIndex < 0) {
            const int32_t group = -1 - item.modelIndex;
            if (Model* model = groupModel(*data, item.lod, item.element, group))
                (void)model->element(item.element).drawGroupPart(view, group, item.part);
            continue;
        }
        if (static_cast<size_t>(item.modelIndex) >= models_.size())
            continue;
        Model& model = *models_[static_cast<size_t>(item.modelIndex)];
        // Comes before the element lookup, which would reject -1 and lose the shadow item. A model
        // without a scene host draws no shadows.
        if (item.element == -1) {
            if (ModelSceneHost* host = model.sceneHost())
                host->drawShadowItems(view, model);
            continue;
        }
        // The item may name an element the model does not have, so it is checked before the
        // reference is taken.
        if (!modelElement(model, item.element))
            continue;
        ModelElement& element = model.element(item.element);
        // Part -1 alone is not enough for a simplified item; it must come with a real level, as
        // walkModel writes it.
        if (item.part == -1 && item.lod >= 0)
            (void)element.drawTextureLod(view);
        else
            (void)element.drawPart(view, item.ownDistance, item.part, -1);
    }
    return index;
}

// Works from the models directly and not from the items, so it does not depend on prepare having
// run. For each level and element the models come first, then one call for each instancing group.
// Missing data is not an error: it returns true having drawn nothing.
bool ModelContext::drawDepth(const FrameView& view)
{
    const KvModelDefault* data = loadedData();
    if (!data)
        return true;
    const auto elements = static_cast<int32_t>(data->elements.size());
    for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
        for (int32_t e = 0; e < elements; ++e) {
            bool drawn = false;
            for (Model* model : models_) {
                const ModelElement* element = modelElement(*model, e);
                // A model that is neither a shadow receiver nor a path grid always passes; one
                // that is either of these needs ELEMENT_RECEIVER as well.
                const bool placed = (model->flags & ModelFlag::ELEMENT_RECEIVER) != 0 ||
                                    (model->flags & (ModelFlag::SHADOW_RECEIVER | ModelFlag::PATH_GRID)) == 0;
                if (!element || !model->modelInView() || !placed || !elementDrawn(*element, lod) ||
                    (element->flags & ModelElement::FLAG_REFLECTS) != 0)
                    continue;
                (void)model->element(e).drawDepth(view, -1);
                drawn = true;
            }
            // Groups are considered only when at least one model passed the tests for this element
            // and level, so an element that nobody shows costs no group walk.
            const KvMesh* mesh = drawn ? lodMesh(*data, e, lod) : nullptr;
            if (!mesh)
                continue;
            for (size_t g = 0; g < mesh->instanceGroups.size(); ++g) {
                const MeshInstance* instance = mesh->instanceGroups[g].get();
                if (!instance)
                    continue;
                for (const MeshInstance::Member& member : instance->members) {
                    auto* model = dynamic_cast<Model*>(member.model);
                    const ModelElement* element = model ? modelElement(*model, e) : nullptr;
                    if (!element || (element->flags & ELEMENT_DRAWN) != ELEMENT_DRAWN)
                        continue;
                    (void)model->element(e).drawDepth(view, static_cast<int32_t>(g));
                    // One call covers the whole group, so the search ends at the first member that
                    // can make it; going on would draw the group again for each further member.
                    break;
                }
            }
        }
    }
    return true;
}

// Unlike the depth pass it asks for FLAG_SHOWN and the right level but not for the view, so
// elements outside the camera's view are drawn too. Parts are the outer loop and models the inner
// one: part 0 of every model is drawn before part 1 of any. Without data it returns false.
bool ModelContext::drawToTarget(float first, float second, float third)
{
    const KvModelDefault* data = loadedData();
    if (!data)
        return false;
    const auto elements = static_cast<int32_t>(data->elements.size());
    for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
        for (int32_t e = 0; e < elements; ++e) {
            const KvMesh* mesh = lodMesh(*data, e, lod);
            const auto parts = mesh ? static_cast<int32_t>(mesh->parts.size()) : 0;
            for (int32_t part = 0; part < parts; ++part) {
                for (Model* model : models_) {
                    const ModelElement* element = modelElement(*model, e);
                    if (!element || (element->flags & ModelElement::FLAG_SHOWN) == 0 || element->currentLod != lod)
                        continue;
                    (void)model->element(e).drawToTarget(part, first, second, third);
                }
            }
        }
    }
    return true;
}

// Changes nothing: models still listed are logged by place and name and stay listed, and the
// result tells the caller that some remain.
bool ModelContext::checkReleased() const
{
    if (models_.empty())
        return true;
    logger().error("Not all model references release for model [%s]", resource_.name());
    for (size_t i = 0; i < models_.size(); ++i)
        logger().info("%2i) %s", static_cast<int32_t>(i), models_[i]->name().c_str());
    return false;
}

} // namespace kv
