// A scene's triggers: the links of its trigger objects, in the order they
// were added (deleting one moves the last into its place). Triggers come
// from the waypoint set's Trigger poses, from Model poses whose model name
// begins with '^' (model triggers), and from a saved game, whose loader
// makes them again at the links the scene's record lists.
#pragma once

#include "scene/trigger/TriggerLinks.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class KvPose_Model;
class KvPose_Trigger;
class ObjectRepository;
class Scene;
class Trigger;
class TriggerStatic;

// The name under which a Model pose finds its model trigger: '^' and the
// name, at most 511 characters in all.
std::string modelTriggerName(const char* name);

class TriggersCore {
public:
    // Without a repository no trigger can be made (it would have no link).
    TriggersCore(Scene& scene, ObjectRepository* objects);
    // Reports " Triggers core for scene [%s] contain triggers. Required
    // release call before descrutor" when the list still holds entries;
    // the triggers themselves are left to the repository.
    ~TriggersCore();
    TriggersCore(const TriggersCore&) = delete;
    TriggersCore& operator=(const TriggersCore&) = delete;

    // A trigger of the pose's name, placement and size. Null for a name
    // already used ("Can't add new trigger with name [%s]: this name already
    // used") and for one that got no link.
    TriggerStatic* addTrigger(const KvPose_Trigger& pose);
    // The model trigger "^<pose name>" of a Model pose whose model name
    // begins with '^', sized (1, 1, 1), and switched on (which reports its
    // missing physics trigger). Null for the pose's name already used
    // ("Can't add new model trigger with name [%s]: this name already
    // used"), for another model name ("Can't create model trigger: Expected
    // action mode") and for one that got no link. A name that would exceed
    // 127 characters with the '^' ("Can't add string to start : Out of
    // pre-allocated buffer size") is taken plain.
    TriggerStatic* addModelTrigger(const KvPose_Model& pose);
    // The trigger leaves the list (the last entry takes its place), is
    // switched off and deleted; "Can't find trigger to delete" (false) for
    // one not in the list.
    bool deleteTrigger(Trigger* trigger);
    // The position of the trigger of that name (byte for byte), -1 for none.
    int32_t find(const char* name) const;
    // The trigger of an entry; null outside the list or when the entry does
    // not resolve to a trigger.
    Trigger* at(int32_t index) const;
    int32_t count() const { return static_cast<int32_t>(links_.triggers.size()); }

    // Every trigger that resolves, in list order; false when one refused
    // (all are tried).
    bool push();
    bool pop();
    // Every trigger that resolves popped, released and deleted; the list ends
    // empty.
    void release();

    // The saved record: int32 count, then the links in list order.
    [[nodiscard]] int32_t write(DataStream& stream) const { return links_.write(stream); }
    [[nodiscard]] int32_t read(DataStream& stream) { return links_.read(stream); }
    const TriggerLinks& links() const { return links_; }
    // A saved record's list, accepted with the rest of the scene's record.
    void restore(const TriggerLinks& links) { links_ = links; }

private:
    TriggerStatic* place(std::unique_ptr<TriggerStatic> trigger);

    Scene& scene_;
    ObjectRepository* objects_;
    TriggerLinks links_;
};

} // namespace kv
