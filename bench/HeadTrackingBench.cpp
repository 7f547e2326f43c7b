// One frame of head tracking for a crowded scene: 20 characters, each
// choosing its look target and turning its six tracked bones (three spine
// bones, the head and both eyes) toward it, with the hands checked per bone.
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/anim/AnimationMapData.h"
#include "model/anim/ModelAnimation.h"
#include "model/data/KvMesh.h"
#include "model/anim/BoneTracker.h"
#include "model/anim/HeadTracker.h"
#include "model/anim/ModelSkeleton.h"
#include "model/anim/TrackerSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace kv {
namespace {

// Two benchmarks time the tracking of a 20-character crowd at two levels. The first calls the head
// tracker and the bone trackers directly on hand-made skeletons, with a stub world answering the
// look-target queries. The second builds models from a small mesh and times their whole pose pass,
// with look targets set beforehand. Both build the crowd outside the timed loop, move time on by
// 0.04 per iteration and count characters as items.
constexpr int32_t CHARACTERS = 20;

// Every character sees the same speaker a few steps away.
struct CrowdWorld final : HeadTrackerWorld {
    bool dialogActive() const override { return false; }
    bool dialogLookTarget(Vector3&) override { return false; }
    bool mainCharacter(LookCandidate& out) override
    {
        out.position = {0.0f, 0.0f, 1.8f};
        out.hasHead = true;
        out.head = {0.0f, 1.7f, 1.8f};
        out.eyeHeight = 1.6f;
        return true;
    }
    // Gives the same candidate as the main character, so both queries lead to one look target.
    bool nearestModel(LookCandidate& out) override { return mainCharacter(out); }
    bool lowersCrouchingTargets() const override { return false; }
    bool controllerEyeTarget(Vector3&) override { return false; }
    // Equals the step the timed loop adds to its time; change the two together.
    double worldDelta() const override { return 0.04; }
};

// A bone's `tracker` is an index into `trackers`, so the order of that vector must not change once
// the bones are set up.
struct Character {
    ModelSkeleton skeleton;
    std::vector<BoneTracker> trackers;
    HeadTracker head;
};

Character makeCharacter()
{
    Character character;
    // The order matters: the origins below are set by position in this list (0 head, 1 left hand,
    // 2 right hand).
    const char* const names[] = {"bip01 head", "bip01 l hand", "bip01 r hand", "bip01 spine", "bip01 spine1",
                                 "bip01 spine2", "eyel", "eyer"};
    for (const char* name : names) {
        SkeletonBone& bone = character.skeleton.bones.emplace_back();
        std::snprintf(bone.name.data(), bone.name.size(), "%s", name);
        const int32_t row = findBoneTrackerKind(name);
        BoneTracker tracker;
        if (row >= 0 && initBoneTracker(row, 1.0f, tracker)) {
            // Taken before the push, so the size is the slot the tracker is about to fill: the
            // first tracker gets 0.
            bone.tracker = static_cast<int16_t>(character.trackers.size());
            character.trackers.push_back(tracker);
        }
    }
    character.skeleton.bones[1].matrix.origin = {-0.4f, 1.0f, 0.1f};
    character.skeleton.bones[2].matrix.origin = {0.4f, 1.0f, 0.1f};
    character.skeleton.bones[0].matrix.origin = {0.0f, 1.7f, 0.0f};
    return character;
}

void BM_HeadTrackingTwentyCharacters(benchmark::State& state)
{
    ScopedLogger quiet;
    std::vector<Character> characters;
    for (int32_t i = 0; i < CHARACTERS; ++i)
        characters.push_back(makeCharacter());
    CrowdWorld world;
    const TrackerSettings settings;
    const PoseMatrix parent = PoseMatrix::translation({0.0f, 1.5f, 0.0f});
    double time = 10.0;
    for (auto _ : state) {
        time += 0.04;
        for (Character& character : characters) {
            // Runs before the character's bones, whose trackers are handed this head through the
            // frame.
            character.head.update(time, {}, world, settings);
            const BoneTrackerFrame frame {&character.head, nullptr, 4.0f, time, &settings};
            for (SkeletonBone& bone : character.skeleton.bones) {
                if (bone.tracker < 0)
                    continue;
                // Worked out per bone because it depends on the bone's own origin. The loop writes
                // `local` but not `matrix`, so the origins stay as `makeCharacter` set them.
                const float hands = handsDistanceFactor(character.skeleton, bone.matrix.origin, settings);
                // Starts from the bind pose on every frame, so one frame's turn is not added to
                // the last.
                BoneTransform local = bone.bind;
                benchmark::DoNotOptimize(runBoneTracker(character.trackers[static_cast<size_t>(bone.tracker)], local,
                                                        bone.bind, &parent, hands, frame));
                bone.local = local;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * CHARACTERS);
}
BENCHMARK(BM_HeadTrackingTwentyCharacters);

// The same crowd posed the way a frame poses it: each character's pose pass
// samples its bones and runs its trackers, with the parents' world poses
// read from the model.
void BM_HeadTrackingPosePassTwentyCharacters(benchmark::State& state)
{
    ScopedLogger quiet;
    // `parent` is one-based, with 0 for the root: the head's 4 means the fourth row, "bip01
    // spine2". `at` is the offset from the parent, so the head stands at 1.0 + 0.15 + 0.15 + 0.3 =
    // 1.6 and the eyes at 1.7.
    struct Bone {
        const char* name;
        uint8_t parent;
        Vector3 at;
    };
    const Bone bones[] = {{"bip01", 0, {}}, {"bip01 spine", 1, {0.0f, 1.0f, 0.0f}},
        {"bip01 spine1", 2, {0.0f, 0.15f, 0.0f}}, {"bip01 spine2", 3, {0.0f, 0.15f, 0.0f}},
        {"bip01 head", 4, {0.0f, 0.3f, 0.0f}}, {"eyel", 5, {-0.03f, 0.1f, -0.08f}}, {"eyer", 5, {0.03f, 0.1f, -0.08f}},
        {"bip01 l hand", 1, {-0.4f, 1.0f, 0.1f}}, {"bip01 r hand", 1, {0.4f, 1.0f, 0.1f}}};
    KvMesh mesh;
    AnimationMapData map;
    for (const Bone& bone : bones) {
        MeshBone& made = mesh.bones.emplace_back();
        made.name = bone.name;
        made.parent = bone.parent;
        made.bind.translation = bone.at;
        TrackerMapEntry& entry = map.entries.emplace_back();
        std::snprintf(entry.boneName.data(), entry.boneName.size(), "%s", bone.name);
        entry.weight = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    }
    // Sorts the map entries alone; the mesh bones must keep their order, since the parent numbers
    // refer to it.
    std::sort(map.entries.begin(), map.entries.end(),
        [](const TrackerMapEntry& a, const TrackerMapEntry& b) { return a.nameView() < b.nameView(); });
    std::vector<std::unique_ptr<Model>> crowd;
    for (int32_t i = 0; i < CHARACTERS; ++i) {
        auto model = std::make_unique<Model>("figure", PoseMatrix::translation({static_cast<float>(i), 0.0f, 0.0f}));
        // Adds bones in mesh order, in which each parent comes before its children.
        for (int32_t bone = 0; bone < static_cast<int32_t>(mesh.bones.size()); ++bone)
            (void)model->animation.skeleton.addBone(bone, mesh, &map);
        model->flags |= ModelFlag::ALWAYS_ANIMATE | ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
        HeadTracker& head = model->animation.headTracker;
        // Half a unit to the side of the model's own x and level with the eyes: model 3 stands at
        // x = 3 and looks at x = 3.5. Every model thus has the same turn to make, wherever it
        // stands in the row.
        head.target = {static_cast<float>(i) + 0.5f, 1.7f, -1.5f};
        head.hasTarget = 1;
        head.lookTimer = 5.0;
        crowd.push_back(std::move(model));
    }
    CurrentTime time;
    time.world.time = 10.0;
    for (auto _ : state) {
        time.world.time += 0.04;
        for (const std::unique_ptr<Model>& model : crowd)
            model->animation.buildPose(time, false, false);
    }
    state.SetItemsProcessed(state.iterations() * CHARACTERS);
}
BENCHMARK(BM_HeadTrackingPosePassTwentyCharacters);

} // namespace
} // namespace kv
