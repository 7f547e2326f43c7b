/*
 * Holds the state that decides which animation rules a model plays, and finds the rules map they
 * come from. Values enter through setMovement and copyState, which refuse those outside their
 * enumeration and raise CHANGED only when a value differs; applyRules later consumes that flag.
 * setRulesMap settles the map's name and HAS_MAP, while loadedMap looks the name up afresh on each
 * call and loads what is still missing.
 */
#include "model/anim/AnimControl.h"

#include "core/log/Logger.h"
#include "model/Model.h"
#include "model/ModelSceneHost.h"
#include "model/anim/AnimCtrlRulesManager.h"

namespace kv {
namespace {

// Marks a change of a value: any later change forgets a walk/run switch.
void markChanged(AnimControlState& state)
{
    state.changeFlags = (state.changeFlags | AnimControlState::CHANGED) &
                        ~(AnimControlState::WALK_TO_RUN | AnimControlState::RUN_TO_WALK);
}

// Copies one value when it lies in its kind's enumeration; false, logged,
// otherwise.
bool copyValue(AnimControlState& target, int32_t& field, int32_t value, int32_t kind, const char* message)
{
    if (!animControlValueValid(kind, value))
        return logger().error("%s", message);
    if (field != value) {
        // An equal value leaves the flags alone, so copying the same state again does not make
        // applyRules choose again.
        markChanged(target);
        field = value;
    }
    return true;
}

} // namespace

const char* AnimControl::resourceName() const
{
    const ResourceEntry* const entry = model_->resourceEntry();
    return entry ? entry->name() : "";
}

AnimControl::AnimControl(Model& model) : model_(&model)
{
    resetRules();
}

void AnimControl::resetRules()
{
    // RULE_NONE (-2) equals nothing chooseRule returns (-1 or an index), so playRule cannot take
    // its next choice for one already applied.
    ruleIndex.fill(RULE_NONE);
    ruleBlend.fill(0.0f);
    rulePlayTime.fill(0.0f);
}

void AnimControl::enable(bool on)
{
    const uint32_t before = flags;
    if (on) {
        flags |= ENABLED;
    } else {
        flags &= ~ENABLED;
        // While disabled, applyRules returns before it clears CHANGED, so this mark is still there
        // when the control is enabled again.
        state.changeFlags |= AnimControlState::CHANGED;
    }
    // Only a flipped bit counts: enabling an enabled control keeps its applied rules, so a running
    // sequence is not started over.
    if ((before ^ flags) & ENABLED)
        resetRules();
}

bool AnimControl::copyState(AnimControl& target, const AnimControl& source)
{
    target.enable(true);
    AnimControlState& to = target.state;
    const AnimControlState& from = source.state;
    bool copied = copyValue(to, to.stance, from.stance, AC_KIND_STANCE, "invalid animation state AC_STANCE value");
    // The call stands left of && so that it runs even after an earlier refusal; the other way
    // round, one bad value would skip the rest.
    copied = setMovement(to, from.movement) && copied;
    copied = copyValue(to, to.direction, from.direction, AC_KIND_DIRECTION,
                       "invalid animation state AC_DIRECTION value") && copied;
    copied = copyValue(to, to.action, from.action, AC_KIND_ACTION, "invalid animation state AC_ACTION value") && copied;
    copied = copyValue(to, to.look, from.look, AC_KIND_LOOK, "invalid animation state AC_LOOK value") && copied;
    return copied;
}

bool AnimControl::setMovement(AnimControlState& state, int32_t value)
{
    if (!animControlValueValid(AC_KIND_MOVEMENT, value))
        return logger().error("invalid animation state AC_MOVEMENT value");
    if (state.movement == value)
        return true;
    // Must come before the switch flags are set, because markChanged clears both. Walk to run thus
    // ends with CHANGED | WALK_TO_RUN = 0x3.
    markChanged(state);
    if (state.movement == AC_MOVEMENT_RUN && value == AC_MOVEMENT_WALK)
        state.changeFlags |= AnimControlState::RUN_TO_WALK;
    else if (state.movement == AC_MOVEMENT_WALK && value == AC_MOVEMENT_RUN)
        state.changeFlags |= AnimControlState::WALK_TO_RUN;
    state.movement = value;
    return true;
}

bool AnimControl::setRulesMap(const std::string& name)
{
    // Cleared first, so a failed selection leaves the control without a map and applyRules returns
    // false.
    flags &= ~HAS_MAP;
    ModelSceneHost* const host = model_->sceneHost();
    AnimCtrlRulesManager* const rules = host ? host->animationRules() : nullptr;
    if (rules) {
        // A map made for this very object wins over the shared one; its
        // absence is normal and not reported.
        const std::string key = name + "." + model_->name();
        const ResourceEntry* own = rules->findOrCreate(key, false);
        if (own && !own->slot().has(SLOT_UNAVAILABLE)) {
            flags |= HAS_MAP;
            mapName_ = key.substr(0, NAME_LIMIT);
            return true;
        }
        const ResourceEntry* shared = rules->findOrCreate(name, true);
        if (shared && !shared->slot().has(SLOT_UNAVAILABLE)) {
            flags |= HAS_MAP;
            mapName_ = name.substr(0, NAME_LIMIT);
            return true;
        }
    }
    return logger().error("Object [%s]: Required animation rules map [%s] for model [%s]", model_->name().c_str(),
                          name.c_str(), resourceName());
}

const AnimCtrlRulesData* AnimControl::loadedMap() const
{
    ModelSceneHost* const host = model_->sceneHost();
    AnimCtrlRulesManager* const rules = host ? host->animationRules() : nullptr;
    ResourceEntry* const entry = rules ? rules->findOrCreate(mapName_, true) : nullptr;
    if (!entry || entry->slot().has(SLOT_UNAVAILABLE))
        return nullptr;
    ResourceSlot& slot = entry->slot();
    // The header is loaded before the data, each only when its flag is not yet set; a failure of
    // either gives no map.
    if (!slot.has(SLOT_HEADER) && !slot.loadHeader(nullptr))
        return nullptr;
    if (!slot.has(SLOT_DATA) && !slot.loadData())
        return nullptr;
    return AnimCtrlRulesManager::dataOf(*entry);
}

} // namespace kv
