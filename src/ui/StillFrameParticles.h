// The particle effect an item carries: its draw order, the emitter's place
// on the item, the mask whose opaque points it emits from, and the item
// effects that pause or play it.
#pragma once

#include "ui/StillFrameImageSource.h"
#include "ui/StillFrameParticleSystem.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kv {

class StillFrameData;
class StillFrameHost;
class StillFrameScriptDataItem;
struct StillFramePlacement;

class StillFrameItemParticles {
public:
    // What a pass reports when the particles draw at no later order.
    static constexpr int32_t NO_LATER_ORDER = -200;
    static constexpr size_t NAME_LIMIT = 127;

    // The effect of that name (any case): the same one already shown stays;
    // an empty name removes it. The emitter goes to the item's centre.
    // False, logged, when the effect cannot be made, placed or pushed.
    bool set(StillFrameData& layer, StillFrameScriptDataItem& owner, const char* name);
    // The effect stopped and gone, the mask let go, the ties cleared.
    void remove();
    // Every layer restarted now; false without an effect.
    bool reset(const CurrentTime& time);
    // Paused, or playing afresh (the points cleared); false without an effect.
    bool pause(bool paused, const CurrentTime& time);
    // Ties the effect's running to an item effect (0..11): played while it
    // runs (play) or paused while it runs (not play).
    void setEffect(int32_t effect, bool play);
    bool testEffect(int32_t effect, bool play) const;
    void resetEffects() { playSet = pauseSet = 0; }
    // The loader's form: the effect by its text name ("show"), any case;
    // false, logged, for another name.
    bool setEffect(const char* effectName, bool play, const std::string& itemName);

    // Once a frame with the item's working placement: the ties, then for a
    // shown effect with a mask the emission points, and the pose.
    void step(StillFrameData& layer, StillFrameScriptDataItem& owner, const StillFramePlacement& placement,
        const CurrentTime& time);
    // The mask's opaque points, at random, as emission offsets.
    void emitFromMask(StillFrameData& layer, StillFrameScriptDataItem& owner, const StillFramePlacement& placement);
    // The same over any alpha (0..255) across the item's frame: a point of
    // each 2 x 2 cell of the item is taken when a draw from 0 to 254 is at
    // most its alpha.
    using AlphaAt = std::function<int32_t(float u, float v)>;
    void emitPoints(StillFrameHost& host, const StillFrameScriptDataItem& owner, const StillFramePlacement& placement,
        const AlphaAt& alphaAt);
    // Within order pass `pass`: drawn when its order is the pass; the order
    // when it is later, else NO_LATER_ORDER.
    int32_t render(StillFrameData& layer, int32_t pass);
    // The pose for the emitter at the placement: turned back by the item's
    // angle, in scene units.
    PoseMatrix pose(const StillFramePlacement& placement) const;

    std::unique_ptr<StillFrameParticleSystem> system;
    int32_t order = 0;
    // The emitter, from the item's top-left corner.
    float x = 0.0f;
    float y = 0.0f;
    StillFrameImageSource mask;
    float maskPower = 0.0f;
    // One bit per item effect.
    uint32_t playSet = 0;
    uint32_t pauseSet = 0;
};

} // namespace kv
