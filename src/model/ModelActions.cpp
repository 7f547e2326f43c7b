// A model's side of its action items: keeping them in line with the data's
// action spots, their points in the world and on the screen, and the debug
// models' stand-in spots.
#include "model/Model.h"

#include "model/ModelCameraHost.h"
#include "model/ModelSceneHost.h"
#include "model/data/KvModelDefault.h"

namespace kv {

void Model::allocateActionItems()
{
    // Without data the existing items stay untouched.
    if (!data_)
        return;
    const std::vector<KvActionZone>& spots = data_->zones;
    std::vector<ModelActionItemData>& items = actionItems.items;
    // Only the counts are compared. A rebuild drops all state and leaves each item disabled with
    // the default limits; with equal counts, each position keeps its flags and limits.
    if (items.size() != spots.size()) {
        items.assign(spots.size(), ModelActionItemData{});
        for (ModelActionItemData& item : items)
            item.ranges = actionSettings().ranges;
    }
    for (size_t i = 0; i < items.size(); ++i)
        items[i].name = spots[i].name.substr(0, ModelActionItemData::MAX_NAME);
}

void Model::addAction(std::string name, const Vector3& halfExtents)
{
    if (!standIn_) {
        standIn_ = std::make_unique<KvModelDefault>();
        data_ = standIn_.get();
    }
    KvActionZone spot;
    spot.name = std::move(name);
    spot.size = halfExtents;
    standIn_->zones.push_back(std::move(spot));
    // A further spot changes the count and so resets the earlier items; enable them or set their
    // limits after the last spot is added.
    allocateActionItems();
}

std::string Model::actionName(int32_t number) const
{
    if (number < 0 || static_cast<size_t>(number) >= actionItems.size())
        return "";
    return actionItems[static_cast<size_t>(number)].name;
}

bool Model::actionItemWorldPoint(int32_t item, Vector3& point) const
{
    if (!data_ || item < 0 || static_cast<size_t>(item) >= actionItems.size() ||
        static_cast<size_t>(item) >= data_->zones.size())
        return false;
    // Placed on a copy, so this const query leaves the stored item's box and point alone.
    ModelActionItemData placed = actionItems[static_cast<size_t>(item)];
    placed.placeInWorld(data_->zones[static_cast<size_t>(item)], *this);
    point = placed.actionPoint;
    return true;
}

bool Model::actionItemPoint(int32_t item, float& x, float& y) const
{
    Vector3 point;
    if (!actionItemWorldPoint(item, point))
        return false;
    const ModelCameraHost* camera = cameraHost();
    // Without a camera, x and y are the world point's own coordinates and the result is still
    // true.
    if (camera && camera->hasCamera())
        point = camera->projectToScreen(point);
    x = point.x;
    y = point.y;
    return true;
}

ModelCameraHost* Model::cameraHost() const
{
    // Null without a scene host, so callers check the result before use.
    return sceneHost_ ? sceneHost_->cameraHost() : nullptr;
}

} // namespace kv
