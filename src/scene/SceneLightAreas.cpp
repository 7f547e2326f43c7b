// The scene's light areas and the choice of a model's light set.
#include "scene/SceneLightSets.h"

#include "core/log/Logger.h"
#include "scene/Scene.h"
#include "scene/pose/KvPoseKind.h"
#include "scene/pose/KvPoseTrigger.h"

namespace kv {

// This is also the box a new LightArea starts with, so an area made only by name takes in no model
// until a box is set.
IntersectionOBBox LightArea::nowhere()
{
    IntersectionOBBox box;
    box.setPoseScaled(PoseMatrix::translation({-100000.0f, -100000.0f, -100000.0f}), {1.0f, 1.0f, 1.0f});
    return box;
}

LightArea* SceneLightSets::findArea(const std::string& name) const
{
    const int32_t index = areaIndex(name);
    return index < 0 ? nullptr : areas_[static_cast<size_t>(index)].get();
}

int32_t SceneLightSets::areaIndex(const std::string& name) const
{
    if (name.empty())
        return -1;
    for (size_t i = 0; i < areas_.size(); ++i)
        if (areas_[i]->name == name)
            return static_cast<int32_t>(i);
    return -1;
}

LightArea* SceneLightSets::areaAt(const Vector3& point) const
{
    for (const std::unique_ptr<LightArea>& area : areas_)
        if (area->box.contains(point))
            return area.get();
    return nullptr;
}

// Finds the area or appends a new one at the end of the list, where it ranks last among
// overlapping boxes. The returned reference survives later additions: the vector moves its
// unique_ptrs when it grows, not the areas themselves.
LightArea& SceneLightSets::areaNamed(const std::string& name)
{
    if (LightArea* found = findArea(name))
        return *found;
    areas_.push_back(std::make_unique<LightArea>());
    areas_.back()->name = name.substr(0, NAME_LIMIT);
    return *areas_.back();
}

bool SceneLightSets::setSlot(std::array<LightSetSlot, SLOT_COUNT>& slots, int32_t mode, const std::string& name,
    bool camera, const std::string& area)
{
    // The mode is checked before the slot is touched, so a refused mode keeps the slot's old name
    // and light set. The area's box and the scene's lighting flag were already set by the caller
    // and stay so.
    const int32_t index = scene_.resolveMode(mode);
    if (index < 0 && camera)
        return logger().error("Can't set lightset [%s] on camera [%s]: mode out of bounds", name.c_str(), area.c_str());
    if (index < 0)
        return logger().error("Can't set lightset [%s] on trigger [%s]: mode out of bounds", name.c_str(), area.c_str());
    LightSetSlot& slot = slots[static_cast<size_t>(index)];
    slot.name = name.substr(0, NAME_LIMIT);
    // Asked for by the shortened name just stored, so that relink later looks for the same one. An
    // empty name empties the slot and returns false.
    slot.set = request(slot.name);
    return slot.set != nullptr;
}

bool SceneLightSets::setAreaLightSet(const std::string& area, const IntersectionOBBox& box, int32_t mode,
    const std::string& name)
{
    LightArea& placed = areaNamed(area);
    scene_.sceneFlags |= Scene::SCENE_LIGHTING_CHANGED;
    placed.box = box;
    return setSlot(placed.slots, mode, name, false, placed.name);
}

bool SceneLightSets::setCameraLightSet(const std::string& screen, int32_t mode, const std::string& name)
{
    LightArea& placed = areaNamed(screen);
    scene_.sceneFlags |= Scene::SCENE_LIGHTING_CHANGED;
    placed.box = LightArea::nowhere();
    return setSlot(placed.slots, mode, name, true, placed.name);
}

LightSet* SceneLightSets::areaLightSet(const LightArea& area, int32_t mode) const
{
    const int32_t index = scene_.resolveMode(mode);
    if (index < 0) {
        logger().error("Can't get lightset from trigger [%s]: mode out of bounds", area.name.c_str());
        return nullptr;
    }
    return area.slots[static_cast<size_t>(index)].set;
}

LightSet* SceneLightSets::modelLightSet(const Vector3& point, int32_t mode, const std::string* screen) const
{
    // The first area found decides, even when its slot is empty. If the screen's area has no light
    // set for mode 2, the result is null, and neither the box areas nor the defaults are tried.
    // Only a screen without an area of its name falls through to the point.
    if (screen)
        if (const LightArea* area = findArea(*screen))
            return areaLightSet(*area, mode);
    if (const LightArea* area = areaAt(point))
        return areaLightSet(*area, mode);
    return defaultLightSet(mode);
}

// On false, `out` is left as it was. placeLightAreas relies on this: an area with no trigger of
// its name, such as a screen's, keeps the box it has.
bool SceneLightSets::triggerBox(Scene& scene, const std::string& name, IntersectionOBBox& out)
{
    KvPose* trigger = name.empty() ? nullptr : scene.findWaypointOfKind(KVPOSE_TRIGGER, name.c_str());
    // The waypoint set's lookup goes by name alone: a pose of another kind
    // may answer, and only a trigger has a box.
    if (!trigger || trigger->kind() != KVPOSE_TRIGGER)
        return false;
    // The cast is valid only after the kind test above. The trigger's pose places the box and its
    // size scales it.
    out.setPoseScaled(trigger->pose, static_cast<const KvPose_Trigger*>(trigger)->size);
    return true;
}

void SceneLightSets::placeLightAreas()
{
    for (const std::unique_ptr<LightArea>& area : areas_)
        (void)triggerBox(scene_, area->name, area->box);
    scene_.sceneFlags |= Scene::SCENE_LIGHTING_CHANGED;
}

// Appends without looking for an area of the same name, and lookups by name would go on finding
// the earlier one. Areas must be restored in their saved order, since list order settles which
// overlapping box wins.
void SceneLightSets::restoreArea(const std::string& name, const std::array<std::string, SLOT_COUNT>& names,
    const IntersectionOBBox& box)
{
    auto area = std::make_unique<LightArea>();
    area->name = name;
    area->box = box;
    for (size_t i = 0; i < names.size(); ++i)
        area->slots[i].name = names[i];
    areas_.push_back(std::move(area));
}

} // namespace kv
