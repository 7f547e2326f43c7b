// The bits of a particle's flag word. Other parts of the game set or read a
// few of them directly (models and animation events pause an effect, the
// game core watches an effect's end, the scene asks for a pre-warm); the
// rest are the particle's own bookkeeping.
#pragma once

#include <cstdint>

namespace kv {

enum ParticleFlags : int32_t {
    // Meant to be seen: the scene pushes shown particles.
    PARTICLE_SHOWN = 0x1,
    // No new points are emitted; live points go on moving and dying.
    PARTICLE_PAUSED = 0x4,
    // Some layer's box is in view this frame: the layers are simulated.
    PARTICLE_SIMULATING = 0x8,
    // Some point of some layer is in view this frame: the layers are drawn.
    PARTICLE_DRAWN = 0x10,
    // The pose changed since the last relight.
    PARTICLE_RELIGHT_PENDING = 0x200,
    // The visibility registry must be told the new bounds.
    PARTICLE_PVS_UPDATE_PENDING = 0x400,
    // Registered with its render context (the resource owner's pushed bit).
    PARTICLE_PUSHED = 0x2000,
    // The parent link resolves, or there is no parent.
    PARTICLE_PLACED = 0x4000,
    // The effect's sound plays at the next emission.
    PARTICLE_SOUND_PENDING = 0x200000,
    // Some layer emitted points during this frame.
    PARTICLE_EMITTED = 0x400000,
    // Report the end of the effect (an effect played once).
    PARTICLE_WATCH_END = 0x800000,
    // A watched effect has had live points.
    PARTICLE_HAD_POINTS = 0x1000000,
    // A watched effect has run out of points: its scene deletes it.
    PARTICLE_FINISHED = 0x2000000,
    // Belongs to no scene (the 2D layer's).
    PARTICLE_DETACHED = 0x8000000,
    // Pre-warm every layer at the next drawn frame.
    PARTICLE_PREWARM_REQUEST = 0x20000000,
    // Cleared when a waypoint keeps the effect; nothing reads it.
    PARTICLE_KEPT_BY_POSE = 0x40000000,
};

// Shown, pushed and placed: the effect takes part in the frame.
inline constexpr int32_t PARTICLE_ACTIVE = PARTICLE_SHOWN | PARTICLE_PUSHED | PARTICLE_PLACED;

} // namespace kv
