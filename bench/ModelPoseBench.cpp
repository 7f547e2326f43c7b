// The pose pass of a character: a 60-bone skeleton (a spine, two arms of
// three chains, legs and a face with morph targets) posed in full with
// detail, the face's morph weights running.
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/data/KvMesh.h"

#include <benchmark/benchmark.h>

#include <string>

namespace kv {
namespace {

constexpr int32_t BONES = 60;
constexpr int32_t CHAIN = 6;

// Ten chains of six bones hanging from the first bone, every fifth bone
// morphed, each turned a little so the matrices are full ones.
void fillCharacter(KvMesh& mesh)
{
    for (int32_t i = 0; i < BONES; ++i) {
        MeshBone bone;
        bone.name = "bone" + std::to_string(i);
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

void BM_ModelPoseSixtyBones(benchmark::State& state)
{
    ScopedLogger quiet;
    KvMesh mesh;
    fillCharacter(mesh);
    Model model("hero", PoseMatrix::identity());
    for (int32_t i = 0; i < BONES; ++i)
        (void)model.animation.skeleton.addBone(i, mesh);
    model.flags |= ModelFlag::ALWAYS_ANIMATE | ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
    model.animation.skeleton.morphWeights = {0.3f, 0.0f, -0.2f, 0.0f, 0.5f, 0.0f, 0.0f, 0.1f};
    const CurrentTime time;
    for (auto _ : state) {
        model.animation.buildPose(time, false, true);
        benchmark::DoNotOptimize(model.animation.skeleton.bones.back().matrix);
    }
    state.SetItemsProcessed(state.iterations() * BONES);
}
BENCHMARK(BM_ModelPoseSixtyBones);

} // namespace
} // namespace kv
