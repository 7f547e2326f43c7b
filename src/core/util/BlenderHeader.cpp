/*
 * Drives a weight through a fade-in, a hold and a fade-out on the envelope's own clock. setStart
 * and setFinish prepare the ramps, run or restart sets the clock going, and update adds the
 * frame's delta and picks the phase from time, start and finish. Calls made while it runs begin
 * from the present weight, so a change of course does not jump.
 */
#include "core/util/BlenderHeader.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

// A ramp's 20 bytes: rate, exponent, from, to.
static void writeFields(FieldWriter& out, const BlenderFade& fade)
{
    out(fade.rate)(fade.exponent)(fade.from)(fade.to);
}

static void readFields(FieldReader& in, BlenderFade& fade)
{
    in(fade.rate)(fade.exponent)(fade.from)(fade.to);
}

bool BlenderHeader::setStart(double startTime, double blend)
{
    if (curve == 0.0f)
        curve = 1.0f;
    start = startTime;
    if (start < 0.0)
        return logger().error("BlenderHeader: start must be more than 0");
    if (blend < 0.0)
        return logger().error("BlenderHeader: start blend must be positive or zero");
    const float from = running ? weight : low;
    if (!fadeIn.set(curve, from, high, blend))
        return false;
    fadeOut.from = 1.0f - high;
    fadeOut.to = 1.0f - from;
    // A new fade-in cancels an earlier finish; setFinish has to come after setStart.
    finish = -1.0;
    return true;
}

bool BlenderHeader::setFinish(double end, double blend)
{
    if (curve == 0.0f)
        curve = 1.0f;
    // While running, the end counts from now: end 2 at time 10 gives finish 12.
    finish = running ? end + time : end;
    if (finish < 0.0)
        return logger().error("BlenderHeader: end must be more than 0");
    if (blend < 0.0)
        return logger().error("BlenderHeader: end blend must be positive or zero");
    const float from = running ? weight : high;
    if (!fadeOut.set(curve, 1.0f - from, 1.0f - low, blend))
        return false;
    fadeIn.from = low;
    fadeIn.to = from;
    if (running)
        start = -1.0;
    return true;
}

void BlenderHeader::restart()
{
    time = 0.0;
    // low is also where setFinish aims, so a restart at weight 0.4 makes a later fade-out end at
    // 0.4.
    if (running && weight != 0.0f)
        low = weight;
    running = true;
}

bool BlenderHeader::update(const TimeChannel& clock)
{
    if (!running)
        return true;
    time += clock.delta;
    if (time < start) {
        weight = 0.0f;
        return true;
    }

    // Fade-out, once it is due and there is a weight to fade. The envelope
    // stops in the update that reaches the end of the ramp: left running with
    // weight 0, the next update would take the fade-in branch and flash the
    // weight back to high for one frame.
    if (finish >= 0.0 && time >= finish && weight != 0.0f) {
        bool ended = time > finish + 1.0 / fadeOut.rate;
        // With finish 5 and a blend of 2 seconds the rate is 0.5, so time 6 gives e = 0.5. The
        // negative rate of an instant fade gives 1 at once.
        const double e = fadeOut.rate < 0.0 ? 1.0 : (time - finish) * fadeOut.rate;
        if (e < 0.0) {
            weight = 1.0f - fadeOut.from;
        } else if (e > 1.0) {
            weight = 1.0f - fadeOut.to;
            ended = true;
        } else {
            const float shaped = fadeOut.shape(static_cast<float>(e));
            weight = 1.0f - ((1.0f - shaped) * fadeOut.from + shaped * fadeOut.to);
            // Catches a step that lands exactly on the end, where time is not yet greater than
            // finish plus the blend.
            ended = ended || shaped >= 1.0f;
        }
        if (ended)
            running = false;
        return true;
    }

    if (finish >= 0.0 && start < 0.0) {
        // Holds the weight setFinish captured: 0.7 was stored as 0.3 and comes back as 0.7.
        weight = 1.0f - fadeOut.from;
        return true;
    }

    const double e = fadeIn.rate < 0.0 ? 1.0 : (time - start) * fadeIn.rate;
    if (e < 0.0) {
        weight = fadeIn.from;
    } else if (e > 1.0) {
        weight = fadeIn.to;
    } else {
        const float shaped = fadeIn.shape(static_cast<float>(e));
        weight = (1.0f - shaped) * fadeIn.from + shaped * fadeIn.to;
    }
    return true;
}

bool BlenderHeader::run()
{
    if (enabled())
        return false;
    time = 0.0;
    running = true;
    weight = 0.0f;
    return true;
}

void BlenderHeader::stop()
{
    running = false;
    weight = 0.0f;
}

int32_t BlenderHeader::write(DataStream& stream) const
{
    FieldWriter out(stream);
    // This order is the record format; the chain in read must follow it.
    out(fadeIn)(fadeOut)(weight)(running)(start)(finish)(time)(low)(high)(curve);
    return out.result();
}

int32_t BlenderHeader::read(DataStream& stream)
{
    BlenderHeader loaded;
    FieldReader in(stream, "BlenderHeader");
    in(loaded.fadeIn)(loaded.fadeOut)(loaded.weight)(loaded.running)(loaded.start)(loaded.finish)(loaded.time)(
        loaded.low)(loaded.high)(loaded.curve);
    if (!in.failed())
        *this = loaded;
    return in.result();
}

} // namespace kv
