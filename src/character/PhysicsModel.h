// The physical body of a model, or of a scene's own collision geometry: one
// actor record per actor description and one joint handle per joint
// description of its physics model data. No physics engine is attached, so
// no physics scene ever makes one: physics models come only from saved
// games, with empty engine handles, and every operation that would move an
// engine body does nothing or reports failure.
//
// Saved body, little-endian: scale (3 floats), int32 physics scene link,
// int32 source model link, uint32 flags, int32 root actor, int32 actor
// count and per actor its uint32 flags and 48-byte pose, then int32 joint
// count and 4 bytes per joint (the handles, saved as zeros).
#pragma once

#include "character/PhysicsModelEntry.h"
#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObject.h"
#include "core/object/GameObjectLink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

struct PhysicsActor {
    // Actor flags.
    static constexpr uint32_t FLAG_NO_BONE_UPDATE = 0x1;
    static constexpr uint32_t FLAG_FOLLOWS_BONE = 0x10;
    static constexpr uint32_t FLAG_FOLLOWS_BONE_ASKED = 0x80;
    static constexpr uint32_t FLAG_ENABLED = 0x100;
    static constexpr uint32_t FLAG_BONE_UPDATE_PENDING = 0x100000;

    uint32_t flags = 0;
    // Gathered by move for the controller.
    Vector3 displacement;
    PoseMatrix pose{};
    // The engine's actor; never made here.
    void* engineActor = nullptr;
};

class PhysicsModel final : public GameObject {
public:
    static constexpr uint32_t FLAG_INITIALIZING = 0x1;
    static constexpr uint32_t FLAG_CONTROLLER = 0x8;
    static constexpr uint32_t FLAG_SOURCE_FOLLOWS = 0x10;
    static constexpr uint32_t FLAG_BONE_UPDATE = 0x20;
    static constexpr uint32_t FLAG_MARK_SOURCE_MOVED = 0x40;
    static constexpr uint32_t FLAG_BONE_UPDATE_ALT = 0x80;
    static constexpr uint32_t FLAG_PUSHED = 0x200;
    static constexpr uint32_t FLAG_INITIALIZED = 0x400;
    // Set when the model it carries jumps instead of walking.
    static constexpr uint32_t FLAG_TELEPORTED = 0x800;
    // The bits an initialization clears (an engine would set them from the
    // actor descriptions).
    static constexpr uint32_t INITIALIZE_CLEARS = 0x8 | 0x10 | 0x20 | 0x40 | 0x80;

    // The saved body without actors and joints: 36 bytes with both counts 0.
    static constexpr int32_t FIXED_RECORD_SIZE = 3 * 4 + 4 + 4 + 4 + 4 + 4 + 4;
    static constexpr int32_t ACTOR_RECORD_SIZE = 4 + 48;
    static constexpr int32_t JOINT_RECORD_SIZE = 4;

    // The object the saved-game loader fills with read: named after its
    // description entry, scale (1, 1, 1), no links. A null entry stands for
    // a description that is not there; nothing that needs one succeeds.
    PhysicsModel(const std::string& entryName, std::unique_ptr<PhysicsModelEntry> entry);
    // Reports actors and joints still held, then releases.
    ~PhysicsModel() override;

    int32_t type() const override { return OBJECT_PHYSICS_MODEL; }
    // The source model's name, else its physics scene's; "Unlinked physics
    // model" when a link does not resolve or neither is set.
    const std::string& name() const override;
    int32_t sceneIndex() const override { return static_cast<int32_t>(physicsScene_.word()); }
    [[nodiscard]] int32_t write(DataStream& out) const override;
    // Replaces the actors and joints by the saved ones, with empty engine
    // handles, then is initialized and not pushed. Counts beyond what the
    // stream holds are refused (-1) before anything is read for them.
    [[nodiscard]] int32_t read(DataStream& in) override;

    // Sizes the actors and joints from the description; without an engine a
    // description with actors cannot be met (false).
    [[nodiscard]] bool initialize(const Vector3& scale);
    // Frees actors and joints (popping first) and lets the description go.
    bool release();
    [[nodiscard]] bool push();
    [[nodiscard]] bool pop();

    // Offers the scale to every actor; the first without an engine actor
    // makes the result false. True without actors.
    bool setScale(const Vector3& scale);
    // Nothing to place: false when an actor was visited (a disabled one
    // ends the visit), true without actors.
    [[nodiscard]] bool setPose(const PoseMatrix& pose);
    // Only a controller model moves, through its root actor's displacement.
    [[nodiscard]] bool move(const Vector3& displacement);
    // Enables or disables the actor of that description name, or all of
    // them for none; showing needs the description allocated.
    [[nodiscard]] bool setVisible(bool visible, const char* element = nullptr);
    // Before the source model's animation step: a controller model whose
    // root actor is enabled and whose description is loaded is marked as
    // updating (0x1). Always false: no engine body was moved.
    bool beginUpdate();
    // The source model's bone-following actors lose their pending mark.
    void updateBoneActors(bool always);
    void markTeleported() { flags_ |= FLAG_TELEPORTED; }

    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }
    const Vector3& scale() const { return scale_; }
    int32_t rootActor() const { return rootActor_; }
    void setRootActor(int32_t actor) { rootActor_ = actor; }
    const std::vector<PhysicsActor>& actors() const { return actors_; }
    size_t jointCount() const { return joints_.size(); }
    GameObjectLink physicsScene() const { return physicsScene_; }
    GameObjectLink sourceModel() const { return sourceModel_; }
    void setSourceModel(GameObjectLink model) { sourceModel_ = model; }

private:
    GameObject* resolveLink(GameObjectLink link) const;
    void createJoint(size_t joint);

    uint32_t flags_ = 0;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    GameObjectLink physicsScene_;
    GameObjectLink sourceModel_;
    int32_t rootActor_ = -1;
    std::vector<PhysicsActor> actors_;
    // Engine joint handles; always empty.
    std::vector<uint32_t> joints_;
    std::unique_ptr<PhysicsModelEntry> entry_;
    mutable std::string shownName_;
};

} // namespace kv
