/*
 * Supplies the neutral answers of the target interface, makes targets of each kind, and saves and
 * loads the one target an owner holds. Walk commands use the make functions, which fill a target
 * at once; loading goes through createControllerTarget, which makes a default one that its record
 * then fills. The kind number written ahead of the record is what lets loading choose the right
 * class.
 */
#include "character/ControllerTarget.h"

#include "character/ControllerTargetKinds.h"
#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

CompanionSettings& companionSettings()
{
    // Callers get a reference to the single shared instance, so values filled in at start are seen
    // by later readers.
    static CompanionSettings settings;
    return settings;
}

// This and the other false answers below mean "nothing to offer", so a kind overrides only the
// questions it can answer and leaves the owner's arguments untouched for the rest.
bool ControllerTarget::evaluate(const CurrentTime&, PoseMatrix&, const PoseMatrix&, const PoseMatrix&, bool)
{
    return false;
}

std::string ControllerTarget::getName() const
{
    return "none";
}

std::string ControllerTarget::getSourceText() const
{
    return "none";
}

int32_t ControllerTarget::getAction() const
{
    // The base answers 0, which differs from both ACTION_INVALID (22) and ACTION_DIRECT (21).
    return 0;
}

bool ControllerTarget::updateRun(const PoseMatrix&, bool&)
{
    return false;
}

bool ControllerTarget::adjustGoal(PoseMatrix&, const PoseMatrix&, bool)
{
    return false;
}

bool ControllerTarget::planPath(std::vector<Vector3>&, const PoseMatrix&, const Vector3&, PoseMatrix&, float, float)
{
    return false;
}

bool ControllerTarget::isPending() const
{
    return false;
}

std::unique_ptr<ControllerTarget> createControllerTarget(int32_t kind, ControllerHost* host)
{
    // The enum has a fixed underlying type, so casting any stored number is well defined. A value
    // such as 7 matches no case and reaches the error below, while 0 returns null without a
    // message.
    switch (static_cast<ControllerTargetType>(kind)) {
    case ControllerTargetType::None: return nullptr;
    case ControllerTargetType::Waypoint: return std::make_unique<WaypointTarget>(host);
    case ControllerTargetType::World: return std::make_unique<WorldTarget>(host);
    case ControllerTargetType::Local: return std::make_unique<LocalTarget>(host);
    case ControllerTargetType::Follow: return std::make_unique<FollowTarget>(host);
    case ControllerTargetType::Trajectory: return std::make_unique<TrajectoryTarget>(host);
    case ControllerTargetType::DirectWaypoint: return std::make_unique<DirectWaypointTarget>(host);
    }
    logger().error("Can't create INVALID controller type %i", kind);
    return nullptr;
}

std::unique_ptr<ControllerTarget> makeWaypointTarget(const std::string& text, ControllerHost* host)
{
    return std::make_unique<WaypointTarget>(text, host);
}

std::unique_ptr<ControllerTarget> makeFollowTarget(const std::string& object, float radius, float distance,
    ControllerHost* host)
{
    return std::make_unique<FollowTarget>(object, radius, distance, host);
}

std::unique_ptr<ControllerTarget> makeTrajectoryTarget(const std::string& waypoint, bool random,
    ControllerHost* host)
{
    return std::make_unique<TrajectoryTarget>(waypoint, random, host);
}

std::unique_ptr<ControllerTarget> makeDirectWaypointTarget(const std::string& waypoint, ControllerHost* host)
{
    return std::make_unique<DirectWaypointTarget>(waypoint, host);
}

int32_t writeControllerTarget(DataStream& out, const ControllerTarget* target)
{
    FieldWriter fields(out);
    // The kind is written even without a target, because the reader expects it first. An empty
    // slot is therefore stored as a lone 0.
    fields(static_cast<int32_t>(target ? target->getKind() : ControllerTargetType::None));
    if (target)
        fields.record(*target);
    return fields.result();
}

int32_t readControllerTarget(DataStream& in, std::unique_ptr<ControllerTarget>& target, ControllerHost* host)
{
    FieldReader fields(in, "controller target");
    int32_t kind = 0;
    fields(kind);
    if (fields.failed())
        return fields.result();
    // A stored 0 is a valid result, not a failure: it clears a target the slot held before
    // loading.
    if (kind == 0) {
        target.reset();
        return fields.result();
    }
    // The record is read into a separate object, so a failure halfway through destroys only that
    // object and the slot's current target is never left partly overwritten.
    std::unique_ptr<ControllerTarget> read = createControllerTarget(kind, host);
    // An unknown kind has a record of unknown length: nothing after it can be
    // read from the right place.
    if (!read)
        return -1;
    fields.record(*read);
    if (fields.failed())
        return fields.result();
    // Reached only after the whole record was read; the move destroys the old target and hands the
    // new one to the slot.
    target = std::move(read);
    return fields.result();
}

} // namespace kv
