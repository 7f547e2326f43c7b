// Emission of a particle layer: the emitter's cycle in sub-steps, making
// room at the point limit, and the birth of each point. Random draws keep
// the order in which the layer's choices are listed: unit draws for values,
// the integer generator for the coin flips and picks.
#include "scene/particle/ParticleLayerState.h"

#include "core/log/Logger.h"
#include "core/util/Random.h"
#include "scene/particle/KvParticleData.h"
#include "scene/particle/ParticleLayerOwner.h"
#include "scene/particle/ParticleSettings.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr float EMISSION_TWO_PI = 6.283f;

float emissionUnit()
{
    // A draw changes the state of the shared generator, so adding, dropping or moving a call
    // shifts the values that later choices receive.
    return static_cast<float>(randomUnit());
}

// A random value between two curves' values at one position.
float emissionBetween(const ParticleCurve& a, const ParticleCurve& b, const ParticleCurvePosition& at)
{
    // Taking the smaller value plus a share of the gap makes the order of the two curves
    // irrelevant: values 5 and 2 with a draw of 0.5 give 3.5 either way. Equal curves still use up
    // one draw.
    const double va = sampleParticleCurve(a, at);
    const double vb = sampleParticleCurve(b, at);
    return static_cast<float>(std::min(va, vb) + randomUnit() * std::fabs(va - vb));
}

// rand() mod 100 > 50: the layers' coin flip.
bool emissionCoin()
{
    return randomInt() % 100 > 50;
}

// A unit vector from two angles, one down from the y axis and one around it. Both angles are
// uniform, so directions crowd towards the two y poles rather than covering the sphere evenly.
Vector3 emissionDirection()
{
    const float a = EMISSION_TWO_PI * emissionUnit();
    const float b = EMISSION_TWO_PI * emissionUnit();
    return {std::sin(a) * std::sin(b), std::cos(a), std::sin(a) * std::cos(b)};
}

// The cumulative emission at the cycle's phase (stored as its sampled
// position in the cycle).
double emissionValue(EmitterCycle& cycle, const ParticleLayerParameters& p, double phase)
{
    const ParticleCurvePosition at = particleCurvePosition(phase);
    // The sampled position is kept in the cycle because birth reads it back to sample the life,
    // velocity, speed and factor curves at the same moment.
    cycle.i0 = at.i0;
    cycle.i1 = at.i1;
    cycle.f = at.f;
    const double mix = cycle.mix;
    return mix * sampleParticleCurve(p.emissionA, at) + (1.0 - mix) * sampleParticleCurve(p.emissionB, at);
}

} // namespace

// Splits the frame into sub-steps, adds what the cumulative curve gained in each to the
// accumulator, and hands the whole points in it to emit. The fraction stays in the cycle for later
// steps and frames.
void ParticleLayerState::emitSteps(const CurrentTime& time, const ParticleLayerData& layer)
{
    if (time.world.delta == 0.0 || !owner)
        return;
    const double period = cycle.start(layer);
    // A cycle of up to one second is cut into a hundred steps, so a 0.5 s period advances by 0.005
    // s; longer cycles use the fixed step.
    const double subStep = period > 1.0 ? EMISSION_STEP : period / 100.0;
    CurrentTime step = time;
    (void)step.split(subStep, layer.limits.timeScale);
    const ParticleLayerParameters& p = layer.parameters;
    do {
        const double dt = step.world.delta;
        // In a do-while loop, continue jumps to the condition, so nextStep still runs and the loop
        // ends normally after a one-shot cycle has stopped.
        if (cycle.running == 0)
            continue;
        if (cycle.rate == 0.0)
            (void)cycle.start(layer);
        cycle.phase += dt * cycle.rate;
        if (cycle.phase < 1.0) {
            const double value = emissionValue(cycle, p, cycle.phase);
            // The curve is cumulative, so its gain since the last step is what fell due. A rise
            // from 10 to 10.5 in a 2 s period adds one point.
            cycle.accumulator += (value - cycle.previous) * cycle.period;
            cycle.previous = value;
        } else {
            // The last step samples exactly at the end of the curve, so the remainder of the
            // cycle's points falls due however far the phase overshot.
            const double value = emissionValue(cycle, p, 1.0);
            cycle.accumulator += (value - cycle.previous) * cycle.period;
            cycle.rate = 0.0;
            if (p.loop == 0) {
                cycle.running = 0;
                cycle.previous = value;
                cycle.phase = 0.0;
            } else {
                // The next step starts a new cycle; until then the phase
                // stays at the end, so a game saved in between stores a
                // phase within 0 to 1, not the step's overshoot.
                cycle.previous = 0.0;
                cycle.phase = 1.0;
            }
        }
        // A whole point owed comes out now: waiting for more than one would
        // keep the last point of a one-shot cycle owed for ever.
        if (cycle.accumulator >= 1.0) {
            const double owed = std::floor(cycle.accumulator);
            // The whole part is taken off before emit runs, because emit may add points it found
            // no room for back to the accumulator. From 2.7, two are emitted and 0.7 stays.
            cycle.accumulator -= owed;
            // Far more than any layer holds; beyond it the count would not
            // fit the integer.
            const int32_t n = owed >= 1.0e9 ? 1000000000 : static_cast<int32_t>(owed);
            if (n > 0) {
                (void)emit(n);
                owner->markEmitted();
            }
        }
    } while (step.nextStep());
}

bool ParticleLayerState::emit(int32_t n)
{
    if (n == 0)
        return true;
    // A non-null record implies a set owner, since data() goes through it; the owner calls below
    // rely on this.
    const ParticleLayerData* layer = data();
    if (!layer)
        return false;
    int64_t cap = layer->limits.maxPoints;
    int64_t count = n;
    const std::vector<Vector3>& positions = owner->ownerEmissionPositions();
    if (!positions.empty()) {
        // Limit and count grow by the same share: four offsets with a factor of 0.5 turn a limit
        // of 100 into 200 and a request for 3 into 6.
        const double share = static_cast<double>(positions.size()) * owner->ownerEmissionFactor();
        const auto scaled = [share](int64_t v) {
            const double product = static_cast<double>(v) * share;
            return product >= 1.0e9 ? int64_t {1000000000} : (product > 0.0 ? static_cast<int64_t>(product) : 0);
        };
        cap = scaled(cap);
        count = scaled(count);
    }
    // The limit from the settings is applied after the scaling, so emission offsets cannot lift a
    // layer above it.
    cap = std::max<int64_t>(0, std::min<int64_t>(cap, particleSettings().maxLayerPoints));
    count = std::max<int64_t>(0, std::min(count, cap));
    // With a cap of 100, 98 live points and 5 wanted, 3 are over. If replacePoints removes 3, all
    // 5 are born; if it returns 3, only 2 are born and 3 go back to the accumulator.
    const int64_t over = count - cap + liveCount;
    if (over > 0) {
        const int32_t owed = replacePoints(static_cast<int32_t>(std::min<int64_t>(over, 1000000000)));
        // The ceiling on the debt keeps a layer that stays full from saving up an unbounded burst.
        cycle.accumulator = std::min(cycle.accumulator + owed, MAX_OWED);
        count = std::max<int64_t>(0, count - owed);
    }
    if (count == 0)
        return true;
    int32_t positionIndex = 0;
    for (int64_t i = 0; i < count; ++i) {
        bool born = true;
        birth(*layer, positionIndex, born);
        if (!born)
            return false;
    }
    return true;
}

// Fills the gap with the last point, which is quick but changes the order. A loop that removes
// while walking forward must look at the same index again. The index must lie within the points;
// the count drops along with them.
void ParticleLayerState::removePoint(size_t index)
{
    points[index] = points.back();
    points.pop_back();
    --liveCount;
}

int32_t ParticleLayerState::replacePoints(int32_t over)
{
    const ParticleLayerData* layer = data();
    const int32_t method = layer ? layer->limits.replaceMethod : -1;
    switch (method) {
    case PARTICLE_REPLACE_NONE:
        return over;
    // Age is the share of life used up, not seconds: a point 1 s into a 2 s life (0.5) goes before
    // one 3 s into a 10 s life (0.3).
    case PARTICLE_REPLACE_OLDEST: {
        const int32_t rounds = std::min<int32_t>(over, static_cast<int32_t>(points.size()));
        for (int32_t round = 0; round < rounds; ++round) {
            size_t oldest = points.size();
            float oldestAge = 0.0f;
            for (size_t i = 0; i < points.size(); ++i)
                if (points[i].age > oldestAge) {
                    oldestAge = points[i].age;
                    oldest = i;
                }
            // The search takes ages above 0, so points that have not aged yet are spared. If 5 are
            // to go and just 2 have aged, the third round finds none and returns 3.
            if (oldest == points.size())
                return over - round;
            removePoint(oldest);
        }
        return 0;
    }
    case PARTICLE_REPLACE_RANDOM: {
        const int32_t rounds = std::min<int32_t>(over, static_cast<int32_t>(points.size()));
        // The size is read again in each round, so the pick fits the shrunken list; the cap on
        // rounds keeps it from reaching zero before a pick.
        for (int32_t round = 0; round < rounds; ++round)
            removePoint(static_cast<size_t>(randomInt()) % points.size());
        return 0;
    }
    default:
        logger().error("Invalid replace method in particle layer %s", layerData().c_str());
        return 0;
    }
}

// Adds one point at the cycle's stored position. A lifetime of 0 clears `born` before anything is
// counted or added, which also protects the division that gives the life rate.
void ParticleLayerState::birth(const ParticleLayerData& layer, int32_t& positionIndex, bool& born)
{
    const ParticleLayerParameters& p = layer.parameters;
    const ParticleLayerFrames& frames = layer.frames;
    const ParticleCurvePosition at {cycle.i0, cycle.i1, cycle.f};
    const float lifetime = emissionBetween(p.lifeA, p.lifeB, at);
    if (lifetime == 0.0f) {
        born = false;
        return;
    }
    ++liveCount;
    ParticlePoint& point = points.emplace_back();

    PoseMatrix scaled = owner->ownerPose();
    scaled.rotation.row[0] *= scale.x;
    scaled.rotation.row[1] *= scale.y;
    scaled.rotation.row[2] *= scale.z;
    // Points that do not follow the emitter are placed by this pose for their whole life, so later
    // moves of the owner leave them alone.
    point.birthPose = scaled;

    Vector3 offset;
    const std::vector<Vector3>& positions = owner->ownerEmissionPositions();
    if (!positions.empty()) {
        // Offsets are turned into the emitter's space because placement turns local positions back
        // out. Clearing the origin keeps the emitter's own place out of the offset.
        PoseMatrix turn = scaled.inverse();
        turn.origin = {};
        offset = turn.transformPoint(positions[static_cast<size_t>(positionIndex)]);
        // Offsets are handed out in turn: with three of them, seven points of one emit call use 0,
        // 1, 2, 0, 1, 2, 0.
        if (++positionIndex >= static_cast<int32_t>(positions.size()))
            positionIndex = 0;
    }

    Vector3 local;
    if (p.shape == PARTICLE_SHAPE_BOX) {
        local.y = p.boxMin.y + emissionUnit() * (p.boxMax.y - p.boxMin.y);
        local.x = p.boxMin.x + emissionUnit() * (p.boxMax.x - p.boxMin.x);
        local.z = p.boxMin.z + emissionUnit() * (p.boxMax.z - p.boxMin.z);
    } else if (p.shape == PARTICLE_SHAPE_SPHERE) {
        float radius = 0.0f;
        if (emissionCoin()) {
            radius = p.innerRadius * emissionUnit();
        } else {
            // Dividing by 1 to 10 gathers points near the inner radius: with radii 1 and 11, t = 1
            // gives 11, t = 2 gives 6 and t = 10 gives 2.
            const float t = 1.0f + 9.0f * emissionUnit();
            radius = p.innerRadius + (p.outerRadius - p.innerRadius) / t;
        }
        local = emissionDirection() * radius;
    }
    point.local = local + p.emitterOffset + offset;

    Vector3 velocity {static_cast<float>(sampleParticleCurve(p.velocityX, at)),
        static_cast<float>(sampleParticleCurve(p.velocityY, at)),
        static_cast<float>(sampleParticleCurve(p.velocityZ, at))};
    velocity.y += (2.0f * emissionUnit() - 1.0f) * p.jitter.y;
    velocity.x += (2.0f * emissionUnit() - 1.0f) * p.jitter.x;
    velocity.z += (2.0f * emissionUnit() - 1.0f) * p.jitter.z;
    const float speed = emissionBetween(p.speedA, p.speedB, at);
    // The direction takes two draws, and they are skipped at zero speed.
    if (speed != 0.0f)
        velocity += emissionDirection() * speed;
    point.velocity = velocity;

    point.sizeFactor = emissionBetween(p.sizeFactorA, p.sizeFactorB, at);
    point.rotationFactor = emissionBetween(p.rotationFactorA, p.rotationFactorB, at);

    point.acceleration = {0.0f, -1.0f, 0.0f};
    // Age runs from 0 to 1, so a 4 s life adds 0.25 per second.
    point.lifeRate = 1.0f / lifetime;
    point.age = 0.0f;
    // Motion is worked out in local space. Turning the pull by the inverse pose makes it point
    // down in the world once the birth pose is applied; otherwise it tilts with the emitter.
    if (layer.limits.worldPoints != 0)
        point.acceleration = owner->ownerInversePose().rotateVector(point.acceleration);

    // Counts below 1 are read as 1: the pick divides by them.
    const int32_t columns = std::max(1, frames.columns);
    const int32_t frameCount = std::max(1, frames.frameCount);
    point.frameOffset = 0.0f;
    point.frameDirection = 1.0f;
    const int32_t column = randomInt() % columns;
    if (p.frameMode == 1) {
        if (p.randomStartFrame != 0)
            point.frameOffset = static_cast<float>(randomInt() % frameCount);
        if (p.randomFrameDirection != 0 && emissionCoin())
            point.frameDirection = -1.0f;
    }
    if (p.randomFlipH != 0 && emissionCoin()) {
        // A mirrored column starts at its right edge and runs back: column 1 of width 0.25 goes
        // from 0.5 to 0.25.
        point.texU = static_cast<float>(column + 1) * frames.columnWidth;
        point.texWidth = -frames.columnWidth;
    } else {
        point.texU = static_cast<float>(column) * frames.columnWidth;
        point.texWidth = frames.columnWidth;
    }
    point.flipV = p.randomFlipV != 0 && emissionCoin() ? 1 : 0;
    point.texHeight = point.flipV != 0 ? -frames.rowHeight : frames.rowHeight;

    point.frameRate = p.frameRateMin + emissionUnit() * (p.frameRateMax - p.frameRateMin);
    point.rotationOffset = p.rotationOffsetMin + emissionUnit() * (p.rotationOffsetMax - p.rotationOffsetMin);
    point.rotationDirection = p.randomRotationDirection != 0 && emissionCoin() ? -1.0f : 1.0f;

    point.framePosition = point.frameOffset;
    // A flipped frame starts one row further on, because its negative height reads back up over
    // the same row.
    point.texV = std::floor(point.framePosition + (point.flipV != 0 ? 1.0f : 0.0f)) * frames.rowHeight;
    point.absoluteAge = 0.0;
    point.sizeScale = (scale.x + scale.y + scale.z) * 0.3333f;
}

} // namespace kv
