// One layer of a model's animation (the body or the face). It plays parsed
// sequences: every item becomes an animation instance on the channel's
// stack, scheduled after the one before it with cross-fades, and a sequence
// marked idle is kept and replayed whenever the channel runs out. Each frame
// it advances its instances and drops those that faded out below a running
// one; for each bone it blends the samples of its running instances into the
// bone's local transform and collects the root bone's motion.
#pragma once

#include "core/util/BlenderHeader.h"
#include "model/anim/AnimationInstance.h"
#include "model/anim/AnimationSequence.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace kv {

class CurrentTime;
class DataStream;
class Model;

class AnimationChannel {
public:
    // sampleBone() mode bits.
    static constexpr uint32_t BONE_ADD_BIND = AnimationInstance::SAMPLE_ADD_BIND;
    static constexpr uint32_t BONE_ROOT_MOTION = AnimationInstance::SAMPLE_ROOT_MOTION;
    static constexpr uint32_t BONE_DISCARD = AnimationInstance::SAMPLE_DISCARD;
    // The player's flag that asks its bone trackers to start over.
    static constexpr uint32_t PLAYER_RESET_TRACKERS = 0x20;

    explicit AnimationChannel(Model& model) : model_(&model) {}
    ~AnimationChannel();
    AnimationChannel(const AnimationChannel&) = delete;
    AnimationChannel& operator=(const AnimationChannel&) = delete;

    bool play(const AnimationSequence& sequence, int32_t maskIndex, bool idle, bool append, bool keep);
    bool pushItem(const AnimationSequenceItem& item, const AnimationSequenceItem* next, bool first, int32_t maskIndex,
        bool idle, bool keep);
    bool createInstance(std::unique_ptr<AnimationInstance>& slot, std::string_view name, float speed, float phase,
        uint32_t instanceFlags, int32_t maskIndex);
    // True when some instance reported an update step.
    bool advance(const CurrentTime& time, bool quiet);
    // Blends the running instances' samples of the bone into `local`; the
    // root bone's motion goes to `rootMotion`. `masks` are the bone's
    // weights per mask index. True when some instance contributed.
    bool sampleBone(int32_t bone, BoneTransform& local, BoneTransform& rootMotion, const BoneTransform& bind,
        std::span<const float> masks, uint32_t mode);

    bool isPlaying() const;
    bool takeChanged();
    bool popAll();
    float speedOf(int32_t maskIndex) const;
    float directionOf(int32_t maskIndex) const;
    float phaseOf(int32_t maskIndex) const;
    void syncFrom(const AnimationChannel& other);

    // The channel's part of the model's save record: bytes or the first
    // negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);
    // No instances, no idle sequence, nothing remaining.
    void clear();

    int32_t count() const { return static_cast<int32_t>(instances_.size()); }
    AnimationInstance* instance(int32_t i) const { return instances_[static_cast<size_t>(i)].get(); }
    const AnimationSequence& idleSequence() const { return idle_; }

    // Seconds left of the sequence being played.
    double remaining = 0.0;
    // Times the end of a sequence after which the idle sequence is replayed.
    BlenderHeader envelope;
    // The idle sequence's mask index; -1 when none was set.
    int32_t index = -1;
    // A newer instance fading in faster than this (seconds) makes the bone
    // trackers start over; 0 turns that off. The tracker settings give it.
    double trackerResetTime = 0.0;

private:
    // Reset, released and gone; the ones above move down.
    void removeAt(size_t position);

    Model* model_;
    AnimationSequence idle_;
    std::vector<std::unique_ptr<AnimationInstance>> instances_;
};

} // namespace kv
