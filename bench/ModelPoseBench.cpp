// The animation of a character: a 60-bone skeleton (ten chains of six
// bones, every fifth bone with morph targets) with a walk playing on its body
// channel, advanced and posed in full with detail, the face's morph weights
// running.
#include "BenchModelScene.h"

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceEntry.h"
#include "core/thread/SpinLock.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "model/Model.h"
#include "model/anim/AnimationDataManager.h"
#include "model/anim/AnimationSequence.h"
#include "model/data/KvMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace kv {
namespace {

constexpr int32_t BONES = 60;
constexpr int32_t CHAIN = 6;
constexpr int32_t FRAMES = 30;

std::string boneName(int32_t i)
{
    return "bone" + std::to_string(100 + i);
}

void fillCharacter(KvMesh& mesh)
{
    for (int32_t i = 0; i < BONES; ++i) {
        MeshBone bone;
        bone.name = boneName(i);
        if (i > 0)
            bone.parent = static_cast<uint8_t>(i % CHAIN == 0 ? 1 : i);
        bone.bind.translation = {0.0f, 0.1f, 0.01f * static_cast<float>(i)};
        bone.bind.rotation = {0.0f, 0.0f, 0.0998f, 0.995f};
        if (i % 5 == 4) {
            bone.morphSet = static_cast<uint8_t>(mesh.morphSets.size() + 1);
            BoneMorphTargets targets;
            for (BoneTransform& t : targets.targets)
                t.translation = {0.01f, 0.1f, 0.0f};
            mesh.morphSets.push_back(targets);
        }
        mesh.bones.push_back(bone);
    }
}

// Every bone swings about z and bobs, keyed on every frame.
std::unique_ptr<KvAnimData> makeWalk()
{
    auto data = std::make_unique<KvAnimData>();
    data->frameCount = FRAMES;
    data->flags = KvAnimData::ANIM_LOOP;
    for (int32_t b = 0; b < BONES; ++b) {
        AnimBoneTrack track;
        const std::string name = boneName(b);
        std::memcpy(track.name.data(), name.data(), name.size());
        track.firstFrame = 0;
        track.lastFrame = FRAMES - 1;
        for (int32_t c = 0; c < AnimBoneTrack::TRACK_CHANNEL_COUNT; ++c) {
            AnimKeyChannel& channel = track.channels[static_cast<size_t>(c)];
            channel.firstKey = static_cast<int32_t>(data->keys.size());
            for (int32_t f = 0; f < FRAMES; ++f) {
                const float half = 0.2f * std::sin(static_cast<float>(f) * 0.2f);
                const float values[] = {0.0f, 0.1f + 0.01f * half, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f,
                    std::sin(half), std::cos(half)};
                data->keys.push_back(values[c]);
            }
            channel.lastKey = static_cast<int32_t>(data->keys.size()) - 1;
        }
        data->tracks.push_back(track);
    }
    std::sort(data->tracks.begin(), data->tracks.end(),
        [](const AnimBoneTrack& a, const AnimBoneTrack& b) { return a.nameView() < b.nameView(); });
    return data;
}

class AnimatedScene final : public bench::NullModelScene {
public:
    explicit AnimatedScene(AnimationDataManager& manager) : manager_(manager) {}
    AnimationDataManager* animations() override { return &manager_; }

private:
    AnimationDataManager& manager_;
};

void BM_ModelAnimationSixtyBones(benchmark::State& state)
{
    ScopedLogger quiet;
    PathTable paths;
    ResourceDB database {paths};
    SpinLock loadingLock {5};
    TimeCore clocks;
    ResourceContext context {database, loadingLock, clocks};
    AnimationDataManager manager {context};
    ResourceEntry* walk = manager.findOrCreate("walk", false);
    if (!walk) {
        state.SkipWithError("no animation entry");
        return;
    }
    walk->slot().setData(makeWalk());
    walk->slot().clearFlags(SLOT_UNAVAILABLE);
    walk->slot().setFlags(SLOT_HEADER | SLOT_DATA);
    AnimatedScene scene {manager};

    KvMesh mesh;
    fillCharacter(mesh);
    Model model("hero", PoseMatrix::identity());
    model.setSceneHost(&scene);
    for (int32_t i = 0; i < BONES; ++i)
        (void)model.animation.skeleton.addBone(i, mesh);
    model.animation.rebind();
    model.flags |= ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
    model.animation.skeleton.morphWeights = {0.3f, 0.0f, -0.2f, 0.0f, 0.5f, 0.0f, 0.0f, 0.1f};
    AnimationSequence sequence;
    if (!AnimationSequence::parse(sequence, "[walk]", manager) ||
        !model.animation.channels[0].play(sequence, 0, false, false, false)) {
        state.SkipWithError("the walk does not play");
        return;
    }
    model.animation.flags |= ModelAnimation::FLAG_CHANNELS_ACTIVE;
    CurrentTime step;
    step.world.delta = 1.0 / 60.0;
    step.game.delta = 1.0 / 60.0;
    for (auto _ : state) {
        model.animation.advance(step, false);
        model.animation.buildPose(step, false, true);
        benchmark::DoNotOptimize(model.animation.skeleton.bones.back().matrix);
    }
    state.SetItemsProcessed(state.iterations() * BONES);
    model.animation.release();
}
BENCHMARK(BM_ModelAnimationSixtyBones);

} // namespace
} // namespace kv
