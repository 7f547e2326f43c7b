// The animation of characters: a 60-bone skeleton (ten chains of six bones,
// every fifth bone with morph targets) with a walk playing on its body
// channel, advanced and posed in full with detail, the face's morph weights
// running; the pose alone with two body instances blending and the face
// channel playing; and the advance of a crowd of a hundred such characters,
// three instances each.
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
#include <utility>
#include <vector>

namespace kv {
namespace {

constexpr int32_t BONES = 60;
constexpr int32_t CHAIN = 6;
constexpr int32_t FRAMES = 30;
constexpr int32_t FACE_MASK = 3;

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

// Every bone swings about z and bobs, keyed on every frame; `amplitude`
// makes the animations differ.
std::unique_ptr<KvAnimData> makeSwing(float amplitude)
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
                const float half = amplitude * std::sin(static_cast<float>(f) * 0.2f);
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

class AnimatedScene final : public NullModelSceneHost {
public:
    explicit AnimatedScene(AnimationDataManager& manager) : manager_(manager) {}
    AnimationDataManager* animations() override { return &manager_; }

private:
    AnimationDataManager& manager_;
};

// The animation manager with "walk", "idle" and "look" loaded, and the
// scene that offers it to the models.
class BenchAnimations {
public:
    BenchAnimations()
    {
        const std::pair<const char*, float> animations[] = {{"walk", 0.2f}, {"idle", 0.05f}, {"look", 0.4f}};
        for (const auto& [name, amplitude] : animations) {
            ResourceEntry* entry = manager.findOrCreate(name, false);
            if (!entry)
                return;
            entry->slot().setData(makeSwing(amplitude));
            entry->slot().clearFlags(SLOT_UNAVAILABLE);
            entry->slot().setFlags(SLOT_HEADER | SLOT_DATA);
        }
        ready = true;
    }

    // Plays the texts on the body channel (mask index 0) and the face
    // channel (mask index 3); false when either does not play.
    bool play(Model& model, const char* body, const char* face)
    {
        AnimationSequence sequence;
        if (!AnimationSequence::parse(sequence, body, manager) ||
            !model.animation.channels[0].play(sequence, 0, false, false, false))
            return false;
        if (face) {
            AnimationSequence faceSequence;
            if (!AnimationSequence::parse(faceSequence, face, manager) ||
                !model.animation.channels[1].play(faceSequence, 3, false, false, false))
                return false;
        }
        model.animation.flags |= ModelAnimation::FLAG_CHANNELS_ACTIVE;
        return true;
    }

    ScopedLogger quiet;
    PathTable paths;
    ResourceDB database {paths};
    SpinLock loadingLock {5};
    TimeCore clocks;
    ResourceContext context {database, loadingLock, clocks};
    AnimationDataManager manager {context};
    AnimatedScene scene {manager};
    bool ready = false;
};

// A character in view with the skeleton of `mesh` and its morph weights set;
// its last chain is its face, which the face channel drives and the body
// leaves alone.
std::unique_ptr<Model> makeCharacter(const char* name, const KvMesh& mesh, AnimatedScene& scene)
{
    auto model = std::make_unique<Model>(name, PoseMatrix::identity());
    model->setSceneHost(&scene);
    for (int32_t i = 0; i < BONES; ++i)
        (void)model->animation.skeleton.addBone(i, mesh);
    for (int32_t i = BONES - CHAIN; i < BONES; ++i)
        model->animation.skeleton.bones[static_cast<size_t>(i)].channelMasks[FACE_MASK] = 1.0f;
    model->animation.rebind();
    model->flags |= ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
    model->animation.skeleton.morphWeights = {0.3f, 0.0f, -0.2f, 0.0f, 0.5f, 0.0f, 0.0f, 0.1f};
    return model;
}

CurrentTime frameStep()
{
    CurrentTime step;
    step.world.delta = 1.0 / 60.0;
    step.game.delta = 1.0 / 60.0;
    return step;
}

void BM_ModelAnimationSixtyBones(benchmark::State& state)
{
    BenchAnimations animations;
    KvMesh mesh;
    fillCharacter(mesh);
    const std::unique_ptr<Model> model = makeCharacter("hero", mesh, animations.scene);
    if (!animations.ready || !animations.play(*model, "[walk]", nullptr)) {
        state.SkipWithError("the walk does not play");
        return;
    }
    const CurrentTime step = frameStep();
    for (auto _ : state) {
        model->animation.advance(step, false);
        model->animation.buildPose(step, false, true);
        benchmark::DoNotOptimize(model->animation.skeleton.bones.back().matrix);
    }
    state.SetItemsProcessed(state.iterations() * BONES);
    model->animation.release();
}
BENCHMARK(BM_ModelAnimationSixtyBones);

// The pose alone: every bone blends two body instances (a walk mixed with
// an idle) and the face channel's look over them.
void BM_ModelPoseTwoBodyInstancesAndFace(benchmark::State& state)
{
    BenchAnimations animations;
    KvMesh mesh;
    fillCharacter(mesh);
    const std::unique_ptr<Model> model = makeCharacter("hero", mesh, animations.scene);
    if (!animations.ready || !animations.play(*model, "[walk x100000] &0.4[idle x100000]", "[look x100000]")) {
        state.SkipWithError("the animations do not play");
        return;
    }
    const CurrentTime step = frameStep();
    model->animation.advance(step, false);
    if (model->animation.channels[0].count() != 2 || model->animation.channels[1].count() != 1) {
        state.SkipWithError("the channels do not run two and one instances");
        return;
    }
    // A pose asked for on every frame is built even when nothing advanced.
    model->flags |= ModelFlag::ALWAYS_ANIMATE;
    for (auto _ : state) {
        model->animation.buildPose(step, false, true);
        benchmark::DoNotOptimize(model->animation.skeleton.bones.back().matrix);
    }
    state.SetItemsProcessed(state.iterations() * BONES);
    model->animation.release();
}
BENCHMARK(BM_ModelPoseTwoBodyInstancesAndFace);

// The advance alone of a hundred characters, each with three instances
// running (two on the body, one on the face): the phases, blends and fades
// a crowd's frame costs before any pose is built.
void BM_ModelAnimationAdvanceHundredModels(benchmark::State& state)
{
    constexpr int32_t MODELS = 100;
    BenchAnimations animations;
    KvMesh mesh;
    fillCharacter(mesh);
    std::vector<std::unique_ptr<Model>> crowd;
    for (int32_t i = 0; i < MODELS && animations.ready; ++i) {
        const std::string name = "npc" + std::to_string(i);
        crowd.push_back(makeCharacter(name.c_str(), mesh, animations.scene));
        if (!animations.play(*crowd.back(), "[x* walk x100000] &0.3[x* idle x100000]", "[x* look x100000]")) {
            state.SkipWithError("the animations do not play");
            return;
        }
    }
    if (crowd.size() != static_cast<size_t>(MODELS) || crowd.front()->animation.channels[1].count() != 1) {
        state.SkipWithError("no animations");
        return;
    }
    const CurrentTime step = frameStep();
    for (auto _ : state) {
        for (const std::unique_ptr<Model>& model : crowd)
            model->animation.advance(step, false);
        benchmark::DoNotOptimize(crowd.back()->animation.channels[0].count());
    }
    const int32_t instances = crowd.front()->animation.channels[0].count() + crowd.front()->animation.channels[1].count();
    state.counters["instances"] = static_cast<double>(instances);
    state.SetItemsProcessed(state.iterations() * MODELS);
    for (const std::unique_ptr<Model>& model : crowd)
        model->animation.release();
}
BENCHMARK(BM_ModelAnimationAdvanceHundredModels);

} // namespace
} // namespace kv
