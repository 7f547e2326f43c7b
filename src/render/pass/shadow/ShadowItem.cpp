/*
 * Fades the weight of one caster's shadow from one light, fits a light-space projection round the
 * caster and squeezes it into an atlas slot. updateFade gives up the slot at each step, so
 * takeSlot must fill it again before computeProjection, whose matrix uses the slot's place.
 * casterRecord packs the outcome for the element passes and so comes after both. The slot and the
 * projection are not among the saved fields.
 */
#include "render/pass/shadow/ShadowItem.h"

#include "core/math/MathFields.h"
#include "render/device/DeviceMatrix.h"
#include "render/pass/shadow/ShadowAtlas.h"

#include <cmath>

namespace kv {

namespace {

// The caster's centre bones, compared exactly as written.
constexpr const char* PELVIS_BONE = "bip01 pelvis";
constexpr const char* BODY_BONE = "body";
// How far behind the centre the eye starts, before the bounds place it.
constexpr float EYE_DISTANCE = 15.0f;
// Beyond this the light looks too steeply for the vertical as its up.
constexpr float STEEP = 0.707f;
constexpr float RADIUS_SCALE = 0.8f;

// Tries the pelvis, then the body bone, each lowered by its height offset along y, and falls back
// on the model's own origin.
Vector3 centreOf(const ShadowModel& caster)
{
    PoseMatrix bone;
    float heightOffset = 0.0f;
    if (caster.shadowBone(PELVIS_BONE, bone, heightOffset) || caster.shadowBone(BODY_BONE, bone, heightOffset))
        return bone.origin - Vector3 {0.0f, heightOffset, 0.0f};
    PoseMatrix pose;
    caster.shadowWorldPose(pose);
    return pose.origin;
}

// The light's frame looking along d from `eye`.
PoseMatrix lightPose(const Vector3& d, const Vector3& eye)
{
    const Vector3 z = -d;
    // With d straight down, a vertical up would be parallel to z and their cross product zero,
    // leaving no x axis to normalize.
    const Vector3 up = std::fabs(d.y) > STEEP ? Vector3 {1.0f, 0.0f, 0.0f} : Vector3 {0.0f, 1.0f, 0.0f};
    const Vector3 x = normalized(cross(up, z));
    const Vector3 y = normalized(cross(z, x));
    PoseMatrix pose;
    pose.rotation.row[0] = x;
    pose.rotation.row[1] = y;
    pose.rotation.row[2] = z;
    pose.origin = eye;
    return pose;
}

// The sum is 24 bytes of vectors, 12 of flags and links, 12 of floats and 16 of doubles. It does
// not look at the two functions below, so a new saved field belongs in all three places.
static_assert(sizeof(Vector3) * 2 + sizeof(uint32_t) * 3 + sizeof(float) * 3 + sizeof(double) * 2
    == ShadowItem::RECORD_SIZE);

} // namespace

void writeFields(FieldWriter& out, const ShadowItem& item)
{
    out(item.direction)(item.eye)(item.flags)(item.casterLink)(item.lightLink)(item.weight)(item.fadeFrom)(
        item.fadeTo)(item.fadeElapsed)(item.fadeTime);
}

void readFields(FieldReader& in, ShadowItem& item)
{
    in(item.direction)(item.eye)(item.flags)(item.casterLink)(item.lightLink)(item.weight)(item.fadeFrom)(
        item.fadeTo)(item.fadeElapsed)(item.fadeTime);
}

// A fade starts from the current weight, so turning round midway causes no jump: from 0.4 towards
// 1, half a second gives 0.5 * 0.4 + 0.5 * 1 = 0.7.
void ShadowItem::startFade(float target)
{
    const bool instant = weight == target;
    if (instant)
        weight = target;
    fadeFrom = weight;
    fadeTo = target;
    fadeTime = FADE_SECONDS;
    fadeElapsed = instant ? -1.0 : 0.0;
}

void ShadowItem::updateFade(double dt)
{
    slotSize = 0;
    slotIndex = -1;
    if (!shown()) {
        if (stale())
            return;
        flags |= FLAG_SHOWN;
        startFade(1.0f);
    }
    if (stale()) {
        if (fadeTo != 0.0f)
            startFade(0.0f);
        if (weight == 0.0f) {
            flags &= ~FLAG_SHOWN;
            return;
        }
        // The mark lasts one step: unless it is set again before the next update, the branch below
        // turns the fade back towards 1.
        flags &= ~FLAG_STALE;
    } else if (fadeTo == 0.0f) {
        startFade(1.0f);
    }
    if (fadeElapsed < 0.0)
        return;
    fadeElapsed += dt;
    double t = fadeTime > 0.0 ? fadeElapsed / fadeTime : 1.0;
    if (t >= 1.0) {
        t = 1.0;
        fadeElapsed = -1.0;
        fadeTime = 0.0;
    }
    const float f = static_cast<float>(t);
    weight = (1.0f - f) * fadeFrom + f * fadeTo;
}

void ShadowItem::takeSlot(const ShadowAtlasSlot& slot)
{
    slotSize = slot.size;
    slotIndex = slot.index;
    slotU = slot.u;
    slotV = slot.v;
    slotWidth = slot.width;
    slotHeight = slot.height;
}

void ShadowItem::computeProjection(const ShadowModel& caster, const ShadowLight& light, float extraOffset)
{
    const Vector3 centre = centreOf(caster);
    PoseMatrix lightPlace;
    light.lightWorldPose(lightPlace);
    const Vector3 d = normalized(light.directional() ? lightPlace.rotation.row[2] : centre - lightPlace.origin);
    direction = d;
    eye = centre - d * EYE_DISTANCE;
    depthRange = 0.0f;
    float r = 0.0f;
    const PoseMatrix first = lightPose(d, eye);
    Vector3 low;
    Vector3 high;
    if (caster.visibleBounds(first.inverse(), low, high)) {
        // z points back at the light, so high.z is the side nearest to it, and the eye moves
        // there, centred on the box. Bounds from (-3, -4, -17) to (3, 4, -13) with an offset of 1
        // put it at (0, 0, -12), with a depth of 5 and a radius of 0.8 * 10 = 8.
        const Vector3 inLight {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, high.z + extraOffset};
        eye = first.transformPoint(inLight);
        depthRange = std::fabs(high.z - low.z) + extraOffset;
        const float dx = high.x - low.x;
        const float dy = high.y - low.y;
        r = RADIUS_SCALE * std::sqrt(dx * dx + dy * dy);
    } else {
        r = RADIUS_SCALE * length(caster.dataSize());
        eye = centre - d * r;
    }
    const Matrix4 view = lightPose(d, eye).inverse().toMatrix4x4();
    Matrix4 scale;
    // A zero size vector gives a radius of 0, which must not be divided by.
    const float inverseRadius = r > 0.0f ? 1.0f / r : 0.0f;
    scale.m[0][0] = inverseRadius;
    scale.m[1][1] = inverseRadius;
    scale.m[3][3] = 1.0f;
    projection = view * scale * slotMatrix();
}

Matrix4 ShadowItem::slotMatrix() const
{
    Matrix4 slot;
    slot.m[0][0] = slotWidth;
    slot.m[1][1] = slotHeight;
    slot.m[2][2] = 1.0f;
    // With slotU 0.5 and slotWidth 0.25, clip x from -1 to 1 lands on 0 to 0.5, which is the
    // slot's share of the target.
    slot.m[3][0] = 2.0f * slotU - 1.0f + slotWidth;
    slot.m[3][1] = 2.0f * slotV - 1.0f + slotHeight;
    slot.m[3][3] = 1.0f;
    return slot;
}

ShadowCaster ShadowItem::casterRecord(const ElementLightShadow* parameters) const
{
    ShadowCaster record;
    record.lightDirection = {direction.x, direction.y, direction.z};
    record.lightPosition = {eye.x, eye.y, eye.z};
    record.lightViewProjection = toGfxMatrix(projection);
    record.distance = depthRange;
    // The receiving pass reads the texture only inside the item's slot, so
    // that a receiver beyond the caster's square never meets a neighbour's.
    record.x = slotU;
    record.y = slotV;
    record.w = slotWidth;
    record.h = slotHeight;
    record.strength = weight;
    record.shadow = parameters;
    return record;
}

} // namespace kv
