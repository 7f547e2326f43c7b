// What the camera sees of a particle layer: the box around its points (the
// visibility registry learns it only when it grows), the frustum and
// registry tests, the layer's material and the hand-over of its points to
// the primitive batch.
#include "scene/particle/ParticleLayerState.h"

#include "core/volume/IntersectionSphere.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "scene/particle/KvParticleData.h"
#include "scene/particle/ParticleLayerOwner.h"
#include "scene/particle/ParticleSettings.h"

#include <algorithm>
#include <string_view>

namespace kv {

namespace {

// The material flag that has the batch draw the layer in screen space.
constexpr uint32_t PARTICLE_MATERIAL_SCREEN_SPACE = 0x400;
// A diffuse source with this name or file name stands for a texture that the owner supplies;
// setupMaterial notes it in a flag and allocateMaterial puts the real name in.
constexpr const char* PARTICLE_SOURCE_PLACEHOLDER = "$source$";
constexpr size_t PARTICLE_TEXTURE_NAME_LIMIT = 127;

} // namespace

void ParticleLayerState::updateBounds()
{
    if (!owner)
        return;
    const float minSize = particleSettings().minAabbSize;
    // With no points there is nothing to measure, so the box sits at the owner's pose with the
    // minimum size. The recorded maximum extents stay as they are and no registry update is asked
    // for.
    if (points.empty()) {
        bounds.setPoseUniform(owner->ownerPose(), minSize);
        return;
    }
    // The limits start inverted so that the first point replaces both on every axis.
    Vector3 low {100000000.0f, 100000000.0f, 100000000.0f};
    Vector3 high {-100000000.0f, -100000000.0f, -100000000.0f};
    for (const ParticlePoint& point : points) {
        float reach = point.width + point.length;
        // Written as a negated range test so that a NaN reach fails it too, along with negative
        // sums and sums over 100; one bad point then can't blow up the whole box. Width 0.5 and
        // length 1 give a reach of 1.5, while a sum of 250 falls back to minSize.
        if (!(reach >= 0.0f && reach <= 100.0f))
            reach = minSize;
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], point.worldPosition[axis] - reach);
            high[axis] = std::max(high[axis], point.worldPosition[axis] + reach);
        }
    }
    Vector3 half = (high - low) * 0.5f;
    // A flat or tiny axis gets a fixed half-extent: 0.1 becomes 0.5, while 0.3 stays. The centre
    // must therefore still be low + half for the box to begin at low.
    for (int axis = 0; axis < 3; ++axis)
        if (half[axis] < 0.2f)
            half[axis] = 0.5f;
    bounds.setPoseScaled(PoseMatrix::translation(low + half), half);
    // The maximum is kept per axis and never shrinks here. With a maximum of (2, 2, 2), a half of
    // (3, 1, 1) raises it to (3, 2, 2) and marks the update; the same box next time does neither.
    if (half.x > maxHalfExtents.x || half.y > maxHalfExtents.y || half.z > maxHalfExtents.z) {
        for (int axis = 0; axis < 3; ++axis)
            maxHalfExtents[axis] = std::max(maxHalfExtents[axis], half[axis]);
        owner->markPvsUpdatePending();
    }
}

// Tests the whole box first and the single points only if it passes, so a culled layer skips the
// loop in testPoints. The two flags record how far the layer got: box visible with points not
// visible means that the box passed but no point did.
bool ParticleLayerState::testVisibility()
{
    if (!owner)
        return false;
    ParticleCameraView camera;
    const bool hasCamera = owner->sceneCamera(camera);
    bool hidden = false;
    // Exactly one test decides: the frustum if the owner's camera flag is set, otherwise the
    // registry's answer for this layer. A missing camera or frustum doesn't hide the box here.
    if (owner->sceneCameraFlag())
        hidden = hasCamera && camera.frustum && !camera.frustum->intersects(bounds);
    else
        hidden = owner->ownerPvsVisible(layerIndex) == 0;
    if (hidden) {
        flags &= ~(PARTICLE_LAYER_BOX_VISIBLE | PARTICLE_LAYER_POINTS_VISIBLE);
        return false;
    }
    flags |= PARTICLE_LAYER_BOX_VISIBLE;
    if (testPoints())
        flags |= PARTICLE_LAYER_POINTS_VISIBLE;
    else
        flags &= ~PARTICLE_LAYER_POINTS_VISIBLE;
    return hasFlag(PARTICLE_LAYER_POINTS_VISIBLE);
}

bool ParticleLayerState::testPoints()
{
    // Screen-space points have no place in the world frustum, so all of them count as visible.
    // This comes before the camera lookup and holds without an owner or camera, even for an empty
    // layer.
    if (hasFlag(PARTICLE_LAYER_SCREEN_SPACE)) {
        for (ParticlePoint& point : points)
            point.visible = 1;
        return true;
    }
    ParticleCameraView camera;
    if (!owner || !owner->sceneCamera(camera))
        return false;
    bool any = false;
    IntersectionSphere sphere;
    for (ParticlePoint& point : points) {
        bool seen = true;
        // Without a frustum every point counts as seen. The sphere's radius is the same width +
        // length that updateBounds pads with, but without its range check.
        if (camera.frustum) {
            sphere.sphere = setSphereVolume(point.worldPosition, point.width + point.length);
            seen = camera.frustum->intersects(sphere);
        }
        point.visible = seen ? 1 : 0;
        // The loop doesn't stop at the first hit, because each point needs its own visible value
        // for record().
        any = any || seen;
    }
    return any;
}

bool ParticleLayerState::setupMaterial(const KvParticleData& effectData)
{
    // The index is checked against the effect data before layer() is called with it.
    if (!owner || layerIndex < 0 || layerIndex >= effectData.layerCount())
        return false;
    const ParticleLayerData& layer = effectData.layer(layerIndex);
    material.release(false);
    material.setup(layer.material, owner->materialVideo());
    const TextureRef& diffuse = material.sources[MATERIAL_SOURCE_DIFFUSE];
    if (diffuse.name() == PARTICLE_SOURCE_PLACEHOLDER || diffuse.fileName() == PARTICLE_SOURCE_PLACEHOLDER)
        flags |= PARTICLE_LAYER_SOURCE_TEXTURE;
    else
        flags &= ~PARTICLE_LAYER_SOURCE_TEXTURE;
    // The layer's three mode words: the list it sorts into, its alpha test
    // and its blend mode.
    material.opaqueList = layer.modeWord0;
    material.alphaTestMode = layer.modeWord1;
    material.blendMode = layer.modeWord2;
    material.colour(MATERIAL_COLOUR_AMBIENT) = {0.5f, 0.5f, 0.5f, 1.0f};
    material.alpha = 1.0f;
    return true;
}

bool ParticleLayerState::allocateMaterial()
{
    // Set ahead of the early return, so that a material allocated earlier also gets the flag.
    if (hasFlag(PARTICLE_LAYER_SCREEN_SPACE))
        material.flags |= PARTICLE_MATERIAL_SCREEN_SPACE;
    if (material.allocated)
        return true;
    if (!owner)
        return false;
    const char* source = owner->ownerSourceTexture();
    if (hasFlag(PARTICLE_LAYER_SOURCE_TEXTURE) && source) {
        std::string_view name(source);
        // Cuts the owner's texture name to its first 127 characters. The name has to be in place
        // before allocate is called below.
        name = name.substr(0, PARTICLE_TEXTURE_NAME_LIMIT);
        material.sources[MATERIAL_SOURCE_DIFFUSE].setFileName(name);
    }
    // The texture variant: a layer's texture is looked up by its own name.
    material.variant = 0;
    TextureManager* textures = owner->textureManager();
    if (!textures)
        return false;
    return material.allocate(*textures, owner->materialVideo());
}

bool ParticleLayerState::draw(const KvParticleData& effectData)
{
    if (points.empty() || !owner || layerIndex < 0 || layerIndex >= effectData.layerCount())
        return false;
    DXPrimitiveBatch* batch = owner->primitiveBatch();
    if (!batch)
        return false;
    owner->forgetBoundShaders();
    // One record per point, at the same index. Points that failed the frustum test are handed over
    // too, marked as not alive, so the counts match.
    records_.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        records_[i] = points[i].record();
    (void)batch->addParticles(records_, effectData.layer(layerIndex).frames.orientationMode, &material,
        hasFlag(PARTICLE_LAYER_SCREEN_SPACE));
    // True means that the points were handed over; the batch's own result is dropped.
    return true;
}

} // namespace kv
