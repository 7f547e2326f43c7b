// One animation playing on one model: its own clock over the animation's
// frames, its fade envelope, the map from the model's skeleton bones to the
// animation's tracks, the state of the animation's timed events and the
// record through which its root bone moves the model.
//
// The channel that owns it creates, schedules and blends it; the instance
// is an owner of its animation entry while its model stands in a scene, so
// the animation's data stays loaded. The timing block and the root record
// are fixed records of the channel's save record.
#pragma once

#include "core/container/DynArray.h"
#include "core/math/Vector3.h"
#include "core/resource/ResourceOwner.h"
#include "core/util/BlenderHeader.h"
#include "model/data/BoneTransform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace kv {

class AnimationDataManager;
class CurrentTime;
class DataStream;
class KvAnimData;
class Model;
class ResourceEntry;
struct ModelSkeleton;

// The clock: phases in 0..1 over the frame span n = frame count - 1, and the
// key pair the phase falls between.
struct AnimationTiming {
    double previousPhase = 0.0;
    double phase = 0.0;
    float direction = 1.0f;
    float speed = 1.0f;
    int32_t frameSpan = 0;
    uint32_t padding = 0;
    double inverseSpan = 0.0;
    int32_t keyA = -1;
    int32_t keyB = -1;
    double fraction = 0.0;
};
static_assert(sizeof(AnimationTiming) == 56 && std::is_standard_layout_v<AnimationTiming>);

// A transform of all zeros: the start of a sum of weighted deltas.
constexpr BoneTransform zeroBoneTransform() { return {{0.0f, 0.0f, 0.0f, 0.0f}, {}, {}}; }

// How the root bone moved since the last sample: the key pair it was last
// sampled at, that sample, and the motion not yet handed to the model.
struct AnimationRootRecord {
    uint8_t valid = 0;
    std::array<uint8_t, 3> padding {};
    float lastWeight = 0.0f;
    int32_t keyA = -1;
    int32_t keyB = -1;
    double fraction = 0.0;
    BoneTransform previous = zeroBoneTransform();
    BoneTransform pending = zeroBoneTransform();

    bool hasKeys() const { return keyA >= 0 && keyB >= 0; }
    void clear() { *this = AnimationRootRecord {}; }
};
static_assert(sizeof(AnimationRootRecord) == 104 && std::is_standard_layout_v<AnimationRootRecord>);

// What an animation event asks to be played: a named sound at a place.
struct AnimationSoundRequest {
    std::string sound;
    Vector3 position;
};

class AnimationInstance final : public ResourceOwner {
public:
    static constexpr uint32_t FLAG_LOOP = 0x1;
    static constexpr uint32_t FLAG_REVERSE = 0x8;
    static constexpr uint32_t FLAG_CHANGED = 0x20;
    static constexpr uint32_t FLAG_PUSHED = 0x200;
    static constexpr uint32_t FLAG_INITIALIZED = 0x400;
    static constexpr uint32_t FLAG_RESTORED = 0x800;
    static constexpr uint32_t FLAG_TELEPORT = 0x2000;
    static constexpr uint32_t FLAG_HAS_EVENTS = 0x100000;
    static constexpr uint32_t FLAG_SPOTS_STARTED = 0x200000;
    static constexpr uint32_t FLAG_SOUND_PLAYED = 0x400000;
    static constexpr uint32_t FLAG_INIT_FAILED = 0x800000;

    // sample() mode bits, as the channel passes them.
    static constexpr uint32_t SAMPLE_ADD_BIND = 0x1;
    static constexpr uint32_t SAMPLE_ROOT_MOTION = 0x2;
    static constexpr uint32_t SAMPLE_DISCARD = 0x4;

    // Events 0..62 keep their state in the event words; bit 63 belongs to
    // the sounds' "release_sounds" pseudo-event, so later events have none.
    static constexpr int32_t EVENT_BITS = 63;
    // The event words' width, as the out-of-range message names it.
    static constexpr int32_t EVENT_WORD_BITS = 64;
    static constexpr int32_t SOUND_BIT = 63;
    static constexpr int32_t MAX_NAME = 127;
    static constexpr float WEIGHT_TO_FIRE = 0.7f;

    // The entry may be null only for the placeholder a save reader fills to
    // stay in step with its stream.
    AnimationInstance(Model& model, ResourceEntry* entry, uint32_t flags);
    ~AnimationInstance() override;
    AnimationInstance(const AnimationInstance&) = delete;
    AnimationInstance& operator=(const AnimationInstance&) = delete;

    static bool create(std::unique_ptr<AnimationInstance>& slot, Model& model, ResourceEntry& entry, uint32_t flags);

    bool initialize();
    void release();
    bool push();
    bool pop();
    // Back to the start of its direction with the envelope stopped and the
    // root record cleared; out of its entry when it was in.
    void reset();
    // Direction from the reverse flag, phase at that direction's start.
    void applyStart();
    // The clock, the events and the envelope for one frame; false when the
    // instance cannot be initialized.
    bool update(const CurrentTime& time, bool quiet);
    // Bone `bone` of the skeleton at the current phase into out; false when
    // the animation does not drive that bone.
    bool sample(int32_t bone, uint32_t mode, BoneTransform& out, float factor);
    void playEventSound(const AnimationSoundRequest& request);
    void releaseSounds();
    void copyStateFrom(const AnimationInstance& other);

    // The instance record: bytes or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // One record into `slot`: nothing for an empty name; a record whose
    // animation cannot be had is read past. Bytes or negative.
    [[nodiscard]] static int32_t read(DataStream& stream, Model& model, std::unique_ptr<AnimationInstance>& slot);

    const char* resourceOwnerName() const override { return name_.data(); }
    void resourceGone() override;

    std::string_view name() const { return name_.data(); }
    ResourceEntry* entry() const { return entry_; }
    Model& model() const { return *model_; }
    bool has(uint32_t bits) const { return (flags & bits) != 0; }
    bool initialized() const { return has(FLAG_INITIALIZED); }
    bool pushed() const { return has(FLAG_PUSHED); }
    // The animation data, its header loaded on demand; null when the entry
    // is unavailable or its load failed.
    const KvAnimData* data() const;
    const DynArray<int32_t>& boneMap() const { return boneMap_; }
    // Maps the model's skeleton to the animation's tracks again, after the
    // skeleton gained or lost bones; false when the data or the skeleton is
    // missing or no bone was bound.
    bool rebindBones();
    // The event label: unique among live instances, named "%08X".
    uint32_t soundGroup() const { return soundGroup_; }

    float effectiveWeight = 0.0f;
    float weightFactor = 1.0f;
    AnimationTiming timing;
    BlenderHeader envelope;
    int32_t maskIndex = 0;
    uint32_t flags = 0;
    uint64_t enteredBits = 0;
    uint64_t leftBits = 0;
    uint64_t firedBits = 0;
    AnimationRootRecord rootRecord;

private:
    // "Animation [%s]->[%s] (%s): " filled for this instance.
    std::string prefix() const;
    void advanceClock(double dt);
    void setKeysFromPhase();
    void handleEvents(const CurrentTime& time, bool quiet);
    void teleportToStart(const CurrentTime& time);
    bool bindBones(const ModelSkeleton& skeleton, const KvAnimData& anim);
    bool testBit(const uint64_t& word, int32_t bit) const;
    void setBit(uint64_t& word, int32_t bit, bool on) const;
    // The body of the instance record after the name.
    [[nodiscard]] int32_t readBody(DataStream& stream);
    void rootMotion(const KvAnimData& data, int32_t track, const BoneTransform& current);

    Model* model_;
    ResourceEntry* entry_;
    std::array<char, MAX_NAME + 1> name_ {};
    DynArray<int32_t> boneMap_;
    uint32_t soundGroup_ = 0;
};

// Track `track` at frame `frame` into out, which starts from the identity
// transform; a component without keys keeps its identity value. False for a
// track outside the data.
bool sampleTrackKeys(int32_t frame, int32_t track, BoneTransform& out, const KvAnimData& data);
// The track between two keys: translation and scale linear, rotation along
// the shorter arc.
bool sampleTrackBetween(int32_t keyA, int32_t keyB, double fraction, int32_t track, BoneTransform& out,
    const KvAnimData& data);
// Whether two rotations lie more than half a turn apart (their blend then
// takes the other sign of one of them); the cosine is clamped first.
bool oppositeHemispheres(const Quaternion& a, const Quaternion& b);

} // namespace kv
