// The timed effects of an item: fades, moves, resizes, turns, strip and
// texture-frame animation, post-effect fades, scrolling to a target and
// following the pointer, all on the game clock; and the blur copies drawn
// behind the item. An effect that completes is reported once, so that the
// item can raise onAction.
#pragma once

#include <array>
#include <cstdint>

namespace kv {

class StillFrameData;
class StillFrameScriptDataItem;
struct StillFrameDrawItem;

// The placement an item update works on and takes back.
struct StillFramePlacement {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
};

enum STILLFRAME_EFFECT : int32_t {
    STILLFRAME_EFFECT_NONE = 0,
    STILLFRAME_EFFECT_SHOW,
    STILLFRAME_EFFECT_HIDE,
    STILLFRAME_EFFECT_MOVE,
    STILLFRAME_EFFECT_TRACE,
    STILLFRAME_EFFECT_SIZE,
    STILLFRAME_EFFECT_ROTATE,
    STILLFRAME_EFFECT_ANIMATE,
    STILLFRAME_EFFECT_TEXTURE_ANIMATE,
    STILLFRAME_EFFECT_SHOW_POST_PROCESS,
    STILLFRAME_EFFECT_HIDE_POST_PROCESS,
    STILLFRAME_EFFECT_SCROLL_MOVE,
    STILLFRAME_EFFECT_COUNT
};

// The effect's constant name for scripts ("Show") and its text name
// ("show"); null outside 0..11.
const char* stillFrameEffectConstant(int32_t kind);
const char* stillFrameEffectName(int32_t kind);

class StillFrameItemEffects {
public:
    // Starts an effect for `duration` seconds (None stops them all, without
    // onAction); false (a script error) for a kind outside 0..11.
    bool set(StillFrameScriptDataItem& item, int32_t kind, float duration);
    bool running(int32_t kind) const;
    // Advances every running effect to game time `now`, on the placement,
    // the colour, the post-effect power and the image frame.
    void update(StillFrameScriptDataItem& item, double now, StillFramePlacement& placement, float pointerX,
        float pointerY);
    // The kinds that completed in the last update (bit k for kind k),
    // cleared and stopped.
    uint32_t takeFinished();
    // The blur copies of the record, trailing to the upper left.
    void drawBlur(const StillFrameScriptDataItem& item, StillFrameData& layer, const StillFrameDrawItem& record,
        double now, float multiplier) const;
    void reset() { *this = StillFrameItemEffects(); }

    int32_t blur = 0;
    float blurSpeed = 0.0f;
    float blurPower = 0.0f;
    // Targets of Move, Size and Rotate, and of ScrollMove (0 to 1).
    float moveX = 0.0f;
    float moveY = 0.0f;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float angle = 0.0f;
    float scrollX = 0.0f;
    float scrollY = 0.0f;

private:
    // The time of the effect's start; before its first update (its bit in
    // pending_) -1 less the head start of a fade that goes on from the
    // present value.
    std::array<double, STILLFRAME_EFFECT_COUNT> start_ {};
    uint32_t pending_ = 0;
    std::array<double, STILLFRAME_EFFECT_COUNT> rate_ {};
    uint32_t running_ = 0;
    uint32_t finished_ = 0;
    float moveDeltaX_ = 0.0f;
    float moveDeltaY_ = 0.0f;
    float sizeDeltaX_ = 0.0f;
    float sizeDeltaY_ = 0.0f;
    float angleDelta_ = 0.0f;
    float scrollDeltaX_ = 0.0f;
    float scrollDeltaY_ = 0.0f;
};

} // namespace kv
