// The six kinds of controller target, with their fields in record order.
#pragma once

#include "character/ControllerTarget.h"

namespace kv {

// A waypoint by text: "{name}" (optionally "{name==action}") aims at the
// nearest "aim_name" waypoint, else at the named one; any other text is a
// list of names (separated by ",", ";" or line feeds) of which the nearest
// wins.
class WaypointTarget final : public ControllerTarget {
public:
    // Squared distances from here on never win a list.
    static constexpr float LIST_FAR_SQUARED = 10000.0f;

    explicit WaypointTarget(ControllerHost* host) : ControllerTarget(host) {}
    // Parses the text (at most TEXT_LIMIT characters).
    WaypointTarget(const std::string& text, ControllerHost* host);

    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    bool evaluate(const CurrentTime& time, PoseMatrix& aim, const PoseMatrix& current, const PoseMatrix& lastGoal,
        bool notWalking) override;
    std::string getName() const override { return text; }
    std::string getSourceText() const override { return sourceText; }
    int32_t getAction() const override { return action; }
    ControllerTargetType getKind() const override { return ControllerTargetType::Waypoint; }
    bool adjustGoal(PoseMatrix& goal, const PoseMatrix& current, bool force) override;
    bool isPending() const override { return pending; }

    std::string text;
    std::string sourceText;
    int32_t action = 0;
    bool pending = false;

private:
    void evaluateList(PoseMatrix& aim, const PoseMatrix& current);
};

// A fixed world pose.
class WorldTarget final : public ControllerTarget {
public:
    explicit WorldTarget(ControllerHost* host);
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    ControllerTargetType getKind() const override { return ControllerTargetType::World; }

    PoseMatrix pose;
};

// A pose relative to something the value names.
class LocalTarget final : public ControllerTarget {
public:
    explicit LocalTarget(ControllerHost* host);
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    ControllerTargetType getKind() const override { return ControllerTargetType::Local; }

    int32_t value = 0;
    PoseMatrix pose;
};

// Another model, kept at a distance: re-planned at most every
// companion_update_period seconds to a free grid node on a circle around it.
class FollowTarget final : public ControllerTarget {
public:
    // Candidates tried on the circle around the followed object.
    static constexpr int32_t CIRCLE_STEPS = 32;
    // The share of (radius + distance) within which the follower stays put.
    static constexpr float KEEP_SHARE = 0.6f;

    explicit FollowTarget(ControllerHost* host) : ControllerTarget(host) {}
    // Looks the object up among the current scene's models; a missing one is
    // logged and leaves the link 0 (the target never aims).
    FollowTarget(const std::string& object, float radius, float distance, ControllerHost* host);

    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    bool evaluate(const CurrentTime& time, PoseMatrix& aim, const PoseMatrix& current, const PoseMatrix& lastGoal,
        bool notWalking) override;
    bool updateRun(const PoseMatrix& current, bool& run) override;
    ControllerTargetType getKind() const override { return ControllerTargetType::Follow; }
    bool adjustGoal(PoseMatrix& goal, const PoseMatrix& current, bool force) override;

    uint32_t followed = 0;
    float radius = 1.0f;
    float distance = 5.0f;
    // Seconds since the last re-plan; negative until the first evaluation.
    double timer = -1.0;

private:
    bool followedPose(PoseMatrix& pose) const;
};

// The trajectory of a waypoint, walked from its nearest segment towards the
// farther end.
class TrajectoryTarget final : public ControllerTarget {
public:
    static constexpr uint32_t FLAG_PENDING = 0x1;
    static constexpr uint32_t FLAG_RANDOM = 0x2;
    static constexpr uint32_t FLAG_RANDOM_FIRST = 0x4;
    // Segments from here on are not near the trajectory.
    static constexpr float OUT_OF_TRAJECTORY = 1000.0f;

    explicit TrajectoryTarget(ControllerHost* host) : ControllerTarget(host) {}
    TrajectoryTarget(const std::string& waypoint, bool random, ControllerHost* host);

    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    std::string getName() const override { return waypoint; }
    ControllerTargetType getKind() const override { return ControllerTargetType::Trajectory; }
    bool planPath(std::vector<Vector3>& points, const PoseMatrix& current, const Vector3& lastGoal,
        PoseMatrix& aim, float pathLength, float pathPosition) override;
    bool isPending() const override { return (flags & FLAG_PENDING) != 0; }

    std::string waypoint;
    uint32_t flags = 0;
    int32_t storedIndex = 0;
};

// Straight to a waypoint, ending in its direct-control target.
class DirectWaypointTarget final : public ControllerTarget {
public:
    static constexpr uint32_t FLAG_PENDING = 0x1;

    explicit DirectWaypointTarget(ControllerHost* host) : ControllerTarget(host) {}
    DirectWaypointTarget(const std::string& name, ControllerHost* host);

    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    std::string getName() const override { return waypoint; }
    int32_t getAction() const override { return ACTION_DIRECT; }
    ControllerTargetType getKind() const override { return ControllerTargetType::DirectWaypoint; }
    bool planPath(std::vector<Vector3>& points, const PoseMatrix& current, const Vector3& lastGoal,
        PoseMatrix& aim, float pathLength, float pathPosition) override;
    bool isPending() const override { return (flags & FLAG_PENDING) != 0; }

    uint32_t flags = 0;
    std::string waypoint;
};

} // namespace kv
