// The character's movement encoder step: direct control for the main
// character when the camera routes the walking buttons to it, then the
// frame's motion handed to the model's physics body.
#include "character/Character.h"

#include "character/CharacterHost.h"
#include "character/DirectControlRoute.h"
#include "character/PhysicsModel.h"
#include "core/log/Logger.h"
#include "core/math/Rotation.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/ModelSceneHost.h"

#include <cmath>

namespace kv {

namespace {

constexpr int32_t CAMERA_MODE_GAME = 1;
constexpr int32_t CAMERA_MODE_GTA = 11;
// A wanted heading this far (degrees) from the facing turns at once, with
// the turning animation.
constexpr float DIRECT_TURN_AT_ONCE = 135.0f;
// Degrees in one radian.
constexpr float DIRECT_DEGREES = 57.29578f;

// The third-person walk's input angle and whether it walks: one for every
// character, as the player steers one at a time.
struct ThirdPersonWalk {
    // Degrees from the camera's view, clockwise seen from above: 0 is ahead, 90 is right.
    float angle = 0.0f;
    bool walking = false;
};

ThirdPersonWalk& thirdPersonWalk()
{
    static ThirdPersonWalk walk;
    return walk;
}

// Heading in radians, measured from -z towards +x: (0, 0, -1) gives 0 and (1, 0, 0) gives 1.57075.
// A zero vector gives -1.57075, so callers rule that out first where it matters.
float directHeading(const Vector3& d)
{
    float angle = d.z == 0.0f ? (d.x > 0.0f ? 1.57075f : -1.57075f) : -std::atan2(-d.x, -d.z);
    if (angle > 3.1415f)
        angle -= 6.283f;
    else if (angle < -3.1415f)
        angle += 6.283f;
    return angle;
}

// A vector with no horizontal part comes back as zero, which callers test for with lengthSquared.
Vector3 flatUnit(const Vector3& v)
{
    const Vector3 flat {v.x, 0.0f, v.z};
    const float reach = length(flat);
    return reach > 0.0f ? flat * (1.0f / reach) : flat;
}

// Subtracts component by component, so this is not a relative rotation: adding the result to b
// gives a again.
Quaternion quaternionDifference(const Quaternion& a, const Quaternion& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

} // namespace

bool Character::directControlActive() const
{
    const ModelSceneHost* scene = model().sceneHost();
    if (!scene || scene->mainCharacter() != &model())
        return false;
    const int32_t route = directControlRoute(characterHost());
    return route == DIRECT_ROUTE_FIRST_PERSON_RIG || route == DIRECT_ROUTE_THIRD_PERSON_RIG;
}

// Direct control runs first because it replaces the encoder's translation and turn, which the rest
// of the method then applies. The turn goes to the orientation and the translation to the physics
// body; without a body the character asks for its own release.
void Character::encodeMotion(const CurrentTime& time)
{
    const ModelSceneHost* scene = model().sceneHost();
    if (scene && scene->mainCharacter() == &model()) {
        // The motion waits for the load to end.
        if (characterHost().loading())
            return;
        if (directControlActive())
            directControl(time);
    }
    if (!encoder_.hasMotion())
        return;
    addToOrientation(encoder_.turn());
    if (PhysicsModel* body = model().physicsModel) {
        (void)body->move(encoder_.translation());
        encoder_.motionDone();
        return;
    }
    logger().error(" Try to walk model [%s] without physics: Movement encoder failed", modelName());
    requestRelease();
}

void Character::directControl(const CurrentTime& time)
{
    const CharacterHost& host = characterHost();
    // Both are cleared first, so in a camera mode that neither branch handles the character does
    // not turn.
    encoder_.setTranslation(Vector3 {});
    encoder_.setTurn(Quaternion {});
    const int32_t mode = host.effectiveCameraMode();
    PoseMatrix rig;
    if (mode == CAMERA_MODE_GAME && host.rigPose(CharacterHost::RIG_FIRST_PERSON, rig)) {
        // The rig looks along its negative third row. Looking straight up or down leaves no flat
        // direction, and the facing then stays as it is.
        const Vector3 view = flatUnit(-rig.rotation.row[2]);
        if (lengthSquared(view) > 0.0f && model().setDirection(view)) {
            // Read again after setDirection, so the turn leads from orientation_ to the new
            // facing.
            PoseMatrix pose;
            (void)model().getWorldPose(pose);
            encoder_.setTurn(quaternionDifference(quaternionFromMatrix(pose.rotation), orientation_));
        }
    } else if (mode == CAMERA_MODE_GTA && host.rigPose(CharacterHost::RIG_THIRD_PERSON, rig)) {
        ThirdPersonWalk& walk = thirdPersonWalk();
        const bool forward = host.buttonHeld(CharacterHost::Button::FORWARD);
        const bool back = host.buttonHeld(CharacterHost::Button::BACK);
        const bool left = host.buttonHeld(CharacterHost::Button::LEFT);
        const bool right = host.buttonHeld(CharacterHost::Button::RIGHT);
        // Later assignments win: forward with back is back, left with right
        // is right.
        if (forward)
            walk.angle = 0.0f;
        if (back)
            walk.angle = 180.0f;
        if (left)
            walk.angle = 270.0f;
        if (right)
            walk.angle = 90.0f;
        // The pairs come after the single buttons and replace their angles: forward with left goes
        // from 270 to -45. With forward, back and left held, the last matching pair wins and the
        // angle ends at -135.
        if (forward && left)
            walk.angle = -45.0f;
        if (forward && right)
            walk.angle = 45.0f;
        if (right && back)
            walk.angle = 135.0f;
        if (back && left)
            walk.angle = -135.0f;
        const Vector3 view = flatUnit(-rig.rotation.row[2]);
        if ((forward || back || left || right) && lengthSquared(view) > 0.0f) {
            // With the view along -z the heading is 0; holding right adds 90 / 57.29578 = 1.5708,
            // and desired becomes about (1, 0, 0).
            const float heading = directHeading(view) + walk.angle / DIRECT_DEGREES;
            const Vector3 desired {std::sin(heading), 0.0f, -std::cos(heading)};
            PoseMatrix pose;
            (void)model().getWorldPose(pose);
            // A model faces along its first row, unlike the rig, which looks along its negative
            // third.
            const float facingDegrees = directHeading(flatUnit(pose.rotation.row[0])) * DIRECT_DEGREES;
            const float desiredDegrees = directHeading(desired) * DIRECT_DEGREES;
            VectorSmoother& smoother = encoder_.directionSmoother();
            Vector3 facing = desired;
            if (std::fabs(desiredDegrees - facingDegrees) > DIRECT_TURN_AT_ONCE) {
                (void)model().sequence("0.1 [dravenly.turn_l_2d_]");
            } else if (!smoother.stages.empty()) {
                // The wanted direction enters at the first stage, and update has to run before
                // output is read.
                smoother.stages.front().value = desired;
                smoother.stages.front().time = time.game.time;
                smoother.update(time.game.time);
                facing = smoother.output;
            }
            if (lengthSquared(flatUnit(facing)) > 0.0f)
                (void)model().setDirection(facing);
            // The walk sequence is started once, on the first frame with a button held. The flag
            // drops when the buttons are released, so the next press starts it again.
            if (!walk.walking) {
                walk.walking = true;
                (void)model().sequence("0.1 [dravenly.walk_2d ]");
            }
            (void)model().getWorldPose(pose);
            encoder_.setTurn(quaternionDifference(quaternionFromMatrix(pose.rotation), orientation_));
        } else {
            walk.walking = false;
        }
    }
    // A distance for this frame, not a rate: a speed of 2 with a delta of 0.05 gives 0.1. The same
    // number feeds the step counter below.
    const float speed = directSpeed() * static_cast<float>(time.game.delta);
    encoder_.setTranslation(directDirection() * speed);

    // With a target and an enabled animator, no footsteps are counted here.
    if (animator_.state() != WALK_DISABLED && animator_.target())
        return;
    const FootstepLengths& lengths = encoder_.stepLengths();
    // Crouching is asked first, so it wins when the character is also set to run.
    const float stepLength = isCrouch() ? lengths.crouch : isRun() ? lengths.run : lengths.walk;
    bool left = false;
    if (encoder_.step(speed, stepLength, left))
        (void)model().onAnimationEvent(nullptr, left ? "footstep=left" : "footstep=right", time, false, true);
}

} // namespace kv
