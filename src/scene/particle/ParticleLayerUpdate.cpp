// The frame update of a particle layer: emission, then its points aged,
// animated, slowed, pulled and moved in fixed sub-steps along the layer's
// curves, killed past their life or outside the kill box, and placed in the
// world; a billboard layer's one point follows the effect instead.
#include "scene/particle/ParticleLayerState.h"

#include "scene/particle/KvParticleData.h"
#include "scene/particle/ParticleLayerOwner.h"
#include "scene/particle/ParticleSettings.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

float updateCurve(const ParticleCurve& curve, const ParticleCurvePosition& at)
{
    return static_cast<float>(sampleParticleCurve(curve, at));
}

// position wrapped into [0, count): the frame loops whichever way it runs.
// A remainder rather than repeated steps, so a position far out of range
// (a long-lived point, a corrupt save) takes no longer to wrap.
float wrapFramePosition(float position, int32_t count)
{
    if (!std::isfinite(position))
        return 0.0f;
    const auto n = static_cast<float>(count);
    // The remainder keeps the sign of the position: -1.5 with 8 frames stays -1.5 and becomes 6.5
    // after adding the count.
    float wrapped = std::fmod(position, n);
    if (wrapped < 0.0f)
        wrapped += n;
    // Adding the count to a tiny negative remainder can round up to the count itself, which lies
    // outside the range.
    if (wrapped >= n)
        wrapped -= n;
    return wrapped;
}

// Scales a vector to length 1. Lengths up to about 0.001 return the fallback, since dividing by
// them would give a wild direction or no number at all.
Vector3 updateUnit(const Vector3& v, const Vector3& fallback)
{
    const float squared = lengthSquared(v);
    if (squared <= 0.000001f)
        return fallback;
    return v * (1.0f / std::sqrt(squared));
}

} // namespace

// Mode 4, for instance, takes size times the square: with k = 0.5, dt = 0.1 and size 2 the factor
// is 0.1, so a component of 3 becomes 3 - 0.1 * 9 = 2.1.
float applyParticleDrag(float component, int32_t mode, float k, float size, float dt)
{
    if (mode < 0 || mode >= PARTICLE_DRAG_MODES)
        return component;
    float factor = k * dt;
    if (mode % 3 == 1)
        factor *= size;
    else if (mode % 3 == 2)
        factor *= size * size;
    // Modes 3 to 8 take the square or the cube of the component as it is:
    // the square keeps no sign.
    if (mode < 3)
        return component - component * factor;
    if (mode < 6)
        return component - factor * component * component;
    return component - factor * component * component * component;
}

// Being paused, inactive or without a matching layer counts as success and changes nothing. False
// comes solely from a billboard that found no camera.
bool ParticleLayerState::update(const KvParticleData& effectData, const CurrentTime& time, bool simulate)
{
    if (owner && owner->gamePaused())
        return true;
    if (!hasFlag(PARTICLE_LAYER_ACTIVE))
        return true;
    if (layerIndex < 0 || layerIndex >= effectData.layerCount() || !owner)
        return true;
    const ParticleLayerData& layer = effectData.layer(layerIndex);
    if (effectData.type == PARTICLE_EFFECT_SYSTEM) {
        // Emission runs before placement, so points born in this frame are aged, moved and placed
        // in it as well.
        if (simulate && cycle.running != 0 && !owner->ownerPaused())
            emitSteps(time, layer);
        // Colour, frame and rotation are animated while the layer's points are flagged visible;
        // unseen points still age and move.
        place(time, simulate, hasFlag(PARTICLE_LAYER_ACTIVE) && hasFlag(PARTICLE_LAYER_POINTS_VISIBLE));
        return true;
    }
    bool ok = true;
    updateBillboard(layer, simulate, ok);
    return ok;
}

void ParticleLayerState::updateBillboard(const ParticleLayerData& layer, bool simulate, bool& ok)
{
    if (points.size() != 1)
        return;
    ParticlePoint& point = points.front();
    const Vector3 origin = owner->ownerPose().origin;
    point.position = origin;
    // Without simulation the point merely follows the owner, and no camera is needed.
    if (!simulate) {
        point.worldPosition = origin;
        return;
    }
    ParticleCameraView camera;
    if (!owner->sceneCamera(camera)) {
        ok = false;
        return;
    }
    const float offset = layer.frames.cameraOffset;
    // The offset runs along the line from the camera to the effect: with the effect 10 away, an
    // offset of -2 puts the billboard at 8 and an offset of 2 at 12.
    if (offset != 0.0f) {
        // At the camera itself there is no direction to pull along: the
        // billboard stays at the origin.
        const Vector3 away = origin - camera.position;
        if (lengthSquared(away) > 0.0f)
            point.position = origin + normalized(away) * offset;
    }
    point.width = baseScale.x * scale.x;
    point.length = baseScale.y * scale.y;
    point.colour = layer.colour;
    point.worldPosition = point.position;
}

// Moves the points in fixed sub-steps and then converts their local positions to the world. The
// kill box is tested once after the last sub-step, not in between.
void ParticleLayerState::place(const CurrentTime& time, bool simulate, bool full)
{
    if (points.empty() || time.world.delta == 0.0)
        return;
    const ParticleLayerData* layer = data();
    if (!layer)
        return;
    if (simulate) {
        CurrentTime step = time;
        (void)step.split(POINT_STEP, layer->limits.timeScale);
        do
            stepPoints(step, full);
        while (step.nextStep());
        killOutsideBox();
    } else if (!hasFlag(PARTICLE_LAYER_FOLLOWS_EMITTER)) {
        // Points that keep their birth pose have not moved without simulation. Those that follow
        // the emitter must still be placed again, because its pose may have changed.
        return;
    }
    placePoints(*layer, simulate);
}

void ParticleLayerState::placePoints(const ParticleLayerData& layer, bool simulate)
{
    PoseMatrix scaled = owner->ownerPose();
    scaled.rotation.row[0] *= scale.x;
    scaled.rotation.row[1] *= scale.y;
    scaled.rotation.row[2] *= scale.z;
    const bool follows = hasFlag(PARTICLE_LAYER_FOLLOWS_EMITTER);
    const bool stretch = layer.parameters.velocityStretch != 0;
    for (ParticlePoint& point : points) {
        const PoseMatrix& pose = follows ? scaled : point.birthPose;
        point.position = pose.transformPoint(point.local);
        if (stretch) {
            // stepPoint sets the direction afresh in simulated frames. Turning it in other frames
            // too would add one rotation on top of another.
            if (simulate)
                point.direction = pose.rotateVector(point.direction);
            point.worldVelocity = pose.rotateVector(point.velocity);
        }
        point.worldPosition = point.position;
        if (simulate) {
            // Width and length were also set afresh by the last sub-step, so the scale is applied
            // once per simulated frame and does not build up.
            point.width *= point.sizeScale;
            point.length *= point.sizeScale;
            point.direction = updateUnit(point.direction, {0.0f, 1.0f, 0.0f});
            for (size_t c = 0; c < 4; ++c)
                point.colour[c] *= layer.colour[c];
        }
    }
}

void ParticleLayerState::stepPoints(const CurrentTime& step, bool full)
{
    const ParticleLayerData* layer = data();
    if (!layer)
        return;
    const auto dt = static_cast<float>(step.world.delta);
    size_t i = 0;
    while (i < points.size()) {
        ParticlePoint& point = points[i];
        point.age += point.lifeRate * dt;
        // The test is written as a negated range so that an age that is not a number also removes
        // the point.
        if (!(point.age >= 0.0f && point.age <= 1.0f)) {
            removePoint(i);
            // The last point now sits at this index, so the index must not advance or that point
            // would miss its step.
            continue;
        }
        stepPoint(point, *layer, dt, full);
        ++i;
    }
}

// Advances one point by dt. Its age is its position on the layer's curves; without `full` the
// frame, colour and rotation work is left out, while drag, gravity and movement stay the same.
void ParticleLayerState::stepPoint(ParticlePoint& point, const ParticleLayerData& layer, float dt, bool full)
{
    const ParticleLayerParameters& p = layer.parameters;
    const ParticleCurvePosition at = particleCurvePosition(point.age);
    point.i0 = at.i0;
    point.i1 = at.i1;
    point.f = at.f;
    const float size = updateCurve(p.size, at) * point.sizeFactor;
    float angle = 0.0f;
    if (full) {
        point.absoluteAge += dt;
        const int32_t frameCount = std::max(1, layer.frames.frameCount);
        // Mode 0 plays the strip once over the point's life, so 16 frames at age 0.5 give 8. Mode
        // 1 loops by seconds: 2 s at rate 10 from offset 3 gives 23, wrapped to 7, or -17, wrapped
        // to 15, when running backwards.
        if (p.frameMode == 0)
            point.framePosition = static_cast<float>(frameCount) * point.age;
        else if (p.frameMode == 1)
            point.framePosition = wrapFramePosition(
                static_cast<float>(point.absoluteAge) * point.frameDirection * point.frameRate + point.frameOffset,
                frameCount);
        else
            point.framePosition = 0.0f;
        point.texV = std::floor(point.framePosition + (point.flipV != 0 ? 1.0f : 0.0f)) * layer.frames.rowHeight;
        point.colour = {updateCurve(p.red, at), updateCurve(p.green, at), updateCurve(p.blue, at),
            updateCurve(p.alpha, at)};
        point.width = size;
        point.length = size;
        angle = updateCurve(p.rotation, at) * point.rotationDirection * point.rotationFactor + point.rotationOffset;
    } else {
        point.width = size * 0.5f;
        point.length = size * 0.5f;
    }
    // Drag takes the unhalved size, so a point follows the same path whether it is in view or not.
    // Drag and gravity change the velocity before it moves the point.
    point.velocity.x = applyParticleDrag(point.velocity.x, p.dragMode, p.drag, size, dt);
    point.velocity.y = applyParticleDrag(point.velocity.y, p.dragMode, p.drag, size, dt);
    point.velocity.z = applyParticleDrag(point.velocity.z, p.dragMode, p.drag, size, dt);
    if (p.gravity != 0.0f)
        point.velocity += point.acceleration * (p.gravity * dt);
    point.local += point.velocity * dt;
    if (!full) {
        point.direction = {0.0f, 1.0f, 0.0f};
        return;
    }
    // The stretch grows with the speed left after drag and gravity: speed 4 and a curve value of
    // 0.5 make the point three times as long.
    if (p.velocityStretch != 0)
        point.length *= 1.0f + length(point.velocity) * updateCurve(p.stretch, at);
    // Mode 5 turns the direction in the horizontal x-z plane, other modes in the upright x-y
    // plane; an angle of 0 points along z or y.
    const Vector3 turned = layer.frames.orientationMode == 5 ? Vector3 {std::sin(angle), 0.0f, std::cos(angle)}
                                                             : Vector3 {std::sin(angle), std::cos(angle), 0.0f};
    point.direction = normalized(turned);
}

// Removes points outside the layer's box when the mode is 1. The test uses local positions, so the
// box moves and turns with the pose that places the point. The comparisons are strict: a point
// exactly on a face is removed.
void ParticleLayerState::killOutsideBox()
{
    const ParticleLayerData* layer = data();
    if (!layer || layer->limits.killBoxMode != 1)
        return;
    const Vector3& low = layer->limits.killBoxMin;
    const Vector3& high = layer->limits.killBoxMax;
    // The limits are multiplied by the layer's scale, so the box grows and shrinks with the
    // effect.
    const Vector3 min {low.x * scale.x, low.y * scale.y, low.z * scale.z};
    const Vector3 max {high.x * scale.x, high.y * scale.y, high.z * scale.z};
    size_t i = 0;
    while (i < points.size()) {
        const Vector3& at = points[i].local;
        const bool inside = min.x < at.x && at.x < max.x && min.y < at.y && at.y < max.y && min.z < at.z &&
                            at.z < max.z;
        if (inside)
            ++i;
        else
            removePoint(i);
    }
}

void ParticleLayerState::prewarm(const KvParticleData& effectData)
{
    if (!hasFlag(PARTICLE_LAYER_ACTIVE) || effectData.type != PARTICLE_EFFECT_SYSTEM || !owner)
        return;
    if (layerIndex < 0 || layerIndex >= effectData.layerCount())
        return;
    const ParticleLayerData& layer = effectData.layer(layerIndex);
    // One period at most a minute long, in at most PREWARM_MAX_STEPS steps:
    // an effect whose period is hours long (its data allows it) shows the
    // state of its first minute instead of stopping the game for hours.
    const double span = std::min(cycle.start(layer), PREWARM_MAX_SECONDS);
    // The whole span is passed off as one frame's delta and split with a time scale of 1, because
    // emitSteps and place apply the layer's own time scale to each piece.
    CurrentTime step = CurrentTime::copyWithDelta(owner->currentTime(), span);
    // A step of no length would never reach the end of the period.
    const double stepLength = particleSettings().prewarmStep;
    (void)step.split(std::max(stepLength > 0.0 ? stepLength : 1.0, span / PREWARM_MAX_STEPS), 1.0);
    do {
        // The test is repeated in each step because a one-shot cycle can end partway; its points
        // must go on ageing after that.
        if (cycle.running != 0 && !owner->ownerPaused())
            emitSteps(step, layer);
        // Full animation is asked for outright, since the visibility flag may still be clear
        // before the layer has been viewed.
        place(step, true, true);
    } while (step.nextStep());
}

} // namespace kv
