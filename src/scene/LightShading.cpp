// What a light gives a material it lights: its place for each of a
// hollywood light's three instances, its colours, the shader constants of
// one model element, and its share of the material's fill colour.
#include "scene/Light.h"

#include "render/device/state/DeviceStateCache.h"
#include "scene/light/KvLight.h"

namespace kv {

namespace {

// `first`, then `second`.
PoseMatrix followedBy(const PoseMatrix& first, const PoseMatrix& second)
{
    return {first.rotation * second.rotation, second.transformPoint(first.origin)};
}

} // namespace

// Only the origin differs between instances; the rotation stays that of the light. Instances 1 and
// 2 of a hollywood light swing around the camera by one and two turns about the Y axis.
PoseMatrix Light::effectivePose(int32_t instance) const
{
    PoseMatrix out = pose_;
    Vector3 camera;
    // The camera is asked for last, and if there is none the light's own pose is the answer.
    if ((flags_ & FLAG_HOLLYWOOD) == 0 || (instance != 1 && instance != 2) || !environment_ ||
        !environment_->hollywoodCamera(camera))
        return out;
    const Matrix3 turn = PoseMatrix::fromAxisAngle(HOLLYWOOD_TURN, {0.0f, 1.0f, 0.0f});
    // The offset from the camera is turned, not the world position, so the camera is the pivot.
    const Vector3 once = (pose_.origin - camera) * turn;
    if (instance == 1) {
        // Height shrinks to a fifth: a light 10 above the camera puts instance 1 at 2 above it,
        // while instance 2 sits level with the camera.
        out.origin = camera + Vector3 {once.x, 0.2f * once.y, once.z};
    } else {
        const Vector3 twice = once * turn;
        out.origin = {camera.x + twice.x, camera.y, camera.z + twice.z};
    }
    return out;
}

std::array<float, 3> Light::diffuseFor(const LitMaterial& material, int32_t instance, const KvLight& data) const
{
    // The range test guards the index into HOLLYWOOD_FACTORS; any other instance, or a light that
    // is not hollywood, uses factor 1.
    const bool hollywood = (flags_ & FLAG_HOLLYWOOD) != 0 && instance >= 0 && instance < INSTANCES;
    const float factor = (hollywood ? HOLLYWOOD_FACTORS[static_cast<size_t>(instance)] : 1.0f) * diffuseScale;
    std::array<float, 3> out {};
    for (size_t c = 0; c < out.size(); ++c)
        out[c] = data.diffuse[c] * factor * material.diffuse[c];
    return out;
}

std::array<float, 3> Light::specularFor(const LitMaterial& material, int32_t instance, const KvLight& data) const
{
    const bool hollywood = (flags_ & FLAG_HOLLYWOOD) != 0 && instance >= 0 && instance < INSTANCES;
    const float factor = (hollywood ? HOLLYWOOD_FACTORS[static_cast<size_t>(instance)] : 1.0f) * specularScale;
    std::array<float, 3> out {};
    // The light has no separate specular colour here: its diffuse colour is scaled by
    // specularScale and the material's specular.
    for (size_t c = 0; c < out.size(); ++c)
        out[c] = data.diffuse[c] * factor * material.specular[c];
    return out;
}

// Returns false, with the constants untouched, when the light holds no data for the material's
// place.
bool Light::setupShaderLight(const LitMaterial& material, const PoseMatrix& worldInverse, int32_t instance,
    LightShaderConstants& out) const
{
    const KvLight* stored = dataForMaterial(material.place);
    if (!stored)
        return false;
    out.colorDiffuse = diffuseFor(material, instance, *stored);
    // The result is not clamped, so a component can turn negative: 0.3 diffuse with 0.5 fill gives
    // -0.2.
    for (size_t c = 0; c < out.colorDiffuse.size(); ++c)
        out.colorDiffuse[c] -= material.fill[c];
    out.colorSpecular = specularFor(material, instance, *stored);
    const PoseMatrix placed = effectivePose(instance);
    out.objectSpaceLightPos = worldInverse.transformPoint(placed.origin);
    out.invLightRadius = {inverseRange_, 0.0f, 0.0f, 0.0f};
    out.lightDirection = worldInverse.rotateVector(placed.rotation.row[2]);
    // Object space to world, world to the light, then (for a direct light)
    // the box's cross-section onto 0..1.
    out.lightTransform = followedBy(worldInverse.inverse(), placed.inverse());
    // A point light's textureSpace_ is already its inverse pose, so appending it would apply that
    // pose twice.
    if (stored->type() == KvLight::KIND_DIRECT)
        out.lightTransform = followedBy(out.lightTransform, textureSpace_);
    return true;
}

// Places the light at its own pose, with no instance, so the hollywood positions and factors play
// no part here.
bool Light::setFixedFunctionLight(int32_t place, const platform::GfxMaterial& surface, DeviceStateCache& cache,
    int32_t index) const
{
    const KvLight* stored = dataForMaterial(place);
    if (!stored)
        return false;
    platform::GfxLight fixed;
    stored->fillDeviceLight(fixed, surface);
    // Position and direction are written after fillDeviceLight() so that the light's current pose
    // wins over anything it filled in.
    fixed.position = {pose_.origin.x, pose_.origin.y, pose_.origin.z};
    const Vector3& along = pose_.rotation.row[2];
    fixed.direction = {along.x, along.y, along.z};
    cache.setLight(index, fixed);
    cache.enableLight(index, true);
    return true;
}

// Adds to what the caller passes in, so several lights can be summed into one colour. It uses
// instance 0, whose factor applies to a hollywood light.
void Light::addFillColor(const LitMaterial& material, float fillMultiplier, std::array<float, 3>& fill) const
{
    const KvLight* stored = dataForMaterial(material.place);
    if (!stored)
        return;
    const std::array<float, 3> diffuse = diffuseFor(material, 0, *stored);
    for (size_t c = 0; c < fill.size(); ++c)
        fill[c] += diffuse[c] * fillMultiplier;
}

} // namespace kv
