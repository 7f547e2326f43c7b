// The shadow of one caster from one light: its slot of the shadow atlas, the
// projection from world space into that slot as seen from the light, the
// depth the caster spans, and a weight that fades in when the light starts
// to reach the caster and out when it stops, on the game clock.
#pragma once

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "render/pass/element/ElementPasses.h"
#include "render/pass/shadow/ShadowWorld.h"

#include <cstdint>

namespace kv {

class FieldReader;
class FieldWriter;
struct ShadowAtlasSlot;

struct ShadowItem {
    static constexpr uint32_t FLAG_SHOWN = 0x2;
    // The light no longer reaches the caster.
    static constexpr uint32_t FLAG_STALE = 0x4;
    // Seconds of a fade in or out.
    static constexpr double FADE_SECONDS = 1.0;
    // The saved record's size.
    static constexpr int32_t RECORD_SIZE = 64;

    // Unit vector from the light towards the caster.
    Vector3 direction;
    // Origin of the light-space projection, world space.
    Vector3 eye;
    // World space to the clip space of the item's slot (row vectors).
    Matrix4 projection;
    // Depth of the caster seen from the light plus the extra offset; 0 when
    // the caster had no visible bounds.
    float depthRange = 0.0f;
    float slotU = 0.0f;
    float slotV = 0.0f;
    float slotWidth = 0.0f;
    float slotHeight = 0.0f;
    // 0 and -1 without a slot.
    int32_t slotSize = 0;
    int32_t slotIndex = -1;
    uint32_t flags = 0;
    // Scales the shadow's darkness.
    float weight = 0.0f;
    float fadeFrom = 0.0f;
    float fadeTo = 0.0f;
    // -1 when no fade runs.
    double fadeElapsed = -1.0;
    double fadeTime = 0.0;
    GameObjectLink casterLink = 0;
    GameObjectLink lightLink = 0;

    bool shown() const { return (flags & FLAG_SHOWN) != 0; }
    bool stale() const { return (flags & FLAG_STALE) != 0; }
    bool hasSlot() const { return slotIndex >= 0; }

    // The item's light when its link resolves to one.
    const ShadowLight* light(ShadowWorld& world) const { return world.shadowLight(lightLink); }
    // One step of `dt` seconds: the slot is given up, the fade follows the
    // stale mark (see the source) and advances.
    void updateFade(double dt);
    void takeSlot(const ShadowAtlasSlot& slot);
    // The light-space projection of the caster into the item's slot.
    void computeProjection(const ShadowModel& caster, const ShadowLight& light, float extraOffset);
    // From clip space onto the item's slot of the shadow target.
    Matrix4 slotMatrix() const;
    // The record the element passes draw the item with.
    ShadowCaster casterRecord(const ElementLightShadow* parameters) const;

private:
    void startFade(float target);
};

// The saved record: direction, eye, flags, caster and light links, weight,
// fade start and target, fade elapsed and fade time.
void writeFields(FieldWriter& out, const ShadowItem& item);
void readFields(FieldReader& in, ShadowItem& item);

} // namespace kv
