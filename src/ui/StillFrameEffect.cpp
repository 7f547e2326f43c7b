/*
 * Runs an item's timed effects and submits its blur copies. Starting an effect stores a rate (1 /
 * duration), a start marked pending and the distance from the present value to the target; the
 * update turns game time into a fraction and writes the blended values to the placement or the
 * item. Three bit masks, one bit a kind, hold the state: running, pending until the first update,
 * and finished until takeFinished collects it. Targets must therefore be set before the effect
 * starts, and takeFinished belongs after each update.
 */
#include "ui/StillFrameEffect.h"

#include "core/log/Logger.h"
#include "render/resource/texture/TextureRef.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameScriptDataItem.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// Both tables are indexed by the effect's value, so their entries must keep the enum's order:
// Trace is 4 here and "mouse" is 4 below.
constexpr std::array<const char*, STILLFRAME_EFFECT_COUNT> CONSTANTS = {"None", "Show", "Hide", "Move", "Trace",
    "Size", "Rotate", "Animate", "TextureAnimate", "ShowPostProcess", "HidePostProcess", "ScrollMove"};
constexpr std::array<const char*, STILLFRAME_EFFECT_COUNT> NAMES = {"none", "show", "hide", "move", "mouse",
    "resize", "rotate", "animate", "texture", "show_pp", "hide_pp", "scroll"};

// The order running effects advance in.
constexpr STILLFRAME_EFFECT UPDATE_ORDER[] = {STILLFRAME_EFFECT_ROTATE, STILLFRAME_EFFECT_TEXTURE_ANIMATE,
    STILLFRAME_EFFECT_ANIMATE, STILLFRAME_EFFECT_SHOW, STILLFRAME_EFFECT_HIDE, STILLFRAME_EFFECT_SHOW_POST_PROCESS,
    STILLFRAME_EFFECT_HIDE_POST_PROCESS, STILLFRAME_EFFECT_MOVE, STILLFRAME_EFFECT_SCROLL_MOVE,
    STILLFRAME_EFFECT_SIZE, STILLFRAME_EFFECT_TRACE};

// The kind must already be checked: a negative one would shift by a huge count, which is
// undefined.
constexpr uint32_t bit(int32_t kind)
{
    return 1u << static_cast<uint32_t>(kind);
}

float clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

const char* stillFrameEffectConstant(int32_t kind)
{
    return kind >= 0 && kind < STILLFRAME_EFFECT_COUNT ? CONSTANTS[static_cast<size_t>(kind)] : nullptr;
}

const char* stillFrameEffectName(int32_t kind)
{
    return kind >= 0 && kind < STILLFRAME_EFFECT_COUNT ? NAMES[static_cast<size_t>(kind)] : nullptr;
}

bool StillFrameItemEffects::running(int32_t kind) const
{
    return kind >= 0 && kind < STILLFRAME_EFFECT_COUNT && (running_ & bit(kind)) != 0;
}

bool StillFrameItemEffects::set(StillFrameScriptDataItem& item, int32_t kind, float duration)
{
    // Checked before anything is written, as the kind indexes the arrays below.
    if (kind < 0 || kind >= STILLFRAME_EFFECT_COUNT)
        return logger().scriptError("[%s]:setEffect(%d): Invalid effect", item.name().c_str(), kind);
    const size_t k = static_cast<size_t>(kind);
    const double d = duration;
    // A duration of 0 gives an infinite rate: the effect completes on its
    // first update.
    rate_[k] = 1.0 / d;
    running_ |= bit(kind);
    pending_ |= bit(kind);
    // The -1 is taken back by the + 1.0 of the first update, which leaves the start at that
    // update's time less any head start.
    start_[k] = -1.0;
    switch (kind) {
    // The bit of None itself was set just above; clearing the whole masks drops it too, so None
    // never runs.
    case STILLFRAME_EFFECT_NONE:
        running_ = 0;
        pending_ = 0;
        start_.fill(0.0);
        rate_.fill(0.0);
        break;
    // At alpha 0.25 with 2 seconds the start is -1.5; a first update at time 10 makes it 9.5, so
    // elapsed is 0.5, the fraction 0.25 and the alpha still 0.25.
    case STILLFRAME_EFFECT_SHOW:
        // Fades go on from the present value rather than jump.
        start_[k] = -1.0 - d * item.colour.a;
        // Show and Hide write the same alpha, so starting one stops the other; otherwise Hide,
        // later in the update order, would overwrite Show.
        running_ &= ~bit(STILLFRAME_EFFECT_HIDE);
        break;
    case STILLFRAME_EFFECT_HIDE:
        // The head start is the part already faded: alpha 0.25 with 2 seconds gives 1.5 seconds,
        // so 0.5 remain.
        start_[k] = -1.0 - (1.0 - item.colour.a) * d;
        running_ &= ~bit(STILLFRAME_EFFECT_SHOW);
        break;
    case STILLFRAME_EFFECT_MOVE:
    case STILLFRAME_EFFECT_TRACE:
        // Deltas run from target to present value and shrink to 0: from x 100 to 300 the delta is
        // -200, and halfway x is 300 - 100 = 200.
        moveDeltaX_ = item.x - moveX;
        moveDeltaY_ = item.y - moveY;
        break;
    case STILLFRAME_EFFECT_SIZE:
        sizeDeltaX_ = item.width - sizeX;
        sizeDeltaY_ = item.height - sizeY;
        break;
    case STILLFRAME_EFFECT_ROTATE:
        angleDelta_ = item.angle - angle;
        break;
    case STILLFRAME_EFFECT_SHOW_POST_PROCESS:
        start_[k] = -1.0 - d * item.power;
        running_ &= ~bit(STILLFRAME_EFFECT_HIDE_POST_PROCESS);
        break;
    case STILLFRAME_EFFECT_HIDE_POST_PROCESS:
        start_[k] = -1.0 - (1.0 - item.power) * d;
        running_ &= ~bit(STILLFRAME_EFFECT_SHOW_POST_PROCESS);
        break;
    case STILLFRAME_EFFECT_SCROLL_MOVE:
        // The item holds its scroll negated, the target is positive: from -0.2 to 0.7 the delta is
        // 0.2 - 0.7 = -0.5, and halfway the item gets -0.45.
        scrollDeltaX_ = -item.scrollX - scrollX;
        scrollDeltaY_ = -item.scrollY - scrollY;
        break;
    default:
        break;
    }
    return true;
}

void StillFrameItemEffects::update(StillFrameScriptDataItem& item, double now, StillFramePlacement& placement,
    float pointerX, float pointerY)
{
    // A scrolled parent places its children itself: their moves wait.
    const bool scrolledParent = item.link.parent && item.link.parent->scroll.hasControllers();
    // Move assigns the placement's x and y outright, so Trace has to come after it for its step to
    // be kept.
    for (const STILLFRAME_EFFECT kind : UPDATE_ORDER) {
        if ((running_ & bit(kind)) == 0)
            continue;
        // Skipped before the start is fixed: a move still pending gets its full duration once the
        // parent has no controllers, while one already under way resumes where the clock puts it
        // by then.
        if (scrolledParent && (kind == STILLFRAME_EFFECT_MOVE || kind == STILLFRAME_EFFECT_SCROLL_MOVE))
            continue;
        const size_t k = static_cast<size_t>(kind);
        // Its first update fixes the start. A flag rather than the sign of
        // the start: near the clock's beginning a fade's start, moved back
        // by its head start, is negative all along.
        if ((pending_ & bit(kind)) != 0) {
            start_[k] = start_[k] + now + 1.0;
            pending_ &= ~bit(kind);
        }
        const double elapsed = now - start_[k];
        // Not below 1 (a zero duration's undefined value included) is done.
        const double t = elapsed * rate_[k];
        const bool going = t < 1.0;
        // Exactly 1 on completion, so that the last update lands on the target however late it
        // comes.
        const float ft = going ? static_cast<float>(t) : 1.0f;
        bool done = !going;
        switch (kind) {
        case STILLFRAME_EFFECT_ROTATE:
            placement.angle = angle + (1.0f - ft) * angleDelta_;
            break;
        case STILLFRAME_EFFECT_TEXTURE_ANIMATE: {
            StillFrameImageSource& image = item.image;
            // A rate of 0 keeps advanceForDraw from choosing a frame again.
            if (!going) {
                image.textureFrameFps = 0.0f;
            } else if (image.textureFrameFps != 0.0f) {
                // With frames().size() 3, 8 frames a second and 0.75 seconds this is 6 / 4 = 1.5:
                // looping keeps 0.5, otherwise it is held at 1.
                float pos = static_cast<float>(image.textureFrameFps * elapsed)
                    / static_cast<float>(image.texture->frames().size() + 1);
                if (!image.textureFrameLoop && (pos < 0.0f || pos > 1.0f))
                    pos = clamp01(pos);
                else
                    pos = std::fabs(pos - std::trunc(pos));
                image.textureFramePos = pos;
            }
            break;
        }
        case STILLFRAME_EFFECT_ANIMATE: {
            StillFrameImageSource& image = item.image;
            if (going && image.animFrames != 0 && image.animSpeed != 0) {
                // Speed 10 after 1.25 seconds gives cell 12, which is frame 4 of 8. The remainder
                // is taken in double, as a long run's cell count could exceed an int32_t.
                const double cell = std::trunc(static_cast<double>(image.animSpeed) * elapsed);
                // A speed no clock can count (not a number) leaves the frame.
                if (std::isfinite(cell))
                    image.stripFrame = static_cast<int32_t>(std::fmod(cell, static_cast<double>(image.animFrames)));
            }
            break;
        }
        case STILLFRAME_EFFECT_SHOW:
            item.setVisible(true);
            item.colour.a = ft;
            break;
        case STILLFRAME_EFFECT_HIDE:
            item.colour.a = 1.0f - ft;
            // The item stays visible through the fade and is hidden only by the update that
            // completes it.
            item.setVisible(going);
            break;
        case STILLFRAME_EFFECT_SHOW_POST_PROCESS:
            item.power = ft;
            break;
        case STILLFRAME_EFFECT_HIDE_POST_PROCESS:
            item.power = 1.0f - ft;
            break;
        case STILLFRAME_EFFECT_MOVE:
            placement.x = moveX + (1.0f - ft) * moveDeltaX_;
            placement.y = moveY + (1.0f - ft) * moveDeltaY_;
            break;
        case STILLFRAME_EFFECT_SCROLL_MOVE:
            item.scrollX = -clamp01(scrollX + (1.0f - ft) * scrollDeltaX_);
            item.scrollY = -clamp01(scrollY + (1.0f - ft) * scrollDeltaY_);
            break;
        case STILLFRAME_EFFECT_SIZE:
            placement.width = sizeX + (1.0f - ft) * sizeDeltaX_;
            placement.height = sizeY + (1.0f - ft) * sizeDeltaY_;
            break;
        case STILLFRAME_EFFECT_TRACE: {
            // Never done: the item keeps closing on the pointer, the faster
            // the longer it has followed it; at its aim it stays.
            done = false;
            const float dx = pointerX + item.link.ax - placement.x;
            const float dy = pointerY + item.link.ay - placement.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            // At the aim there is no direction to divide out, and an infinite duration has rate 0.
            // Dividing by the rate multiplies by the duration: 0.5 seconds into a duration of 2
            // the step is 1 unit, and a duration of 0 never moves the item.
            if (length > 0.0f && rate_[k] != 0.0) {
                const float step = static_cast<float>(elapsed / rate_[k]);
                placement.x += dx / length * step;
                placement.y += dy / length * step;
            }
            break;
        }
        default:
            break;
        }
        if (done)
            finished_ |= bit(kind);
    }
}

// Everything is cleared before the caller sees the bits, so a handler it then calls may start the
// same kind again. A kind restarted before this call, with its finished bit still set, would be
// stopped here.
uint32_t StillFrameItemEffects::takeFinished()
{
    const uint32_t finished = finished_;
    for (int32_t kind = 0; kind < STILLFRAME_EFFECT_COUNT; ++kind) {
        if ((finished & bit(kind)) == 0)
            continue;
        start_[static_cast<size_t>(kind)] = 0.0;
        rate_[static_cast<size_t>(kind)] = 0.0;
        running_ &= ~bit(kind);
        pending_ &= ~bit(kind);
    }
    finished_ = 0;
    return finished;
}

void StillFrameItemEffects::drawBlur(const StillFrameScriptDataItem& item, StillFrameData& layer,
    const StillFrameDrawItem& record, double now, float multiplier) const
{
    if (blur <= 0)
        return;
    float distance = multiplier * blurPower;
    if (blurSpeed != 0.0f) {
        const double v = blurSpeed;
        // The product swings with time and can turn negative, which puts the copies on the
        // opposite side for a while.
        distance = static_cast<float>(std::sin(v * now + v * 0.5) * std::cos(v * now)) * distance;
    }
    // Three directions, not eight: the copies trail to the upper left.
    constexpr float DIRECTIONS[3][2] = {{-1.0f, -1.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}};
    for (int32_t ring = 1; ring <= blur; ++ring) {
        // Outer rings weigh less: 1/3, 1/5, 1/7 and so on, with three copies to a ring.
        const float weight = 1.0f / static_cast<float>(2 * ring + 1);
        for (const auto& direction : DIRECTIONS) {
            // Dividing by the length puts the diagonal copy as far out as the straight ones: at
            // distance 4 ring 1 offsets it by about -2.83 on both axes, and the left copy by -4.
            const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
            const float scale = distance * static_cast<float>(ring) / length;
            item.submit(layer, record, scale * direction[0], scale * direction[1], weight);
        }
    }
}

} // namespace kv
