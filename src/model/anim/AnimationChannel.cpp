/*
 * Turns parsed sequences into a stack of scheduled animation instances, oldest in front, and
 * blends them into bone poses. play() hands a copy of the items one by one to pushItem(), which
 * works out start phase, play time and delay and has createInstance() fill a new slot. advance()
 * then moves envelopes and clocks forward, and sampleBone() reads the weights and keys this
 * leaves. The channel's own envelope closes the circle: pushItem() arms it behind the last item,
 * and when it stops advance() replays the idle sequence or tells the model that the channel has
 * finished.
 */
#include "model/anim/AnimationChannel.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/time/CurrentTime.h"
#include "core/util/Random.h"
#include "model/Model.h"
#include "model/ModelFlags.h"
#include "model/ModelSceneHost.h"
#include "model/anim/AnimationDataManager.h"
#include "model/anim/TrackerSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kv {

namespace {

// Time into an envelope past its start (a start only counts when positive);
// negative while the envelope waits for its start.
double timeIntoEnvelope(const BlenderHeader& envelope)
{
    return envelope.time - (envelope.start > 0.0 ? envelope.start : 0.0);
}

// Started at weight 0 unless it already runs with a weight.
void startFromZero(BlenderHeader& envelope)
{
    if (envelope.weight == 0.0f || !envelope.running)
        (void)envelope.run();
}

// The target is emptied before anything is read, so both arguments must be different sequences;
// copying one onto itself would lose its items. When the resize fails nothing is copied.
void copyItems(const AnimationSequence& from, AnimationSequence& to)
{
    to.items.release();
    if (!to.items.resize(from.items.count()))
        return;
    for (int32_t i = 0; i < from.items.count(); ++i)
        to.items[i] = from.items[i];
}

// Adds component by component, rotation included, so the sum is no unit quaternion; sampleBone()
// normalizes once at its end.
void addScaled(BoneTransform& sum, const BoneTransform& delta, float weight)
{
    sum.rotation.x += delta.rotation.x * weight;
    sum.rotation.y += delta.rotation.y * weight;
    sum.rotation.z += delta.rotation.z * weight;
    sum.rotation.w += delta.rotation.w * weight;
    sum.translation += delta.translation * weight;
    sum.scale += delta.scale * weight;
}

} // namespace

// Instances must be released before they are destroyed: their destructor logs an error for one
// that is still initialized or pushed.
AnimationChannel::~AnimationChannel()
{
    clear();
}

void AnimationChannel::removeAt(size_t position)
{
    // reset() stops the envelope and takes a pushed instance out of its entry's holder list;
    // release() then stops sounds and particles and frees the bone map.
    if (AnimationInstance* const instance = instances_[position].get()) {
        instance->reset();
        instance->release();
    }
    instances_.erase(instances_.begin() + static_cast<std::ptrdiff_t>(position));
}

void AnimationChannel::clear()
{
    idle_.clear();
    remaining = 0.0;
    envelope.weight = 0.0f;
    envelope.running = false;
    index = -1;
    // Only initialized instances have something to release, and release() also pops a pushed one,
    // so the vector can be emptied afterwards.
    for (auto& instance : instances_)
        if (instance && instance->initialized())
            instance->release();
    instances_.clear();
}

bool AnimationChannel::play(const AnimationSequence& sequence, int32_t maskIndex, bool idle, bool append, bool keep)
{
    // From here on the idle argument means that the channel's envelope is to time the end of this
    // sequence. A replacing sequence either becomes the idle one or drops it; an appended one
    // leaves the stored idle items alone unless its end mark is set and idle is not.
    if (!append) {
        if (idle || sequence.idle()) {
            index = maskIndex;
            // Replaying the idle sequence itself keeps it as it is.
            if (&sequence != &idle_)
                copyItems(sequence, idle_);
            idle = true;
        } else {
            idle_.items.release();
            envelope.stop();
            // With an end mark and no idle items left, the end of the sequence reaches the model
            // through onChannelsFinished().
            idle = sequence.endMark();
        }
    } else if (!idle && sequence.endMark()) {
        idle_.items.release();
        idle = true;
    }
    // Items are pushed from a copy: a replay reads the idle items while
    // play() may replace them.
    AnimationSequence items;
    copyItems(sequence, items);
    bool result = true;
    const int32_t count = items.items.count();
    for (int32_t i = 0; i < count; ++i) {
        const AnimationSequenceItem* const next = i + 1 < count ? &items.items[i + 1] : nullptr;
        // One refused item does not stop the rest; the result only reports that it happened.
        if (!pushItem(items.items[i], next, i == 0, maskIndex, idle, keep))
            result = false;
    }
    return result;
}

bool AnimationChannel::pushItem(const AnimationSequenceItem& item, const AnimationSequenceItem* next, bool first,
    int32_t maskIndex, bool idle, bool keep)
{
    // Without a blending period there is no ramp, so the item starts at full weight.
    float low = item.blendPeriod == 0.0 ? 1.0f : 0.0f;
    if (first) {
        if (!instances_.empty()) {
            // Whatever plays fades out over the new item's blending period.
            for (auto& instance : instances_) {
                BlenderHeader& fading = instance->envelope;
                if (fading.running && fading.weight != 0.0f) {
                    fading.low = 0.0f;
                    (void)fading.setStart(0.0, 0.0);
                    fading.low = 0.0f;
                    (void)fading.setFinish(0.0, item.blendPeriod);
                    startFromZero(fading);
                } else {
                    // An instance without weight has nothing to fade. Its stopped envelope keeps
                    // it out of the delay computed below, and advance() drops it once it lies
                    // below a running one.
                    instance->reset();
                }
            }
        } else {
            // Nothing lies underneath to blend with, so a ramp from 0 would only show the bare
            // pose.
            low = 1.0f;
        }
        remaining = 0.0;
    }

    AnimationInstance* reused = nullptr;
    if (keep && !instances_.empty()) {
        AnimationInstance& newest = *instances_.back();
        const std::string_view name = item.nameView();
        // With keep, the newest instance goes on from its present phase instead of starting again,
        // provided name and speed match. The speed was stored as a float, so the item's is cast to
        // the same precision before the exact comparison.
        if (!name.empty() && newest.name() == name && newest.timing.speed == static_cast<float>(item.speed)) {
            reused = &newest;
            if (instances_.size() == 1)
                remaining = 0.0;
        }
    }

    const bool randomStart = (item.flags & AnimationSequenceItem::ITEM_RANDOM_START) != 0;
    // The clock runs on a phase from 0 to 1, so a start given in the unit of the length is divided
    // by it: start 2 in a length of 8 gives 0.25. With the fraction flag the start already is a
    // phase, and a random start replaces either.
    double phase = item.start;
    if ((item.flags & AnimationSequenceItem::ITEM_START_FRACTION) == 0)
        phase = item.length > 0.0 ? item.start / item.length : 0.0;    // a single frame has no length
    if (randomStart)
        phase = randomUnit();

    // The play time is taken as it stands unless it counts passes: 3 passes of length 4 at speed 2
    // last 3 / 2 * 4 = 6.
    double play = item.playTime;
    if ((item.flags & AnimationSequenceItem::ITEM_PLAY_PASSES) != 0 && item.speed > 0.0)
        play = item.playTime / item.speed * item.length;
    if (randomStart && item.speed > 0.0) {
        const double early = 1.0 - (item.length / item.speed) * phase;
        if (play - early >= 0.0)
            play -= early;
    }
    remaining += play;

    // An item starts when the one before it finishes; a partial weight
    // starts with the item it is mixed into. Only a scheduled (running)
    // envelope says when that is: a reset one keeps times of a schedule
    // that no longer holds.
    double delay = 0.0;
    if (!instances_.empty() && instances_.back()->envelope.running) {
        const BlenderHeader& before = instances_.back()->envelope;
        // Times on the previous envelope's clock become a delay from now: a finish at 5 with the
        // clock at 2 gives 3. A partial weight looks at the start instead, so a start at 1 gives
        // -1, which is raised to 0 and begins at once.
        delay = (item.flags & AnimationSequenceItem::ITEM_PARTIAL_WEIGHT) != 0 ? before.start - before.time
                                                                               : before.finish - before.time;
        delay = std::max(delay, 0.0);
    }

    AnimationInstance* instance = reused;
    if (reused) {
        delay = 0.0;
    } else {
        uint32_t flags = 0;
        if ((item.flags & AnimationSequenceItem::ITEM_REVERSE) != 0)
            flags |= AnimationInstance::FLAG_REVERSE;
        if ((item.flags & AnimationSequenceItem::ITEM_LOOP) != 0)
            flags |= AnimationInstance::FLAG_LOOP;
        if ((item.flags & AnimationSequenceItem::ITEM_TELEPORT) != 0)
            flags |= AnimationInstance::FLAG_TELEPORT;
        instances_.emplace_back();
        if (!createInstance(instances_.back(), item.nameView(), static_cast<float>(item.speed),
                static_cast<float>(phase), flags, maskIndex)) {
            // The empty slot must go, because other loops use every slot without a null check. The
            // item is skipped and the rest of the sequence still plays.
            instances_.pop_back();
            return true;
        }
        instance = instances_.back().get();
    }

    BlenderHeader& fade = instance->envelope;
    fade.low = low;
    fade.high = 1.0f;
    (void)fade.setStart(delay, item.blendPeriod);
    // The fade-out lasts as long as the next item's fade-in, which makes the cross-fade: delay 3
    // and play time 4 put the finish at 7. The last item gets no finish here, nor does one whose
    // sum is negative.
    if (next && delay + play >= 0.0) {
        // The finish shapes the fade-out only: the fade-in keeps the ramp its
        // start chose, so a first item on an empty channel still starts at
        // full weight.
        const BlenderFade rampIn = fade.fadeIn;
        fade.low = 0.0f;
        (void)fade.setFinish(delay + play, next->blendPeriod);
        fade.fadeIn = rampIn;
    }
    startFromZero(fade);
    if (!next && idle) {
        // The channel's own envelope ends with the last item.
        envelope.stop();
        envelope.low = low;
        envelope.high = 1.0f;
        (void)envelope.setStart(0.0, 0.0);
        (void)envelope.setFinish(delay + play, 0.0);
        startFromZero(envelope);
    }
    instance->weightFactor = static_cast<float>(item.weight);

    // Binding the bones is forced here only on a pushed model; otherwise the instance's first
    // update does it.
    if (!reused && (model_->flags & ModelFlag::PUSHED) != 0 && !instance->initialized() && !instance->initialize()) {
        const ResourceEntry* const resource = model_->resourceEntry();
        const std::string name(instance->name());
        logger().error("\r\n\r\nCan't use animation [%s] for model [%s] (object [%s]) - bone name's DIFFERENT",
            name.c_str(), resource ? resource->name() : "", model_->name().c_str());
        removeAt(instances_.size() - 1);
        return false;
    }
    // An instance holds its animation while its model is in a scene: one
    // started on a pushed model is pushed now, as the model's push does for
    // the others.
    if ((model_->flags & ModelFlag::PUSHED) != 0 && instance->initialized() && !instance->pushed())
        (void)instance->push(); // a refusal is logged; the instance still plays, loading its data on demand
    return true;
}

bool AnimationChannel::createInstance(std::unique_ptr<AnimationInstance>& slot, std::string_view name, float speed,
    float phase, uint32_t instanceFlags, int32_t maskIndex)
{
    // The view need not end in a NUL, which the log format needs.
    const std::string text(name);
    if (slot)
        return logger().error("Can't initialize animation [%s]: Already used", text.c_str());
    ModelSceneHost* const host = model_->sceneHost();
    AnimationDataManager* const animations = host ? host->animations() : nullptr;
    ResourceEntry* const entry = animations ? animations->findOrCreate(name, true) : nullptr;
    if (!entry || !AnimationInstance::create(slot, *model_, *entry, instanceFlags))
        return logger().error("Fail create animation [%s]", text.c_str());
    AnimationInstance& made = *slot;
    // Must be set before the instance is initialized, since binding the bones reads it.
    made.maskIndex = maskIndex;
    made.reset();
    made.applyStart();
    // A start beyond the animation (a script's start past its length): a
    // looping one wraps round into it, another stops at its end.
    double start = std::isfinite(phase) ? static_cast<double>(phase) : 0.0;
    if (start < 0.0 || start > 1.0)
        start = (instanceFlags & AnimationInstance::FLAG_LOOP) != 0 ? start - std::floor(start) : std::clamp(start, 0.0, 1.0);
    if (start != made.timing.phase) {
        made.timing.phase = start;
        if (!made.rootRecord.hasKeys()) {
            made.rootRecord.keyA = made.timing.keyA;
            made.rootRecord.keyB = made.timing.keyB;
            made.rootRecord.fraction = made.timing.fraction;
        }
    }
    made.timing.speed = speed;
    return true;
}

bool AnimationChannel::advance(const CurrentTime& time, bool quiet)
{
    remaining = std::max(remaining - time.world.delta, 0.0);
    // Handled before the instances are updated, so a replayed idle sequence takes its first step
    // in this same frame. The replay appends, which leaves the stored idle items in place, and
    // passes idle as true, which arms the envelope again.
    if (envelope.running) {
        (void)envelope.update(time.world);
        if (!envelope.running) {
            if (!idle_.items.empty())
                (void)play(idle_, index, true, true, false);
            else
                (void)model_->onChannelsFinished();
        }
    }
    if (instances_.empty())
        return false;
    if (quiet)
        model_->flags |= ModelFlag::FORCE_SKINS;
    // A newer instance fading in faster than the tracker settings' reset
    // time makes the bone trackers start over from the new pose.
    const double trackerResetTime = trackerSettings().trackerResetTime;
    if (trackerResetTime > 0.0 && instances_.size() >= 2) {
        const BlenderHeader& second = instances_[1]->envelope;
        // The rate is the inverse of the fade's length: a rate of 4 is a fade of 0.25 seconds, and
        // a rate of 0 means no fade.
        const double fadeIn = second.fadeIn.rate != 0.0 ? 1.0 / second.fadeIn.rate : 0.0;
        if (fadeIn > 0.0 && fadeIn < trackerResetTime && second.running && second.weight > 0.0f)
            model_->animation.flags |= PLAYER_RESET_TRACKERS;
    }
    bool stepped = false;
    // Each instance must be updated, so the loop does not stop at the first step reported.
    for (auto& instance : instances_)
        if (instance->update(time, quiet))
            stepped = true;

    // Counts the stopped instances at the front. With stopped, stopped, running, stopped the first
    // two go and the last stays; when none runs, all go.
    size_t firstRunning = 0;
    while (firstRunning < instances_.size() && !instances_[firstRunning]->envelope.running)
        ++firstRunning;
    // Everything below the oldest running instance has faded out for good.
    while (firstRunning-- > 0)
        removeAt(0);
    return stepped;
}

bool AnimationChannel::sampleBone(int32_t bone, BoneTransform& local, BoneTransform& rootMotion,
    const BoneTransform& bind, std::span<const float> masks, uint32_t mode)
{
    // The samples are blended as differences from this untouched copy, so their order does not
    // change what each is measured against.
    const BoneTransform incoming = local;
    float sum = 0.0f;
    for (auto& instance : instances_) {
        const BlenderHeader& fade = instance->envelope;
        float weight = 0.0f;
        if (fade.running)
            weight = fade.weight;
        else if (timeIntoEnvelope(fade) < 0.0)
            continue;
        const auto mask = static_cast<size_t>(instance->maskIndex);
        // A mask index that is negative or beyond the bone's masks counts as weight 0, not as full
        // weight.
        const float boneWeight = instance->maskIndex >= 0 && mask < masks.size() ? masks[mask] : 0.0f;
        // Kept on the instance for the second pass and for phaseOf(), which therefore sees the
        // weight of the bone sampled last.
        instance->effectiveWeight = weight * boneWeight * instance->weightFactor;
        sum += instance->effectiveWeight;
    }
    // Leaves the bone exactly as it came in, and keeps the division by the sum below from dividing
    // by 0.
    if (sum == 0.0f)
        return false;

    BoneTransform blended = zeroBoneTransform();
    bool contributed = false;
    for (auto& instance : instances_) {
        const BlenderHeader& fade = instance->envelope;
        // Instances still waiting for their start take no part, even though their envelope runs.
        if (!fade.running || timeIntoEnvelope(fade) < 0.0)
            continue;
        BoneTransform sampled;
        if (!instance->sample(bone, mode, sampled, 1.0f / sum))
            continue;
        if ((mode & BONE_ROOT_MOTION) != 0) {
            // The pending motion is taken over unscaled and then zeroed, so that it moves the
            // model only once.
            addScaled(rootMotion, instance->rootRecord.pending, 1.0f);
            instance->rootRecord.pending = zeroBoneTransform();
        }
        if ((mode & BONE_ADD_BIND) != 0)
            addScaled(sampled, bind, 1.0f);
        BoneTransform delta;
        const Quaternion& s = sampled.rotation;
        const Quaternion& c = incoming.rotation;
        // A sample more than half a turn from the incoming rotation is taken
        // with the other sign, so the blend stays on the incoming side.
        delta.rotation = oppositeHemispheres(c, s) ? Quaternion {-(s.x + c.x), -(s.y + c.y), -(s.z + c.z), -(s.w + c.w)}
                                                   : Quaternion {s.x - c.x, s.y - c.y, s.z - c.z, s.w - c.w};
        delta.translation = sampled.translation - incoming.translation;
        delta.scale = sampled.scale - incoming.scale;
        // The weight is not divided by the sum: with one instance at 0.25, an incoming translation
        // of 2 and a sample of 6 give 2 + 4 * 0.25 = 3.
        addScaled(blended, delta, instance->effectiveWeight);
        contributed = true;
    }
    if (contributed) {
        local.rotation.x += blended.rotation.x;
        local.rotation.y += blended.rotation.y;
        local.rotation.z += blended.rotation.z;
        local.rotation.w += blended.rotation.w;
        local.translation += blended.translation;
    }
    // The bone leaves with unit scale, whatever scale came in or was sampled.
    local.scale = {1.0f, 1.0f, 1.0f};
    // Adding weighted differences shortens a quaternion: halfway between (0, 0, 0, 1) and (1, 0,
    // 0, 0) the length is only about 0.71.
    normalizeQuaternion(local.rotation);
    return contributed;
}

// An instance at phase 0 does not count, which leaves out a forward animation that has not moved
// yet and one with a single frame, whose phase stays 0.
bool AnimationChannel::isPlaying() const
{
    for (const auto& instance : instances_)
        if (instance->initialized() && instance->envelope.enabled() && instance->timing.phase != 0.0)
            return true;
    return false;
}

bool AnimationChannel::takeChanged()
{
    constexpr uint32_t ALWAYS_CHANGED = ModelFlag::ROOT_SKELETON | ModelFlag::HAS_CONTROLLER | ModelFlag::MAIN_CHARACTER;
    bool changed = (model_->flags & ALWAYS_CHANGED) != 0;
    // Reading clears the marks, so the loop visits all instances; one left out would report an old
    // change at the next call.
    for (auto& instance : instances_)
        if (instance->has(AnimationInstance::FLAG_CHANGED)) {
            instance->flags &= ~AnimationInstance::FLAG_CHANGED;
            changed = true;
        }
    return changed;
}

bool AnimationChannel::popAll()
{
    bool result = true;
    // A failed pop does not keep the others from being popped, and the instances stay on the
    // stack.
    for (auto& instance : instances_)
        if (instance->pushed() && !instance->pop())
            result = false;
    return result;
}

float AnimationChannel::speedOf(int32_t maskIndex) const
{
    // The oldest initialized instance with this mask index answers; 0 means that there is none, or
    // that its speed is 0.
    for (const auto& instance : instances_)
        if (instance->initialized() && instance->maskIndex == maskIndex)
            return instance->timing.speed;
    return 0.0f;
}

float AnimationChannel::directionOf(int32_t maskIndex) const
{
    for (const auto& instance : instances_)
        if (instance->initialized() && instance->maskIndex == maskIndex)
            return instance->timing.direction;
    return 0.0f;
}

float AnimationChannel::phaseOf(int32_t maskIndex) const
{
    double sum = 0.0;
    // A plain weighted sum, not divided by the weights: 0.75 at phase 0.4 and 0.25 at phase 0.8
    // give 0.3 + 0.2 = 0.5.
    for (const auto& instance : instances_)
        if (instance->initialized() && instance->maskIndex == maskIndex)
            sum += instance->effectiveWeight * instance->timing.phase;
    return static_cast<float>(sum);
}

void AnimationChannel::syncFrom(const AnimationChannel& other)
{
    // Instances are paired by position, so stacks of different size are left alone.
    if (instances_.empty() || instances_.size() != other.instances_.size())
        return;
    for (size_t i = 0; i < instances_.size(); ++i) {
        AnimationInstance* const mine = instances_[i].get();
        const AnimationInstance* const theirs = other.instances_[i].get();
        // Only a pair playing the same animation entry is matched, in clock, envelope and root
        // record; the channel's own envelope and remaining time are not touched.
        if (mine && theirs && mine->entry() && mine->entry() == theirs->entry())
            mine->copyStateFrom(*theirs);
    }
}

} // namespace kv
