/*
 * Keeps a scene's triggers as an ordered list of links, while the objects themselves are owned by
 * the repository. New triggers go through place, which stores the object first and lists its link
 * only on success; later calls resolve links through at and skip those that lead to no trigger.
 * release must run before destruction, because the destructor only reports triggers left in the
 * list.
 */
#include "scene/trigger/TriggersCore.h"

#include "core/log/Logger.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPoseTrigger.h"
#include "scene/trigger/TriggerStatic.h"

#include <algorithm>
#include <cstring>

namespace kv {
namespace {

// The longest model trigger name handed to callers.
constexpr size_t MAX_MODEL_TRIGGER_NAME = 511;

} // namespace

// "gate" becomes "^gate" and null becomes "^". The limit of 511 includes the caret.
std::string modelTriggerName(const char* name)
{
    std::string out = "^";
    out += name ? name : "";
    return out.substr(0, MAX_MODEL_TRIGGER_NAME);
}

TriggersCore::TriggersCore(Scene& scene, ObjectRepository* objects) : scene_(scene), objects_(objects) {}

TriggersCore::~TriggersCore()
{
    if (!links_.triggers.empty())
        logger().error(" Triggers core for scene [%s] contain triggers. Required release call before descrutor",
            scene_.GameObject::name().c_str());
}

// Null covers a bad index, a link that no longer resolves and an object of another type, so
// callers must test the result.
Trigger* TriggersCore::at(int32_t index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    GameObject* object = links_.triggers[static_cast<size_t>(index)].objectIn(objects_);
    return object && object->type() == OBJECT_TRIGGER ? static_cast<Trigger*>(object) : nullptr;
}

// Exact, case-sensitive search by trigger name, not by the "<scene>.<trigger>" object name; the
// first match wins.
int32_t TriggersCore::find(const char* name) const
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < count(); ++i)
        if (const Trigger* trigger = at(i); trigger && trigger->triggerName() == name)
            return i;
    return -1;
}

TriggerStatic* TriggersCore::place(std::unique_ptr<TriggerStatic> trigger)
{
    std::unique_ptr<GameObject> made = std::move(trigger);
    // The raw pointer is taken before ownership is offered to the repository, since it is what the
    // caller gets back.
    auto* placed = static_cast<TriggerStatic*>(made.get());
    // Link 0 means failure, and a missing repository is folded into the same case.
    const int32_t link = objects_ ? objects_->allocate(made, 0) : 0;
    if (link == 0) {
        logger().error("Can't add trigger [%s] to scene [%s]", placed->triggerName().c_str(),
            scene_.GameObject::name().c_str());
        return nullptr;
    }
    links_.triggers.push_back(GameObjectLink(link));
    return placed;
}

TriggerStatic* TriggersCore::addTrigger(const KvPose_Trigger& pose)
{
    const char* name = pose.name().c_str();
    if (find(name) >= 0) {
        logger().error("Can't add new trigger with name [%s]: this name already used", name);
        return nullptr;
    }
    return place(std::make_unique<TriggerStatic>(&scene_, pose.size, pose.pose, name));
}

TriggerStatic* TriggersCore::addModelTrigger(const KvPose_Model& pose)
{
    const std::string& poseName = pose.name();
    if (find(poseName.c_str()) >= 0) {
        logger().error("Can't add new model trigger with name [%s]: this name already used", poseName.c_str());
        return nullptr;
    }
    // Only a pose whose model name starts with '^' describes a model trigger; the empty test
    // guards the access to the first character.
    if (pose.modelName.empty() || pose.modelName[0] != '^') {
        logger().error("Can't create model trigger: Expected action mode");
        return nullptr;
    }
    std::string name = modelTriggerName(poseName.c_str());
    // The caret takes one place: a pose name of 126 characters still fits, while one of 127 makes
    // 128 and falls back to the bare name.
    if (name.size() > Trigger::MAX_TRIGGER_NAME) {
        logger().error("Can't add string to start : Out of pre-allocated buffer size");
        name = poseName;
    }
    TriggerStatic* trigger = place(std::make_unique<TriggerStatic>(&scene_, Vector3{1.0f, 1.0f, 1.0f}, pose.pose,
        name.c_str()));
    // A new trigger has no physics link, so enable reports that and returns false. The result is
    // ignored and the trigger is returned still disabled.
    if (trigger)
        (void)trigger->enable(true);
    return trigger;
}

bool TriggersCore::deleteTrigger(Trigger* trigger)
{
    const GameObjectLink own = GameObjectLink::fromObject(trigger);
    auto found = std::find(links_.triggers.begin(), links_.triggers.end(), own);
    if (!trigger || own.word() == 0 || found == links_.triggers.end())
        return logger().error("Can't find trigger to delete");
    *found = links_.triggers.back();
    // The last link has filled the gap, so removal does not keep order: deleting B from A, B, C, D
    // leaves A, D, C. Indices obtained earlier may now name another trigger.
    links_.triggers.pop_back();
    (void)trigger->enable(false);
    // Comes last, because the trigger is still used up to here; the caller's pointer must not be
    // used afterwards.
    objects_->destroy(trigger->selfLink());
    return true;
}

// One failure does not stop the loop, so the remaining triggers are still pushed. Unresolved links
// are skipped without counting as failures, and an empty list gives true.
bool TriggersCore::push()
{
    bool all = true;
    for (int32_t i = 0; i < count(); ++i)
        if (Trigger* trigger = at(i); trigger && !trigger->push())
            all = false;
    return all;
}

bool TriggersCore::pop()
{
    bool all = true;
    for (int32_t i = 0; i < count(); ++i)
        if (Trigger* trigger = at(i); trigger && !trigger->pop(false))
            all = false;
    return all;
}

void TriggersCore::release()
{
    // The list keeps its size during the loop, so the indices stay valid while objects are
    // destroyed; the links are dropped together at the end.
    for (int32_t i = 0; i < count(); ++i) {
        if (Trigger* trigger = at(i)) {
            (void)trigger->pop(false);
            (void)trigger->release();
            objects_->destroy(trigger->selfLink());
        }
    }
    links_.triggers.clear();
}

} // namespace kv
