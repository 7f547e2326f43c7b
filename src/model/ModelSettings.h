// The model settings read once at start (sections render_ffp, render, debug
// and character), and the video settings' detail level that a crowd model's
// push consults.
#pragma once

#include "model/ModelElementSettings.h"
#include "render/resource/material/MaterialPass.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

class IniConfig;
class ModelRenderer;
class RenderQueue;
class ScriptVariable;
class TextureManager;

struct ModelSettings {
    int32_t maxFfpModelLights = 4;
    bool lod1Footsteps = true;
    bool lod1Sounds = false;
    bool lod1Particles = false;
    bool lod2Footsteps = false;
    bool lod2Sounds = false;
    bool lod2Particles = false;
    float maxFootstepsParticlesDistance = 30.0f;
    float lightAreaTestSphereRadius = 1.0f;
    // render_ffp: the fixed pipeline's throttled skin uploads.
    ModelElementSettings element;
    // The one model a developer follows in the logs; empty for none.
    std::string debugModelName;
    // character.interest_distance: each new model's look_distance.
    float interestDistance = 4.0f;
    // character.pathfind_companion_distance: a following companion farther
    // than this from the main character (and out of view) is teleported
    // near it; character.distance_walk_companion_coeff: the share of its
    // walk_distance at which it walks behind.
    float companionTeleportDistance = 15.0f;
    float companionWalkCoefficient = 0.25f;
    // The video settings' current detail level, asked each time; the game
    // sets it while its video core lives, without it models count as 2.
    std::function<int32_t()> detailLevel;

    int32_t details() const { return detailLevel ? detailLevel() : 2; }
    // What the elements' materials allocate through and read, the engine's
    // debug flag and the game clock of baked frames; the game sets them
    // while its render core lives (no textures: every allocation fails).
    TextureManager* textures = nullptr;
    std::function<MaterialVideo()> materialVideo;
    std::function<double()> gameTime;
    // The engine's resource-log debug flag: extra information lines.
    std::function<bool()> engineDebug;
    bool debugLines() const { return engineDebug && engineDebug(); }
    // The game's camera-mode flag: the current scene camera takes the
    // camera mode, and models sort their elements by the camera's distance.
    // The game sets it while it runs; without it the flag is clear.
    std::function<bool()> cameraModeFlag;
    bool cameraMode() const { return cameraModeFlag && cameraModeFlag(); }
    // The renderer's queue that pushed models enter through their
    // resource's render context; the game sets it while its render core
    // lives. Without it models are pushed without being drawn.
    RenderQueue* renderQueue = nullptr;
    // What the models of the render contexts made from then on draw
    // through; the game sets it with the queue. Without it they draw
    // nothing.
    ModelRenderer* renderer = nullptr;
    // The video settings' shadow level, asked each frame; without it there
    // are no shadows.
    std::function<int32_t()> shadowLevel;
    int32_t shadows() const { return shadowLevel ? shadowLevel() : 0; }
    // The game's global script variables, where a resource's distance
    // ranges are read; without it (or without variables) none are set.
    std::function<const ScriptVariable*()> scriptVariables;
};

// The one set every model reads.
ModelSettings& modelSettings();

// Reads the keys into modelSettings(); missing keys keep their defaults, the
// detail level source is left alone.
void readModelSettings(IniConfig& settings);

} // namespace kv
