// The instance record of a channel's save record: the animation's name, then,
// for a named one, the clock, the envelope, the mask index, the flags, the
// fired events, the root record and the weight factor.
#include "model/anim/AnimationInstance.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "model/Model.h"
#include "model/ModelSceneHost.h"
#include "model/anim/AnimationDataManager.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace kv {

static void writeFields(FieldWriter& out, const AnimationTiming& t)
{
    out(t.previousPhase)(t.phase)(t.direction)(t.speed)(t.frameSpan)(t.padding)(t.inverseSpan)(t.keyA)(t.keyB)(
        t.fraction);
}

static void readFields(FieldReader& in, AnimationTiming& t)
{
    in(t.previousPhase)(t.phase)(t.direction)(t.speed)(t.frameSpan)(t.padding)(t.inverseSpan)(t.keyA)(t.keyB)(
        t.fraction);
    // The padding means nothing to a reader.
    t.padding = 0;
}

static void writeFields(FieldWriter& out, const AnimationRootRecord& r)
{
    out(r.valid).bytes(r.padding.data(), static_cast<int32_t>(r.padding.size()));
    out(r.lastWeight)(r.keyA)(r.keyB)(r.fraction)(r.previous)(r.pending);
}

static void readFields(FieldReader& in, AnimationRootRecord& r)
{
    in(r.valid).bytes(r.padding.data(), static_cast<int32_t>(r.padding.size()));
    in(r.lastWeight)(r.keyA)(r.keyB)(r.fraction)(r.previous)(r.pending);
    r.padding = {};
}

int32_t AnimationInstance::write(DataStream& stream) const
{
    FieldWriter out(stream);
    const std::string_view text = name();
    const auto length = static_cast<uint16_t>(text.size());
    out(length).bytes(text.data(), length);
    if (length == 0)
        return out.result();
    out(timing).record(envelope)(maskIndex)(flags)(firedBits)(rootRecord)(weightFactor);
    return out.result();
}

int32_t AnimationInstance::readBody(DataStream& stream)
{
    FieldReader in(stream, "AnimationInstance");
    AnimationTiming readTiming;
    BlenderHeader readEnvelope;
    int32_t readMask = 0;
    uint32_t readFlags = 0;
    uint64_t readFired = 0;
    AnimationRootRecord readRoot;
    float readFactor = 0.0f;
    in(readTiming).record(readEnvelope)(readMask)(readFlags)(readFired)(readRoot)(readFactor);
    if (in.failed())
        return in.result();
    // A clock the animation could never have: its frame numbers would
    // overflow, or its phases lie outside the animation.
    const auto phaseValid = [](double phase) { return std::isfinite(phase) && phase >= 0.0 && phase <= 1.0; };
    if (readTiming.frameSpan < 0 || readTiming.frameSpan == INT32_MAX || !phaseValid(readTiming.phase)
        || !phaseValid(readTiming.previousPhase)) {
        logger().error("Animation instance record: invalid clock (frames %i, phase %f)", readTiming.frameSpan,
            readTiming.phase);
        return -1;
    }
    timing = readTiming;
    envelope = readEnvelope;
    maskIndex = readMask;
    // The bone map is rebuilt when the player binds its skeleton again, and
    // the instance is in no entry until its model is pushed.
    flags = (readFlags & ~FLAG_PUSHED) | FLAG_RESTORED;
    firedBits = readFired;
    rootRecord = readRoot;
    weightFactor = readFactor;
    return in.result();
}

int32_t AnimationInstance::read(DataStream& stream, Model& model, std::unique_ptr<AnimationInstance>& slot)
{
    FieldReader in(stream, "AnimationInstance");
    uint16_t length = 0;
    in(length);
    if (in.failed())
        return in.result();
    if (length > MAX_NAME) {
        logger().error("Can't read AnimationInstance: name of %d characters is longer than %d",
            static_cast<int32_t>(length), MAX_NAME);
        return -1;
    }
    char text[MAX_NAME + 1] = {};
    in.bytes(text, length);
    if (in.failed() || length == 0)
        return in.result();

    ModelSceneHost* const host = model.sceneHost();
    AnimationDataManager* const animations = host ? host->animations() : nullptr;
    const std::string_view animation(text, strnlen(text, length));
    // A name of zero bytes names no animation: its body is read past like
    // that of an animation that cannot be had, rather than binding an
    // instance to an entry without a name, which would be written back as
    // no instance at all.
    ResourceEntry* const entry =
        animations && !animation.empty() ? animations->findOrCreate(animation, true) : nullptr;
    std::unique_ptr<AnimationInstance> made;
    if (entry)
        (void)create(made, model, *entry, 0);
    if (!made) {
        logger().error("Can't load animation %s. Ignored", text);
        // Read past the body so the stream stays in step.
        AnimationInstance placeholder(model, nullptr, 0);
        std::memcpy(placeholder.name_.data(), "dummy", sizeof "dummy");
        const int32_t body = placeholder.readBody(stream);
        placeholder.flags &= ~FLAG_INITIALIZED;
        return body < 0 ? body : in.result() + body;
    }
    const int32_t body = made->readBody(stream);
    if (body < 0) {
        made->flags &= ~FLAG_INITIALIZED;
        return body;
    }
    slot = std::move(made);
    return in.result() + body;
}

} // namespace kv
