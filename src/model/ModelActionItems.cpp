/*
 * Runs the per-frame test of a model's action items and carries their state through saves. update
 * pairs items with the data's zones by index, places each enabled item, asks for its screen
 * outline and hands those that pass to the camera host. read and update both call the owner's
 * allocateActionItems, which fills in names and rebuilds the array when its length no longer
 * matches the zones.
 */
#include "model/ModelActionItems.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "model/Model.h"
#include "model/ModelCameraHost.h"
#include "model/data/KvModelDefault.h"

namespace kv {

bool ModelActionItems::update(ModelCameraHost* camera)
{
    const bool cursor = camera && camera->hasCamera() && camera->cursorDriven();
    // Comes before both early returns, so the items follow the zones even when there is no camera.
    owner_->allocateActionItems();
    if (items.empty() || !owner_->modelData())
        return true;
    if (!camera || !camera->hasCamera())
        return false;
    const std::vector<KvActionZone>& spots = owner_->modelData()->zones;
    for (size_t i = 0; i < items.size() && i < spots.size(); ++i) {
        ModelActionItemData& item = items[i];
        if (!item.enabled())
            continue;
        item.placeInWorld(spots[i], *owner_);
        if (!item.screenShape(*owner_, *camera, outline_))
            continue;
        const int32_t index = static_cast<int32_t>(i);
        if (cursor) {
            float x = 0.0f, y = 0.0f;
            camera->pointerPosition(x, y);
            if (pointInTriangles(outline_, Vector3{x, y, 0.0f}))
                (void)camera->testModelSpot(index, *owner_, item.actionPoint);
            // With the cursor in charge, the distance test below does not apply.
            continue;
        }
        const float ownRange = item.ranges.maxRange3D;
        const float range = ownRange != 0.0f ? ownRange : camera->cameraActionRange();
        // Squares are added, not lengths: range 3 with radiusSquared 16 gives 25, so the box
        // origin may be up to 5 from the camera.
        const float reach = range * range + item.box.bound.radiusSquared;
        if (lengthSquared(item.box.box.pose.origin - camera->cameraPosition()) > reach)
            continue;
        if (ownRange == 0.0f) {
            (void)camera->testModelSpot(index, *owner_, item.actionPoint);
            continue;
        }
        // The item's own range applies to this one test; updateNearBox must follow before the next
        // item is tested.
        camera->updateNearBoxSized(ownRange);
        (void)camera->testModelSpot(index, *owner_, item.actionPoint);
        camera->updateNearBox();
    }
    outline_.clear();
    return true;
}

int32_t ModelActionItems::write(DataStream& stream) const
{
    FieldWriter fields(stream);
    fields(static_cast<uint32_t>(items.size()));
    for (const ModelActionItemData& item : items) {
        const ModelActionRanges& r = item.ranges;
        // read takes the fields in this same order. Names are not stored; they come back from the
        // zones.
        fields(item.flags)(r.maxRange3D)(r.minRange3D)(r.minRange2D)(r.maxRange2D)(r.minSize2D);
    }
    return fields.result();
}

int32_t ModelActionItems::read(DataStream& stream)
{
    FieldReader fields(stream, "model action items");
    int32_t n = 0;
    fields.count(n, SAVED_ITEM_BYTES);
    if (fields.failed())
        return fields.result();
    // Filled aside, so a block that breaks off halfway leaves items as they were.
    std::vector<ModelActionItemData> read(static_cast<size_t>(n));
    for (ModelActionItemData& item : read) {
        ModelActionRanges& r = item.ranges;
        fields(item.flags)(r.maxRange3D)(r.minRange3D)(r.minRange2D)(r.maxRange2D)(r.minSize2D);
    }
    if (fields.failed())
        return fields.result();
    items = std::move(read);
    // The names, and the whole array when the data's spots changed since.
    owner_->allocateActionItems();
    return fields.result();
}

int32_t ModelActionItems::find(const std::string& name) const
{
    // With duplicate names the first item wins, so setEnabled by name reaches only that one.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

void ModelActionItems::setEnabled(const std::string& name, bool on)
{
    const int32_t found = find(name);
    if (found >= 0) {
        items[static_cast<size_t>(found)].setEnabled(on);
        return;
    }
    for (ModelActionItemData& item : items)
        item.setEnabled(on);
}

} // namespace kv
