// The scene shadows' saved record, and what a loaded scene does with it: its
// updates hand out atlas slots and play the fades, its frames project the
// items, and it is saved again.
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "ShadowScene.h"

#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "render/pass/FrameView.h"
#include "render/pass/shadow/SceneShadows.h"

namespace kv::fuzz {
namespace {

constexpr int32_t STEPS = 3;
constexpr double STEP_SECONDS = 1.0 / 30.0;

} // namespace

void fuzzSavedShadows(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    ShadowScene scene;
    ShadowSettings settings;
    SceneShadows shadows(scene, settings);
    if (shadows.read(stream) < 0)
        return;
    shadows.prepareAtlas(ShadowScene::TARGET_SIZE, ShadowScene::TARGET_SIZE);
    CurrentTime time;
    time.game.delta = STEP_SECONDS;
    for (int32_t i = 0; i < STEPS; ++i) {
        shadows.update(time);
        shadows.drawCasters(FrameView {});
    }
    MemoryStream saved;
    (void)shadows.write(saved);
}

int32_t writeShadowsSeed(DataStream& out)
{
    ShadowScene scene;
    ShadowSettings settings;
    SceneShadows shadows(scene, settings);
    for (const GameObjectLink caster : {ShadowScene::CASTER, ShadowScene::MISSING_CASTER})
        (void)shadows.addCaster(caster);
    (void)shadows.addReceiver(ShadowScene::RECEIVER);
    CurrentTime time;
    time.game.delta = STEP_SECONDS;
    shadows.update(time);
    return shadows.write(out);
}

} // namespace kv::fuzz
