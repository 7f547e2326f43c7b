#include "character/Character.h"

#include "core/log/Logger.h"
#include "core/math/PoseMatrix.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "model/Model.h"
#include "model/ModelFlags.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kv {

namespace {

constexpr size_t ATTRIBUTE_LIMIT = 127;

} // namespace

Character::Character(Model& model, WaypointLookup waypoints)
    : ModelControllerSlot(ModelControllerType::Character, &model), control_(model), waypoints_(std::move(waypoints))
{
    control_.state.stance = AC_STANCE_STAND;
    control_.state.movement = AC_MOVEMENT_IDLE;
    control_.state.direction = AC_DIRECTION_NONE;
    control_.state.action = AC_ACTION_NONE;
    control_.state.look = AC_LOOK_MIDDLE;
    (void)control_.setRulesMap(model.dataName);
    control_.enable(true);
    control_.state.changeFlags |= AnimControlState::CHANGED;
}

void Character::move(int32_t movement)
{
    if (control_.state.movement == movement)
        return;
    (void)AnimControl::setMovement(control_.state, movement);
    control_.state.direction = movement == AC_MOVEMENT_IDLE ? AC_DIRECTION_NONE : AC_DIRECTION_FW;
}

float Character::faceTarget()
{
    PoseMatrix pose;
    (void)model()->getWorldPose(pose);
    Vector3 way = target_ - pose.origin;
    way.y = 0.0f;
    const float distance = length(way);
    if (distance < ARRIVAL_DISTANCE)
        return distance;
    const Vector3 up {0.0f, 1.0f, 0.0f};
    const Vector3 front = way * (1.0f / distance);
    pose.rotation.row[0] = cross(up, front);
    pose.rotation.row[1] = up;
    pose.rotation.row[2] = front;
    (void)model()->setPose(pose);
    return distance;
}

void Character::update()
{
    ModelControllerSlot::update();
    if (walking_ && faceTarget() < ARRIVAL_DISTANCE) {
        walking_ = false;
        move(AC_MOVEMENT_IDLE);
    }
    (void)control_.applyRules();
}

bool Character::stay()
{
    call("stay");
    walking_ = false;
    move(AC_MOVEMENT_IDLE);
    return true;
}

bool Character::go2waypoint(const std::string& waypoint)
{
    call("go2waypoint " + waypoint);
    const PoseMatrix* pose = waypoints_ ? waypoints_(waypoint) : nullptr;
    if (!pose)
        return logger().error("Character [%s]: no waypoint [%s] to walk to", model()->name().c_str(),
            waypoint.c_str());
    target_ = pose->origin;
    walking_ = true;
    if (faceTarget() < ARRIVAL_DISTANCE) {
        walking_ = false;
        move(AC_MOVEMENT_IDLE);
    } else {
        // A walk goes on out of sight: the walk's root motion must still
        // carry the model there.
        model()->flags |= ModelFlag::ALWAYS_ANIMATE;
        move(AC_MOVEMENT_WALK);
    }
    return true;
}

void Character::setRulesKey(std::string key)
{
    ModelControllerSlot::setRulesKey(key);
    (void)control_.setRulesMap(key);
}

std::string Character::getState(const std::string& attribute) const
{
    constexpr const char* unsupported =
        "Unsupported character controller state value. Possible values is: [action, stance, movement, direction "
        "and look]";
    std::string lower = attribute.substr(0, ATTRIBUTE_LIMIT);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (int32_t kind = 0; kind < AC_KIND_COUNT; ++kind) {
        if (lower != animControlKindName(kind))
            continue;
        const char* name = animControlValueName(kind, control_.state.value(kind));
        return *name != '\0' ? name : "unknown";
    }
    if (!lower.empty())
        logger().error("Invalid CONTROLLER_ATTRIBUTES map name [%s]", lower.c_str());
    logger().error("%s", unsupported);
    return {};
}

int32_t Character::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(static_cast<int32_t>(type()))(static_cast<uint32_t>(walking_ ? 1 : 0))(target_.x)(target_.y)(target_.z);
    fields.record(control_);
    return fields.result();
}

int32_t Character::read(DataStream& in)
{
    FieldReader fields(in, "character controller");
    int32_t stored = 0;
    uint32_t walking = 0;
    Vector3 target;
    fields(stored)(walking)(target.x)(target.y)(target.z);
    if (fields.failed())
        return fields.result();
    const bool finite = std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z);
    if (stored != static_cast<int32_t>(type()) || walking > 1 || !finite) {
        logger().error("Character controller record of type %i (walking %u) is not a character's", stored, walking);
        return -1;
    }
    fields.record(control_);
    if (fields.failed())
        return fields.result();
    walking_ = walking != 0;
    target_ = target;
    return fields.result();
}

} // namespace kv
