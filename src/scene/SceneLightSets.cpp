/*
 * Holds the scene's default light sets and ties slots to the library by name. A slot's name and
 * its light set pointer have separate lives: setting a slot fills both, clear drops the default
 * pointers but keeps their names, and restoreNames brings back names alone. After either of those,
 * relink has to run, or the slots be set again, before defaultLightSet can return anything.
 */
#include "scene/SceneLightSets.h"

#include "core/log/Logger.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "model/Model.h"
#include "scene/Scene.h"

#include <algorithm>

namespace kv {

LightSet* SceneLightSets::request(const std::string& name) const
{
    return library_ && !name.empty() ? library_->request(name, false) : nullptr;
}

bool SceneLightSets::setDefaults()
{
    std::string name = scene_.name() + DEFAULT_SUFFIX;
    // Only ever shortens. A scene name of 125 characters plus the 8 of the suffix makes 133, cut
    // to 127, which leaves "_d" of the suffix.
    name.resize(std::min(name.size(), NAME_LIMIT));
    bool found = true;
    // The call stands left of && so that it runs for all four modes; the other way round, the
    // first miss would leave the later slots unset.
    for (int32_t mode = 0; mode < SLOT_COUNT; ++mode)
        found = setDefaultLightSet(mode, name) && found;
    if (found)
        return true;
    logger().error("--------------------- CRITICAL -----------------");
    return logger().error("Required default lightset [%s]", name.c_str());
}

bool SceneLightSets::setDefaultLightSet(int32_t mode, const std::string& name)
{
    const int32_t index = scene_.resolveMode(mode);
    if (index < 0)
        return logger().error("Can't set default lightset [%s]: mode out of bounds", name.c_str());
    LightSetSlot& slot = slots_[static_cast<size_t>(index)];
    slot.name = name.substr(0, NAME_LIMIT);
    slot.set = request(slot.name);
    // Set even when the library lacks the light set, because the slot has then changed to lighting
    // with none.
    scene_.sceneFlags |= Scene::SCENE_LIGHTING_CHANGED;
    return slot.set != nullptr;
}

LightSet* SceneLightSets::defaultLightSet(int32_t mode) const
{
    const int32_t index = scene_.resolveMode(mode);
    if (index < 0) {
        logger().error("Can't get default lightset: mode out of bounds");
        return nullptr;
    }
    return slots_[static_cast<size_t>(index)].set;
}

bool SceneLightSets::relink()
{
    bool found = true;
    const auto relinkSlots = [this, &found](std::array<LightSetSlot, SLOT_COUNT>& slots) {
        for (LightSetSlot& slot : slots) {
            // The old pointer is overwritten whether or not the name is found, so no slot keeps a
            // light set from before. A miss only turns the result false; the remaining slots are
            // still linked.
            slot.set = request(slot.name);
            // A slot never named has nothing to find.
            found = found && (slot.name.empty() || slot.set);
        }
    };
    relinkSlots(slots_);
    for (const std::unique_ptr<LightArea>& area : areas_)
        relinkSlots(area->slots);
    return found;
}

void SceneLightSets::applyToNewModel(Model& model) const
{
    const LightSet* set = defaultLightSet(scene_.sky().timeOfDay);
    if (!set)
        return;
    if (set->nameView().empty()) {
        logger().systemError("Try to set model [%s] lightset to %s", model.name().c_str(), "NULL");
        return;
    }
    // The model is given the light set's name rather than the pointer, which is why a nameless one
    // is turned away above.
    model.applyLightset(std::string(set->nameView()));
}

void SceneLightSets::clear()
{
    // Pointers and references to areas obtained earlier dangle from here on.
    areas_.clear();
    for (LightSetSlot& slot : slots_)
        slot.set = nullptr;
}

void SceneLightSets::restoreNames(const std::array<std::string, SLOT_COUNT>& names)
{
    // Replaces the whole slot, so an old light set is never paired with a restored name.
    for (size_t i = 0; i < slots_.size(); ++i)
        slots_[i] = LightSetSlot{names[i], nullptr};
}

// Needs linked slots: called between restoreNames and relink, it would return four empty names.
std::array<std::string, SceneLightSets::SLOT_COUNT> SceneLightSets::savedNames() const
{
    std::array<std::string, SLOT_COUNT> out;
    for (size_t i = 0; i < slots_.size(); ++i)
        out[i] = savedName(slots_[i]);
    return out;
}

std::string SceneLightSets::savedName(const LightSetSlot& slot)
{
    // A script may name a light set the library lacks: the slot keeps the
    // name but lights with none, and a saved game keeps what it lights with.
    return slot.set ? slot.name : std::string();
}

} // namespace kv
