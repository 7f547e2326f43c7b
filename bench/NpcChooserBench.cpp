// One draw of a background character for a '$' pose, at the size of a busy
// scene: a group of 20 candidates and 50 random characters already standing
// about, each of which may bring a candidate's weight down.
#include "core/log/Logger.h"
#include "core/math/PoseMatrix.h"
#include "core/variables/ScriptVariable.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/npc/NpcRandomizer.h"
#include "scene/npc/NpcRandomizerHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <set>
#include <string>

namespace kv {
namespace {

constexpr int32_t NPC_CANDIDATES = 20;
constexpr int32_t NPC_CHARACTERS = 50;

std::string npcModelName(int32_t i)
{
    char name[16];
    // Indices 0 to 19 give nine characters, such as chr_npc07, which fit with the terminator. A
    // longer name would be cut at 15 characters, not overrun the buffer.
    std::snprintf(name, sizeof name, "chr_npc%02d", i);
    return name;
}

// Answers the randomizer from three plain fields that the benchmark fills before the first draw.
// The texture set is 0 for every model, so standing characters differ only in data name and place.
class BenchNpcHost final : public NpcRandomizerHost {
public:
    ScriptVariable* globalVariables() override { return &root; }
    Scene* currentScene() override { return scene; }
    // Membership goes by address, so a model counts as random only if that very object was
    // inserted during set-up.
    bool isRandomCharacter(const Model& model) override { return random.count(&model) != 0; }
    int32_t textureSetOf(const Model&) override { return 0; }

    ScriptVariable root{"globals", VARIABLE_ARRAY};
    Scene* scene = nullptr;
    std::set<const Model*> random;
};

void chooseNpcRandomization(benchmark::State& state)
{
    const ScopedLogger log;
    ObjectRepository objects;
    BenchNpcHost host;
    host.scene = objects.scene(objects.createScene("market"));
    if (!host.scene) {
        state.SkipWithError("no scene");
        return;
    }
    // The path repeats the scene name market created above and the group villager asked for in the
    // draw. Changing one without the others would leave the table unmatched.
    const std::string path = "npcrandomization.market.villager.day";
    if (!host.root.create(path)) {
        state.SkipWithError("no table");
        return;
    }
    ScriptVariable& table = *host.root.get(path);
    (void)table.setType(VARIABLE_2D_ARRAY);
    // The four children are parallel columns, where entry i of each belongs to candidate i, so the
    // loop must append to all of them in step. Candidate 7 gets chr_npc07.stay, texture 1,
    // chr_npc07.face.idle and frequency 4.
    ScriptVariable& anim = table.appendChild("anim", VARIABLE_ARRAY);
    ScriptVariable& texture = table.appendChild("texture", VARIABLE_ARRAY);
    ScriptVariable& face = table.appendChild("face-anim", VARIABLE_ARRAY);
    ScriptVariable& frequency = table.appendChild("frequency", VARIABLE_ARRAY);
    for (int32_t i = 0; i < NPC_CANDIDATES; ++i) {
        anim.appendChild(npcModelName(i)).setText(npcModelName(i) + ".stay");
        texture.appendChild("").setNumber(static_cast<float>(i % 3));
        face.appendChild("").setText(npcModelName(i) + ".face.idle");
        frequency.appendChild("").setNumber(static_cast<float>(1 + i % 4));
    }
    for (int32_t i = 0; i < NPC_CHARACTERS; ++i) {
        // Ten columns and five rows, 4 units apart. The integer division picks the row, so
        // character 27 stands at x 28, z 8.
        const Vector3 at{static_cast<float>(i % 10) * 4.0f, 0.0f, static_cast<float>(i / 10) * 4.0f};
        Model* model = host.scene->createModel("lamp", "villager" + std::to_string(i), PoseMatrix::translation(at));
        if (!model) {
            state.SkipWithError("no model");
            return;
        }
        // Fifty characters share twenty names, so candidates 0 to 9 are each standing about three
        // times and 10 to 19 twice.
        model->dataName = npcModelName(i % NPC_CANDIDATES);
        host.random.insert(model);
    }
    NpcRandomizer npcs(host);
    // The draw is made at the centre of the crowd, which spans x 0 to 36 and z 0 to 16.
    const PoseMatrix pose = PoseMatrix::translation({18.0f, 0.0f, 8.0f});
    for (auto _ : state)
        benchmark::DoNotOptimize(npcs.chooseNpcRandomization("villager", pose));
    (void)host.scene->release();
}
BENCHMARK(chooseNpcRandomization)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kv
