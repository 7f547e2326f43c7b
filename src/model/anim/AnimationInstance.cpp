#include "model/anim/AnimationInstance.h"

#include "core/log/Logger.h"
#include "core/math/Rotation.h"
#include "core/resource/ResourceEntry.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/ModelSceneHost.h"
#include "model/anim/AnimationDataManager.h"
#include "model/anim/AnimationTrackerMapManager.h"
#include "model/anim/BoneBinding.h"
#include "model/anim/KvAnimData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

// Sound groups are named after their instance; the counter only has to keep
// live instances apart.
uint32_t nextSoundGroup = 0;

std::string boundedText(const char* text, size_t capacity) { return {text, strnlen(text, capacity)}; }

} // namespace

AnimationInstance::AnimationInstance(Model& model, ResourceEntry* entry, uint32_t initialFlags)
    : flags(initialFlags & ~(FLAG_PUSHED | FLAG_INITIALIZED)), model_(&model), entry_(entry)
{
    if (entry) {
        const std::string_view source = entry->slot().nameView();
        const size_t length = std::min(source.size(), static_cast<size_t>(MAX_NAME));
        std::memcpy(name_.data(), source.data(), length);
    }
    envelope.fadeIn.rate = 0.0;
    envelope.fadeIn.exponent = 1.0f;
    envelope.fadeOut.rate = 0.0;
    envelope.fadeOut.exponent = 1.0f;
    soundGroup_ = ++nextSoundGroup;
    if (soundGroup_ == 0)
        soundGroup_ = ++nextSoundGroup;
}

AnimationInstance::~AnimationInstance()
{
    if (initialized())
        logger().error("%sRelease before desctructor call", prefix().c_str());
    if (pushed()) {
        logger().error("%sPop before desctructor call", prefix().c_str());
        // Left in its entry's owner list, the entry would keep a dangling
        // owner and report or touch it later.
        if (entry_)
            (void)entry_->pop(*this);
    }
    boneMap_.release();
}

bool AnimationInstance::create(std::unique_ptr<AnimationInstance>& slot, Model& model, ResourceEntry& entry,
    uint32_t initialFlags)
{
    slot = std::make_unique<AnimationInstance>(model, &entry, initialFlags);
    return true;
}

std::string AnimationInstance::prefix() const
{
    const ResourceEntry* const resource = model_->resourceEntry();
    char text[512];
    std::snprintf(text, sizeof text, "Animation [%s]->[%s] (%s): ", name_.data(), model_->name().c_str(),
        resource ? resource->name() : "");
    return text;
}

const KvAnimData* AnimationInstance::data() const
{
    if (!entry_)
        return nullptr;
    ResourceSlot& slot = entry_->slot();
    if (!slot.has(SLOT_HEADER) && (slot.has(SLOT_UNAVAILABLE) || !slot.loadHeader(nullptr)))
        return nullptr;
    return AnimationDataManager::dataOf(*entry_);
}

bool AnimationInstance::initialize()
{
    if (has(FLAG_INIT_FAILED))
        return false;
    if (initialized())
        return logger().error("%sCan't initialize twice: already initialized", prefix().c_str());
    const KvAnimData* const anim = data();
    if (!anim) {
        flags |= FLAG_INIT_FAILED;
        return false;
    }
    // A model whose player keeps no skeleton has no bone to bind.
    const ModelSkeleton* const skeleton = model_->animationSkeleton;
    if (!skeleton || !bindBones(*skeleton, *anim))
        return false;
    timing.frameSpan = anim->frameCount > 1 ? static_cast<int32_t>(anim->frameCount - 1) : 0;
    timing.inverseSpan = timing.frameSpan > 0 ? 1.0 / timing.frameSpan : 0.0;
    timing.direction = has(FLAG_REVERSE) ? -1.0f : 1.0f;
    if (!anim->particleSpots.empty()) {
        flags |= FLAG_SPOTS_STARTED;
        for (const KvModelParticle& spot : anim->particleSpots) {
            GameObjectLink started;
            model_->createParticle(started, spot, model_->ownPose());
        }
    }
    flags |= FLAG_INITIALIZED;
    if (anim->events.empty())
        flags &= ~FLAG_HAS_EVENTS;
    else
        flags |= FLAG_HAS_EVENTS;
    return true;
}

void AnimationInstance::release()
{
    if (!initialized())
        return;
    if (pushed())
        (void)pop();
    if (has(FLAG_SPOTS_STARTED)) {
        if (const KvAnimData* const anim = data())
            for (const KvModelParticle& spot : anim->particleSpots)
                (void)model_->deleteParticle(boundedText(spot.name.data(), spot.name.size()));
        flags &= ~FLAG_SPOTS_STARTED;
    }
    releaseSounds();
    boneMap_.release();
    flags &= ~FLAG_INITIALIZED;
}

bool AnimationInstance::push()
{
    if (!initialized() && !initialize())
        return logger().error("%sCan't push animation on stack: Initialize first", prefix().c_str());
    if (pushed())
        return logger().error("%sCan't push animation on stack: Already registered", prefix().c_str());
    if (!entry_ || !AnimationDataManager::pushHolder(*entry_, *this))
        return false;
    flags |= FLAG_PUSHED;
    return true;
}

bool AnimationInstance::pop()
{
    if (!pushed())
        return logger().error("%sCan't pop animation from stack: Push first", prefix().c_str());
    // The mark goes first: an instance lost from the entry's list can be
    // pushed again instead of counting as pushed for ever.
    flags &= ~FLAG_PUSHED;
    return entry_ && AnimationDataManager::popHolder(*entry_, *this);
}

void AnimationInstance::resourceGone()
{
    // The entry is being deleted with the instance still in its list: the
    // list goes with it, so the instance no longer counts as in it.
    entry_ = nullptr;
    flags &= ~FLAG_PUSHED;
    ownerFlags &= ~OWNER_PUSHED;
    flags |= FLAG_INIT_FAILED;
}

void AnimationInstance::reset()
{
    timing.previousPhase = timing.phase = timing.direction > 0.0f ? 0.0 : 1.0;
    envelope.stop();
    rootRecord.clear();
    if (initialized() && pushed())
        (void)pop();
}

void AnimationInstance::applyStart()
{
    timing.direction = has(FLAG_REVERSE) ? -1.0f : 1.0f;
    timing.phase = has(FLAG_REVERSE) ? 1.0 : 0.0;
}

void AnimationInstance::setKeysFromPhase()
{
    const int32_t n = timing.frameSpan;
    if (n <= 0) {
        // A single frame has nowhere to move: it stays on its one key.
        timing.phase = 0.0;
        timing.keyA = 0;
        timing.keyB = 0;
        timing.fraction = 0.0;
        return;
    }
    timing.keyA = static_cast<int32_t>(n * timing.phase);
    timing.keyB = timing.keyA + 1;
    timing.fraction = n * (timing.phase - timing.keyA * timing.inverseSpan);
}

void AnimationInstance::advanceClock(double dt)
{
    timing.previousPhase = timing.phase;
    if (timing.frameSpan > 0) {
        double phase = timing.phase
            + timing.speed * timing.direction * timing.inverseSpan * dt * KvAnimData::FRAMES_PER_SECOND;
        if (!std::isfinite(phase))
            phase = timing.direction > 0.0f ? 0.0 : 1.0;
        if (has(FLAG_LOOP)) {
            // Whole passes wrap away at once; an exact end stays at 1.
            if (phase > 1.0)
                phase = phase - std::ceil(phase) + 1.0;
            if (phase < 0.0)
                phase -= std::floor(phase);
        } else {
            phase = std::clamp(phase, 0.0, 1.0);
        }
        timing.phase = phase;
    }
    setKeysFromPhase();
}

bool AnimationInstance::update(const CurrentTime& time, bool quiet)
{
    const float before = envelope.weight;
    (void)envelope.update(time.world);
    if (!envelope.running) {
        envelope.weight = 0.0f;
        reset();
        return true;
    }
    if (envelope.weight != before)
        flags |= FLAG_CHANGED;
    if (!initialized() && !initialize()) {
        reset();
        return false;
    }
    // The clock stands and no event is handled while the weight is 0.
    if (envelope.weight == 0.0f)
        return true;
    if (has(FLAG_TELEPORT))
        teleportToStart(time);
    if (has(FLAG_HAS_EVENTS))
        handleEvents(time, quiet);
    flags &= ~FLAG_RESTORED;
    const double phaseBefore = timing.phase;
    // The part of the frame before the envelope's start does not count.
    double dt = time.world.delta;
    if (envelope.start > 0.0)
        dt = std::min(dt, envelope.time - envelope.start);
    dt = std::max(dt, 0.0);
    bool advanced = false;
    if (timing.keyA < 0 || timing.keyB < 0) {
        advanceClock(dt);
        advanced = true;
    }
    if (!rootRecord.hasKeys()) {
        rootRecord.keyA = timing.keyA;
        rootRecord.keyB = timing.keyB;
        rootRecord.fraction = timing.fraction;
    }
    if (!advanced)
        advanceClock(dt);
    if (timing.phase != phaseBefore)
        flags |= FLAG_CHANGED;
    return true;
}

bool AnimationInstance::rebindBones()
{
    const KvAnimData* const anim = data();
    const ModelSkeleton* const skeleton = model_->animationSkeleton;
    return anim && skeleton && bindBones(*skeleton, *anim);
}

bool AnimationInstance::bindBones(const ModelSkeleton& skeleton, const KvAnimData& anim)
{
    // The model's tracker map masks the bones; a model outside a game's
    // scene has none and goes by the weights its skeleton keeps.
    ModelSceneHost* const host = model_->sceneHost();
    AnimationTrackerMapManager* const maps = host ? host->trackerMaps() : nullptr;
    if (!maps)
        return bindInstanceBones(skeleton, anim, boneMap_, maskIndex, model_->name());
    std::string mapName;
    const std::string modelName = model_->modelDataName();
    const AnimationMapData* const map = chooseTrackerMap(*maps, modelName, mapName);
    return bindInstanceBones(skeleton, anim, boneMap_, maskIndex, model_->name(),
        trackerMapMasks(map, modelName, mapName));
}

void AnimationInstance::teleportToStart(const CurrentTime& time)
{
    const KvAnimData* const anim = data();
    if (!anim)
        return;
    flags &= ~FLAG_TELEPORT;
    PoseMatrix start;
    if (anim->rootPose(start, true))
        (void)model_->teleport(start, time);
}

bool AnimationInstance::testBit(const uint64_t& word, int32_t bit) const
{
    if (bit < 0 || bit >= EVENT_BITS) {
        logger().error("Can't set bit %i: out of data range [0..%i]", bit, EVENT_WORD_BITS);
        return false;
    }
    return (word >> bit & 1u) != 0;
}

void AnimationInstance::setBit(uint64_t& word, int32_t bit, bool on) const
{
    if (bit < 0 || bit >= EVENT_BITS) {
        logger().error("Can't set bit %i: out of data range", bit);
        return;
    }
    const uint64_t mask = uint64_t {1} << bit;
    word = on ? word | mask : word & ~mask;
}

void AnimationInstance::handleEvents(const CurrentTime& time, bool quiet)
{
    const KvAnimData* const anim = data();
    if (!anim)
        return;
    const int32_t n = timing.frameSpan;
    const auto a = static_cast<int32_t>(n * timing.previousPhase);
    const auto b = static_cast<int32_t>(n * timing.phase);
    // b < a: the clock wrapped (or runs backwards), everything from a on counts.
    const auto crossed = [a, b](int32_t frame) { return frame >= a && (frame <= b || b < a); };
    const bool fire = !quiet && envelope.running && envelope.weight > WEIGHT_TO_FIRE;
    const int32_t count = static_cast<int32_t>(std::min<size_t>(anim->events.size(), INT32_MAX));
    for (int32_t i = 0; i < count; ++i) {
        const AnimEvent& event = anim->events[static_cast<size_t>(i)];
        bool enter = crossed(event.fromFrame);
        bool leave = crossed(event.toFrame);
        if (fire) {
            if (testBit(enteredBits, i)) {
                setBit(enteredBits, i, false);
                enter = true;
            }
            if (testBit(leftBits, i)) {
                setBit(leftBits, i, false);
                leave = true;
            }
            const std::string text = boundedText(event.text.data(), event.text.size());
            if (enter && !testBit(firedBits, i)) {
                model_->onAnimationEvent(*this, text.c_str(), time, false, true);
                setBit(firedBits, i, true);
            }
            if (leave && testBit(firedBits, i)) {
                model_->onAnimationEvent(*this, text.c_str(), time, true, true);
                setBit(firedBits, i, false);
            }
        } else {
            // Remembered for the next update that fires. A leave keeps an
            // entry not yet delivered: a window crossed whole while the
            // instance is quiet or faded low (one long frame is enough) still
            // reaches the model, entry then exit; a fired entry ignores it.
            if (enter) {
                setBit(leftBits, i, false);
                setBit(enteredBits, i, true);
            }
            if (leave)
                setBit(leftBits, i, true);
        }
    }
    if (!has(FLAG_SOUND_PLAYED))
        return;
    constexpr uint64_t SOUND = uint64_t {1} << SOUND_BIT;
    bool end = crossed(n);
    bool start = crossed(0);
    if ((enteredBits & SOUND) != 0) {
        enteredBits &= ~SOUND;
        end = true;
    }
    if ((leftBits & SOUND) != 0) {
        leftBits &= ~SOUND;
        start = true;
    }
    if (end && (firedBits & SOUND) == 0) {
        model_->onAnimationEvent(*this, "release_sounds", time, false, true);
        firedBits |= SOUND;
    }
    if (start && (firedBits & SOUND) != 0) {
        model_->onAnimationEvent(*this, "release_sounds", time, true, true);
        firedBits &= ~SOUND;
    }
}

// The model plays an event's sound in the instance's sound group; the mark
// tells the release that there is a group to stop.
void AnimationInstance::playEventSound(const AnimationSoundRequest& request)
{
    (void)request;
    flags |= FLAG_SOUND_PLAYED;
}

// The group's sounds stop with the instance's "release_sounds" event and with
// its release: a looping event sound would otherwise play on after the
// animation, and a later instance at the same address would take it over.
void AnimationInstance::releaseSounds()
{
    if (has(FLAG_HAS_EVENTS) && has(FLAG_SOUND_PLAYED)) {
        flags &= ~FLAG_SOUND_PLAYED;
        if (model_)
            model_->stopEventSounds(*this);
    }
}

void AnimationInstance::copyStateFrom(const AnimationInstance& other)
{
    timing = other.timing;
    envelope = other.envelope;
    rootRecord = other.rootRecord;
}

} // namespace kv
