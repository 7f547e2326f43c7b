// The saved records of the physics layer's objects and of a scene's blend
// sets, read by the objects themselves: whatever was read must write back
// to bytes that read again to the same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "character/PhysicsModel.h"
#include "character/PhysicsTrigger.h"
#include "character/SceneBlendSet.h"

#include <string>

namespace kv::fuzz {

namespace {

template <typename Record>
std::string recordBytesOf(const Record& record)
{
    MemoryStream out;
    if (record.write(out) < 0)
        __builtin_trap();
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.size()));
}

template <typename Record>
void rereadToSameBytes(const Record& record, Record& reread)
{
    const std::string first = recordBytesOf(record);
    MemoryStream again;
    if (again.write(first.data(), static_cast<int32_t>(first.size())) != static_cast<int32_t>(first.size()))
        __builtin_trap();
    again.setPosition(0);
    if (reread.read(again) != static_cast<int32_t>(first.size()) || recordBytesOf(reread) != first)
        __builtin_trap();
}

// A description of two joints and no actors, the only kind a physics model
// can be initialized from without an engine.
class JointsOnlyEntry final : public PhysicsModelEntry {
public:
    const std::string& resourceName() const override { return name_; }
    bool invalid() const override { return false; }
    bool loadHeader() override { return true; }
    bool allocate() override { return true; }
    bool allocated() const override { return true; }
    int32_t actorCount() const override { return 0; }
    int32_t jointCount() const override { return 2; }
    int32_t findActor(const std::string&) const override { return -1; }
    bool addOwner(GameObject&) override { return true; }
    void removeOwner(GameObject&) override {}
    void unloadUnowned() override {}

private:
    std::string name_ = "keeper_body";
};

} // namespace

void fuzzPhysicsModelRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    PhysicsModel body("keeper_body", nullptr);
    if (body.read(stream) < 0)
        return;
    if (!(body.flags() & PhysicsModel::FLAG_INITIALIZED) || (body.flags() & PhysicsModel::FLAG_PUSHED))
        __builtin_trap();
    // What a game does with a restored body: push, show, move, place, pop.
    (void)body.push();
    (void)body.setVisible(false);
    (void)body.move({1.0f, 0.0f, 0.0f});
    (void)body.setPose(PoseMatrix::identity());
    (void)body.setScale({2.0f, 2.0f, 2.0f});
    body.updateBoneActors(true);
    (void)body.pop();
    PhysicsModel reread("keeper_body", nullptr);
    rereadToSameBytes(body, reread);
    (void)body.release();
    (void)reread.release();
}

void fuzzPhysicsTriggerRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    PhysicsTrigger trigger("gate");
    if (trigger.read(stream) < 0)
        return;
    (void)trigger.name();
    PhysicsTrigger reread("gate");
    rereadToSameBytes(trigger, reread);
}

int32_t writePhysicsModelSeed(DataStream& out)
{
    PhysicsModel body("keeper_body", std::make_unique<JointsOnlyEntry>());
    if (!body.initialize({1.0f, 1.5f, 1.0f}))
        return -1;
    body.setFlags(body.flags() | PhysicsModel::FLAG_CONTROLLER | PhysicsModel::FLAG_TELEPORTED);
    const int32_t written = body.write(out);
    (void)body.release();
    return written;
}

int32_t writePhysicsTriggerSeed(DataStream& out)
{
    PhysicsTrigger trigger("gate");
    return trigger.write(out);
}

void fuzzBlendSetRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    SceneBlendSet set;
    if (set.read(stream) < 0)
        return;
    for (const SceneBlendSetItem& item : set.items)
        if (item.name.size() > 127)
            __builtin_trap();
    // A set that already holds more items than the record brings.
    SceneBlendSet reread;
    reread.items.resize(set.items.size() + 2);
    rereadToSameBytes(set, reread);
}

int32_t writeBlendSetSeed(DataStream& out)
{
    SceneBlendSet set;
    set.first = 1;
    set.second = 2;
    SceneBlendSetItem door;
    door.value = 3;
    door.name = "door_fade";
    door.envelope.high = 0.5f;
    set.items = {door, SceneBlendSetItem{}};
    return set.write(out);
}

} // namespace kv::fuzz
