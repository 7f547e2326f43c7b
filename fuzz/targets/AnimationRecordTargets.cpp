// The animation instance and channel records of saved games, read into a
// model whose scene knows a few animations. A record the reader takes writes
// again, and that record reads back to the same bytes; a record it refuses
// leaves nothing half-read behind.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "model/Model.h"
#include "model/NullModelSceneHost.h"
#include "model/anim/AnimationChannel.h"
#include "model/anim/AnimationDataManager.h"
#include "model/anim/AnimationInstance.h"
#include "model/anim/AnimationSequence.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace kv::fuzz {

namespace {

// A scene that makes, lights and shows nothing and knows a looping walk,
// a limp and a one-frame pose, whose headers are made in memory, each with
// a track of the model's one bone.
class AnimationRecordScene final : public NullModelSceneHost {
public:
    AnimationRecordScene()
    {
        add("walk", 26, true);
        add("limp", 11, false);
        add("pose", 1, false);
    }

    AnimationDataManager* animations() override { return &animations_; }

private:
    void add(std::string_view name, uint32_t frameCount, bool loops)
    {
        ResourceEntry* const entry = animations_.findOrCreate(name, false);
        auto data = std::make_unique<KvAnimData>();
        data->frameCount = frameCount;
        data->flags = loops ? KvAnimData::ANIM_LOOP : 0u;
        // One keyless track of the model's one bone, so that a channel binds it.
        AnimBoneTrack& track = data->tracks.emplace_back();
        std::memcpy(track.name.data(), "bip01", sizeof "bip01");
        track.lastFrame = static_cast<int32_t>(frameCount) - 1;
        entry->slot().setData(std::move(data));
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        entry->slot().setFlags(SLOT_HEADER);
    }

    PathTable paths_;
    ResourceDB database_{paths_};
    SpinLock loadingLock_{5};
    TimeCore clocks_;
    ResourceContext context_{database_, loadingLock_, clocks_};
    AnimationDataManager animations_{context_};
};

// The scene outlives its model, whose instances hold its entries.
struct AnimationRecordModel {
    AnimationRecordScene scene;
    Model model{"keeper", PoseMatrix::identity()};

    AnimationRecordModel()
    {
        model.setSceneHost(&scene);
        model.addBone("bip01", PoseMatrix::identity());
    }
};

bool sameRecordBytes(MemoryStream& a, MemoryStream& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0;
}

std::unique_ptr<AnimationInstance> recordInstanceOf(Model& model, const char* name)
{
    ModelSceneHost* const host = model.sceneHost();
    ResourceEntry* const entry = host->animations()->findOrCreate(name, true);
    std::unique_ptr<AnimationInstance> made;
    if (!entry || !AnimationInstance::create(made, model, *entry, 0))
        return nullptr;
    return made;
}

// A walk caught mid-stride: its clock between two keys, half blended in,
// two events fired and a root record carried over the loop.
void fillWalk(AnimationInstance& walk)
{
    walk.timing.previousPhase = 0.36;
    walk.timing.phase = 0.4;
    walk.timing.direction = 1.0f;
    walk.timing.speed = 1.5f;
    walk.timing.frameSpan = 25;
    walk.timing.inverseSpan = 1.0 / 25.0;
    walk.timing.keyA = 10;
    walk.timing.keyB = 11;
    walk.timing.fraction = 0.0;
    walk.envelope.weight = 0.5f;
    walk.envelope.running = true;
    walk.maskIndex = 1;
    walk.firedBits = 0x5;
    walk.rootRecord.valid = 1;
    walk.rootRecord.lastWeight = 0.5f;
    walk.rootRecord.keyA = 9;
    walk.rootRecord.keyB = 10;
    walk.weightFactor = 0.75f;
}

} // namespace

void fuzzAnimationInstanceRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    AnimationRecordModel first;
    std::unique_ptr<AnimationInstance> read;
    if (AnimationInstance::read(stream, first.model, read) < 0) {
        if (read)
            __builtin_trap();
        return;
    }
    if (!read)
        return;
    if (read->name().size() > AnimationInstance::MAX_NAME || read->pushed())
        __builtin_trap();
    MemoryStream written;
    if (read->write(written) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    AnimationRecordModel second;
    std::unique_ptr<AnimationInstance> again;
    if (AnimationInstance::read(written, second.model, again) != written.size() || !again)
        __builtin_trap();
    MemoryStream rewritten;
    if (again->write(rewritten) < 0 || !sameRecordBytes(rewritten, written))
        __builtin_trap();
}

void fuzzAnimationChannelRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    AnimationRecordModel first;
    AnimationChannel channel(first.model);
    if (channel.read(stream) < 0) {
        if (channel.count() != 0)
            __builtin_trap();
        return;
    }
    for (int32_t i = 0; i < channel.count(); ++i)
        if (!channel.instance(i) || channel.instance(i)->pushed())
            __builtin_trap();
    MemoryStream written;
    if (channel.write(written) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    AnimationRecordModel second;
    AnimationChannel again(second.model);
    if (again.read(written) != written.size() || again.count() != channel.count())
        __builtin_trap();
    MemoryStream rewritten;
    if (again.write(rewritten) < 0 || !sameRecordBytes(rewritten, written))
        __builtin_trap();
}

int32_t writeAnimationInstanceSeed(DataStream& out)
{
    AnimationRecordModel keeper;
    std::unique_ptr<AnimationInstance> walk = recordInstanceOf(keeper.model, "walk");
    if (!walk)
        return -1;
    fillWalk(*walk);
    return walk->write(out);
}

int32_t writeAnimationChannelSeed(DataStream& out)
{
    AnimationRecordModel keeper;
    AnimationChannel channel(keeper.model);
    AnimationSequence idle;
    AnimationSequence walk;
    if (!AnimationSequence::parse(idle, "[limp] [walk] &", *keeper.scene.animations()))
        return -1;
    if (!AnimationSequence::parse(walk, "[walk] &0.3[limp]", *keeper.scene.animations()))
        return -1;
    if (!channel.play(idle, 0, true, false, false))
        return -1;
    if (!channel.play(walk, 0, false, false, false) || channel.count() == 0)
        return -1;
    for (int32_t i = 0; i < channel.count(); ++i)
        fillWalk(*channel.instance(i));
    channel.remaining = 0.8;
    return channel.write(out);
}

} // namespace kv::fuzz
