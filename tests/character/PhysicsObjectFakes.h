// Physics models for tests: a description entry held in memory (its actor
// names, its joint count, whether it loads and allocates) and the saved
// bodies a game writes, made field by field as the record lies, since only
// a saved game ever gives a physics model its actors.
#pragma once

#include "character/PhysicsModel.h"
#include "character/PhysicsModelEntry.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/MemoryStream.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

struct FakePhysicsEntryState {
    std::string name = "keeper";
    std::vector<std::string> actors;
    int32_t joints = 0;
    bool invalid = false;
    bool loads = true;
    bool allocates = true;
    bool allocated = false;
    int32_t owners = 0;
    int32_t unloads = 0;
};

class FakePhysicsEntry final : public PhysicsModelEntry {
public:
    explicit FakePhysicsEntry(FakePhysicsEntryState& state) : state_(state) {}

    const std::string& resourceName() const override { return state_.name; }
    bool invalid() const override { return state_.invalid; }
    bool loadHeader() override { return state_.loads; }
    bool allocate() override
    {
        state_.allocated = state_.allocated || (state_.loads && state_.allocates);
        return state_.allocated;
    }
    bool allocated() const override { return state_.allocated; }
    int32_t actorCount() const override { return static_cast<int32_t>(state_.actors.size()); }
    int32_t jointCount() const override { return state_.joints; }
    int32_t findActor(const std::string& name) const override
    {
        const auto found = std::find(state_.actors.begin(), state_.actors.end(), name);
        return found == state_.actors.end() ? -1 : static_cast<int32_t>(found - state_.actors.begin());
    }
    bool addOwner(GameObject&) override
    {
        ++state_.owners;
        return true;
    }
    void removeOwner(GameObject&) override { --state_.owners; }
    void unloadUnowned() override
    {
        if (state_.owners == 0)
            ++state_.unloads;
    }

private:
    FakePhysicsEntryState& state_;
};

// A saved physics model body as the game writes it.
struct PhysicsModelRecord {
    Vector3 scale{1.0f, 1.0f, 1.0f};
    uint32_t scene = 0;
    uint32_t model = 0;
    uint32_t flags = PhysicsModel::FLAG_INITIALIZED;
    int32_t root = -1;
    std::vector<uint32_t> actorFlags;
    int32_t joints = 0;
    // Counts as stored, when they are to differ from the lists.
    int32_t storedActors = -1;
    int32_t storedJoints = -1;

    std::string bytes() const
    {
        MemoryStream out;
        FieldWriter fields(out);
        fields(scale)(scene)(model)(flags)(root)(storedActors >= 0 ? storedActors : static_cast<int32_t>(actorFlags.size()));
        for (const uint32_t actor : actorFlags)
            fields(actor)(PoseMatrix::identity());
        fields(storedJoints >= 0 ? storedJoints : joints);
        for (int32_t i = 0; i < joints; ++i)
            fields(uint32_t{0});
        const auto* data = reinterpret_cast<const char*>(out.data());
        return data ? std::string(data, data + out.size()) : std::string();
    }
};

// A physics model of the fake entry, filled from a saved body.
inline std::unique_ptr<PhysicsModel> loadedPhysicsModel(FakePhysicsEntryState& state, const PhysicsModelRecord& record)
{
    auto model = std::make_unique<PhysicsModel>(state.name, std::make_unique<FakePhysicsEntry>(state));
    MemoryStream in;
    const std::string bytes = record.bytes();
    (void)in.write(bytes.data(), static_cast<int32_t>(bytes.size()));
    in.setPosition(0);
    return model->read(in) == static_cast<int32_t>(bytes.size()) ? std::move(model) : nullptr;
}

} // namespace kv::test
