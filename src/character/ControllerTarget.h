// Where a walking controller is going and how it gets there. The character
// animator and the boat own at most one target at a time, ask it every frame
// for a new aim pose or a ready-made point path, and name it in their events.
// Six kinds share one interface, so owners treat them alike; a target is
// saved as its kind followed by the kind's record.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class ControllerHost;
class CurrentTime;
class DataStream;

enum class ControllerTargetType : int32_t {
    None = 0,
    Waypoint = 1,
    World = 2,
    Local = 3,
    Follow = 4,
    Trajectory = 5,
    DirectWaypoint = 6,
};

// The character section's companion values the follow target reads (the
// character settings reader fills them once at start).
struct CompanionSettings {
    float pathfindCompanionDistance = 15.0f;
    float maxSinAngleCompanion = 0.1f;
    float distanceWalkCompanionCoeff = 0.25f;
    float distanceRunCompanionCoeff = 1.5f;
    float companionUpdatePeriod = 2.0f;
};
CompanionSettings& companionSettings();

class ControllerTarget {
public:
    // The longest stored text or waypoint name (a 512-byte field).
    static constexpr int32_t TEXT_LIMIT = 511;
    // The action a target names when its action is empty or unknown.
    static constexpr int32_t ACTION_INVALID = 22;
    // The action of a direct waypoint target.
    static constexpr int32_t ACTION_DIRECT = 21;

    explicit ControllerTarget(ControllerHost* host) : host_(host) {}
    virtual ~ControllerTarget() = default;
    ControllerTarget(const ControllerTarget&) = delete;
    ControllerTarget& operator=(const ControllerTarget&) = delete;

    // The kind's record; bytes moved or the first negative result (reading
    // refuses texts over TEXT_LIMIT with -1).
    [[nodiscard]] virtual int32_t write(DataStream& out) const = 0;
    [[nodiscard]] virtual int32_t read(DataStream& in) = 0;
    // A new aim pose for the owner; false: none this frame.
    virtual bool evaluate(const CurrentTime& time, PoseMatrix& aim, const PoseMatrix& current,
        const PoseMatrix& lastGoal, bool notWalking);
    virtual std::string getName() const;
    virtual std::string getSourceText() const;
    virtual int32_t getAction() const;
    // Whether the owner should run; false: the target has no opinion.
    virtual bool updateRun(const PoseMatrix& current, bool& run);
    virtual ControllerTargetType getKind() const = 0;
    // Changes the orientation the walk ends with; true when it did.
    virtual bool adjustGoal(PoseMatrix& goal, const PoseMatrix& current, bool force);
    // A ready-made path (the owner's position first) and its aim pose;
    // false: none this time.
    virtual bool planPath(std::vector<Vector3>& points, const PoseMatrix& current, const Vector3& lastGoal,
        PoseMatrix& aim, float pathLength, float pathPosition);
    virtual bool isPending() const;

    ControllerHost* host() const { return host_; }

private:
    ControllerHost* host_;
};

// Kinds 1 to 6 with their default contents; kind 0 gives none silently, any
// other kind logs "Can't create INVALID controller type %i" and gives none.
std::unique_ptr<ControllerTarget> createControllerTarget(int32_t kind, ControllerHost* host);

// The targets the walk commands make.
std::unique_ptr<ControllerTarget> makeWaypointTarget(const std::string& text, ControllerHost* host);
std::unique_ptr<ControllerTarget> makeFollowTarget(const std::string& object, float radius, float distance,
    ControllerHost* host);
std::unique_ptr<ControllerTarget> makeTrajectoryTarget(const std::string& waypoint, bool random,
    ControllerHost* host);
std::unique_ptr<ControllerTarget> makeDirectWaypointTarget(const std::string& waypoint, ControllerHost* host);

// A target slot's record: the kind (0: no target, nothing follows) and the
// kind's record. Reading a kind outside 0..6 logs and gives -1, so the
// owner's load fails rather than reading on from the wrong place; the slot
// keeps its old target on any failure.
[[nodiscard]] int32_t writeControllerTarget(DataStream& out, const ControllerTarget* target);
[[nodiscard]] int32_t readControllerTarget(DataStream& in, std::unique_ptr<ControllerTarget>& target,
    ControllerHost* host);

} // namespace kv
