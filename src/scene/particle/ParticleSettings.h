// The particle section of the settings (and the particle keys of the debug
// section), read once at start by readParticleSettings.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

struct ParticleSettings {
    // Smallest half-extent of a layer's box.
    float minAabbSize = 0.05f;
    // Upper limit of the points of one layer.
    int32_t maxLayerPoints = 3000;
    // Seconds per pre-warm step: 1 / bg_particle_simulation_fps, whose
    // values below 1 count as 1.
    double prewarmStep = 1.0 / 20.0;
    // Read and kept; nothing depends on them.
    std::string debugParticleName;
    bool disableUpdate = false;
    bool disableRender = false;
};

// The process-wide values; the defaults until the settings are read.
ParticleSettings& particleSettings();

} // namespace kv
