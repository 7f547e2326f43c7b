// The run-time state of one layer of a particle effect, one per layer of
// the particle that shows it: the layer's flags, the box around its points,
// its emitter's cycle, its live points, its scale and its material.
//
// Emission (ParticleLayerEmission.cpp): the emitter runs through cycles of
// a random period; the layer's cumulative emission curves say how many
// points fall due over each stretch of the cycle, and every due point is
// born with the layer's random choices. Simulation (ParticleLayerUpdate.cpp):
// points age along the layer's curves, slow down, fall and move in fixed
// sub-steps, and die past their lifetime or outside the kill box. Culling
// and drawing (ParticleLayerView.cpp): the box follows the points, the
// camera decides what is in view, and visible points go to the primitive
// batch. All curves are sampled tables; random draws keep one fixed order.
#pragma once

#include "core/math/Vector3.h"
#include "core/time/CurrentTime.h"
#include "core/volume/IntersectionOBBox.h"
#include "render/pass/batch/ParticleRecord.h"
#include "render/resource/material/Material.h"
#include "scene/particle/EmitterCycle.h"
#include "scene/particle/ParticlePoint.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class KvParticleData;
class ParticleLayerData;
class ParticleLayerOwner;

enum ParticleLayerFlags : uint32_t {
    // The layer runs; set by every reset.
    PARTICLE_LAYER_ACTIVE = 0x1,
    // Some point of the layer is in view this frame.
    PARTICLE_LAYER_POINTS_VISIBLE = 0x2,
    // The layer's box is in view this frame.
    PARTICLE_LAYER_BOX_VISIBLE = 0x4,
    // Points are kept relative to the emitter's current pose and move with
    // it; clear: each keeps the pose it was born in.
    PARTICLE_LAYER_FOLLOWS_EMITTER = 0x8,
    // The owner is a detached (2D) particle.
    PARTICLE_LAYER_SCREEN_SPACE = 0x10,
    // The layer's texture is the "$source$" placeholder.
    PARTICLE_LAYER_SOURCE_TEXTURE = 0x20,
};

// Drag modes 0 to 8: a factor of k dt, k s dt or k s s dt (mode mod 3)
// taken off c, c squared or c cubed (mode / 3).
inline constexpr int32_t PARTICLE_DRAG_MODES = 9;

// A sampled position on a 100-sample curve.
struct ParticleCurvePosition {
    int32_t i0 = 0;
    int32_t i1 = 1;
    double f = 0.0;
};

// Where t (0 to 1; outside values and NaN are held at the ends) falls on a
// curve of 100 samples.
ParticleCurvePosition particleCurvePosition(double t);
// The curve's value at a sampled position.
double sampleParticleCurve(const std::array<double, 100>& curve, const ParticleCurvePosition& at);

// One velocity component after drag of the given mode over dt with factor
// k and point size s; any mode outside 0 to 8 leaves it unchanged.
float applyParticleDrag(float component, int32_t mode, float k, float size, float dt);

class ParticleLayerState {
public:
    // The emission sub-step of a cycle longer than one second.
    static constexpr double EMISSION_STEP = 0.01;
    // The shortest period a cycle may have: a shorter one (or a negative
    // one, which the data may give) would never end its sub-steps.
    static constexpr double MIN_PERIOD = 0.01;
    // The longest stretch a pre-warm runs, and its most steps.
    static constexpr double PREWARM_MAX_SECONDS = 60.0;
    static constexpr double PREWARM_MAX_STEPS = 1200.0;
    // The simulation sub-step.
    static constexpr double POINT_STEP = 1.0 / 85.0;
    // The most points a layer may owe.
    static constexpr double MAX_OWED = 1000.0;

    ParticleLayerState() = default;
    ParticleLayerState(const ParticleLayerState&) = delete;
    ParticleLayerState& operator=(const ParticleLayerState&) = delete;
    ~ParticleLayerState() = default;

    // Empty state for layer `index` of the owner's effect, scaled (1, 1, 1)
    // and reset at the owner's current time.
    void init(ParticleLayerOwner& owner, int32_t index);
    // `baseScale` := s and `scale` := s times the layer's size multiplier;
    // false (scale s) without the effect's data.
    bool setScale(const Vector3& s);
    // No points, a fresh cycle; a billboard layer gets its one point.
    void reset(const CurrentTime& time);
    // A fresh cycle; the points stay.
    void restartCycle();

    // Emission over the frame `time` in sub-steps of the cycle.
    void emitSteps(const CurrentTime& time, const ParticleLayerData& data);
    // Births n points (fewer at the point limit); false when a point came
    // out with a lifetime of 0.
    bool emit(int32_t n);
    // Makes room for `over` points by the layer's replace method; the
    // number for which there was no room.
    int32_t replacePoints(int32_t over);
    // The layer's name; "invalid" without the effect's data.
    std::string layerData() const;

    // The save form; bytes moved or the first negative result. A failed
    // read leaves the state as it was.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);

    // The frame's update: emission and placement (billboards: the point
    // follows the owner); false when a billboard has no camera to face.
    bool update(const KvParticleData& effect, const CurrentTime& time, bool simulate);
    // Simulation in sub-steps and placement of the points in the world.
    void place(const CurrentTime& time, bool simulate, bool full);
    // One sub-step of every point; `full` also animates colour, frame,
    // rotation and stretch.
    void stepPoints(const CurrentTime& step, bool full);
    void killOutsideBox();
    // Runs one whole emitter period at once.
    void prewarm(const KvParticleData& effect);
    void updateBounds();
    // Sets the box and point visibility flags; true when a point is in view.
    bool testVisibility();
    bool testPoints();
    // The layer material from the layer's record; false without the data.
    bool setupMaterial(const KvParticleData& effect);
    bool allocateMaterial();
    // Hands the points to the primitive batch; false when there are none.
    bool draw(const KvParticleData& effect);

    uint32_t flags = 0;
    IntersectionOBBox bounds;
    Vector3 maxHalfExtents;
    int32_t liveCount = 0;
    EmitterCycle cycle;
    std::vector<ParticlePoint> points;
    int32_t layerIndex = 0;
    Vector3 scale {1.0f, 1.0f, 1.0f};
    Vector3 baseScale {1.0f, 1.0f, 1.0f};
    std::array<double, 2> spare {};
    ParticleLayerOwner* owner = nullptr;
    Material material;

    bool hasFlag(uint32_t flag) const { return (flags & flag) != 0; }

private:
    // The owner's effect and this layer's record; null when the data is not
    // loaded or has no such layer.
    const KvParticleData* effect() const;
    const ParticleLayerData* data() const;
    void birth(const ParticleLayerData& data, int32_t& positionIndex, bool& ok);
    void removePoint(size_t index);
    void placePoints(const ParticleLayerData& data, bool simulate);
    void stepPoint(ParticlePoint& point, const ParticleLayerData& data, float dt, bool full);
    void updateBillboard(const ParticleLayerData& data, bool simulate, bool& ok);

    std::vector<ParticleRecord> records_;
};

} // namespace kv
